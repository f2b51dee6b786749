#include "src/notify/queue.h"

#include <gtest/gtest.h>

namespace tt::notify {
namespace {

Bubble of(const std::string& id, const std::string& kind) { return Bubble{id, kind, "t", "b", {}, std::nullopt}; }

std::string ids(const std::vector<Bubble>& queue) {
  std::string out;
  for (const auto& b : queue) out += b.id + ":" + b.kind + " ";
  return out;
}

TEST(Queue, OnePerKindAtMostFiveOldestDroppedFirst) {
  struct Step {
    Bubble bubble;
    std::string queue_after;
    std::string dropped;
  };
  const Step steps[] = {
      {of("n0", "idle"), "n0:idle ", ""},
      {of("n1", "reminder"), "n0:idle n1:reminder ", ""},
      {of("n2", "idle"), "n2:idle n1:reminder ", ""},  // replaces in place, no drop
      {of("n3", "a"), "n2:idle n1:reminder n3:a ", ""},
      {of("n4", "b"), "n2:idle n1:reminder n3:a n4:b ", ""},
      {of("n5", "c"), "n2:idle n1:reminder n3:a n4:b n5:c ", ""},
      {of("n6", "d"), "n1:reminder n3:a n4:b n5:c n6:d ", "n2:idle "},
      {of("n7", "a"), "n1:reminder n7:a n4:b n5:c n6:d ", ""},
  };
  std::vector<Bubble> queue;
  for (const auto& step : steps) {
    const auto dropped = enqueue(queue, step.bubble);
    EXPECT_EQ(ids(queue), step.queue_after) << step.bubble.id;
    EXPECT_EQ(ids(dropped), step.dropped) << step.bubble.id;
  }
  EXPECT_FALSE(take(queue, "n2")) << "a replaced id is gone";
  EXPECT_EQ(take(queue, "n4")->kind, "b");
  EXPECT_EQ(ids(queue), "n1:reminder n7:a n5:c n6:d ");
}

TEST(Targets, TimerTrackingAndRuleTerms) {
  struct Case {
    std::optional<std::string> target;
    bool timer;
    std::optional<Goto> go_to;
  };
  const Case cases[] = {
      {std::nullopt, false, std::nullopt},
      {"timer", true, std::nullopt},
      {"tracking", false, Goto{"tracking", std::nullopt, false}},
      {"rule:   ", false, Goto{"tracking", std::nullopt, false}},
      {"rule:", false, Goto{"tracking", std::nullopt, false}},
      {"rule: mail", false, Goto{"tracking", " mail", false}},
      {"Timer", false, std::nullopt},
      {"settings", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto effect = target_effect(c.target);
    EXPECT_EQ(effect.show_timer, c.timer) << c.target.value_or("(none)");
    ASSERT_EQ(effect.go_to.has_value(), c.go_to.has_value()) << c.target.value_or("(none)");
    if (!c.go_to) continue;
    EXPECT_EQ(effect.go_to->tab, c.go_to->tab);
    EXPECT_EQ(effect.go_to->term, c.go_to->term);
    EXPECT_EQ(effect.go_to->new_rule, c.go_to->new_rule);
  }
}

TEST(TrayReachable, OnlyAFullScreenFrontWindowHidesThePanel) {
  const std::vector<Display> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  using W = std::vector<ScreenWindow>;
  struct Case {
    std::optional<W> windows;
    bool reachable;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {W{}, true},
      {W{{0, 0, 1920, 1080, true}}, false},
      {W{{0, 0, 1920, 1080, false}, {100, 100, 400, 300, true}}, true},  // a panel-layer window in front
      {W{{0, 28, 1920, 1052, true}}, true},                              // maximised below the panel
      {W{{0, 0, 1900, 1080, true}}, true},                               // narrower than the display
      {W{{1920, 0, 1280, 1024, true}, {0, 0, 1920, 1080, true}}, false},  // full screen on the second
      {W{{0, 0, 0, 1080, true}}, true},
      {W{{5000, 0, 1280, 1024, true}}, true},  // on no display
  };
  for (const auto& c : cases) EXPECT_EQ(tray_reachable(c.windows, displays), c.reachable);
  EXPECT_TRUE(tray_reachable(W{{0, 0, 1920, 1080, true}}, {}));
}

}  // namespace
}  // namespace tt::notify
