#include "text/files/text_files.h"

#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/output_writers.h"

#include <QFile>

namespace hv {

TextEncoding detectbom(const QByteArray& bytes, int* bomlength)
{
    auto set = [&](int n) {
        if (bomlength) *bomlength = n;
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        set(3);
        return TextEncoding::Utf8Bom;
    }
    if (bytes.startsWith("\xFF\xFE")) {
        set(2);
        return TextEncoding::Utf16Le;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        set(2);
        return TextEncoding::Utf16Be;
    }
    set(0);
    return TextEncoding::Ansi;
}

QString decodebybom(const QByteArray& bytes)
{
    int bom = 0;
    const TextEncoding enc = detectbom(bytes, &bom);
    const QByteArray body = bytes.mid(bom);
    switch (enc) {
    case TextEncoding::Utf8Bom:
        return QString::fromUtf8(body);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const qsizetype n = body.size() / 2;
        QString out(n, Qt::Uninitialized);
        const auto* b = reinterpret_cast<const unsigned char*>(body.constData());
        const bool le = enc == TextEncoding::Utf16Le;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned lo = le ? b[2 * i] : b[2 * i + 1];
            const unsigned hi = le ? b[2 * i + 1] : b[2 * i];
            out[i] = QChar(char16_t(lo | (hi << 8)));
        }
        return out;
    }
    case TextEncoding::Ansi:
        break;
    }
    return decode1251(body);
}

QString readtextfile(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return QString();
    }
    const QByteArray bytes = f.readAll();
    if (ok) *ok = f.error() == QFileDevice::NoError;
    return decodebybom(bytes);
}

QByteArray encodesidetext(const QString& text)
{
    const QByteArray ansi = encode1251(text);
    if (decode1251(ansi) == text) return ansi;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writesidefile(const QString& path, const QString& text)
{
    return replacefile(path, encodesidetext(text));
}

bool writesidelines(const QString& path, const QStringList& lines)
{
    return writesidefile(path, joinlines(lines));
}

QString readsidefile(const QString& path, bool* ok)
{
    return readtextfile(path, ok);
}

} // namespace hv
