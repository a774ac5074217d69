#include "platform/store/kv_store.h"
#include "platform/store/data_folder.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/base/log.h"

namespace sky {

namespace {

using Entries = std::map<std::string, KeyValueStore::Value, std::less<>>;
namespace fs = std::filesystem;

// One row per key. The type column keeps int/float/string apart even where
// SQLite would happily convert, so a read never sees a value change kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM progress";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO progress (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM progress WHERE key = ?1";

// The phone services keep their state (the consent answer, the session count)
// in a table of their own in the same file.
constexpr std::string_view kCompanionTable = "sdk_state";

constexpr std::string_view kIntType = "int";
constexpr std::string_view kFloatType = "float";
constexpr std::string_view kStringType = "string";

// Keys and paths go into single log lines: control characters must not
// split them.
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string printable_path(const fs::path& path) { return printable(std::string_view(path.native())); }

std::string text_column(sqlite3_stmt* stmt, int column) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

std::string local_timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts);
  return buffer;
}

// The companion files SQLite keeps next to a database; a damaged database is
// moved together with them so the pair can still be inspected or recovered.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

// Busy: another program holds a lock the step needed (the file is fine).
enum class Outcome { Ready, Damaged, Unavailable, Busy };

struct Attempt {
  Outcome outcome = Outcome::Ready;
  std::string reason;
};

// SQLite reports a file that is not a database, or one whose pages are
// broken, with these codes; everything else (permissions, locks, I/O) is a
// problem of the place, not of the file, and must not get the file moved.
bool is_damage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool is_busy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// How long a lock held by another program may hold up opening (before the
// first frame) and closing (after the last). Saves during play never wait:
// they try again later.
constexpr int kOpenWaitMs = 500;
constexpr int kCloseWaitMs = 100;
constexpr int kWaitStepMs = 5;
// How often a store that was locked at open tries again.
constexpr double kReopenEvery = 2.0;

}  // namespace

struct KeyValueStore::Impl {
  Entries values;  ///< the truth for every read; sorted for entries()
  // Hashed view of `values` for the per-frame reads: its keys point into the
  // map's nodes, which never move while the entry lives.
  std::unordered_map<std::string_view, Value*> index;
  std::set<std::string, std::less<>> dirty;  ///< keys written or deleted since the last save
  std::optional<double> oldest_unsaved;       ///< real time of the first tick that saw unsaved writes
  bool save_failing = false;                  ///< the last save failed and has been reported
  std::string last_error;                     ///< why the last save failed
  int wait_budget_ms = 0;                     ///< what SQLite may still wait for a lock now
  uint64_t lock_waits = 0;                    ///< waits for another program's lock, ever
  bool reopen_pending = false;                ///< locked at open: opened later in the run
  double next_reopen = 0;                     ///< real time of the next try

  fs::path path;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* delete_row = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;

  ~Impl() { disconnect(true); }

  void mark_dirty(std::string_view key) {
    if (dirty.find(key) == dirty.end()) dirty.emplace(key);
  }

  Value* find(std::string_view key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
  }

  void rebuild_index() {
    index.clear();
    for (auto& [key, value] : values) index.emplace(key, &value);
  }

  template <class T>
  void write(std::string_view key, T&& value) {
    using Kind = std::decay_t<T>;
    if (Value* current = find(key)) {
      // Components rewrite the same value every frame; that costs no disk work.
      if (const Kind* same = std::get_if<Kind>(current); same && *same == value) return;
      current->template emplace<Kind>(std::forward<T>(value));
    } else {
      auto it = values.emplace(std::string(key), Value(std::in_place_type<Kind>, std::forward<T>(value))).first;
      index.emplace(it->first, &it->second);
    }
    mark_dirty(key);
  }

  void erase(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    mark_dirty(key);  // first: `key` may view the very node erased below
    index.erase(key);
    values.erase(it);
  }

  // SQLite's busy handler: waits in small steps while the budget lasts.
  static int on_busy(void* self, int) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->wait_budget_ms <= 0) return 0;
    impl->wait_budget_ms -= kWaitStepMs;
    ++impl->lock_waits;
    sqlite3_sleep(kWaitStepMs);
    return 1;
  }

  // Runs `work` with `ms` of waiting allowed for locks, then none again.
  template <class Work> auto waiting_up_to(int ms, Work&& work) {
    wait_budget_ms = ms;
    auto result = work();
    wait_budget_ms = 0;
    return result;
  }

  Attempt fail(int rc) {
    Attempt a;
    a.outcome = is_damage(rc) ? Outcome::Damaged : is_busy(rc) ? Outcome::Busy : Outcome::Unavailable;
    a.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return a;
  }

  // Runs one statement to completion, handing each row to `row`.
  template <class RowFn>
  int run(const char* sql, RowFn&& row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK) {
      int step = sqlite3_step(stmt);
      if (step == SQLITE_ROW) {
        row(stmt);
        continue;
      }
      if (step != SQLITE_DONE) rc = step;
      break;
    }
    sqlite3_finalize(stmt);
    return rc;
  }
  int run(const char* sql) {
    return run(sql, [](sqlite3_stmt*) {});
  }

  // Opens the file, checks that it is a sound progress database and loads
  // it into `loaded`. Leaves the connection open only on success.
  Attempt connect(const fs::path& file, Entries& loaded) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      Attempt a = fail(rc);
      a.outcome = Outcome::Unavailable;
      disconnect(false);
      return a;
    }
    // Until the file has proven sound, closing must not checkpoint a
    // write-ahead log into it: the damaged pair is moved aside untouched.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_handler(db, &Impl::on_busy, this);

    Attempt a = check_and_load(loaded);
    if (a.outcome == Outcome::Ready) a = check_writable();
    if (a.outcome != Outcome::Ready) {
      disconnect(false);
      return a;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return a;
  }

  Attempt check_and_load(Entries& loaded) {
    std::string integrity;
    if (int rc = run("PRAGMA integrity_check",
                     [&](sqlite3_stmt* s) {
                       if (integrity.empty()) integrity = text_column(s, 0);
                     });
        rc != SQLITE_OK)
      return fail(rc);
    if (integrity != "ok") return {Outcome::Damaged, "integrity check: " + integrity};

    int foreign_tables = 0;
    bool has_progress = false;
    if (int rc = run("SELECT name FROM sqlite_schema WHERE type = 'table'",
                     [&](sqlite3_stmt* s) {
                       const std::string name = text_column(s, 0);
                       if (name == "progress") has_progress = true;
                       else if (name != kCompanionTable) ++foreign_tables;
                     });
        rc != SQLITE_OK)
      return fail(rc);
    // A file with no tables, or only the phone services' one, is a database
    // whose progress table was never made (a first run, or one cut short):
    // the table is made below. Tables of anyone else mean it is not ours.
    if (!has_progress && foreign_tables > 0) return {Outcome::Damaged, "no progress table"};
    if (has_progress && !has_expected_columns()) return {Outcome::Damaged, "progress table has unexpected columns"};

    // Readers never wait on a save and a cut-off save never harms the file.
    if (int rc = run("PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return fail(rc);
    // A save must survive a power cut, not only a crash of the game.
    if (int rc = run("PRAGMA synchronous=FULL"); rc != SQLITE_OK) return fail(rc);
    if (int rc = run(kCreateTable); rc != SQLITE_OK) return fail(rc);

    if (int rc = run(kSelectAll, [&](sqlite3_stmt* s) { load_row(s, loaded); }); rc != SQLITE_OK)
      return fail(rc);

    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&upsert, kUpsert}, {&delete_row, kDelete}, {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"}, {&rollback, "ROLLBACK"}};
    for (auto [stmt, sql] : statements)
      if (int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr); rc != SQLITE_OK)
        return fail(rc);
    return {};
  }

  // A connection asked for writing can still be unable to write: SQLite
  // opens a write-protected file read-only without failing, and when the
  // write-ahead log's index can only be read it reads through a private copy
  // of it. Taking the write lock tells the second; a lock held by someone
  // else (busy) is not a read-only place.
  Attempt check_writable() {
    if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::Unavailable, "the file is write-protected"};
    int rc = step(begin);
    if (rc == SQLITE_OK) rc = step(rollback);
    if ((rc & 0xff) == SQLITE_READONLY) return {Outcome::Unavailable, sqlite3_errmsg(db)};
    return {};
  }

  bool has_expected_columns() {
    std::set<std::string> columns;
    bool key_is_primary = false;
    int primary_columns = 0;
    run("PRAGMA table_info(progress)", [&](sqlite3_stmt* s) {
      std::string name = text_column(s, 1);
      bool primary = sqlite3_column_int(s, 5) != 0;
      primary_columns += primary;
      if (name == "key" && primary) key_is_primary = true;
      columns.insert(std::move(name));
    });
    return columns == std::set<std::string>{"key", "type", "value"} && key_is_primary && primary_columns == 1;
  }

  void load_row(sqlite3_stmt* s, Entries& loaded) {
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      skip(text_column(s, 0), "key is not text");
      return;
    }
    std::string key = text_column(s, 0);
    std::string type = text_column(s, 1);
    int kind = sqlite3_column_type(s, 2);
    if (type == kIntType && kind == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(s, 2);
      if (v < INT_MIN || v > INT_MAX) {
        skip(key, "int value out of range");
        return;
      }
      loaded.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
    } else if (type == kFloatType && kind == SQLITE_FLOAT) {
      loaded.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(s, 2))));
    } else if (type == kFloatType && kind == SQLITE_NULL) {
      // SQLite stores a NaN as NULL; the type column says it was a float.
      loaded.insert_or_assign(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
    } else if (type == kStringType && kind == SQLITE_TEXT) {
      loaded.insert_or_assign(std::move(key), Value(text_column(s, 2)));
    } else {
      skip(key, "value does not match its type '" + printable(type) + "'");
    }
  }

  void skip(std::string_view key, const std::string& why) {
    debug_log("Progress database " + printable_path(path) + ": skipped key \"" + printable(key) + "\" (" + why + ")");
  }

  void disconnect(bool checkpoint) {
    for (sqlite3_stmt** stmt : {&upsert, &delete_row, &begin, &commit, &rollback}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (db) {
      if (!checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_close(db);
      db = nullptr;
    }
  }

  // Steps a reusable statement once and leaves it ready for the next use.
  int step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int bind_key(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  }

  int write_row(const std::string& key) {
    const Value* found = find(key);
    if (!found) {
      int rc = bind_key(delete_row, key);
      return rc == SQLITE_OK ? step(delete_row) : rc;
    }
    int rc = bind_key(upsert, key);
    const Value& v = *found;
    auto bind_type = [&](std::string_view type) {
      return sqlite3_bind_text(upsert, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
    };
    if (rc == SQLITE_OK) {
      if (auto* i = std::get_if<int>(&v)) {
        rc = bind_type(kIntType);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert, 3, *i);
      } else if (auto* f = std::get_if<float>(&v)) {
        rc = bind_type(kFloatType);
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(upsert, 3, *f);
      } else {
        const auto& s = std::get<std::string>(v);
        rc = bind_type(kStringType);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(upsert);
      return rc;
    }
    return step(upsert);
  }

  // Writes every dirty key in one transaction. Keeps them dirty on failure
  // so the next save tries again.
  bool flush() {
    oldest_unsaved.reset();
    if (dirty.empty()) return !save_failing;
    if (!db) {
      // Locked at open: the writes wait for the database (said once at open).
      if (reopen_pending) {
        last_error = "the database is locked by another program";
        return false;
      }
      dirty.clear();  // memory only: there is nowhere to write (said once at open)
      return true;
    }
    int rc = step(begin);
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it) rc = write_row(*it);
    if (rc == SQLITE_OK) rc = step(commit);
    if (rc != SQLITE_OK) {
      std::string reason = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) step(rollback);
      if (!save_failing)
        debug_log("Progress database " + printable_path(path) + " could not be saved (" + reason + "); will retry");
      save_failing = true;
      last_error = reason;
      return false;
    }
    save_failing = false;
    last_error.clear();
    dirty.clear();
    sync_data_folder();
    return true;
  }

  fs::path aside_name() const {
    fs::path base = with_suffix(path, ".damaged-" + local_timestamp());
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec) || fs::exists(with_suffix(candidate, "-wal"), ec); ++n) {
      candidate = with_suffix(base, "-");
      candidate += std::to_string(n);
    }
    return candidate;
  }

  // Renames the damaged file and its companions; only a failure to move the
  // main file counts (the game then must not overwrite it).
  bool move_aside(const fs::path& target, std::string& why) {
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
      fs::path companion = with_suffix(path, suffix);
      if (fs::exists(companion, ec)) fs::rename(companion, with_suffix(target, suffix), ec);
    }
    return true;
  }

  // Loads a database that cannot be opened for writing. Leaves no connection
  // and never writes to the player's files.
  bool read_only_load(Entries& loaded, bool& log_unread) {
    log_unread = false;
    // Plain read-only first: SQLite reads the write-ahead log's last saves
    // when it can open (or make) the log's shared index next to it.
    if (load_read_only(path, "mode=ro", loaded)) return true;
    // Where it cannot, a log left by a game that was killed may hold saves
    // that never reached the file: read a private copy of the pair, where
    // the index can be made.
    std::error_code ec;
    const fs::path wal = with_suffix(path, "-wal");
    const bool has_log = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
    if (has_log && load_copy(wal, loaded)) return true;
    // No log (or no place for a copy): the file alone, as it is.
    log_unread = has_log;
    return load_read_only(path, "mode=ro&immutable=1", loaded);
  }

  bool load_read_only(const fs::path& file, const char* options, Entries& loaded) {
    std::string uri = "file:";
    for (char c : file.string()) {
      if (c == '%' || c == '?' || c == '#') {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        uri += hex;
      } else {
        uri += c;
      }
    }
    uri += "?";
    uri += options;
    loaded.clear();
    const bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                    has_expected_columns() &&
                    run(kSelectAll, [&](sqlite3_stmt* s) { load_row(s, loaded); }) == SQLITE_OK;
    disconnect(false);
    if (!ok) loaded.clear();
    return ok;
  }

  // Copies the database and its log into a fresh private temporary folder,
  // reads the copy, and removes the folder again.
  bool load_copy(const fs::path& wal, Entries& loaded) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "skyrope-progress-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return false;
    const fs::path folder = pattern;
    const fs::path copy = folder / "progress.db";
    bool ok = fs::copy_file(path, copy, ec) && fs::copy_file(wal, with_suffix(copy, "-wal"), ec) &&
              load_read_only(copy, "mode=ro", loaded);
    fs::remove_all(folder, ec);
    return ok;
  }

  bool open(const fs::path& file) {
    path = file;
    values.clear();
    index.clear();
    dirty.clear();
    oldest_unsaved.reset();
    save_failing = false;

    auto memory_only = [&](const std::string& why) {
      debug_log("Progress database " + printable_path(path) + " cannot be used (" + why +
                "); progress is kept in memory only");
      return false;
    };

    std::error_code ec;
    if (fs::path dir = path.parent_path(); !dir.empty() && !fs::exists(dir, ec)) {
      fs::create_directories(dir, ec);
      if (ec) return memory_only("cannot create folder " + printable_path(dir) + ": " + ec.message());
    }
    // SQLite would block forever opening a FIFO, and read a device: the
    // database is a regular file (or none yet), and neither it nor its
    // companions may be a FIFO, socket or device. (A folder in a
    // companion's place only makes the place unwritable, which is handled.)
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      const fs::path file = with_suffix(path, suffix);
      const auto status = fs::status(file, ec);
      const bool special = fs::is_fifo(status) || fs::is_socket(status) || fs::is_character_file(status) ||
                           fs::is_block_file(status) || (!*suffix && fs::is_directory(status));
      if (special) return memory_only(*suffix ? printable_path(file) + " is not a regular file" : "not a regular file");
    }

    Entries loaded;
    Attempt a = waiting_up_to(kOpenWaitMs, [&] { return connect(path, loaded); });
    if (a.outcome == Outcome::Busy) {
      // Someone else's lock, held past the wait: the saved progress cannot
      // be read yet, and writing over it would lose it. Play goes on in
      // memory and the database is opened once the lock is gone; what this
      // run wrote is then saved over what the file holds.
      reopen_pending = true;
      debug_log("Progress database " + printable_path(path) + " is locked by another program (" + a.reason +
                "); progress is not being saved until it is free");
      return false;
    }
    if (a.outcome == Outcome::Unavailable) {
      // A file that can be read but not written (a read-only folder or
      // file): play goes on with the saved progress, which cannot grow.
      if (bool log_unread = false; fs::exists(path, ec) && read_only_load(loaded, log_unread)) {
        values = std::move(loaded);
        rebuild_index();
        debug_log("Progress database " + printable_path(path) + " cannot be written (" + a.reason +
                  "); saved progress is loaded, but new progress cannot be saved" +
                  (log_unread ? " (its latest saves, in " + printable_path(with_suffix(path, "-wal")) +
                                    ", cannot be read here and are left untouched)"
                              : ""));
        return false;
      }
      return memory_only(a.reason);
    }
    if (a.outcome == Outcome::Damaged) {
      fs::path target = aside_name();
      std::string why;
      if (!move_aside(target, why))
        return memory_only("damaged (" + a.reason + ") and cannot be moved aside: " + why);
      loaded.clear();
      std::string moved = "damaged (" + a.reason + "); moved it aside to " + printable_path(target);
      Attempt fresh = connect(path, loaded);
      if (fresh.outcome != Outcome::Ready)
        return memory_only(moved + ", but a new database cannot be made: " + fresh.reason);
      debug_log("Progress database " + printable_path(path) + " is " + moved + " and started with an empty store");
    }
    values = std::move(loaded);
    rebuild_index();
    return true;
  }

  // Another try at a database that was locked at open. The file's keys come
  // in under this run's writes: a key written (or deleted) in this run keeps
  // this run's value.
  void try_reopen(int wait_ms) {
    Entries loaded;
    const Attempt a = waiting_up_to(wait_ms, [&] { return connect(path, loaded); });
    if (a.outcome == Outcome::Busy) return;
    reopen_pending = false;
    if (a.outcome != Outcome::Ready) {
      debug_log("Progress database " + printable_path(path) + " cannot be used (" + a.reason +
                "); progress is kept in memory only");
      dirty.clear();
      return;
    }
    for (auto& [key, value] : loaded)
      if (!dirty.count(key)) values.insert_or_assign(key, std::move(value));
    rebuild_index();
    debug_log("Progress database " + printable_path(path) + " is free again; progress is saved");
    flush();
  }
};

KeyValueStore::KeyValueStore() : impl_(new Impl) {}

KeyValueStore::~KeyValueStore() {
  close();
  delete impl_;
}

bool KeyValueStore::open(const std::filesystem::path& db_file) {
  close();
  return impl_->open(db_file);
}

bool KeyValueStore::close() {
  if (impl_->reopen_pending) impl_->try_reopen(kCloseWaitMs);
  if (impl_->reopen_pending) {
    // Still locked at the end: the run's writes could not be saved.
    impl_->reopen_pending = false;
    const bool lost = !impl_->dirty.empty();
    impl_->dirty.clear();
    return !lost;
  }
  if (!impl_->db) return true;
  const bool saved = impl_->waiting_up_to(kCloseWaitMs, [&] { return impl_->flush(); });
  impl_->disconnect(true);
  return saved;
}

bool KeyValueStore::is_open() const { return impl_->db != nullptr; }

bool KeyValueStore::waiting_for_lock() const { return impl_->reopen_pending; }

uint64_t KeyValueStore::lock_waits() const { return impl_->lock_waits; }

int KeyValueStore::get_int(std::string_view key, int fallback) const {
  const Value* v = impl_->find(key);
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : fallback;
}

float KeyValueStore::get_float(std::string_view key, float fallback) const {
  const Value* v = impl_->find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : fallback;
}

std::string KeyValueStore::get_string(std::string_view key, std::string_view fallback) const {
  const Value* v = impl_->find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(fallback);
}

bool KeyValueStore::has_key(std::string_view key) const { return impl_->find(key) != nullptr; }

void KeyValueStore::set_int(std::string_view key, int value) { impl_->write(key, value); }

void KeyValueStore::set_float(std::string_view key, float value) { impl_->write(key, value); }

void KeyValueStore::set_string(std::string_view key, std::string_view value) {
  impl_->write(key, std::string(value));
}

void KeyValueStore::delete_key(std::string_view key) { impl_->erase(key); }

int saturating_add(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

int KeyValueStore::add_int(std::string_view key, int amount, int fallback) {
  const int sum = saturating_add(get_int(key, fallback), amount);
  set_int(key, sum);
  return sum;
}

bool KeyValueStore::save() { return impl_->flush(); }

const std::string& KeyValueStore::last_save_error() const { return impl_->last_error; }

void KeyValueStore::tick(double real_time, double max_delay) {
  if (impl_->reopen_pending && real_time >= impl_->next_reopen) {
    impl_->next_reopen = real_time + kReopenEvery;
    impl_->try_reopen(0);
  }
  if (impl_->dirty.empty()) {
    impl_->oldest_unsaved.reset();
    return;
  }
  // The store has no clock of its own: a write is dated by the first tick
  // after it, i.e. the end of the frame that made it.
  if (!impl_->oldest_unsaved || real_time < *impl_->oldest_unsaved) impl_->oldest_unsaved = real_time;
  if (real_time - *impl_->oldest_unsaved >= max_delay) impl_->flush();
}

const std::map<std::string, KeyValueStore::Value, std::less<>>& KeyValueStore::entries() const {
  return impl_->values;
}

}  // namespace sky
