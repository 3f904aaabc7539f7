// Generated table; edit the rows, not the layout.
#include "reelmint/project/transition_names_table.h"

#include "reelmint/project/transition_catalog.h"

namespace rmt::project {

const wchar_t* const kCreativeTransitionNames[40] = {
    L"Cartoon Punch",
    L"Anvil Drop",
    L"Paint Bucket Spill",
    L"Comic Panel Flip",
    L"Page Rip Portal",
    L"Slime Wipe",
    L"Fireball Pass",
    L"Burning Film",
    L"Ember Disassembly",
    L"Phoenix Burst",
    L"Pixel Boss Defeat",
    L"Level Complete",
    L"Pipe Drop",
    L"Inventory Swap",
    L"Respawn Flash",
    L"Loading Corruption",
    L"Glitch Guillotine",
    L"Signal Hijack",
    L"Compression Collapse",
    L"Scan-Line Swap",
    L"Demoscene Tunnel",
    L"Plasma Dissolve",
    L"Checkerboard Vortex",
    L"Fractal Zoom",
    L"Metaball Merge",
    L"Kaleidoscope Snap",
    L"Black Hole Cut",
    L"Gravity Flip",
    L"Glass Monster",
    L"Confetti Cannon",
    L"Rubber Sheet Slingshot",
    L"TV Channel Slam",
    L"Sticker Peel",
    L"Cardboard Stage Change",
    L"Portal Teeth",
    L"Eyeball Iris",
    L"Disco Ball Wipe",
    L"Waveform Wipeout",
    L"Beat-Smashed Cut",
    L"Wrong Transition",
};

namespace detail {

// The creative types take their names from kCreativeTransitionNames.
const TransitionNameRow kTransitionNameRows[kTransitionTypeCount] = {
    {"crossDissolve", L"Dissolve", L"Dissolve"},  // 0
    {"dipToBlack", L"Fade to Black", L"Dissolve"},  // 1
    {"dipToWhite", L"Fade to White", L"Dissolve"},  // 2
    {"filmDissolve", L"Optical Dissolve", L"Dissolve"},  // 3
    {"wipeLeft", L"Wipe Left", L"Wipe"},  // 4
    {"wipeRight", L"Wipe Right", L"Wipe"},  // 5
    {"boxTurn", L"Box Turn", L"3D"},  // 6
    {"sphereReveal", L"Sphere Reveal", L"3D"},  // 7
    {"cardFlip", L"Card Flip", L"3D"},  // 8
    {"kineticZoomIn", L"Dolly In", L"Kinetic"},  // 9
    {"kineticZoomOut", L"Dolly Out", L"Kinetic"},  // 10
    {"kineticPush", L"Push", L"Kinetic"},  // 11
    {"kineticSlide", L"Slide Over", L"Kinetic"},  // 12
    {"kineticWhipPan", L"Whip Pan", L"Kinetic"},  // 13
    {"kineticGlide", L"Glide", L"Kinetic"},  // 14
    {"cartoonPunch", nullptr, L"Stylize"},  // 15
    {"anvilDrop", nullptr, L"Stylize"},  // 16
    {"paintBucketSpill", nullptr, L"Stylize"},  // 17
    {"comicPanelFlip", nullptr, L"Stylize"},  // 18
    {"pageRipPortal", nullptr, L"Stylize"},  // 19
    {"slimeWipe", nullptr, L"Stylize"},  // 20
    {"fireballPass", nullptr, L"Stylize"},  // 21
    {"burningFilm", nullptr, L"Stylize"},  // 22
    {"emberDisassembly", nullptr, L"Stylize"},  // 23
    {"phoenixBurst", nullptr, L"Stylize"},  // 24
    {"pixelBossDefeat", nullptr, L"Stylize"},  // 25
    {"levelComplete", nullptr, L"Stylize"},  // 26
    {"warpPipeDrop", nullptr, L"Stylize"},  // 27
    {"inventorySwap", nullptr, L"Stylize"},  // 28
    {"respawnFlash", nullptr, L"Stylize"},  // 29
    {"loadingCorruption", nullptr, L"Stylize"},  // 30
    {"glitchGuillotine", nullptr, L"Stylize"},  // 31
    {"signalHijack", nullptr, L"Stylize"},  // 32
    {"compressionCollapse", nullptr, L"Stylize"},  // 33
    {"scanLineSwap", nullptr, L"Stylize"},  // 34
    {"demosceneTunnel", nullptr, L"Stylize"},  // 35
    {"plasmaDissolve", nullptr, L"Stylize"},  // 36
    {"checkerboardVortex", nullptr, L"Stylize"},  // 37
    {"fractalZoom", nullptr, L"Stylize"},  // 38
    {"metaballMerge", nullptr, L"Stylize"},  // 39
    {"kaleidoscopeSnap", nullptr, L"Stylize"},  // 40
    {"blackHoleCut", nullptr, L"Stylize"},  // 41
    {"gravityFlip", nullptr, L"Stylize"},  // 42
    {"glassMonster", nullptr, L"Stylize"},  // 43
    {"confettiCannon", nullptr, L"Stylize"},  // 44
    {"rubberSheetSlingshot", nullptr, L"Stylize"},  // 45
    {"tvChannelSlam", nullptr, L"Stylize"},  // 46
    {"stickerPeel", nullptr, L"Stylize"},  // 47
    {"cardboardStageChange", nullptr, L"Stylize"},  // 48
    {"portalTeeth", nullptr, L"Stylize"},  // 49
    {"eyeballIris", nullptr, L"Stylize"},  // 50
    {"discoBallWipe", nullptr, L"Stylize"},  // 51
    {"waveformWipeout", nullptr, L"Stylize"},  // 52
    {"beatSmashedCut", nullptr, L"Stylize"},  // 53
    {"wrongTransition", nullptr, L"Stylize"},  // 54
    {"constantPower", L"Equal Power", L"Crossfade"},  // 55
    {"constantGain", L"Linear Fade", L"Crossfade"},  // 56
    {"smartTransition", L"Smart Transition", L"Smart"},  // 57
};

}  // namespace detail
}  // namespace rmt::project
