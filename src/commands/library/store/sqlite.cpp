/*
 * Carries typed values to and from SQLite's C interface. A connection owns its prepared
 * statements, keyed by their SQL text, and a cursor borrows one for a single run: it binds the
 * arguments in order, steps, reads columns from left to right and resets the statement at the end.
 * Two cursors alive at once for the same text would share one statement, so their runs must not
 * overlap.
 */
#include "commands/library/store/sqlite.h"

#include <sqlite3.h>

namespace orvanta::library {

// Also runs when a `bind` throws, because the delegated constructor has completed by then; the
// kept statement is thus clean for its next use. The reset's result only repeats an error that
// `step` has already thrown.
Cursor::~Cursor() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// The engine keeps only its latest message, so this must come before any other call on the
// connection.
void Cursor::check(int result) const {
  if (result != SQLITE_OK) throw Error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
}

bool Cursor::step() {
  const int result = sqlite3_step(statement_);
  if (result != SQLITE_ROW && result != SQLITE_DONE) check(result);
  return result == SQLITE_ROW;
}

// Parameters count from 1, so the first argument fills ?1. An absent value uses up its number too.
void Cursor::bind(std::nullopt_t) { check(sqlite3_bind_null(statement_, ++parameter_)); }

void Cursor::bind(int64_t number) { check(sqlite3_bind_int64(statement_, ++parameter_, number)); }

void Cursor::bind(std::string_view text) {
  // An empty view may have no address, which the engine would store as NULL.
  const char* data = text.empty() ? "" : text.data();
  // `SQLITE_TRANSIENT` makes the engine copy the text. The JSON of a `TextList` needs this, as it
  // is gone before the statement runs.
  check(sqlite3_bind_text64(statement_, ++parameter_, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Cursor::bind(const Bytes& blob) {
  check(sqlite3_bind_blob64(statement_, ++parameter_, blob.data.data(), blob.data.size(), SQLITE_TRANSIENT));
}

void Cursor::bind(const TextList& list) { bind(Json(list).dump()); }

void Cursor::bind(const Spread& spread) {
  for (const std::string& text : spread.texts) bind(text);
}

bool Cursor::skip_null() {
  const bool is_null = sqlite3_column_type(statement_, column_) == SQLITE_NULL;
  if (is_null) ++column_;
  return is_null;
}

// Checks the type itself because SQLite would convert silently and read the text "abc" as the
// number 0. The names are indexed by SQLite's type codes, 1 to 5. The column advances only on a
// match.
int Cursor::take_column(int type) {
  constexpr std::string_view kTypeNames[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
  const int found = sqlite3_column_type(statement_, column_);
  if (found == type || (found == SQLITE_INTEGER && type == SQLITE_FLOAT)) return column_++;
  fail("Invalid column type {} at index: {}, name: {}", kTypeNames[found], column_,
       sqlite3_column_name(statement_, column_));
}

// The view lasts only until the next step or reset, so callers copy or parse it at once.
std::string_view Cursor::take_text() {
  const int column = take_column(SQLITE_TEXT);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))};
}

void Cursor::read(int64_t& number) { number = sqlite3_column_int64(statement_, take_column(SQLITE_INTEGER)); }

void Cursor::read(bool& flag) { flag = sqlite3_column_int64(statement_, take_column(SQLITE_INTEGER)) != 0; }

void Cursor::read(int32_t& number) {
  int64_t wide = 0;
  read(wide);
  // Reading `wide` has already moved on, hence the 1 taken off.
  if (!std::in_range<int32_t>(wide)) fail("Integer {} out of range at index {}", wide, column_ - 1);
  number = static_cast<int32_t>(wide);
}

void Cursor::read(double& number) { number = sqlite3_column_double(statement_, take_column(SQLITE_FLOAT)); }

void Cursor::read(std::string& text) { text = take_text(); }

void Cursor::read(TextList& list) {
  const std::string_view text = take_text();
  if_possible([&] { list = Json::parse(text).get<TextList>(); });
}

void Connection::Release::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

void Connection::Release::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Connection::Connection(const Path& file, Mode mode) {
  const int access = mode == Mode::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(file.c_str(), &handle, access | SQLITE_OPEN_NOMUTEX, nullptr);
  // Even a failed open may return a handle, which has the message and must be closed, so it is
  // owned before the check.
  handle_.reset(handle);
  check(result);
}

void Connection::check(int result) const {
  if (result != SQLITE_OK) throw Error(sqlite3_errmsg(handle_.get()));
}

void Connection::load_extension(const Path& file, const char* entry_point) {
  // This opens the C interface only; SQL's own load_extension() stays off.
  check(sqlite3_db_config(handle_.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr));
  char* reason = nullptr;
  const int result = sqlite3_load_extension(handle_.get(), file.c_str(), entry_point, &reason);
  const ScopeExit release([reason] { sqlite3_free(reason); });
  if (result != SQLITE_OK) throw Error(reason ? reason : sqlite3_errstr(result));
}

void Connection::run_script(const std::string& sql) {
  check(sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, nullptr));
}

sqlite3_stmt* Connection::prepare(std::string_view sql) {
  // Autocommit being on inside a transaction means the engine has rolled it back.
  if (in_transaction_ && sqlite3_get_autocommit(handle_.get())) fail("the transaction was rolled back after an error");
  if (const auto known = statements_.find(sql); known != statements_.end()) return known->second.get();
  sqlite3_stmt* statement = nullptr;
  check(sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
  statements_[std::string(sql)].reset(statement);
  return statement;
}

// Statements other than INSERT, UPDATE and DELETE leave the count as it was, and rows changed by
// triggers or cascades are not in it.
int64_t Connection::changed_rows() const { return sqlite3_changes64(handle_.get()); }

int64_t Connection::last_row_id() const { return sqlite3_last_insert_rowid(handle_.get()); }

// Runs after a successful commit too, where autocommit is on again and nothing is left to do. A
// failed COMMIT can leave the transaction open, and this ends it.
void Connection::roll_back() {
  in_transaction_ = false;
  if (!sqlite3_get_autocommit(handle_.get())) if_possible([this] { run_script("ROLLBACK"); });
}

}  // namespace orvanta::library
