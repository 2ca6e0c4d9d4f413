// A typed face on SQLite. Arguments fill a statement's parameters in order and rows come back as the type asked for:
//
//   db.execute("DELETE FROM collections WHERE id = ?1", id);
//   const auto notes = db.query<PdfAnnotationDto>("SELECT id, paper_id, ... FROM pdf_annotations");
//
// A record or a tuple spans one parameter or column for each of its fields, an absent optional is NULL, `Bytes` is a
// BLOB, and a list of texts is one JSON array. A failure throws `Error` with the engine's text.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "base/guarded.h"
#include "base/record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvanta::library {

using TextList = std::vector<std::string>;

/// Texts that take a parameter each.
struct Spread {
  const TextList& texts;
};

/// One run of a prepared statement, which is ready for the next run when this ends.
class Cursor {
 public:
  template <class... Args>
  explicit Cursor(sqlite3_stmt* statement, const Args&... args) : Cursor(statement) {
    (bind(args), ...);
  }
  explicit Cursor(sqlite3_stmt* statement) : statement_(statement) {}
  Cursor(const Cursor&) = delete;
  ~Cursor();

  /// False after the last row.
  bool step();

  template <class Row>
  Row row() {
    column_ = 0;
    Row row{};
    read(row);
    return row;
  }

 private:
  void bind(std::nullopt_t);
  void bind(int64_t number);
  void bind(std::string_view text);
  void bind(const Bytes& blob);
  void bind(const TextList& list);
  void bind(const Spread& spread);
  template <class T>
  void bind(const std::optional<T>& value) {
    value ? bind(*value) : bind(std::nullopt);
  }
  template <Record T>
  void bind(const T& record) {
    visit_fields(std::type_identity<T>{}, record, [this](const auto&, const auto& field) { bind(field); });
  }

  void read(bool& flag);
  void read(int32_t& number);
  void read(int64_t& number);
  void read(double& number);
  void read(std::string& text);
  /// Anything but a JSON array of texts reads as the empty list.
  void read(TextList& list);
  template <class T>
  void read(std::optional<T>& value) {
    if (!skip_null()) read(value.emplace());
  }
  template <class... T>
  void read(std::tuple<T...>& values) {
    std::apply([this](T&... value) { (read(value), ...); }, values);
  }
  template <Record T>
  void read(T& record) {
    visit_fields(std::type_identity<T>{}, record, [this](const auto&, auto& field) { read(field); });
  }

  bool skip_null();
  int take_column(int type);
  std::string_view take_text();
  void check(int result) const;

  sqlite3_stmt* statement_;
  int parameter_ = 0;
  int column_ = 0;
};

/// For one thread at a time. Each statement is prepared once and kept, so SQL texts must not vary without bound.
class Connection {
 public:
  enum class Mode { read_only, read_write };

  /// With `read_write` a missing file is created.
  Connection(const Path& file, Mode mode);

  void load_extension(const Path& file, const char* entry_point);

  /// Any number of statements without parameters.
  void run_script(const std::string& sql);

  /// The number of rows changed.
  template <class... Args>
  int64_t execute(std::string_view sql, const Args&... args) {
    Cursor(prepare(sql), args...).step();
    return changed_rows();
  }

  template <class Row, class... Args>
  std::vector<Row> query(std::string_view sql, const Args&... args) {
    std::vector<Row> rows;
    for (Cursor cursor(prepare(sql), args...); cursor.step();) rows.push_back(cursor.row<Row>());
    return rows;
  }

  template <class Row, class... Args>
  std::optional<Row> query_first(std::string_view sql, const Args&... args) {
    Cursor cursor(prepare(sql), args...);
    if (!cursor.step()) return std::nullopt;
    return cursor.row<Row>();
  }

  /// Like `query`, but a row of other types is skipped and an error between rows ends the list.
  template <class Row, class... Args>
  std::vector<Row> query_readable(std::string_view sql, const Args&... args) {
    std::vector<Row> rows;
    Cursor cursor(prepare(sql), args...);
    while (if_possible([&] { return cursor.step(); }).value_or(false)) {
      if_possible([&] { rows.push_back(cursor.row<Row>()); });
    }
    return rows;
  }

  /// Like `query_readable`, and a statement that cannot even be prepared has no rows.
  template <class Row, class... Args>
  std::vector<Row> query_or_nothing(std::string_view sql, const Args&... args) {
    return if_possible([&] { return query_readable<Row>(sql, args...); }).value_or(std::vector<Row>{});
  }

  int64_t last_row_id() const;

  /// Runs `work(*this)` in an immediate transaction, which an exception rolls back. So does the engine on some errors,
  /// such as a full disk; should `work` pass over one, its further statements fail instead of being stored one by one.
  template <class Work>
  auto transaction(Work&& work) {
    execute("BEGIN IMMEDIATE");
    in_transaction_ = true;
    const ScopeExit unless_committed([this] { roll_back(); });
    if constexpr (std::is_void_v<std::invoke_result_t<Work, Connection&>>) {
      work(*this);
      execute("COMMIT");
    } else {
      auto result = work(*this);
      execute("COMMIT");
      return result;
    }
  }

 private:
  struct Release {
    void operator()(sqlite3* handle) const;
    void operator()(sqlite3_stmt* statement) const;
  };

  sqlite3_stmt* prepare(std::string_view sql);
  int64_t changed_rows() const;
  void roll_back();
  void check(int result) const;

  std::unique_ptr<sqlite3, Release> handle_;
  std::map<std::string, std::unique_ptr<sqlite3_stmt, Release>, std::less<>> statements_;
  bool in_transaction_ = false;
};

}  // namespace orvanta::library
