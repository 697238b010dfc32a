#include "text/tools/synonymizer.h"

#include "platform/messages.h"
#include "text/core/codec1251.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"

#include <QFile>

#include <algorithm>
#include <mutex>

namespace hv {

namespace {

// The text before the first ","; a line without a comma is its own key. The loader and the
// restructuring both key a line this way, so a restructured base is in lookup order.
QStringView linekey(const QString& line)
{
    const qsizetype comma = line.indexOf(u',');
    return comma < 0 ? QStringView(line) : QStringView(line).left(comma);
}

QString synonymfield(const QString& line)
{
    const qsizetype first = line.indexOf(u',');
    if (first < 0) return QString();
    const qsizetype second = line.indexOf(u',', first + 1);
    return second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
}

// Word characters run from "A" to "я" (U+0041 to U+044F) and take the hyphen; everything else
// (digits, blanks, punctuation, "ё") ends a word.
bool issynonymwordchar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x41 && u <= 0x44F) || u == u'-';
}

bool iscapital(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= 0x410 && u <= 0x42F);
}

bool readfile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        *bytes = f.readAll();
        if (f.error() == QFileDevice::NoError) return true;
    }
    if (error)
        *error = QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(path, f.errorString());
    return false;
}

} // namespace

QString SynonymBase::defaultpath()
{
    return getexefolder() + QStringLiteral("data.txt");
}

bool SynonymBase::loadbase(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!readfile(path, &bytes, error)) return false;
    loadtext(decodebybom(bytes));
    return true;
}

void SynonymBase::loadtext(const QString& text)
{
    const QStringList lines = splitlines(text);
    std::vector<Record> records;
    records.reserve(std::size_t(lines.size()));
    for (const QString& line : lines)
        records.push_back({linekey(line).toString(), synonymfield(line)});
    records_ = std::move(records);
}

bool SynonymBase::isordered() const
{
    return std::is_sorted(records_.begin(), records_.end(),
                          [](const Record& a, const Record& b) { return a.key < b.key; });
}

const QString* SynonymBase::findsynonym(QStringView key) const
{
    // A plain binary search: on a base out of order it misses keys but never misbehaves.
    qsizetype lo = 0;
    qsizetype hi = synonym_count() - 1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const int c = QStringView(records_[std::size_t(mid)].key).compare(key);
        if (c == 0) return &records_[std::size_t(mid)].synonym;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

QString synonymize(const QString& text, const SynonymBase& base)
{
    // A token is the longest run of word characters (possibly empty) and the one character
    // after it, its separator; the words are local to this call.
    struct Token {
        QStringView word;
        QStringView separator;
    };
    std::vector<Token> tokens;
    std::vector<QString> lowered;
    tokens.reserve(std::size_t(text.size() / 4));
    lowered.reserve(std::size_t(text.size() / 4));
    const QStringView all(text);
    for (qsizetype pos = 0; pos < all.size();) {
        qsizetype end = pos;
        while (end < all.size() && issynonymwordchar(all[end])) ++end;
        const qsizetype next = std::min(end + 1, all.size());
        tokens.push_back({all.mid(pos, end - pos), all.mid(end, next - end)});
        lowered.push_back(lowercasetext(all.mid(pos, end - pos).toString()));
        pos = next;
    }

    const std::size_t count = tokens.size();
    QString out;
    out.reserve(text.size());
    QString key;
    for (std::size_t t = 0; t < count;) {
        const Token& token = tokens[t];
        const QString& w = lowered[t];
        if (w.isEmpty()) {
            out += token.separator;
            ++t;
            continue;
        }
        // The longest phrase first: five words, then four, down to the word alone. Words past
        // the end of the text count as empty. Each shorter key is a prefix of the longer one.
        key.resize(0); // keeps its room from the last token
        key += w;
        qsizetype ends[5] = {w.size()};
        for (std::size_t i = 1; i < 5; ++i) {
            key += u' ';
            if (t + i < count) key += lowered[t + i];
            ends[i] = key.size();
        }
        const QString* synonym = nullptr;
        std::size_t words = 5;
        for (; words >= 1; --words) {
            synonym = base.findsynonym(QStringView(key).left(ends[words - 1]));
            if (synonym) break;
        }
        if (!synonym) {
            out += token.word;
            out += token.separator;
            ++t;
            continue;
        }
        out += iscapital(token.word.front()) ? capitalizefirst(*synonym) : *synonym;
        // The phrase takes its words and the separators between them; the separator after its
        // last word stays.
        const std::size_t last = t + words - 1;
        if (last < count) out += tokens[last].separator;
        t += words;
    }
    return out;
}

bool structure(const QString& path, platform::Messages& messages, QString* error)
{
    QByteArray bytes;
    if (!readfile(path, &bytes, error)) return false;
    const TextEncoding encoding = detectbom(bytes);
    QStringList lines = splitlines(decodebybom(bytes));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return linekey(a) < linekey(b); });
    const QString text = joinlines(lines);
    // A Windows-1251 base stays so unless its sorted text would begin as a byte-order mark.
    const QByteArray out = encoding == TextEncoding::Ansi
                               ? encodesidetext(text)
                               : QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    if (!replacefile(path, out)) {
        if (error) *error = QStringLiteral("Не удалось сохранить файл \"%1\".").arg(path);
        return false;
    }
    messages.showmessage(QStringLiteral("База синонимов data.txt структурирована и сохранена!"));
    return true;
}

std::shared_ptr<const SynonymBase> loadsynonymbaseatstart(platform::Messages& messages,
                                                          const QString& path)
{
    auto base = std::make_shared<SynonymBase>();
    QString error;
    if (!base->loadbase(path, &error)) {
        messages.showerror(error);
        return std::make_shared<const SynonymBase>();
    }
    if (!base->isordered() &&
        messages.askyesno(QStringLiteral(
            "База синонимов data.txt не структурирована! В данном случае функция синонимайзинга "
            "будет работать некорректно! Приступить к структурированию?"))) {
        if (!structure(path, messages, &error)) messages.showerror(error);
        // A failed restructuring leaves the file as it was; the load reads it again either way.
        if (!base->loadbase(path, &error)) messages.showerror(error);
    }
    return base;
}

} // namespace hv
