#pragma once
// What the headless link tools ask of the main window: its status bar, run panel, buttons,
// tray tip, progress timer and pages, a content run on the main list, the scheduler's next
// project, the main list's selection, and the link windows that only it can make. The main
// window implements it; tests use a recording fake.

#include "net/request_services.h"

#include <QString>
#include <QStringList>

namespace hv {
class MainThreadDownloads;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}

namespace hv::links {

class LinkToolsHost {
public:
    virtual ~LinkToolsHost() = default;

    // Status panels 0 (the list's size) and 1 (transient progress).
    virtual void setstatuspanel(int panel, const QString& text) = 0;
    virtual QString statuspanel(int panel) const = 0;

    // The run panel Panel3: shown above the status bar while a tool runs, with Label6 and
    // ProgressBar1.
    virtual void showrunpanel(bool shown) = 0;
    virtual void setrunlabel(const QString& text) = 0;
    virtual void setrunprogress(int value, int maximum) = 0;

    // The start (ToolButton2) and pause (ToolButton5) buttons.
    virtual void setstartenabled(bool enabled) = 0;
    virtual void setpauseenabled(bool enabled) = 0;
    virtual bool startenabled() const = 0;
    // The start button's command, as F5 gives it.
    virtual void ToolButton2Click() = 0;

    // Tray icon: operation 3 changes the tip.
    virtual void Ic(int n, int ioi, const QString& hint) = 0;
    // The one-second progress timer of status panel 2.
    virtual void StartTimer9() = 0;
    virtual void StopTimer9() = 0;

    // PageControl1's page (0 content, 1 links, 2 boundaries) and the panel height for it.
    virtual int mainpage() const = 0;
    virtual void setmainpage(int page) = 0;
    virtual void resizetabs() = 0;

    // TForm1.websnew: a content run on the main list; false when it was refused.
    virtual bool websnew() = 0;
    virtual bool scheduleractive() const = 0;
    // TForm74.Loadnextproject: the scheduler goes on with its next project.
    virtual void loadnextproject() = 0;

    // The main list's selected entries, in list order.
    virtual QStringList selectedlinks() const = 0;
    // Clears the run report (the caller has looked at its keep box).
    virtual void clearrunreport() = 0;

    // Window events, user input included, handled between the steps of a long loop, so that the
    // pause button and the list commands work while a tool runs.
    virtual void processwindowevents() = 0;
    // Applies the interface language table to window `form` (nothing while it is empty).
    virtual void localiseform(int form) = 0;
    // True once the program has begun to close: a tool then touches no window.
    virtual bool closing() const = 0;
    // Downloads waited for with the window responsive; closing the program aborts them.
    virtual MainThreadDownloads& downloads() = 0;

    // TForm85 " Собранные ссылки": the collected links, shown modally.
    virtual void showcollectedlinks(const QString& text) = 0;
    // TForm75 "Предпросмотр элемента": its memo, status and caption, and showing it.
    virtual void setpreviewtext(const QString& text) = 0;
    virtual void setpreviewstatus(const QString& text) = 0;
    virtual void setpreviewcaption(const QString& caption) = 0;
    virtual void showpreview() = 0;
};

// What every link tool is made with: the Session's objects by reference, never the Session.
struct LinkToolsContext {
    project::SettingsStore& store;
    platform::Messages& messages;
    RequestServices services;
    // With a trailing "/": where stored Windows defaults ("c:\links.txt") and the program's
    // list files go.
    QString programfolder;
    LinkToolsHost& host;
};

} // namespace hv::links
