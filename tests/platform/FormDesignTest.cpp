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

TEST(DesignPixels, ScaleWithTheScreenRoundedHalfUp) {
  EXPECT_EQ(platform::DesignScale(96), 1.0);
  EXPECT_EQ(platform::DesignScale(144), 1.5);
  EXPECT_EQ(platform::DesignScale(0), 1.0) << "a screen that reports no resolution";
  struct Case {
    int design;
    double scale;
    int screen;
  };
  for (const Case& c : {Case{341, 1.0, 341}, Case{341, 1.5, 512}, Case{17, 1.5, 26}, Case{8, 1.25, 10},
                        Case{0, 1.5, 0}, Case{-20, 1.5, -30}}) {
    EXPECT_EQ(platform::ScaledPixels(c.design, c.scale), c.screen) << c.design << " at " << c.scale;
  }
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

// --- Readable text ---------------------------------------------------------------

namespace {

using platform::ContrastRatio;
using platform::ReadableTextColour;
using platform::Rgb;

TEST(TextContrast, RatiosFollowTheWcagFormula) {
  EXPECT_DOUBLE_EQ(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio({255, 255, 255}, {0, 0, 0}), 21.0) << "the order does not matter";
  EXPECT_DOUBLE_EQ(ContrastRatio({128, 128, 128}, {128, 128, 128}), 1.0);
  // Known values: #767676 on white is the lightest grey that passes 4.5.
  EXPECT_NEAR(ContrastRatio({0x76, 0x76, 0x76}, {255, 255, 255}), 4.54, 0.01);
  EXPECT_NEAR(ContrastRatio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(ContrastRatio({0, 0, 255}, {255, 255, 255}), 8.59, 0.01);
}

// The viewer's labels on clInactiveCaptionText, with the window-text colour
// (or a designed one) as text, in the schemes users have.
struct SchemeCase {
  const char* scheme;
  Rgb text;        // the designed (or window-text) colour
  Rgb background;  // the system's clInactiveCaptionText (or a designed colour)
  Rgb expected;
};

const SchemeCase kSchemeCases[] = {
    // Windows 10 and 11's own scheme: inactive caption text is black, and so is
    // window text: black on black becomes white.
    {"Windows10Default", {0, 0, 0}, {0, 0, 0}, {255, 255, 255}},
    // The classic scheme (Windows 2000): silver-grey, black text reads.
    {"Classic", {0, 0, 0}, {212, 208, 200}, {0, 0, 0}},
    // High-contrast schemes: white window text, and an inactive caption text
    // that is light (green) or dark (black, with yellow text).
    {"HighContrastWhiteOnGreen", {255, 255, 255}, {0, 255, 0}, {0, 0, 0}},
    {"HighContrastWhiteOnWhite", {255, 255, 255}, {255, 255, 255}, {0, 0, 0}},
    {"HighContrastYellowOnBlackKept", {255, 255, 0}, {0, 0, 0}, {255, 255, 0}},
    // A designed colour that reads is kept even where black reads better.
    {"BlueOnWhiteKept", {0, 0, 255}, {255, 255, 255}, {0, 0, 255}},
    // Just below 4.5 changes, to whichever reads better: on mid grey, black.
    {"GreyOnWhiteBecomesBlack", {0x77, 0x77, 0x77}, {255, 255, 255}, {0, 0, 0}},
    {"BlueOnNavyBecomesWhite", {0, 0, 255}, {0, 0, 128}, {255, 255, 255}},
    {"MoneyGreenBackgroundKeepsBlack", {0, 0, 0}, {192, 220, 192}, {0, 0, 0}},
};

class TextContrastSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(TextContrastSchemes, TextReadsOnTheDesignedBackground) {
  const SchemeCase& c = GetParam();
  const Rgb got = ReadableTextColour(c.text, c.background);
  EXPECT_EQ(got, c.expected) << int(got.r) << "," << int(got.g) << "," << int(got.b);
  EXPECT_GE(ContrastRatio(got, c.background), platform::kMinimumTextContrast);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TextContrastSchemes, ::testing::ValuesIn(kSchemeCases),
                         [](const auto& info) { return std::string(info.param.scheme); });

}  // namespace

// --- On screen -------------------------------------------------------------------

namespace {

struct FitCase {
  const char* name;
  Rect window;
  Rect expected;
};

// A 1366 x 768 screen with a 40-pixel taskbar at the bottom: a work area of
// 1366 x 728.
constexpr Rect kWorkArea{0, 0, 1366, 728};

const FitCase kFitCases[] = {
    {"FitsStays", {244, 113, 741, 576}, {244, 113, 741, 576}},
    // Brisvane at 125 %: 305, 141; 926 x 720 runs off the bottom: moved up.
    {"OffTheBottomMovesUp", {305, 141, 926, 720}, {305, 8, 926, 720}},
    {"OffTheRightMovesLeft", {900, 10, 600, 300}, {766, 10, 600, 300}},
    {"OffTheLeftAndTopMovesIn", {-50, -20, 300, 200}, {0, 0, 300, 200}},
    // At 150 %: 366, 170; 1112 x 864 is higher than the area: shrunk to it,
    // and no wider than it must be.
    {"TooHighIsShrunkOnlyInHeight", {366, 170, 1112, 864}, {254, 0, 1112, 728}},
    {"TooBigBothWays", {0, 0, 2000, 1000}, {0, 0, 1366, 728}},
};

class OnScreen : public ::testing::TestWithParam<FitCase> {};

TEST_P(OnScreen, TheWindowLiesInTheWorkArea) {
  const FitCase& c = GetParam();
  EXPECT_EQ(platform::FitIntoArea(c.window, kWorkArea), c.expected);
  // On a second monitor to the right, the same, shifted.
  const Rect second{1366, 0, 1366, 728};
  const Rect shifted{c.window.left + 1366, c.window.top, c.window.width, c.window.height};
  const Rect expected{c.expected.left + 1366, c.expected.top, c.expected.width, c.expected.height};
  EXPECT_EQ(platform::FitIntoArea(shifted, second), expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, OnScreen, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OnScreen, CentringUsesTheWorkAreaItIsGiven) {
  // A taskbar at the top: the area starts at 40.
  EXPECT_EQ(platform::CentreInArea({0, 0, 400, 300}, {0, 40, 1366, 728}), (Rect{483, 254, 400, 300}));
  // A second monitor.
  EXPECT_EQ(platform::CentreInArea({0, 0, 400, 300}, {1366, 0, 1920, 1040}), (Rect{2126, 370, 400, 300}));
  // Too big for it: from the area's corner, shrunk.
  EXPECT_EQ(platform::CentreInArea({0, 0, 2000, 300}, {0, 0, 1366, 728}), (Rect{0, 214, 1366, 300}));
}

}  // namespace
