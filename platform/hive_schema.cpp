/*
 * Builds the script for a hive's tables and view, and tells whether a database's schema matches
 * it. The expected rows come from SQLite itself: the script runs in an in-memory database and is
 * read back by the query used on a real hive. The older view has its own reference, so such a hive
 * is recognised and needs only its view swapped.
 */
#include "hive_schema.h"

namespace selvora::registry {

namespace {

// SQLite keeps this text almost verbatim in sqlite_schema, so even a changed space inside a
// definition makes existing hives compare as Other.
const char* const kTables = R"sql(
CREATE TABLE hive_key(
  id    INTEGER PRIMARY KEY,
  root  TEXT NOT NULL,
  path  BLOB NOT NULL,
  fold  BLOB NOT NULL,
  UNIQUE(root, fold));
CREATE TABLE hive_value(
  key   INTEGER NOT NULL REFERENCES hive_key(id),
  fold  BLOB NOT NULL,
  name  BLOB NOT NULL,
  type  INTEGER NOT NULL,
  data  BLOB NOT NULL,
  PRIMARY KEY(key, fold));
)sql";

// Text values as the window shows them: up to their first zero character
// (length() counts the characters before it).
const char* const kView = R"sql(CREATE VIEW forecast AS
  SELECT CAST(k.path AS TEXT) AS key, CAST(v.name AS TEXT) AS name,
         CASE WHEN v.type IN (1, 2) THEN substr(CAST(v.data AS TEXT), 1, length(CAST(v.data AS TEXT))) END AS text,
         v.type AS type, length(v.data) AS bytes
  FROM hive_value v JOIN hive_key k ON k.id = v.key;
)sql";

// rtrim() stops reading its set of characters at a zero, so char(0) trimmed
// nothing and each text kept its terminating zero.
const char* const kOldView = R"sql(CREATE VIEW forecast AS
  SELECT CAST(k.path AS TEXT) AS key, CAST(v.name AS TEXT) AS name,
         CASE WHEN v.type IN (1, 2) THEN rtrim(CAST(v.data AS TEXT), char(0)) END AS text,
         v.type AS type, length(v.data) AS bytes
  FROM hive_value v JOIN hive_key k ON k.id = v.key;
)sql";

SchemaRows SchemaOf(const std::string& script) {
  SchemaRows made;
  sqlite3* db = nullptr;
  if (Sqlite().open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      Sqlite().exec(db, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    ReadSchema(db, made);
  }
  // A failed open can still leave a handle behind, so both paths close it.
  Sqlite().close(db);
  return made;
}

}  // namespace

std::string HiveSchema() { return std::string(kTables) + kView; }

HiveStatus ReadSchema(sqlite3* db, SchemaRows& rows) {
  rows.clear();
  // The index behind UNIQUE(root, fold) has NULL sql; '-' keeps a null pointer out of std::string.
  // Sorting hides creation order, so a view replaced later still compares equal.
  Statement st(db, "SELECT type, name, tbl_name, ifnull(sql, '-') FROM sqlite_schema ORDER BY type, name");
  if (!st) return StatusOf(st.rc());
  while (st.Step() == SQLITE_ROW) {
    std::array<std::string, 4> row;
    for (int c = 0; c < 4; ++c) {
      row[static_cast<std::size_t>(c)] = reinterpret_cast<const char*>(Sqlite().column_text(st.get(), c));
    }
    rows.push_back(std::move(row));
  }
  return StatusOf(st.rc());
}

SchemaMatch MatchSchema(const SchemaRows& rows) {
  static const SchemaRows ours = SchemaOf(HiveSchema());
  static const SchemaRows oldView = SchemaOf(std::string(kTables) + kOldView);
  // An empty schema must not match a reference that is empty because building it failed.
  if (!rows.empty() && rows == ours) return SchemaMatch::Ours;
  if (!rows.empty() && rows == oldView) return SchemaMatch::OursOldView;
  return SchemaMatch::Other;
}

HiveStatus ReplaceOldView(sqlite3* db) {
  // Both views share one name, so the drop comes first; if the create then fails, only the
  // caller's rollback restores the old view.
  const HiveStatus dropped = Exec(db, "DROP VIEW forecast");
  return dropped != HiveStatus::Fine ? dropped : Exec(db, kView);
}

}  // namespace selvora::registry
