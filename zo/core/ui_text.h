#pragma once
// The process-wide interface text service: the interface language ("auto" or
// a language code), translation of English interface text into it, template
// formatting, a text-rewrite hook, pseudo-locales, and change notification.
//
// Threading: setters, RefreshSystemUiLanguage and TickUiLanguage are called on
// the UI thread. Everything else may be called on any thread. The state is an
// immutable snapshot published atomically, so a reader sees either the state
// before a change or after it, never a mix; one TranslateUiText call reads a
// single snapshot throughout (its lookup included). Observers run on the UI
// thread only: from the setter that made the change, or, for a change of the
// system language noticed while reading, from the next TickUiLanguage.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace zo {

using UiLanguageResolver = std::wstring (*)();
using UiTranslationLookup = std::wstring (*)(std::wstring_view text);
using UiTextRewrite = void (*)(std::wstring& text);

enum class PseudoLocale : unsigned {
  Off = 0,
  Accented = 1,
  Expanded = 2,  // any other non-zero value behaves as Expanded
};

// One offered interface language.
struct UiLanguageOption {
  const wchar_t* code;
  const wchar_t* englishName;
  const wchar_t* nativeName;
};

// --- Language setting -------------------------------------------------------

// Lower-cases the code; an empty code means "auto". Notifies when the
// effective language changes.
void SetUiLanguage(std::wstring_view code);
std::wstring RequestedUiLanguage();
// The requested language when it is not "auto", else the resolved system
// language. On the UI thread every 4097th read re-resolves "auto".
std::wstring EffectiveUiLanguage();
// Installs the resolver of "auto" (null removes it), makes the calling thread
// the UI thread and resolves once.
void SetAutoLanguageResolver(UiLanguageResolver resolver);
// Resolves "auto" now and notifies when that changed the effective language.
void RefreshSystemUiLanguage();
// Delivers a change of the system language that a read noticed. Called by the
// main loop on the UI thread.
void TickUiLanguage();

// The resolver the windowed programs install: the operating system's language
// when it is one the interface offers, else "en".
std::wstring ResolveSupportedUiLanguage();
// Where ResolveSupportedUiLanguage asks for the operating system's language
// (zo::platform::SystemLanguageCode in the programs). Without one the answer
// is "en".
void SetSystemUiLanguageQuery(UiLanguageResolver query);

std::span<const UiLanguageOption> SupportedUiLanguages();
bool IsUiLanguageSupported(std::wstring_view code);

// --- Translation ------------------------------------------------------------

// Installs the program's lookup (may be null) and always notifies.
void SetUiTranslationLookup(UiTranslationLookup lookup);
// Translates one interface string, keeping a leading "&", a TAB-separated
// shortcut column, a "  (<digit>..." count suffix and a trailing " ▲"/" ▼"
// out of the lookup.
std::wstring TranslateUiText(std::wstring_view text);
// Translates the template and fills "{0}", "{1}", ... with the arguments.
std::wstring FormatUiText(std::wstring_view templ, std::span<const std::wstring_view> args);
std::wstring FormatUiText(std::wstring_view templ, std::initializer_list<std::wstring_view> args);
// The singular template for a count of exactly 1, else the plural, with the
// count in place of "{0}".
std::wstring CountedUiText(long long count, std::wstring_view singular, std::wstring_view plural);
// Translates a sentence while keeping every listed term (file names and the
// like) verbatim: the terms become placeholders of the looked-up template.
std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::span<const std::wstring_view> terms);
// One lookup step: the lookup (or a copy), then the rewrite, then the
// pseudo-locale.
std::wstring TranslateUiCore(std::wstring_view text);

// --- Rewrite hook and pseudo-locale ----------------------------------------

void SetUiTextRewrite(UiTextRewrite rewrite);
UiTextRewrite ActiveUiTextRewrite();
std::wstring ApplyUiTextRewrite(std::wstring text);
// Converts only when a rewrite is installed.
std::string ApplyUiTextRewrite(std::string text);
void SetPseudoLocale(PseudoLocale mode);
PseudoLocale ActivePseudoLocale();
std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode);

// --- Change tracking --------------------------------------------------------

// Bumped at every change that can alter a translated text.
std::uint64_t UiTranslationGeneration();
// Returns the observer's identifier (1, 2, 3, ..., never reused); an empty
// callback is not registered and yields 0.
int AddUiLanguageObserver(std::function<void()> callback);
void RemoveUiLanguageObserver(int id);

}  // namespace zo
