/*
 * Lets the document session run without real widgets: an editor held in a few variables, a view
 * that records what it is told, and a bounded wait for queued calls. Edits made through the
 * selection reach the session by the onedit hook, which the test must set itself. Tests read the
 * public fields afterwards to see what the session did.
 */
#pragma once
// A plain editor and window for the document session's tests: the editor keeps its text and
// selection and counts its edits; the window records what it was asked to show.

#include "documents/document_session.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>

namespace hv::documents::test {

// Waits (bounded) until the condition holds, letting queued calls arrive.
inline bool waituntil(const std::function<bool()>& condition, int ms = hv::test::kExpectMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        // Returns as soon as nothing is pending, so the condition is polled again at once; 10 ms
        // caps one round when events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class FakeEditor : public DocumentEditor {
public:
    QString text() const override { return text_; }
    // Loading a text is no edit: the caret goes to 0, but nothing is counted and onedit is not
    // called, so opening a document does not mark it changed.
    void settext(const QString& text) override
    {
        text_ = text;
        start_ = length_ = 0;
    }
    int firstvisibleline() const override { return top_; }
    void setfirstvisibleline(int line) override { top_ = line; }
    int selectionstart() const override { return start_; }
    int selectionlength() const override { return length_; }
    void setselection(int start, int length) override
    {
        start_ = start;
        length_ = length;
    }
    void replaceselection(const QString& text) override
    {
        text_.replace(start_, length_, text);
        // The caret ends behind the new text: typing one character at 5 leaves it at 6. The hook
        // runs last, so its handler sees the finished text and count.
        start_ += int(text.size());
        length_ = 0;
        ++edits;
        if (onedit) onedit();
    }
    bool isenabled() const override { return enabled_; }
    void setenabled(bool enabled) override { enabled_ = enabled; }

    // Typing: an edit at the caret.
    void type(const QString& text) { replaceselection(text); }
    void setcaret(int position) { setselection(position, 0); }

    int edits = 0;
    std::function<void()> onedit;

private:
    QString text_;
    int start_ = 0;
    int length_ = 0;
    int top_ = 1;
    bool enabled_ = false;
};

class FakeView : public DocumentSessionView {
public:
    void showattributes(int selected) override
    {
        calls << QStringLiteral("attributes %1").arg(selected);
    }
    void checkenable() override { calls << QStringLiteral("checkenable"); }
    void setpreviewvisible(bool visible) override
    {
        previewvisible = visible;
        calls << QStringLiteral("preview %1").arg(visible);
    }
    void showpreviewfile(const QString& path) override
    {
        shownfile = path;
        calls << QStringLiteral("file");
    }
    void showpreviewhtml(const QString& html, const QString& basefolder) override
    {
        shownhtml = html;
        shownbase = basefolder;
        calls << QStringLiteral("html");
    }
    // This call and the next leave no entry in calls, just their last value, so their order among
    // the others cannot be checked.
    void showbrowsertext(const QString& text) override { browsertext = text; }
    void showtextlength(int length) override { textlength = length; }

    QStringList calls;
    bool previewvisible = false;
    QString shownfile;
    QString shownhtml;
    QString shownbase;
    QString browsertext;
    // -1 means no length was shown yet, as 0 is a real length.
    int textlength = -1;
};

} // namespace hv::documents::test
