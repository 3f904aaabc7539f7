#pragma once
// SVG as a document: reading the file under its size limit, checking and
// cleaning the XML before the vector reader sees it, and the list of features
// that will not be drawn. Re-entrant; no shared state.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rmt::media {
struct SvgImage;
}

namespace rmt::media::detail {

inline constexpr size_t kSvgMaxBytes = 16777216;
inline constexpr int kSvgMaxElements = 20000;
inline constexpr int kSvgMaxDepth = 128;
inline constexpr int kSvgMaxAttributes = 256;
inline constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

inline constexpr const char* kFeatureText = "text";
inline constexpr const char* kFeatureFilters = "filters";
inline constexpr const char* kFeatureImages = "embedded images";
inline constexpr const char* kFeatureUse = "symbol reuse";
inline constexpr const char* kFeatureForeignObject = "HTML foreign objects";
inline constexpr const char* kFeatureSmil = "SVG animation (SMIL)";
inline constexpr const char* kFeatureScripts = "SVG scripts";
inline constexpr const char* kFeatureCssAnimation = "SVG animation (CSS)";

// The file's text without a leading UTF-8 byte-order mark; empty when the path
// is not a regular file, is empty or above 16 MiB, or cannot be read.
std::string ReadSvgFile(const std::filesystem::path& path);

// Checks the XML (one SVG root, element count, nesting depth, attribute
// count), records unsupported features into `features` (each once, in the
// order first met), and removes foreign, desc, title and metadata subtrees
// and element prefixes from `text`. On failure `error` holds the sentence and
// `text` is unchanged.
bool InspectSvgXml(std::string& text, std::vector<std::string>& features, std::string& error);

// True when CSS text declares an animation (a keyframes rule or an
// animation property), outside strings and comments.
bool CssHasAnimation(std::string_view css);

struct ParsedSvg {
  std::unique_ptr<SvgImage> image;
  std::vector<std::string> unsupportedFeatures;
  std::string error;  // set exactly when `image` is not
};

// Inspects, cleans and reads SVG text into its vector picture at 96 dpi.
ParsedSvg ParseSvg(std::string text);

}  // namespace rmt::media::detail
