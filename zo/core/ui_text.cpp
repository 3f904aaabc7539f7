#include "zo/core/ui_text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "zo/core/text.h"

namespace zo {
namespace {

constexpr std::uint32_t kPollInterval = 4096;

// Everything a translation reads. A published state is never modified; a
// change copies it, edits the copy and publishes the copy.
struct UiTextState {
  std::wstring requested = L"auto";
  bool explicitLanguage = false;
  std::wstring resolved = L"en";
  UiLanguageResolver resolver = nullptr;
  std::thread::id uiThread;
  UiTranslationLookup lookup = nullptr;
  UiTextRewrite rewrite = nullptr;
  PseudoLocale pseudo = PseudoLocale::Off;
  bool plainText = true;  // no rewrite and no pseudo-locale

  const std::wstring& Effective() const { return explicitLanguage ? requested : resolved; }
};

using StatePtr = std::shared_ptr<const UiTextState>;

struct Observer {
  int id;
  std::function<void()> callback;
};

struct UiTextService {
  std::mutex stateMutex;  // guards current and orders publications
  StatePtr current = std::make_shared<const UiTextState>();
  // Bumped after each publication; readers re-fetch `current` when it moved.
  std::atomic<std::uint64_t> version{1};

  std::atomic<std::uint64_t> generation{1};
  std::atomic<bool> pendingNotify{false};
  std::atomic<UiLanguageResolver> systemQuery{nullptr};

  std::mutex observerMutex;
  std::vector<Observer> observers;
  int nextObserverId = 1;
};

// Never destroyed: worker threads may still translate while statics go away.
UiTextService& Service() {
  static UiTextService* service = new UiTextService;
  return *service;
}

// Per thread: the last fetched state (so a steady state costs one atomic load
// per read), the poll countdown, and the state pinned by the outermost read
// in progress.
struct ThreadView {
  std::uint64_t version = 0;
  StatePtr state;
  std::uint32_t countdown = kPollInterval;
  const UiTextState* pinned = nullptr;
};

ThreadView& View() {
  thread_local ThreadView view;
  return view;
}

// The state in force for this thread: the pinned one inside a read, else the
// latest publication.
const UiTextState& Load() {
  ThreadView& view = View();
  if (view.pinned) return *view.pinned;
  UiTextService& service = Service();
  if (service.version.load(std::memory_order_acquire) != view.version) {
    std::lock_guard lock(service.stateMutex);
    view.state = service.current;
    view.version = service.version.load(std::memory_order_relaxed);
  }
  return *view.state;
}

// Publishes edit(copy of the current state) when edit returns true.
template <typename Edit>
bool Update(Edit&& edit) {
  UiTextService& service = Service();
  std::lock_guard lock(service.stateMutex);
  auto next = std::make_shared<UiTextState>(*service.current);
  if (!edit(*next)) return false;
  next->plainText = next->rewrite == nullptr && next->pseudo == PseudoLocale::Off;
  service.current = std::move(next);
  service.version.fetch_add(1, std::memory_order_release);
  return true;
}

void Notify() {
  UiTextService& service = Service();
  service.pendingNotify.store(false, std::memory_order_relaxed);
  service.generation.fetch_add(1, std::memory_order_acq_rel);
  std::vector<Observer> copy;
  {
    std::lock_guard lock(service.observerMutex);
    copy = service.observers;
  }
  for (const Observer& observer : copy) observer.callback();
}

std::wstring ResolvedCandidate(UiLanguageResolver resolver) {
  std::wstring candidate = resolver ? ToLower(resolver()) : std::wstring();
  if (candidate.empty()) candidate = L"en";
  return candidate;
}

// Resolves "auto"; true when the stored system language changed.
bool ResolveAuto() {
  std::wstring candidate = ResolvedCandidate(Load().resolver);
  return Update([&](UiTextState& state) {
    if (state.resolved == candidate) return false;
    state.resolved = std::move(candidate);
    return true;
  });
}

// A read of the effective language: counts down the calling thread's poll and,
// on the UI thread, re-resolves "auto" every 4097th read. A change found here
// is announced by the next TickUiLanguage, never from inside a read.
const UiTextState& Poll() {
  const UiTextState& state = Load();
  if (state.explicitLanguage) return state;
  ThreadView& view = View();
  if (view.countdown != 0) {
    --view.countdown;
    return state;
  }
  view.countdown = kPollInterval;
  if (!state.resolver || state.uiThread != std::this_thread::get_id()) return state;
  if (ResolveAuto()) Service().pendingNotify.store(true, std::memory_order_relaxed);
  return Load();  // `state` may have been replaced meanwhile
}

// Pins one state for the outermost read on this thread, so that a translation
// and the lookups it makes all see the same language and hooks.
class ScopedState {
 public:
  ScopedState() {
    ThreadView& view = View();
    if (view.pinned) {
      state_ = view.pinned;
    } else {
      state_ = &Poll();
      view.pinned = state_;
      outer_ = true;
    }
  }
  ~ScopedState() {
    if (outer_) View().pinned = nullptr;
  }
  ScopedState(const ScopedState&) = delete;
  ScopedState& operator=(const ScopedState&) = delete;

  const UiTextState& operator*() const { return *state_; }
  const UiTextState* operator->() const { return state_; }

 private:
  const UiTextState* state_ = nullptr;
  bool outer_ = false;
};

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsWordChar(wchar_t c) { return c == L'_' || IsAsciiLetter(c) || IsAsciiDigit(c); }

template <typename Integer>
std::wstring Decimal(Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::wstring(buffer, result.ptr);
}

constexpr wchar_t kAccentedUpper[26] = {
    L'\u00C5', L'\u0181', L'\u00C7', L'\u010E', L'\u00C9', L'\u0191', L'\u011E', L'\u0124', L'\u00CE',
    L'\u0134', L'\u0136', L'\u013B', L'\u1E3E', L'\u00D1', L'\u00D6', L'\u00DE', L'\u01EA', L'\u0158',
    L'\u0160', L'\u0162', L'\u00DB', L'\u1E7C', L'\u0174', L'\u1E8A', L'\u00DD', L'\u017D'};
constexpr wchar_t kAccentedLower[26] = {
    L'\u00E0', L'\u0180', L'\u00E7', L'\u00F0', L'\u00E9', L'\u0192', L'\u011F', L'\u0125', L'\u00EE',
    L'\u0135', L'\u0137', L'\u013C', L'\u1E3F', L'\u00F1', L'\u00F6', L'\u00FE', L'\u01EB', L'\u0159',
    L'\u0161', L'\u0163', L'\u00FB', L'\u1E7D', L'\u0175', L'\u1E8B', L'\u00FD', L'\u017E'};

constexpr UiLanguageOption kLanguageOptions[] = {
    {L"auto", L"System Default", L"System Default"},
    {L"en", L"English", L"English"},
    {L"zh", L"Chinese", L"\u4E2D\u6587"},
    {L"fr", L"French", L"Fran\u00E7ais"},
    {L"ru", L"Russian", L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
    {L"de", L"German", L"Deutsch"},
    {L"ja", L"Japanese", L"\u65E5\u672C\u8A9E"},
    {L"ko", L"Korean", L"\uD55C\uAD6D\uC5B4"},
    {L"it", L"Italian", L"Italiano"},
    {L"pl", L"Polish", L"Polski"},
    {L"nl", L"Dutch", L"Nederlands"},
    {L"sv", L"Swedish", L"Svenska"},
};

}  // namespace

// --- Language setting -------------------------------------------------------

void SetUiLanguage(std::wstring_view code) {
  std::wstring requested = ToLower(std::wstring(code));
  if (requested.empty()) requested = L"auto";
  if (Load().requested == requested) return;
  const std::wstring before = Poll().Effective();
  const bool isAuto = requested == L"auto";
  // Resolved before publishing, so readers never see "auto" with a stale
  // system language.
  std::wstring resolved;
  if (isAuto) {
    View().countdown = kPollInterval;
    resolved = ResolvedCandidate(Load().resolver);
  }
  Update([&](UiTextState& state) {
    state.requested = requested;
    state.explicitLanguage = !isAuto;
    if (isAuto) state.resolved = resolved;
    return true;
  });
  if (Load().Effective() != before) Notify();
}

std::wstring RequestedUiLanguage() { return Load().requested; }

std::wstring EffectiveUiLanguage() {
  ScopedState state;
  return state->Effective();
}

void SetAutoLanguageResolver(UiLanguageResolver resolver) {
  const std::thread::id self = std::this_thread::get_id();
  std::wstring resolved = ResolvedCandidate(resolver);
  bool changed = false;
  Update([&](UiTextState& state) {
    state.resolver = resolver;
    state.uiThread = self;
    changed = state.resolved != resolved;
    state.resolved = std::move(resolved);
    return true;
  });
  if (changed && !Load().explicitLanguage) Notify();
}

void RefreshSystemUiLanguage() {
  View().countdown = kPollInterval;
  if (ResolveAuto() && !Load().explicitLanguage) Notify();
}

void TickUiLanguage() {
  if (Service().pendingNotify.exchange(false, std::memory_order_relaxed)) Notify();
}

std::wstring ResolveSupportedUiLanguage() {
  const UiLanguageResolver query = Service().systemQuery.load(std::memory_order_acquire);
  if (!query) return L"en";
  const std::wstring code = query();
  static constexpr std::wstring_view kOffered[] = {L"fr", L"de", L"zh", L"ko", L"ja",
                                                   L"ru", L"it", L"pl", L"nl", L"sv"};
  for (std::wstring_view offered : kOffered) {
    if (code == offered) return code;
  }
  return L"en";
}

void SetSystemUiLanguageQuery(UiLanguageResolver query) {
  Service().systemQuery.store(query, std::memory_order_release);
}

std::span<const UiLanguageOption> SupportedUiLanguages() { return kLanguageOptions; }

bool IsUiLanguageSupported(std::wstring_view code) {
  return std::any_of(std::begin(kLanguageOptions), std::end(kLanguageOptions),
                     [&](const UiLanguageOption& option) { return code == option.code; });
}

// --- Translation ------------------------------------------------------------

void SetUiTranslationLookup(UiTranslationLookup lookup) {
  Update([&](UiTextState& state) {
    state.lookup = lookup;
    return true;
  });
  Notify();
}

std::wstring TranslateUiCore(std::wstring_view text) {
  ScopedState state;
  std::wstring result = state->lookup ? state->lookup(text) : std::wstring(text);
  if (state->rewrite) state->rewrite(result);
  if (state->pseudo != PseudoLocale::Off) result = ApplyPseudoLocale(result, state->pseudo);
  return result;
}

std::wstring TranslateUiText(std::wstring_view text) {
  if (text.empty()) return {};
  ScopedState state;
  const bool english = state->Effective() == L"en";
  if (state->plainText && english) return std::wstring(text);

  const bool rewriteOnly = state->rewrite && state->pseudo == PseudoLocale::Off && english;
  const UiTextRewrite rewrite = state->rewrite;
  auto labelStep = [&](std::wstring_view part) {
    if (!rewriteOnly) return TranslateUiCore(part);
    std::wstring result(part);
    rewrite(result);
    return result;
  };

  std::wstring_view label = text;
  std::wstring_view tail;
  if (const size_t tab = text.find(L'\t'); tab != std::wstring_view::npos) {
    label = text.substr(0, tab);
    tail = text.substr(tab);
  }
  const bool mnemonic = !label.empty() && label.front() == L'&';
  if (mnemonic) label.remove_prefix(1);

  std::wstring_view translated = label;
  std::wstring_view suffix;
  const size_t count = label.size() >= 3 ? label.find(L"  (") : std::wstring_view::npos;
  if (count != std::wstring_view::npos && count + 3 < label.size() && IsAsciiDigit(label[count + 3])) {
    translated = label.substr(0, count);
    suffix = label.substr(count);
  } else if (label.size() >= 2 && label[label.size() - 2] == L' ' &&
             (label.back() == L'\u25B2' || label.back() == L'\u25BC')) {
    translated = label.substr(0, label.size() - 2);
    suffix = label.substr(label.size() - 2);
  }

  std::wstring result;
  if (mnemonic) result += L'&';
  result += labelStep(translated);
  result += suffix;
  result += tail;
  return result;
}

std::wstring FormatUiText(std::wstring_view templ, std::span<const std::wstring_view> args) {
  const std::wstring text = TranslateUiText(templ);
  std::wstring result;
  result.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] == L'{' && i + 2 < n && IsAsciiDigit(text[i + 1])) {
      size_t index = 0;
      size_t j = i + 1;
      for (; j < n && IsAsciiDigit(text[j]); ++j) {
        // Saturates at the argument count, so long runs cannot overflow.
        index = std::min(index * 10 + static_cast<size_t>(text[j] - L'0'), args.size());
      }
      if (j < n && text[j] == L'}' && index < args.size()) {
        result += args[index];
        i = j + 1;
        continue;
      }
    }
    result += text[i];
    ++i;
  }
  return result;
}

std::wstring FormatUiText(std::wstring_view templ, std::initializer_list<std::wstring_view> args) {
  return FormatUiText(templ, std::span<const std::wstring_view>(args.begin(), args.size()));
}

std::wstring CountedUiText(long long count, std::wstring_view singular, std::wstring_view plural) {
  const std::wstring number = Decimal(count);
  return FormatUiText(count == 1 ? singular : plural, {std::wstring_view(number)});
}

std::wstring TranslateUiTextPreservingTerms(std::wstring_view text, std::span<const std::wstring_view> terms) {
  if (text.empty()) return {};
  std::wstring templ;
  std::vector<std::wstring_view> used;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const std::wstring_view* best = nullptr;
    for (const std::wstring_view& term : terms) {
      if (term.empty() || term.size() > n - i || text.compare(i, term.size(), term) != 0) continue;
      if (IsWordChar(term.front()) && i > 0 && IsWordChar(text[i - 1])) continue;
      const size_t end = i + term.size();
      if (IsWordChar(term.back()) && end < n && IsWordChar(text[end])) continue;
      if (!best || term.size() > best->size()) best = &term;
    }
    if (!best) {
      templ += text[i];
      ++i;
      continue;
    }
    size_t slot = std::find(used.begin(), used.end(), *best) - used.begin();
    if (slot == used.size()) used.push_back(*best);
    templ += L'{';
    templ += Decimal(slot);
    templ += L'}';
    i += best->size();
  }
  if (used.empty()) return TranslateUiText(text);
  return FormatUiText(templ, used);
}

// --- Rewrite hook and pseudo-locale ----------------------------------------

void SetUiTextRewrite(UiTextRewrite rewrite) {
  if (Update([&](UiTextState& state) {
        if (state.rewrite == rewrite) return false;
        state.rewrite = rewrite;
        return true;
      })) {
    Notify();
  }
}

UiTextRewrite ActiveUiTextRewrite() { return Load().rewrite; }

std::wstring ApplyUiTextRewrite(std::wstring text) {
  if (const UiTextRewrite rewrite = Load().rewrite) rewrite(text);
  return text;
}

std::string ApplyUiTextRewrite(std::string text) {
  const UiTextRewrite rewrite = Load().rewrite;
  if (!rewrite) return text;
  std::wstring wide = ToWide(text);
  rewrite(wide);
  return ToUtf8(wide);
}

void SetPseudoLocale(PseudoLocale mode) {
  if (Update([&](UiTextState& state) {
        if (state.pseudo == mode) return false;
        state.pseudo = mode;
        return true;
      })) {
    Notify();
  }
}

PseudoLocale ActivePseudoLocale() { return Load().pseudo; }

std::wstring ApplyPseudoLocale(std::wstring_view text, PseudoLocale mode) {
  if (mode == PseudoLocale::Off || text.empty()) return std::wstring(text);
  std::wstring result;
  result.reserve(text.size() + 8);
  size_t letters = 0;
  for (const wchar_t c : text) {
    if (c >= L'A' && c <= L'Z') {
      result += kAccentedUpper[c - L'A'];
      ++letters;
    } else if (c >= L'a' && c <= L'z') {
      result += kAccentedLower[c - L'a'];
      ++letters;
    } else {
      result += c;
    }
  }
  if (mode == PseudoLocale::Accented) return result;
  if (letters > 0) {
    result += L' ';
    result.append(std::max<size_t>(1, (2 * letters + 4) / 5), L'\u00B7');
  }
  return L'[' + result + L']';
}

// --- Change tracking --------------------------------------------------------

std::uint64_t UiTranslationGeneration() { return Service().generation.load(std::memory_order_acquire); }

int AddUiLanguageObserver(std::function<void()> callback) {
  if (!callback) return 0;
  UiTextService& service = Service();
  std::lock_guard lock(service.observerMutex);
  const int id = service.nextObserverId++;
  service.observers.push_back({id, std::move(callback)});
  return id;
}

void RemoveUiLanguageObserver(int id) {
  if (id == 0) return;
  UiTextService& service = Service();
  std::lock_guard lock(service.observerMutex);
  const auto found = std::find_if(service.observers.begin(), service.observers.end(),
                                  [&](const Observer& observer) { return observer.id == id; });
  if (found != service.observers.end()) service.observers.erase(found);
}

}  // namespace zo
