#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// A PNG of one colour, as a picked or downloaded image would arrive.
[[nodiscard]] QByteArray pngBytes(QSize size, QColor colour = Qt::red);
// A square one, side × side pixels.
[[nodiscard]] QByteArray pngBytes(int side, QColor colour = Qt::red);
