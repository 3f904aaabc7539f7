#include "reelmint/project/bundled_graphic_sounds.h"

#include <array>
#include <cstdint>
#include <system_error>

#include "reelmint/assets/compiled_assets.h"
#include "reelmint/project/shipped_graphic_assets.h"
#include "zo/core/text.h"

namespace rmt::project {
namespace {

constexpr std::string_view kSoundScheme = "bundled://sounds/";
constexpr std::string_view kLicense = "LicenseRef-Reelmint-Bundled";
constexpr std::string_view kCopyright = "Copyright 2026 the Reelmint authors. Synthesised for Reelmint.";
constexpr std::string_view kOrigin = "reelmint/assets/tools/sound_synth.cpp";

struct SoundRow {
  std::string_view id;
  std::wstring_view name;
  std::string_view folder;
  std::int64_t frameCount;
  std::int64_t hitFrame;
};

constexpr std::array<SoundRow, 30> kRows = {{
    {"whoosh-air", L"Air Whoosh", "WhooshAir", 33677, 6674},
    {"tick-fine", L"Fine Tick", "TickFine", 3249, 570},
    {"click-wood", L"Wood Click", "ClickWood", 7929, 1082},
    {"impact-soft", L"Soft Impact", "ImpactSoft", 20831, 1285},
    {"riser-short", L"Short Riser", "RiserShort", 43487, 38833},
    {"sting-bright", L"Bright Sting", "StingBright", 39359, 1352},
    {"bounce-spring", L"Spring Bounce", "BounceSpring", 20221, 3565},
    {"pop-soft", L"Soft Pop", "PopSoft", 2133, 362},
    {"blip-scan", L"Scan Blip", "BlipScan", 2160, 389},
    {"glitch-hit", L"Glitch Hit", "GlitchHit", 16175, 1400},
    {"click-plastic", L"Plastic Click", "PlasticClick", 4130, 430},
    {"clack-deep", L"Deep Clack", "DeepClack", 10829, 882},
    {"click-double", L"Double Click", "DoubleClick", 9232, 774},
    {"camera-shutter", L"Camera Shutter", "CameraShutter", 15486, 3697},
    {"camera-soft", L"Soft Shutter", "SoftShutter", 17099, 4089},
    {"slide-change", L"Slide Change", "SlideChange", 22251, 6247},
    {"slide-soft", L"Soft Slide Change", "SoftSlideChange", 22251, 6256},
    {"typewriter-key", L"Typewriter Key", "TypewriterKey", 5722, 1387},
    {"typewriter-line", L"Typewriter Line", "TypewriterLine", 26438, 1387},
    {"typewriter-return", L"Typewriter Return", "TypewriterReturn", 28167, 12885},
    {"whoosh-short", L"Short Whoosh", "ShortWhoosh", 20159, 4101},
    {"whoosh-low", L"Low Whoosh", "LowWhoosh", 46154, 20418},
    {"whoosh-silk", L"Silk Whoosh", "SilkWhoosh", 23040, 8296},
    {"paper-turn", L"Paper Turn", "PaperTurn", 25439, 3755},
    {"glass-chime", L"Glass Chime", "GlassChime", 28894, 2256},
    {"film-burn", L"Film Burn", "FilmBurn", 55200, 8081},
    {"light-sweep", L"Light Sweep", "LightSweep", 41411, 8433},
    {"swish-back", L"Swish Back", "SwishBack", 32841, 6081},
    {"button-confirm", L"Button Confirm", "ButtonConfirm", 12767, 673},
    {"muted-knock", L"Muted Knock", "MutedKnock", 15733, 1444},
}};

std::vector<GraphicSoundAsset> BuildTable() {
  std::vector<GraphicSoundAsset> table;
  table.reserve(kRows.size());
  for (const SoundRow& row : kRows) {
    GraphicSoundAsset sound;
    sound.id = std::string(row.id);
    sound.name = std::wstring(row.name);
    const std::string file = std::string(row.folder) + "/" + std::string(row.folder) + ".wav";
    sound.assetPath = std::string(kSoundScheme) + file;
    // The digest is the one the build computed from the file it embedded.
    if (const rmt::assets::CompiledAssetEntry* entry = rmt::assets::FindCompiledAsset("graphic-sounds/" + file)) {
      sound.sha256 = std::string(entry->sha256);
    }
    sound.licenseId = std::string(kLicense);
    sound.copyright = std::string(kCopyright);
    sound.origin = std::string(kOrigin);
    sound.sampleRate = 48000;
    sound.channels = 2;
    sound.frameCount = row.frameCount;
    sound.hitFrame = row.hitFrame;
    table.push_back(std::move(sound));
  }
  return table;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

const std::vector<GraphicSoundAsset>& BundledGraphicSounds() {
  static const std::vector<GraphicSoundAsset> table = BuildTable();
  return table;
}

const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id) {
  for (const GraphicSoundAsset& sound : BundledGraphicSounds()) {
    if (sound.id == id) return &sound;
  }
  return nullptr;
}

std::filesystem::path GraphicSoundFilePath(std::string_view assetPath) {
  if (!assetPath.starts_with(kSoundScheme)) return {};
  return ShippedGraphicAssetPath("graphic-sounds/" + std::string(assetPath.substr(kSoundScheme.size())));
}

std::string RecommendedTransitionSound(std::string_view id) {
  if (id == "dvSplice") return "glitch-hit";
  if (id == "tapeHandoff") return "slide-soft";
  if (id == "archiveGate") return "film-burn";
  if (id == "phosphorVeil") return "whoosh-silk";
  if (id == "projectorAdvance") return "slide-change";
  if (Contains(id, "slide") || Contains(id, "Slide")) return "slide-change";
  if (Contains(id, "glass") || Contains(id, "Glass")) return "glass-chime";
  if (Contains(id, "Burn") || Contains(id, "burn")) return "film-burn";
  if (Contains(id, "Ray") || Contains(id, "ray") || Contains(id, "light")) return "light-sweep";
  if (Contains(id, "Flare")) return "light-sweep";
  if (Contains(id, "snapshot")) return "camera-shutter";
  if (Contains(id, "channel") || Contains(id, "signal")) return "glitch-hit";
  if (Contains(id, "Smash") || Contains(id, "Stamp")) return "impact-soft";
  return "whoosh-air";
}

GraphicSoundResolution ResolveGraphicSound(std::wstring_view packageName, const GraphicSoundAsset& sound) {
  GraphicSoundResolution result;
  if (sound.assetPath.starts_with(kSoundScheme)) {
    const std::filesystem::path file = GraphicSoundFilePath(sound.assetPath);
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
      result.available = true;
      result.file = file;
      return result;
    }
    result.message = zo::ToUtf8(sound.name) + ", the sound " + zo::ToUtf8(packageName) +
                     " plays, is not installed with this application, so the package will animate without it.";
    return result;
  }
  result.message = "The sound " + sound.id + " of " + zo::ToUtf8(packageName) +
                   " names an unknown source: " + sound.assetPath + ".";
  return result;
}

}  // namespace rmt::project
