#include "platform/store/kv_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>

#include "platform/base/log.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Entries = std::map<std::string, KeyValueStore::Value, std::less<>>;

class KvStoreTest : public ::testing::Test {
public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("sky_store_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_ = dir_ / "progress.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What a fresh reader finds on disk right now.
  Entries on_disk() const {
    KeyValueStore reader;
    EXPECT_TRUE(reader.open(db_));
    return reader.entries();
  }

  // {coins 700, skin1} saved into the file, then the next run's save
  // {coins 900, skin2} and a kill: that commit is only in the write-ahead log.
  void save_then_leave_the_next_in_the_log() const {
    {
      KeyValueStore store;
      ASSERT_TRUE(store.open(db_));
      store.set_int("coins", 700);
      store.set_string("skin1", "Unlocked");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA wal_autocheckpoint=0;"
                           "INSERT OR REPLACE INTO progress VALUES ('coins', 'int', 900);"
                           "INSERT OR REPLACE INTO progress VALUES ('skin2', 'string', 'Unlocked');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const fs::path wal = fs::path(db_) += "-wal";
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);
  }

  void exec_sql(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  std::string read_file(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write_file(const fs::path& p, const std::string& bytes) const {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Files next to the database named "progress.db.damaged-YYYYMMDD-HHMMSS",
  // with "-N" after it when that name was taken.
  std::vector<fs::path> moved_aside() const {
    auto dated = [](std::string_view name) {
      constexpr std::string_view prefix = "progress.db.damaged-";
      if (!name.starts_with(prefix)) return false;
      name.remove_prefix(prefix.size());
      constexpr std::string_view shape = "dddddddd-dddddd";
      if (name.size() < shape.size()) return false;
      for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != '-') return false;
      name.remove_prefix(shape.size());
      if (name.empty()) return true;
      return name.size() > 1 && name[0] == '-' &&
             std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (dated(e.path().filename().string())) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path db_;
};

TEST_F(KvStoreTest, ReadsGiveTheFallbackWhenAbsentOrOfAnotherType) {
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  EXPECT_EQ(store.get_int("missing"), 0);
  EXPECT_EQ(store.get_int("missing", 7), 7);
  EXPECT_EQ(store.get_float("missing", 0.5f), 0.5f);
  EXPECT_EQ(store.get_string("missing", "Locked"), "Locked");
  EXPECT_FALSE(store.has_key("missing"));

  store.set_int("i", 3);
  store.set_float("f", 2.5f);
  store.set_string("s", "7");
  // No conversions: a value of another type reads as the caller's fallback.
  EXPECT_EQ(store.get_int("i", -1), 3);
  EXPECT_EQ(store.get_float("i", -1), -1);
  EXPECT_EQ(store.get_string("i", "x"), "x");
  EXPECT_EQ(store.get_int("f", -1), -1);
  EXPECT_EQ(store.get_float("f", -1), 2.5f);
  EXPECT_EQ(store.get_int("s", -1), -1);
  EXPECT_EQ(store.get_string("s"), "7");
  EXPECT_TRUE(store.has_key("f"));

  // Keys are case-sensitive.
  store.set_int("Coins", 500);
  EXPECT_EQ(store.get_int("coins"), 0);

  // A write replaces the type as well as the value.
  store.set_string("i", "now text");
  EXPECT_EQ(store.get_int("i", -1), -1);
  EXPECT_EQ(store.get_string("i"), "now text");

  std::vector<std::string> keys;
  for (const auto& [k, v] : store.entries()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"Coins", "f", "i", "s"}));
}

TEST_F(KvStoreTest, EveryTypeSurvivesCloseAndReopen) {
  const std::string quote_key = "it's\"; DROP TABLE progress;--";
  const std::string with_nul("a\0b", 3);
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    store.set_int("max", INT_MAX);
    store.set_int("min", INT_MIN);
    store.set_float("tenth", 0.1f);
    store.set_float("tiny", std::numeric_limits<float>::denorm_min());
    store.set_float("nan", std::numeric_limits<float>::quiet_NaN());
    store.set_string("unicode", "Жизнь 🕸️ 東京");
    store.set_string("ключ 🔑", "value under a unicode key");
    store.set_string(quote_key, "it's\"; DROP TABLE progress;--");
    store.set_string("empty", "");
    store.set_string("nul", with_nul);
    store.set_int("first", 1);
    store.set_string("first", "retyped");  // the last write wins, type included
    store.close();
    EXPECT_FALSE(store.is_open());
    EXPECT_EQ(store.get_int("max"), INT_MAX);  // still served from memory
  }
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  EXPECT_EQ(store.get_int("max"), INT_MAX);
  EXPECT_EQ(store.get_int("min"), INT_MIN);
  EXPECT_EQ(store.get_float("tenth"), 0.1f);
  EXPECT_EQ(store.get_float("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(std::isnan(store.get_float("nan")));
  EXPECT_EQ(store.get_string("unicode"), "Жизнь 🕸️ 東京");
  EXPECT_EQ(store.get_string("ключ 🔑"), "value under a unicode key");
  EXPECT_EQ(store.get_string(quote_key), "it's\"; DROP TABLE progress;--");
  EXPECT_TRUE(store.has_key("empty"));
  EXPECT_EQ(store.get_string("empty", "fallback"), "");
  EXPECT_EQ(store.get_string("nul"), with_nul);
  EXPECT_EQ(store.get_int("first", -1), -1);
  EXPECT_EQ(store.get_string("first"), "retyped");
  EXPECT_EQ(store.entries().size(), 11u);
}

TEST_F(KvStoreTest, DeletesAreSavedToo) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    store.set_int("a long key that does not fit a short string", 0);
    store.set_int("gone", 1);
    store.set_int("kept", 2);
    store.set_int("never saved", 3);
    store.save();
    store.delete_key("gone");
    store.delete_key("never saved");
    store.delete_key(store.entries().begin()->first);  // a key that views the entry itself
    EXPECT_FALSE(store.has_key("gone"));
    EXPECT_EQ(store.get_int("gone", -1), -1);
  }  // the destructor saves
  Entries disk = on_disk();
  EXPECT_EQ(disk, (Entries{{"kept", 2}}));
}

TEST_F(KvStoreTest, TickSavesOnceTheOldestWriteIsOldEnough) {
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  store.tick(10.0);  // nothing written: nothing to do
  store.set_int("coins", 200);
  store.tick(10.0);  // the frame that wrote it
  store.set_int("coins", 400);
  store.tick(10.5);
  store.tick(10.99);
  EXPECT_TRUE(on_disk().empty());
  store.tick(11.0);
  EXPECT_EQ(on_disk(), (Entries{{"coins", 400}}));

  // A later write starts a new wait; a custom delay is honoured.
  store.set_float("Volume", 0.25f);
  store.tick(20.0, 3.0);
  store.tick(22.9, 3.0);
  EXPECT_FALSE(on_disk().count("Volume"));
  store.tick(23.0, 3.0);
  EXPECT_EQ(on_disk().at("Volume"), KeyValueStore::Value(0.25f));
}

TEST_F(KvStoreTest, SaveWritesOnlyTheKeysThatChanged) {
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  store.set_int("a", 1);
  store.set_int("b", 1);
  store.save();
  // Another writer changes "a" behind the store's back; a save of "b" alone
  // must leave it as it is.
  exec_sql("UPDATE progress SET value = 99 WHERE key = 'a'");
  store.set_int("a", 1);  // same value: not a change
  store.set_int("b", 2);
  store.save();
  EXPECT_EQ(on_disk(), (Entries{{"a", 99}, {"b", 2}}));
}

TEST_F(KvStoreTest, MissingFoldersAreCreated) {
  db_ = dir_ / "a" / "b" / "progress.db";
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    store.set_int("lvl", 2);
  }
  EXPECT_EQ(on_disk(), (Entries{{"lvl", 2}}));
}

TEST_F(KvStoreTest, WithNowhereToWriteTheStoreWorksInMemory) {
  write_file(dir_ / "file", "not a folder");
  db_ = dir_ / "file" / "progress.db";
  LogCapture log;
  KeyValueStore store;
  EXPECT_FALSE(store.open(db_));
  EXPECT_FALSE(store.is_open());
  store.set_int("coins", 5);
  store.save();
  store.tick(0);
  store.tick(5);
  EXPECT_EQ(store.get_int("coins"), 5);
  ASSERT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_NE(log.text().find(db_.string()), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("memory only"), std::string::npos) << log.text();
}

// Each way a file can be unusable: written as it would be found on disk.
struct Damage {
  const char* name;
  void (*make)(KvStoreTest& t);
};

class KvStoreDamageTest : public KvStoreTest, public ::testing::WithParamInterface<Damage> {};

void random_bytes(KvStoreTest& self) {
  std::mt19937 rng(7);
  std::string bytes(5000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  self.write_file(self.db_, bytes);
  self.write_file(fs::path(self.db_) += "-wal", "a log that belongs to the damaged file");
}

void truncated_database(KvStoreTest& self) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(self.db_));
    for (int i = 0; i < 400; ++i) store.set_string("skin" + std::to_string(i), std::string(200, 'u'));
  }
  std::string whole = self.read_file(self.db_);
  ASSERT_GT(whole.size(), 40000u);
  self.write_file(self.db_, whole.substr(0, whole.size() / 2 + 100));
}

void foreign_database(KvStoreTest& self) {
  self.exec_sql("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

void wrong_columns(KvStoreTest& self) {
  self.exec_sql("CREATE TABLE progress (name TEXT, amount INTEGER); INSERT INTO progress VALUES ('coins', 5)");
}

TEST_P(KvStoreDamageTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  GetParam().make(*this);
  ASSERT_FALSE(HasFatalFailure());
  const std::string original = read_file(db_);
  const fs::path wal = fs::path(db_) += "-wal";
  const std::string original_wal = fs::exists(wal) ? read_file(wal) : "";

  LogCapture log;
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    EXPECT_TRUE(store.is_open());
    EXPECT_TRUE(store.entries().empty());
    store.set_int("coins", 200);
  }

  // Nothing the player had is destroyed: the old bytes sit under a dated name.
  std::vector<fs::path> aside = moved_aside();
  ASSERT_EQ(aside.size(), 1u) << log.text();
  EXPECT_EQ(read_file(aside[0]), original);
  if (!original_wal.empty()) {
    EXPECT_EQ(read_file(fs::path(aside[0]) += "-wal"), original_wal);
  }

  ASSERT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_EQ(log.text().rfind("Progress database " + db_.string() + " is damaged (", 0), 0u) << log.text();
  EXPECT_NE(log.text().find("moved it aside to " + aside[0].string() + " and started with an empty store\n"),
            std::string::npos)
      << log.text();

  // The fresh database works and is quiet on the next open.
  log.clear();
  EXPECT_EQ(on_disk(), (Entries{{"coins", 200}}));
  EXPECT_EQ(log.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, KvStoreDamageTest,
                         ::testing::Values(Damage{"RandomBytes", random_bytes},
                                           Damage{"Truncated", truncated_database},
                                           Damage{"ForeignDatabase", foreign_database},
                                           Damage{"WrongColumns", wrong_columns}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvStoreTest, SecondDamageOnTheSameDayGetsItsOwnName) {
  for (int round = 0; round < 2; ++round) {
    write_file(db_, "garbage garbage garbage garbage garbage garbage garbage garbage garbage garbage " +
                        std::to_string(round));
    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
  }
  EXPECT_EQ(moved_aside().size(), 2u);
}

TEST_F(KvStoreTest, RowsOfAnUnexpectedTypeAreSkippedOneLineEach) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    store.set_int("good", 1);
  }
  exec_sql(
      "INSERT INTO progress VALUES ('text in int', 'int', 'abc');"
      "INSERT INTO progress VALUES ('int in float', 'float', 3);"
      "INSERT INTO progress VALUES ('too big', 'int', 10000000000);"
      "INSERT INTO progress VALUES ('odd type', 'bool', 1);");
  LogCapture log;
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  EXPECT_EQ(store.entries(), (Entries{{"good", 1}}));
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 4) << log.text();
  for (const char* key : {"text in int", "int in float", "too big", "odd type"})
    EXPECT_NE(log.text().find("skipped key \"" + std::string(key) + "\""), std::string::npos) << key;
  EXPECT_TRUE(moved_aside().empty());  // a bad row is not a damaged file

  // A write of that key replaces the bad row.
  store.set_int("text in int", 5);
  store.close();
  log.clear();
  EXPECT_EQ(on_disk().at("text in int"), KeyValueStore::Value(5));
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 3) << log.text();
}

TEST_F(KvStoreTest, ADatabaseHoldingOnlyThePhoneServicesTableIsOurs) {
  // The services may make the file first (their table, the consent answer) before any progress is written.
  exec_sql("CREATE TABLE sdk_state (sdk TEXT NOT NULL, key TEXT NOT NULL, value TEXT, PRIMARY KEY (sdk, key));"
           "INSERT INTO sdk_state VALUES ('consent', 'answer', 'obtained')");
  LogCapture log;
  {
    KeyValueStore store;
    ASSERT_TRUE(store.open(db_));
    EXPECT_TRUE(store.entries().empty());
    store.set_int("coins", 10);
  }
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(moved_aside().empty());
  EXPECT_EQ(on_disk(), (Entries{{"coins", 10}}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM sdk_state WHERE key = 'answer'", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "obtained") << "the consent answer is kept";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// A place where the saved file can be read but nothing can be written.
struct Unwritable {
  const char* what;
  bool (*make_unwritable)(const fs::path& dir, const fs::path& db);  // false: cannot be made here
};

TEST_F(KvStoreTest, ProgressInAPlaceThatCannotBeWrittenIsStillLoaded) {
  const Unwritable cases[] = {
      {"the journal cannot be made", [](const fs::path&, const fs::path& db) {
         fs::remove(fs::path(db) += "-wal");
         fs::remove(fs::path(db) += "-shm");
         fs::create_directory(fs::path(db) += "-wal");  // even root cannot write a file there
         return true;
       }},
      {"a read-only folder", [](const fs::path& dir, const fs::path&) {
         if (::geteuid() == 0) return false;  // permissions do not stop root
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       }},
  };
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      KeyValueStore store;
      ASSERT_TRUE(store.open(db_));
      store.set_int("coins", 700);
      store.set_string("skin1", "Unlocked");
    }
    if (!c.make_unwritable(dir_, db_)) continue;
    LogCapture log;
    {
      KeyValueStore store;
      EXPECT_FALSE(store.open(db_)) << "nothing can be saved";
      EXPECT_EQ(store.entries(), (Entries{{"coins", 700}, {"skin1", "Unlocked"}})) << log.text();
      store.set_int("coins", 900);  // play goes on in memory
      EXPECT_EQ(store.get_int("coins"), 900);
      store.save();
    }
    ASSERT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
    EXPECT_NE(log.text().find("saved progress is loaded, but new progress cannot be saved"), std::string::npos)
        << log.text();
    EXPECT_TRUE(moved_aside().empty()) << "a file that cannot be written is not damaged";
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove(fs::path(db_) += "-wal");
    EXPECT_EQ(on_disk(), (Entries{{"coins", 700}, {"skin1", "Unlocked"}})) << "the file is as it was";
  }
}

// A game killed after a save leaves that save in the write-ahead log only;
// if the folder then cannot be written, the log still holds the player's
// latest progress and must be read, and neither file may change.
TEST_F(KvStoreTest, TheLatestSavesInALeftoverLogAreLoadedWhereNothingCanBeWritten) {
  const Unwritable cases[] = {
      {"the log's index can only be read", [](const fs::path&, const fs::path& db) {
         fs::remove(fs::path(db) += "-shm");
         fs::create_directory(fs::path(db) += "-shm");  // even root cannot write a file there
         return true;
       }},
      {"the log's index cannot be opened at all", [](const fs::path& dir, const fs::path& db) {
         fs::remove(fs::path(db) += "-shm");
         fs::create_symlink(dir / "no-such-folder" / "index", fs::path(db) += "-shm");  // nor make this
         return true;
       }},
      {"a read-only folder without the log's index", [](const fs::path& dir, const fs::path& db) {
         if (::geteuid() == 0) return false;  // permissions do not stop root
         fs::remove(fs::path(db) += "-shm");
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       }},
      {"a read-only folder and files with the log's index", [](const fs::path& dir, const fs::path& db) {
         if (::geteuid() == 0) return false;
         for (const char* suffix : {"", "-wal", "-shm"}) fs::permissions(fs::path(db) += suffix, fs::perms::owner_read);
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         return true;
       }},
  };
  const fs::path wal = fs::path(db_) += "-wal";
  const Entries latest{{"coins", 900}, {"skin1", "Unlocked"}, {"skin2", "Unlocked"}};
  for (const Unwritable& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_NO_FATAL_FAILURE(save_then_leave_the_next_in_the_log());
    if (!c.make_unwritable(dir_, db_)) continue;
    const std::string db_bytes = read_file(db_), wal_bytes = read_file(wal);
    LogCapture log;
    {
      KeyValueStore store;
      EXPECT_FALSE(store.open(db_)) << "nothing can be saved";
      EXPECT_EQ(store.entries(), latest) << log.text();
      store.set_int("coins", 1000);  // play goes on in memory
      EXPECT_EQ(store.get_int("coins"), 1000);
      EXPECT_TRUE(store.close()) << "nothing to save to is not a failed save";
    }
    ASSERT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
    EXPECT_NE(log.text().find("saved progress is loaded, but new progress cannot be saved"), std::string::npos)
        << log.text();
    EXPECT_EQ(read_file(db_), db_bytes) << "the player's file is untouched";
    EXPECT_EQ(read_file(wal), wal_bytes) << "the player's log is untouched";
    EXPECT_TRUE(moved_aside().empty());
    fs::permissions(dir_, fs::perms::owner_all);
    for (const char* suffix : {"", "-wal"}) fs::permissions(fs::path(db_) += suffix, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(fs::path(db_) += "-shm");
    fs::remove(fs::path(db_) += "-shm");  // a symlink
    EXPECT_EQ(on_disk(), latest) << "once writable again, the same progress";
  }
}

// With no place for a private copy either, the file alone is read: the line
// says the log's saves were not, and the log is left for a later run.
TEST_F(KvStoreTest, WhereEvenACopyCannotBeMadeTheLineSaysTheLogWasNotRead) {
  ASSERT_NO_FATAL_FAILURE(save_then_leave_the_next_in_the_log());
  const fs::path wal = fs::path(db_) += "-wal";
  fs::remove(fs::path(db_) += "-shm");
  fs::create_symlink(dir_ / "no-such-folder" / "index", fs::path(db_) += "-shm");
  const std::string wal_bytes = read_file(wal);
  const char* tmp = std::getenv("TMPDIR");
  const std::string saved_tmp = tmp ? tmp : "";
  ::setenv("TMPDIR", (dir_ / "no-temporary-folder").c_str(), 1);
  LogCapture log;
  {
    KeyValueStore store;
    EXPECT_FALSE(store.open(db_));
    EXPECT_EQ(store.entries(), (Entries{{"coins", 700}, {"skin1", "Unlocked"}})) << "what the file alone holds";
  }
  if (tmp) ::setenv("TMPDIR", saved_tmp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_NE(log.text().find("saved progress is loaded, but new progress cannot be saved (its latest saves, in "),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("-wal, cannot be read here and are left untouched)"), std::string::npos) << log.text();
  EXPECT_EQ(read_file(wal), wal_bytes);
  fs::remove(fs::path(db_) += "-shm");
  EXPECT_EQ(on_disk(), (Entries{{"coins", 900}, {"skin1", "Unlocked"}, {"skin2", "Unlocked"}}))
      << "a later run where the log can be read gets them back";
}

TEST_F(KvStoreTest, AFailedSaveIsReportedAndTheWritesWaitForTheNextOne) {
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  store.set_int("coins", 1);
  ASSERT_TRUE(store.save());
  // Another connection holds the write lock: the save cannot go through.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  store.set_int("coins", 2);
  EXPECT_FALSE(store.save());
  EXPECT_FALSE(store.last_save_error().empty());
  EXPECT_FALSE(store.save()) << "still failing";
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << "said once: " << log.text();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(store.save());
  EXPECT_TRUE(store.last_save_error().empty());
  EXPECT_TRUE(store.close());
  EXPECT_EQ(on_disk(), (Entries{{"coins", 2}}));
}

// Another program holding the write lock while the game plays: every
// frame's tick tries its save without waiting for the lock (a wait would be
// a stalled frame), the writes stay pending, and once the lock is released
// the next tick saves all of them. The store counts each wait it makes for a
// lock: none may happen during play.
TEST_F(KvStoreTest, ALockHeldByAnotherProgramCostsFramesNoWaitAndLosesNothing) {
  KeyValueStore store;
  ASSERT_TRUE(store.open(db_));
  store.set_int("coins", 1);
  ASSERT_TRUE(store.save());
  const uint64_t waits_before = store.lock_waits();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  const double dt = 1.0 / 60;
  int frame = 0;
  for (; frame < 60 * 120; ++frame) {  // two minutes of play
    store.set_int("coins", frame);
    if (frame % 600 == 0) {
      EXPECT_FALSE(store.save()) << "a scene change's save does not wait either";
    }
    store.tick(frame * dt);
  }
  EXPECT_EQ(store.lock_waits(), waits_before) << "no frame waited for the lock";
  EXPECT_EQ(log.count("Progress database " + db_.string() + " could not be saved (database is locked); will retry"), 1)
      << log.text();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.set_string("after", "released");
  for (const int end = frame + 120; frame < end; ++frame) store.tick(frame * dt);
  EXPECT_EQ(on_disk(), (Entries{{"after", "released"}, {"coins", 60 * 120 - 1}})) << "saved by the ticks alone";
  EXPECT_TRUE(store.close());
}

// A lock held while the game starts, where even reading must wait for it (a
// rollback-journal writer): the run does not become memory-only for good.
// It plays on in memory, says once that progress is not being saved, opens
// the database when the lock is gone, and keeps both what was saved before
// and what this run wrote.
TEST_F(KvStoreTest, ADatabaseLockedAtOpenIsOpenedOnceFreeKeepingBothSidesWrites) {
  exec_sql("PRAGMA journal_mode=DELETE;"
           "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
           "INSERT INTO progress VALUES ('coins', 'int', 700), ('skin1', 'string', 'Unlocked');");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO progress VALUES ('Volume', 'float', 0.5)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  KeyValueStore store;
  EXPECT_FALSE(store.open(db_));
  EXPECT_TRUE(store.waiting_for_lock());
  EXPECT_EQ(log.count("Progress database " + db_.string() +
                      " is locked by another program (database is locked); progress is not being saved until it is free"),
            1)
      << log.text();
  const uint64_t waits_at_open = store.lock_waits();
  store.set_int("coins", 200);  // this run's value wins over the file's
  store.set_int("CurrentLevel", 1);
  double t = 0;
  for (int frame = 0; frame < 600; ++frame, t += 1.0 / 60) store.tick(t);
  EXPECT_TRUE(store.waiting_for_lock());
  EXPECT_EQ(store.lock_waits(), waits_at_open) << "retrying the open costs no frame a wait";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  for (int frame = 0; frame < 180; ++frame, t += 1.0 / 60) store.tick(t);
  EXPECT_FALSE(store.waiting_for_lock());
  EXPECT_TRUE(store.is_open());
  EXPECT_TRUE(log.contains("Progress database " + db_.string() + " is free again; progress is saved")) << log.text();
  EXPECT_EQ(store.get_string("skin1"), "Unlocked") << "the file's keys are read once it opens";
  EXPECT_EQ(store.entries(), on_disk());
  EXPECT_EQ(on_disk(), (Entries{{"CurrentLevel", 1}, {"Volume", 0.5f}, {"coins", 200}, {"skin1", "Unlocked"}}));
  EXPECT_TRUE(store.close());
}

// A FIFO (or a folder) named like the database or its companions is never
// opened: SQLite would block on it forever. One line, play in memory.
TEST_F(KvStoreTest, AFifoInPlaceOfTheDatabaseIsNeverOpened) {
  for (const char* name : {"progress.db", "progress.db-wal", "progress.db-journal"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(mkfifo((dir_ / name).c_str(), 0600), 0);
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.open(db_));
    EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
    EXPECT_NE(log.text().find("not a regular file); progress is kept in memory only"), std::string::npos) << log.text();
    store.set_int("coins", 5);
    EXPECT_EQ(store.get_int("coins"), 5);
  }
}

TEST_F(KvStoreTest, AddedCountersStopAtTheEndsOfTheIntRange) {
  const struct {
    std::optional<int> stored;  // absent when empty
    int amount, fallback, after;
  } cases[] = {
      {2147483600, 200, 0, INT_MAX},
      {INT_MAX, 1, 0, INT_MAX},
      {INT_MIN + 5, -10, 0, INT_MIN},
      {std::nullopt, 2, 1, 3},
      {40, -50, 0, -10},
  };
  KeyValueStore store;
  for (const auto& c : cases) {
    store.delete_key("n");
    if (c.stored) store.set_int("n", *c.stored);
    EXPECT_EQ(store.add_int("n", c.amount, c.fallback), c.after);
    EXPECT_EQ(store.get_int("n"), c.after);
  }
  EXPECT_EQ(saturating_add(INT_MAX - 999, 1000), INT_MAX);
}

}  // namespace
}  // namespace sky
