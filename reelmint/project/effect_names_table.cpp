// Generated table; edit the rows, not the layout.
#include "reelmint/project/effect_names_table.h"

#include "reelmint/project/effect_catalog.h"

namespace rmt::project {

const wchar_t* const kTapeEffectNames[5] = {L"VHS", L"Old Film", L"Film Burn", L"Night Scope", L"Toy Camera"};
const wchar_t* const kCreativeEffectNames[12] = {L"Cel Shade", L"Ink Bleed", L"Paint Drip", L"CRT Scanlines", L"Pixel Grid", L"Signal Tear", L"Neon Edge", L"Plasma Bloom", L"Prism Spin", L"Thermal Scan", L"Heat Shimmer", L"X-Ray Pulse"};
const wchar_t* const kOverlayEffectNames[10] = {L"Film Grain", L"Dither", L"Halftone", L"Bokeh", L"Dust and Scratches", L"Light Leak", L"Gradient Wash", L"Soft Noise", L"Paper Texture", L"Shadow Pattern"};
const wchar_t* const kLensEffectNames[5] = {L"Anamorphic", L"Swirl Lens", L"Mist Filter", L"Old Glass", L"Tilt Shift"};

namespace detail {

// Null for the backdrop types, whose keys come from the backdrop rows.
const char* const kEffectTypeKeys[kEffectTypeCount] = {
    "transform",  // 0
    "gaussianBlur",  // 1
    "brightnessContrast",  // 2
    "colorBalance",  // 3
    "lumaKey",  // 4
    "chromaKey",  // 5
    "dropShadow",  // 6
    "sharpen",  // 7
    "stabilize",  // 8
    "slowShutter",  // 9
    "stepRate",  // 10
    "frameHold",  // 11
    "timecode",  // 12
    "vhs",  // 13
    "oldFilm",  // 14
    "filmBurn",  // 15
    "nightScope",  // 16
    "toyCamera",  // 17
    "look",  // 18
    "celShade",  // 19
    "inkBleed",  // 20
    "paintDrip",  // 21
    "crtScanlines",  // 22
    "pixelGrid",  // 23
    "signalTear",  // 24
    "neonEdge",  // 25
    "plasmaBloom",  // 26
    "prismSpin",  // 27
    "thermalScan",  // 28
    "heatShimmer",  // 29
    "xRayPulse",  // 30
    "filmGrain",  // 31
    "dither",  // 32
    "halftone",  // 33
    "bokeh",  // 34
    "dustAndScratches",  // 35
    "lightLeak",  // 36
    "gradientWash",  // 37
    "softNoise",  // 38
    "particleSystem",  // 39
    "musicVisualization",  // 40
    "border",  // 41
    "gain",  // 42
    "highPass",  // 43
    "lowPass",  // 44
    "compressor",  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
    nullptr,  // 50
    nullptr,  // 51
    nullptr,  // 52
    nullptr,  // 53
    nullptr,  // 54
    nullptr,  // 55
    nullptr,  // 56
    nullptr,  // 57
    nullptr,  // 58
    nullptr,  // 59
    nullptr,  // 60
    nullptr,  // 61
    nullptr,  // 62
    nullptr,  // 63
    nullptr,  // 64
    nullptr,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    "cutout",  // 70
    "denoise",  // 71
    nullptr,  // 72
    nullptr,  // 73
    nullptr,  // 74
    nullptr,  // 75
    nullptr,  // 76
    nullptr,  // 77
    "follow",  // 78
    "lensAnamorphic",  // 79
    "lensSwirl",  // 80
    "lensMist",  // 81
    "lensOldGlass",  // 82
    "lensTiltShift",  // 83
    "paperTexture",  // 84
    "shadowPattern",  // 85
    nullptr,  // 86
    nullptr,  // 87
    nullptr,  // 88
    nullptr,  // 89
    nullptr,  // 90
    nullptr,  // 91
    nullptr,  // 92
    "bloom",  // 93
    "posterize",  // 94
    "vignette",  // 95
    "chromaticAberration",  // 96
    "lensDistortion",  // 97
    "directionalBlur",  // 98
    "radialBlur",  // 99
    "zoomBlur",  // 100
    "pixelate",  // 101
    "edgeDetect",  // 102
    "emboss",  // 103
    "toneMap",  // 104
    "lensFlare",  // 105
    "lightShafts",  // 106
    "lensDirt",  // 107
    "bleachBypass",  // 108
    "duotone",  // 109
    "colorThreshold",  // 110
    "colorInvert",  // 111
    "solarize",  // 112
    "channelSplit",  // 113
    "heatDistortion",  // 114
    "screenShake",  // 115
    "digitalGlitch",  // 116
    "kaleidoscope",  // 117
    "edgeSmoothing",  // 118
    "deband",  // 119
    "letterbox",  // 120
    "crossProcess",  // 121
    "colorIsolation",  // 122
    "aperture",  // 123
    "analogTv",  // 124
    "captions",  // 125
    nullptr,  // 126
    nullptr,  // 127
    nullptr,  // 128
    nullptr,  // 129
    nullptr,  // 130
    nullptr,  // 131
    nullptr,  // 132
    nullptr,  // 133
    nullptr,  // 134
    nullptr,  // 135
    nullptr,  // 136
    nullptr,  // 137
    nullptr,  // 138
    nullptr,  // 139
    nullptr,  // 140
    nullptr,  // 141
    nullptr,  // 142
    nullptr,  // 143
    nullptr,  // 144
    nullptr,  // 145
    nullptr,  // 146
    nullptr,  // 147
    nullptr,  // 148
    nullptr,  // 149
    nullptr,  // 150
    nullptr,  // 151
    nullptr,  // 152
    nullptr,  // 153
    nullptr,  // 154
    nullptr,  // 155
    nullptr,  // 156
    nullptr,  // 157
    nullptr,  // 158
    nullptr,  // 159
    nullptr,  // 160
    nullptr,  // 161
    nullptr,  // 162
    nullptr,  // 163
    nullptr,  // 164
    nullptr,  // 165
    nullptr,  // 166
    nullptr,  // 167
    nullptr,  // 168
    nullptr,  // 169
    nullptr,  // 170
    nullptr,  // 171
    "analogFinish",  // 172
    "receiver",  // 173
    "chromaticZoom",  // 174
    "pictureTube",  // 175
    "swirlBokeh",  // 176
};

// Null for the types named by a family table, a post effect row or a backdrop row.
const wchar_t* const kFixedEffectNames[kEffectTypeCount] = {
    L"Transform",  // 0
    L"Gaussian Blur",  // 1
    L"Brightness Contrast",  // 2
    L"Color Adjust",  // 3
    L"Luma Key",  // 4
    L"Chroma Key",  // 5
    L"Drop Shadow",  // 6
    L"Sharpen",  // 7
    L"Stabilize",  // 8
    L"Slow Shutter",  // 9
    L"Step Rate",  // 10
    L"Frame Hold",  // 11
    L"Timecode",  // 12
    nullptr,  // 13
    nullptr,  // 14
    nullptr,  // 15
    nullptr,  // 16
    nullptr,  // 17
    L"Look",  // 18
    nullptr,  // 19
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    nullptr,  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    nullptr,  // 28
    nullptr,  // 29
    nullptr,  // 30
    nullptr,  // 31
    nullptr,  // 32
    nullptr,  // 33
    nullptr,  // 34
    nullptr,  // 35
    nullptr,  // 36
    nullptr,  // 37
    nullptr,  // 38
    L"Particle System",  // 39
    L"Music Visualization",  // 40
    L"Border",  // 41
    L"Gain",  // 42
    L"High Pass",  // 43
    L"Low Pass",  // 44
    L"Compressor",  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
    nullptr,  // 50
    nullptr,  // 51
    nullptr,  // 52
    nullptr,  // 53
    nullptr,  // 54
    nullptr,  // 55
    nullptr,  // 56
    nullptr,  // 57
    nullptr,  // 58
    nullptr,  // 59
    nullptr,  // 60
    nullptr,  // 61
    nullptr,  // 62
    nullptr,  // 63
    nullptr,  // 64
    nullptr,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    L"Cutout",  // 70
    L"Denoise",  // 71
    nullptr,  // 72
    nullptr,  // 73
    nullptr,  // 74
    nullptr,  // 75
    nullptr,  // 76
    nullptr,  // 77
    L"Follow",  // 78
    nullptr,  // 79
    nullptr,  // 80
    nullptr,  // 81
    nullptr,  // 82
    nullptr,  // 83
    nullptr,  // 84
    nullptr,  // 85
    nullptr,  // 86
    nullptr,  // 87
    nullptr,  // 88
    nullptr,  // 89
    nullptr,  // 90
    nullptr,  // 91
    nullptr,  // 92
    nullptr,  // 93
    nullptr,  // 94
    nullptr,  // 95
    nullptr,  // 96
    nullptr,  // 97
    nullptr,  // 98
    nullptr,  // 99
    nullptr,  // 100
    nullptr,  // 101
    nullptr,  // 102
    nullptr,  // 103
    nullptr,  // 104
    nullptr,  // 105
    nullptr,  // 106
    nullptr,  // 107
    nullptr,  // 108
    nullptr,  // 109
    nullptr,  // 110
    nullptr,  // 111
    nullptr,  // 112
    nullptr,  // 113
    nullptr,  // 114
    nullptr,  // 115
    nullptr,  // 116
    nullptr,  // 117
    nullptr,  // 118
    nullptr,  // 119
    nullptr,  // 120
    nullptr,  // 121
    nullptr,  // 122
    L"Aperture",  // 123
    L"Analog TV",  // 124
    L"Captions",  // 125
    nullptr,  // 126
    nullptr,  // 127
    nullptr,  // 128
    nullptr,  // 129
    nullptr,  // 130
    nullptr,  // 131
    nullptr,  // 132
    nullptr,  // 133
    nullptr,  // 134
    nullptr,  // 135
    nullptr,  // 136
    nullptr,  // 137
    nullptr,  // 138
    nullptr,  // 139
    nullptr,  // 140
    nullptr,  // 141
    nullptr,  // 142
    nullptr,  // 143
    nullptr,  // 144
    nullptr,  // 145
    nullptr,  // 146
    nullptr,  // 147
    nullptr,  // 148
    nullptr,  // 149
    nullptr,  // 150
    nullptr,  // 151
    nullptr,  // 152
    nullptr,  // 153
    nullptr,  // 154
    nullptr,  // 155
    nullptr,  // 156
    nullptr,  // 157
    nullptr,  // 158
    nullptr,  // 159
    nullptr,  // 160
    nullptr,  // 161
    nullptr,  // 162
    nullptr,  // 163
    nullptr,  // 164
    nullptr,  // 165
    nullptr,  // 166
    nullptr,  // 167
    nullptr,  // 168
    nullptr,  // 169
    nullptr,  // 170
    nullptr,  // 171
    L"Analog Finish",  // 172
    L"Receiver",  // 173
    L"Chromatic Zoom",  // 174
    L"Picture Tube",  // 175
    L"Swirl Bokeh",  // 176
};

const FixedEffectHint kFixedEffectHints[kFixedEffectHintCount] = {
    {6, L"Shadows transparent edges on titles, graphics, and keyed footage. It has no visible result on an opaque picture; use Border for that."},
    {41, L"Frames an opaque placed picture and can cast a rectangular shadow. For a shadow that follows transparent edges, use Drop Shadow."},
    {78, L"Pans and zooms so a marked target stays framed. Mark the target in the Output Viewer, then analyze the source once; the framing knobs are instant after that. Zoom must be above 100 percent for there to be any room to pan."},
    {125, L"Draws a Transcript track on this clip. Use a transparent Blank clip for captions on their own video layer."},
    {172, L"Apply film color, grain, and halation. Keep Input Encoding at Project Managed for converted footage; select a camera profile for unconverted camera footage."},
    {173, L"A television tuner and a tape deck failing together. Snow, roll, tear, hum, tracking, and dropouts come out of how those circuits respond. Every control starts healthy, so the picture does not change until one is turned."},
    {174, L"A zoom streak whose color channels travel different distances, with grain and vibrance on the same pass. Every control starts at rest, so the picture does not change until one is turned."},
    {175, L"Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor glow. Every control starts at rest, so the picture does not change until one is turned."},
    {176, L"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size starts at rest, so the picture does not change until it is turned up."},
};

}  // namespace detail
}  // namespace rmt::project
