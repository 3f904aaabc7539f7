#pragma once
// A stand-in for the built-in font table in preset tests: every key resolves
// to a well-formed record of that id.

#include <map>
#include <string>
#include <string_view>

#include "reelmint/project/graphic_definition.h"

namespace rmt::project {

inline const GraphicFontAsset* FixtureFont(std::string_view key) {
  static std::map<std::string, GraphicFontAsset, std::less<>>* const fonts = new std::map<std::string, GraphicFontAsset, std::less<>>();
  auto it = fonts->find(key);
  if (it == fonts->end()) {
    GraphicFontAsset font{std::string(key), L"Family", "bundled://fonts/f.ttf", std::string(64, 'a'),
                          "OFL-1.1", "(c) maker", "https://example.invalid/font", {"Latn"}};
    it = fonts->emplace(std::string(key), std::move(font)).first;
  }
  return &it->second;
}

}  // namespace rmt::project
