#include "reelmint/assets/compiled_assets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace rmt::assets {
namespace {

namespace fs = std::filesystem;

// A scratch folder in memory when there is one: the files are large-ish.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp") + std::string("/rmt-assets-XXXXXX");
    root_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

std::string Quoted(const fs::path& path) { return "'" + path.native() + "'"; }

// Writes every entry under its relative path and answers the files in table order.
std::vector<fs::path> WriteEntries(const fs::path& root) {
  std::vector<fs::path> files;
  const auto block = CompiledAssetBlock();
  for (const CompiledAssetEntry& entry : CompiledAssetTable()) {
    const fs::path file = root / fs::path(std::string(entry.relativePath));
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data() + entry.offset), entry.size);
    files.push_back(file);
  }
  return files;
}

TEST(CompiledAssets, EntriesLieBackToBackInTheBlock) {
  const auto table = CompiledAssetTable();
  ASSERT_EQ(table.size(), 79u);
  std::uint64_t next = 0;
  std::set<std::string_view> paths;
  for (const CompiledAssetEntry& entry : table) {
    EXPECT_EQ(entry.offset, next) << entry.relativePath;
    EXPECT_GT(entry.size, 0u) << entry.relativePath;
    EXPECT_TRUE(paths.insert(entry.relativePath).second) << entry.relativePath;
    next += entry.size;
  }
  EXPECT_EQ(CompiledAssetBlock().size(), next);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view expected = i < 48 ? "graphic-fonts/" : i < 78 ? "graphic-sounds/" : "fillers/en-US.txt";
    EXPECT_TRUE(table[i].relativePath.starts_with(expected)) << i << " " << table[i].relativePath;
  }
  EXPECT_EQ(FindCompiledAsset("fillers/en-US.txt"), &table[78]);
  EXPECT_EQ(FindCompiledAsset("Fillers/en-US.txt"), nullptr);
}

// sha256sum is the oracle for the digests the build put in the table.
TEST(CompiledAssets, DigestsAreThoseOfTheEmbeddedBytes) {
  ScratchFolder folder;
  const std::vector<fs::path> files = WriteEntries(folder.root());
  std::string command = "sha256sum";
  for (const fs::path& file : files) command += " " + Quoted(file);
  const std::string output = Capture(command);
  std::map<std::string, std::string> digests;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    if (line.size() > 66) digests[line.substr(66)] = line.substr(0, 64);
    start = end == std::string::npos ? output.size() : end + 1;
  }
  const auto table = CompiledAssetTable();
  ASSERT_EQ(digests.size(), table.size()) << output;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(digests[files[i].native()], table[i].sha256) << table[i].relativePath;
  }
}

// fc-query reads the naming table of each face: the shipped file must be the
// family the font table promises (or its documented stand-in).
TEST(CompiledAssets, FontFacesNameTheirFamilies) {
  ScratchFolder folder;
  const std::vector<fs::path> files = WriteEntries(folder.root());
  const std::map<std::string, std::string> expected = {
      {"AbrilFatface", "Abril Fatface"}, {"AlfaSlabOne", "Alfa Slab One"}, {"Anton", "Anton"},
      {"ArchivoBlack", "Archivo Black"}, {"Audiowide", "Audiowide"}, {"Bangers", "Bangers"},
      {"BebasNeue", "Bebas Neue"}, {"BlackOpsOne", "Black Ops One"}, {"BodoniModa", "Bodoni Moda"},
      {"Boogaloo", "Boogaloo"}, {"BowlbyOne", "Bowlby One"}, {"BricolageGrotesque", "Bricolage Grotesque"},
      {"Bungee", "Bungee"}, {"Caveat", "Caveat"}, {"ConcertOne", "Concert One"}, {"EBGaramond", "EB Garamond"},
      {"Fraunces", "Fraunces 144pt"},
      {"Fredoka", "Fredoka"}, {"InstrumentSerif", "Instrument Serif"}, {"Inter", "Inter"},
      {"JetBrainsMono", "JetBrains Mono"}, {"Limelight", "Limelight"}, {"Monoton", "Monoton"},
      {"Orbitron", "Orbitron"}, {"Oswald", "Oswald"}, {"Pacifico", "Pacifico"}, {"PoiretOne", "Poiret One"},
      {"PaytoneOne", "Paytone One"}, {"PressStart2P", "Press Start 2P"}, {"Righteous", "Righteous"},
      {"RussoOne", "Russo One"}, {"SairaStencilOne", "Saira Stencil One"}, {"Shrikhand", "Shrikhand"},
      {"Sixtyfour", "Sixtyfour"}, {"SpaceGrotesk", "Space Grotesk"}, {"SpaceMono", "Space Mono"},
      {"Syne", "Syne"}, {"TitanOne", "Titan One"}, {"ZillaSlab", "Zilla Slab"},
  };
  std::string command = "fc-query -f '%{file}\\t%{family}\\n'";
  for (std::size_t i = 0; i < 48; ++i) command += " " + Quoted(files[i]);
  const std::string output = Capture(command);
  std::set<std::string> folders;
  for (std::size_t i = 0; i < 48; ++i) {
    const std::string folderName = fs::path(std::string(CompiledAssetTable()[i].relativePath)).parent_path().filename();
    folders.insert(folderName);
    ASSERT_TRUE(expected.contains(folderName)) << folderName;
    // The families fc-query lists for the file, comma-separated.
    const std::string key = files[i].native() + "\t";
    const std::size_t at = output.find(key);
    ASSERT_NE(at, std::string::npos) << files[i] << "\n" << output;
    const std::string families = output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    bool found = false;
    std::size_t start = 0;
    while (start <= families.size()) {
      const std::size_t comma = std::min(families.find(',', start), families.size());
      if (families.substr(start, comma - start) == expected.at(folderName)) found = true;
      start = comma + 1;
    }
    EXPECT_TRUE(found) << CompiledAssetTable()[i].relativePath << " names " << families;
  }
  EXPECT_EQ(folders.size(), 39u);
}

bool Covers(const std::string& charset, unsigned codePoint) {
  std::size_t start = 0;
  while (start < charset.size()) {
    std::size_t end = charset.find(' ', start);
    if (end == std::string::npos) end = charset.size();
    const std::string range = charset.substr(start, end - start);
    const std::size_t dash = range.find('-');
    const unsigned first = static_cast<unsigned>(std::stoul(range.substr(0, dash), nullptr, 16));
    const unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(range.substr(dash + 1), nullptr, 16));
    if (codePoint >= first && codePoint <= last) return true;
    start = end + 1;
  }
  return false;
}

// Every face has Latin letters, and each face covers the scripts the font
// table declares for it (fc-query reads the character map).
TEST(CompiledAssets, FontFacesCoverTheirDeclaredScripts) {
  ScratchFolder folder;
  const std::vector<fs::path> files = WriteEntries(folder.root());
  constexpr unsigned kCyrillic = 0x416, kGreek = 0x3A9, kHebrew = 0x5D0;
  const std::map<std::string, std::vector<unsigned>> declared = {
      {"Caveat-Regular.ttf", {kCyrillic}},
      {"EBGaramond-Regular.ttf", {kGreek, kCyrillic}},
      {"Fredoka-Regular.ttf", {kHebrew}},
      {"Inter-Regular.ttf", {kGreek, kCyrillic}},
      {"Inter-Bold.ttf", {kGreek, kCyrillic}},
      {"Inter-Italic.ttf", {kGreek, kCyrillic}},
      {"Inter-BoldItalic.ttf", {kGreek, kCyrillic}},
      {"JetBrainsMono-Regular.ttf", {kGreek, kCyrillic}},
      {"Oswald-Regular.ttf", {kCyrillic}},
      {"Oswald-Bold.ttf", {kCyrillic}},
      {"Pacifico-Regular.ttf", {kCyrillic}},
      {"Syne-Regular.ttf", {kGreek}},
      {"Syne-ExtraBold.ttf", {kGreek}},
  };
  std::string command = "fc-query -f '%{file}\\t%{charset}\\n'";
  for (std::size_t i = 0; i < 48; ++i) command += " " + Quoted(files[i]);
  const std::string output = Capture(command);
  std::size_t checked = 0;
  for (std::size_t i = 0; i < 48; ++i) {
    const std::string key = files[i].native() + "\t";
    const std::size_t at = output.find(key);
    ASSERT_NE(at, std::string::npos) << files[i];
    const std::string charset = output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    std::vector<unsigned> needed = {'A', 'Z', 'a', 'z', '0', '9'};
    if (const auto found = declared.find(files[i].filename().native()); found != declared.end()) {
      needed.insert(needed.end(), found->second.begin(), found->second.end());
      ++checked;
    }
    for (unsigned codePoint : needed) {
      EXPECT_TRUE(Covers(charset, codePoint)) << files[i].filename() << " lacks U+" << std::hex << codePoint;
    }
  }
  EXPECT_EQ(checked, declared.size());
}

}  // namespace
}  // namespace rmt::assets
