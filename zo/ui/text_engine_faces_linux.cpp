// The font half of the text engine on fontconfig, FreeType and HarfBuzz.
//
// The catalogue comes from a private fontconfig configuration that holds only
// the files of the shipped families and of the fixed fallback family, so the
// host's other fonts never take part. fontconfig scans the files once per
// process; the catalogue copies what it needs (names, weight, slant,
// coverage), lets the configuration go and answers every later question
// itself. Opened faces (FreeType for metrics and
// outlines, HarfBuzz for shaping) are kept for the life of the process.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "zo/core/text.h"
#include "zo/ui/text_engine.h"
#include "zo/ui/text_engine_internal.h"

namespace zo::ui {
namespace {

// The shipped font files as Debian installs them: every face of the shipped
// families, and of the fallback family only the core set, so that other
// packages dropping files into the same folders change nothing.
struct FontFolder {
  const char* path;
  std::string_view prefix;                     // files whose name starts with this...
  std::initializer_list<std::string_view> only;  // ...or, when given, exactly these files
};
const FontFolder kFontFolders[] = {
    {"/usr/share/fonts/opentype/inter", "Inter", {}},
    {"/usr/share/fonts/truetype/jetbrains-mono", "JetBrainsMono-", {}},
    {"/usr/share/fonts/truetype/dejavu", "",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",
      "DejaVuSerif-Bold.ttf"}},
};

std::vector<std::filesystem::path> ShippedFontFiles() {
  std::vector<std::filesystem::path> files;
  for (const FontFolder& folder : kFontFolders) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.path, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().native();
      const bool wanted = folder.only.size() != 0
                              ? std::find(folder.only.begin(), folder.only.end(), name) != folder.only.end()
                              : name.starts_with(folder.prefix) && (name.ends_with(".otf") || name.ends_with(".ttf"));
      if (wanted && it->is_regular_file(error)) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

constexpr std::string_view kFallbackFamily = "DejaVu Sans";
constexpr std::string_view kMonospacedFallbackFamily = "DejaVu Sans Mono";

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(static_cast<unsigned char>(a[i])) != AsciiToLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The characters a face maps, copied out of fontconfig's character set:
// 256-character pages, sorted by their first character.
class Coverage {
 public:
  explicit Coverage(const FcCharSet* set) {
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 base = FcCharSetFirstPage(set, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(set, map, &next)) {
      Page page;
      page.base = base;
      std::copy(std::begin(map), std::end(map), page.bits.begin());
      pages_.push_back(page);
    }
  }

  bool Has(char32_t c) const {
    const char32_t base = c & ~char32_t{0xFF};
    const auto page = std::lower_bound(pages_.begin(), pages_.end(), base,
                                       [](const Page& p, char32_t b) { return p.base < b; });
    if (page == pages_.end() || page->base != base) return false;
    return ((page->bits[(c & 0xFF) >> 5] >> (c & 31)) & 1u) != 0;
  }

 private:
  struct Page {
    char32_t base = 0;
    std::array<std::uint32_t, FC_CHARSET_MAP_SIZE> bits{};
  };
  std::vector<Page> pages_;
};

struct CatalogueEntry {
  FontDescriptor face;
  std::vector<std::string> families;  // every family name the face answers to
  Coverage coverage;
};

struct Catalogue {
  std::vector<CatalogueEntry> entries;  // in the fixed catalogue order
  std::string problem;

  bool InFamily(const CatalogueEntry& entry, std::string_view family) const {
    for (const std::string& name : entry.families) {
      if (EqualsAsciiNoCase(name, family)) return true;
    }
    return false;
  }
};

std::string PatternString(FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

Catalogue* BuildCatalogue() {
  auto* catalogue = new Catalogue();  // lives for the process: faces point into it
  // A private configuration: none of the host's font settings or folders.
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) {
    catalogue->problem = "The font configuration could not be created.";
    return catalogue;
  }
  // File by file: scanning a whole folder would also try to write a cache.
  for (const std::filesystem::path& file : ShippedFontFiles()) {
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
  }
  FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcPattern* pattern = set->fonts[i];
    FcBool variable = FcFalse;
    FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable);
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    if (variable || (index >> 16) != 0) continue;  // variable instances are not shipped faces
    const std::string file = PatternString(pattern, FC_FILE);
    if (file.empty()) continue;

    auto face = std::make_shared<FontFaceInfo>();
    face->file = PathFromUtf8(file);
    face->faceIndex = index;
    face->postScriptName = PatternString(pattern, FC_POSTSCRIPT_NAME);
    face->fullName = PatternString(pattern, FC_FULLNAME);
    face->family = PatternString(pattern, FC_FAMILY);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    face->weight = FcWeightToOpenType(weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    face->italic = slant != FC_SLANT_ROMAN;
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
    face->monospaced = spacing == FC_MONO;

    FcCharSet* coverage = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &coverage) != FcResultMatch || coverage == nullptr) continue;
    CatalogueEntry entry{std::move(face), {}, Coverage(coverage)};
    for (int k = 0;; ++k) {
      std::string family = PatternString(pattern, FC_FAMILY, k);
      if (family.empty()) break;
      entry.families.push_back(std::move(family));
    }
    catalogue->entries.push_back(std::move(entry));
  }
  // Everything needed is copied out; the configuration is not consulted again.
  FcConfigDestroy(config);
  std::sort(catalogue->entries.begin(), catalogue->entries.end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
    return std::tie(a.face->family, a.face->weight, a.face->italic, a.face->file, a.face->faceIndex) <
           std::tie(b.face->family, b.face->weight, b.face->italic, b.face->file, b.face->faceIndex);
  });
  if (catalogue->entries.empty()) catalogue->problem = "No shipped font was found.";
  return catalogue;
}

const Catalogue& TheCatalogue() {
  static const Catalogue* catalogue = BuildCatalogue();
  return *catalogue;
}

// --- Opened faces ------------------------------------------------------------

struct OpenedFace {
  FT_Face ft = nullptr;
  std::mutex ftMutex;  // FreeType faces are not safe to use from two threads at once
  hb_font_t* shaping = nullptr;
  int unitsPerEm = 0;
  int ascender = 0;   // font units, positive above the baseline
  int descender = 0;  // font units, positive below the baseline
  int lineGap = 0;
};

struct OpenedFaces {
  std::mutex mutex;  // guards the map and the FreeType library
  FT_Library library = nullptr;
  bool libraryFailed = false;
  std::map<std::tuple<std::string, const unsigned char*, int>, std::unique_ptr<OpenedFace>> faces;
};

OpenedFaces& TheOpenedFaces() {
  static OpenedFaces* faces = new OpenedFaces();  // shaping fonts stay valid until exit
  return *faces;
}

std::unique_ptr<OpenedFace> OpenFace(FT_Library library, const FontFaceInfo& info) {
  auto opened = std::make_unique<OpenedFace>();
  FT_Error error;
  if (!info.data.empty()) {
    error = FT_New_Memory_Face(library, info.data.data(), static_cast<FT_Long>(info.data.size()), info.faceIndex,
                               &opened->ft);
  } else {
    error = FT_New_Face(library, info.file.c_str(), info.faceIndex, &opened->ft);
  }
  if (error != 0 || opened->ft == nullptr) return nullptr;
  if (!FT_IS_SCALABLE(opened->ft) || opened->ft->units_per_EM == 0) {
    FT_Done_Face(opened->ft);
    return nullptr;
  }
  opened->unitsPerEm = opened->ft->units_per_EM;
  opened->ascender = opened->ft->ascender;
  opened->descender = -opened->ft->descender;
  opened->lineGap = std::max(0, opened->ft->height - opened->ft->ascender + opened->ft->descender);

  hb_blob_t* blob;
  if (!info.data.empty()) {
    blob = hb_blob_create(reinterpret_cast<const char*>(info.data.data()), static_cast<unsigned>(info.data.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  } else {
    blob = hb_blob_create_from_file_or_fail(info.file.c_str());
  }
  if (blob == nullptr) {
    FT_Done_Face(opened->ft);
    return nullptr;
  }
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(info.faceIndex));
  hb_blob_destroy(blob);
  opened->shaping = hb_font_create(face);  // OpenType functions: thread-safe, unhinted
  hb_face_destroy(face);
  hb_font_set_scale(opened->shaping, opened->unitsPerEm, opened->unitsPerEm);
  hb_font_make_immutable(opened->shaping);
  return opened;
}

OpenedFace* Open(const FontFaceInfo& info) {
  OpenedFaces& faces = TheOpenedFaces();
  std::lock_guard<std::mutex> lock(faces.mutex);
  if (faces.library == nullptr) {
    if (faces.libraryFailed) return nullptr;
    if (FT_Init_FreeType(&faces.library) != 0) {
      faces.libraryFailed = true;
      faces.library = nullptr;
      return nullptr;
    }
  }
  auto key = std::make_tuple(info.file.native(), info.data.data(), info.faceIndex);
  auto found = faces.faces.find(key);
  if (found == faces.faces.end()) {
    // A face that fails to open is remembered as null so it is tried once.
    found = faces.faces.emplace(std::move(key), OpenFace(faces.library, info)).first;
  }
  return found->second.get();
}

int WeightDistance(int a, int b) { return std::abs(a - b); }

}  // namespace

// --- Fonts -------------------------------------------------------------------

Font Font::Create(const FontDescriptor& face, float size) {
  Font font;
  if (face == nullptr || !std::isfinite(size) || size <= 0) return font;
  if (Open(*face) == nullptr) return font;
  font.face_ = face;
  font.size_ = size;
  return font;
}

FontMetrics MetricsOf(const Font& font) {
  FontMetrics metrics;
  if (!font) return metrics;
  const OpenedFace* opened = Open(*font.Face());
  if (opened == nullptr) return metrics;
  const float scale = font.Size() / static_cast<float>(opened->unitsPerEm);
  metrics.ascent = static_cast<float>(opened->ascender) * scale;
  metrics.descent = static_cast<float>(opened->descender) * scale;
  metrics.leading = static_cast<float>(opened->lineGap) * scale;
  metrics.unitsPerEm = opened->unitsPerEm;
  return metrics;
}

bool FaceHasCharacter(const FontFaceInfo& face, char32_t c) {
  const OpenedFace* opened = Open(face);
  if (opened == nullptr) return false;
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(opened->shaping, c, &glyph) && glyph != 0;
}

// --- Finding faces -----------------------------------------------------------

FontDescriptor FindShippedFaceFile(std::string_view postScriptName) {
  if (postScriptName.empty()) return nullptr;
  for (const CatalogueEntry& entry : TheCatalogue().entries) {
    if (entry.face->postScriptName == postScriptName) return entry.face;
  }
  return nullptr;
}

FontDescriptor FaceFromMemory(std::span<const unsigned char> data) {
  if (data.empty()) return nullptr;
  static std::mutex mutex;
  static auto* known = new std::map<const unsigned char*, FontDescriptor>();
  std::lock_guard<std::mutex> lock(mutex);
  if (auto found = known->find(data.data()); found != known->end()) return found->second;

  FontDescriptor result;
  // fontconfig reads files only; the names come from FreeType.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), 0, &ft) == 0 && FT_IS_SCALABLE(ft)) {
      auto face = std::make_shared<FontFaceInfo>();
      face->data = data;
      if (const char* name = FT_Get_Postscript_Name(ft)) face->postScriptName = name;
      if (ft->family_name != nullptr) face->family = ft->family_name;
      face->fullName = face->family;
      if (ft->style_name != nullptr) face->fullName += std::string(" ") + ft->style_name;
      face->weight = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
      face->italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      face->monospaced = FT_IS_FIXED_WIDTH(ft);
      result = std::move(face);
    }
    if (ft != nullptr) FT_Done_Face(ft);
    FT_Done_FreeType(library);
  }
  known->emplace(data.data(), result);
  return result;
}

FontDescriptor FindFaceByName(std::string_view name) {
  if (name.empty()) return nullptr;
  const Catalogue& catalogue = TheCatalogue();
  for (const CatalogueEntry& entry : catalogue.entries) {
    if (EqualsAsciiNoCase(entry.face->postScriptName, name)) return entry.face;
  }
  for (const CatalogueEntry& entry : catalogue.entries) {
    if (EqualsAsciiNoCase(entry.face->fullName, name)) return entry.face;
  }
  const CatalogueEntry* best = nullptr;
  for (const CatalogueEntry& entry : catalogue.entries) {
    if (!catalogue.InFamily(entry, name)) continue;
    if (best == nullptr || std::make_tuple(entry.face->italic, WeightDistance(entry.face->weight, 400)) <
                               std::make_tuple(best->face->italic, WeightDistance(best->face->weight, 400))) {
      best = &entry;
    }
  }
  return best != nullptr ? best->face : nullptr;
}

namespace {

FontDescriptor UprightFaceOfFamily(std::string_view family, int weight) {
  const CatalogueEntry* best = nullptr;
  for (const CatalogueEntry& entry : TheCatalogue().entries) {
    if (entry.face->italic || !EqualsAsciiNoCase(entry.face->family, family)) continue;
    if (best == nullptr || WeightDistance(entry.face->weight, weight) < WeightDistance(best->face->weight, weight)) {
      best = &entry;
    }
  }
  return best != nullptr ? best->face : nullptr;
}

}  // namespace

FontDescriptor SystemFace(int weight) { return UprightFaceOfFamily(kFallbackFamily, weight); }

FontDescriptor MonospacedSystemFace(int weight) { return UprightFaceOfFamily(kMonospacedFallbackFamily, weight); }

FontDescriptor FaceWithTraits(const FontDescriptor& face, bool bold, bool italic) {
  if (face == nullptr) return nullptr;
  const bool isBold = face->weight >= 600;
  if ((!bold || isBold) && (!italic || face->italic)) return face;
  const int weight = bold && !isBold ? 700 : face->weight;
  const bool wantItalic = italic || face->italic;
  const Catalogue& catalogue = TheCatalogue();
  const CatalogueEntry* best = nullptr;
  for (const CatalogueEntry& entry : catalogue.entries) {
    if (entry.face->italic != wantItalic || !EqualsAsciiNoCase(entry.face->family, face->family)) continue;
    if (bold && entry.face->weight < 600) continue;
    if (best == nullptr || WeightDistance(entry.face->weight, weight) < WeightDistance(best->face->weight, weight)) {
      best = &entry;
    }
  }
  return best != nullptr ? best->face : nullptr;
}

FontDescriptor FallbackFaceFor(const FontDescriptor& primary, char32_t c) {
  const int weight = primary != nullptr ? primary->weight : 400;
  const bool italic = primary != nullptr && primary->italic;
  const Catalogue& catalogue = TheCatalogue();

  // The choice depends on the primary's weight and slant only, so that is the key.
  static std::mutex mutex;
  static auto* cache = new std::unordered_map<std::uint64_t, FontDescriptor>();
  const std::uint64_t key = (static_cast<std::uint64_t>(c) << 12) | (static_cast<std::uint64_t>(weight & 0x7FF) << 1) |
                            (italic ? 1u : 0u);
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = cache->find(key); found != cache->end()) return found->second;
  }

  auto covers = [c](const CatalogueEntry& entry) {
    return entry.coverage.Has(c);
  };
  const CatalogueEntry* best = nullptr;
  for (const CatalogueEntry& entry : catalogue.entries) {
    if (entry.face->italic || !EqualsAsciiNoCase(entry.face->family, kFallbackFamily) || !covers(entry)) continue;
    if (best == nullptr || WeightDistance(entry.face->weight, weight) < WeightDistance(best->face->weight, weight)) {
      best = &entry;
    }
  }
  if (best == nullptr) {
    for (const CatalogueEntry& entry : catalogue.entries) {
      if (!covers(entry)) continue;
      auto rank = [&](const CatalogueEntry& e) {
        return std::make_tuple(e.face->italic != italic, WeightDistance(e.face->weight, weight));
      };
      if (best == nullptr || rank(entry) < rank(*best)) best = &entry;
    }
  }
  FontDescriptor result = best != nullptr ? best->face : nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (cache->size() >= 65536) cache->clear();
  cache->emplace(key, result);
  return result;
}

std::vector<FontDescriptor> CatalogueFaces() {
  std::vector<FontDescriptor> faces;
  for (const CatalogueEntry& entry : TheCatalogue().entries) faces.push_back(entry.face);
  return faces;
}

std::string TextEngineProblem() { return TheCatalogue().problem; }

// --- Glyph outlines ----------------------------------------------------------

namespace {

struct OutlineSink {
  GlyphOutline* outline;
  float scale;
  Point current;
  bool open = false;

  Point Map(const FT_Vector* v) const {
    return Point{static_cast<float>(v->x) * scale, -static_cast<float>(v->y) * scale};
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->open) sink->outline->verbs.push_back(GlyphOutline::Verb::Close);
  sink->current = sink->Map(to);
  sink->outline->verbs.push_back(GlyphOutline::Verb::Move);
  sink->outline->points.push_back(sink->current);
  sink->open = true;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->current = sink->Map(to);
  sink->outline->verbs.push_back(GlyphOutline::Verb::Line);
  sink->outline->points.push_back(sink->current);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const Point p0 = sink->current;
  const Point q = sink->Map(control);
  const Point p3 = sink->Map(to);
  const Point p1{p0.x + (q.x - p0.x) * (2.0f / 3.0f), p0.y + (q.y - p0.y) * (2.0f / 3.0f)};
  const Point p2{p3.x + (q.x - p3.x) * (2.0f / 3.0f), p3.y + (q.y - p3.y) * (2.0f / 3.0f)};
  sink->outline->verbs.push_back(GlyphOutline::Verb::Cubic);
  sink->outline->points.insert(sink->outline->points.end(), {p1, p2, p3});
  sink->current = p3;
  return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->current = sink->Map(to);
  sink->outline->verbs.push_back(GlyphOutline::Verb::Cubic);
  sink->outline->points.insert(sink->outline->points.end(),
                               {sink->Map(control1), sink->Map(control2), sink->current});
  return 0;
}

}  // namespace

bool LoadGlyphOutline(const Font& font, std::uint32_t glyph, GlyphOutline& outline) {
  outline.verbs.clear();
  outline.points.clear();
  if (!font) return false;
  OpenedFace* opened = Open(*font.Face());
  if (opened == nullptr) return false;
  std::lock_guard<std::mutex> lock(opened->ftMutex);
  if (FT_Load_Glyph(opened->ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (opened->ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  OutlineSink sink{&outline, font.Size() / static_cast<float>(opened->unitsPerEm), Point{}, false};
  if (FT_Outline_Decompose(&opened->ft->glyph->outline, &funcs, &sink) != 0) {
    outline.verbs.clear();
    outline.points.clear();
    return false;
  }
  if (sink.open) outline.verbs.push_back(GlyphOutline::Verb::Close);
  return true;
}

// --- For the layout half -----------------------------------------------------

namespace text_engine {

hb_font_t* ShapingFontOf(const FontFaceInfo& face) {
  const OpenedFace* opened = Open(face);
  return opened != nullptr ? opened->shaping : nullptr;
}

int UnitsPerEmOf(const FontFaceInfo& face) {
  const OpenedFace* opened = Open(face);
  return opened != nullptr ? opened->unitsPerEm : 0;
}

}  // namespace text_engine
}  // namespace zo::ui
