// What a screen reader hears from the window through Active Accessibility,
// asked from another process as a screen reader asks (our window reader,
// read_window.exe --names): every element's name before and after a whole
// forecast, against the names the design gives the outside checks, and the
// score labels' window texts still the bare scores. In this process: every
// other question answered as the system's own object answers it, and
// nothing of an element answered once its window went.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Win32Backend.h"
#include "selvora_design.h"
#include "window_fixture.h"

namespace selvora::testing {
namespace {

// One child window as the other process read it.
struct Heard {
  std::u16string text;  // WM_GETTEXT
  std::string result;   // of asking for the name, 0x00000000 when it was answered
  std::u16string name;
};

std::wstring OwnPath() {
  std::wstring path(MAX_PATH * 4, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// A line's tab-separated fields, empty ones included.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

std::u16string Unescaped(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  std::u16string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\\' && i + 1 < wide.size()) {
      const wchar_t c = wide[++i];
      out += c == L't' ? u'\t' : c == L'r' ? u'\r' : c == L'n' ? u'\n' : static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(wide[i]);
    }
  }
  return out;
}

class ScreenReaderTest : public WindowTest {
 protected:
  // Runs the reader against this process's window and keeps handling this
  // thread's messages meanwhile: the reader's questions are messages to it.
  // Every child window it listed, by its handle; empty when the reader
  // failed or did not end within 60 seconds.
  std::map<std::string, Heard> Listen() {
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"srt", 0, file);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    const std::wstring exe = OwnPath();
    const std::size_t folderEnd = exe.find_last_of(L"\\/") + 1;
    std::wstring command = L"\"" + exe.substr(0, folderEnd) + L"read_window.exe\" --names \"" + exe.substr(folderEnd) +
                           L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(output);
    std::map<std::string, Heard> heard;
    if (!started) {
      ADD_FAILURE() << "the reader did not start: error " << GetLastError();
      DeleteFileW(file);
      return heard;
    }
    const ULONGLONG deadline = GetTickCount64() + 60000;
    bool ended = false;
    while (!(ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) && GetTickCount64() < deadline) {
      MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT);
      Application->ProcessMessages();
    }
    DWORD code = 1;
    if (!ended) {
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      ADD_FAILURE() << "the reader did not end within 60 s";
    } else {
      GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    std::string listing;
    // Wine's console host may still hold the reader's output open.
    HANDLE input = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) listing.append(buffer, got);
    CloseHandle(input);
    DeleteFileW(file);
    if (ended && code != 0) ADD_FAILURE() << "the reader ended with " << code << ":\n" << listing;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      // child, class, left, top, width, height, visible, enabled, text, handle, result, name
      const std::vector<std::string> fields = Fields(line);
      if (fields.size() != 12 || fields[0] != "child") continue;
      heard[fields[9]] = {Unescaped(fields[8]), fields[10], Unescaped(fields[11])};
    }
    if (heard.empty()) ADD_FAILURE() << "the reader listed no child window:\n" << listing;
    return heard;
  }

  static std::string Handle(const TControl& element) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(element.Impl().hwnd)));
    return text;
  }

  // Every element of the window heard by its name: the design's where it
  // has one, a score label its row's caption and its score from `scores`
  // (no score yet while that is empty) while its window text stays the bare
  // score, any other label its caption.
  void ExpectHeard(const std::map<std::string, Heard>& heard, TextView scores) {
    if (heard.empty()) return;
    std::map<std::string, Text> names, texts;
    for (const auto& [element, name] : design::kNamedElements) names[element] = name;
    for (std::size_t row = 0; row < std::size(design::kScoreRows); ++row) {
      const auto& [label, caption] = design::kScoreRows[row];
      texts[label] = scores.empty() ? Text(kPlaceholder) : Text(1, scores[row]);
      names[label] = Text(caption) + u' ' + (scores.empty() ? Text(design::kUnsetScore) : texts[label]);
    }
    int elements = 0;
    for (TComponent* component : form->Components()) {
      auto* control = dynamic_cast<TControl*>(component);
      if (control == nullptr) continue;
      ++elements;
      SCOPED_TRACE(component->Name());
      const auto it = heard.find(Handle(*control));
      ASSERT_NE(it, heard.end()) << "not among the window's children";
      const Heard& child = it->second;
      const auto* label = dynamic_cast<TLabel*>(control);
      const auto named = names.find(component->Name());
      ASSERT_TRUE(named != names.end() || label != nullptr) << "the design names no such element";
      EXPECT_EQ(child.result, "0x00000000");
      EXPECT_EQ(child.name, named != names.end() ? named->second : label->Caption());
      if (const auto text = texts.find(component->Name()); text != texts.end()) {
        EXPECT_EQ(child.text, text->second) << "a score label's window text is the bare score";
      }
    }
    EXPECT_GT(elements, 0);
  }
};

// The whole forecast as a user gives it; the reveal driven tick by tick.
TEST_F(ScreenReaderTest, EveryElementIsHeardByItsNameBeforeAndAfterAForecast) {
  ExpectHeard(Listen(), u"");

  PickBirthDate();
  TypeFirstName(u"Anna");
  PickNextMonth();
  MoveOnto(*form->BitBtn1);
  vcltest::Click(*form->BitBtn1);
  for (int tick = 1; tick <= 10; ++tick) form->Timer1->Fire();
  ASSERT_EQ(Scores(), kScriptedForecast);

  ExpectHeard(Listen(), kScriptedForecast);
}

// The element's client object as a client gets it (through WM_GETOBJECT)
// and the system's own object for its window.
struct Objects {
  IAccessible* heard = nullptr;
  IAccessible* standard = nullptr;
  explicit Objects(HWND hwnd) {
    AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(&heard));
    CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard));
  }
  ~Objects() {
    if (heard != nullptr) heard->Release();
    if (standard != nullptr) standard->Release();
  }
};

VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// The result of a question for a text and the text, which it frees.
std::string Answer(HRESULT result, BSTR text) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
  std::string answer = code;
  if (text != nullptr) {
    const int length = static_cast<int>(SysStringLen(text));
    std::string utf8(static_cast<std::size_t>(length) * 3, '\0');
    utf8.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    answer += " " + utf8;
    SysFreeString(text);
  }
  return answer;
}

class InProcessTest : public WindowTest {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    CoUninitialize();
  }
};

TEST_F(InProcessTest, EverythingButTheNameIsTheSystemsAnswer) {
  form->Edit2->SetText(u"Anna");
  const VARIANT self = Self();
  for (TComponent* component : form->Components()) {
    auto* control = dynamic_cast<TControl*>(component);
    if (control == nullptr) continue;
    SCOPED_TRACE(component->Name());
    HWND hwnd = control->Impl().hwnd;
    Objects objects(hwnd);
    ASSERT_NE(objects.heard, nullptr);
    ASSERT_NE(objects.standard, nullptr);
    IAccessible* const both[] = {objects.heard, objects.standard};
    std::string value[2], description[2], action[2], shortcut[2];
    long location[2][4] = {}, children[2] = {-1, -1};
    VARIANT state[2] = {}, role[2] = {};
    HWND window[2] = {};
    for (int i = 0; i < 2; ++i) {
      BSTR text = nullptr;
      value[i] = Answer(both[i]->get_accValue(self, &text), text);
      text = nullptr;
      description[i] = Answer(both[i]->get_accDescription(self, &text), text);
      text = nullptr;
      action[i] = Answer(both[i]->get_accDefaultAction(self, &text), text);
      text = nullptr;
      shortcut[i] = Answer(both[i]->get_accKeyboardShortcut(self, &text), text);
      both[i]->accLocation(&location[i][0], &location[i][1], &location[i][2], &location[i][3], self);
      both[i]->get_accChildCount(&children[i]);
      both[i]->get_accState(self, &state[i]);
      both[i]->get_accRole(self, &role[i]);
      WindowFromAccessibleObject(both[i], &window[i]);
    }
    EXPECT_EQ(value[0], value[1]);
    EXPECT_EQ(description[0], description[1]);
    EXPECT_EQ(action[0], action[1]);
    EXPECT_EQ(shortcut[0], shortcut[1]);
    EXPECT_EQ(std::vector<long>(location[0], location[0] + 4), std::vector<long>(location[1], location[1] + 4));
    EXPECT_EQ(children[0], children[1]);
    EXPECT_EQ(state[0].vt, state[1].vt);
    EXPECT_EQ(state[0].lVal, state[1].lVal);
    if (dynamic_cast<TLabel*>(control) == nullptr) {
      EXPECT_EQ(role[0].lVal, role[1].lVal);
    }
    EXPECT_EQ(window[0], hwnd) << "the window an object belongs to";
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(std::vector<long>(location[0], location[0] + 4),
              (std::vector<long>{client.left, client.top, client.right - client.left, client.bottom - client.top}))
        << "a client object lies where its window's client area lies on the screen";
  }
}

// A client may keep an element's object after the window went: it then
// hears nothing of the element, and its last reference ends the object.
TEST_F(InProcessTest, AnObjectKeptPastItsWindowNamesNothingOfIt) {
  Objects objects(form->Label[22]->Impl().hwnd);
  ASSERT_NE(objects.heard, nullptr);
  BSTR name = nullptr;
  HRESULT result = objects.heard->get_accName(Self(), &name);
  EXPECT_EQ(Answer(result, name), "0x00000000 Partnerschaft: noch kein Wert");
  form.reset();
  name = nullptr;
  result = objects.heard->get_accName(Self(), &name);
  const std::string after = Answer(result, name);
  EXPECT_EQ(after.find("Partnerschaft"), std::string::npos) << after;
}

}  // namespace
}  // namespace selvora::testing
