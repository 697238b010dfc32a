#include "workbench/picture_edit.h"

#include "text/core/letter_case.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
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

// The file as its reader gives it. A JPEG is decoded into `reuse` when one is given, so a run
// over many pictures of one size does not take fresh memory for each (the decoder writes every
// pixel; other decoders may draw over what the memory held).
QImage readpicture(const QString& path, QImage* reuse)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (reuse && reader.format() == "jpeg") {
        if (!reader.read(reuse)) return QImage();
        return *reuse;
    }
    return reader.read();
}

// Whether the alpha byte of every pixel of a 32-bit picture is 0xff.
bool opaque(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb all = 0xffffffffu;
        for (int x = 0; x < picture.width(); ++x) all &= line[x];
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

// Whether Qt scales an ARGB picture of `from` pixels to w x h by area sampling: when a side
// shrinks below half, or when the picture is large enough to be scaled on several threads.
// Otherwise it paints it with bilinear filtering.
bool areasampled(QSize from, int w, int h)
{
    return qint64(from.width()) * from.height() >= (qint64(1) << 20) ||
           double(w) / from.width() < 0.5 || double(h) / from.height() < 0.5;
}

// The source smoothly scaled to w x h as a 32-bit ARGB picture: what the source's ARGB copy,
// scaled by Qt, gives. For area sampling Qt first makes a premultiplied copy of the whole
// source; the premultiplied form of an opaque picture is its own bytes, so such a source is
// scaled as it stands, read as premultiplied, which gives the same pixels without the copy (for
// a large picture the copy takes longer than the scaling). A transparent source's copy is used
// when the caller made it beforehand.
QImage smoothscaled(const QImage& source, int w, int h, const QImage& premultipliedsource)
{
    const bool wide =
        source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32;
    const bool given = source.format() == QImage::Format_ARGB32 &&
                       premultipliedsource.format() == QImage::Format_ARGB32_Premultiplied &&
                       premultipliedsource.size() == source.size();
    if (wide && source.size() != QSize(w, h) && areasampled(source.size(), w, h) &&
        (given || opaque(source))) {
        const QImage premultiplied =
            given ? premultipliedsource
                  : QImage(source.constBits(), source.width(), source.height(),
                           source.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
        QImage out = premultiplied.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (out.isNull()) return out;
        out = std::move(out).convertToFormat(QImage::Format_ARGB32);
        // What Qt carries over from a source to its scaled copy, and the writers put in the file.
        out.setDotsPerMeterX(source.dotsPerMeterX());
        out.setDotsPerMeterY(source.dotsPerMeterY());
        out.setDevicePixelRatio(source.devicePixelRatio());
        out.setColorSpace(source.colorSpace());
        for (const QString& key : source.textKeys()) out.setText(key, source.text(key));
        return out;
    }
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    return argb.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage loadpicture(const QString& path)
{
    QImage picture = readpicture(path, nullptr);
    if (picture.isNull()) return QImage();
    // Converted in its own memory: an opaque picture only has its alpha bytes set.
    return std::move(picture).convertToFormat(QImage::Format_ARGB32);
}

std::optional<QImage> resizepicture(const QImage& source, int w, int h, const QImage& premultiplied)
{
    if (w < 1 || h < 1 || source.isNull()) return std::nullopt;
    // A size whose pixels cannot be held is refused before Qt tries.
    if (qint64(w) * qint64(h) > qint64(1) << 28) return std::nullopt;
    QImage out = smoothscaled(source, w, h, premultiplied);
    if (out.isNull()) return std::nullopt;
    return out;
}

QImage premultipliedcopy(const QImage& source)
{
    if (source.format() != QImage::Format_ARGB32 ||
        qint64(source.width()) * source.height() < (qint64(1) << 20) || opaque(source))
        return QImage();
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

QString massresizepicture(const QString& path, const MassResizeOptions& o, QImage* buffer)
{
    const QString x = lowercasetext(extensionpart(path));
    if (x != u"jpg" && x != u"jpeg" && x != u"png" && x != u"gif") return path;
    QString t = x;
    if (o.gifstopng && x == u"gif") t = QStringLiteral("png");
    if (o.convert) t = o.format;
    // A GIF that stays a GIF is not written.
    if (!isjpeg(t) && t != u"png") return path;
    // Scaled as the reader gives it: the scaling gives what the picture's ARGB copy would.
    const QImage picture = readpicture(path, buffer);
    if (picture.isNull()) return path;
    const QSize size = massresizesize(picture.width(), picture.height(), o);
    std::optional<QImage> out =
        size == picture.size()
            ? std::optional<QImage>(picture.convertToFormat(QImage::Format_ARGB32))
            : resizepicture(picture, size.width(), size.height());
    if (!out) return path;
    if (o.mirror) *out = mirrorpicture(*out);
    QString target = basepart(path) + u'.' + t;
    // On a file system that tells letter case apart, a name that differs from the picture's
    // only in case is the picture itself: it is rewritten under its own spelling.
    if (target.compare(path, Qt::CaseInsensitive) == 0) target = path;
    // A file already under the new name is another picture: this one is left as it is rather
    // than written over that one.
    if (target != path && QFileInfo::exists(target)) return path;
    if (!writepicture(*out, target, isjpeg(t) ? QStringLiteral("jpg") : t, o.quality,
                      o.convert && isjpeg(t)))
        return path;
    if (target != path) QFile::remove(path);
    return target;
}

} // namespace hv::workbench
