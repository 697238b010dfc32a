// The date macros and the empty-line blocks are read in one pass over the text; they give what
// the step-by-step forms give (one full replace per tag; a string per line, trimmed), over the
// test data's pages and over generated texts full of near-misses.

#include "support/test_support.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/macros/macro_text_blocks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace hv::test {

namespace {

QString twodigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The date macros one tag after another over the whole text.
QString datesstepwise(const QString& text, const QDateTime& now)
{
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    const QDate d = now.date();
    const QTime t = now.time();
    const std::pair<const char*, QString> macros[] = {
        {"[HV_DATE_MM]", twodigits(d.month())},
        {"[HV_DATE_MMM]", QString::fromLatin1(months[(d.month() + 11) % 12])},
        {"[HV_DATE_YY]", twodigits(d.year() % 100)},
        {"[HV_DATE_YYYY]", QString::number(d.year()).rightJustified(4, QLatin1Char('0'))},
        {"[HV_DATE_DD]", twodigits(d.day())},
        {"[HV_DATE_HH]", twodigits(t.hour())},
        {"[HV_DATE_NN]", twodigits(t.minute())},
        {"[HV_DATE_SS]", twodigits(t.second())},
    };
    QString out = text;
    for (const auto& [tag, value] : macros) out = replaceall(out, QString::fromLatin1(tag), value);
    return out;
}

// The block macros' line filter with a string per line.
QString withoutlinesstepwise(const QString& text, bool blank)
{
    QStringList kept;
    for (const QString& line : splitlines(text))
        if (!(blank ? trimtext(line).isEmpty() : line.isEmpty())) kept.append(line);
    return kept.join(CRLF);
}

QString blocksstepwise(const QString& text, const QString& open, const QString& close, bool blank)
{
    // Blocks without nesting, as the generated texts hold them: each one's inside filtered.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = text.indexOf(open, from);
        const qsizetype b = a < 0 ? -1 : text.indexOf(close, a + open.size());
        if (b < 0) break;
        out += QStringView(text).mid(from, a - from);
        out += withoutlinesstepwise(text.mid(a + open.size(), b - a - open.size()), blank);
        from = b + close.size();
    }
    return out + QStringView(text).mid(from);
}

std::vector<QString> pages()
{
    std::vector<QString> texts;
    const QDir dir(testdata(QStringLiteral("pages")));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name + QStringLiteral("/source.html")));
        if (f.open(QIODevice::ReadOnly)) texts.push_back(QString::fromUtf8(f.readAll()));
    }
    return texts;
}

// Texts made of pieces that are tags, near-misses, blanks and line ends of every kind.
QString generated(std::mt19937& rng)
{
    static const char* const pieces[] = {
        "[HV_DATE_MM]", "[HV_DATE_MMM]", "[HV_DATE_YY]", "[HV_DATE_YYYY]", "[HV_DATE_DD]",
        "[HV_DATE_HH]", "[HV_DATE_NN]",  "[HV_DATE_SS]", "[HV_DATE_",      "[HV_DATE_M",
        "[HV_DATE_mm]", "[HV_DATE_YYY]", "[[HV_DATE_",   "]",              "[",
        " ",            "\t",            "\r\n",         "\r",             "\n",
        "text",         "Текст",         "\r\n \t\r\n",  "  x  "};
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1), count(0, 40);
    QString text;
    for (int n = count(rng); n > 0; --n) text += QString::fromUtf8(pieces[piece(rng)]);
    return text;
}

} // namespace

TEST(OnePassMacros, DateMacrosAsTagByTag)
{
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 4));
    std::vector<QString> texts = pages();
    ASSERT_FALSE(texts.empty());
    // The pages with the tags put in at places all over them.
    for (QString& page : std::vector<QString>(texts)) {
        for (qsizetype at = page.size() - 1; at > 0; at -= 997)
            page.insert(at, QStringLiteral("[HV_DATE_DD].[HV_DATE_MMM][HV_DATE_"));
        texts.push_back(page);
    }
    std::mt19937 rng(11);
    for (int n = 0; n < 3000; ++n) texts.push_back(generated(rng));
    for (const QString& text : texts)
        ASSERT_EQ(expanddatemacros(text, now), datesstepwise(text, now)) << text.toStdString();
}

TEST(OnePassMacros, EmptyLineBlocksAsLineByLine)
{
    std::vector<QString> insides = pages();
    ASSERT_FALSE(insides.empty());
    std::mt19937 rng(12);
    for (int n = 0; n < 3000; ++n) insides.push_back(generated(rng));
    const QString emptyopen = QStringLiteral("[DEL_EMPTY_STRINGS]"),
                  emptyclose = QStringLiteral("[/DEL_EMPTY_STRINGS]"),
                  nilopen = QStringLiteral("[DEL_NIL_STRINGS]"),
                  nilclose = QStringLiteral("[/DEL_NIL_STRINGS]");
    for (const QString& inside : insides) {
        const QString empty = QStringLiteral("a\r\n") + emptyopen + inside + emptyclose +
                              QStringLiteral("\r\n\r\nb");
        ASSERT_EQ(expanddelemptystringsmacro(empty),
                  blocksstepwise(empty, emptyopen, emptyclose, true))
            << inside.toStdString();
        const QString nil = nilopen + inside + nilclose;
        ASSERT_EQ(expanddelnilstringsmacro(nil), blocksstepwise(nil, nilopen, nilclose, false))
            << inside.toStdString();
    }
}

} // namespace hv::test
