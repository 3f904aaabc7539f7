#include "zo/core/ui_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zo/core/text.h"
#include "zo/core/ui_translations.h"

namespace zo {
namespace {

// What the lookup was last asked for; the marker lookup wraps its input in
// angle brackets so tests see exactly which part went through it.
std::wstring gLastLookup;
std::wstring MarkerLookup(std::wstring_view text) {
  gLastLookup = std::wstring(text);
  return L"<" + std::wstring(text) + L">";
}

void UpperRewrite(std::wstring& text) {
  for (auto& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  }
}

std::wstring gSystemLanguage = L"en";
std::wstring SystemLanguage() { return gSystemLanguage; }

class UiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    for (int id : observers_) RemoveUiLanguageObserver(id);
    Reset();
  }
  static void Reset() {
    SetUiTextRewrite(nullptr);
    SetPseudoLocale(PseudoLocale::Off);
    SetAutoLanguageResolver(nullptr);
    SetUiLanguage(L"auto");
    SetUiTranslationLookup(&LookupFrameworkUiText);
    SetSystemUiLanguageQuery(nullptr);
    gSystemLanguage = L"en";
    gLastLookup.clear();
  }
  // Counts notifications until the test ends.
  int* CountNotifications() {
    counts_.push_back(std::make_unique<int>(0));
    int* count = counts_.back().get();
    observers_.push_back(AddUiLanguageObserver([count] { ++*count; }));
    return count;
  }
  std::vector<int> observers_;
  std::vector<std::unique_ptr<int>> counts_;
};

TEST_F(UiTextTest, SetUiLanguageNormalisesAndNotifiesOnlyOnEffectiveChange) {
  int* notified = CountNotifications();
  const auto generation = UiTranslationGeneration();

  SetUiLanguage(L"DE");
  EXPECT_EQ(RequestedUiLanguage(), L"de");
  EXPECT_EQ(EffectiveUiLanguage(), L"de");
  SetUiLanguage(L"de");
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(UiTranslationGeneration(), generation + 1);

  SetUiLanguage(L"");
  EXPECT_EQ(RequestedUiLanguage(), L"auto");
  EXPECT_EQ(EffectiveUiLanguage(), L"en");
  EXPECT_EQ(*notified, 2);

  // "auto" already resolves to English: asking for English changes nothing visible.
  SetUiLanguage(L"en");
  EXPECT_EQ(RequestedUiLanguage(), L"en");
  EXPECT_EQ(*notified, 2);
  EXPECT_EQ(UiTranslationGeneration(), generation + 2);
}

TEST_F(UiTextTest, AutoFollowsTheResolver) {
  int* notified = CountNotifications();
  gSystemLanguage = L"FR";
  SetAutoLanguageResolver(&SystemLanguage);
  EXPECT_EQ(EffectiveUiLanguage(), L"fr");
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(TranslateUiText(L"Save"), L"Enregistrer");

  gSystemLanguage = L"";  // nothing known reads as English
  RefreshSystemUiLanguage();
  EXPECT_EQ(EffectiveUiLanguage(), L"en");
  EXPECT_EQ(*notified, 2);

  // An explicit choice hides system changes from observers.
  SetUiLanguage(L"de");
  gSystemLanguage = L"ja";
  RefreshSystemUiLanguage();
  EXPECT_EQ(*notified, 3);
  EXPECT_EQ(EffectiveUiLanguage(), L"de");
  SetUiLanguage(L"auto");
  EXPECT_EQ(EffectiveUiLanguage(), L"ja");
  EXPECT_EQ(*notified, 4);
}

TEST_F(UiTextTest, UiThreadPollsTheSystemLanguageAndAnnouncesItOnTick) {
  SetAutoLanguageResolver(&SystemLanguage);
  RefreshSystemUiLanguage();  // this thread's countdown starts afresh
  int* notified = CountNotifications();
  gSystemLanguage = L"de";

  // Other threads never re-resolve, however often they read.
  std::thread([] {
    for (int i = 0; i < 10000; ++i) EffectiveUiLanguage();
  }).join();
  EXPECT_EQ(EffectiveUiLanguage(), L"en");

  for (int i = 1; i < 4096; ++i) ASSERT_EQ(EffectiveUiLanguage(), L"en") << i;
  const auto generation = UiTranslationGeneration();
  EXPECT_EQ(EffectiveUiLanguage(), L"de");  // the 4097th read
  // Observers never run from inside a read; the tick delivers the change once.
  EXPECT_EQ(*notified, 0);
  EXPECT_EQ(UiTranslationGeneration(), generation);
  TickUiLanguage();
  TickUiLanguage();
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(UiTranslationGeneration(), generation + 1);
}

TEST_F(UiTextTest, TranslateKeepsMarkersColumnsCountsAndArrowsOutOfTheLookup) {
  SetUiTranslationLookup(&MarkerLookup);
  SetUiLanguage(L"de");
  const struct {
    std::wstring_view text;
    std::wstring_view expected;
  } cases[] = {
      {L"", L""},
      {L"Save", L"<Save>"},
      {L"&Save\tCtrl+S", L"&<Save>\tCtrl+S"},
      {L"\tCtrl+S", L"<>\tCtrl+S"},
      {L"Files  (12)", L"<Files>  (12)"},
      {L"Files  (x) and  (3)", L"<Files  (x) and  (3)>"},  // only the first "  (" counts
      {L"  (", L"<  (>"},
      {L"Name \u25B2", L"<Name> \u25B2"},
      {L"&Name \u25BC\tX", L"&<Name> \u25BC\tX"},
      {L"Name\u25B2", L"<Name\u25B2>"},
      {L" \u25BC", L"<> \u25BC"},
      {L"&&Twice", L"&<&Twice>"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateUiText(c.text), c.expected) << ToUtf8(c.text);

  // In plain English the lookup is skipped altogether.
  SetUiLanguage(L"en");
  gLastLookup = L"untouched";
  EXPECT_EQ(TranslateUiText(L"&Save\tCtrl+S"), L"&Save\tCtrl+S");
  EXPECT_EQ(gLastLookup, L"untouched");
}

TEST_F(UiTextTest, FrameworkTableTranslatesMenuText) {
  SetUiLanguage(L"de");
  EXPECT_EQ(TranslateUiText(L"&Save\tCtrl+S"), L"&Speichern\tCtrl+S");
  EXPECT_EQ(TranslateUiText(L"Don't Save"), L"Nicht speichern");
  EXPECT_EQ(TranslateUiText(L"Not in any table"), L"Not in any table");

  // Without a lookup every language reads English.
  SetUiTranslationLookup(nullptr);
  EXPECT_EQ(TranslateUiText(L"Save"), L"Save");
}

TEST_F(UiTextTest, RewriteAndPseudoLocaleFollowTheLabelStep) {
  SetUiTranslationLookup(&MarkerLookup);
  int* notified = CountNotifications();
  SetUiTextRewrite(&UpperRewrite);
  SetUiTextRewrite(&UpperRewrite);
  EXPECT_EQ(*notified, 1);
  EXPECT_EQ(ActiveUiTextRewrite(), &UpperRewrite);

  // English with a rewrite: the rewrite alone, no lookup; the column stays verbatim.
  gLastLookup = L"untouched";
  EXPECT_EQ(TranslateUiText(L"&Save\tCtrl+s"), L"&SAVE\tCtrl+s");
  EXPECT_EQ(gLastLookup, L"untouched");
  // Another language: lookup, then rewrite.
  SetUiLanguage(L"fr");
  EXPECT_EQ(TranslateUiText(L"Save"), L"<SAVE>");

  SetUiLanguage(L"en");
  SetUiTextRewrite(nullptr);
  SetPseudoLocale(PseudoLocale::Accented);
  SetPseudoLocale(PseudoLocale::Accented);
  EXPECT_EQ(*notified, 5);
  EXPECT_EQ(ActivePseudoLocale(), PseudoLocale::Accented);
  // With a pseudo-locale English goes through the lookup too.
  EXPECT_EQ(TranslateUiText(L"ab  (2)"), L"<\u00E0\u0180>  (2)");
}

TEST_F(UiTextTest, ApplyUiTextRewriteConvertsOnlyWhenARewriteIsInstalled) {
  EXPECT_EQ(ApplyUiTextRewrite(std::wstring(L"title")), L"title");
  EXPECT_EQ(ApplyUiTextRewrite(std::string("bad \xFF byte")), "bad \xFF byte");
  SetUiTextRewrite(&UpperRewrite);
  EXPECT_EQ(ApplyUiTextRewrite(std::wstring(L"title")), L"TITLE");
  EXPECT_EQ(ApplyUiTextRewrite(std::string("caf\xC3\xA9 \xFF")), "CAF\xC3\xA9 \xEF\xBF\xBD");
}

TEST(UiPseudoLocaleTest, AccentsAndPads) {
  const struct {
    std::wstring_view text;
    PseudoLocale mode;
    std::wstring_view expected;
  } cases[] = {
      {L"Save", PseudoLocale::Off, L"Save"},
      {L"Save", PseudoLocale::Accented, L"\u0160\u00E0\u1E7D\u00E9"},
      {L"Save", PseudoLocale::Expanded, L"[\u0160\u00E0\u1E7D\u00E9 \u00B7\u00B7]"},
      {L"AZaz", PseudoLocale::Accented, L"\u00C5\u017D\u00E0\u017E"},
      {L"A", PseudoLocale::Expanded, L"[\u00C5 \u00B7]"},
      {L"Hello, world", PseudoLocale::Expanded,
       L"[\u0124\u00E9\u013C\u013C\u00F6, \u0175\u00F6\u0159\u013C\u00F0 \u00B7\u00B7\u00B7\u00B7]"},
      {L"12, 3?", PseudoLocale::Accented, L"12, 3?"},
      {L"12, 3?", PseudoLocale::Expanded, L"[12, 3?]"},
      {L"x", static_cast<PseudoLocale>(7), L"[\u1E8B \u00B7]"},
      {L"", PseudoLocale::Expanded, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyPseudoLocale(c.text, c.mode), c.expected) << ToUtf8(c.text);
}

TEST_F(UiTextTest, FormatFillsPlaceholdersAndCopiesTheRestAsWritten) {
  const std::wstring_view two[] = {L"A", L"B"};
  const struct {
    std::wstring_view templ;
    std::wstring_view expected;
  } cases[] = {
      {L"{1} before {0}", L"B before A"},
      {L"{0}{0}", L"AA"},
      {L"{2} stays", L"{2} stays"},
      {L"end {1", L"end {1"},
      {L"end {", L"end {"},
      {L"{x} {0", L"{x} {0"},
      {L"{1x}", L"{1x}"},
      {L"{{0}}", L"{A}"},
      {L"{99999999999999999999999999}", L"{99999999999999999999999999}"},
      {L"{01}", L"B"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUiText(c.templ, two), c.expected) << ToUtf8(c.templ);

  SetUiLanguage(L"fr");
  EXPECT_EQ(FormatUiText(L"Build: {0}", {L"1.2"}), L"Build : 1.2");
  EXPECT_EQ(CountedUiText(0, L"{0} sound", L"{0} sounds"), L"0 sounds");
  EXPECT_EQ(CountedUiText(1, L"{0} sound", L"{0} sounds"), L"1 sound");
  EXPECT_EQ(CountedUiText(-1, L"{0} sound", L"{0} sounds"), L"-1 sounds");
}

TEST_F(UiTextTest, PreservingTermsTurnsTermsIntoPlaceholders) {
  SetUiTranslationLookup(&MarkerLookup);
  SetUiLanguage(L"de");
  const struct {
    std::wstring_view text;
    std::vector<std::wstring_view> terms;
    std::wstring_view looked_up;
    std::wstring_view result;
  } cases[] = {
      {L"Open a.txt.bak, not a.txt", {L"a.txt", L"a.txt.bak"}, L"Open {0}, not {1}",
       L"<Open a.txt.bak, not a.txt>"},
      {L"logs and log", {L"log"}, L"logs and {0}", L"<logs and log>"},
      {L"catalog log_1 log", {L"log"}, L"catalog log_1 {0}", L"<catalog log_1 log>"},
      {L"x.png or x.png", {L"x.png"}, L"{0} or {0}", L"<x.png or x.png>"},
      {L"a(1)b", {L"(1)"}, L"a{0}b", L"<a(1)b>"},
      {L"nothing here", {L"", L"zzz"}, L"nothing here", L"<nothing here>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateUiTextPreservingTerms(c.text, c.terms), c.result) << ToUtf8(c.text);
    EXPECT_EQ(gLastLookup, c.looked_up) << ToUtf8(c.text);
  }
  EXPECT_EQ(TranslateUiTextPreservingTerms(L"", std::vector<std::wstring_view>{L"a"}), L"");
}

TEST_F(UiTextTest, ObserversRunInOrderAndMayUnregisterDuringAPass) {
  std::vector<int> calls;
  int second = 0;
  const int first = AddUiLanguageObserver([&] {
    calls.push_back(1);
    RemoveUiLanguageObserver(second);
  });
  second = AddUiLanguageObserver([&] { calls.push_back(2); });
  observers_ = {first, second};
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(AddUiLanguageObserver(nullptr), 0);
  RemoveUiLanguageObserver(0);
  RemoveUiLanguageObserver(987654);

  SetUiTranslationLookup(&LookupFrameworkUiText);  // re-installing still notifies
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));  // removed during the pass, still called in it
  SetUiLanguage(L"de");
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

  RemoveUiLanguageObserver(first);
  const int third = AddUiLanguageObserver([] {});
  observers_.push_back(third);
  EXPECT_EQ(third, second + 1);  // identifiers are never reused
}

TEST_F(UiTextTest, SupportedLanguagesAndTheSystemResolver) {
  const auto options = SupportedUiLanguages();
  ASSERT_EQ(options.size(), 12u);
  std::wstring codes;
  for (const auto& option : options) codes += std::wstring(option.code) + L" ";
  EXPECT_EQ(codes, L"auto en zh fr ru de ja ko it pl nl sv ");
  EXPECT_STREQ(options[3].nativeName, L"Fran\u00E7ais");
  EXPECT_TRUE(IsUiLanguageSupported(L"auto"));
  EXPECT_FALSE(IsUiLanguageSupported(L""));
  EXPECT_FALSE(IsUiLanguageSupported(L"es"));
  EXPECT_FALSE(IsUiLanguageSupported(L"DE"));

  EXPECT_EQ(ResolveSupportedUiLanguage(), L"en");  // no system query installed
  SetSystemUiLanguageQuery(&SystemLanguage);
  const struct {
    std::wstring_view system;
    std::wstring_view resolved;
  } cases[] = {{L"fr", L"fr"}, {L"zh", L"zh"}, {L"sv", L"sv"}, {L"es", L"en"},
               {L"uk", L"en"}, {L"en", L"en"}, {L"", L"en"}};
  for (const auto& c : cases) {
    gSystemLanguage = c.system;
    EXPECT_EQ(ResolveSupportedUiLanguage(), c.resolved) << ToUtf8(c.system);
  }
}

}  // namespace
}  // namespace zo
