#pragma once
// What the reset and the project readers do outside the settings store, one small interface
// per window they reach: the main window's caption, status bar, focus and panels; the run
// report; the preview grid; the site scanner. Each window implements its own and registers it
// with the Session; the reset and the readers get a bundle of what is there, in which a window
// that does not exist (yet) is simply skipped. The settings themselves always go through the
// store.

#include <QString>
#include <QStringList>

#include "platform/messages.h"

#include <QtGlobal>

#include <functional>

namespace hv::project {

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;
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
};

// The run report window.
class ReportServices {
public:
    virtual ~ReportServices() = default;
    // Empties the report list.
    virtual void clearrunreport() = 0;
};

// The preview window.
class PreviewServices {
public:
    virtual ~PreviewServices() = default;
    // Scrolls its grid to row 1, column 1.
    virtual void scrollpreviewtostart() = 0;
};

// The site scanner: its buttons pressed as a user would ("приостановить", "очистить список
// очереди", "очистить список найденных ссылок"), its set of every queued address, and the
// panels of its status bar. The stored queue itself is a setting and is emptied in the store.
class ScannerServices {
public:
    virtual ~ScannerServices() = default;
    virtual void pressscannerpause() = 0;
    virtual void pressscannerclearqueue() = 0;
    virtual void pressscannerclearfound() = 0;
    virtual void setscannerseenlinks(const QStringList& sortedlinks) = 0;
    virtual void setscannerstatus(int panel, const QString& text) = 0;
};

// The bundle the reset and the readers are given: the services of the windows that are there
// (a null one is skipped), the stop of the content run (run_stop_flag := true, without waiting
// for the workers) and the message service that tells the user of a file that did not load.
class ProjectServices {
public:
    MainWindowServices* mainwindow = nullptr;
    ReportServices* report = nullptr;
    PreviewServices* preview = nullptr;
    ScannerServices* scanner = nullptr;
    std::function<void()> runstop;
    platform::Messages* usermessages = nullptr;

    // A reader with no one to tell is a wiring fault, never a silent "nothing happened".
    platform::Messages& messages() const
    {
        if (!usermessages) qFatal("ProjectServices: no message service given");
        return *usermessages;
    }

    void setmaincaption(const QString& caption)
    {
        if (mainwindow) mainwindow->setmaincaption(caption);
    }
    void setstatuspanel0(const QString& text)
    {
        if (mainwindow) mainwindow->setstatuspanel0(text);
    }
    void focuslinklist()
    {
        if (mainwindow) mainwindow->focuslinklist();
    }
    void setlinklistenabled(bool enabled)
    {
        if (mainwindow) mainwindow->setlinklistenabled(enabled);
    }
    void processevents()
    {
        if (mainwindow) mainwindow->processevents();
    }
    void resizetabs()
    {
        if (mainwindow) mainwindow->resizetabs();
    }
    void clearsavedialogname()
    {
        if (mainwindow) mainwindow->clearsavedialogname();
    }
    void stopruns()
    {
        if (runstop) runstop();
    }
    void clearrunreport()
    {
        if (report) report->clearrunreport();
    }
    void scrollpreviewtostart()
    {
        if (preview) preview->scrollpreviewtostart();
    }
    void pressscannerpause()
    {
        if (scanner) scanner->pressscannerpause();
    }
    void pressscannerclearqueue()
    {
        if (scanner) scanner->pressscannerclearqueue();
    }
    void pressscannerclearfound()
    {
        if (scanner) scanner->pressscannerclearfound();
    }
    void setscannerseenlinks(const QStringList& sortedlinks)
    {
        if (scanner) scanner->setscannerseenlinks(sortedlinks);
    }
    void setscannerstatus(int panel, const QString& text)
    {
        if (scanner) scanner->setscannerstatus(panel, text);
    }
};

// The main window's caption for a project path.
inline QString projectcaption(const QString& path)
{
    return QStringLiteral("Harvella II (") + path + u')';
}

} // namespace hv::project
