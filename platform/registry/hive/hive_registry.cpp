#include "hive_registry.h"

#include <cstdlib>

#include "hive_file.h"
#include "hive_sqlite.h"
#include "registry_fold.h"

namespace selvora::registry {

namespace {

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

}  // namespace

std::filesystem::path HiveRegistry::DefaultHiveFile() {
  return HiveFileFrom(MachineHiveFolder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), AccountHome().c_str());
}

HiveRegistry::HiveRegistry() : HiveRegistry(DefaultHiveFile()) {}

HiveRegistry::HiveRegistry(std::filesystem::path hiveFile, HiveAccess access)
    : file_(std::move(hiveFile)), access_(access) {}

HiveRegistry::~HiveRegistry() = default;

void HiveRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  root_ = root;
}

bool HiveRegistry::OpenKey(TextView key, bool canCreate) {
  CloseKey();
  try {
    opened_ = Open(key, canCreate);
  } catch (...) {
    // No memory, or the platform failed below: the key is out of reach this
    // time, which a read must report.
    opened_ = Opened::Unreadable;
  }
  if (opened_ != Opened::Key) db_.reset();
  return opened_ == Opened::Key;
}

HiveRegistry::Opened HiveRegistry::Open(TextView key, bool canCreate) {
  using Status = HiveDatabase::Status;
  const bool mayWrite = access_ == HiveAccess::ReadWrite;
  const HiveLook look = LookAtHiveFile(file_, canCreate && mayWrite);
  if (look == HiveLook::NoHive) return Opened::NoKey;
  if (look == HiveLook::Unreadable) return Opened::Unreadable;
  db_ = std::make_unique<HiveDatabase>();
  Status status = db_->Open(file_.string(), mayWrite, look == HiveLook::New, kOpenAndReadBudget);
  if (status == Status::Fine) {
    status = db_->FindKey(RootName(root_), EncodeText(Fold(key), false), EncodeText(key, false), canCreate, key_);
  }
  switch (status) {
    case Status::Fine: return Opened::Key;
    case Status::NoKey: return Opened::NoKey;
    case Status::Unreadable: break;
  }
  return Opened::Unreadable;
}

void HiveRegistry::CloseKey() {
  db_.reset();
  key_ = 0;
  opened_ = Opened::NoKey;  // no key open: reads find nothing
}

Text HiveRegistry::ReadString(TextView rawName) {
  // A hive that is there but could not be read does not pass for an empty
  // one: the caller would take it for "nothing stored" and draw anew.
  if (opened_ == Opened::Unreadable) throw ERegistryException::ReadDataFailed(rawName);
  // A name longer than the registry allows cannot exist; checked before the
  // name is folded or encoded, so a name of a million characters costs
  // hardly more than one of twenty.
  const TextView name = CutAtZero(rawName);
  if (opened_ != Opened::Key || name.size() > kMaxValueNameLength) return {};
  std::optional<HiveDatabase::Value> value;
  if (db_->Read(key_, EncodeText(Fold(name), false), value) != HiveDatabase::Status::Fine) {
    throw ERegistryException::ReadDataFailed(rawName);
  }
  if (!value) return {};
  if (!IsTextType(value->type)) throw ERegistryException::InvalidDataType(rawName);
  return DecodeText(value->data.data(), value->data.size());
}

void HiveRegistry::WriteValue(TextView rawName, std::uint32_t type, const std::vector<unsigned char>& data) {
  const TextView name = CutAtZero(rawName);
  if (opened_ != Opened::Key || name.size() > kMaxValueNameLength ||
      db_->Write(key_, EncodeText(Fold(name), false), EncodeText(name, false), {type, data}, kWriteBudget) !=
          HiveDatabase::Status::Fine) {
    throw ERegistryException::SetDataFailed(rawName);
  }
}

}  // namespace selvora::registry
