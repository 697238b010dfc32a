#pragma once
// What the built-in browser needs from the main window: its link list and status panel, and
// the htm-to-txt options window. The main window implements it.

#include <QString>
#include <QStringList>

namespace hv::setup {

class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    // The main link list's entries, in order.
    virtual QStringList linklistentries() const = 0;
    // Appends entries to the main link list and shows its new size in status panel 0.
    virtual void addlinks(const QStringList& links) = 0;
    // Shows the htm-to-txt options window (modal).
    virtual void showhtmtotxtoptions() = 0;
};

} // namespace hv::setup
