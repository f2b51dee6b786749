#include "src/placement/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tt::placement {
namespace {

using namespace std::chrono_literals;

TEST(Rounding, HalvesAwayFromZeroAndClamps) {
  struct Case {
    double in;
    std::int32_t position;
    std::uint32_t size;
  };
  const Case cases[] = {
      {2.5, 3, 3},
      {-2.5, -3, 0},
      {1.4999, 1, 1},
      {-0.4, 0, 0},
      {std::nan(""), 0, 0},
      {1e12, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::uint32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::uint32_t>::max()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_position(c.in), c.position) << c.in;
    EXPECT_EQ(to_size(c.in), c.size) << c.in;
  }
}

TEST(Gutter, IsRoundedPhysicalWidthOnlyWhileOn) {
  const std::pair<double, double> cases[] = {
      {1.0, 160}, {1.25, 200}, {1.5, 240}, {2.0, 320}, {1.3, 208}, {1.003125, 161}, {1.0031, 160}};
  for (auto [scale, px] : cases) EXPECT_EQ(gutter_px(true, scale), px) << scale;
  EXPECT_EQ(gutter_px(false, 1.5), 0);
}

struct AnchorCase {
  const char* name;
  TrayRect tray;
  std::vector<Monitor> monitors;
  std::optional<std::size_t> primary;
  std::optional<Point> click;
  double width, height, gutter, scale;
  double x, y, icon_x;
  bool below;
};

const Monitor kRetina{{0, 0, 3024, 1964}, {0, 48, 3024, 1866}, 2};
const Monitor kPrimary{{0, 0, 1920, 1080}, {0, 24, 1920, 1056}, 1};

TEST(TrayAnchor, PlacesWindowUnderTheIcon) {
  const AnchorCase cases[] = {
      {"centred under the icon", {{2400, 0, 44, 48}}, {kRetina}, 0, {}, 820, 1000, 0, 2,
       2012, 48, 2422, true},
      {"clamped 8 px inside the right edge", {{2800, 0, 44, 48}}, {kRetina}, 0, {}, 820, 1000, 0, 2,
       2188, 48, 2822, true},
      {"gutter lies left of the centred popover", {{2400, 0, 44, 48}}, {kRetina}, 0, {}, 1140, 1000,
       320, 2, 1692, 48, 2422, true},
      {"logical tray rectangle", {{1200, 0, 22, 24}, true}, {kRetina}, 0, {}, 820, 1000, 0, 2,
       2012, 48, 2422, true},
      {"clamped 8 px inside the left edge", {{10, 0, 30, 24}}, {kPrimary}, 0, {}, 410, 500, 0, 1,
       8, 24, 25, true},
      {"wider than the work area sits at the left margin", {{900, 0, 30, 24}}, {kPrimary}, 0, {},
       2400, 500, 0, 1, 8, 24, 915, true},
      {"bottom panel opens above the icon", {{1800, 1040, 40, 40}},
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}}, 0, {}, 410, 500, 0, 1, 1502, 540, 1820, false},
      {"above the icon keeps the top margin", {{1800, 1040, 40, 40}},
       {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}}, 0, {}, 410, 1100, 0, 1, 1502, 8, 1820, false},
      // Fractional scale on a monitor left of the primary (negative desktop coordinates).
      {"monitor left of the primary at 1.25", {{-100, 0, 30, 30}},
       {kPrimary, {{-2560, 0, 2560, 1440}, {-2560, 0, 2560, 1400}, 1.25}}, 0, {}, 512, 625, 0, 1.25,
       -522, 30, -85, true},
      // Monitor above the primary at scale 2; the popover is clamped at its right edge.
      {"monitor above the primary", {{1200, -720, 22, 24}, true},
       {kPrimary, {{0, -1440, 2560, 1440}, {0, -1392, 2560, 1392}, 2}}, 0, {}, 820, 1000, 0, 2,
       1724, -1392, 2422, true},
      {"no monitor holds the icon: the primary", {{5000, 5000, 20, 20}},
       {{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}, 1}, kPrimary}, 1, {}, 410, 500, 0, 1,
       1502, 4500, 5010, false},
      {"fractional 1.5: the icon centre is a half pixel", {{1441, 0, 33, 36}},
       {{{0, 0, 2880, 1620}, {0, 36, 2880, 1584}, 1.5}}, 0, {}, 615, 750, 0, 1.5, 1150, 36,
       1457.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = tray_anchor(c.tray, c.monitors, c.primary, c.click, c.width, c.height, c.gutter, c.scale);
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(a->x, c.x, 1e-9);
    EXPECT_NEAR(a->y, c.y, 1e-9);
    EXPECT_NEAR(a->icon_x, c.icon_x, 1e-9);
    EXPECT_EQ(a->below, c.below);
  }
}

TEST(TrayAnchor, ClickCorrectionMovesToTheClickedMonitor) {
  const Monitor right{{1920, 0, 2560, 1440}, {1920, 24, 2560, 1416}, 1};
  const std::vector<Monitor> monitors{kPrimary, right};
  const TrayRect tray{{1500, 0, 30, 24}};
  // Reported on the primary, clicked on the right-hand display: shifted by the right edges' distance.
  auto a = tray_anchor(tray, monitors, 0, Point{4400, 10}, 410, 500, 0, 1);
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->icon_x, 1515 + 2560);
  EXPECT_DOUBLE_EQ(a->x, 1515 + 2560 - 205);
  EXPECT_DOUBLE_EQ(a->y, 24);
  // A click on the reporting display changes nothing; a click outside every display neither.
  for (Point p : {Point{1510, 5}, Point{99999, 99999}}) {
    auto same = tray_anchor(tray, monitors, 0, p, 410, 500, 0, 1);
    ASSERT_TRUE(same);
    EXPECT_DOUBLE_EQ(same->x, 1515 - 205);
  }
  // Mixed scales: each display is compared in its own logical units, and the clicked one's work
  // area and scale take over.
  const Monitor hidpi{{1920, 0, 3840, 2160}, {1920, 48, 3840, 2112}, 2};
  auto mixed = tray_anchor(tray, {kPrimary, hidpi}, 0, Point{2000, 20}, 410, 500, 0, 1);
  ASSERT_TRUE(mixed);
  EXPECT_DOUBLE_EQ(mixed->icon_x, 1515 + (2880 - 1920));
  EXPECT_DOUBLE_EQ(mixed->y, 24);
  // Right edge of that work area in its logical units: 960 + 1920 - 410 - 8.
  EXPECT_DOUBLE_EQ(mixed->x, std::min(2475.0 - 205, 2462.0));
}

TEST(IconFromClick, SpansThePanelTheClickFellOn) {
  const std::vector<Monitor> monitors = {
      {{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1},     // panel at the top
      {{1920, 0, 1280, 1024}, {1920, 0, 1280, 990}, 1},  // panel at the bottom
  };
  struct Case {
    Point click;
    std::optional<Rect> want;
  };
  const Case cases[] = {
      {{1793, 12}, Rect{1793, 0, 0, 28}},
      {{2500, 1000}, Rect{2500, 990, 0, 34}},
      {{500, 500}, Rect{500, 500, 0, 0}},  // no panel strut: the bare point
      {{-5, 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = icon_from_click(c.click, monitors);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.click.x;
    if (!got) continue;
    EXPECT_EQ(got->rect.x, c.want->x);
    EXPECT_EQ(got->rect.y, c.want->y);
    EXPECT_EQ(got->rect.width, c.want->width);
    EXPECT_EQ(got->rect.height, c.want->height);
  }
  // Under the panel at the top, the popover opens below it, centred on the click.
  auto icon = icon_from_click({1500, 12}, monitors);
  auto anchor = tray_anchor(*icon, monitors, 0, std::nullopt, 400, 500, 0, 1);
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->y, 28);
  EXPECT_EQ(anchor->x, 1300);
  EXPECT_TRUE(anchor->below);
}

TEST(SlideSchedule, ThirtyFiveHundredthsOfAMillisecondPerPixelWithinBounds) {
  struct Case {
    double distance;
    double duration;
    int frames;
  };
  const Case cases[] = {{0, 160, 13}, {100, 160, 13}, {500, 175, 15}, {700, 245, 20}, {1000, 280, 23}, {5000, 280, 23}};
  for (const auto& c : cases) {
    const auto slide = slide_schedule(c.distance);
    EXPECT_DOUBLE_EQ(slide.duration_ms, c.duration) << c.distance;
    EXPECT_EQ(slide.frames, c.frames) << c.distance;
  }
  EXPECT_DOUBLE_EQ(ease_out(0), 0);
  EXPECT_DOUBLE_EQ(ease_out(0.5), 0.75);
  EXPECT_DOUBLE_EQ(ease_out(1), 1);
}

TEST(BubblePosition, UnderTheIconUnderOrAboveThePopoverAndInsideTheWorkArea) {
  const Anchor below{1600, 28, 1780, true};
  const Anchor above{1600, 900, 1780, false};
  const Rect area{0, 28, 1920, 1052};
  struct Case {
    Anchor anchor;
    std::optional<Frame> popover;
    double height;
    std::optional<Rect> work;
    Point want;
  };
  const Case cases[] = {
      {below, std::nullopt, 120, area, {1600, 28}},
      {below, Frame{1500, 28, 400, 500}, 120, area, {1600, 536}},
      {above, Frame{1500, 400, 400, 500}, 120, area, {1600, 272}},
      {below, Frame{1500, 28, 400, 1000}, 120, area, {1600, 960}},  // pushed up to the work area's bottom
      {below, Frame{1500, 28, 400, 1000}, 120, std::nullopt, {1600, 1036}},
      {Anchor{0, 0, 0, true}, std::nullopt, 2000, area, {0, 28}},  // taller than the area: its top
  };
  for (const auto& c : cases) {
    const auto p = bubble_position(c.anchor, c.popover, c.height, c.work);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
}

TEST(IconBeforeAnyClick, TheRightEndOfThePrimaryPanel) {
  const std::vector<Monitor> top = {{{0, 0, 1920, 1080}, {0, 28, 1920, 1052}, 1}};
  auto icon = icon_before_any_click(top, 0);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rect.x, 1919);
  EXPECT_EQ(icon->rect.y, 0);
  EXPECT_EQ(icon->rect.height, 28);
  const std::vector<Monitor> bottom = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
  icon = icon_before_any_click(bottom, 0);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rect.y, 1040);
  EXPECT_EQ(icon->rect.height, 40);
  EXPECT_FALSE(icon_before_any_click(top, std::nullopt));
}

TEST(TrayAnchor, NothingWithoutAMonitor) {
  EXPECT_FALSE(tray_anchor({{10, 10, 20, 20}}, {}, std::nullopt, {}, 410, 500, 0, 1));
  EXPECT_FALSE(tray_anchor({{5000, 10, 20, 20}}, {kPrimary}, std::nullopt, {}, 410, 500, 0, 1));
  EXPECT_FALSE(tray_anchor({{5000, 10, 20, 20}}, {kPrimary}, 3, {}, 410, 500, 0, 1));
}

TEST(AnchorRight, ClampsTheCaretToThePopoverProper) {
  struct Case {
    double width, scale, icon_x, window_x, gutter, value;
  };
  const Case cases[] = {
      {820, 2, 2422, 2012, 0, 205},    // centred
      {820, 2, 2822, 2188, 0, 93},     // icon near the right edge: its real offset
      {820, 2, 3010, 2188, 0, 16},     // icon past the window: at least 16
      {820, 2, 1000, 2188, 0, 394},    // icon far left: at most width - 16
      {20, 1, 100, 0, 0, 10},          // narrow popover: half its width
      {1140, 2, 2422, 1692, 320, 205}, // the gutter is not part of the popover proper
      {615, 1.5, 1457.5, 1149, 0, 204.33333333333334},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(anchor_right(c.width, c.scale, c.icon_x, c.window_x, c.gutter), c.value, 1e-9)
        << c.width << " " << c.icon_x;
}

TEST(EntryPlacement, StandsBesideThePopoverProper) {
  struct Case {
    const char* name;
    double scale, h, x, y, gutter;
    bool detached;
    EntryPlacement want;
  };
  const Case cases[] = {
      {"attached, no gutter", 2, 1000, 2012, 48, 0, false, {1332, 48, 680, 1000}},
      {"gutter on: ends where the popover proper begins", 1.25, 625, 100, 30, 200, false, {-125, 30, 425, 625}},
      {"detached keeps the title strip free", 1.5, 750, 300, 200, 0, true, {-210, 248, 510, 702}},
      {"fractional scale: the width is rounded, the edges still meet", 1.33, 500, 1000, 0, 0, false,
       {548, 0, 452, 500}},
      {"left of the primary", 1, 500, -1000, 0, 0, false, {-1340, 0, 340, 500}},
      {"too short for the inset is one pixel", 1, 20, 0, 0, 0, true, {-340, 32, 340, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = entry_placement(c.scale, c.h, c.x, c.y, c.gutter, c.detached);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
  }
}

TEST(FormResize, GrowsOnTheLeftOrFollowsTheAnchor) {
  // Detached: the right edge stays; opening and closing are inverse.
  auto open = form_resize(true, 1.5, 615, 1000, 30, true, Anchor{700, 24, 900, true});
  EXPECT_EQ(open.width, 855u);
  EXPECT_DOUBLE_EQ(open.delta, 240);
  EXPECT_DOUBLE_EQ(open.shift_x, -240);
  EXPECT_DOUBLE_EQ(open.shift_y, 0);
  EXPECT_FALSE(open.anchored);
  auto close = form_resize(false, 1.5, 855, 760, 30, true, std::nullopt);
  EXPECT_EQ(close.width, 615u);
  EXPECT_DOUBLE_EQ(close.shift_x, 240);
  // Attached with an anchor: the target is the anchor.
  auto anchored = form_resize(true, 1.25, 512, 1000, 30, false, Anchor{700, 24, 900, true});
  EXPECT_EQ(anchored.width, 712u);
  EXPECT_TRUE(anchored.anchored);
  EXPECT_DOUBLE_EQ(anchored.shift_x, -300);
  EXPECT_DOUBLE_EQ(anchored.shift_y, -6);
  // Attached without an anchor keeps the right edge too.
  EXPECT_DOUBLE_EQ(form_resize(true, 1, 410, 500, 0, false, std::nullopt).shift_x, -160);
  // Narrowing below one pixel stops at one.
  EXPECT_EQ(form_resize(false, 1, 100, 0, 0, true, std::nullopt).width, 1u);
  EXPECT_EQ(form_resized_width(true, 2, 820), 1140u);
}

TEST(Toggle, ChoosesWhatTheShowHideActionDoes) {
  const auto now = std::chrono::steady_clock::time_point{} + 10s;
  struct Case {
    const char* name;
    ToggleInputs in;
    ToggleAction want;
  };
  auto in = [&](bool visible, bool detached, bool focused,
                std::optional<std::chrono::steady_clock::time_point> stamp = {}) {
    return ToggleInputs{true, true, true, visible, detached, focused, stamp, now};
  };
  const Case cases[] = {
      {"signed out", {false, true, true, false, false, false, {}, now}, ToggleAction::OpenWelcome},
      {"not onboarded", {true, false, true, false, false, false, {}, now},
       ToggleAction::OpenGetStarted},
      {"no popover window", {true, true, false, false, false, false, {}, now}, ToggleAction::Nothing},
      {"attached and open hides", in(true, false, true), ToggleAction::Hide},
      {"attached, open, unfocused hides", in(true, false, false), ToggleAction::Hide},
      {"detached, unfocused comes to the front", in(true, true, false), ToggleAction::Present},
      {"detached and focused hides", in(true, true, true), ToggleAction::Hide},
      {"hidden shows", in(false, false, false), ToggleAction::Show},
      {"hidden just after a blur hide stays hidden", in(false, false, false, now - 399ms),
       ToggleAction::Nothing},
      {"hidden 400 ms after a blur hide shows", in(false, false, false, now - 400ms),
       ToggleAction::Show},
  };
  for (const auto& c : cases) EXPECT_EQ(toggle_action(c.in), c.want) << c.name;
}

}  // namespace
}  // namespace tt::placement
