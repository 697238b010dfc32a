#include "text/files/text_files.h"

#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/output_writers.h"
#include "text/files/temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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
    case TextEncoding::Utf8Bom: {
        // Only the one mark goes: a text that itself begins with U+FEFF keeps it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(body);
    }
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
    const auto withmark = [&text]() -> QByteArray {
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    };
    QByteArray ansi = encode1251(text);
    // Readers go by the mark: a text whose Windows-1251 bytes begin as one ("яю", "юя", "п»ї")
    // would come back as UTF-16 or UTF-8, so it is written as UTF-8 with its mark.
    if (detectbom(ansi) != TextEncoding::Ansi) return withmark();
    // Only a character the code page lacks becomes "?", one byte for every UTF-16 unit: a "?"
    // that stands for something else in the text means the text would not come back whole.
    const char* bytes = ansi.constData();
    const qsizetype n = ansi.size();
    for (auto* q = static_cast<const char*>(std::memchr(bytes, '?', size_t(n))); q;
         q = static_cast<const char*>(std::memchr(q + 1, '?', size_t(n - (q + 1 - bytes))))) {
        if (text[q - bytes] != u'?') return withmark();
    }
    return ansi;
}

bool writesidefile(const QString& path, const QString& text, ReplacingRun* run)
{
    const QByteArray bytes = encodesidetext(text);
    return run ? run->replacefile(path, bytes) : replacefile(path, bytes);
}

bool writesidelines(const QString& path, const QStringList& lines)
{
    return writesidefile(path, joinlines(lines));
}

QString readsidefile(const QString& path, bool* ok)
{
    QString text = readtextfile(path, ok);
    // A NUL would end the text for every line routine and lose the lines after it.
    text.replace(QChar(0), QChar(0xFFFD));
    return text;
}

bool crlfbreaksonly(QStringView text)
{
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto fine = [&](qsizetype k) {
        if (t[k] == 0) return false;
        if (t[k] == u'\r') return k + 1 < n && t[k + 1] == u'\n';
        if (t[k] == u'\n') return k > 0 && t[k - 1] == u'\r';
        return true;
    };
#if defined(__SSE2__)
    // Eight units at a time: every LF right after a CR and every CR right before an LF, so the
    // LF bits are the CR bits moved on by one unit (a CR at the end of eight wants the next
    // eight to start with LF), and no NUL.
    const __m128i cr = _mm_set1_epi16('\r'), lf = _mm_set1_epi16('\n'), nul = _mm_setzero_si128();
    unsigned carry = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, cr)));
        const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lf)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, nul)) != 0) return false;
        if (lfs != (((crs << 2) | carry) & 0xFFFFu)) return false;
        carry = crs >> 14;
    }
    // A CR ending the last eight wants an LF first in the rest.
    if (carry && (i >= n || t[i] != u'\n')) return false;
#endif
    for (; i < n; ++i)
        if (!fine(i)) return false;
    return true;
}

QString asjoinedlines(const QString& text)
{
    if (text.isEmpty()) return text;
    // Lines with CR LF between them need at most the last one's.
    if (crlfbreaksonly(text)) return text.endsWith(CRLF) ? text : text + CRLF;
    return joinlines(splitlines(text));
}

struct ReplacingRun::Spares {
    // The spare file of every folder written into, by the folder's encoded path.
    std::map<QByteArray, QByteArray> byfolder;
    // The folders already cleared of dead runs' spares.
    std::set<QByteArray> swept;
    // The file system cannot trade files: every write goes the ordinary way.
    bool cannottrade = false;
};

ReplacingRun::ReplacingRun() : spares_(std::make_unique<Spares>()) {}

ReplacingRun::~ReplacingRun()
{
    for (const auto& spare : spares_->byfolder) ::unlink(spare.second.constData());
}

bool ReplacingRun::replacefile(const QString& path, QByteArrayView bytes)
{
    const QString folderpath = QFileInfo(path).absolutePath();
    const QByteArray folder = QFile::encodeName(folderpath);
    // A run killed before its end left its spare, a hidden old copy of a file, behind, or a
    // file on its way to its name.
    if (spares_->swept.insert(folder).second) removedeadleftovers(folderpath);
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    // Only a plain file with no other name trades places: the old file's content is written
    // over afterwards.
    if (!spares_->cannottrade && ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        old.st_nlink == 1) {
        auto spare = spares_->byfolder.find(folder);
        int fd = -1;
        if (spare != spares_->byfolder.end()) {
            fd = ::open(spare->second.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                // Something else took the spare's place: it is left alone.
                spares_->byfolder.erase(spare);
                spare = spares_->byfolder.end();
            }
        }
        if (fd < 0) {
            QByteArray name;
            fd = createowntemporary(folder, sparekind, O_WRONLY, name);
            if (fd >= 0) spare = spares_->byfolder.emplace(folder, name).first;
        }
        if (fd >= 0) {
            // Emptied first, so that the file system puts the new content on disk before the
            // trade takes effect, as it does for a file renamed over another.
            bool ok = ::ftruncate(fd, 0) == 0;
            const char* data = bytes.data();
            qsizetype left = bytes.size();
            while (ok && left > 0) {
                const ssize_t put = ::write(fd, data, size_t(left));
                if (put < 0 && errno == EINTR) continue;
                ok = put > 0;
                if (ok) {
                    data += put;
                    left -= put;
                }
            }
            // The old file's permissions stay (where the disk holds any).
            ok = setfilemode(fd, old.st_mode & 0777) && ok;
            ok = ::close(fd) == 0 && ok;
            if (!ok) return false;
            const QByteArray& sparename = spare->second;
            if (::renameat2(AT_FDCWD, sparename.constData(), AT_FDCWD, target.constData(),
                            RENAME_EXCHANGE) == 0)
                return true;
            if (errno == ENOENT) {
                // The old file went away meanwhile: the spare becomes the file.
                const bool renamed = ::rename(sparename.constData(), target.constData()) == 0;
                if (renamed) spares_->byfolder.erase(spare);
                return renamed;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != EXDEV && errno != EOPNOTSUPP)
                return false;
            spares_->cannottrade = true;
        }
    }
#endif
    ReplacingFile file(path);
    return file.open() && file.write(bytes) && file.commit();
}

} // namespace hv
