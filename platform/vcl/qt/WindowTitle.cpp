// An empty title bar under X11.
//
// Qt never leaves a window's title empty: for an empty title it writes the
// application name into _NET_WM_NAME, which every window manager shows. The
// program's window has no caption, and a box's title is the application
// title, which is empty for an executable whose name starts with a dot; so
// once Qt has written the title the two title properties (the ICCCM WM_NAME
// and the EWMH _NET_WM_NAME) are set to empty strings again. Other platforms
// (Wayland, offscreen) are left as Qt makes them.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>

#include "QtBackend.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)),
                                                          name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

void vclqt::KeepTitleEmpty(QWidget* window, const QEvent* handled) {
  // Qt writes the title properties when the native window is made, when the
  // title changes and when the window is shown.
  if (handled->type() == QEvent::WinIdChange || handled->type() == QEvent::WindowTitleChange ||
      handled->type() == QEvent::Show) {
    ClearWindowTitle(window);
  }
}

void vclqt::ClearWindowTitle(QWidget* window) {
  // Only a window that has a native handle and a caption meant to be empty.
  if (!window->testAttribute(Qt::WA_WState_Created) || !window->windowTitle().isEmpty()) return;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, nullptr);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(connection);
}
