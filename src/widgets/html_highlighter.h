#pragma once
// Colours HTML in a code editor: tags, attribute names and values, comments, entities, and the
// program's template macros ("<HV_GRAN_1!>" and the bracket macros such as "[VALUE]"). Only the
// display changes; the document's text is never touched.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace hv::widgets {

class HtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit HtmlHighlighter(QTextDocument* document);

    // The formats, for windows that want to show a legend or tests that check the colours.
    enum class Kind { Tag, Attribute, Value, Comment, Entity, Macro };
    QTextCharFormat format(Kind kind) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat tag_, attribute_, value_, comment_, entity_, macro_;
};

} // namespace hv::widgets
