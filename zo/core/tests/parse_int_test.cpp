#include "zo/core/parse_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>

namespace zo {
namespace {

TEST(ParseInt, ReadsLeadingNumberLikeTheWideConversion) {
  struct Case {
    std::wstring text;
    int expected;
  };
  const Case cases[] = {
      {L"5", 5},           {L"35", 35},          {L" \t12x", 12},         {L"-7", -7},
      {L"+8", 8},          {L"", -1},            {L"x5", -1},             {L"-", -1},
      {L"  ", -1},         {L"007", 7},          {L"2147483647", INT_MAX}, {L"2147483648", INT_MAX},
      {L"-2147483648", INT_MIN}, {L"-99999999999999999999", INT_MIN}, {L"99999999999999999999", INT_MAX},
      {L"\x0663", -1},  // a digit of another script is not a digit here
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ParseInt(cases[i].text, -1), cases[i].expected) << "case " << i;
  }
}

}  // namespace
}  // namespace zo
