// Tracking rules and the picker cache.

#include <gtest/gtest.h>

#include "src/db/rules.h"
#include "tests/db/store_fixture.h"

namespace tt::db {
namespace {

using Json = nlohmann::json;

// Sets only id, term, project_id and position. The other members keep TrackerRule's own defaults,
// and a test then overrides just the ones it is about.
TrackerRule rule(const std::string& id, std::int64_t position) {
  TrackerRule r;
  r.id = id;
  r.term = "term " + id;
  r.project_id = "p";
  r.position = position;
  return r;
}

class Rules : public testing::StoreTest {
 protected:
  // A failed read is recorded by the EXPECT and then becomes an empty list, so a test that expects
  // no rules still fails when the table cannot be read.
  std::vector<std::string> rule_ids() {
    auto rules = tracker_rules(db());
    EXPECT_TRUE(rules.ok()) << rules.error();
    std::vector<std::string> ids;
    for (const auto& r : rules.value_or(std::vector<TrackerRule>{})) ids.push_back(r.id);
    return ids;
  }
  // Joins each row as id=label in the order cache_get answers. The sub text is left out, so a
  // comparison through this helper says nothing about it.
  std::vector<std::string> labels(const std::string& kind) {
    auto rows = cache_get(db(), kind);
    EXPECT_TRUE(rows.ok()) << rows.error();
    std::vector<std::string> out;
    for (const auto& row : rows.value_or(std::vector<CacheRow>{})) out.push_back(row.id + "=" + row.label);
    return out;
  }
};

using Texts = std::vector<std::string>;

// Rules c and a share position 1 and c is saved first, yet a comes back before c: the id breaks
// the tie, not the order of saving.
TEST_F(Rules, OrderedByPositionThenIdAndReplacedWhole) {
  for (const auto& r : {rule("c", 1), rule("b", 0), rule("a", 1)}) ASSERT_TRUE(tracker_rule_save(db(), r).ok());
  EXPECT_EQ(rule_ids(), (Texts{"b", "a", "c"}));

  // Saving under the existing id a must replace each column, which the comparison of the whole
  // struct checks. Position -1 sorts before b at 0, so the changed rule is the one front()
  // returns. The task stays unset because the table refuses a task together with a ticket.
  TrackerRule changed{"a", "new term", "words", "p9", "act", std::nullopt, "tk", "notes", 1, 0, 0, -1};
  ASSERT_TRUE(tracker_rule_save(db(), changed).ok());
  auto rules = tracker_rules(db()).value();
  EXPECT_EQ(rules.front(), changed);
  EXPECT_EQ(rule_ids(), (Texts{"a", "b", "c"}));

  ASSERT_TRUE(tracker_rule_delete(db(), "b").ok());
  // Deleting an id that has no row counts as success, so callers need not check first.
  ASSERT_TRUE(tracker_rule_delete(db(), "unknown").ok());
  EXPECT_EQ(rule_ids(), (Texts{"a", "c"}));
}

// Both refusals come from CHECK constraints in the table itself, and SQLite's message reaches the
// caller unchanged. Rewording or reordering a constraint in the schema therefore changes the text
// expected here.
TEST_F(Rules, TableRefusesUnknownModesAndTaskWithTicket) {
  TrackerRule mode = rule("m", 0);
  mode.match_mode = "regex";
  TrackerRule both = rule("t", 0);
  both.task_id = "t";
  both.ticket_id = "k";
  EXPECT_EQ(tracker_rule_save(db(), mode).error(), "CHECK constraint failed: match_mode IN ('phrase', 'words')");
  EXPECT_EQ(tracker_rule_save(db(), both).error(), "CHECK constraint failed: task_id IS NULL OR ticket_id IS NULL");
  // A refused save leaves no row behind.
  EXPECT_EQ(rule_ids(), Texts{});
}

TEST(TrackerRuleJson, DefaultsForMissingKeysAndTheReadersRefusals) {
  // The unknown key x is skipped whatever its value, and only id, term and project_id are given.
  // The rest falls back to phrase matching, an empty description, when_running 0, auto_start 1,
  // enabled 1 and position 0.
  auto minimal = tracker_rule_from_json(Json::parse(R"({"id":"r","term":"docs","project_id":"p","x":[]})"));
  ASSERT_TRUE(minimal.ok()) << minimal.error();
  EXPECT_EQ(*minimal, (TrackerRule{"r", "docs", "phrase", "p", std::nullopt, std::nullopt, std::nullopt, "", 0, 1, 1, 0}));
  // A rule may also come as an array, whose twelve values stand in the same order as the keys in
  // the dump below.
  auto positional = tracker_rule_from_json(Json::parse(R"(["r","docs","words","p",null,null,null,"d",1,0,0,3])"));
  ASSERT_TRUE(positional.ok()) << positional.error();
  EXPECT_EQ(positional->position, 3);
  // Keys come out in field order, not in the alphabetical order a plain nlohmann::json dumps, and
  // unset ids are written as null instead of being dropped.
  EXPECT_EQ(to_json(*positional).dump(),
            R"({"id":"r","term":"docs","match_mode":"words","project_id":"p","activity_id":null,"task_id":null,)"
            R"("ticket_id":null,"description":"d","when_running":1,"auto_start":0,"enabled":0,"position":3})");

  struct Case {
    const char* input;
    const char* refusal;
  };
  // An array that is too short and one that is too long get different texts, a string is not
  // converted to a number, and an empty object is refused for id, the first of its missing fields.
  const Case cases[] = {
      {R"({"id":"r","project_id":"p"})", "missing field `term`"},
      {R"(["r","docs","phrase"])", "invalid length 3, expected struct TrackerRule with 12 elements"},
      {R"(["r","docs","phrase","p",null,null,null,"",0,1,1,0,9])", "invalid length 13, expected fewer elements in array"},
      {R"({"id":"r","term":"docs","project_id":"p","enabled":"yes"})", "invalid type: string \"yes\", expected i64"},
      {R"({})", "missing field `id`"},
      {R"(3.5)", "invalid type: floating point `3.5`, expected struct TrackerRule"},
  };
  for (const auto& c : cases) EXPECT_EQ(tracker_rule_from_json(Json::parse(c.input)).error(), c.refusal) << c.input;
}

// Ids 1, 2, 3 come back as 2, 3, 1, so the label decides the order rather than the id or the order
// of the list.
TEST_F(Rules, CachePutReplacesOneKindAndReadsByLabel) {
  EXPECT_EQ(labels("project"), Texts{});
  ASSERT_TRUE(cache_put(db(), "project", {{"1", "beta", ""}, {"2", "Alpha", "Co"}, {"3", "alpha", ""}}).ok());
  ASSERT_TRUE(cache_put(db(), "task", {{"t1", "Write", "#1"}}).ok());
  EXPECT_EQ(labels("project"), (Texts{"2=Alpha", "3=alpha", "1=beta"}));

  // A put stands for the full list of its kind: the three earlier projects go, while the row of
  // kind task stays.
  ASSERT_TRUE(cache_put(db(), "project", {{"9", "Only", ""}}).ok());
  EXPECT_EQ(labels("project"), Texts{"9=Only"});
  EXPECT_EQ(labels("task"), Texts{"t1=Write"});
  // An empty list is not skipped as nothing to do; it clears the kind.
  ASSERT_TRUE(cache_put(db(), "project", {}).ok());
  EXPECT_EQ(labels("project"), Texts{});
}

TEST_F(Rules, AFailingCachePutLeavesTheKindAsItWas) {
  ASSERT_TRUE(cache_put(db(), "activity", {{"a1", "Design", ""}}).ok());
  // The second a2 repeats the key made of kind and id, so the put fails partway through its own
  // list.
  Status duplicate = cache_put(db(), "activity", {{"a2", "Build", ""}, {"a2", "Again", ""}});
  EXPECT_EQ(duplicate.error(), "UNIQUE constraint failed: cache.kind, cache.id");
  // Neither the removal of a1 nor the first a2 row may survive the failure, so the replacement has
  // to be all or nothing.
  EXPECT_EQ(labels("activity"), Texts{"a1=Design"});
  // The connection is out of the failed transaction and goes on working.
  ASSERT_TRUE(cache_put(db(), "activity", {{"a3", "Test", ""}}).ok());
  EXPECT_EQ(labels("activity"), Texts{"a3=Test"});
  // Reads through a second connection, which sees only committed rows, and looks across all kinds.
  EXPECT_EQ(raw().scalar("SELECT group_concat(id) FROM cache"), "a3");
}

TEST(CacheRowJson, RowsAndListsWithTheReadersRefusals) {
  // Objects and arrays may be mixed in one list, and sub may be missing from either form, in which
  // case it becomes empty.
  auto rows = cache_rows_from_json(Json::parse(R"([{"id":"1","label":"A"},["2","B"],["3","C","#3"]])"));
  ASSERT_TRUE(rows.ok()) << rows.error();
  EXPECT_EQ(*rows, (std::vector<CacheRow>{{"1", "A", ""}, {"2", "B", ""}, {"3", "C", "#3"}}));
  EXPECT_EQ(to_json(*rows).dump(), R"([{"id":"1","label":"A","sub":""},{"id":"2","label":"B","sub":""},{"id":"3","label":"C","sub":"#3"}])");

  struct Case {
    const char* input;
    const char* refusal;
  };
  // One bad element refuses the whole list, even after a good one, and a single row that is not
  // wrapped in a list is refused too.
  const Case cases[] = {
      {R"([["1"]])", "invalid length 1, expected struct CacheRow with 3 elements"},
      {R"([["1","A","s","x"]])", "invalid length 4, expected fewer elements in array"},
      {R"([{"id":"1"}])", "missing field `label`"},
      {R"([{"id":"1","label":"A"},7])", "invalid type: integer `7`, expected struct CacheRow"},
      {R"({"id":"1","label":"A"})", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(cache_rows_from_json(Json::parse(c.input)).error(), c.refusal) << c.input;
}

TEST_F(Rules, EveryCommandAnswersUnavailableOnceMarked) {
  poison();
  // Each call runs while the list is built, after the mark is set. The pair holds a std::string,
  // so the texts outlive the temporary results they are taken from. Even a put of an empty list
  // must answer unavailable.
  const std::vector<std::pair<const char*, std::string>> answers = {
      {"tracker_rules", tracker_rules(db()).error()},
      {"tracker_rule_save", tracker_rule_save(db(), rule("a", 0)).error()},
      {"tracker_rule_delete", tracker_rule_delete(db(), "a").error()},
      {"cache_get", cache_get(db(), "project").error()},
      {"cache_put", cache_put(db(), "project", {}).error()},
  };
  for (const auto& [name, error] : answers) EXPECT_EQ(error, kUnavailable) << name;
}

}  // namespace
}  // namespace tt::db
