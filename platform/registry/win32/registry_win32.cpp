// The real registry in its 32-bit view: the program Selvora replaces is a
// 32-bit executable, so on 64-bit Windows its
// HKEY_LOCAL_MACHINE\SOFTWARE\DERIVIDIDE lies in SOFTWARE\WOW6432Node. The
// 32-bit view names that same key from a 32-bit and from a 64-bit build, on
// 32-bit and on 64-bit Windows alike, so both programs share one store.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "registry_win32.h"

namespace selvora::registry {

namespace {

// Added to every open: the view the store lives in (see above).
constexpr REGSAM kView = KEY_WOW64_32KEY;

// Windows' wide characters are UTF-16 code units, the same as char16_t.
const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace

struct WindowsRegistry::Keys {
  HKEY root = HKEY_CURRENT_USER;
  HKEY key = nullptr;
  // Why the last open found no key: only a key that does not exist means
  // nothing is stored; any other failure (access denied, a damaged hive)
  // means the store could not be looked at.
  bool unreadable = false;
};

WindowsRegistry::WindowsRegistry() : keys_(std::make_unique<Keys>()) {}

WindowsRegistry::~WindowsRegistry() { CloseKey(); }

void WindowsRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  keys_->root = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool WindowsRegistry::OpenKey(TextView key, bool canCreate) {
  CloseKey();
  const Text path(key);
  HKEY opened = nullptr;
  const LONG result = canCreate ? RegCreateKeyExW(keys_->root, Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                  KEY_ALL_ACCESS | kView, nullptr, &opened, nullptr)
                                : RegOpenKeyExW(keys_->root, Wide(path), 0, KEY_ALL_ACCESS | kView, &opened);
  keys_->unreadable = result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND;
  if (result != ERROR_SUCCESS) return false;
  keys_->key = opened;
  return true;
}

bool WindowsRegistry::OpenExistingKey(TextView key, KeyRights rights) {
  CloseKey();
  const Text path(key);
  const REGSAM access = rights == KeyRights::Read ? KEY_READ : KEY_READ | KEY_SET_VALUE;
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExW(keys_->root, Wide(path), 0, access | kView, &opened);
  keys_->unreadable = result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND;
  if (result != ERROR_SUCCESS) return false;
  keys_->key = opened;
  return true;
}

void WindowsRegistry::CloseKey() {
  if (keys_->key != nullptr) RegCloseKey(keys_->key);
  keys_->key = nullptr;
  keys_->unreadable = false;
}

Text WindowsRegistry::ReadString(TextView rawName) {
  if (keys_->key == nullptr && keys_->unreadable) throw ERegistryException::ReadDataFailed(rawName);
  if (keys_->key == nullptr) return {};
  // The API takes zero-terminated names: a name ends at its first zero.
  const Text name(CutAtZero(rawName));
  DWORD type = 0;
  DWORD size = 0;
  const auto query = [&](unsigned char* into) {
    return RegQueryValueExW(keys_->key, Wide(name), nullptr, &type, into, &size);
  };
  // The size first, then the data; another copy of the program may grow the
  // value between the two calls.
  LONG result = query(nullptr);
  std::vector<unsigned char> data;
  if (result == ERROR_SUCCESS) {
    if (!IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
    do {
      data.resize(size);
      result = query(data.data());
    } while (result == ERROR_MORE_DATA);
  }
  // Only "no such value" means nothing is stored. Access denied, a key
  // deleted under the handle or a failing read must not pass for an empty
  // store: the next calculate would replace the forecast.
  if (result == ERROR_FILE_NOT_FOUND) return {};
  if (result != ERROR_SUCCESS) throw ERegistryException::ReadDataFailed(rawName);
  if (!IsTextType(type)) throw ERegistryException::InvalidDataType(rawName);
  return DecodeText(data.data(), size);
}

void WindowsRegistry::WriteValue(TextView rawName, std::uint32_t type, const std::vector<unsigned char>& data) {
  const Text name(CutAtZero(rawName));
  if (keys_->key == nullptr || data.size() > MAXDWORD ||
      RegSetValueExW(keys_->key, Wide(name), 0, type, data.data(), static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
    throw ERegistryException::SetDataFailed(rawName);
  }
}

}  // namespace selvora::registry
