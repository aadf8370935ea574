// The real registry of this machine, always in its 32-bit view: the program
// Selvora replaces is a 32-bit executable, so on 64-bit Windows its
// HKEY_LOCAL_MACHINE\SOFTWARE\DERIVIDIDE lies in SOFTWARE\WOW6432Node. The
// 32-bit view names that same key from a 32-bit and from a 64-bit build, on
// 32-bit and on 64-bit Windows alike, so both programs share one store.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "TRegistry.h"
#include "registry_common.h"

using selvora::ERegistryException;
using selvora::RegistryRoot;
using selvora::Text;
using selvora::TextView;
namespace reg = selvora::registry;

namespace {

// Added to every open: the view the store lives in (see above).
constexpr REGSAM kView = KEY_WOW64_32KEY;

// Windows' wide characters are UTF-16 code units, the same as char16_t.
const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

struct TRegistry::Impl {
  HKEY root = HKEY_CURRENT_USER;
  HKEY key = nullptr;

  void Write(TextView rawName, DWORD type, const void* data, std::size_t size) {
    // The API takes zero-terminated names: a name ends at its first zero.
    const Text name(reg::CutAtZero(rawName));
    if (key == nullptr || size > MAXDWORD ||
        RegSetValueExW(key, Wide(name), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) !=
            ERROR_SUCCESS) {
      throw ERegistryException::SetDataFailed(rawName);
    }
  }

  void WriteText(TextView name, DWORD type, TextView value) {
    const Text data(value);  // with its terminating zero
    Write(name, type, data.c_str(), (data.size() + 1) * sizeof(char16_t));
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  impl_->root = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool TRegistry::OpenKey(TextView key, bool canCreate) {
  CloseKey();
  const Text path(key);
  HKEY opened = nullptr;
  const LONG result = canCreate ? RegCreateKeyExW(impl_->root, Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_ALL_ACCESS | kView, nullptr, &opened, nullptr)
                                : RegOpenKeyExW(impl_->root, Wide(path), 0, KEY_ALL_ACCESS | kView, &opened);
  if (result != ERROR_SUCCESS) return false;
  impl_->key = opened;
  return true;
}

bool TRegistry::OpenExistingKey(TextView key, KeyRights rights) {
  CloseKey();
  const Text path(key);
  const REGSAM access = rights == KeyRights::Read ? KEY_READ : KEY_READ | KEY_SET_VALUE;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(impl_->root, Wide(path), 0, access | kView, &opened) != ERROR_SUCCESS) return false;
  impl_->key = opened;
  return true;
}

void TRegistry::CloseKey() {
  if (impl_->key != nullptr) RegCloseKey(impl_->key);
  impl_->key = nullptr;
}

Text TRegistry::ReadString(TextView rawName) {
  if (impl_->key == nullptr) return {};
  const Text name(reg::CutAtZero(rawName));
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(impl_->key, Wide(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  if (!reg::IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
  std::vector<unsigned char> data;
  // Another copy of the program may grow the value between the two calls.
  for (;;) {
    data.resize(size);
    const LONG result = RegQueryValueExW(impl_->key, Wide(name), nullptr, &type, data.data(), &size);
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) return {};
    if (!reg::IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
    return reg::DecodeText(data.data(), size);
  }
}

void TRegistry::WriteString(TextView name, TextView value) { impl_->WriteText(name, REG_SZ, value); }

void TRegistry::WriteExpandString(TextView name, TextView value) { impl_->WriteText(name, REG_EXPAND_SZ, value); }

void TRegistry::WriteInteger(TextView name, std::int32_t value) {
  const DWORD data = static_cast<DWORD>(value);
  impl_->Write(name, REG_DWORD, &data, sizeof data);
}

void TRegistry::WriteBinaryData(TextView name, const void* data, std::size_t size) {
  impl_->Write(name, REG_BINARY, data, size);
}
