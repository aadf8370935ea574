// A real TForm1 on a private hive with scripted scores, its boxes captured,
// shown and active; for the Qt-only tests, which look at the widgets behind
// the elements (QtBackend.h).
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "QtBackend.h"
#include "Simulate.h"
#include "Unit1.h"
#include "support/fake_view.h"
#include "support/test_hive.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace selvora::testing {

class WindowTest : public ::testing::Test {
 protected:
  TestHive hive;
  ScriptedScores* scores = nullptr;  // owned by the form
  std::unique_ptr<TForm1> form;
  std::vector<TMessageBoxCall> boxes;
  TApplication::MessageBoxHook previousHook;

  void SetUp() override {
    previousHook = TApplication::SetMessageBoxHook([this](const TMessageBoxCall& call) { boxes.push_back(call); });
    auto scripted = std::make_unique<ScriptedScores>();
    scripted->script = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    scores = scripted.get();
    form = std::make_unique<TForm1>(
        TForm1::Services{[this]() -> std::unique_ptr<RegistryAccessor> { return hive.Accessor(); }, std::move(scripted)});
    ASSERT_TRUE(vcltest::ShowAndWait(*form));
  }

  void TearDown() override {
    form.reset();
    TApplication::SetMessageBoxHook(previousHook);
  }

  static QWidget* W(const TControl* control) { return vclqt::Widget(*control); }
};

}  // namespace selvora::testing
