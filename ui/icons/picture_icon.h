#pragma once

// An icon drawn from one SVG picture at whatever size is asked of it. Unlike an icon made
// from the file name, it needs no icon-engine plugin, and it reads the picture only when it
// is first drawn: a window icon that the platform never draws costs nothing at start-up.

#include <QIcon>
#include <QString>

namespace corvane {

// picture: an SVG file or resource path. The icon is not null even when the picture does
// not load; it then draws nothing.
QIcon PictureIcon(const QString& picture);

}  // namespace corvane
