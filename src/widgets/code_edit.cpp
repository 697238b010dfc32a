#include "widgets/code_edit.h"

#include "widgets/focus_keys.h"

#include "widgets/html_highlighter.h"
#include "widgets/memo_text.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace hv::widgets {

class CodeEdit::Gutter : public QWidget {
public:
    explicit Gutter(CodeEdit* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_->gutterwidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintgutter(event); }

private:
    CodeEdit* editor_;
};

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    // Code needs no ligatures or kerning; without shaping a long line lays out many times faster.
    mono.setStyleStrategy(QFont::PreferNoShaping);
    setFont(mono);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    settabwidth(tabwidth_);
    keepselectionvisible();

    gutter_ = new Gutter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updategutterwidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (!linenumbers_) return;
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    updategutterwidth();
}

int CodeEdit::selectionstart() const
{
    return textCursor().selectionStart();
}

int CodeEdit::selectionlength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

QString CodeEdit::selectedtext() const
{
    QString s = textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    s.replace(QChar::LineSeparator, QLatin1Char('\r'));
    return s;
}

int CodeEdit::textlength() const
{
    return qMax(0, document()->characterCount() - 1);
}

void CodeEdit::setselection(int start, int length)
{
    const int total = textlength();
    start = qBound(0, start, total);
    const int end = qBound(start, start + qMax(0, length), total);
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void CodeEdit::setcaret(int pos)
{
    setselection(pos, 0);
}

void CodeEdit::replaceselection(const QString& text)
{
    QTextCursor c = textCursor();
    insertmemotext(c, text);
    setTextCursor(c);
    ensureCursorVisible();
}

void CodeEdit::wrapselection(const QString& open, const QString& close, int caretfromend)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    // The selection as memotext has it, so a paragraph separator in it stays one.
    const QString selected = memotext(document()).mid(start, c.selectionEnd() - start);
    insertmemotext(c, open + selected + close);
    const int end = c.position();
    c.setPosition(qBound(start, end - qMax(0, caretfromend), end));
    setTextCursor(c);
    ensureCursorVisible();
}

void CodeEdit::showpage(const QString& text)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    largetext_ = text.size() > kLargeText;
    // Detach the highlighter while the text goes in, so a large page is not coloured block by
    // block on the way.
    if (highlighter_) highlighter_->setDocument(nullptr);
    setPlainText(text);
    applyhighlighter();
    moveCursor(QTextCursor::Start);
}

void CodeEdit::sethtmlhighlighting(bool on)
{
    highlighting_ = on;
    applyhighlighter();
}

void CodeEdit::applyhighlighter()
{
    const bool want = highlighting_ && !largetext_;
    if (want) {
        if (!highlighter_) {
            highlighter_ = new HtmlHighlighter(nullptr);
            highlighter_->setParent(this);
        }
        if (highlighter_->document() != document()) {
            highlighter_->setDocument(document());
            highlighter_->rehighlight(); // at once, not on the next turn of the event loop
        }
    } else if (highlighter_) {
        highlighter_->setDocument(nullptr);
    }
}

void CodeEdit::setlinenumbers(bool on)
{
    linenumbers_ = on;
    gutter_->setVisible(on);
    updategutterwidth();
}

void CodeEdit::setwordwrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool CodeEdit::wordwrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void CodeEdit::settabwidth(int width)
{
    tabwidth_ = qMax(1, width);
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * tabwidth_);
}

void CodeEdit::colourranges(const QList<ColouredRange>& ranges)
{
    // The text layout does not let a later selection win where two overlap, so the ranges are
    // cut into pieces that do not overlap, each in the colour of the last range covering it.
    const int total = textlength();
    QList<int> cuts;
    for (const ColouredRange& r : ranges) {
        const int start = qBound(0, r.start, total);
        cuts << start << qBound(start, r.start + qMax(0, r.length), total);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    QList<QTextEdit::ExtraSelection> selections;
    for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
        const int from = cuts[k], to = cuts[k + 1];
        const ColouredRange* top = nullptr;
        for (const ColouredRange& r : ranges)
            if (r.start <= from && r.start + r.length >= to) top = &r;
        if (!top) continue;
        if (!selections.isEmpty() && selections.last().cursor.selectionEnd() == from &&
            selections.last().format.foreground().color() == top->colour) {
            selections.last().cursor.setPosition(to, QTextCursor::KeepAnchor);
            continue;
        }
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document());
        s.cursor.setPosition(from);
        s.cursor.setPosition(to, QTextCursor::KeepAnchor);
        s.format.setForeground(top->colour);
        // Without a background the layout loses a range that starts where an earlier one ends
        // (it paints it again in the plain text colour); with one, every range shows.
        s.format.setBackground(palette().base());
        selections.append(s);
    }
    setExtraSelections(selections);
}

int CodeEdit::gutterwidth() const
{
    if (!linenumbers_) return 0;
    int digits = 1;
    for (int max = qMax(1, blockCount()); max >= 10; max /= 10) ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(3, digits);
}

void CodeEdit::updategutterwidth()
{
    if (!gutter_) return; // a font change while the editor is still being built
    setViewportMargins(gutterwidth(), 0, 0, 0);
    const QRect cr = contentsRect();
    gutter_->setGeometry(QRect(cr.left(), cr.top(), gutterwidth(), cr.height()));
}

void CodeEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updategutterwidth();
}

void CodeEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange) {
        // A read-only view keeps its caret: the keyboard moves it and selects, so a marker on a
        // long line can be taken exactly without dragging the mouse to the edge.
        if (isReadOnly())
            setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (event->type() == QEvent::FontChange) {
        if (!(font().styleStrategy() & QFont::PreferNoShaping)) {
            QFont f = font(); // a font set from outside keeps the fast layout too
            f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
            setFont(f);
            return;
        }
        settabwidth(tabwidth_);
        updategutterwidth();
    } else if (event->type() == QEvent::PaletteChange) {
        // A style or a window may hand the editor a new palette; the unfocused selection must
        // stay visible under it too.
        const QPalette p = palette();
        if (p.color(QPalette::Inactive, QPalette::Highlight) !=
            p.color(QPalette::Active, QPalette::Highlight))
            keepselectionvisible();
    }
}

void CodeEdit::keepselectionvisible()
{
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void CodeEdit::keyPressEvent(QKeyEvent* event)
{
    if (const FocusMove move = focusmovekey(*event); move != FocusMove::none) {
        // QPlainTextEdit's own refuses while Tab is content.
        QWidget::focusNextPrevChild(move == FocusMove::next);
        return;
    }
    if (event->key() == Qt::Key_Tab && !isReadOnly() && !tabChangesFocus() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int column = textCursor().positionInBlock();
        replaceselection(QString(tabwidth_ - column % tabwidth_, QLatin1Char(' ')));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEdit::paintgutter(QPaintEvent* event)
{
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int width = gutter_->width() - 4;
    const int lineheight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, width, lineheight, Qt::AlignRight,
                             QString::number(number + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++number;
    }
}

} // namespace hv::widgets

#include "moc_code_edit.cpp"
