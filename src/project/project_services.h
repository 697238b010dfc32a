#pragma once
// What the reset and the project readers do to windows and run state outside the settings
// store: the main window's caption, status bar, focus and panels, the running parse, the run
// report, the preview grid and the site scanner. The main window implements it; the settings
// themselves always go through the store.

#include <QString>
#include <QStringList>

namespace hv::project {

class ProjectServices {
public:
    virtual ~ProjectServices() = default;

    // Main window.
    virtual void setmaincaption(const QString& caption) = 0;
    // Panel 0 of the main status bar.
    virtual void setstatuspanel0(const QString& text) = 0;
    virtual void focuslinklist() = 0;
    virtual void setlinklistenabled(bool enabled) = 0;
    // Lets waiting window messages run, so that text just put into a view is painted.
    virtual void processevents() = 0;
    // Sizes the settings panels for the active main tab (TForm1.resizetabs).
    virtual void resizetabs() = 0;
    // The file name that the project save dialog proposes next.
    virtual void clearsavedialogname() = 0;

    // Content parsing engine: run_stop_flag := true, without waiting for the workers.
    virtual void stopruns() = 0;
    // Run report window: empties the report list.
    virtual void clearrunreport() = 0;
    // Preview window: scrolls its grid to row 1, column 1.
    virtual void scrollpreviewtostart() = 0;

    // Site scanner: its buttons pressed as a user would ("приостановить", "очистить список
    // очереди", "очистить список найденных ссылок"), its set of every queued address, and the
    // panels of its status bar.
    virtual void pressscannerpause() = 0;
    virtual void pressscannerclearqueue() = 0;
    virtual void pressscannerclearfound() = 0;
    virtual void setscannerseenlinks(const QStringList& sortedlinks) = 0;
    virtual void setscannerstatus(int panel, const QString& text) = 0;
};

// The main window's caption for a project path.
inline QString projectcaption(const QString& path)
{
    return QStringLiteral("Harvella II (") + path + u')';
}

} // namespace hv::project
