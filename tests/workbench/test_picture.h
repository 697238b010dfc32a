#pragma once
// The picture the picture tests draw: its left half red and its right half blue (a mirror
// shows), the top half transparent when asked.

#include <QImage>
#include <QPainter>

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

} // namespace hv::test
