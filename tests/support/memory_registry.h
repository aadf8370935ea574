// An in-memory registry accessor for core tests: values live in a map shared
// by every accessor made from the same MemoryHive, and the hive counts how
// many accessors are alive so tests can prove each operation releases its
// own. Names compare exactly (no case folding); the real backends are tested
// separately against the conformance suite.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "registry_accessor.h"

namespace selvora::testing {

struct MemoryHive {
  struct Value {
    bool isText = true;
    Text data;
  };
  std::map<Text, Value> values;
  bool openFails = false;  // the key cannot be opened, not even for reading
  // A user with fewer rights than all access: OpenKey is refused, the
  // existing key opens for reading, and for setting values when maySetValues.
  bool allAccessRefused = false;
  bool maySetValues = false;
  bool writeFails = false;                 // writes fail even with the key open
  bool readFails = false;                  // reads raise the read error (the store is busy)
  bool platformThrows = false;             // opening throws a bare std::runtime_error
  bool platformThrowsNonStandard = false;  // opening throws what is no std::exception
  int alive = 0;                           // accessors not yet released
  int made = 0;
  std::vector<Text> opened;                             // key paths passed to OpenKey
  std::vector<RegistryAccessor::KeyRights> openedWith;  // rights asked of OpenExistingKey
  std::vector<RegistryRoot> roots;

  std::unique_ptr<RegistryAccessor> MakeAccessor();
};

}  // namespace selvora::testing
