// read_window: prints what a running program's main window shows, for the
// scripts that drive Selvora's Windows executable from outside (under Wine).
//
//   read_window.exe PROGRAM.exe
//   read_window.exe --serve PROGRAM.exe
//   read_window.exe --names PROGRAM.exe
//
// Finds the visible top-level window with a menu bar that belongs to a
// process whose executable file is PROGRAM.exe (letter case ignored) and
// prints, as UTF-8, one line for the window and one per child window:
//
//   window <client width> <client height> <dots per inch> <client left> <client top>
//   process <the executable's full path>
//   child <class> <left> <top> <width> <height> <visible 0/1> <enabled 0/1> <text>
//
// fields separated by tabs; the window's client origin in screen coordinates
// (under Wine without a virtual desktop, those of the X screen), the
// children's positions in the window's client coordinates, all in physical
// pixels; text with backslash, tab, CR and LF escaped as \\ \t \r \n.
// With --names each child line has two more fields, as a screen reader
// would hear the child window through Active Accessibility from another
// process (its client object's name for itself, AccessibleObjectFromWindow
// and get_accName):
//
//   child ... <text> <window handle, hex> <0x00000000, or the failure's HRESULT> <name>
//
// Exits 1 when no such window exists. With --serve it stays and prints one
// such snapshot for every line it reads on its input, each followed by a line
// "end" ("none" then "end" while there is no window), until its input ends:
// a script then pays Wine's process start once, not at every look. It only reads: it never moves, clicks
// or changes anything, so it can run at any moment of a test.
//
// Texts come through WM_GETTEXT, which the system carries across processes
// (GetWindowTextW would return nothing for another process's edit field).
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  std::wstring exe;  // file name, lower case
  HWND found = nullptr;
};

std::wstring Lower(std::wstring s) {
  CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

std::wstring ProcessPath(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH * 4];
  DWORD size = static_cast<DWORD>(std::size(path));
  std::wstring result;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) result.assign(path, size);
  CloseHandle(process);
  return result;
}

std::wstring FileName(std::wstring path) {
  auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) path.erase(0, slash + 1);
  return Lower(path);
}

BOOL CALLBACK FindMain(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(hwnd) || !GetMenu(hwnd)) return TRUE;
  if (FileName(ProcessPath(hwnd)) != search->exe) return TRUE;
  search->found = hwnd;
  return FALSE;
}

void Write(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\t': out += L"\\t"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// A hung window must not hang the test: every request gives up after 2 s.
std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                           &copied))
    return {};
  text.resize(copied);
  return text;
}

// Active Accessibility, loaded only for --names: the tool stays one file
// built against the system's default libraries.
struct Accessibility {
  template <typename Function>
  static Function Find(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryW(library);
    FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
  }
  decltype(&CoInitializeEx) startCom = Find<decltype(startCom)>(L"ole32.dll", "CoInitializeEx");
  decltype(&AccessibleObjectFromWindow) fromWindow = Find<decltype(fromWindow)>(L"oleacc.dll",
                                                                                "AccessibleObjectFromWindow");
  decltype(&SysFreeString) freeString = Find<decltype(freeString)>(L"oleaut32.dll", "SysFreeString");

  // The client object's name for itself; the result of asking.
  HRESULT Name(HWND hwnd, std::wstring& name) const {
    if (!startCom || !fromWindow || !freeString) return E_NOTIMPL;
    IAccessible* object = nullptr;
    HRESULT result = fromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                reinterpret_cast<void**>(&object));
    if (FAILED(result)) return result;
    if (object == nullptr) return E_POINTER;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    result = object->get_accName(self, &text);
    if (result == S_OK && text != nullptr) name = text;
    if (text != nullptr) freeString(text);
    object->Release();
    return result;
  }
};

struct Listing {
  HWND main;
  const Accessibility* names;  // null: no names asked for
};

std::wstring Hex(unsigned long long value, int digits) {
  wchar_t text[32];
  swprintf(text, std::size(text), L"0x%0*llx", digits, value);
  return text;
}

BOOL CALLBACK PrintChild(HWND hwnd, LPARAM param) {
  const Listing& listing = *reinterpret_cast<Listing*>(param);
  HWND main = listing.main;
  wchar_t cls[256] = {};
  GetClassNameW(hwnd, cls, static_cast<int>(std::size(cls)));
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
  Write(L"child\t" + std::wstring(cls) + L"\t" + std::to_wstring(r.left) + L"\t" + std::to_wstring(r.top) + L"\t" +
        std::to_wstring(r.right - r.left) + L"\t" + std::to_wstring(r.bottom - r.top) + L"\t" +
        (IsWindowVisible(hwnd) ? L"1" : L"0") + L"\t" + (IsWindowEnabled(hwnd) ? L"1" : L"0") + L"\t" +
        Escaped(TextOf(hwnd)));
  if (listing.names != nullptr) {
    std::wstring name;
    const HRESULT result = listing.names->Name(hwnd, name);
    Write(L"\t" + Hex(reinterpret_cast<UINT_PTR>(hwnd), 1) + L"\t" + Hex(static_cast<unsigned long>(result), 8) +
          L"\t" + Escaped(name));
  }
  Write(L"\n");
  return TRUE;
}

// Prints one snapshot; false when there is no window.
bool Snapshot(const std::wstring& exe, const Accessibility* names = nullptr) {
  Search search{Lower(exe)};
  EnumWindows(FindMain, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;

  RECT client{};
  GetClientRect(search.found, &client);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  POINT origin{0, 0};
  ClientToScreen(search.found, &origin);
  Write(L"window\t" + std::to_wstring(client.right) + L"\t" + std::to_wstring(client.bottom) + L"\t" +
        std::to_wstring(dpi) + L"\t" + std::to_wstring(origin.x) + L"\t" + std::to_wstring(origin.y) + L"\n");
  Write(L"process\t" + Escaped(ProcessPath(search.found)) + L"\n");
  Listing listing{search.found, names};
  EnumChildWindows(search.found, PrintChild, reinterpret_cast<LPARAM>(&listing));
  return true;
}

// Reads one line of input; false at its end.
bool ReadLine() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char c = 0;
  DWORD got = 0;
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\n') return true;
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Physical pixels, whatever the dots per inch.
  SetProcessDPIAware();
  if (argc == 3 && std::wstring(argv[1]) == L"--serve") {
    while (ReadLine()) {
      if (!Snapshot(argv[2])) Write(L"none\n");
      Write(L"end\n");
    }
    return 0;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"--names") {
    Accessibility names;
    if (names.startCom) names.startCom(nullptr, COINIT_APARTMENTTHREADED);
    return Snapshot(argv[2], &names) ? 0 : 1;
  }
  if (argc != 2) {
    Write(L"usage: read_window [--serve | --names] PROGRAM.exe\n");
    return 2;
  }
  return Snapshot(argv[1]) ? 0 : 1;
}
