/*
 * Colours HTML one block at a time with a small state machine. Each turn of the loop in
 * highlightBlock takes the token at the current position, colours it and moves past it; the state
 * says whether that position is in text, a comment, a tag or a quoted value. The state starts from
 * the previous block's and is stored at the end for the next one, so constructs may run over line
 * breaks. A separate last pass paints the template macros over those colours and leaves the state
 * alone.
 */
#include "widgets/html_highlighter.h"

#include <QRegularExpression>

namespace hv::widgets {

namespace {

// Block states: where a block ends, so that a comment, a tag or a quoted value that runs over a
// line break goes on in the next block.
enum State { Text = 0, Comment = 1, InTag = 2, DoubleQuoted = 3, SingleQuoted = 4 };

bool isnamechar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

} // namespace

HtmlHighlighter::HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    tag_.setForeground(QColor(0x00, 0x00, 0x80));
    tag_.setFontWeight(QFont::Bold);
    attribute_.setForeground(QColor(0x80, 0x00, 0x00));
    value_.setForeground(QColor(0x00, 0x00, 0xff));
    comment_.setForeground(QColor(0x80, 0x80, 0x80));
    comment_.setFontItalic(true);
    entity_.setForeground(QColor(0x00, 0x80, 0x80));
    macro_.setForeground(QColor(0x80, 0x00, 0x80));
    macro_.setBackground(QColor(0xff, 0xf0, 0xd0));
    macro_.setFontWeight(QFont::Bold);
}

QTextCharFormat HtmlHighlighter::format(Kind kind) const
{
    switch (kind) {
    case Kind::Tag:
        return tag_;
    case Kind::Attribute:
        return attribute_;
    case Kind::Value:
        return value_;
    case Kind::Comment:
        return comment_;
    case Kind::Entity:
        return entity_;
    case Kind::Macro:
        return macro_;
    }
    return {};
}

void HtmlHighlighter::highlightBlock(const QString& text)
{
    // \G ties the match to the offset passed in, so an entity counts only when it starts at the
    // "&" being looked at. Without it, "a & b &lt;" would match the later entity while still
    // standing at the first "&".
    static const QRegularExpression entity(
        QStringLiteral("\\G&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    // The program's own macros, over everything else (they may stand inside a tag's value).
    static const QRegularExpression macros(
        QStringLiteral("<HV_[A-Za-z0-9_]*!>|\\[/?[A-Z][A-Z0-9_]*(?:[:=][^\\]\\r\\n]*)?\\]"));

    // Qt gives -1 when there is no previous block or it has no state yet; both start as plain
    // text.
    int state = previousBlockState() < 0 ? Text : previousBlockState();
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        switch (state) {
        case Comment: {
            const int end = int(text.indexOf(QLatin1String("-->"), i));
            // Without an end mark the rest of the block is coloured and the state stays, so the
            // next block goes on with the comment. With one, its three characters are coloured
            // too.
            const int stop = end < 0 ? n : end + 3;
            setFormat(i, stop - i, comment_);
            if (end >= 0) state = Text;
            i = stop;
            break;
        }
        case DoubleQuoted:
        case SingleQuoted: {
            const QChar quote = state == DoubleQuoted ? u'"' : u'\'';
            const int end = int(text.indexOf(quote, i));
            const int stop = end < 0 ? n : end + 1;
            setFormat(i, stop - i, value_);
            // A closed value leads back into the tag, where more attributes or ">" may follow.
            if (end >= 0) state = InTag;
            i = stop;
            break;
        }
        case InTag: {
            const QChar c = text[i];
            if (c == u'>') {
                setFormat(i, 1, tag_);
                state = Text;
                ++i;
            } else if (c == u'/' && i + 1 < n && text[i + 1] == u'>') {
                setFormat(i, 2, tag_);
                state = Text;
                i += 2;
            } else if (c == u'"' || c == u'\'') {
                // Only the opening quote is taken here. The search for the closing one then starts
                // after it, so an empty value ("") closes on the very next character.
                setFormat(i, 1, value_);
                state = c == u'"' ? DoubleQuoted : SingleQuoted;
                ++i;
            } else if (isnamechar(c)) {
                int j = i;
                while (j < n && isnamechar(text[j])) ++j;
                setFormat(i, j - i, attribute_);
                i = j;
            } else {
                // Blanks, "=" and other characters stay uncoloured, but the position must still
                // move on or the loop would not end.
                ++i;
            }
            break;
        }
        default: { // Text
            const QChar c = text[i];
            // Tested before the tag branch, which would also accept "<!" and take the comment for
            // a tag.
            if (c == u'<' && text.mid(i, 4) == QLatin1String("<!--")) {
                setFormat(i, 4, comment_);
                state = Comment;
                i += 4;
            } else if (c == u'<' && i + 1 < n &&
                       (text[i + 1].isLetter() || text[i + 1] == u'/' || text[i + 1] == u'!' ||
                        text[i + 1] == u'?')) {
                // For "</div>" j steps over "/" and stops at 5: "</div" gets the tag colour and
                // ">" is left to the InTag state. A "<" before a blank or a digit, as in "a < b",
                // stays text.
                int j = i + 1;
                if (text[j] == u'/' || text[j] == u'!' || text[j] == u'?') ++j;
                while (j < n && isnamechar(text[j])) ++j;
                setFormat(i, j - i, tag_);
                state = InTag;
                i = j;
            } else if (c == u'&') {
                const auto m = entity.match(text, i);
                if (m.hasMatch()) {
                    setFormat(i, int(m.capturedLength()), entity_);
                    i += int(m.capturedLength());
                } else {
                    ++i;
                }
            } else {
                ++i;
            }
            break;
        }
        }
    }
    // Also set for an empty block, where the loop does not run: a comment goes on across an empty
    // line. Qt colours the following block again when this value changes.
    setCurrentBlockState(state);

    // Must come after the loop, since setFormat replaces the format set earlier for the same
    // characters.
    for (auto it = macros.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), macro_);
    }
}

} // namespace hv::widgets

#include "moc_html_highlighter.cpp"
