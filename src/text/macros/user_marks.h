#pragma once
// Whose text a macro opener is: the user's marks.
//
// A content run mixes the user's own texts (the output template, the rules, the per-boundary
// texts) with text that came from the network (pages, further content, script answers). Only
// the user's macros may read files, send requests or name files. So when a run starts, every
// macro opener in the user's texts gets the user mark (a Unicode noncharacter) written right
// after it ("<FILE=" becomes "<FILE=" + mark, "[COUNT]" becomes "[COUNT]" + mark), and while a
// worker processes an item, a MarkedOpeners scope makes every block macro, every simple macro
// ("[COUNT]", "[INT_ID]", "[EXTURLS]", the date tags) and every naming tag match only openers
// that carry the mark. Text from outside gets no mark: where it enters, any mark character (and
// any NUL) in it becomes U+FFFD, so it can hold none. No transformation creates the mark:
// transliteration, letter case, random choice, rules, HTML-to-text, tag deletion, one-line
// joining and short-text cuts only copy, drop or map other characters, so whatever they build
// out of page text is an unmarked opener, which is text. The mark stands after the opener
// rather than before it, so a step that deletes a tag takes the mark with the opener's tag and
// never leaves it behind to stick to what follows. The marks are removed before anything is
// written, sent or used as a name.

#include <QString>
#include <QStringView>

namespace hv {

// The mark after a user's opener. A noncharacter: no page can carry it past the entry points,
// and no case mapping, transliteration or decoding makes it.
inline constexpr QChar user_mark = QChar(0xFDD1);

// While one lives on this thread, the block macro scanner, the simple macros and the naming
// tags take only openers that carry the user mark. Scopes nest; `on` false leaves the current
// state.
class MarkedOpeners {
public:
    explicit MarkedOpeners(bool on);
    ~MarkedOpeners();
    MarkedOpeners(const MarkedOpeners&) = delete;
    MarkedOpeners& operator=(const MarkedOpeners&) = delete;

    // A scope is active on this thread.
    static bool active();

private:
    bool previous_;
};

// The opener as this thread's macros look for it: with the mark while a scope is active.
QString macroopener(QStringView plain);

// Every macro opener of the user's text marked (one that is already marked stays as it is).
QString markuseropeners(const QString& text);
// A rule list with the openers of its replacement parts (what follows the first "|" of each
// rule) marked: the rules still find page text as before, and what they write is the user's.
QString markrulereplacements(const QString& rules);

// The same distinction for the tags a run fills its output template with from an item's texts
// ("<HV_GRAN_1!>", "<HV_CYCLE_GRAN_ALL!>", "[PARAM]", "<HV_DOCURL!>", ..., in any letter case)
// and for the tags of the repeating boundaries' templates ("[VALUE]", "[GRAN1]" to "[GRAN20]",
// as written). A user's text that goes into an item's texts (a text before or after a
// boundary, an empty text, a repeating template, a rule's replacement, a file's line) may name
// them and have them filled; page text that names them stays text. So in the user's texts each
// gets the mark right after its opening bracket ("<" + mark + "HV_GRAN_1!>"), and the fills take
// a tag inside an item's text only in that form. The mark is inside the tag, so a step that
// deletes tags deletes it too; it never comes to stand after an opener. The output template
// itself is not marked: every tag of it is the user's, and the steps look for them as written.
QString markusertags(const QString& text);
// The rule list with the tags of its replacement parts marked.
QString markruletags(const QString& rules);
// A tag in its marked form.
QString markedtag(QStringView tag);

// Text from outside made unable to carry a mark, in one pass: every mark character and every
// NUL becomes U+FFFD (a NUL would otherwise end the text at the line split).
QString inerttext(QString text);
void makeinert(QString& text);

// The text without its marks: what is written, sent or used as a name.
QString withoutmarks(QString text);
void removemarks(QString& text);
// The length the text will have once its marks are removed.
qsizetype unmarkedsize(const QString& text);

} // namespace hv
