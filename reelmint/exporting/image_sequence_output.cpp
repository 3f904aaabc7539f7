#include "reelmint/exporting/image_sequence_output.h"

#include <string_view>
#include <system_error>
#include <vector>

#include "reelmint/exporting/render_settings_validation.h"
#include "zo/platform/durable_file.h"
#include "zo/platform/path_text.h"
#include "zo/platform/path_utils.h"

namespace rmt::exporting {
namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of ASCII digits at the end of `text`.
size_t TrailingDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && IsDigit(text[text.size() - 1 - n])) ++n;
  return n;
}

// A literal part of a printf-style file pattern: '%' doubled.
std::string EscapePercent(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

std::string Padded(int64_t number, int32_t digits) {
  std::string text = std::to_string(number);
  if (static_cast<int64_t>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

fs::file_type EntryType(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type();
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Files of one publication: what was staged, set aside and installed.
class Publication {
 public:
  Publication(ImageSequenceOutputName destination, fs::path staging, int64_t frameCount)
      : destination_(std::move(destination)), staging_(std::move(staging)), frameCount_(frameCount) {}

  const fs::path& staging() const { return staging_; }

  fs::path BackupPath(int64_t index) const {
    return staging_ / fs::path(ImageSequenceFramePath(destination_, index).filename().native() + ".replaced");
  }

  // Deletes the staged frames and the staging folder when it is empty.
  void CleanUp(const ImageSequenceOutputName& staged) const {
    for (int64_t i = 0; i < frameCount_; ++i) zo::platform::RemoveFile(ImageSequenceFramePath(staged, i));
    std::error_code ec;
    fs::remove(staging_, ec);
  }

  // Removes what this publication installed and puts the set-aside frames back.
  void RollBack() {
    for (const int64_t i : installed_) zo::platform::RemoveFile(ImageSequenceFramePath(destination_, i));
    for (const int64_t i : replaced_) {
      std::error_code ec;
      fs::rename(BackupPath(i), ImageSequenceFramePath(destination_, i), ec);
    }
    installed_.clear();
    replaced_.clear();
  }

  bool Install(const ImageSequenceOutputName& staged, std::string* error) {
    for (int64_t i = 0; i < frameCount_; ++i) {
      const fs::path target = ImageSequenceFramePath(destination_, i);
      // A frame (or a link) already at the name is moved aside, never
      // followed, so it can be restored as it was.
      const fs::file_type type = EntryType(target);
      if (type == fs::file_type::regular || type == fs::file_type::symlink) {
        if (!zo::platform::MoveFileNoReplace(target, BackupPath(i), nullptr)) {
          RollBack();
          return Fail(error, "An image sequence frame at the destination could not be replaced.");
        }
        replaced_.push_back(i);
      }
      if (!zo::platform::ReplaceFileDurable(ImageSequenceFramePath(staged, i), target)) {
        RollBack();
        return Fail(error, "An image sequence frame could not be installed.");
      }
      installed_.push_back(i);
    }
    for (const int64_t i : replaced_) zo::platform::RemoveFile(BackupPath(i));
    return true;
  }

 private:
  ImageSequenceOutputName destination_;
  fs::path staging_;
  int64_t frameCount_;
  std::vector<int64_t> replaced_;
  std::vector<int64_t> installed_;
};

std::string LeftoverNotice(const ImageSequenceOutputName& name, int64_t frameCount) {
  constexpr int64_t kMaxChecked = 100'000;
  int64_t count = 0;
  while (count < kMaxChecked && IsRegularFile(ImageSequenceFramePath(name, frameCount + count))) ++count;
  if (count == 0) return std::string();
  const std::string first = ImageSequenceFramePath(name, frameCount).filename().native();
  return "This render wrote " + std::to_string(frameCount) + " frames, and the folder still holds " +
         std::to_string(count) +
         (count == 1 ? " higher-numbered frame from an earlier render, starting at "
                     : " higher-numbered frames from an earlier render, starting at ") +
         first + ". They were not replaced and were not removed.";
}

}  // namespace

ImageSequenceOutputName ResolveImageSequenceOutputName(const fs::path& outputPath) {
  ImageSequenceOutputName name;
  if (outputPath.empty()) return name;
  // Names are bytes; the digits looked for are ASCII, so any encoding works.
  const std::string stem = outputPath.stem().native();
  const std::string extension = outputPath.extension().native();
  const size_t run = TrailingDigits(stem);
  std::string prefix;
  std::string digitText;
  if (run >= 1 && run <= 9) {
    prefix = stem.substr(0, stem.size() - run);
    digitText = stem.substr(stem.size() - run);
  } else {
    prefix = stem + "_";
    digitText = "000000";
  }
  name.startNumber = std::stoi(digitText);
  name.digits = static_cast<int32_t>(digitText.size());
  const fs::path folder = outputPath.parent_path();
  name.firstFramePath = folder / fs::path(prefix + digitText + extension);
  const std::string lead = (folder / fs::path(prefix)).native();
  name.pattern = fs::path(EscapePercent(lead) + "%0" + std::to_string(name.digits) + "d" + EscapePercent(extension));
  return name;
}

fs::path ImageSequenceFramePath(const ImageSequenceOutputName& name, int64_t index) {
  if (index < 0 || name.firstFramePath.empty()) return fs::path();
  std::string stem = name.firstFramePath.stem().native();
  stem.resize(stem.size() - TrailingDigits(stem));
  return name.firstFramePath.parent_path() /
         fs::path(stem + Padded(index + name.startNumber, name.digits) + name.firstFramePath.extension().native());
}

bool PublishImageSequence(const fs::path& outputPath, int64_t frameCount, const ImageSequenceRender& render,
                          std::string* error, const std::function<bool()>& cancelled, std::string* notice) {
  if (notice != nullptr) notice->clear();
  if (outputPath.empty() || frameCount <= 0 || !render) return Fail(error, "The image sequence output is invalid.");

  const ImageSequenceOutputName name = ResolveImageSequenceOutputName(outputPath);
  const std::string firstName = name.firstFramePath.filename().native();
  const fs::path staging = zo::platform::ProcessUniqueSiblingPath(
      name.firstFramePath, zo::platform::WideFromPathBytes("." + firstName), L".quvar-stage");
  // A fresh folder of ours: anything already at the name (a link included)
  // makes the creation fail rather than be used.
  std::error_code ec;
  if (!fs::create_directory(staging, ec) || ec) return Fail(error, "The image sequence staging folder is unavailable.");

  Publication publication(name, staging, frameCount);
  const ImageSequenceOutputName staged = ResolveImageSequenceOutputName(staging / fs::path(firstName));
  if (!render(staged.pattern, staged.startNumber)) {
    publication.CleanUp(staged);
    return false;
  }
  const auto canceled = [&] {
    if (!cancelled || !cancelled()) return false;
    publication.CleanUp(staged);
    return true;
  };
  if (canceled()) return Fail(error, "Export canceled.");
  for (int64_t i = 0; i < frameCount; ++i) {
    const fs::path frame = ImageSequenceFramePath(staged, i);
    std::error_code sizeError;
    if (EntryType(frame) != fs::file_type::regular || fs::file_size(frame, sizeError) == 0 || sizeError) {
      publication.CleanUp(staged);
      return Fail(error, "The encoder did not produce every image sequence frame.");
    }
  }
  if (canceled()) return Fail(error, "Export canceled.");
  if (!publication.Install(staged, error)) {
    publication.CleanUp(staged);
    return false;
  }
  if (notice != nullptr) *notice = LeftoverNotice(name, frameCount);
  fs::remove(staging, ec);
  return true;
}

int64_t ExportPictureCount(rmt::media::ExportVideoCodec codec, rmt::media::ExportContainer container, bool asSequence,
                           int64_t durationTicks, int64_t frameDurationTicks) {
  if (durationTicks <= 0 || frameDurationTicks <= 0) return 0;
  const bool animatedGif =
      codec == rmt::media::ExportVideoCodec::Gif && container == rmt::media::ExportContainer::AnimatedGif;
  if (!asSequence && IsStillImageCodec(codec) && !animatedGif) return 1;
  return durationTicks / frameDurationTicks + (durationTicks % frameDurationTicks != 0 ? 1 : 0);
}

}  // namespace rmt::exporting
