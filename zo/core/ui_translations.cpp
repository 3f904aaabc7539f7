#include "zo/core/ui_translations.h"

#include "zo/core/ui_text.h"

namespace zo {
namespace {

template <typename Row, typename Map>
void IndexRows(const Row* rows, std::size_t count, Map& map) {
  map.max_load_factor(1.0f);
  map.reserve(count * 2);
  // emplace keeps the first row of a repeated English text.
  for (std::size_t i = 0; i < count; ++i) map.emplace(std::wstring_view(rows[i].en), &rows[i]);
}

// The columns both kinds of table share.
template <typename Row>
const wchar_t* CommonCell(const Row& row, std::wstring_view language) {
  if (language == L"de") return row.de;
  if (language == L"es") return row.es;
  if (language == L"fr") return row.fr;
  if (language == L"zh") return row.zh;
  if (language == L"ko") return row.ko;
  if (language == L"ja") return row.ja;
  if (language == L"ru") return row.ru;
  if (language == L"it") return row.it;
  if (language == L"pl") return row.pl;
  if (language == L"nl") return row.nl;
  if (language == L"sv") return row.sv;
  return nullptr;
}

}  // namespace

const UiTranslationIndexMap& UiTranslationIndex() {
  static const UiTranslationIndexMap index = [] {
    UiTranslationIndexMap map;
    IndexRows(kUiTranslations, kUiTranslationCount, map);
    return map;
  }();
  return index;
}

namespace detail {

ProductUiTranslationIndex BuildProductUiTranslationIndex(const ProductUiTranslation* rows, std::size_t count) {
  ProductUiTranslationIndex map;
  IndexRows(rows, count, map);
  return map;
}

const wchar_t* UiTranslationCell(const UiTranslation& row, std::wstring_view language) {
  return language == L"uk" ? row.uk : CommonCell(row, language);
}

const wchar_t* ProductUiTranslationCell(const ProductUiTranslation& row, std::wstring_view language) {
  return CommonCell(row, language);
}

}  // namespace detail

namespace {

std::wstring FrameworkText(std::wstring_view text, std::wstring_view language) {
  const auto& index = UiTranslationIndex();
  const auto found = index.find(text);
  if (found == index.end()) return std::wstring(text);
  const wchar_t* cell = detail::UiTranslationCell(*found->second, language);
  return cell ? std::wstring(cell) : std::wstring(text);
}

}  // namespace

std::wstring LookupFrameworkUiText(std::wstring_view text) {
  const std::wstring language = EffectiveUiLanguage();
  if (language == L"en") return std::wstring(text);
  return FrameworkText(text, language);
}

std::wstring LookupProductUiText(std::wstring_view text, const ProductUiTranslationIndex& index) {
  const std::wstring language = EffectiveUiLanguage();
  if (language == L"en") return std::wstring(text);
  const auto found = index.find(text);
  if (found != index.end()) {
    if (const wchar_t* cell = detail::ProductUiTranslationCell(*found->second, language)) return std::wstring(cell);
  }
  return FrameworkText(text, language);
}

}  // namespace zo
