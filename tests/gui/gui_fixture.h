// A real TForm1 on a private hive with scripted scores, its boxes captured.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "Forms.h"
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
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Qt drops a move to where the pointer already is; every test starts with
    // the pointer in the window's bare bottom-right corner.
    QTest::mouseMove(form->windowHandle(), QPoint(form->width() - 2, form->height() - 2));
    QCoreApplication::processEvents();
  }

  void TearDown() override {
    form.reset();
    TApplication::SetMessageBoxHook(previousHook);
  }

  // Moves the pointer to a point of the client area, no button pressed.
  void MoveTo(QPoint clientPoint) {
    QWidget* target = form->Client()->childAt(clientPoint);
    if (target == nullptr) target = form->Client();
    QTest::mouseMove(target, target->mapFrom(form->Client(), clientPoint));
    QCoreApplication::processEvents();
  }

  void Click(QWidget* widget, QPoint at = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
    QCoreApplication::processEvents();  // a calendar's click handler runs once the click is done
  }

  QString Scores() const {
    QString s;
    for (int label = 22; label <= 39; ++label) s += form->Label[label]->Caption();
    return s;
  }
};

}  // namespace selvora::testing
