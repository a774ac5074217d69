/*
 * Keeps small texts under a pair of SDK and key, in an SQLite table or, without a database, in a
 * map. The constructor settles which of the two get() reads: db_ is set there and stays null if
 * opening the file or creating the table fails. set() and erase() change the map first and then
 * the table when there is one. Each statement is prepared, bound, stepped and finalized within one
 * call, so none is open when the destructor closes the connection.
 */
#include "platform/services/sdk_state_store.h"

#include <sqlite3.h>

#include <map>

#include "platform/base/log.h"

namespace sky {

struct SdkStateStore::Memory {
  std::map<std::pair<std::string, std::string>, std::string> values;
};

namespace {
bool run(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  // The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
  // makes SQLite take its own copy. Parameter indexes start at 1.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
}  // namespace

SdkStateStore::SdkStateStore(const std::filesystem::path& db_file)
    : file_(db_file), memory_(new Memory) {
  // memory_ exists before any early return, so the store works from the map on each of them.
  if (db_file.empty()) return;
  // The error can be ignored: if the folder is missing, the open below fails and reports it.
  std::error_code ignored;
  if (db_file.has_parent_path()) std::filesystem::create_directories(db_file.parent_path(), ignored);
  if (sqlite3_open(db_file.string().c_str(), &db_) != SQLITE_OK) {
    // SQLite hands out a handle even for a failed open. Its message has to be read before the
    // close that frees it.
    report_failure(sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  // Waits up to 2000 ms for a lock held by another connection to the file. It is set first so that
  // the journal change and table creation wait too.
  sqlite3_busy_timeout(db_, 2000);
  // The journal pragma answers with a row, so it is stepped through exec.
  bool ok = run(db_, "PRAGMA journal_mode=WAL") &&
            run(db_,
                "CREATE TABLE IF NOT EXISTS sdk_state (sdk TEXT NOT NULL, key TEXT NOT NULL, "
                "value TEXT NOT NULL, PRIMARY KEY (sdk, key))");
  if (!ok) {
    report_failure(sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SdkStateStore::~SdkStateStore() {
  if (db_) sqlite3_close(db_);
  delete memory_;
}

void SdkStateStore::report_failure(std::string_view what) const {
  // The first failure is logged and later ones are dropped. reported_ is mutable because get() is
  // const and reports as well.
  if (reported_) return;
  reported_ = true;
  debug_log("services: cannot use " + file_.string() + " for SDK state (" + std::string(what) +
            "); it is kept in memory for this run");
}

std::optional<std::string> SdkStateStore::get(std::string_view sdk, std::string_view key) const {
  if (!db_) {
    auto it = memory_->values.find({std::string(sdk), std::string(key)});
    if (it == memory_->values.end()) return std::nullopt;
    return it->second;
  }
  sqlite3_stmt* statement = nullptr;
  std::optional<std::string> value;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM sdk_state WHERE sdk = ?1 AND key = ?2", -1,
                         &statement, nullptr) == SQLITE_OK) {
    bind_text(statement, 1, sdk);
    bind_text(statement, 2, key);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      // The pointer belongs to the statement, so the text is copied before sqlite3_finalize(). No
      // row leaves value as nullopt, distinct from a stored empty text.
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      value = text ? text : "";
    }
  } else {
    report_failure(sqlite3_errmsg(db_));
  }
  sqlite3_finalize(statement);
  return value;
}

void SdkStateStore::set(std::string_view sdk, std::string_view key, std::string_view value) {
  memory_->values[{std::string(sdk), std::string(key)}] = std::string(value);
  if (!db_) return;
  sqlite3_stmt* statement = nullptr;
  // The primary key (sdk, key) is what makes this replace: setting the same pair twice leaves one
  // row.
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO sdk_state (sdk, key, value) VALUES (?1, ?2, ?3)",
                         -1, &statement, nullptr) == SQLITE_OK) {
    bind_text(statement, 1, sdk);
    bind_text(statement, 2, key);
    bind_text(statement, 3, value);
    if (sqlite3_step(statement) != SQLITE_DONE) report_failure(sqlite3_errmsg(db_));
  } else {
    report_failure(sqlite3_errmsg(db_));
  }
  sqlite3_finalize(statement);
}

void SdkStateStore::erase(std::string_view sdk, std::string_view key) {
  memory_->values.erase({std::string(sdk), std::string(key)});
  if (!db_) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM sdk_state WHERE sdk = ?1 AND key = ?2", -1, &statement,
                         nullptr) == SQLITE_OK) {
    bind_text(statement, 1, sdk);
    bind_text(statement, 2, key);
    // Deleting an absent pair also ends in SQLITE_DONE, so it is not reported as a failure.
    if (sqlite3_step(statement) != SQLITE_DONE) report_failure(sqlite3_errmsg(db_));
  } else {
    report_failure(sqlite3_errmsg(db_));
  }
  sqlite3_finalize(statement);
}

}  // namespace sky
