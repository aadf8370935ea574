/*
 * Serves registry calls from a MemoryHive's map and lets the hive's flags decide which of them
 * fail. An accessor keeps only whether it is open and writable; values and call logs live in the
 * hive, so a later accessor sees what an earlier one wrote. The hive must outlive its accessors,
 * because their destructor still lowers its count.
 */
#include "memory_registry.h"

#include <stdexcept>

namespace selvora::testing {
namespace {

class MemoryAccessor final : public RegistryAccessor {
 public:
  explicit MemoryAccessor(MemoryHive& hive) : hive_(hive) {
    ++hive_.alive;
    ++hive_.made;
  }
  ~MemoryAccessor() override { --hive_.alive; }

  void SetRootKey(RegistryRoot root) override { hive_.roots.push_back(root); }
  bool OpenKey(TextView key, bool) override {
    // Logged before the throws, so the path is on record even when opening fails.
    hive_.opened.emplace_back(key);
    if (hive_.platformThrows) throw std::runtime_error("filesystem error: cannot create directories");
    if (hive_.platformThrowsNonStandard) throw 42;  // what a foreign library may throw
    open_ = !hive_.openFails && !hive_.allAccessRefused;
    writable_ = open_;
    return open_;
  }
  bool OpenExistingKey(TextView, KeyRights rights) override {
    hive_.openedWith.push_back(rights);
    const bool setValues = rights == KeyRights::ReadAndSetValues;
    // With allAccessRefused set and maySetValues unset, Read still opens the key while
    // ReadAndSetValues does not.
    open_ = !hive_.openFails && (!setValues || hive_.maySetValues || !hive_.allAccessRefused);
    writable_ = open_ && setValues;
    return open_;
  }
  Text ReadString(TextView name) override {
    // Comes before readFails: an accessor that never opened its key reads as empty and raises
    // nothing.
    if (!open_) return {};
    if (hive_.readFails) throw ERegistryException::ReadDataFailed(name);
    const auto it = hive_.values.find(Text(name));
    if (it == hive_.values.end()) return {};
    if (!it->second.isText) throw ERegistryException::InvalidDataType(name);
    return it->second.data;
  }
  void WriteString(TextView name, TextView value) override {
    if (!open_ || !writable_ || hive_.writeFails) throw ERegistryException::SetDataFailed(name);
    hive_.values[Text(name)] = {true, Text(value)};
  }

 private:
  MemoryHive& hive_;
  bool open_ = false;
  bool writable_ = false;
};

}  // namespace

std::unique_ptr<RegistryAccessor> MemoryHive::MakeAccessor() { return std::make_unique<MemoryAccessor>(*this); }

}  // namespace selvora::testing
