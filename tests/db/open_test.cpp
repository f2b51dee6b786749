// Opening the store: folders, schema, migrations of older files, and two processes opening at once.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <chrono>
#include <functional>
#include <thread>

#include "src/db/store.h"
#include "tests/db/sqlite_helpers.h"
#include "tests/db/temp_folder.h"

namespace tt::db {
namespace {

using testing::RawConnection;
using testing::TempFolder;

// Opens store files in fresh temporary folders and checks the outcome through a second, plain
// SQLite connection, which sees the file without the store's own code in between. The early tests
// cover new, current, older and unusable files. The later ones let the plain connection act as
// another process, which either holds a write transaction during the open or steps in at a chosen
// moment through a wrapped VFS. Tests that need the schema steps to run on a finished file first
// reset its stamp.
std::string object_names(RawConnection& raw) {
  return raw.scalar(
      "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
      "WHERE name NOT LIKE 'sqlite_%' ORDER BY name)");
}

// Must stay sorted by name, because it is compared as one string with a sorted query. A new table
// or index goes in at its sorted place; SQLite's own sqlite_ objects are filtered out.
constexpr const char* kAllObjects =
    "activity,activity_blocked,activity_learn,cache,entries,idx_activity_length,idx_activity_span,idx_local_conflict,"
    "idx_local_day,idx_local_outbox,idx_local_running,idx_screenshots_taken,meta,screenshots,"
    "tracker_rules";

TEST(Open, CreatesMissingFoldersPrivatelyWithEveryTableAndIndex) {
  TempFolder temp;
  const auto file = temp / "a" / "b" / "time.sqlite";
  auto opened = open(file);
  ASSERT_TRUE(opened.ok()) << opened.error();

  // Two levels are missing, so this also checks the folder in between and not only the last one.
  // The mask 0777 drops the file type bits from st_mode.
  for (const auto& folder : {temp / "a", temp / "a" / "b"}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  RawConnection raw(file);
  EXPECT_EQ(object_names(raw), kAllObjects);
}

TEST(Open, KeepsTheModeOfAnExistingFolder) {
  TempFolder temp;
  ::chmod(temp.path().c_str(), 0755);
  // The temporary folder itself is the parent of the file, so the open finds it already there with
  // mode 0755 and has no folder to make.
  ASSERT_TRUE(open(temp / "time.sqlite").ok());
  struct stat info {};
  ::stat(temp.path().c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(Open, ReopeningACurrentFileKeepsRowsAndSchema) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  {
    auto first = open(file);
    ASSERT_TRUE(first.ok()) << first.error();
    // A marker row: it shows after each reopening that the data was kept and the file was not made
    // anew.
    ASSERT_TRUE(meta_set(*first, "k", "v").ok());
  }
  RawConnection raw(file);
  const std::string schema = raw.scalar("SELECT group_concat(sql, ';') FROM sqlite_master");
  // SQLite raises this counter with each schema change. Comparing the SQL text alone would miss an
  // index that was dropped and created again with the same definition.
  const std::string version = raw.scalar("PRAGMA schema_version");
  for (int i = 0; i < 2; ++i) {
    auto again = open(file);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(meta_get(*again, "k").value(), std::optional<std::string>("v"));
  }
  EXPECT_EQ(raw.scalar("SELECT group_concat(sql, ';') FROM sqlite_master"), schema);
  // The running index already had its definition: nothing was rebuilt.
  EXPECT_EQ(raw.scalar("PRAGMA schema_version"), version);
}

TEST(Open, AddsParallelAndRevToAnOlderFileAndRebuildsTheRunningIndex) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  {
    RawConnection old(file);
    // This table has no parallel and rev columns, and its running index lacks the condition on
    // parallel. The file sets no user_version, which SQLite then reports as 0. The connection
    // closes at the end of the block, before the store opens the file.
    ASSERT_EQ(old.exec(R"(
      CREATE TABLE entries (id TEXT PRIMARY KEY, server_id TEXT, user_id TEXT NOT NULL DEFAULT '',
        project_id TEXT NOT NULL, activity_id TEXT, task_id TEXT, ticket_id TEXT,
        spent_on TEXT NOT NULL, seconds INTEGER NOT NULL DEFAULT 0, notes TEXT NOT NULL DEFAULT '',
        billable INTEGER NOT NULL DEFAULT 1, started_at INTEGER, ended_at INTEGER,
        locked INTEGER NOT NULL DEFAULT 0, dirty INTEGER NOT NULL DEFAULT 1, conflict TEXT,
        updated_at INTEGER NOT NULL DEFAULT 0, deleted INTEGER NOT NULL DEFAULT 0);
      CREATE UNIQUE INDEX idx_local_running ON entries (user_id)
        WHERE started_at IS NOT NULL AND ended_at IS NULL AND deleted = 0;
      INSERT INTO entries (id, project_id, spent_on, started_at) VALUES ('a', 'p', '2026-01-02', 5);
      INSERT INTO entries (id, project_id, spent_on, seconds) VALUES ('b', 'p', '2026-01-02', 60);
    )"),
              "");
  }
  auto opened = open(file);
  ASSERT_TRUE(opened.ok()) << opened.error();

  RawConnection raw(file);
  // Rows that were there before the columns get 0 for both: a running entry from an older file
  // counts as primary, and its rev starts from the beginning.
  EXPECT_EQ(raw.scalar("SELECT group_concat(id || ':' || parallel || ':' || rev) FROM entries"),
            "a:0:0,b:0:0");
  // The old index has the same name, so checking that it exists would prove nothing; only its SQL
  // shows that it was replaced.
  EXPECT_NE(raw.scalar("SELECT sql FROM sqlite_master WHERE name = 'idx_local_running'")
                .find("parallel = 0"),
            std::string::npos);
  EXPECT_EQ(object_names(raw), kAllObjects);
}

TEST(Open, RefusesAFileWithTwoRunningPrimaryEntriesOfOneUser) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  ASSERT_TRUE(open(file).ok());
  {
    RawConnection raw(file);
    // The index has to go first, or the second insert would be refused. Both rows take the default
    // user and parallel 0, so they clash as soon as the index is built again. The stamp is not
    // reset here, yet the open is expected to fail on the index, so it must restore a missing one
    // in such a file too.
    ASSERT_EQ(raw.exec(R"(
      DROP INDEX idx_local_running;
      INSERT INTO entries (id, project_id, spent_on, started_at) VALUES ('a', 'p', 'd', 1);
      INSERT INTO entries (id, project_id, spent_on, started_at) VALUES ('b', 'p', 'd', 2);
    )"),
              "");
  }
  auto opened = open(file);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "UNIQUE constraint failed: entries.user_id");
  // The failed open left the file as it was.
  RawConnection raw(file);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM entries"), "2");
}

TEST(Open, AnswersTheOperatingSystemsTextWhenAFolderCannotBeMade) {
  TempFolder temp;
  // A plain file stands where a folder is needed, so making the inner folder fails with ENOTDIR,
  // number 20. The unnamed stream closes at the end of the statement, so the file is complete
  // before the open.
  std::ofstream(temp / "plain-file") << "x";
  auto opened = open(temp / "plain-file" / "inner" / "time.sqlite");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "Not a directory (os error 20)");
}

TEST(Open, AnswersSqlitesTextForAFileThatIsNoDatabase) {
  TempFolder temp;
  // The file needs real content: SQLite takes an empty file for a new database and would open it
  // without complaint.
  std::ofstream(temp / "time.sqlite") << std::string(4096, 'x');
  auto opened = open(temp / "time.sqlite");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "file is not a database");
}

// A file as a build before the schema stamp left it: every open runs the schema steps.
constexpr const char* kUnstamp = "PRAGMA user_version = 0";

// A file whose schema steps have all run opens without the write transaction they take, so it does
// not wait for another connection's write.
TEST(Open, ACurrentFileOpensWhileAnotherConnectionWrites) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  ASSERT_TRUE(open(file).ok());
  RawConnection host(file);
  // Takes the write lock at once and keeps it until the COMMIT at the end of the test, so an open
  // that needed to write would run into its busy timeout.
  ASSERT_EQ(host.exec("BEGIN IMMEDIATE; INSERT INTO meta (key, value) VALUES ('k', 'v')"), "");
  const auto started = std::chrono::steady_clock::now();
  auto opened = open(file);
  EXPECT_TRUE(opened.ok()) << opened.error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));  // the busy timeout is 5 s
  ASSERT_EQ(host.exec("COMMIT"), "");
}

// A VFS over the default one that calls a hook once, the first time the store's connection
// drops its lock after having committed a write: the moment another process could step in.
class AfterFirstCommit {
 public:
  // Registers itself as the default VFS, so the store's open picks it up without being told.
  // Connections that are already open keep the VFS they started with. The state is static, so only
  // one object may exist at a time.
  explicit AfterFirstCommit(std::function<void()> hook) {
    hook_ = std::move(hook);
    fired_ = false;
    real_ = sqlite3_vfs_find("unix");
    // Starts as a copy, so calls such as deleting or looking up files still go to the real
    // functions; only opening is replaced.
    vfs_ = *real_;
    vfs_.zName = "tt-after-first-commit";
    // SQLite allocates this many bytes for each file it opens: the wrapper's own part first and
    // the real file's part right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &AfterFirstCommit::open_file;
    // Cleared so that the first file opened builds the method table again.
    methods_ = {};
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~AfterFirstCommit() {
    // The real VFS becomes the default again before the wrapper is taken out, so there is a
    // default at each moment.
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
  }
  bool fired() const { return fired_; }

 private:
  // The base must stay the first member: SQLite holds only a pointer to it, and of() casts that
  // pointer back to the whole structure.
  struct File {
    sqlite3_file base;
    int level;
    // Set once an exclusive lock was granted and never reset, so it tells a file that was written
    // from one that was only read.
    bool wrote;
    // The real file starts directly behind this structure, in the extra room asked for through
    // szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  static int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    File* file = of(f);
    file->level = SQLITE_LOCK_NONE;
    file->wrote = false;
    const int rc = real_->xOpen(real_, name, file->real(), flags, out);
    if (rc != SQLITE_OK) {
      // A null method table tells SQLite that nothing was opened, so it will not call xClose on
      // this file.
      file->base.pMethods = nullptr;
      return rc;
    }
    // The table is shared by all wrapped files and built once, from the first file that opens; an
    // empty xClose means it has not been built yet.
    if (!methods_.xClose) {
      // The copy brings along the version number, which tells SQLite which methods exist. Each
      // method is then replaced by one that passes on the real file, because a copied function
      // would get the wrapper and read it as its own structure. The calls go through the table of
      // the file at hand, so files with different real tables work too.
      methods_ = *file->real()->pMethods;
      methods_.xClose = [](sqlite3_file* f) { return of(f)->real()->pMethods->xClose(of(f)->real()); };
      methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return of(f)->real()->pMethods->xRead(of(f)->real(), b, n, o);
      };
      methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return of(f)->real()->pMethods->xWrite(of(f)->real(), b, n, o);
      };
      methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
        return of(f)->real()->pMethods->xTruncate(of(f)->real(), n);
      };
      methods_.xSync = [](sqlite3_file* f, int flags) {
        return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
      };
      methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
        return of(f)->real()->pMethods->xFileSize(of(f)->real(), n);
      };
      methods_.xLock = [](sqlite3_file* f, int level) {
        const int rc = of(f)->real()->pMethods->xLock(of(f)->real(), level);
        if (rc == SQLITE_OK) {
          of(f)->level = level;
          // With a rollback journal SQLite needs the exclusive lock before it changes the database
          // file, so the lock serves as the sign of a write.
          if (level == SQLITE_LOCK_EXCLUSIVE) of(f)->wrote = true;
        }
        return rc;
      };
      methods_.xUnlock = [](sqlite3_file* f, int level) {
        // The real unlock comes first: the hook writes through another connection, which could not
        // get its lock while this one still held it.
        const int rc = of(f)->real()->pMethods->xUnlock(of(f)->real(), level);
        of(f)->level = level;
        // Waits for a full release after a write. Dropping to a shared lock, or releasing after a
        // mere read, does not count.
        if (rc == SQLITE_OK && level == SQLITE_LOCK_NONE && of(f)->wrote && !fired_) {
          // Set before the hook is called, so an unlock reached while the hook runs cannot start
          // it again.
          fired_ = true;
          hook_();
        }
        return rc;
      };
      methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
      };
      methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
      };
      methods_.xSectorSize = [](sqlite3_file* f) {
        return of(f)->real()->pMethods->xSectorSize(of(f)->real());
      };
      methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
        return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
      };
      methods_.xShmMap = [](sqlite3_file* f, int i, int n, int e, void volatile** p) {
        return of(f)->real()->pMethods->xShmMap(of(f)->real(), i, n, e, p);
      };
      methods_.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
        return of(f)->real()->pMethods->xShmLock(of(f)->real(), o, n, fl);
      };
      methods_.xShmBarrier = [](sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); };
      methods_.xShmUnmap = [](sqlite3_file* f, int d) {
        return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), d);
      };
      methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return of(f)->real()->pMethods->xFetch(of(f)->real(), o, n, p);
      };
      methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return of(f)->real()->pMethods->xUnfetch(of(f)->real(), o, p);
      };
    }
    // The methods are attached only after the real open succeeded, since from here on SQLite uses
    // the file through them.
    file->base.pMethods = &methods_;
    return SQLITE_OK;
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods methods_{};
  // Static because SQLite's callbacks are plain function pointers: xUnlock is handed only the file
  // and has no way to reach an object.
  static inline std::function<void()> hook_;
  static inline bool fired_ = false;
};

// The browser's host process opens the same file while the application does. In the moment
// after the application's open first commits, the host drops and recreates the running index
// and tries to save a second running primary entry: the application's open must still succeed
// and the file must never hold two running primary entries.
TEST(Open, AnotherProcessSteppingInAfterTheFirstCommitCannotBreakTheOpen) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  ASSERT_TRUE(open(file).ok());
  // Opened before the wrapper is registered, so the host's own commits go through the normal VFS
  // and do not set off the hook.
  RawConnection host(file);
  // Without this the open would find a finished file, commit no schema steps, and leave no first
  // commit to step in after.
  ASSERT_EQ(host.exec(kUnstamp), "");
  ASSERT_EQ(host.exec("INSERT INTO entries (id, project_id, spent_on, started_at) "
                      "VALUES ('first', 'p', 'd', 1)"),
            "");

  std::string second_insert;
  std::string host_drop;
  std::string host_create;
  {
    AfterFirstCommit interleave([&] {
      // The insert is tried before the drop, while the file is just as the open's first commit
      // left it. It is refused only if that commit already holds the unique index; an open that
      // dropped the index in one transaction and created it in a later one would let the second
      // entry in.
      second_insert = host.exec(
          "INSERT INTO entries (id, project_id, spent_on, started_at) VALUES ('second', 'p', 'd', 2)");
      // Repeats the schema steps of a second process in the middle of the open. Both must succeed,
      // and the open must then cope with an index that was made anew under it.
      host_drop = host.exec("DROP INDEX IF EXISTS idx_local_running");
      host_create = host.exec(
          "CREATE UNIQUE INDEX idx_local_running ON entries (user_id) WHERE started_at IS NOT NULL "
          "AND ended_at IS NULL AND deleted = 0 AND parallel = 0");
    });
    // Declared after the wrapper, so the connection closes before the wrapper is unregistered.
    auto opened = open(file);
    // Makes sure the hook really ran; otherwise the test would say nothing about stepping in.
    ASSERT_TRUE(interleave.fired());
    EXPECT_TRUE(opened.ok()) << opened.error();
  }
  EXPECT_EQ(second_insert, "UNIQUE constraint failed: entries.user_id");
  EXPECT_EQ(host_drop, "");
  EXPECT_EQ(host_create, "");
  EXPECT_EQ(host.scalar("SELECT group_concat(id) FROM entries"), "first");
}

// Each open waits for the other's schema steps instead of failing halfway.
TEST(Open, WaitsForAnotherConnectionsWriteAndThenSucceeds) {
  TempFolder temp;
  const auto file = temp / "time.sqlite";
  ASSERT_TRUE(open(file).ok());
  RawConnection host(file);
  ASSERT_EQ(host.exec(kUnstamp), "");
  // Leaves the index dropped inside an unfinished transaction. The opener must neither fail on the
  // lock nor act on this half-done state.
  ASSERT_EQ(host.exec("BEGIN IMMEDIATE; DROP INDEX idx_local_running"), "");
  // Only a starting value, which the thread overwrites. If the open never ran, the test would fail
  // with this text.
  Result<Connection> opened = fail("not run");
  std::thread opener([&] { opened = open(file); });
  // The opener is now waiting on the busy timeout; finish the host's steps.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Creates the index in the same transaction that dropped it, so other connections never see the
  // file without it. The COMMIT releases the lock long before the opener's busy timeout is over.
  ASSERT_EQ(host.exec("CREATE UNIQUE INDEX idx_local_running ON entries (user_id) WHERE "
                      "started_at IS NOT NULL AND ended_at IS NULL AND deleted = 0 AND parallel = 0;"
                      "COMMIT"),
            "");
  // Must come before the result is read, since the thread writes to it without any other
  // synchronisation.
  opener.join();
  EXPECT_TRUE(opened.ok()) << opened.error();
}

}  // namespace
}  // namespace tt::db
