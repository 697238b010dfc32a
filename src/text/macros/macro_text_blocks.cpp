#include "text/macros/macro_text_blocks.h"

#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/user_marks.h"
#include "text/rules/rule_engine.h"
#include "text/tools/synonymizer.h"

namespace hv {

namespace {

MacroForm blockform(const char16_t* open, const char16_t* close,
                    MacroContinuation continuation = MacroContinuation::again)
{
    MacroForm f;
    f.open = QString::fromUtf16(open);
    f.close = QString::fromUtf16(close);
    f.continuation = continuation;
    return f;
}

MacroForm argumentform(const char16_t* open, const char16_t* argumentend, const char16_t* close,
                       MacroContinuation continuation = MacroContinuation::again)
{
    MacroForm f = blockform(open, close, continuation);
    f.argument = MacroArgument::inside;
    f.argumentend = QString::fromUtf16(argumentend);
    return f;
}

// The rule macros: the argument is the rule list, applied with letters compared without
// regard to case. Without ")]" the argument is empty and so no rule applies.
QString expandrulemacro(const QString& text, const char16_t* open, const char16_t* close)
{
    return expandmacro(text, argumentform(open, u")]", close), [](const MacroUse& use) {
        return searchreplace(use.text.toString(), use.argument.toString(), true);
    });
}

// The lines of splitlines(text) that `drop` keeps, joined by CR LF, written at the end of `out`;
// in one pass over the text, without a string per line. Kept lines that stand one after another
// with a CR LF between them are copied as one piece, as they already are what the join would
// make of them. The split ends the text at its first NUL, which is looked for with the breaks.
void withoutlines(QStringView text, bool (*drop)(QStringView), QString& out)
{
    static constexpr char16_t breaks[] = {u'\r', u'\n', 0};
    qsizetype n = text.size();
    const QStringView t = text;
    bool first = true;
    // The piece of kept lines waiting to be copied, and where the next line would continue it.
    qsizetype runstart = -1, runend = -1, continueat = -1;
    const auto flush = [&] {
        if (runstart < 0) return;
        if (!first) out += CRLF;
        out += t.mid(runstart, runend - runstart);
        first = false;
        runstart = -1;
    };
    for (qsizetype start = 0; start < n;) {
        const qsizetype i = findanyof(t, start, QStringView(breaks, 3));
        if (i < n && t[i] == QChar(0)) {
            n = i;
            if (start == n) break;
        }
        const bool crlf = i < n && t[i] == CR && i + 1 < n && t[i + 1] == LF;
        if (!drop(t.mid(start, i - start))) {
            if (runstart >= 0 && start == continueat) {
                runend = i;
            } else {
                flush();
                runstart = start;
                runend = i;
            }
            continueat = crlf ? i + 2 : -1;
        } else {
            flush();
        }
        if (i >= n) break;
        start = i + (crlf ? 2 : 1);
    }
    flush();
}

// 0..99 with a leading zero; the date tags' values are read for every document.
QString twodigits(int n)
{
    const QChar digits[2] = {QChar(u'0' + n / 10), QChar(u'0' + n % 10)};
    return QString(digits, 2);
}

} // namespace

QString csvlinetreatment(const QString& text, const RunOptions& opt)
{
    if (!opt.output_is_csv) return text;
    return linebreakstohtml(text, opt.opt_oneline_newline_text, opt.opt_oneline_semicolon_text,
                            opt.opt_oneline_replace_semicolon,
                            opt.opt_oneline_drop_empty_paragraphs);
}

QString expandfirstreplacemacro(const QString& text)
{
    return expandrulemacro(text, u"[FIRST_REPLACE(", u"[/FIRST_REPLACE]");
}

QString expandbeforeimgreplacemacro(const QString& text)
{
    return expandrulemacro(text, u"[BEFORE_IMG_REPLACE(", u"[/BEFORE_IMG_REPLACE]");
}

QString expandreplacemacro(const QString& text)
{
    return expandrulemacro(text, u"[REPLACE(", u"[/REPLACE]");
}

QString expandsynmacro(const QString& text, const SynonymBase& base)
{
    return expandmacro(text, blockform(u"[SYN]", u"[/SYN]"), [&base](const MacroUse& use) {
        return synonymize(use.text.toString(), base);
    });
}

QString expandonelinemacro(const QString& text)
{
    return expandmacro(
        text, argumentform(u"[ONELINE:", u"]", u"[/ONELINE]", MacroContinuation::next),
        [](const MacroUse& use) {
            return replaceall(trimtext(use.text.toString()), CRLF, use.argument.toString());
        });
}

QString expanddeltagsmacro(const QString& text, const RunOptions& opt)
{
    return expandmacro(text, argumentform(u"[DELTAGS:", u"]", u"[/DELTAGS]"),
                       [&](const MacroUse& use) {
                           QString t = use.text.toString();
                           for (QStringView name : use.argument.split(u',')) {
                               const QString trimmed = trimtext(name.toString());
                               if (!trimmed.isEmpty()) t = deletetags(t, trimmed);
                           }
                           return csvlinetreatment(t, opt);
                       });
}

QString expandhtmtotxtmacro(const QString& text, const RunOptions& opt)
{
    return expandmacro(
        text, argumentform(u"[HTMTOTXT:", u"]", u"[/HTMTOTXT]"), [&](const MacroUse& use) {
            const QString kept = replaceall(use.argument.toString(), QStringLiteral(","), CRLF);
            return csvlinetreatment(htmltotext(use.text.toString(), kept, true, false, true, true),
                                    opt);
        });
}

QString expanddelnilstringsmacro(const QString& text)
{
    return expandmacrointo(text, blockform(u"[DEL_NIL_STRINGS]", u"[/DEL_NIL_STRINGS]"),
                           [](const MacroUse& use, QString& out) {
                               withoutlines(
                                   use.text, [](QStringView line) { return line.isEmpty(); }, out);
                           });
}

QString expanddelemptystringsmacro(const QString& text)
{
    return expandmacrointo(text, blockform(u"[DEL_EMPTY_STRINGS]", u"[/DEL_EMPTY_STRINGS]"),
                           [](const MacroUse& use, QString& out) {
                               // A line without NUL (the split ends the text at the first) is blank
                               // exactly when trimtext makes it empty.
                               withoutlines(
                                   use.text, [](QStringView line) { return isblanktext(line); },
                                   out);
                           });
}

QString expandallspacesclearmacro(const QString& text)
{
    return expandmacro(text, blockform(u"[ALLSPACESCLEAR]", u"[/ALLSPACESCLEAR]"),
                       [](const MacroUse& use) { return trimtext(use.text.toString()); });
}

std::optional<QString> expandmustbemacro(const QString& text)
{
    return scanmacro(text, blockform(u"[MUSTBE]", u"[/MUSTBE]"),
                     [](const MacroUse& use) -> std::optional<QString> {
                         QString t = trimtext(use.text.toString());
                         if (t.isEmpty()) return std::nullopt;
                         return t;
                     });
}

QString expandregupfirstmacro(const QString& text)
{
    return expandmacro(text, blockform(u"[REGUPFIRST]", u"[/REGUPFIRST]"), [](const MacroUse& use) {
        QString t = use.text.toString();
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (!isletter(t[i])) continue;
            t[i] = platformupper(QString(t[i]))[0];
            break;
        }
        return t;
    });
}

QString expandregupallmacro(const QString& text)
{
    return expandmacro(text, blockform(u"[REGUPALL]", u"[/REGUPALL]"),
                       [](const MacroUse& use) { return platformupper(use.text.toString()); });
}

QString expandifnilmacro(const QString& text)
{
    static const QString mark = QStringLiteral("{isifnbr}");
    static const QString twomarks = mark + mark;
    return expandmacro(text, blockform(u"[IFNIL]", u"[/IFNIL]", MacroContinuation::next),
                       [](const MacroUse& use) {
                           // Each alternative becomes one line: its own line breaks are marked,
                           // "[ELSE]" and any lone CR or LF left separate the alternatives.
                           const QString marked =
                               joinlines(splitlines(replaceall(use.text.toString(), CRLF, mark)));
                           for (const QString& alt :
                                splitlines(replaceall(marked, QStringLiteral("[ELSE]"), CRLF))) {
                               if (alt.isEmpty() || alt == mark || alt == twomarks) continue;
                               return replaceall(alt, mark, CRLF);
                           }
                           return QString();
                       });
}

namespace {

// The tags after their shared "[HV_DATE_", in the order a tag is tried: "MMM]" is never mistaken
// for "MM]", which ends with the bracket.
constexpr const char* datesuffixes[] = {"MM]", "MMM]", "YY]", "YYYY]", "DD]", "HH]", "NN]", "SS]"};

} // namespace

DateMacroValues::DateMacroValues(const QDateTime& now)
{
    static const char* const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    const QDate d = now.date();
    const QTime t = now.time();
    values_[0] = twodigits(d.month());
    values_[1] = QString::fromLatin1(months[(d.month() + 11) % 12]);
    values_[2] = twodigits(d.year() % 100);
    values_[3] = QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
    values_[4] = twodigits(d.day());
    values_[5] = twodigits(t.hour());
    values_[6] = twodigits(t.minute());
    values_[7] = twodigits(t.second());
}

QStringView DateMacroValues::lead()
{
    static constexpr char16_t prefix[] = u"[HV_DATE_";
    return QStringView(prefix, 9);
}

qsizetype DateMacroValues::tagat(QStringView text, qsizetype at, const QString** value) const
{
    // A user's tag in a run carries the mark after its beginning (user_marks.h).
    qsizetype lead = DateMacroValues::lead().size();
    if (at + lead < text.size() && text[at + lead] == user_mark) ++lead;
    const QStringView rest = text.mid(at + lead);
    for (size_t k = 0; k < std::size(datesuffixes); ++k) {
        const QLatin1StringView suffix(datesuffixes[k]);
        if (rest.startsWith(suffix)) {
            *value = &values_[k];
            return lead + suffix.size();
        }
    }
    return 0;
}

QString expanddatemacros(const QString& text, const QDateTime& now)
{
    // One pass: the tags begin with "[" and end with "]" and no value holds either, so no tag
    // overlaps another or comes about from a replacement, and replacing all at once gives what
    // replacing one tag after another gives.
    // In a run only the user's tags (user_marks.h); what a page says stays text.
    const QString lead = macroopener(DateMacroValues::lead());
    qsizetype at = findtext(text, lead, 0);
    if (at < 0) return text;
    const DateMacroValues dates(now);
    QString out;
    out.reserve(text.size() + 16);
    qsizetype copied = 0;
    const QStringView whole(text);
    while (at >= 0) {
        const QString* value = nullptr;
        if (const qsizetype length = dates.tagat(whole, at, &value)) {
            out += whole.mid(copied, at - copied);
            out += *value;
            copied = at + length;
            at = findtext(whole, lead, copied);
        } else {
            at = findtext(whole, lead, at + 1);
        }
    }
    out += whole.mid(copied);
    return out;
}

QString CountValues::next()
{
    const QString value = QString::number(std::int64_t(value_));
    value_ += step_;
    return value;
}

QString expandcountmacro(const QString& text, std::int64_t start, std::int64_t step)
{
    // A number never makes up "[COUNT]" with its neighbours, so replacing the first one left
    // again and again is the same as one pass in reading order.
    const QString tag = macroopener(u"[COUNT]");
    if (findtext(text, tag) < 0) return text;
    QString out;
    out.reserve(text.size());
    CountValues values(start, step);
    qsizetype from = 0;
    for (qsizetype at; (at = findtext(text, tag, from)) >= 0; from = at + tag.size()) {
        out.append(QStringView(text).mid(from, at - from));
        out.append(values.next());
    }
    out.append(QStringView(text).mid(from));
    return out;
}

} // namespace hv
