// The date macros and the empty-line blocks are read in one pass over the text; they give what
// the step-by-step forms give (one full replace per tag; a string per line, trimmed), over the
// test data's pages and over generated texts full of near-misses.

#include "support/test_support.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/scan_levels.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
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

// Texts made of pieces that are tags, near-misses, blanks and line ends of every kind.
QString generated(std::mt19937& rng)
{
    static const char* const pieces[] = {"[HV_DATE_MM]",
                                         "[HV_DATE_MMM]",
                                         "[HV_DATE_YY]",
                                         "[HV_DATE_YYYY]",
                                         "[HV_DATE_DD]",
                                         "[HV_DATE_HH]",
                                         "[HV_DATE_NN]",
                                         "[HV_DATE_SS]",
                                         "[HV_DATE_",
                                         "[HV_DATE_M",
                                         "[HV_DATE_mm]",
                                         "[HV_DATE_YYY]",
                                         "[[HV_DATE_",
                                         "]",
                                         "[",
                                         " ",
                                         "\t",
                                         "\r\n",
                                         "\r",
                                         "\n",
                                         "text",
                                         "Текст",
                                         "\r\n \t\r\n",
                                         "  x  "};
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1), count(0, 40);
    QString text;
    for (int n = count(rng); n > 0; --n) text += QString::fromUtf8(pieces[piece(rng)]);
    return text;
}

// The scan as it was: every replacement written back into the text and scanned again.
std::optional<QString> scanstepwise(const QString& text, const MacroForm& form,
                                    const MacroStep& step)
{
    if (form.open.isEmpty() || !text.contains(macroopener(form.open))) return text;
    const bool closeless = form.close.isEmpty();
    if (closeless && (form.argument != MacroArgument::before || form.argumentend.isEmpty()))
        return text;

    // Every use ends with a closing tag (or argument end) of its own. While the results have
    // used no more of them than the text brought along, every use came from the text; beyond
    // that, results are writing their own macro again and are no longer scanned.
    const QString& ending = closeless ? form.argumentend : form.close;
    qsizetype rescans = text.count(ending);
    const qsizetype sizelimit = std::max<qsizetype>(4 * text.size(), qsizetype(1) << 20);

    // The text still to scan is buf[k..]. A replacement goes in front of the rest by writing it
    // into the consumed part of the buffer when it fits, so long texts with many uses are not
    // copied once per use.
    QString out;
    QString buf = text;
    qsizetype k = 0;
    for (;;) {
        // Without its ending after it, no later use can have one either: the rest stays.
        const MacroMatch f = findmacrouse(buf, form, k);
        if (!f.found()) break;
        const qsizetype s = f.start;
        const std::optional<QString> result = step(f.use);
        if (!result) return std::nullopt;
        const QString& r = *result;

        out.append(QStringView(buf).mid(k, s - k));
        const qsizetype advance = form.continuation == MacroContinuation::again ? 0 : 1;
        qsizetype keep = std::min(advance, r.size());
        const qsizetype total = out.size() + r.size() + (buf.size() - f.end);
        if (rescans <= 0 || total > sizelimit) keep = r.size();
        --rescans;
        out.append(QStringView(r).left(keep));
        // An empty replacement: the step of one position lands past the character after it.
        qsizetype end = f.end;
        if (keep < advance && end < buf.size()) out.append(buf[end++]);

        const qsizetype m = r.size() - keep;
        if (m <= end) {
            k = end - m;
            if (m > 0) std::copy_n(r.constData() + keep, m, buf.data() + k);
        } else {
            QString joined;
            joined.reserve(m + buf.size() - end);
            joined.append(QStringView(r).mid(keep));
            joined.append(QStringView(buf).mid(end));
            buf = std::move(joined);
            k = 0;
        }
    }
    out.append(QStringView(buf).mid(k));
    return out;
}

} // namespace

TEST(OnePassMacros, DateMacrosAsTagByTag)
{
    const QDateTime now(QDate(2024, 3, 7), QTime(9, 5, 4));
    std::vector<QString> texts = testdatapages();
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
    std::vector<QString> insides = testdatapages();
    ASSERT_FALSE(insides.empty());
    std::mt19937 rng(12);
    for (int n = 0; n < 3000; ++n) insides.push_back(generated(rng));
    const QString emptyopen = QStringLiteral("[DEL_EMPTY_STRINGS]"),
                  emptyclose = QStringLiteral("[/DEL_EMPTY_STRINGS]"),
                  nilopen = QStringLiteral("[DEL_NIL_STRINGS]"),
                  nilclose = QStringLiteral("[/DEL_NIL_STRINGS]");
    for (const QString& inside : insides) {
        const QString empty =
            QStringLiteral("a\r\n") + emptyopen + inside + emptyclose + QStringLiteral("\r\n\r\nb");
        ASSERT_EQ(expanddelemptystringsmacro(empty),
                  blocksstepwise(empty, emptyopen, emptyclose, true))
            << inside.toStdString();
        const QString nil = nilopen + inside + nilclose;
        ASSERT_EQ(expanddelnilstringsmacro(nil), blocksstepwise(nil, nilopen, nilclose, false))
            << inside.toStdString();
    }
}

// Replacements that cannot begin a use are not scanned again; every other way the scan goes on
// is as before: over forms and continuations, with replacements that bring the opening tag in,
// end in part of it, or are empty, and texts with openings lacking their endings.
TEST(OnePassMacros, MacroScanAsWhenEveryReplacementWasScannedAgain)
{
    const MacroForm forms[] = {
        {QStringLiteral("[M]"),
         QStringLiteral("[/M]"),
         MacroArgument::none,
         {},
         MacroContinuation::again},
        {QStringLiteral("[M]"),
         QStringLiteral("[/M]"),
         MacroArgument::none,
         {},
         MacroContinuation::next},
        {QStringLiteral("[M:"), QStringLiteral("[/M]"), MacroArgument::before, QStringLiteral("]"),
         MacroContinuation::again},
        {QStringLiteral("[M:"), QStringLiteral("[/M]"), MacroArgument::inside, QStringLiteral("|"),
         MacroContinuation::next},
        {QStringLiteral("<M="), QString(), MacroArgument::before, QStringLiteral(">"),
         MacroContinuation::again},
    };
    const char* const pieces[] = {"[M]", "[/M]", "[M:", "]",    "|",  "<M=",      ">",    "[",
                                  "M",   "x",    "yy",  "\r\n", "[/", "[M]x[/M]", "<M=a>"};
    const char* const replacements[] = {"",   "r",   "[",         "[M",     "[M]",
                                        "<M", "<M=", "z[M]q[/M]", "rr[/M]", "ab"};
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1), count(0, 16),
        replacement(0, int(std::size(replacements)) - 1);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        for (int n = count(rng); n > 0; --n) text += QString::fromUtf8(pieces[piece(rng)]);
        const MacroForm& form = forms[size_t(round) % std::size(forms)];
        // The same replacements, in the same order, for both scans.
        std::vector<QString> chosen;
        for (int n = 0; n < 64; ++n)
            chosen.push_back(QString::fromUtf8(replacements[replacement(rng)]));
        const auto stepper = [&chosen](size_t& used) {
            return [&chosen, &used](const MacroUse& use) -> std::optional<QString> {
                // Now and then the use's own text, as most macros give.
                const QString r = chosen[used++ % chosen.size()];
                return r == QStringLiteral("ab") ? use.text.toString() : r;
            };
        };
        size_t a = 0, b = 0;
        const std::optional<QString> now = scanmacro(text, form, stepper(a));
        const std::optional<QString> before = scanstepwise(text, form, stepper(b));
        ASSERT_EQ(now.has_value(), before.has_value()) << text.toStdString();
        if (now) ASSERT_EQ(*now, *before) << text.toStdString() << " form " << round % 5;
        ASSERT_EQ(a, b) << text.toStdString();
    }
}

} // namespace hv::test

namespace hv::test {

// The line filter looks for the first NUL with the line breaks: the text ends there, wherever
// it stands in a line or between lines.
TEST(OnePassMacros, EmptyLineBlocksEndAtTheFirstNul)
{
    const QString nul(QChar(0));
    const QString insides[] = {
        nul,
        QStringLiteral("a") + nul + QStringLiteral("b\r\n\r\nc"),
        QStringLiteral("a\r\n") + nul + QStringLiteral("\r\nb"),
        QStringLiteral("a\r\n\r\n") + nul,
        QStringLiteral("a\r") + nul + QStringLiteral("\nb"),
        QStringLiteral("  \r\nx\n") + nul + nul + QStringLiteral("y"),
        QStringLiteral("\r\n\r\n  \r\n") + nul,
    };
    const QString emptyopen = QStringLiteral("[DEL_EMPTY_STRINGS]"),
                  emptyclose = QStringLiteral("[/DEL_EMPTY_STRINGS]"),
                  nilopen = QStringLiteral("[DEL_NIL_STRINGS]"),
                  nilclose = QStringLiteral("[/DEL_NIL_STRINGS]");
    foreachscanlevel([&] {
        for (const QString& inside : insides) {
            const QString empty = QStringLiteral("a\r\n") + emptyopen + inside + emptyclose;
            EXPECT_EQ(expanddelemptystringsmacro(empty),
                      blocksstepwise(empty, emptyopen, emptyclose, true));
            const QString nil = nilopen + inside + nilclose + QStringLiteral("z");
            EXPECT_EQ(expanddelnilstringsmacro(nil), blocksstepwise(nil, nilopen, nilclose, false));
        }
    });
}

} // namespace hv::test
