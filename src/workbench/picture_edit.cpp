#include "workbench/picture_edit.h"

#include "text/core/letter_case.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace hv::workbench {

namespace {

int roundhalfeven(double v)
{
    return int(std::nearbyint(v));
}

// The part after the last ".", as written; empty without one.
QString extensionpart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return dot > slash ? path.mid(dot + 1) : QString();
}

// The part before the last ".".
QString basepart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return dot > slash ? path.left(dot) : path;
}

bool isjpeg(const QString& format)
{
    return format == u"jpg" || format == u"jpeg";
}

} // namespace

QImage loadpicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    if (picture.isNull()) return QImage();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

std::optional<QImage> resizepicture(const QImage& source, int w, int h)
{
    if (w < 1 || h < 1 || source.isNull()) return std::nullopt;
    // A size whose pixels cannot be held is refused before Qt tries.
    if (qint64(w) * qint64(h) > qint64(1) << 28) return std::nullopt;
    QImage out = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull()) return std::nullopt;
    return out.convertToFormat(QImage::Format_ARGB32);
}

std::optional<QImage> croppicture(const QImage& picture, int left, int right, int top, int bottom)
{
    const qint64 nw = qint64(picture.width()) - left - right;
    const qint64 nh = qint64(picture.height()) - top - bottom;
    if (nw < 1 || nh < 1 || nw * nh > qint64(1) << 28) return std::nullopt;
    QImage out(int(nw), int(nh), QImage::Format_ARGB32);
    if (out.isNull()) return std::nullopt;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(-left, -top, picture);
    p.end();
    return out;
}

QImage mirrorpicture(const QImage& picture)
{
    return picture.mirrored(true, false);
}

QString savetargetpath(const QString& path, const QString& format)
{
    const QString e = extensionpart(path);
    if (format == lowercasetext(e)) return path;
    return basepart(path) + u'.' + format;
}

bool writepicture(const QImage& picture, const QString& target, const QString& format, int quality,
                  bool white)
{
    if (picture.isNull()) return false;
    QImage out = picture;
    QByteArray kind;
    if (isjpeg(format)) {
        kind = "jpeg";
        if (white) {
            QImage filled(picture.size(), QImage::Format_RGB32);
            filled.fill(Qt::white);
            QPainter p(&filled);
            p.drawImage(0, 0, picture);
            p.end();
            out = filled;
        } else {
            out = picture.convertToFormat(QImage::Format_RGB32);
        }
    } else if (format == u"png") {
        kind = "png";
    } else {
        return false;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, kind);
    if (kind == "jpeg") writer.setQuality(std::clamp(quality, 0, 100));
    if (!writer.write(out)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> savepicture(const QImage& picture, const QString& path,
                                   const QString& format, int quality)
{
    if (format != u"jpg" && format != u"png") return std::nullopt;
    const QString target = savetargetpath(path, format);
    const bool white = format == u"jpg" && !isjpeg(extensionpart(path));
    if (!writepicture(picture, target, format, quality, white)) return std::nullopt;
    // The old file goes only once the new one stands.
    if (target != path) QFile::remove(path);
    return target;
}

QSize massresizesize(int w, int h, const MassResizeOptions& o)
{
    if (w < 1 || h < 1) return QSize(std::max(1, w), std::max(1, h));
    const double r = double(w) / double(h);
    int nw = w, nh = h;
    if (o.mode == MassResizeOptions::shrink && (w > o.boxwidth || h > o.boxheight)) {
        if (h - o.boxheight < w - o.boxwidth) {
            nw = o.boxwidth;
            nh = roundhalfeven(nw / r);
        } else {
            nh = o.boxheight;
            nw = roundhalfeven(nh * r);
        }
    } else if (o.mode == MassResizeOptions::all) {
        nw = o.boxwidth;
        nh = roundhalfeven(nw / r);
    }
    return QSize(std::max(1, nw), std::max(1, nh));
}

QString massresizepicture(const QString& path, const MassResizeOptions& o)
{
    const QString x = lowercasetext(extensionpart(path));
    if (x != u"jpg" && x != u"jpeg" && x != u"png" && x != u"gif") return path;
    QString t = x;
    if (o.gifstopng && x == u"gif") t = QStringLiteral("png");
    if (o.convert) t = o.format;
    // A GIF that stays a GIF is not written.
    if (!isjpeg(t) && t != u"png") return path;
    const QImage picture = loadpicture(path);
    if (picture.isNull()) return path;
    const QSize size = massresizesize(picture.width(), picture.height(), o);
    std::optional<QImage> out = size == picture.size()
                                    ? std::optional<QImage>(picture)
                                    : resizepicture(picture, size.width(), size.height());
    if (!out) return path;
    if (o.mirror) *out = mirrorpicture(*out);
    QString target = basepart(path) + u'.' + t;
    // On a file system that tells letter case apart, a name that differs from the picture's
    // only in case is the picture itself: it is rewritten under its own spelling.
    if (target.compare(path, Qt::CaseInsensitive) == 0) target = path;
    if (!writepicture(*out, target, isjpeg(t) ? QStringLiteral("jpg") : t, o.quality,
                      o.convert && isjpeg(t)))
        return path;
    if (target != path) QFile::remove(path);
    return target;
}

} // namespace hv::workbench
