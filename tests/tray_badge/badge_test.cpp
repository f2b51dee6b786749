/*
 * Checks the tray badge from the inside out: geometry, colours and hit test with fixed numbers,
 * then draw() through single pixels, then set() against a fake tray. What set() last drew is
 * remembered for the app, and stop_drawn() and hits_stop() answer from it. The order of the set()
 * calls within a test therefore matters, and the count of title images shows which calls really
 * drew.
 */
#include <gtest/gtest.h>

#include "framework/fake/fake_app.h"
#include "framework/fake/fake_tray.h"
#include "src/tray_badge/badge.h"
#include "src/tray_badge/draw.h"
#include "src/tray_badge/tray_badge.h"

namespace tt::tray_badge {
namespace {

TEST(Geometry, FollowsTheMeasuredTextAndTheRunningState) {
  struct Case {
    Extent text;
    bool running;
    Geometry want;
  };
  // For a text of 25.3 by 14.2 the height is 14.2 rounded up plus 2 = 17 and the text part is 25.3
  // rounded up plus 8 = 34. While running, a square as wide as the badge is high is put before it
  // after a gap of 5, so the image is 5 + 17 + 34 = 56 wide. An empty text still yields the
  // padding alone, 8 by 2.
  const Case cases[] = {
      {{25.3, 14.2}, false, {17, 34, 0, 0, 34}},
      {{25.3, 14.2}, true, {17, 34, 17, 5, 56}},
      {{30, 15}, true, {17, 38, 17, 5, 60}},
      {{0, 0}, false, {2, 8, 0, 0, 8}},
  };
  for (const auto& c : cases) {
    const Geometry g = geometry(c.text, c.running);
    EXPECT_EQ(g.height, c.want.height);
    EXPECT_EQ(g.text_width, c.want.text_width);
    EXPECT_EQ(g.stop_width, c.want.stop_width);
    EXPECT_EQ(g.stop_left, c.want.stop_left);
    EXPECT_EQ(g.image_width, c.want.image_width);
  }
}

TEST(Colours, StopAreaFollowsTheAppearance) {
  EXPECT_EQ(stop_colour(false), (Colour{229, 0, 42, 1}));
  EXPECT_EQ(stop_colour(true), (Colour{255, 26, 68, 1}));
  EXPECT_EQ(text_background(), (Colour{0, 0, 0, 0.55}));
  EXPECT_EQ(foreground(), (Colour{255, 255, 255, 1}));
}

TEST(HitStop, OnlyTheStopAreaOfTheBadgeShownCounts) {
  // The stop square starts at 5 and is 17 wide, so hits lie from 5 up to but not including 22. The
  // shown width may differ from 56 by 2 points, but a difference of 2.5 in either direction is a
  // miss.
  const Widths running{17, 56, 5};
  struct Case {
    double x;
    double shown;
    Widths widths;
    bool hit;
  };
  const Case cases[] = {
      {4.9, 56, running, false},  // the gap left of the square
      {5, 56, running, true},     // left edge inclusive
      {21.9, 56, running, true},
      {22, 56, running, false},   // right edge exclusive
      {40, 56, running, false},   // on the time text
      {10, 58, running, true},    // shown 2 points wider still counts
      {10, 58.5, running, false}, // an older, wider title is not the one the widths describe
      {10, 53.5, running, false},
      {10, 56, Widths{0, 34, 0}, false},  // no stop square drawn
      {-3, 56, running, false},
  };
  for (const auto& c : cases) EXPECT_EQ(hit_stop(c.x, c.shown, c.widths), c.hit) << c.x << " " << c.shown;
}

// The straight RGBA pixel at (x, y).
std::array<int, 4> pixel(const fw::Image& image, std::uint32_t x, std::uint32_t y) {
  // Pixels lie row by row with four bytes each and no padding between rows. Nothing checks the
  // range here, so x and y must be inside the image.
  const auto* p = &image.rgba[(y * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(Draw, RunningBadgeHasTheGapTheRedSquareAndTheDarkPill) {
  // Widths are in points while the image is in pixels, so each sampled x is multiplied by the
  // scale: 7 points is pixel 7 at scale 1 and pixel 14 at scale 2.
  for (int scale : {1, 2}) {
    const Drawn drawn = draw("1.25", true, {"Sans 10", false, scale});
    const auto& w = drawn.widths;
    ASSERT_GT(w.stop_width, 0);
    EXPECT_EQ(w.stop_left, 5);
    EXPECT_EQ(drawn.image.width, static_cast<std::uint32_t>(std::ceil(w.title_width * scale)));
    EXPECT_EQ(drawn.image.height, static_cast<std::uint32_t>(std::ceil(w.stop_width * scale)));
    EXPECT_EQ(pixel(drawn.image, 2 * scale, drawn.image.height / 2)[3], 0) << "the gap is transparent";
    // Just inside the square's left edge, halfway down, away from the centred glyph and the corners.
    EXPECT_EQ(pixel(drawn.image, 7 * scale, drawn.image.height / 2), (std::array<int, 4>{229, 0, 42, 255}));
    // Two points in from the right edge is past the text but still on the pill. Alpha 0.55 of 255
    // is 140.25, stored as 140.
    const auto pill = pixel(drawn.image, drawn.image.width - 2 * scale, drawn.image.height / 2);
    EXPECT_EQ(pill[3], 140) << "black at alpha 0.55";
  }
}

TEST(Draw, DarkAppearanceChangesOnlyTheStopColour) {
  const Drawn drawn = draw("1.25", true, {"Sans 10", true, 1});
  EXPECT_EQ(pixel(drawn.image, 7, drawn.image.height / 2), (std::array<int, 4>{255, 26, 68, 255}));
}

// Creates the tray in the fake app first, because fake_tray() finds it by the id given in the
// options.
struct Tray {
  Tray() {
    fw::TrayOptions options;
    options.id = "main";
    (void)app.create_tray(options);
    tray = app.fake_tray("main");
  }
  fw::fake::FakeApp app;
  std::shared_ptr<fw::fake::FakeTray> tray;
};

TEST(Set, DrawsAgainOnlyWhenTextRunningStateOrStyleChanged) {
  Tray t;
  ASSERT_TRUE(set(t.app, *t.tray, "0.00", false));
  EXPECT_EQ(t.tray->title(), "0.00");
  EXPECT_FALSE(stop_drawn(t.app));
  // Nothing differs from the first call, so the image count must stay at 1. The running state then
  // makes it 2 and the new style makes it 3.
  ASSERT_TRUE(set(t.app, *t.tray, "0.00", false));
  EXPECT_EQ(t.tray->title_image_sets(), 1);
  ASSERT_TRUE(set(t.app, *t.tray, "0.00", true));
  EXPECT_TRUE(stop_drawn(t.app));
  t.tray->set_style({"Sans 10", true, 2});
  ASSERT_TRUE(set(t.app, *t.tray, "0.00", true));
  EXPECT_EQ(t.tray->title_image_sets(), 3);
  EXPECT_EQ(t.tray->title_image().height % 2, 0u) << "drawn at scale 2";
}

TEST(Set, EmptyTextRemovesTheBadgeAndTheStopTest) {
  Tray t;
  ASSERT_TRUE(set(t.app, *t.tray, "1.25", true));
  const auto drawn = t.tray->title_image();
  // Position 8 lies inside the stop square, and passing the image's own width as the shown width
  // makes the widths match.
  EXPECT_TRUE(hits_stop(t.app, fw::TitleHit{8, static_cast<double>(drawn.width)}));
  EXPECT_FALSE(hits_stop(t.app, std::nullopt)) << "no position inside the item is a miss";
  ASSERT_TRUE(set(t.app, *t.tray, "", false));
  EXPECT_EQ(t.tray->title_image().width, 0u);
  EXPECT_EQ(t.tray->title(), "");
  EXPECT_FALSE(stop_drawn(t.app));
  EXPECT_FALSE(hits_stop(t.app, fw::TitleHit{8, static_cast<double>(drawn.width)}));
}

TEST(Set, FailuresKeepTheWidths) {
  Tray t;
  ASSERT_TRUE(set(t.app, *t.tray, "1.25", true));
  t.tray->make_fail("set_title_image", "the host is gone");
  auto refused = set(t.app, *t.tray, "2.00", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the host is gone");
  // The refused call asked for a badge without a stop square, yet the tray still shows the old
  // one, so the stop test must go on describing that.
  EXPECT_TRUE(stop_drawn(t.app));
  t.app.end_loop();
  auto ended = set(t.app, *t.tray, "2.00", false);
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error(), "The event loop has ended.");
}

}  // namespace
}  // namespace tt::tray_badge
