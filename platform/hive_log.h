// The check of a hive's write-ahead log before SQLite may read it.
//
// SQLite reads a log frame by frame and silently stops at the first frame
// whose checksum does not match: right for a write that was torn by a crash
// (the last transaction never finished), wrong for a log damaged anywhere
// else, where every forecast committed after the damage would vanish without
// a word and the next save would overwrite the log for good. This check tells
// the two apart; it does not repair anything and reads only the log file.
//
// The log is read through one buffer of fixed size, so a log of any length
// costs time in proportion to its size but no memory beyond that buffer.
#pragma once

#include <cstddef>
#include <string>

namespace selvora::registry {

enum class LogVerdict {
  Sound,       // empty, whole, or only its last transaction torn
  Damaged,     // damage before the start of the last transaction, or a broken
               // header in front of frames
  Unreadable,  // the file could not be read (a disk error, no rights): it
               // may well be sound, so this is "could not look", not damage
};

// Reads the log at `file` (a missing file is an empty log, hence sound).
LogVerdict CheckLogFile(const std::string& file);

}  // namespace selvora::registry
