#include "text/macros/user_marks.h"

#include <array>

namespace hv {

namespace {

thread_local bool marked_openers_active = false;

// Every opener that a run's block macros and naming tags look for: the macros of the template
// table, those of the further-content and download blocks, and the tags that name files.
constexpr std::array<const char16_t*, 36> openers = {
    // Rules and text blocks.
    u"[FIRST_REPLACE(",
    u"[BEFORE_IMG_REPLACE(",
    u"[REPLACE(",
    u"[SYN]",
    u"[ONELINE:",
    u"[DELTAGS:",
    u"[HTMTOTXT:",
    u"[DEL_NIL_STRINGS]",
    u"[DEL_EMPTY_STRINGS]",
    u"[ALLSPACESCLEAR]",
    u"[MUSTBE]",
    u"[REGUPFIRST]",
    u"[REGUPALL]",
    u"[IFNIL]",
    // Files and chance.
    u"<FILE=",
    u"<FILE_RANDOM=",
    u"<SHAKESTRINGS>",
    u"<SHAKE(",
    // Short texts and values.
    u"<SHORT",
    u"<IMORE",
    u"[DIGIFILTER]",
    u"<TOPRICE",
    u"<STRTOINTID>",
    u"[WEBASYSTIMG(",
    // Requests.
    u"<PHP_SCRIPT=",
    u"<PHP_SCRIPT_2=",
    u"<PHP_SCRIPT_3=",
    u"<PHP_SCRIPT_4=",
    u"<DOWNLOADFILE>",
    u"<GETGOOGLEIMAGE",
    u"<GETMORECONTENT>",
    u"[GETMORECYCLECONTENT]",
    // Names.
    u"DOCSNAMES_",
    u"IMAGESPATH_",
    u"IMAGESNAMES_",
    u"DOWNLOADFILENAMES_",
};

bool canstartopener(QChar c)
{
    return c == u'<' || c == u'[' || c == u'D' || c == u'I';
}

// The length of the opener that begins at `at`, 0 for none. Where two match ("<FILE=" is no
// prefix of "<FILE_RANDOM=", but "<SHAKE(" and "<SHAKESTRINGS>" share a start) the longer one
// is taken.
qsizetype openerat(QStringView text, qsizetype at)
{
    if (!canstartopener(text[at])) return 0;
    const QStringView rest = text.mid(at);
    qsizetype best = 0;
    for (const char16_t* o : openers) {
        const QStringView opener(o);
        if (opener.size() > best && rest.startsWith(opener)) best = opener.size();
    }
    return best;
}

// Copies `text` with the openers of the parts `marked` says marked.
template <class Marked> QString markwhere(const QString& text, Marked&& marked)
{
    QString out;
    qsizetype copied = 0;
    const QStringView all(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = marked(i) ? openerat(all, i) : 0;
        if (n == 0) continue;
        const qsizetype end = i + n;
        if (end < text.size() && text[end] == user_mark) {
            i = end;
            continue;
        }
        if (out.isEmpty()) out.reserve(text.size() + 16);
        out.append(all.mid(copied, end - copied));
        out.append(user_mark);
        copied = end;
        i = end - 1;
    }
    if (copied == 0) return text;
    out.append(all.mid(copied));
    return out;
}

} // namespace

MarkedOpeners::MarkedOpeners(bool on) : previous_(marked_openers_active)
{
    if (on) marked_openers_active = true;
}

MarkedOpeners::~MarkedOpeners()
{
    marked_openers_active = previous_;
}

bool MarkedOpeners::active()
{
    return marked_openers_active;
}

QString macroopener(QStringView plain)
{
    QString open = plain.toString();
    if (marked_openers_active) open += user_mark;
    return open;
}

QString markuseropeners(const QString& text)
{
    return markwhere(text, [](qsizetype) { return true; });
}

QString markrulereplacements(const QString& rules)
{
    // The what part of a rule runs to its first "|"; a line break or "{break}" (any letter
    // case, as the rule engine reads it) begins the next rule.
    const QStringView all(rules);
    const QStringView breakword(u"{break}");
    bool inwith = false;
    qsizetype checked = 0;
    return markwhere(rules, [&](qsizetype i) {
        for (; checked <= i; ++checked) {
            const QChar c = rules[checked];
            if (c == u'\r' || c == u'\n') {
                inwith = false;
            } else if (c == u'{' &&
                       all.mid(checked, breakword.size()).compare(breakword, Qt::CaseInsensitive) ==
                           0) {
                inwith = false;
            } else if (c == u'|' && !inwith) {
                inwith = true;
            }
        }
        return inwith;
    });
}

void makeinert(QString& text)
{
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && d[i] != QChar(0) && d[i] != user_mark) ++i;
    if (i == n) return;
    QChar* w = text.data();
    for (; i < n; ++i)
        if (w[i] == QChar(0) || w[i] == user_mark) w[i] = QChar(QChar::ReplacementCharacter);
}

QString inerttext(QString text)
{
    makeinert(text);
    return text;
}

void removemarks(QString& text)
{
    if (text.contains(user_mark)) text.remove(user_mark);
}

QString withoutmarks(QString text)
{
    removemarks(text);
    return text;
}

qsizetype unmarkedsize(const QString& text)
{
    return text.size() - text.count(user_mark);
}

} // namespace hv
