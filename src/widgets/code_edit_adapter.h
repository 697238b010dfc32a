#pragma once
// The code editor in the units the document session counts in: the text with CR LF line
// breaks, offsets from 0 in which a line break counts two, lines from 1. No-break spaces, line
// and paragraph separators of the text stay what they are (a paragraph separator is one
// character, though the control shows it as a line break). Setting the whole text is not an
// edit; every change the user (or a command through the selection) makes is, and is told by
// edited().

#include "documents/document_editor.h"

#include <QObject>

namespace hv::widgets {

class CodeEdit;

class CodeEditAdapter : public QObject, public documents::DocumentEditor {
    Q_OBJECT
public:
    explicit CodeEditAdapter(CodeEdit& edit, QObject* parent = nullptr);

    QString text() const override;
    void settext(const QString& text) override;
    int firstvisibleline() const override;
    void setfirstvisibleline(int line) override;
    int selectionstart() const override;
    int selectionlength() const override;
    void setselection(int start, int length) override;
    void replaceselection(const QString& text) override;
    bool isenabled() const override;
    void setenabled(bool enabled) override;

    // The length of text() without building it.
    int textlength() const;
    CodeEdit& edit() { return edit_; }

signals:
    // An edit of the text (typing, pasting, deleting, undo, a replacement of the selection).
    void edited();
    // The first visible line changed.
    void scrolled(int firstline);
    // The caret or the selection moved.
    void selectionmoved();

private:
    // Control positions (a line break one) to offsets (a line break two) and back.
    int tooffset(int position) const;
    int toposition(int offset) const;
    int topblock() const;

    CodeEdit& edit_;
    bool settingtext_ = false;
    int lasttop_ = 1;
};

} // namespace hv::widgets
