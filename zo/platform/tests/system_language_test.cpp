#include "zo/platform/system_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "zo/core/text.h"
#include "zo/core/ui_text.h"

namespace zo::platform {
namespace {

constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the four locale variables for one case and restores them afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment() {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (const char* value = std::getenv(kVariables[i])) saved_[i] = value;
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < std::size(kVariables); ++i) Put(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  void Set(const char* language, const char* all, const char* messages, const char* lang) {
    Put("LANGUAGE", language);
    Put("LC_ALL", all);
    Put("LC_MESSAGES", messages);
    Put("LANG", lang);
  }

 private:
  static void Put(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> saved_[std::size(kVariables)];
};

TEST(SystemLanguageTest, ReadsTheFirstLocaleVariableSet) {
  const struct {
    const char *language, *all, *messages, *lang;
    std::wstring_view code;
  } cases[] = {
      {nullptr, nullptr, nullptr, "fr_CA.UTF-8", L"fr"},
      {nullptr, nullptr, nullptr, "de_DE@euro", L"de"},
      {"zh-Hans-CN", nullptr, nullptr, "en_US.UTF-8", L"zh"},
      {"pt_BR:fr", nullptr, nullptr, nullptr, L"pt"},
      {":sv:de", nullptr, nullptr, nullptr, L"sv"},
      {"", "ja_JP.UTF-8", "ko_KR", "en_US", L"ja"},  // an empty variable does not count
      {nullptr, nullptr, "RU_ru", "en_US", L"ru"},
      {nullptr, "C", nullptr, "fr_FR", L"en"},  // "C" means nothing is known
      {nullptr, nullptr, nullptr, "C.UTF-8", L"en"},
      {nullptr, nullptr, nullptr, "POSIX", L"en"},
      {nullptr, nullptr, nullptr, nullptr, L"en"},
      {nullptr, nullptr, nullptr, "_US", L"en"},
      {nullptr, nullptr, nullptr, "\xC3\xA9s_ES", L"\u00E9s"},
  };
  LocaleEnvironment environment;
  for (const auto& c : cases) {
    environment.Set(c.language, c.all, c.messages, c.lang);
    EXPECT_EQ(SystemLanguageCode(), c.code) << (c.lang ? c.lang : "") << " " << (c.language ? c.language : "");
  }
}

TEST(SystemLanguageTest, SupportedLanguageResolverUsesTheSystemQuery) {
  LocaleEnvironment environment;
  zo::SetSystemUiLanguageQuery(&SystemLanguageCode);
  const struct {
    const char* lang;
    std::wstring_view resolved;
  } cases[] = {{"fr_CA.UTF-8", L"fr"}, {"es_ES.UTF-8", L"en"}, {"es", L"en"}, {"zh_CN.UTF-8", L"zh"},
               {"C", L"en"}};
  for (const auto& c : cases) {
    environment.Set(nullptr, nullptr, nullptr, c.lang);
    EXPECT_EQ(zo::ResolveSupportedUiLanguage(), c.resolved) << c.lang;
  }
  zo::SetSystemUiLanguageQuery(nullptr);
}

}  // namespace
}  // namespace zo::platform
