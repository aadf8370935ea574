// The emulated hive's schema, the one definition of what a hive of ours
// holds (docs/hive.md shows how to look inside):
//
//   hive_key(id, root, path, fold)            one row per key
//   hive_value(key, fold, name, type, data)   one row per value
//   forecast                                  a view for reading with sqlite3
//
// Names are stored as UTF-16LE blobs (the database's text encoding is
// UTF-16le too, so CAST(name AS TEXT) reads them), because a name may hold a
// lone surrogate that no UTF-8 text can carry. `fold` is the name with the
// registry's case folding and is what lookups compare; `name` keeps the
// spelling of the first write, as the registry does.
//
// One row of hive_key that no registry path can reach holds the hive's
// identity (path, drawn once) and a stamp (fold) that every write
// transaction draws anew, so every write-ahead log of this hive carries the
// identity and a log copied over from another hive shows itself.
//
// This file only describes and compares; it opens no file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hive_sqlite.h"

namespace selvora::registry {

inline constexpr int kApplicationId = 0x53454C56;  // "SELV"
inline constexpr int kSchemaVersion = 1;

// The tables and the view, as one script.
std::string HiveSchema();

inline constexpr const char* kIdentityRoot = "SELVORA HIVE";
inline constexpr const char* kIdentityQuery = "SELECT hex(path) FROM hive_key WHERE root = 'SELVORA HIVE'";

// Every object of a schema, as SQLite lists it (type, name, table, SQL).
using SchemaRows = std::vector<std::array<std::string, 4>>;
HiveStatus ReadSchema(sqlite3* db, SchemaRows& rows);

enum class SchemaMatch {
  Ours,          // exactly as HiveSchema() makes it
  OursOldView,   // ours with the forecast view of earlier versions, which gave
                 // each text with its terminating zero; replaced at the next write
  Other,         // anything else: an extra trigger, view, index or table, a
                 // changed definition
};
SchemaMatch MatchSchema(const SchemaRows& rows);

// Inside a write transaction on a hive whose schema is OursOldView: puts the
// current view in place.
HiveStatus ReplaceOldView(sqlite3* db);

}  // namespace selvora::registry
