#pragma once
// The pictures the picture tests draw: one of halves, its left half red and its right half blue
// (a mirror shows), the top half transparent when asked; and one of a single colour.

#include <QImage>
#include <QPainter>
#include <QString>

namespace hv::test {

inline QImage halvespicture(int w, int h, bool transparenttop = false)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    if (transparenttop) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(0, 0, w, h / 2, Qt::transparent);
    }
    p.end();
    return image;
}

// A picture of one colour saved at `path` in the format its name gives.
inline bool saveplainpicture(const QString& path, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

} // namespace hv::test
