#include "text/macros/user_marks.h"

#include "text/core/text_core.h"

#include <array>
#include <vector>

namespace hv {

namespace {

thread_local bool marked_openers_active = false;

// Every opener that a run's macros and naming tags look for: the macros of the template table,
// those of the further-content and download blocks, and the tags that name files.
constexpr std::array<const char16_t*, 40> openers = {
    // Simple macros: a fixed tag (the dates: its fixed beginning) replaced by a value.
    u"[HV_DATE_",
    u"[EXTURLS]",
    u"[INT_ID]",
    u"[COUNT]",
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

// What stands at a place of a user's text that gets the mark: its length (0 for nothing) and
// where in it the mark goes.
struct Markable {
    qsizetype length = 0;
    qsizetype markat = 0;
};

Markable openermark(QStringView text, qsizetype at)
{
    const qsizetype n = openerat(text, at);
    return {n, n};
}

// The tags a run fills with an item's texts (taken in any letter case, as the fill takes them)
// and the tags of the repeating boundaries' templates (taken as written).
struct UserTag {
    QString name;
    bool anycase;
};

const std::vector<UserTag>& usertags()
{
    static const std::vector<UserTag> tags = [] {
        std::vector<UserTag> t;
        for (int n = 1; n <= 20; ++n) t.push_back({QStringLiteral("<HV_GRAN_%1!>").arg(n), true});
        for (int k = 1; k <= 5; ++k)
            t.push_back({QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k), true});
        for (const char16_t* name :
             {u"<HV_CYCLE_GRAN_ALL!>", u"<HV_HEADER!>", u"<HV_AUTO_HEADER!>", u"[DOCSOURCE]",
              u"<FOLDER>", u"[PARAM]", u"<HV_AUTO!>", u"<HV_DOCURL!>", u"<HV_DOCPATH!>"})
            t.push_back({QString::fromUtf16(name), true});
        t.push_back({QStringLiteral("[VALUE]"), false});
        for (int n = 1; n <= 20; ++n) t.push_back({QStringLiteral("[GRAN%1]").arg(n), false});
        return t;
    }();
    return tags;
}

// A tag that begins at `at` gets the mark after its opening bracket: inside the tag, so a step
// that deletes tags takes the mark with it, and never after text that a tag's deletion could
// leave next to page text. A tag already marked is not one here (its second character is the
// mark), so marking twice changes nothing.
Markable tagmark(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    const qsizetype left = text.size() - at;
    if ((c != u'<' && c != u'[') || left < 3) return {};
    const char16_t* up = platformuppertable();
    const char16_t* d = reinterpret_cast<const char16_t*>(text.data());
    // Markup has a bracket every few characters; few are followed by a tag's second letter.
    const char16_t second = up[d[at + 1]];
    if (c == u'<' ? second != u'H' && second != u'F'
                  : second != u'D' && second != u'P' && second != u'V' && second != u'G')
        return {};
    for (const UserTag& tag : usertags()) {
        const qsizetype m = tag.name.size();
        const char16_t* w = reinterpret_cast<const char16_t*>(tag.name.constData());
        if (w[0] != c || m > left) continue;
        qsizetype k = 1;
        if (tag.anycase)
            while (k < m && up[d[at + k]] == w[k]) ++k;
        else
            while (k < m && d[at + k] == w[k]) ++k;
        if (k == m) return {m, 1};
    }
    return {};
}

// Copies `text` with the mark in what `find` finds in the parts `marked` says marked.
template <class Marked, class Find>
QString markwhere(const QString& text, Marked&& marked, Find&& find)
{
    QString out;
    qsizetype copied = 0;
    const QStringView all(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Markable found = marked(i) ? find(all, i) : Markable{};
        if (found.length == 0) continue;
        const qsizetype at = i + found.markat;
        if (at < text.size() && text[at] == user_mark) {
            i = at;
            continue;
        }
        if (out.isEmpty()) out.reserve(text.size() + 16);
        out.append(all.mid(copied, at - copied));
        out.append(user_mark);
        copied = at;
        i += found.length - 1;
    }
    if (copied == 0) return text;
    out.append(all.mid(copied));
    return out;
}

// Whether a place of a rule list lies in a replacement part: what follows the first "|" of a
// rule; a line break or "{break}" (any letter case, as the rule engine reads it) begins the
// next rule. Asked place by place from the start.
class ReplacementParts {
public:
    explicit ReplacementParts(const QString& rules) : rules_(rules) {}
    bool operator()(qsizetype i)
    {
        const QStringView all(rules_);
        const QStringView breakword(u"{break}");
        for (; checked_ <= i; ++checked_) {
            const QChar c = rules_[checked_];
            if (c == u'\r' || c == u'\n') {
                inwith_ = false;
            } else if (c == u'{' && all.mid(checked_, breakword.size())
                                            .compare(breakword, Qt::CaseInsensitive) == 0) {
                inwith_ = false;
            } else if (c == u'|' && !inwith_) {
                inwith_ = true;
            }
        }
        return inwith_;
    }

private:
    const QString& rules_;
    bool inwith_ = false;
    qsizetype checked_ = 0;
};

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
    return markwhere(
        text, [](qsizetype) { return true; }, openermark);
}

QString markrulereplacements(const QString& rules)
{
    return markwhere(rules, ReplacementParts(rules), openermark);
}

QString markusertags(const QString& text)
{
    return markwhere(
        text, [](qsizetype) { return true; }, tagmark);
}

QString markruletags(const QString& rules)
{
    return markwhere(rules, ReplacementParts(rules), tagmark);
}

QString markedtag(QStringView tag)
{
    QString marked = tag.toString();
    if (!marked.isEmpty()) marked.insert(1, user_mark);
    return marked;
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
