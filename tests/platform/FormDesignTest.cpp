// The anchor rule and the form descriptions' own rules, apart from any toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FormDesign.h"

namespace {

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;
using platform::AnchorPlace;
using platform::Rect;
using platform::Size;

// `grow` is the change in the parent's size, not its new size, and may be negative. `expected` is
// relative to the grown parent.
struct AnchorCase {
  const char* name;
  platform::Anchors anchors;
  Rect design;
  Size grow;  // of a 200 x 100 parent
  Rect expected;
};

// With both sides anchored the width takes the growth: 50 + 100 = 150. With the right side alone
// the left edge takes it: 20 + 100 = 120. With neither, the centre keeps its fraction of the
// parent: x 30 and width 20 put it at 40 of 200, so at 80 of 400, and the left edge at 70. A
// stretched extent stops at 0: 50 - 100 gives 0, not -50.
const AnchorCase kAnchorCases[] = {
    {"LeftTopStays", akLeft | akTop, {20, 30, 50, 10}, {100, 40}, {20, 30, 50, 10}},
    {"LeftRightStretches", akLeft | akTop | akRight, {20, 30, 50, 10}, {100, 40}, {20, 30, 150, 10}},
    {"RightKeepsItsDistance", akTop | akRight, {20, 30, 50, 10}, {100, 40}, {120, 30, 50, 10}},
    {"AllFourStretchBothWays", akLeft | akTop | akRight | akBottom, {20, 30, 50, 10}, {100, 40}, {20, 30, 150, 50}},
    {"BottomOnlyCentredStaysCentred", akBottom, {76, 30, 48, 10}, {100, 40}, {126, 70, 48, 10}},
    {"NeitherSideKeepsTheFraction", akTop, {30, 30, 20, 10}, {200, 0}, {70, 30, 20, 10}},
    {"NeitherSideRoundsHalfUp", akTop, {0, 0, 1, 10}, {1, 0}, {0, 0, 1, 10}},
    {"ShrinkingMovesRightAnchoredBack", akTop | akRight, {20, 30, 50, 10}, {-40, 0}, {-20, 30, 50, 10}},
    {"ShrinkingBelowNothingGivesNoExtent", akLeft | akRight, {20, 30, 50, 10}, {-100, 0}, {20, 30, 0, 10}},
    {"BackToTheDesignSizeBackToTheDesignPlace", akBottom | akRight, {20, 30, 50, 10}, {0, 0}, {20, 30, 50, 10}},
};

class AnchorRule : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorRule, PlacesTheControl) {
  const AnchorCase& c = GetParam();
  const Size parent{200 + c.grow.width, 100 + c.grow.height};
  EXPECT_EQ(AnchorPlace(c.design, {200, 100}, parent, c.anchors), c.expected);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnchorRule, ::testing::ValuesIn(kAnchorCases),
                         [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// Keeping a fraction of a design parent that is 0 wide would divide by zero; the control keeps its
// design rectangle instead, even though the parent grows to 50 x 50.
TEST(AnchorRuleEdges, AParentOfNoExtentLeavesAnUnanchoredControl) {
  EXPECT_EQ(AnchorPlace({10, 10, 5, 5}, {0, 0}, {50, 50}, 0), (Rect{10, 10, 5, 5}));
}

TEST(FormDesignRules, TabOrderFollowsTheNumbersNotTheListing) {
  platform::FormDesign form;
  auto add = [&](const char* name, int tab) {
    platform::ControlDesign c;
    c.name = name;
    c.tabOrder = tab;
    form.controls.push_back(c);
  };
  add("memo", 3);
  // A tab order of -1 leaves the control out of TabOrder, but Find still returns it.
  add("label", -1);
  add("first", 0);
  add("second", 1);
  add("third", 2);
  EXPECT_EQ(form.TabOrder(), (std::vector<std::string>{"first", "second", "third", "memo"}));
  ASSERT_NE(form.Find("label"), nullptr);
  EXPECT_EQ(form.Find("label")->tabOrder, -1);
  EXPECT_EQ(form.Find("nothing"), nullptr);
}

TEST(FormDesignRules, AnOuterSizeLessTheDesignFrameGivesTheClientSize) {
  platform::FormDesign form;
  form.size = {325, 198};
  EXPECT_EQ(platform::DesignClientSize(form), (Size{325, 198}));
  form.outerSize = true;
  // The design frame takes 8 off the width and 27 off the height: 325 - 8 = 317 and 198 - 27 =
  // 171.
  EXPECT_EQ(platform::DesignClientSize(form), (Size{317, 171}));
}

}  // namespace
