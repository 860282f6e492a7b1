#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "platform/qt/window_system_geometry.h"

namespace corvane {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window's area on the screen, in device pixels.
std::optional<QRect> ScreenRect(xcb_connection_t* connection, xcb_window_t id) {
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!geometry) return std::nullopt;
  const Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr),
      &std::free);
  if (!origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QRect Scaled(const QRect& rect, qreal ratio) {
  return QRect(QPoint(qRound(rect.x() / ratio), qRound(rect.y() / ratio)),
               QSize(qRound(rect.width() / ratio), qRound(rect.height() / ratio)));
}

}  // namespace

std::optional<WindowPlace> WindowSystemGeometry(const QWindow& window) {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !window.handle()) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  // The frame is the window's ancestor that is a child of the root window.
  xcb_window_t top = id;
  for (;;) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr), &std::free);
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    top = tree->parent;
  }
  const std::optional<QRect> client = ScreenRect(connection, id);
  const std::optional<QRect> frame = ScreenRect(connection, top);
  if (!client || !frame) return std::nullopt;
  // Qt's geometry is in device-independent pixels.
  const qreal ratio = window.devicePixelRatio();
  return WindowPlace{Scaled(*client, ratio), Scaled(*frame, ratio)};
}

}  // namespace corvane
