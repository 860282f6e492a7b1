#pragma once

// An icon drawn from one SVG picture at whatever size is asked of it. Unlike an icon made
// from the file name, it needs no icon-engine plugin, and it reads the picture only when it
// is first drawn: a window icon that the platform never draws costs nothing at start-up.

#include <QIcon>
#include <QString>
#include <span>

#include "ui/icons/window_icon_pixels.h"

namespace corvane {

// picture: an SVG file or resource path. The icon is not null even when the picture does
// not load; it then draws nothing.
// prerendered: the picture as it draws itself at some sizes, handed out at those sizes
// instead of drawing it; the data must outlive the icon.
QIcon PictureIcon(const QString& picture, std::span<const PrerenderedPicture> prerendered = {});

}  // namespace corvane
