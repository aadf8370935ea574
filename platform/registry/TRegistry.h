// TRegistry: the program's registry accessor, the one place that picks it.
//
// One object opens one key below a root, reads and writes its values, and
// closes the key when it is destroyed or when CloseKey is called; the
// contract is core's RegistryAccessor. Two accessors keep it:
// - Windows: the real registry in its 32-bit view (win32/registry_win32.h);
// - elsewhere: an emulated machine hive in one SQLite file
//   (hive/hive_registry.h).
// CMake builds the one that belongs to the target; this header only names
// it and holds no code of its own.
#pragma once

#if defined(_WIN32)
#include "registry_win32.h"
using TRegistry = selvora::registry::WindowsRegistry;
#else
#include "hive_registry.h"
using TRegistry = selvora::registry::HiveRegistry;
#endif
