#include "hive_registry.h"

#include <cstdlib>

#include "hive_connection.h"
#include "hive_path.h"
#include "registry_fold.h"

namespace selvora::registry {

namespace {

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

}  // namespace

std::filesystem::path HiveRegistry::DefaultHiveFile() {
  return HiveFileFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), AccountHome().c_str());
}

HiveRegistry::HiveRegistry() : HiveRegistry(DefaultHiveFile()) {}

HiveRegistry::HiveRegistry(std::filesystem::path hiveFile, HiveAccess access)
    : file_(std::move(hiveFile)),
      access_(access),
      hive_(std::make_unique<HiveConnection>()),
      opened_(HiveStatus::NotSound) {}

HiveRegistry::~HiveRegistry() { CloseKey(); }

void HiveRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  root_ = root;
}

bool HiveRegistry::OpenKey(TextView key, bool canCreate) {
  CloseKey();
  try {
    opened_ = hive_->Open(file_, access_ == HiveAccess::ReadWrite, canCreate);
    sqlite3_int64 id = 0;
    if (opened_ == HiveStatus::Fine) {
      opened_ = hive_->OpenKey(RootName(root_), EncodeText(Fold(key), false), EncodeText(key, false), canCreate, id);
    }
    key_ = opened_ == HiveStatus::Fine ? id : 0;
  } catch (const std::exception&) {
    // No memory, or the platform's file functions failed: the key is out of
    // reach this time, which a read must report.
    opened_ = HiveStatus::Unreachable;
  }
  if (opened_ != HiveStatus::Fine) {
    hive_->Close();  // the verdict stays for the reads that follow
    key_ = 0;
  }
  return opened_ == HiveStatus::Fine;
}

void HiveRegistry::CloseKey() {
  hive_->Close();
  key_ = 0;
  opened_ = HiveStatus::NotSound;  // no key open: reads find nothing
}

Text HiveRegistry::ReadString(TextView rawName) {
  // A hive that is there but could not be read does not pass for an empty
  // one: the caller would take it for "nothing stored" and draw anew.
  if (opened_ == HiveStatus::Unreachable) throw ERegistryException::ReadDataFailed(rawName);
  // A name longer than the registry allows cannot exist; checked before the
  // name is folded or encoded, so a name of a million characters costs
  // hardly more than one of twenty.
  const TextView name = CutAtZero(rawName);
  if (key_ == 0 || name.size() > kMaxValueNameLength) return {};
  std::optional<HiveConnection::Value> value;
  switch (hive_->Read(key_, EncodeText(Fold(name), false), value)) {
    case HiveStatus::Fine:
      break;
    case HiveStatus::Unreachable:
      throw ERegistryException::ReadDataFailed(rawName);
    case HiveStatus::NotSound:
      return {};  // the hive turned out damaged after all: nothing can be found in it
  }
  if (!value) return {};
  if (!IsTextType(value->type)) throw ERegistryException::InvalidDataType(rawName);
  return DecodeText(value->data.data(), value->data.size());
}

void HiveRegistry::WriteValue(TextView rawName, std::uint32_t type, const std::vector<unsigned char>& data) {
  const TextView name = CutAtZero(rawName);
  if (key_ == 0 || name.size() > kMaxValueNameLength ||
      hive_->Write(key_, EncodeText(Fold(name), false), EncodeText(name, false), {type, data}) != HiveStatus::Fine) {
    throw ERegistryException::SetDataFailed(rawName);
  }
}

}  // namespace selvora::registry
