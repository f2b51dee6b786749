/*
 * Tests the sampler's decisions without a store, a platform or a clock. sampler_tick takes the
 * previous state and a snapshot, and gives the next state and a list of effects. Driver carries
 * the state from tick to tick and applies the write effects to a map that stands in for the table.
 * Tests then look at the state, the map and the effects of the latest tick. Time is just a number
 * in the snapshot, so a day can pass between two lines.
 */
#include "src/watch/sampler_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace tt::watch {
namespace {

Foreground app(const std::string& key, const std::string& title = "") { return {key, key + " app", title}; }

// Drives ticks and plays the store's part: FlushOpen inserts (ids from 1) or updates.
class Driver {
 public:
  // Public so that a test can start from chosen baselines or an earlier permission without playing
  // the ticks that lead there.
  SamplerState state;
  // Replaced by each tick, so counts and lookups cover the latest tick and not the whole run.
  std::vector<Effect> effects;
  std::map<std::int64_t, OpenBlock> rows;
  std::int64_t next_id = 1;

  // A snapshot with recording on and titles permitted. Tests change single fields afterwards; the
  // ones not set here keep the defaults of Snapshot.
  Snapshot at(std::int64_t now, std::optional<Foreground> front) const {
    Snapshot snap;
    snap.now = now;
    snap.recording = true;
    snap.trusted = true;
    snap.front = std::move(front);
    return snap;
  }

  // The new state must be in place before the effects are applied, because FlushOpen carries no
  // block and means the one open in that state. write puts the new id into it, so the next flush
  // updates the row instead of inserting a second one. WriteClosed brings its own block, since the
  // state may already hold the next one.
  void tick(const Snapshot& snap) {
    auto result = sampler_tick(state, snap);
    state = std::move(result.state);
    effects = std::move(result.effects);
    for (auto& effect : effects) {
      if (std::holds_alternative<FlushOpen>(effect)) write(*state.open);
      if (auto* closed = std::get_if<WriteClosed>(&effect)) write(closed->block);
    }
  }
  void tick(std::int64_t now, std::optional<Foreground> front) { tick(at(now, std::move(front))); }

  template <typename T>
  int count() const {
    int n = 0;
    for (auto& e : effects) n += std::holds_alternative<T>(e);
    return n;
  }
  std::vector<Block> emitted() const {
    std::vector<Block> out;
    for (auto& e : effects)
      if (auto* b = std::get_if<EmitBlock>(&e)) out.push_back(b->block);
    return out;
  }
  std::optional<AppPair> published_app() const {
    for (auto& e : effects)
      if (auto* p = std::get_if<PublishApp>(&e)) return p->pair;
    return std::nullopt;
  }

 private:
  // An id of 0 means never inserted and takes the next number. Any other id overwrites its row.
  void write(OpenBlock& block) {
    if (block.id == 0) block.id = next_id++;
    rows[block.id] = block;
  }
};

// The setting is in whole minutes: "45" gives 45 * 60 = 2700. Text that is not entirely a positive
// number, or is too large to read, falls back to 600; a plus sign is accepted, a leading space is
// not. The last value can be read, but times 60 it is 9223372036854775860, just above the 64-bit
// maximum, so the result stops at that maximum.
TEST(SamplerTick, IdleThresholdFromTheSetting) {
  const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
      {std::nullopt, 600}, {"", 600},   {"0", 600},    {"-3", 600}, {"ten", 600}, {" 5", 600},
      {"5.0", 600},        {"1", 60},   {"+5", 300},   {"45", 2700}, {"99999999999999999999", 600},
      {"153722867280912931", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& [value, seconds] : cases) EXPECT_EQ(idle_threshold_seconds(value), seconds) << value.value_or("(none)");
}

// Whole seconds are compared and must exceed the threshold of 600: 600.9 counts as 600 and is not
// idle, 601.0 is. Negative, NaN and infinite readings count as not idle, so a broken probe does
// not stop recording. A huge finite value is idle.
TEST(SamplerTick, IdleAgainstTheThreshold) {
  const std::pair<double, bool> cases[] = {
      {600.0, false}, {600.9, false}, {601.0, true}, {0.0, false},  {-0.0, false},
      {-1.0, false},  {NAN, false},   {INFINITY, false}, {1e30, true},
  };
  for (const auto& [idle, is_idle] : cases) {
    Driver d;
    Snapshot snap = d.at(1000, app("editor"));
    snap.idle_seconds = idle;
    d.tick(snap);
    EXPECT_EQ(!d.state.open.has_value(), is_idle) << "idle " << idle;
    if (is_idle) {
      // Going idle also clears the published application, although the editor is still in front.
      EXPECT_EQ(d.published_app(), AppPair{});
    }
  }
}

TEST(SamplerTick, BlocksAreWrittenOnceOldEnoughThenEveryFiveMinutes) {
  Driver d;
  d.tick(1000, app("editor"));
  d.tick(1005, app("editor"));
  EXPECT_TRUE(d.rows.empty());
  d.tick(1010, app("editor"));  // span 10: first insert
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[1].ended_at, 1010);
  // Runs up to 1305, which is 295 seconds after the write at 1010. The tick at 1310 completes the
  // 300 seconds and writes again.
  for (std::int64_t t = 1015; t < 1310; t += 5) d.tick(t, app("editor"));
  EXPECT_EQ(d.rows[1].ended_at, 1010);  // no write between flushes
  d.tick(1310, app("editor"));
  EXPECT_EQ(d.rows[1].ended_at, 1310);
  EXPECT_EQ(d.state.open->flushed_at, 1310);
}

// With span 5 the editor is seen at 1000 and 1005, and the terminal at 1010. The editor's block
// closes with 5 seconds, under the 10 needed for a row, and is dropped. The terminal's block has
// just begun and has no row either.
TEST(SamplerTick, ShortBlocksLeaveNoRow) {
  for (std::int64_t span : {0, 5}) {
    Driver d;
    for (std::int64_t t = 0; t <= span; t += 5) d.tick(1000 + t, app("editor"));
    d.tick(1000 + span + 5, app("terminal"));
    EXPECT_TRUE(d.rows.empty()) << "span " << span;
  }
}

TEST(SamplerTick, SwitchingApplicationsClosesAtTheLastTickAndStartsFresh) {
  Driver d;
  d.tick(1000, app("editor"));
  d.tick(1015, app("editor"));
  Snapshot snap = d.at(1020, app("terminal"));
  snap.input_counting = true;
  snap.keys = 7;
  snap.clicks = 2;
  // The editor's block ends at 1015, when it was last seen, so the 5 seconds up to 1020 belong to
  // neither block. The presses read at this tick go to the terminal's new block.
  d.tick(snap);
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[1].app_key, "editor");
  EXPECT_EQ(d.rows[1].ended_at, 1015);
  EXPECT_EQ(d.state.open->app_key, "terminal");
  EXPECT_EQ(d.state.open->started_at, 1020);
  EXPECT_EQ(d.state.open->keys, 7);
  EXPECT_EQ(d.state.open->clicks, 2);
  ASSERT_EQ(d.emitted().size(), 1u);
  EXPECT_EQ(d.emitted()[0].app_key, "terminal");
}

TEST(SamplerTick, ANewTitleKeepsTheBlockAndIsAnnounced) {
  Driver d;
  d.tick(1000, app("editor", "a.txt"));
  d.tick(1005, app("editor", "a.txt"));
  EXPECT_TRUE(d.emitted().empty());
  d.tick(1010, app("editor", "b.txt"));
  ASSERT_EQ(d.emitted().size(), 1u);
  EXPECT_EQ(d.emitted()[0].title, "b.txt");
  // The announced block still carries its first start, so a listener can tell a new title from a
  // new block.
  EXPECT_EQ(d.emitted()[0].started_at, 1000);
  EXPECT_EQ(d.state.open->started_at, 1000);
}

TEST(SamplerTick, SiteChangesSplitBlocksOnceTheyAreEstablished) {
  Driver d;
  // The tab record is as old as the tick itself, so its age never decides the outcome here.
  auto with_tab = [&](std::int64_t now, const std::string& url) {
    Snapshot snap = d.at(now, app("browser"));
    snap.tab = Tab{url, "browser", now};
    return snap;
  };
  d.tick(with_tab(1000, "https://docs.example.com/a"));
  d.tick(with_tab(1005, "https://news.example.org/"));  // young: the block adopts the address
  EXPECT_EQ(d.state.open->started_at, 1000);
  EXPECT_EQ(d.state.open->url, "https://news.example.org/");
  d.tick(with_tab(1010, "https://news.example.org/other"));  // same site: extended, row written
  EXPECT_EQ(d.state.open->url, "https://news.example.org/other");
  d.tick(with_tab(1015, "https://example.net/x"));  // another site: a new block, not announced
  // The block is 10 seconds long by now and has a row, so a change of site closes it and opens
  // another. At 1005 it was too young for that and just took the new address. The application
  // stayed the same, hence no announcement.
  EXPECT_EQ(d.state.open->started_at, 1015);
  EXPECT_TRUE(d.emitted().empty());
  EXPECT_EQ(d.rows[1].url, "https://news.example.org/other");
}

TEST(SamplerTick, WhichTabRecordsAreUsed) {
  struct Case {
    const char* what;
    std::int64_t age;
    std::int64_t started_at_offset;  // open block's start relative to the tab's at
    const char* app_key;
    bool used;
  };
  // A record under 30 seconds old is used even if the block began after it. From 30 seconds on it
  // must not be older than the block: with now at 10000 and a record of 9970, a block begun at
  // 9965 takes it and one begun at 9975 does not. A record from the future or of another
  // application is refused whatever its age.
  const Case cases[] = {
      {"29 s old", 29, 10, "browser", true},
      {"30 s old, written after the block began", 30, -5, "browser", true},
      {"30 s old, written before the block began", 30, 5, "browser", false},
      {"from the future", -1, -10, "browser", false},
      {"of another application", 0, -10, "other", false},
  };
  for (const auto& c : cases) {
    Driver d;
    std::int64_t now = 10'000, at = now - c.age;
    // Opens the block without a tab, at the start the case asks for, so an address seen later can
    // only come from the record.
    d.tick(at + c.started_at_offset, app("browser"));
    Snapshot snap = d.at(now, app("browser"));
    snap.tab = Tab{"https://example.com/page", c.app_key, at};
    d.tick(snap);
    EXPECT_EQ(d.state.open->url == "https://example.com/page", c.used) << c.what;
  }
}

TEST(SamplerTick, CountersWrapAroundAndCreditPressesMadeWhileNotRecording) {
  Driver d;
  // The counters are 32-bit and wrap: from 0xFFFFFFF0 to 0x10 is 0x20 presses, and clicks go from
  // 5 to 9, which is 4. Had the tick with recording off moved the baseline to its own reading, the
  // first difference would come out wrong.
  d.state.keys_baseline = 0xFFFFFFF0u;
  d.state.clicks_baseline = 5;
  Snapshot off = d.at(1000, app("editor"));
  off.recording = false;
  off.keys = 0x20;
  d.tick(off);  // recording off: baselines stay
  Snapshot on = d.at(1005, app("editor"));
  on.input_counting = true;
  on.keys = 0x10;
  on.clicks = 9;
  d.tick(on);
  EXPECT_EQ(d.state.open->keys, 0x20);
  EXPECT_EQ(d.state.open->clicks, 4);

  Snapshot counting_off = d.at(1010, app("editor"));
  counting_off.keys = 0x50;
  d.tick(counting_off);
  EXPECT_EQ(d.state.open->keys, 0x20);
  // With counting off the block gains nothing, but the baseline follows the reading. The presses
  // up to 0x50 are therefore not credited once counting resumes, unlike those made while recording
  // was off.
  EXPECT_EQ(d.state.keys_baseline, 0x50u);
}

TEST(SamplerTick, TrustLossIsReportedOncePerLoss) {
  Driver d;
  d.state.trusted = true;
  // Permission at the tick and the reports expected: lost, still lost, regained, lost again.
  // Regaining it is silent but arms the next report.
  const std::pair<bool, int> sequence[] = {{false, 1}, {false, 0}, {true, 0}, {false, 1}};
  std::int64_t now = 1000;
  for (const auto& [trusted, reports] : sequence) {
    Snapshot snap = d.at(now += 5, app("editor"));
    snap.trusted = trusted;
    d.tick(snap);
    EXPECT_EQ(d.count<ReportTrustLost>(), reports);
  }
  // Lost while recording is off: reported at the first tick with recording on, also when idle.
  Driver later;
  later.state.trusted = true;
  Snapshot off = later.at(1000, app("editor"));
  off.recording = false;
  later.tick(off);
  EXPECT_EQ(later.count<ReportTrustLost>(), 0);
  Snapshot idle = later.at(1005, app("editor"));
  idle.trusted = false;
  // Far above the threshold, so this tick opens no block; the report must not depend on one.
  idle.idle_seconds = 10'000;
  later.tick(idle);
  EXPECT_EQ(later.count<ReportTrustLost>(), 1);
  // Started without trust: nothing to report.
  Driver untrusted;
  Snapshot snap = untrusted.at(1000, app("editor"));
  snap.trusted = false;
  untrusted.tick(snap);
  EXPECT_EQ(untrusted.count<ReportTrustLost>(), 0);
}

TEST(SamplerTick, StoppingPathsCloseTheBlockAndNameWhatIsInFront) {
  struct Case {
    const char* what;
    bool recording;
    std::optional<Foreground> front;
    AppPair published;
  };
  // A blocked application gets no block, yet its key and name are still published. The other two
  // cases publish an empty pair.
  const Case cases[] = {
      {"recording off", false, app("editor"), {}},
      {"nothing in front (lock screen, this program)", true, std::nullopt, {}},
      {"a blocked application", true, app("banking"), {"banking", "banking app"}},
  };
  for (const auto& c : cases) {
    Driver d;
    // Three ticks give the editor a span of 10 seconds and with it row 1. The stop at 1015 must
    // leave its end at 1010.
    for (std::int64_t t = 1000; t <= 1010; t += 5) d.tick(t, app("editor"));
    Snapshot snap = d.at(1015, c.front);
    snap.recording = c.recording;
    snap.blocked = {"banking", "com.apple.loginwindow"};
    d.tick(snap);
    EXPECT_FALSE(d.state.open) << c.what;
    EXPECT_EQ(d.published_app(), c.published) << c.what;
    EXPECT_EQ(d.rows[1].ended_at, 1010) << c.what;
    // One PublishCurrent tells others that nothing is current any more; there is no block to
    // announce.
    EXPECT_EQ(d.count<PublishCurrent>(), 1) << c.what;
    EXPECT_TRUE(d.emitted().empty()) << c.what;
  }
}

TEST(SamplerTick, PurgesAtTheFirstRecordedTickThenDaily) {
  Driver d;
  d.tick(1'000'000, app("editor"));
  ASSERT_EQ(d.count<Purge>(), 1);
  // The cutoff lies 2592000 seconds back, which is 30 days of 86400 seconds.
  EXPECT_EQ(std::get<Purge>(*std::find_if(d.effects.begin(), d.effects.end(),
                                          [](auto& e) { return std::holds_alternative<Purge>(e); }))
                .cutoff,
            1'000'000 - 2'592'000);
  // 5 seconds short of a full day since the last purge, so nothing is purged; the next tick
  // reaches exactly 86400.
  d.tick(1'000'000 + 86'395, app("editor"));
  EXPECT_EQ(d.count<Purge>(), 0);
  d.tick(1'000'000 + 86'400, app("editor"));
  EXPECT_EQ(d.count<Purge>(), 1);
}

TEST(SamplerTick, EffectsComeInTheOrderOthersSeeThem) {
  Driver d;
  d.state.trusted = true;
  d.tick(1000, app("editor"));
  Snapshot snap = d.at(1005, app("terminal"));
  snap.trusted = false;
  d.tick(snap);
  // Compares the kinds of effect by their position in the variant, not their contents. No write
  // appears because the editor's block had a span of 0, and no purge because the tick at 1000
  // already did it.
  std::vector<std::size_t> order;
  for (auto& e : d.effects) order.push_back(e.index());
  Effect expected[] = {ReportTrustLost{}, PublishApp{}, EmitBlock{}, PublishCurrent{}};
  std::vector<std::size_t> want;
  for (auto& e : expected) want.push_back(e.index());
  EXPECT_EQ(order, want);
}

// Fractions are cut off and values beyond the range stop at the largest 64-bit number. The sign is
// tested before cutting: -0.5 gives no value although it would cut to 0, while -0.0 is not below
// zero and gives 0.
TEST(SamplerTick, WholeIdleSeconds) {
  EXPECT_EQ(whole_idle_seconds(12.9), 12u);
  EXPECT_EQ(whole_idle_seconds(0.4), 0u);
  EXPECT_EQ(whole_idle_seconds(-0.0), 0u);
  EXPECT_EQ(whole_idle_seconds(1e300), std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(whole_idle_seconds(-0.5));
  EXPECT_FALSE(whole_idle_seconds(NAN));
  EXPECT_FALSE(whole_idle_seconds(INFINITY));
}

}  // namespace
}  // namespace tt::watch
