// Synthetic input for the window tests over Qt: moves go in at the window,
// as the windowing system delivers them, so Qt routes each to the widget
// under the pointer; clicks and keys are QTest events on the widget that
// would receive them.
#include "Driver.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <stdexcept>

#include "QtBackend.h"

using selvora::Text;
using selvora::TextView;

namespace vcltest {
namespace {

// Where the last simulated move left the pointer, in window coordinates.
// Qt drops a move to where the pointer already is, so a repeated move is
// handed straight to the widget under the point instead.
std::optional<QPoint>& LastPointer() {
  static std::optional<QPoint> last;
  return last;
}

void Settle() { QCoreApplication::processEvents(); }

QPoint InWindow(const TForm& form, QPoint clientPoint) {
  return vclqt::Client(form)->mapTo(vclqt::Window(form), clientPoint);
}

// The deepest widget at a point of an element, or the element itself.
QWidget* TargetAt(QWidget* element, QPoint& point) {
  QWidget* inner = element->childAt(point);
  if (inner == nullptr) return element;
  point = inner->mapFrom(element, point);
  return inner;
}

void LeftClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  Settle();  // a calendar's click handler runs once the click is done
}

Qt::Key ToQtKey(Key key) {
  switch (key) {
    case Key::Tab: return Qt::Key_Tab;
    case Key::BackTab: return Qt::Key_Backtab;
    case Key::Enter: return Qt::Key_Return;
    case Key::Escape: return Qt::Key_Escape;
    case Key::Space: return Qt::Key_Space;
    case Key::Left: return Qt::Key_Left;
    case Key::Right: return Qt::Key_Right;
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
    case Key::PageUp: return Qt::Key_PageUp;
    case Key::PageDown: return Qt::Key_PageDown;
    case Key::Home: return Qt::Key_Home;
    case Key::End: return Qt::Key_End;
  }
  return Qt::Key_unknown;
}

QWidget* KeyTarget(TForm& form) {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus : vclqt::Window(form);
}

}  // namespace

void StartFresh() {}

bool ShowAndWait(TForm& form) {
  form.Show();
  vclqt::FormWindow* window = vclqt::Window(form);
  if (!QTest::qWaitForWindowExposed(window)) return false;
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return false;
  // The pointer starts in the window's bare bottom-right corner.
  const QPoint corner(window->width() - 2, window->height() - 2);
  QTest::mouseMove(window->windowHandle(), corner);
  LastPointer() = corner;
  Settle();
  return true;
}

void MouseMove(TForm& form, int x, int y) {
  const QPoint at = InWindow(form, QPoint(x, y));
  if (LastPointer() != at) {
    QTest::mouseMove(vclqt::Window(form)->windowHandle(), at);
    LastPointer() = at;
  } else {
    // The same place again: to the widget under it, from where Qt passes it
    // on to its parents as it does with any move.
    vclqt::FormClient* client = vclqt::Client(form);
    QPoint local(x, y);
    QWidget* target = TargetAt(client, local);
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
  }
  Settle();
}

void Click(TControl& control) {
  QWidget* element = vclqt::Widget(control);
  ClickAt(control, element->width() / 2, element->height() / 2);
}

void ClickAt(TControl& control, int x, int y) {
  QPoint at(x, y);
  QWidget* target = TargetAt(vclqt::Widget(control), at);
  LeftClick(target, at);
}

void ClickDay(TMonthCalendar& calendar, int day) {
  auto* view = vclqt::BuiltCalendar(calendar)->findChild<QTableView*>();
  if (view == nullptr) throw std::logic_error("calendar without a day table");
  const QAbstractItemModel* model = view->model();
  bool inMonth = false;
  for (int row = 1; row < model->rowCount(); ++row) {
    for (int col = 0; col < model->columnCount(); ++col) {
      const int shown = model->index(row, col).data().toInt();
      if (shown == 1) inMonth = !inMonth;  // the month's first day, or the next month's
      if (inMonth && shown == day) {
        LeftClick(view->viewport(), view->visualRect(model->index(row, col)).center());
        return;
      }
    }
  }
  throw std::invalid_argument("day " + std::to_string(day) + " is not in the shown month");
}

void ClickArrow(TMonthCalendar& calendar, Arrow arrow) {
  const char* name = arrow == Arrow::Previous ? "qt_calendar_prevmonth" : "qt_calendar_nextmonth";
  auto* button = vclqt::BuiltCalendar(calendar)->findChild<QToolButton*>(QString::fromLatin1(name));
  if (button == nullptr) throw std::logic_error("calendar without its month arrows");
  LeftClick(button, button->rect().center());
}

// The earliest day drawn with the mark, so a mark left behind shows too.
TDate MarkedToday(TMonthCalendar& calendar) {
  const QMap<QDate, QTextCharFormat> formats = vclqt::BuiltCalendar(calendar)->dateTextFormat();
  for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
    if (it.value().fontWeight() == QFont::Bold) return ToTDate(it.key());
  }
  return {};
}

void Focus(TControl& control) {
  vclqt::Widget(control)->setFocus(Qt::MouseFocusReason);
  Settle();
}

void Type(TForm& form, TextView text) {
  QTest::keyClicks(KeyTarget(form), ToQString(text));
  Settle();
}

void Paste(TForm& form, TextView text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
  QTest::keyClick(KeyTarget(form), Qt::Key_V, Qt::ControlModifier);
  Settle();
}

void Press(TForm& form, Key key) {
  const Qt::Key qtKey = ToQtKey(key);
  // Qt reports Shift+Tab as Backtab with the Shift modifier.
  QTest::keyClick(KeyTarget(form), qtKey, key == Key::BackTab ? Qt::ShiftModifier : Qt::NoModifier);
  Settle();
}

void Choose(TForm& form, TMenuItem& item) {
  TMainMenu* menu = form.Menu();
  QAction* action = menu != nullptr ? menu->Impl().actions.value(&item, nullptr) : nullptr;
  if (action == nullptr) throw std::invalid_argument("item " + item.Name() + " is not in the form's menu");
  action->activate(QAction::Trigger);
  Settle();
}

std::optional<bool> DrawsLiterally(const TLabel& label) {
  const auto* widget = vclqt::WidgetAs<QLabel>(label);
  return widget->textFormat() == Qt::PlainText && widget->text() == ToQString(label.Caption());
}

std::optional<TBounds> DeviceBounds(const TControl& control) {
  QWidget* widget = vclqt::Widget(control);
  const double ratio = widget->devicePixelRatioF();
  const QRect g = widget->geometry();
  auto px = [ratio](int units) { return static_cast<int>(units * ratio + 0.5); };
  return TBounds{px(g.left()), px(g.top()), px(g.width()), px(g.height())};
}

std::optional<double> Scale(const TForm& form) { return vclqt::Window(form)->devicePixelRatioF(); }

TBounds Frame(const TForm& form) {
  const QRect f = vclqt::Window(form)->frameGeometry();
  return {f.left(), f.top(), f.width(), f.height()};
}

TBounds ScreenArea(const TForm& form) {
  const QScreen* screen = vclqt::Window(form)->screen();
  const QRect a = screen != nullptr ? screen->availableGeometry() : QRect();
  return {a.left(), a.top(), a.width(), a.height()};
}

}  // namespace vcltest
