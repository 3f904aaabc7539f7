#include "reelmint/project/caption_visible_text.h"

#include <algorithm>

#include "reelmint/project/caption_lines.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/title_animation_presets.h"
#include "zo/core/text.h"

namespace rmt::project {
namespace {

// Simple one-to-one case pairs of the Latin, Greek and Cyrillic letters
// captions commonly use; every other character maps to itself.
wchar_t UpperOf(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<wchar_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs) return (c % 2 == 0) ? static_cast<wchar_t>(c - 1) : c;
    return (c % 2 == 1) ? static_cast<wchar_t>(c - 1) : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<wchar_t>(c - 32);
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 80);
  return c;
}

wchar_t LowerOf(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x17F) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs) return (c % 2 == 1) ? static_cast<wchar_t>(c + 1) : c;
    return (c % 2 == 0) ? static_cast<wchar_t>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<wchar_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<wchar_t>(c + 80);
  return c;
}

bool StartsWord(wchar_t c) { return c == L'\n' || c == L'\r' || zo::IsAsciiSpace(c) || c == 0xA0; }

CaptionVisibleText WordsText(const CaptionWordSchedule& schedule, uint64_t first, uint64_t last,
                             CaptionTextCase textCase) {
  CaptionVisibleText shown;
  std::wstring text;
  for (uint64_t i = first; i <= last; ++i) {
    if (!text.empty()) text += L' ';
    text += schedule.words[i].text;
    shown.wordIndices.push_back(i);
  }
  shown.text = ApplyCaptionTextCase(text, textCase);
  return shown;
}

}  // namespace

std::wstring ApplyCaptionTextCase(std::wstring_view text, CaptionTextCase textCase) {
  std::wstring out(text);
  switch (textCase) {
    case CaptionTextCase::AsWritten:
      return out;
    case CaptionTextCase::Uppercase:
      for (wchar_t& c : out)
        if (!StartsWord(c)) c = UpperOf(c);
      return out;
    case CaptionTextCase::Lowercase:
      for (wchar_t& c : out)
        if (!StartsWord(c)) c = LowerOf(c);
      return out;
    default: {
      bool first = true;
      for (wchar_t& c : out) {
        if (StartsWord(c)) {
          first = true;
          continue;
        }
        c = first ? UpperOf(c) : LowerOf(c);
        first = false;
      }
      return out;
    }
  }
}

CaptionVisibleText VisibleCaptionTextFor(const CaptionClipCue& cue, const TranscriptRules& rules,
                                         const CaptionWordSchedule& schedule, long long time,
                                         const CaptionStyle& style) {
  if (!cue.found) return {};
  if ((style.window == CaptionWindow::Word || style.window == CaptionWindow::Run) && schedule.usable &&
      !schedule.words.empty()) {
    const CaptionWordCursor cursor = CaptionWordCursorAt(schedule, time);
    if (style.window == CaptionWindow::Word) {
      if (cursor.spoken < 0) return {};
      const auto word = static_cast<uint64_t>(cursor.spoken);
      return WordsText(schedule, word, word, style.textCase);
    }
    uint64_t last = 0;
    if (cursor.spoken >= 0) {
      last = static_cast<uint64_t>(cursor.spoken);
    } else if (cursor.said > 0) {
      last = cursor.said - 1;
    } else {
      return {};
    }
    const auto run = static_cast<uint64_t>(NormalizeCaptionRunWords(style.runWords));
    const uint64_t first = last + 1 >= run ? last + 1 - run : 0;
    return WordsText(schedule, first, last, style.textCase);
  }
  CaptionVisibleText shown;
  shown.text = ApplyCaptionTextCase(CaptionLineText(cue.text, rules), style.textCase);
  const size_t units = TitleAnimationUnitSpans(shown.text, TitleAnimationUnit::Word).size();
  if (units == schedule.words.size()) {
    for (uint64_t i = 0; i < units; ++i) shown.wordIndices.push_back(i);
  }
  return shown;
}

CaptionWordSchedule CaptionWordsForVisible(const CaptionWordSchedule& schedule,
                                           const std::vector<uint64_t>& wordIndices) {
  if (wordIndices.empty()) return {};
  bool identity = wordIndices.size() == schedule.words.size();
  for (size_t i = 0; identity && i < wordIndices.size(); ++i) identity = wordIndices[i] == i;
  if (identity) return schedule;
  CaptionWordSchedule narrowed = schedule;
  narrowed.words.clear();
  for (const uint64_t index : wordIndices) {
    if (index < schedule.words.size()) narrowed.words.push_back(schedule.words[index]);
  }
  return narrowed;
}

}  // namespace rmt::project
