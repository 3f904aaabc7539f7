#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zo/core/ui_text.h"
#include "zo/core/ui_translations.h"

namespace zo {
namespace {

// Answers with the language the lookup itself reads, so a translation that
// mixed two states (decided "not English", then looked up in English) shows.
std::wstring LanguageLookup(std::wstring_view) { return L"=" + EffectiveUiLanguage(); }

void Bracket(std::wstring& text) { text = L"(" + text + L")"; }

// Worker threads translate while the UI thread switches language, lookup,
// rewrite and pseudo-locale; every answer must come from one whole state.
TEST(UiTextConcurrencyTest, ReadersSeeWholeStatesDuringSwitches) {
  SetUiTranslationLookup(&LanguageLookup);
  SetUiLanguage(L"de");
  // Every answer a whole state can give: English without a pseudo-locale skips
  // the lookup, so "=en" may only appear pseudo-localised.
  std::set<std::wstring> allowed;
  for (std::wstring language : {L"de", L"fr", L"en"}) {
    for (bool rewrite : {false, true}) {
      for (bool pseudo : {false, true}) {
        std::wstring core = language == L"en" && !pseudo ? L"x" : L"=" + language;
        if (rewrite) Bracket(core);
        if (pseudo) core = ApplyPseudoLocale(core, PseudoLocale::Expanded);
        allowed.insert(L"&" + core + L"\tK");
      }
    }
  }
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        const std::wstring label = TranslateUiText(L"&x\tK");
        if (allowed.count(label) != 1) bad.fetch_add(1);
        reads.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  // Switch only once the workers are reading, so the two overlap ...
  while (reads.load() < 4 * 16) std::this_thread::yield();
  const long before = reads.load();
  const wchar_t* languages[] = {L"de", L"en", L"fr", L"auto"};
  // ... and keep switching until they have read plenty meanwhile.
  for (int i = 0; i < 400 || reads.load() - before < 2000; ++i) {
    SetUiLanguage(languages[i % 4]);
    if (i % 7 == 0) SetUiTextRewrite(i % 14 == 0 ? &Bracket : nullptr);
    if (i % 11 == 0) SetPseudoLocale(i % 22 == 0 ? PseudoLocale::Expanded : PseudoLocale::Off);
    if (i % 13 == 0) SetUiTranslationLookup(&LanguageLookup);
    TickUiLanguage();
  }
  stop = true;
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(bad.load(), 0);

  SetPseudoLocale(PseudoLocale::Off);
  SetUiTextRewrite(nullptr);
  SetUiLanguage(L"auto");
  SetUiTranslationLookup(nullptr);
}

}  // namespace
}  // namespace zo
