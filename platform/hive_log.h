// The check of a hive's write-ahead log before SQLite may read it.
//
// SQLite reads a log frame by frame and silently stops at the first frame
// whose checksum does not match: right for a write that was torn by a crash
// (the last transaction never finished), wrong for a log damaged anywhere
// else, where every forecast committed after the damage would vanish without
// a word and the next save would overwrite the log for good. This check tells
// the two apart; it does not repair anything and reads only the log file.
#pragma once

#include <cstddef>
#include <string>

namespace selvora::registry {

enum class LogVerdict {
  Sound,    // empty, whole, or only its last transaction torn
  Damaged,  // damage before the start of the last transaction, or a broken
            // header in front of frames
};

// The log's bytes as read from the file.
LogVerdict CheckLog(const std::string& bytes);

}  // namespace selvora::registry
