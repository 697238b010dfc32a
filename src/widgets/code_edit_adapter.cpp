#include "widgets/code_edit_adapter.h"

#include "widgets/code_edit.h"
#include "widgets/memo_text.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace hv::widgets {

namespace {

// The control keeps "\n" between lines; the program's texts carry CR LF.
QString tocontrol(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

CodeEditAdapter::CodeEditAdapter(CodeEdit& edit, QObject* parent) : QObject(parent), edit_(edit)
{
    // The document's modified flag goes up with every edit (undo included) and never with
    // colouring; it is put down again at once, so the next edit raises it anew.
    connect(edit_.document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified) return;
        edit_.document()->setModified(false);
        if (!settingtext_) emit edited();
    });
    connect(edit_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int top = firstvisibleline();
        if (top == lasttop_) return;
        lasttop_ = top;
        if (!settingtext_) emit scrolled(top);
    });
    connect(&edit_, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditAdapter::selectionmoved);
    connect(&edit_, &QPlainTextEdit::selectionChanged, this, &CodeEditAdapter::selectionmoved);
}

QString CodeEditAdapter::text() const
{
    QString t = memotext(edit_.document());
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

int CodeEditAdapter::textlength() const
{
    const QTextDocument* doc = edit_.document();
    // A break that stands for a kept character is that one character in text().
    return doc->characterCount() - 1 + doc->blockCount() - 1 - int(keptbreaks(doc).size());
}

void CodeEditAdapter::settext(const QString& text)
{
    settingtext_ = true;
    setmemotext(&edit_, tocontrol(text));
    edit_.document()->setModified(false);
    lasttop_ = firstvisibleline();
    settingtext_ = false;
}

int CodeEditAdapter::firstvisibleline() const
{
    return topblock() + 1;
}

void CodeEditAdapter::setfirstvisibleline(int line)
{
    QTextDocument* doc = edit_.document();
    const int target = std::clamp(line, 1, doc->blockCount()) - 1;
    QScrollBar* bar = edit_.verticalScrollBar();
    // The scroll bar counts laid-out lines, so a wrapped block takes more than one: start from
    // the blocks' line counts and correct by what is seen at the top.
    int value = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid() && b.blockNumber() < target; b = b.next())
        value += std::max(1, b.lineCount());
    bar->setValue(value);
    for (int i = 0; i < 8; ++i) {
        const int top = topblock();
        if (top == target || (bar->value() >= bar->maximum() && top < target)) break;
        bar->setValue(bar->value() + (target - top));
    }
}

int CodeEditAdapter::topblock() const
{
    // The block under the viewport's top left corner.
    return edit_.cursorForPosition(QPoint(0, 0)).blockNumber();
}

int CodeEditAdapter::tooffset(int position) const
{
    const QTextDocument* doc = edit_.document();
    const QTextBlock block = doc->findBlock(position);
    const QList<int> kept = keptbreaks(doc);
    const auto keptbefore = std::lower_bound(kept.begin(), kept.end(), position) - kept.begin();
    return position + (block.isValid() ? block.blockNumber() : doc->blockCount() - 1) -
           int(keptbefore);
}

int CodeEditAdapter::toposition(int offset) const
{
    const QTextDocument* doc = edit_.document();
    const QList<int> kept = keptbreaks(doc);
    auto nextkept = kept.begin();
    int keptbefore = 0;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        while (nextkept != kept.end() && *nextkept < b.position()) {
            ++nextkept;
            ++keptbefore;
        }
        const int start = b.position() + b.blockNumber() - keptbefore;
        const int linelength = b.length() - 1;
        const bool keptbreak = nextkept != kept.end() && *nextkept == b.position() + linelength;
        // The line's characters, then its CR and LF (or the one kept character): an offset
        // inside the break is its end.
        if (offset <= start + linelength + (keptbreak ? 0 : 1) || !b.next().isValid())
            return b.position() + std::clamp(offset - start, 0, linelength);
    }
    return 0;
}

int CodeEditAdapter::selectionstart() const
{
    return tooffset(edit_.selectionstart());
}

int CodeEditAdapter::selectionlength() const
{
    const int start = edit_.selectionstart();
    return tooffset(start + edit_.selectionlength()) - tooffset(start);
}

void CodeEditAdapter::setselection(int start, int length)
{
    const int from = toposition(start);
    const int to = toposition(start + length);
    edit_.setselection(from, to - from);
}

void CodeEditAdapter::replaceselection(const QString& text)
{
    edit_.replaceselection(tocontrol(text));
}

bool CodeEditAdapter::isenabled() const
{
    return edit_.isEnabled();
}

void CodeEditAdapter::setenabled(bool enabled)
{
    edit_.setEnabled(enabled);
}

} // namespace hv::widgets

#include "moc_code_edit_adapter.cpp"
