#pragma once
// The editor as the document session sees it, in the program's own units: the text with CR LF
// line breaks, offsets counted from 0 in which a line break counts two, lines counted from 1.
// The window's code editor implements it through an adapter; tests pass a plain fake.

#include <QString>

namespace hv::documents {

class DocumentEditor {
public:
    virtual ~DocumentEditor() = default;
    virtual QString text() const = 0;
    // Replaces the whole text; not an edit (the document's state does not change).
    virtual void settext(const QString& text) = 0;
    virtual int firstvisibleline() const = 0;
    virtual void setfirstvisibleline(int line) = 0;
    // The selection (the caret is at its end); length 0 when nothing is selected.
    virtual int selectionstart() const = 0;
    virtual int selectionlength() const = 0;
    virtual void setselection(int start, int length) = 0;
    // Replaces the selection (at the caret when nothing is selected): an edit.
    virtual void replaceselection(const QString& text) = 0;
    virtual bool isenabled() const = 0;
    virtual void setenabled(bool enabled) = 0;
};

} // namespace hv::documents
