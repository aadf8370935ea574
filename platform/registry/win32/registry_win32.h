// The registry accessor over the real registry of this machine, always in
// its 32-bit view (RegCreateKeyExW with KEY_ALL_ACCESS | KEY_WOW64_32KEY,
// RegQueryValueExW, RegSetValueExW). For users who may not open the key for
// all access it opens the existing key with fewer rights (KEY_READ,
// KEY_SET_VALUE). A read finds nothing only where the key or the value does
// not exist; a key that could not be opened for any other reason, and a read
// that fails for any other reason, raise ReadDataFailed. It does not
// enumerate or delete values.
#pragma once

#include <memory>

#include "registry_common.h"

namespace selvora::registry {

class WindowsRegistry final : public TypedAccessor {
 public:
  WindowsRegistry();
  ~WindowsRegistry() override;
  WindowsRegistry(const WindowsRegistry&) = delete;
  WindowsRegistry& operator=(const WindowsRegistry&) = delete;

  void SetRootKey(RegistryRoot root) override;
  bool OpenKey(TextView key, bool canCreate) override;
  bool OpenExistingKey(TextView key, KeyRights rights) override;
  void CloseKey();
  Text ReadString(TextView name) override;

 private:
  void WriteValue(TextView name, std::uint32_t type, const std::vector<unsigned char>& data) override;

  struct Keys;  // the root and the open key, as the registry's handles
  std::unique_ptr<Keys> keys_;
};

}  // namespace selvora::registry
