#include "widgets/memo_text.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace hv::widgets {

namespace {

// The characters a text document turns into a break between blocks besides the line breaks.
bool becomesbreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Which breaks of a document stand for a kept character. It follows the edits: a break the user
// removes is gone, the others move with the text before them. An edit block that changes text
// on both sides of a kept break (a replacement all over the text) leaves it a line break.
class KeptBreaks : public QObject {
public:
    struct Break {
        int position = 0;
        QChar character;
    };

    explicit KeptBreaks(QTextDocument* document) : QObject(document), document_(document)
    {
        connect(document, &QTextDocument::contentsChange, this, &KeptBreaks::follow);
    }

    const QList<Break>& breaks() const { return breaks_; }

    // The breaks an edit about to be made brings, where they stand after it: they count from
    // the moment the document tells of the edit, before the editor tells of its new text.
    void expect(QList<Break> breaks) { expected_ = std::move(breaks); }

    // The breaks of a text that is going in: they hold already while the document tells of the
    // new text, so a reader of its change signals sees them.
    void load(QList<Break> breaks, const std::function<void()>& settext)
    {
        breaks_ = std::move(breaks);
        loading_ = true;
        settext();
        loading_ = false;
    }

private:
    void follow(int position, int removed, int added)
    {
        if (loading_) return;
        const int end = position + removed;
        QList<Break> kept;
        kept.reserve(breaks_.size());
        for (Break b : std::as_const(breaks_)) {
            if (b.position < position) {
                kept << b;
            } else if (b.position >= end) {
                b.position += added - removed;
                kept << b;
            } else if (removed == added &&
                       document_->characterAt(b.position) == QChar::ParagraphSeparator) {
                // A change of formats only (colouring) reports its range as removed and added.
                kept << b;
            }
        }
        breaks_ = std::move(kept);
        if (!expected_.isEmpty()) {
            breaks_ << expected_;
            expected_.clear();
            std::sort(breaks_.begin(), breaks_.end(),
                      [](const Break& x, const Break& y) { return x.position < y.position; });
        }
    }

    QTextDocument* document_;
    QList<Break> breaks_;
    QList<Break> expected_;
    bool loading_ = false;
};

KeptBreaks* keptbreaksof(const QTextDocument* document)
{
    for (QObject* child : document->children())
        if (auto* kept = dynamic_cast<KeptBreaks*>(child)) return kept;
    return nullptr;
}

// setPlainText turns "\r\n", "\r", "\n" and the characters above into one break each; the
// positions of the breaks made of those characters.
QList<KeptBreaks::Break> breaksin(const QString& text)
{
    QList<KeptBreaks::Break> breaks;
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++position) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        else if (becomesbreak(c))
            breaks << KeptBreaks::Break{position, c};
    }
    return breaks;
}

template <typename Editor> void settext(Editor* editor, const QString& text)
{
    QTextDocument* document = editor->document();
    KeptBreaks* kept = keptbreaksof(document);
    QList<KeptBreaks::Break> breaks = breaksin(text);
    if (!kept && breaks.isEmpty()) {
        editor->setPlainText(text);
        return;
    }
    if (!kept) kept = new KeptBreaks(document);
    kept->load(std::move(breaks), [&] { editor->setPlainText(text); });
}

} // namespace

QString memotext(const QTextDocument* document)
{
    // The raw text keeps no-break spaces and line separators; the breaks between blocks are
    // paragraph separators in it.
    QString t = document->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    if (const KeptBreaks* kept = keptbreaksof(document)) {
        for (const KeptBreaks::Break& b : kept->breaks())
            if (b.position < t.size() && t.at(b.position) == u'\n') t[b.position] = b.character;
    }
    return t;
}

QString memotext(const QPlainTextEdit* editor)
{
    return memotext(editor->document());
}

QString memotext(const QTextEdit* editor)
{
    return memotext(editor->document());
}

void setmemotext(QPlainTextEdit* editor, const QString& text)
{
    settext(editor, text);
}

void setmemotext(QTextEdit* editor, const QString& text)
{
    settext(editor, text);
}

void insertmemotext(QTextCursor& cursor, const QString& text)
{
    QList<KeptBreaks::Break> breaks = breaksin(text);
    if (!breaks.isEmpty()) {
        const int start = cursor.selectionStart();
        for (KeptBreaks::Break& b : breaks) b.position += start;
        QTextDocument* document = cursor.document();
        KeptBreaks* kept = keptbreaksof(document);
        if (!kept) kept = new KeptBreaks(document);
        kept->expect(std::move(breaks));
    }
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
}

QList<int> keptbreaks(const QTextDocument* document)
{
    QList<int> positions;
    if (const KeptBreaks* kept = keptbreaksof(document)) {
        for (const KeptBreaks::Break& b : kept->breaks()) positions << b.position;
    }
    return positions;
}

} // namespace hv::widgets
