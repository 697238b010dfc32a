/*
 * Stands in for the window behind a link tool, in memory, so that a test can run the tool and then
 * look at what it did. Calls from the tool end up in public fields: the latest value for state, a
 * list where the order matters, a counter for bare requests. Other fields work the other way: the
 * test sets selected, scheduler or closingnow, and the tool reads them through the matching
 * getter. Control returns to the test in the middle of a run through onprocessevents, called from
 * processwindowevents.
 */
#pragma once
// A LinkToolsHost that records what a link tool shows and asks for, with hooks a test uses to
// act while the tool runs (a stop during a pause, a list changed during a fetch).

#include "links/link_tools_host.h"
#include "net/main_thread_download.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace hv::test {

class RecordingLinkToolsHost : public links::LinkToolsHost {
public:
    std::map<int, QString> panels;
    // Repeated texts are kept: setting "a" twice adds two entries here, while panels holds one.
    QStringList panel1history; // every text of status panel 1, in order
    bool runpanelshown = false;
    QString runlabel;
    int progressvalue = 0, progressmaximum = 0;
    QList<int> progressvalues;
    bool startbutton = true, pausebutton = false;
    int startclicks = 0;
    QStringList traytips;
    int timerstarts = 0, timerstops = 0;
    // Setting this directly chooses the page the tool starts on without adding to pages.
    int page = 1;
    QList<int> pages;
    int resizes = 0;
    int contentruns = 0;
    int nextprojects = 0;
    bool scheduler = false;
    QStringList selected;
    int reportclears = 0;
    int eventsprocessed = 0;
    QList<int> localised;
    bool closingnow = false;
    MainThreadDownloads downloadservice;
    QStringList collected; // every text TForm85 was shown with
    QString previewtext, previewstatus, previewcaption;
    int previewshows = 0;
    // Called at every processevents, after the events were handled.
    std::function<void()> onprocessevents;

    void setstatuspanel(int panel, const QString& text) override
    {
        panels[panel] = text;
        if (panel == 1) panel1history << text;
    }
    QString statuspanel(int panel) const override
    {
        // A panel never set reads as an empty string; find() leaves the map unchanged, where
        // operator[] would insert an entry and cannot be used in a const method.
        const auto it = panels.find(panel);
        return it == panels.end() ? QString() : it->second;
    }
    void showrunpanel(bool shown) override { runpanelshown = shown; }
    void setrunlabel(const QString& text) override { runlabel = text; }
    void setrunprogress(int value, int maximum) override
    {
        progressvalue = value;
        progressmaximum = maximum;
        // After (3, 10) and (4, 10) the list is 3, 4 and the maximum 10; earlier maximums are not
        // kept.
        progressvalues << value;
    }
    void setstartenabled(bool enabled) override { startbutton = enabled; }
    void setpauseenabled(bool enabled) override { pausebutton = enabled; }
    bool startenabled() const override { return startbutton; }
    void ToolButton2Click() override { ++startclicks; }
    void Ic(int n, int, const QString& hint) override
    {
        // Hints sent with any other n are dropped.
        if (n == 3) traytips << hint;
    }
    void StartTimer9() override { ++timerstarts; }
    void StopTimer9() override { ++timerstops; }
    int mainpage() const override { return page; }
    void setmainpage(int p) override
    {
        page = p;
        pages << p;
    }
    void resizetabs() override { ++resizes; }
    bool websnew() override
    {
        ++contentruns;
        return true;
    }
    bool scheduleractive() const override { return scheduler; }
    void loadnextproject() override { ++nextprojects; }
    QStringList selectedlinks() const override { return selected; }
    void clearrunreport() override { ++reportclears; }
    void processwindowevents() override
    {
        // Counted first, so the hook sees a number that includes the current call: 1 on the first.
        ++eventsprocessed;
        QCoreApplication::processEvents();
        // The test for an empty hook is needed, as calling an empty std::function throws
        // std::bad_function_call.
        if (onprocessevents) onprocessevents();
    }
    void localiseform(int form) override { localised << form; }
    bool closing() const override { return closingnow; }
    MainThreadDownloads& downloads() override { return downloadservice; }
    void showcollectedlinks(const QString& text) override { collected << text; }
    void setpreviewtext(const QString& text) override { previewtext = text; }
    void setpreviewstatus(const QString& text) override { previewstatus = text; }
    void setpreviewcaption(const QString& caption) override { previewcaption = caption; }
    void showpreview() override { ++previewshows; }
};

} // namespace hv::test
