#pragma once
// Translation tables of interface text and their indexes.
//
// A table is a constant array whose English column is the key. An index maps
// the English text (a view into the table's own storage, so the table must
// outlive its index) to its row. No cell of a table is null or empty.
// Lookups read the effective interface language (zo/core/ui_text.h) and fall
// back from a product table to the framework table and then to the English
// text itself; they are safe on any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zo {

// One row of the framework table.
struct UiTranslation {
  const wchar_t* en;
  const wchar_t* uk;
  const wchar_t* de;
  const wchar_t* es;
  const wchar_t* fr;
  const wchar_t* zh;
  const wchar_t* ko;
  const wchar_t* ja;
  const wchar_t* ru;
  const wchar_t* it;
  const wchar_t* pl;
  const wchar_t* nl;
  const wchar_t* sv;
};

// One row of a program's product table (no Ukrainian column).
struct ProductUiTranslation {
  const wchar_t* en;
  const wchar_t* de;
  const wchar_t* es;
  const wchar_t* fr;
  const wchar_t* zh;
  const wchar_t* ko;
  const wchar_t* ja;
  const wchar_t* ru;
  const wchar_t* it;
  const wchar_t* pl;
  const wchar_t* nl;
  const wchar_t* sv;
};

inline constexpr std::size_t kUiTranslationCount = 218;

// The framework's own texts; no English text occurs twice.
extern const UiTranslation kUiTranslations[kUiTranslationCount];

using UiTranslationIndexMap = std::unordered_map<std::wstring_view, const UiTranslation*>;
using ProductUiTranslationIndex = std::unordered_map<std::wstring_view, const ProductUiTranslation*>;

// The framework table's index, built on first use and kept for the life of
// the process.
const UiTranslationIndexMap& UiTranslationIndex();

namespace detail {

ProductUiTranslationIndex BuildProductUiTranslationIndex(const ProductUiTranslation* rows, std::size_t count);

// The cell of a row for a language code, or null when the table has no
// column for it. English is the key column.
const wchar_t* UiTranslationCell(const UiTranslation& row, std::wstring_view language);
const wchar_t* ProductUiTranslationCell(const ProductUiTranslation& row, std::wstring_view language);

}  // namespace detail

// Builds the index of a product table; the caller keeps it (usually in a
// function-local static). When an English text repeats, the first row keeps it.
template <std::size_t N>
ProductUiTranslationIndex MakeProductUiTranslationIndex(const ProductUiTranslation (&table)[N]) {
  return detail::BuildProductUiTranslationIndex(table, N);
}

// The text in the effective language from a product table, falling back to the
// framework table for texts or languages the product table lacks.
std::wstring LookupProductUiText(std::wstring_view text, const ProductUiTranslationIndex& index);

// The text in the effective language from the framework table, or the text
// itself when the table lacks it or has no column for the language.
std::wstring LookupFrameworkUiText(std::wstring_view text);

}  // namespace zo
