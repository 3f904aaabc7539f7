#include "zo/core/ui_translations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zo/core/text.h"
#include "zo/core/ui_text.h"

namespace zo {
namespace {

TEST(UiTranslationsTest, FrameworkTableIsCompleteAndUnique) {
  ASSERT_EQ(std::size(kUiTranslations), 218u);
  std::set<std::wstring_view> keys;
  for (const UiTranslation& row : kUiTranslations) {
    EXPECT_TRUE(keys.insert(row.en).second) << ToUtf8(row.en);
    for (const wchar_t* cell : {row.en, row.uk, row.de, row.es, row.fr, row.zh, row.ko, row.ja, row.ru, row.it, row.pl,
                                row.nl, row.sv}) {
      ASSERT_NE(cell, nullptr);
      EXPECT_NE(cell[0], L'\0') << ToUtf8(row.en);
    }
  }
  EXPECT_EQ(UiTranslationIndex().size(), 218u);
  EXPECT_STREQ(kUiTranslations[0].en, L"Save changes to \"{0}\" before closing?");
  EXPECT_STREQ(kUiTranslations[217].en, L"Bold Italic");
  EXPECT_TRUE(keys.count(L"Right-click for options\nDrop folders to watch"));
}

TEST(UiTranslationsTest, TellingRows) {
  const struct {
    std::wstring_view en, de, fr;
  } rows[] = {
      {L"Save", L"Speichern", L"Enregistrer"},
      {L"Don't Save", L"Nicht speichern", L"Ne pas enregistrer"},
      {L"Build: {0}", L"Build: {0}", L"Build : {0}"},
      {L"{0} has stopped because of an unexpected error.", L"{0} wurde wegen eines unerwarteten Fehlers beendet.",
       L"{0} s'est arr\u00EAt\u00E9 \u00E0 cause d'une erreur inattendue."},
      {L"Bold Italic", L"Fett kursiv", L"Gras italique"},
  };
  for (const auto& row : rows) {
    const auto found = UiTranslationIndex().find(row.en);
    ASSERT_NE(found, UiTranslationIndex().end()) << ToUtf8(row.en);
    EXPECT_EQ(found->second->de, row.de);
    EXPECT_EQ(found->second->fr, row.fr);
  }
}

TEST(UiTranslationsTest, CellsFollowTheColumnOrder) {
  const UiTranslation row = {L"en", L"uk", L"de", L"es", L"fr", L"zh", L"ko",
                             L"ja", L"ru", L"it", L"pl", L"nl", L"sv"};
  const ProductUiTranslation product = {L"en", L"de", L"es", L"fr", L"zh", L"ko",
                                        L"ja", L"ru", L"it", L"pl", L"nl", L"sv"};
  for (std::wstring_view code : {L"uk", L"de", L"es", L"fr", L"zh", L"ko", L"ja", L"ru", L"it", L"pl", L"nl", L"sv"}) {
    EXPECT_EQ(detail::UiTranslationCell(row, code), code);
    if (code != L"uk") {
      EXPECT_EQ(detail::ProductUiTranslationCell(product, code), code);
    }
  }
  EXPECT_EQ(detail::ProductUiTranslationCell(product, L"uk"), nullptr);
  EXPECT_EQ(detail::UiTranslationCell(row, L"pt"), nullptr);
  EXPECT_EQ(detail::UiTranslationCell(row, L"en"), nullptr);
}

const ProductUiTranslation kProduct[] = {
    {L"Render", L"Rendern", L"Renderizar", L"Rendu", L"zh-R", L"ko-R", L"ja-R", L"ru-R", L"it-R", L"pl-R", L"nl-R",
     L"sv-R"},
    {L"Save", L"Sichern", L"Guardar", L"Sauver", L"zh-S", L"ko-S", L"ja-S", L"ru-S", L"it-S", L"pl-S", L"nl-S",
     L"sv-S"},
    {L"Render", L"second", L"second", L"second", L"second", L"second", L"second", L"second", L"second", L"second",
     L"second", L"second"},
};

std::wstring ProductLookup(std::wstring_view text) {
  static const ProductUiTranslationIndex index = MakeProductUiTranslationIndex(kProduct);
  return LookupProductUiText(text, index);
}

class ProductLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUiTranslationLookup(&ProductLookup); }
  void TearDown() override {
    SetUiLanguage(L"auto");
    SetUiTranslationLookup(nullptr);
  }
};

TEST_F(ProductLookupTest, FallsBackFromProductToFrameworkToEnglish) {
  const auto index = MakeProductUiTranslationIndex(kProduct);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at(L"Render"), &kProduct[0]);  // the first of a repeated text keeps it

  const struct {
    std::wstring_view language, text, expected;
  } cases[] = {
      {L"en", L"Render", L"Render"},
      {L"de", L"Render", L"Rendern"},
      {L"es", L"Render", L"Renderizar"},  // not offered, still honoured
      {L"de", L"Save", L"Sichern"},       // the product row wins over the framework's
      {L"de", L"Don't Save", L"Nicht speichern"},
      {L"fr", L"Bold Italic", L"Gras italique"},
      {L"de", L"Nowhere", L"Nowhere"},
      {L"uk", L"Render", L"Render"},  // no product column: framework, then English
      {L"uk", L"Save", kUiTranslations[2].uk},
      {L"pt", L"Save", L"Save"},
  };
  for (const auto& c : cases) {
    SetUiLanguage(c.language);
    EXPECT_EQ(TranslateUiText(c.text), c.expected) << ToUtf8(c.language) << " " << ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace zo
