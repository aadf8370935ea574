// key_security: prints the security of a key under HKEY_LOCAL_MACHINE in the
// registry's 32-bit view, for the installer leg, which checks what the
// installer's permission table made of Selvora's key.
//
//   key_security.exe SOFTWARE\DERIVIDIDE
//
// Prints one line, the key's owner, group and access list as an SDDL string
// (security descriptor string format), and exits 0; exits 1 with a message
// on stderr when the key does not exist or its security cannot be read. It
// only reads.
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: key_security.exe KEY (below HKEY_LOCAL_MACHINE, 32-bit view)\n", stderr);
    return 2;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, argv[1], 0, READ_CONTROL | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    std::fputs("key_security: the key cannot be opened\n", stderr);
    return 1;
  }
  const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD size = 0;
  RegGetKeySecurity(key, what, nullptr, &size);
  std::vector<unsigned char> descriptor(size == 0 ? 1 : size);
  const LONG read = RegGetKeySecurity(key, what, descriptor.data(), &size);
  RegCloseKey(key);
  LPWSTR text = nullptr;
  if (read != ERROR_SUCCESS ||
      !ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, what, &text, nullptr)) {
    std::fputs("key_security: the key's security cannot be read\n", stderr);
    return 1;
  }
  std::printf("%ls\n", text);
  LocalFree(text);
  return 0;
}
