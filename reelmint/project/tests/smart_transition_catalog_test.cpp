#include "reelmint/project/smart_transition_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/tests/smart_transition_catalog_golden.h"
#include "reelmint/project/transition.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"

namespace rmt::project {
namespace {

const TransitionPackage& Package(const char* id) {
  const TransitionPackage* package = FindSmartTransition(id);
  EXPECT_NE(package, nullptr) << id;
  static const TransitionPackage kNone;
  return package != nullptr ? *package : kNone;
}

const EffectParam* Param(const TransitionPackage& package, const wchar_t* name) {
  for (const EffectParam& param : package.params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// One header line and a description line per package, then one line per
// parameter: name|kind|default|min|max|step|unit|mask|selects|options.
std::string DumpCatalog() {
  std::ostringstream out;
  for (const TransitionPackage& p : SmartTransitionCatalog()) {
    out << p.id << '|' << zo::ToUtf8(p.name) << '|' << zo::ToUtf8(p.category) << "|v" << p.version << "|w"
        << static_cast<int>(p.weight) << '|' << p.preferredDuration << '|' << Number(p.handover) << '|'
        << static_cast<int>(p.pairedAudioTransition) << '|' << p.capabilities << '|' << p.params.size() << '\n';
    out << "  " << zo::ToUtf8(p.description) << '\n';
    for (const EffectParam& param : p.params) {
      std::string options;
      for (const std::wstring& option : param.choices) options += (options.empty() ? "" : ",") + zo::ToUtf8(option);
      const char* unit = param.percent ? "%" : param.degrees ? "deg" : "-";
      out << "  " << zo::ToUtf8(param.name) << '|' << static_cast<int>(param.kind) << '|'
          << Number(param.defaultValue) << '|' << Number(param.minimum) << '|' << Number(param.maximum) << '|'
          << Number(param.step) << '|' << unit << '|' << param.modeMask << '|' << param.modeSelector << '|'
          << options << '\n';
    }
  }
  return out.str();
}

// The table, field by field, against the reviewed dump. To refresh the dump
// after a deliberate change, run this test with RMT_WRITE_SMART_TRANSITION_DUMP
// naming a file and review the difference.
TEST(SmartTransitionCatalogTest, TableMatchesReviewedDump) {
  const std::string dump = DumpCatalog();
  if (const char* path = std::getenv("RMT_WRITE_SMART_TRANSITION_DUMP")) std::ofstream(path) << dump;
  std::istringstream actual(dump);
  std::istringstream expected(testing::kSmartTransitionCatalogGolden);
  std::string a;
  std::string e;
  int line = 0;
  while (true) {
    const bool moreA = static_cast<bool>(std::getline(actual, a));
    const bool moreE = static_cast<bool>(std::getline(expected, e));
    ++line;
    if (!moreA && !moreE) break;
    ASSERT_EQ(a, e) << "line " << line;
  }
}

TEST(SmartTransitionCatalogTest, LookupIsExactAndByteWise) {
  EXPECT_EQ(FindSmartTransition(""), nullptr);
  EXPECT_EQ(FindSmartTransition("Dissolve"), nullptr);
  EXPECT_EQ(FindSmartTransition("dissolv"), nullptr);
  EXPECT_EQ(FindSmartTransition(std::string("dissolve\0", 9)), nullptr);
  EXPECT_EQ(FindSmartTransition("dissolve"), &SmartTransitionCatalog().front());
  EXPECT_EQ(Package("colorBridge").name, L"Sampled Color Fade");
  EXPECT_EQ(Package("wipe").params.size(), 6u);

  EXPECT_TRUE(SmartTransitionParams("nope").empty());
  const std::vector<EffectParam> wipe = SmartTransitionParams("wipe");
  ASSERT_EQ(wipe.size(), 6u);
  EXPECT_EQ(wipe.front().name, L"Intensity");

  EXPECT_EQ(PlacedTransitionName(TransitionType{57}, "colorBridge"), L"Sampled Color Fade");
  EXPECT_EQ(PlacedTransitionName(TransitionType{57}, ""), L"Smart Transition");
  EXPECT_EQ(PlacedTransitionName(TransitionType{57}, "nope"), L"Smart Transition");
  EXPECT_EQ(PlacedTransitionName(TransitionType{4}, "wipe"), L"Wipe Left");
}

TEST(SmartTransitionCatalogTest, TableCountsAndInvariants) {
  const std::vector<TransitionPackage>& catalog = SmartTransitionCatalog();
  ASSERT_EQ(catalog.size(), 74u);
  EXPECT_EQ(catalog.front().id, "dissolve");
  EXPECT_EQ(catalog.back().id, "plasticBurn");

  size_t params = 0;
  size_t extraInputTimes = 0;
  size_t linearFade = 0;
  size_t noDuration = 0;
  long long longest = 0;
  long long shortest = LLONG_MAX;
  std::set<std::string> ids;
  std::set<double> handovers;
  for (const TransitionPackage& p : catalog) {
    SCOPED_TRACE(p.id);
    EXPECT_TRUE(ids.insert(p.id).second);
    EXPECT_EQ(p.version, 1u);
    EXPECT_EQ(p.weight, TransitionWeight::Light);
    EXPECT_FALSE(p.name.empty() || p.category.empty() || p.description.empty());
    EXPECT_TRUE(p.capabilities == 0 || p.capabilities == kTransitionExtraInputTimes);
    extraInputTimes += p.capabilities == kTransitionExtraInputTimes;
    EXPECT_TRUE(p.pairedAudioTransition == TransitionType{55} || p.pairedAudioTransition == TransitionType{56});
    linearFade += p.pairedAudioTransition == TransitionType{56};
    if (p.preferredDuration == 0) {
      ++noDuration;
    } else {
      longest = std::max(longest, p.preferredDuration);
      shortest = std::min(shortest, p.preferredDuration);
    }
    EXPECT_GT(p.handover, 0.0);
    EXPECT_LT(p.handover, 1.0);
    if (p.handover != 0.5) handovers.insert(p.handover);

    ASSERT_FALSE(p.params.empty());
    const EffectParam& intensity = p.params.front();
    EXPECT_EQ(intensity.name, L"Intensity");
    EXPECT_EQ(intensity.minimum, 0);
    EXPECT_EQ(intensity.maximum, 200);
    EXPECT_EQ(intensity.defaultValue, 100);
    std::set<std::wstring> names;
    for (const EffectParam& param : p.params) {
      EXPECT_TRUE(names.insert(param.name).second);
      EXPECT_TRUE(param.kind == EffectParamKind::Number || param.kind == EffectParamKind::Choice);
      EXPECT_EQ(param.value.constant, param.defaultValue);
      EXPECT_TRUE(param.value.keys.empty());
      EXPECT_GE(param.defaultValue, param.minimum);
      EXPECT_LE(param.defaultValue, param.maximum);
      EXPECT_FALSE(param.percent && param.degrees);
      if (param.kind == EffectParamKind::Choice) {
        EXPECT_EQ(param.maximum, static_cast<double>(param.choices.size()) - 1);
        EXPECT_EQ(param.step, 0.05);
      }
    }
    params += p.params.size();
  }
  EXPECT_EQ(params, 336u);
  EXPECT_EQ(extraInputTimes, 7u);
  EXPECT_EQ(linearFade, 14u);
  EXPECT_EQ(noDuration, 8u);
  EXPECT_EQ(longest, 355'622'400'000);  // 1.4 s
  EXPECT_EQ(shortest, 101'606'400'000);  // 0.4 s
  EXPECT_EQ(handovers, (std::set<double>{0.45, 0.38, 0.72, 0.44, 0.4, 0.55, 0.65, 0.7, 0.6}));
  EXPECT_EQ(Package("horrorFlash").preferredDuration, 2 * zo::kTicksPerSecond / 5);
  EXPECT_EQ(Package("glassSlide").params, Package("glassDissolve").params);
}

TEST(SmartTransitionCatalogTest, ParameterRowsKeepTheirUnitsAndModes) {
  const TransitionPackage& shapeBand = Package("shapeBand");
  const EffectParam* shape = Param(shapeBand, L"Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->modeSelector);
  ASSERT_EQ(shape->choices.size(), 20u);
  const auto shown = [&](const wchar_t* name) {
    const EffectParam* param = Param(shapeBand, name);
    int count = 0;
    for (size_t i = 0; i < shape->choices.size(); ++i) count += (param->modeMask >> i) & 1;
    return count;
  };
  EXPECT_EQ(shown(L"Count"), 10);
  EXPECT_EQ(shown(L"Stagger"), 6);
  EXPECT_EQ(shown(L"Angle"), 15);
  const EffectParam* angle = Param(shapeBand, L"Angle");
  for (const wchar_t* hidden : {L"Iris", L"Pop", L"Dots", L"Diamond", L"Grid"}) {
    const size_t i = std::find(shape->choices.begin(), shape->choices.end(), hidden) - shape->choices.begin();
    EXPECT_EQ((angle->modeMask >> i) & 1, 0u) << i;
  }
  EXPECT_EQ(Param(shapeBand, L"Band")->modeMask, 0u);
  EXPECT_TRUE(angle->degrees);
  EXPECT_EQ(angle->step, 0.5);
  EXPECT_EQ(Param(shapeBand, L"Count")->step, 0.05);
  EXPECT_FALSE(Param(shapeBand, L"Count")->percent);

  const EffectParam* twist = Param(Package("kaleidoscopeFold"), L"Twist");
  EXPECT_EQ(twist->minimum, -360);
  EXPECT_EQ(twist->step, 0.6);
  EXPECT_TRUE(twist->degrees);
  const EffectParam* drip = Param(Package("melt"), L"Drip Length");
  EXPECT_TRUE(drip->percent);
  EXPECT_EQ(drip->maximum, 200);
  const EffectParam* tighten = Param(Package("catchCut"), L"Tighten");
  EXPECT_FALSE(tighten->percent || tighten->degrees);
  EXPECT_EQ(tighten->maximum, 40);
  EXPECT_EQ(Param(Package("dissolve"), L"Dip Color")->choices, (std::vector<std::wstring>{L"Black", L"White"}));
}

TEST(SmartTransitionCatalogTest, SeedsAreTheDocumentedMix) {
  EXPECT_EQ(MakeSmartTransitionSeed("dissolve", 1, 0), 0xddf5b7ce35894cb9ULL);
  EXPECT_EQ(MakeSmartTransitionSeed("wipe", 7, 254016000000), 0x48440291613d3af9ULL);
  EXPECT_NE(MakeSmartTransitionSeed("wipe", 7, 0), MakeSmartTransitionSeed("wipe", 7, 1));
  EXPECT_NE(MakeSmartTransitionSeed("", 7, -1), MakeSmartTransitionSeed("", 7, 1));
}

}  // namespace
}  // namespace rmt::project
