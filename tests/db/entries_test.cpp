// Time entries: the local save, the synchronisation bookkeeping, the reads, and the JSON forms.

#include <gtest/gtest.h>

#include <functional>

#include "src/db/entries.h"
#include "tests/db/store_fixture.h"

namespace tt::db {
namespace {

using Json = nlohmann::json;

// Drives the entry functions against a SQLite store and compares the rows that come back, either
// through the typed reads or through plain SQL on a second handle. Rows carry their sync state in
// dirty, conflict and rev: a local save marks the row unsent, an acknowledgement or refusal
// settles it, and a pulled copy lands only on a row with nothing unsent. Most tests build entries
// with the small builders here, push them through those calls in a fixed order and then check the
// stored fields. The JSON tests at the end check the same entry type as text, mostly without a
// store.
Entry entry(const std::string& id, const std::string& day = "2026-03-02") {
  Entry e;
  e.id = id;
  e.project_id = "p1";
  e.spent_on = day;
  return e;
}

// Leaves ended_at empty, so the saved row counts as running. Two such rows with parallel 0 and the
// same user_id collide on a unique index, so tests that need several pass 1 or change the user.
Entry timer(const std::string& id, std::int64_t started, std::int64_t parallel = 0) {
  Entry e = entry(id);
  e.started_at = started;
  e.parallel = parallel;
  return e;
}

// Keeps the order of the rows, so comparing the result also checks the sorting. A failed read is
// reported here and gives an empty list, and the calling test goes on.
std::vector<std::string> ids(const Result<std::vector<Entry>>& rows) {
  EXPECT_TRUE(rows.ok()) << rows.error();
  std::vector<std::string> out;
  if (rows) {
    for (const auto& e : *rows) out.push_back(e.id);
  }
  return out;
}

class Entries : public testing::StoreTest {
 protected:
  // Reads by id and not by day, for tests that move the row to another day or leave the day empty.
  // The id is bound as a parameter, so quotes in it cannot change the statement.
  Entry stored(const std::string& id) {
    auto rows = db().with([&](Connection& c) { return query(c, "WHERE id = ?1", std::string_view(id)); });
    EXPECT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows->size(), 1u);
    return rows->empty() ? Entry{} : rows->front();
  }
  // A failed ASSERT leaves only this helper: the test is marked as failed but its next line still
  // runs.
  void save_ok(const Entry& e) { ASSERT_TRUE(entry_save(db(), e).ok()); }
};

// The life of one entry through save, acknowledgement, refusal and pulled copies.
TEST_F(Entries, StateMachine) {
  // The two copies share the id but differ in what the table checks, so the result shows which one
  // won: 900 and srv-9 can only come from the pulled copy, 500 and srv-1 only from an
  // acknowledgement.
  Entry local = entry("e1");
  local.notes = "local";
  Entry pulled = entry("e1");
  pulled.notes = "from the service";
  pulled.server_id = "srv-9";
  pulled.user_id = "u7";
  pulled.locked = 1;
  pulled.updated_at = 900;

  using Step = std::function<void(Db&, std::vector<bool>&)>;
  // The entry is captured by value because the step runs later, in the loop below the table.
  auto save = [](const Entry& e) -> Step {
    return [e](Db& db, std::vector<bool>&) { ASSERT_TRUE(entry_save(db, e).ok()); };
  };
  // The rev stands for the one the row had when it was sent. Passing a lower one than the row now
  // has plays an edit made while the request was under way.
  auto synced = [](std::int64_t rev) -> Step {
    return [rev](Db& db, std::vector<bool>&) { ASSERT_TRUE(entry_synced(db, "e1", "srv-1", 500, rev).ok()); };
  };
  const Step refuse = [](Db& db, std::vector<bool>&) {
    ASSERT_TRUE(entry_conflict(db, "e1", "Project is closed.").ok());
  };
  // Notes whether the pulled copy was written (true) or skipped (false). If the call fails, no
  // answer is added, so the comparison of the answers fails as well.
  auto apply = [](const Entry& e) -> Step {
    return [e](Db& db, std::vector<bool>& answers) {
      auto applied = entry_apply_server(db, e);
      ASSERT_TRUE(applied.ok()) << applied.error();
      answers.push_back(*applied);
    };
  };

  struct Expected {
    std::int64_t dirty;
    std::optional<std::string> conflict;
    // Counts the saves made over an existing row: the first save leaves 0, the second 1.
    // Acknowledgement, refusal and pulled copies do not change it.
    std::int64_t rev;
    std::optional<std::string> server_id;
    std::string notes;
    std::int64_t updated_at;
    // One answer for each apply step, in order; empty when the case has no such step.
    std::vector<bool> applied;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Expected expected;
  };
  const std::optional<std::string> none;
  // Example of the outdated acknowledgement: two saves bring rev to 1, then synced(0) names rev 0.
  // The newer edit has not been sent, so dirty stays 1 and updated_at stays 0, yet srv-1 is kept.
  // With a single save rev is still 0, the numbers match, and the row turns clean with updated_at
  // 500.
  const Case cases[] = {
      {"new save is unsent", {save(local)}, {1, none, 0, none, "local", 0, {}}},
      {"second save raises rev", {save(local), save(local)}, {1, none, 1, none, "local", 0, {}}},
      {"synced with current rev cleans", {save(local), synced(0)}, {0, none, 0, "srv-1", "local", 500, {}}},
      {"synced with outdated rev records only the server id",
       {save(local), save(local), synced(0)},
       {1, none, 1, "srv-1", "local", 0, {}}},
      {"conflict refuses", {save(local), refuse}, {0, "Project is closed.", 0, none, "local", 0, {}}},
      {"save after refusal sends again",
       {save(local), refuse, save(local)},
       {1, none, 1, none, "local", 0, {}}},
      {"apply over unsent row is skipped",
       {save(local), apply(pulled)},
       {1, none, 0, none, "local", 0, {false}}},
      {"apply over clean row overwrites",
       {save(local), synced(0), apply(pulled)},
       {0, none, 0, "srv-9", "from the service", 900, {true}}},
      {"apply over refused row overwrites and clears the conflict",
       {save(local), refuse, apply(pulled)},
       {0, none, 0, "srv-9", "from the service", 900, {true}}},
      {"apply of an absent row inserts it clean", {apply(pulled)}, {0, none, 0, "srv-9", "from the service", 900, {true}}},
      {"apply twice over its own clean copy", {apply(pulled), apply(pulled)}, {0, none, 0, "srv-9", "from the service", 900, {true, true}}},
      {"synced after apply keeps the row clean", {apply(pulled), synced(0)}, {0, none, 0, "srv-1", "from the service", 500, {true}}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own file: they all use the id e1, and a row left by the case before
    // would change the outcome.
    testing::TempFolder temp;
    auto opened = open(temp / "time.sqlite");
    ASSERT_TRUE(opened.ok());
    Db db(std::move(*opened));
    std::vector<bool> answers;
    for (const auto& step : c.steps) step(db, answers);
    // Both copies carry the builder's default day, so this read finds the row whichever copy won.
    // Exactly one row also proves that saving and applying replace by id and do not add a second
    // row.
    auto rows = entries_for_day(db, "2026-03-02");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    const Entry& row = rows->front();
    EXPECT_EQ(row.dirty, c.expected.dirty);
    EXPECT_EQ(row.conflict, c.expected.conflict);
    EXPECT_EQ(row.rev, c.expected.rev);
    EXPECT_EQ(row.server_id, c.expected.server_id);
    EXPECT_EQ(row.notes, c.expected.notes);
    EXPECT_EQ(row.updated_at, c.expected.updated_at);
    EXPECT_EQ(answers, c.expected.applied);
  }
}

TEST_F(Entries, LocalSaveKeepsServerIdUserAndLockOfAnExistingRow) {
  Entry pulled = entry("e1");
  pulled.server_id = "srv";
  pulled.user_id = "u1";
  pulled.locked = 1;
  ASSERT_TRUE(entry_apply_server(db(), pulled).value());

  // The edit has no server_id and an empty user_id, which must not wipe the stored ones. Its
  // dirty, conflict and rev are set to values that must not reach the row, since the save works
  // those out itself.
  Entry edited = entry("e1", "2026-03-03");
  edited.dirty = 0;
  edited.conflict = "ignored";
  edited.rev = 41;
  edited.seconds = 3600;
  save_ok(edited);

  const Entry row = stored("e1");
  EXPECT_EQ(row.server_id, std::optional<std::string>("srv"));
  EXPECT_EQ(row.user_id, "u1");
  EXPECT_EQ(row.locked, 1);
  EXPECT_EQ(row.spent_on, "2026-03-03");
  EXPECT_EQ(row.seconds, 3600);
  EXPECT_EQ(row.dirty, 1);
  EXPECT_EQ(row.conflict, std::nullopt);
  // The pulled row started at 0 and this save raised it by one; the 41 in the edit plays no part.
  EXPECT_EQ(row.rev, 1);
}

TEST_F(Entries, ApplyServerKeepsUserAndRevOfAnExistingRow) {
  save_ok(entry("e1"));
  save_ok(entry("e1"));
  // Two saves gave rev 1, so the acknowledgement must name 1 to clean the row. With 0 the row
  // would stay unsent, and the pulled copy below would be skipped and answer false.
  ASSERT_TRUE(entry_synced(db(), "e1", "srv", 10, 1).ok());
  Entry pulled = entry("e1");
  pulled.user_id = "someone-else";
  pulled.rev = 99;
  ASSERT_TRUE(entry_apply_server(db(), pulled).value());
  const Entry row = stored("e1");
  // The empty user comes from the first local save; the pulled copy does not replace it.
  EXPECT_EQ(row.user_id, "");
  EXPECT_EQ(row.rev, 1);
}

TEST_F(Entries, AcknowledgementAndRefusalOfAnUnknownIdChangeNothing) {
  // An ok answer means that the statement ran, not that a row matched: callers cannot use it to
  // learn whether the id exists.
  EXPECT_TRUE(entry_synced(db(), "nobody", "srv", 1, 0).ok());
  EXPECT_TRUE(entry_conflict(db(), "nobody", "no").ok());
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM entries"), "0");
}

TEST_F(Entries, OutboxInIdOrderWithLimitsIncludingDeletedButNotRefused) {
  // Saved out of order on purpose, so the expected order can only come from sorting by id.
  for (const char* id : {"c", "a", "d", "b"}) save_ok(entry(id));
  Entry gone = entry("e");
  // A deletion is a change the service has to hear about, so the row stays in the outbox although
  // the day read hides it.
  gone.deleted = 1;
  save_ok(gone);
  ASSERT_TRUE(entry_conflict(db(), "d", "refused").ok());
  save_ok(entry("f"));
  // The row was saved once, so rev 0 is current and the acknowledgement takes it out of the
  // outbox. The refused row d is out for another reason: refusal clears dirty.
  ASSERT_TRUE(entry_synced(db(), "f", "srv", 1, 0).ok());

  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(entries_outbox(db(), 50)), (Ids{"a", "b", "c", "e"}));
  EXPECT_EQ(ids(entries_outbox(db(), 2)), (Ids{"a", "b"}));
  // The limit behaves like SQLite's LIMIT: zero gives no rows and a negative number means no
  // limit.
  EXPECT_EQ(ids(entries_outbox(db(), 0)), Ids{});
  EXPECT_EQ(ids(entries_outbox(db(), -1)), (Ids{"a", "b", "c", "e"}));
}

TEST_F(Entries, DayConflictAndLastEndedReadsSkipDeletedRows) {
  Entry a = entry("a");
  a.started_at = 100;
  a.ended_at = 200;
  Entry b = entry("b");
  b.started_at = 100;
  // This is the latest end of all, so if deleted rows were not skipped, b would be answered as the
  // last ended entry instead of c.
  b.ended_at = 900;
  b.deleted = 1;
  // Lies on another day and ends at 300, after a at 200, which shows that the last ended entry is
  // looked up across days.
  Entry c = entry("c", "2026-03-01");
  c.started_at = 100;
  c.ended_at = 300;
  // Has seconds but neither start nor end, so it belongs to its day but cannot be the last ended
  // entry.
  Entry manual = entry("m");
  manual.seconds = 600;
  for (const auto& e : {a, b, c, manual}) save_ok(e);
  // Both rows are refused, but only a may show among the conflicts because b is deleted. The
  // refusal does not hide a from the day read.
  for (const char* id : {"a", "b"}) ASSERT_TRUE(entry_conflict(db(), id, "refused").ok());

  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids(entries_for_day(db(), "2026-03-02")), (Ids{"a", "m"}));
  EXPECT_EQ(ids(entries_for_day(db(), "2026-03-09")), Ids{});
  EXPECT_EQ(ids(entries_conflicted(db())), Ids{"a"});
  auto last = entry_last_ended(db());
  ASSERT_TRUE(last.ok()) << last.error();
  ASSERT_TRUE(last->has_value());
  EXPECT_EQ((*last)->id, "c");
}

TEST_F(Entries, RunningEntriesPrimaryFirstThenParallelByStart) {
  // With nothing running or ended the reads succeed and hold no entry; an empty store is not an
  // error.
  EXPECT_EQ(entry_running(db()).value(), std::nullopt);
  EXPECT_EQ(entry_last_ended(db()).value(), std::nullopt);
  // The later start is saved first, so p1 before p2 in the result can only come from the start
  // times.
  save_ok(timer("p2", 300, 1));
  save_ok(timer("p1", 200, 1));
  save_ok(timer("main", 400));
  Entry stopped = timer("done", 50);
  stopped.ended_at = 60;
  save_ok(stopped);
  // A pulled primary timer of another user may run beside the local one.
  Entry theirs = timer("theirs", 10);
  // The unique index on running primary entries works per user. Local saves here have an empty
  // user, so a primary row of u2 does not collide with main.
  theirs.user_id = "u2";
  ASSERT_TRUE(entry_apply_server(db(), theirs).value());

  using Ids = std::vector<std::string>;
  // Parallel is compared before the start: theirs (10) and main (400) have parallel 0 and come
  // first, then p1 (200) and p2 (300), although both started before main.
  EXPECT_EQ(ids(entries_running(db())), (Ids{"theirs", "main", "p1", "p2"}));
  auto primary = entry_running(db()).value();
  ASSERT_TRUE(primary);
  // Two primary entries are running, and the single read may answer either; the test pins only
  // that it is not a parallel one.
  EXPECT_TRUE(primary->id == "main" || primary->id == "theirs");
  EXPECT_EQ(primary->parallel, 0);
}

TEST_F(Entries, ConstraintsAnswerSqlitesMessageAndStoreNothing) {
  // Holds the one running primary place of the empty user, so the timer in the first case has
  // something to collide with.
  save_ok(timer("main", 400));
  Entry both = entry("both");
  both.task_id = "t";
  both.ticket_id = "k";
  Entry end_only = entry("end-only");
  end_only.ended_at = 5;
  struct Case {
    Entry entry;
    const char* message;
  };
  const Case cases[] = {
      {timer("second", 500), "UNIQUE constraint failed: entries.user_id"},
      {both, "CHECK constraint failed: task_id IS NULL OR ticket_id IS NULL"},
      {end_only, "CHECK constraint failed: started_at IS NOT NULL OR ended_at IS NULL"},
  };
  for (const auto& c : cases) {
    Status saved = entry_save(db(), c.entry);
    ASSERT_FALSE(saved.ok()) << c.entry.id;
    EXPECT_EQ(saved.error(), c.message);
    // The same entry goes through the pulled path too, which must answer the same message: the
    // rules sit in the table and not in one of the two functions.
    auto applied = entry_apply_server(db(), c.entry);
    ASSERT_FALSE(applied.ok()) << c.entry.id;
    EXPECT_EQ(applied.error(), c.message);
  }
  EXPECT_EQ(raw().scalar("SELECT group_concat(id) FROM entries"), "main");
  // A broken constraint concerns one entry only and must not mark the whole store as unavailable.
  EXPECT_FALSE(db().unavailable());
}

TEST_F(Entries, AnyTextIsStoredAsIs) {
  Entry odd;
  odd.id = "x'); DELETE FROM entries; --";
  // Neither a negative duration nor an empty project or day is turned down: NOT NULL columns
  // accept empty strings.
  odd.seconds = -5;
  save_ok(odd);
  const Entry row = stored(odd.id);
  EXPECT_EQ(row.project_id, "");
  EXPECT_EQ(row.spent_on, "");
  EXPECT_EQ(row.seconds, -5);
}

TEST_F(Entries, AStoredValueOfTheWrongTypeFailsTheReadNamingTheColumn) {
  save_ok(entry("a"));
  // SQLite keeps text in an INTEGER column when it cannot be turned into a number, so the wrong
  // type really is stored. exec answers the error text, empty on success.
  ASSERT_EQ(raw().exec("UPDATE entries SET seconds = 'lots'"), "");
  auto rows = entries_for_day(db(), "2026-03-02");
  ASSERT_FALSE(rows.ok());
  // The index counts from 0 in column order: id is 0, spent_on 7 and seconds 8. A column put
  // before seconds would change this message.
  EXPECT_EQ(rows.error(), "column seconds (index 8) holds text, expected an integer");
}

TEST_F(Entries, SyncCursorIsOpaqueText) {
  EXPECT_EQ(sync_cursor(db()).value(), std::nullopt);
  ASSERT_TRUE(set_sync_cursor(db(), "1767225600").ok());
  EXPECT_EQ(sync_cursor(db()).value(), std::optional<std::string>("1767225600"));
  // Pins where the value lives and that the digits are kept as given.
  EXPECT_EQ(raw().scalar("SELECT value FROM meta WHERE key = 'cursor'"), "1767225600");
}

TEST_F(Entries, EveryCommandAnswersUnavailableOnceMarked) {
  // Must come before poison(), as no save goes through afterwards.
  save_ok(entry("a"));
  poison();
  // Has a new id, so a write that slipped past the mark would raise the final count from 1 to 2.
  const Entry e = entry("b");
  const std::vector<std::pair<const char*, std::string>> answers = {
      {"entry_save", entry_save(db(), e).error()},
      {"entry_synced", entry_synced(db(), "a", "s", 1, 0).error()},
      {"entry_conflict", entry_conflict(db(), "a", "m").error()},
      {"entry_apply_server", entry_apply_server(db(), e).error()},
      {"entries_outbox", entries_outbox(db(), 50).error()},
      {"entries_for_day", entries_for_day(db(), "2026-03-02").error()},
      {"entries_running", entries_running(db()).error()},
      {"entry_running", entry_running(db()).error()},
      {"entry_last_ended", entry_last_ended(db()).error()},
      {"entries_conflicted", entries_conflicted(db()).error()},
      {"sync_cursor", sync_cursor(db()).error()},
      {"set_sync_cursor", set_sync_cursor(db(), "1").error()},
  };
  for (const auto& [name, error] : answers) EXPECT_EQ(error, kUnavailable) << name;
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM entries"), "1");
}

TEST(EntryJson, ObjectsAndArraysWithDefaultsAndTheReadersRefusals) {
  struct Case {
    const char* input;
    const char* refusal;  // null when the entry is read
  };
  // An array is read by position: spent_on is the eighth element, so eight are enough, seven are
  // refused, and more than twenty are refused as well. In an object an unknown key such as x is
  // ignored and null is accepted for an optional field, but not for id. 18446744073709551615 is
  // 2^64 - 1, which does not fit a signed 64-bit integer.
  const Case cases[] = {
      {R"({"id":"a","project_id":"p","spent_on":"d"})", nullptr},
      {R"({"id":"a","project_id":"p","spent_on":"d","server_id":null,"started_at":null,"x":1})", nullptr},
      {R"(["a",null,"","p",null,null,null,"d"])", nullptr},
      {R"({"project_id":"p","spent_on":"d"})", "missing field `id`"},
      {R"({"id":"a","spent_on":"d"})", "missing field `project_id`"},
      {R"({"id":"a","project_id":"p"})", "missing field `spent_on`"},
      {R"({"id":"a","project_id":"p","spent_on":"d","seconds":"5"})", "invalid type: string \"5\", expected i64"},
      {R"({"id":"a","project_id":"p","spent_on":"d","seconds":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"a","project_id":"p","spent_on":"d","seconds":18446744073709551615})",
       "invalid value: integer `18446744073709551615`, expected i64"},
      {R"({"id":null,"project_id":"p","spent_on":"d"})", "invalid type: null, expected a string"},
      {R"({"id":7,"project_id":"p","spent_on":"d"})", "invalid type: integer `7`, expected a string"},
      {R"({"id":"a","project_id":"p","spent_on":"d","task_id":true})", "invalid type: boolean `true`, expected a string"},
      {R"(["a",null,"","p",null,null,null])", "invalid length 7, expected struct Entry with 20 elements"},
      {R"(["a",null,"","p",null,null,null,"d",0,"",1,null,null,0,0,1,null,0,0,0,"extra"])",
       "invalid length 21, expected fewer elements in array"},
      {R"("a")", "invalid type: string \"a\", expected struct Entry"},
      {R"(null)", "invalid type: null, expected struct Entry"},
      {R"(12)", "invalid type: integer `12`, expected struct Entry"},
  };
  for (const auto& c : cases) {
    // The inputs are all valid JSON, so the refusals come from the entry reader and not from the
    // parser.
    auto read = entry_from_json(Json::parse(c.input));
    if (!c.refusal) {
      ASSERT_TRUE(read.ok()) << c.input << ": " << read.error();
      EXPECT_EQ(read->id, "a");
      // None of the accepted inputs gives these fields, so the values are the reader's defaults,
      // the same for objects and arrays.
      EXPECT_EQ(read->billable, 1);
      EXPECT_EQ(read->seconds, 0);
      EXPECT_EQ(read->dirty, 1);
      EXPECT_EQ(read->started_at, std::nullopt);
    } else {
      ASSERT_FALSE(read.ok()) << c.input;
      EXPECT_EQ(read.error(), c.refusal) << c.input;
    }
  }
}

TEST_F(Entries, AMinimalObjectIsStoredWithTheDefaults) {
  // The bookkeeping values in the input are there to be overruled: a first save stores dirty 1, no
  // conflict and rev 0 whatever the JSON said.
  auto read = entry_from_json(Json::parse(R"({"id":"a","project_id":"p","spent_on":"2026-03-02",
      "dirty":0,"conflict":"keep me","rev":12})"));
  ASSERT_TRUE(read.ok()) << read.error();
  save_ok(*read);
  const Entry row = stored("a");
  EXPECT_EQ(row.billable, 1);
  EXPECT_EQ(row.seconds, 0);
  EXPECT_EQ(row.notes, "");
  EXPECT_EQ(row.user_id, "");
  EXPECT_EQ(row.started_at, std::nullopt);
  EXPECT_EQ(row.ended_at, std::nullopt);
  EXPECT_EQ(row.dirty, 1);
  EXPECT_EQ(row.conflict, std::nullopt);
  EXPECT_EQ(row.rev, 0);
}

TEST(EntryJson, WritesAllTwentyKeysInOrderWithNullForNone) {
  Entry e = entry("a");
  e.started_at = 5;
  const auto written = to_json(e);
  std::vector<std::string> keys;
  // The order matters here. A plain nlohmann::json object sorts its keys by name, so to_json has
  // to return a type that keeps the order of insertion.
  for (const auto& item : written.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "server_id", "user_id", "project_id", "activity_id",
                                            "task_id", "ticket_id", "spent_on", "seconds", "notes",
                                            "billable", "started_at", "ended_at", "parallel", "locked",
                                            "dirty", "conflict", "updated_at", "deleted", "rev"}));
  // An empty field is written as null and not left out, so the object has the same twenty keys for
  // each entry.
  EXPECT_TRUE(written["server_id"].is_null());
  EXPECT_EQ(written["started_at"], 5);
  // What the store writes, it reads back unchanged.
  EXPECT_EQ(entry_from_json(Json::parse(written.dump())).value(), e);
}

}  // namespace
}  // namespace tt::db
