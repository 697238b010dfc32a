#pragma once
// Picture and link addresses of a page, deleting tags of a name, and line breaks made HTML.

#include "text/run_context.h"

#include <QString>
#include <QStringView>

namespace hv {

// Where the value of an attribute stands in a tag text (0-based), as the HTML routines read it:
// the first occurrence of the key in the lower-cased tag text, also at the end of a longer
// name ("data-src="); a value opened by a double quote or an apostrophe ends at the first of
// either (or, with doubleQuoteOnly, a double-quoted value only at a double quote); an unquoted
// value ends at a blank; otherwise the value runs to the end of the tag text.
struct AttributeValue {
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
    QStringView in(QStringView tagtext) const { return tagtext.mid(start, length); }
};
AttributeValue findattributevalue(QStringView tagtext, QLatin1StringView key,
                                  bool doubleQuoteOnly = false);

// The src value of each img tag, one a line with CR LF, "\" made "/", empty values left out
// (each one sets run->image_dropped when run is given).
QString getimgsrcs(const QString& html, DocumentValues* run = nullptr);
// The href value of each a tag, one a line with CR LF, "\" made "/", empty values kept.
QString extracthrefs(const QString& html);
QString deletetags(const QString& html, const QString& name);

// The trimmed text with every line break made breakText ("<p>" wraps paragraphs), ";"
// optionally replaced and empty paragraphs optionally dropped.
QString linebreakstohtml(const QString& text, const QString& breakText,
                         const QString& semicolonText, bool replaceSemicolons,
                         bool dropEmptyParagraphs);
QString linebreakstobr(const QString& text);
// The text up to and including the full stop of the first ". ", "." CR or ".<" at or after the
// 1-based start; the whole text when there is none.
QString cuttosentenceend(const QString& text, int start);

} // namespace hv
