#pragma once
// The main window: the link list, the content settings, the run commands and their progress.

#include "app/progress_text.h"
#include "links/link_harvest_run.h"
#include "links/link_tools_host.h"
#include "net/main_thread_download.h"
#include "project/project_services.h"
#include "setup/browser_host.h"
#include "setup/preview_host.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "setup/template_editor_host.h"
#include "workbench/workbench_host.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

class QDialog;
class QLabel;
class QSystemTrayIcon;

namespace Ui {
class TForm1;
}
namespace hv::engine {
struct RunStarted;
struct RunEnded;
} // namespace hv::engine
namespace hv::project {
class SettingsStore;
}
namespace hv::links {
class LinkHarvestRun;
class LinkRun;
class TForm9;
class TForm48;
class TForm75;
class TForm85;
class TForm47;
class TForm58;
} // namespace hv::links
namespace hv::setup {
class TForm4;
}
namespace hv::setup {
class TForm46;
}

namespace hv::setup {
class BoundarySetters;
class TForm5;
class TForm50;
class TForm57;
class TForm80;
class TForm84;
} // namespace hv::setup

namespace hv::workbench {
class TForm12;
}

namespace hv::app {

class FunctionWindows;
class LinkListCommands;
class SiteScannerControl;
class Session;
class TForm34;
class TForm43;
class TForm54;
class TForm70;
class TForm74;

// "Harvella II": the hub from which every window is reached. The program's state lives in the
// Session; this window shows it, starts and stops its runs and registers what a project reset
// or read does to it.
class TForm1 : public QMainWindow,
               public project::MainWindowServices,
               public setup::SetupHost,
               public setup::PreviewHost,
               public setup::BrowserHost,
               public setup::TemplateEditorHost,
               public links::LinkToolsHost,
               public workbench::WorkbenchHost {
    Q_OBJECT
public:
    explicit TForm1(Session& session, QWidget* parent = nullptr);
    ~TForm1() override;

    Session& session() { return session_; }
    // SIGTERM, SIGINT or SIGHUP, each one. The first closes the program as its close button
    // does, but the work stops and the open workbench document is parked before the question
    // about changed workbench documents is asked (someone may be at the desk, or nobody); the
    // next ends the program without asking anything, in the bound platform/termination.h sets.
    void interrupted();
    // The settings of the open project (the Session's); the other windows bind to it.
    project::SettingsStore& store();
    // The run report window, made with this window and living as long.
    TForm70& report() { return *report_; }
    // The scheduler and the proxy list, made with this window and living as long.
    TForm74& scheduler() { return *scheduler_; }
    TForm54& proxywindow() { return *proxywindow_; }
    // The function settings, link input and small windows, each made on first use.
    FunctionWindows& functionwindows() { return *functionwindows_; }
    // The link-list tools: list commands, editor, search, generator panel and sitemap loader.
    LinkListCommands& linklistcommands() { return *linklistcommands_; }
    // The update centre, made on first use and living as long as this window.
    TForm43& updatecentre();
    // The content workbench (TForm12), made on first use and kept for the program's life;
    // ToolButton10 shows it.
    workbench::TForm12& workbenchwindow();
    void ToolButton10Click();
    // workbench::WorkbenchHost (with showhtmtotxtsettings of the setup host).
    std::shared_ptr<const SynonymBase> synonyms() const override;
    void showlinkfilters() override;
    void showimagesearch() override;
    void askfoldername(std::function<void(bool, const QString&)> done) override;
    // The records of the project's picture list dropped (the end of a preview).
    void resetimageinfocache();
    // TForm50, made on first use and kept for the program's life.
    setup::TForm50& repeatingboundarywindow();
    // Site authorization, made on first use and living as long as this window.
    TForm34& authorizationwindow();
    // "авторизация/cookies": the selected link (the first when none is) into the window's
    // address bar, then the window maximised and modal.
    void Button21Click();
    // The output template editor, made with this window and living as long.
    setup::TForm46& templateeditor() { return *templateeditor_; }
    // The link run of page 1, once the link tools provide it.
    void setlinkrun(links::LinkRun* run) { linkrun_ = run; }

    // File menu. New project: asks, then resets.
    void N67Click();
    void Action10Execute();
    // Open a project file chosen in the open dialog.
    void N47Click();
    // Save the project under a name chosen in the save dialog.
    void N35Click();
    // Open a project file of the generation before Harvella II.
    void Harvella1Click();
    // "закрыть проект": the reset, reached only through the other commands.
    void N39Click();
    // Ctrl+S: straight to the open project's file, or save-as for an untitled project.
    void Action8Execute();

    // Run commands.
    void ToolButton2Click(); // start (F5)
    void ToolButton5Click(); // pause
    void ToolButton7Click(); // preview
    void ListBox1DblClick();
    // templatepreview: started from the template editor, whose status panel shows the steps.
    void webpreview(bool templatepreview = false);
    // "редактировать шаблон вывода" (ToolButton35) and the image beside "использовать шаблон
    // вывода" (Image6, with its CSV template menu on a right click).
    void ToolButton35Click();
    void Image6Click();
    void Image6ContextPopup(const QPoint& at);

    // What the template editor asks of this window.
    void templatepreview() override { webpreview(true); }
    bool runactive() const override;
    bool haslinks() const override;
    bool haslinkselected() const override;
    void openmacrowindow(const QString& form) override;
    void openboundaryeditor(int slotcode) override;
    void Timer3Timer(); // the start button again, some time after a pause
    void N36Click();    // "сброс кнопок управления"
    void StartTimer9();
    void StopTimer9();
    void Timer9Timer();
    void Timer4Timer();       // the scheduler button blinks
    void ToolButton27Click(); // the scheduler
    void N62Click();          // the proxy list
    // Switches scheduled parsing off (pause, project dialogs).
    void stopzaplanirovanniyparsing();
    // Field handlers, run when the user leaves the field (focus out or Return).
    void Edit35Exit();
    void Edit13Exit();
    void Edit7Exit();
    void Button17Click(); // the save folder in the file manager
    void Button9Click();  // create the save folder
    void Button50Click(); // choose the loaded-links file
    // Page 2 and the panels for it.
    void Image8Click();
    // The report window.
    void showreport();

    // "создать новый проект с базовыми настройками для CSV": asks, resets, then sets the
    // project up for one CSV file of the first twelve boundaries.
    void N68Click();
    // The scanner and search-engine panels on the links tab, each with its close button.
    void Button25Click();
    void Button18Click();
    // The link list's keyboard commands: F7 clears (keeping the undo copy), select all and copy
    // act only while the list has the focus.
    void Action5Execute();
    void Action6Execute();
    void Action7Execute();
    // "отменить последнее действие": the list's text back from the undo copy.
    void undolinklist();
    // The tray icon's clicks: the left button (single or double) brings the window back.
    void traymessagehandler(int reason);

    // Tray icon: n = 1 add, 2 delete, 3 modify the tip (cut to 127 characters); ioi has no effect.
    void Ic(int n, int ioi, const QString& hint);
    QString traytip() const { return traytip_; }
    bool trayshown() const { return trayshown_; }

    int panel_zoom_percent() const { return panel_zoom_percent_; }
    // The panel-height menu items.
    void setpanelzoom(int percent);
    // The write-access test: "testp" in the program folder.
    void checkprivilegies();

    QString statuspanel(int panel) const;
    void setstatuspanel(int panel, const QString& text);
    // Downloads a command waits for, with progress in status panel 1.
    HttpResponse download(const HttpRequest& request, DownloadStyle style);
    MainThreadDownloads& downloads() { return downloads_; }

    // What the last preview ended with, for the preview window.
    struct PreviewResult {
        int code = 0;
        QString file;
        QStringList files;
        bool stopped = false;
    };
    const PreviewResult& lastpreview() const { return lastpreview_; }
    int preview_link_index() const { return preview_link_index_; }

    QString current_project_path() const;
    QString last_project_folder() const { return last_project_folder_; }

    // The built-in browser, semi-automatic (ToolButton20) or collecting links (N49, F6), on the
    // link list's current entry; and the link filter window (ToolButton31).
    void ToolButton20Click();
    void N49Click();
    void ToolButton31Click();
    setup::TForm4& browser();
    links::TForm9& tform9();

    // setup::BrowserHost
    QStringList linklistentries() const override;
    void addlinks(const QStringList& links) override;
    void showhtmtotxtoptions() override;

    // project::MainWindowServices
    void setmaincaption(const QString& caption) override;
    void setstatuspanel0(const QString& text) override;
    void focuslinklist() override;
    void setlinklistenabled(bool enabled) override;
    void processevents() override;
    void resizetabs() override;
    void clearsavedialogname() override;

    // setup::SetupHost
    QStringList linkentries() const override;
    int currentlink() const override;
    void setcurrentlink(int index) override;
    // The current entry of the link list becomes its only selected entry.
    void updateselected() override;
    int mainpage() const override;
    void setmainpage(int page) override;
    void setlinkgeneratorheight(int height) override;
    void showhtmtotxtsettings() override;
    void showtranslatorsettings() override;
    void showkeywordfilter() override;

    // The parsing-setup windows, made once with this window.
    setup::SetupState& setupstate() { return setupstate_; }
    setup::TForm5& boundaryeditor() { return *form5_; }
    setup::TForm57& boundaryoptions() { return *form57_; }
    setup::TForm84& maincoderules() { return *form84_; }
    setup::TForm80& pageaddress() { return *form80_; }
    setup::BoundarySetters& boundarysetters() { return *setters_; }
    // HeroLabel: the help page of the main-code rules.
    void HeroLabelClick();

    // setup::PreviewHost: the preview window's view of the link list (the entries, the current
    // one and updateselected are the setup host's as well).
    int previewlinkindex() const override { return preview_link_index_; }
    void setpreviewlinkindex(int index) override { preview_link_index_ = index; }
    bool webpreview(int index) override;
    void deletelink(int index) override;

    // links::LinkToolsHost (status panels, Ic, the progress timer, the pages, resizetabs, the
    // start command and downloads() are the window's own).
    void showrunpanel(bool shown) override;
    void setrunlabel(const QString& text) override;
    void setrunprogress(int value, int maximum) override;
    void setstartenabled(bool enabled) override;
    void setpauseenabled(bool enabled) override;
    bool startenabled() const override;
    bool websnew() override;
    bool scheduleractive() const override;
    void loadnextproject() override;
    QStringList selectedlinks() const override;
    void clearrunreport() override;
    void processwindowevents() override;
    void localiseform(int form) override;
    bool closing() const override { return closing_ || closed_; }
    void showcollectedlinks(const QString& text) override;
    void setpreviewtext(const QString& text) override;
    void setpreviewstatus(const QString& text) override;
    void setpreviewcaption(const QString& caption) override;
    void showpreview() override;
    // The link run of page 1, made with this window; the collected-links and preview windows,
    // made on first use.
    links::LinkHarvestRun& linkharvestrun() { return *linkharvest_; }
    links::TForm85& tform85();
    links::TForm75& tform75();
    // The links tab's "..." (Button6): the output file chosen in the save dialog.
    void Button6Click();
    // The download tools' windows, made on first use and living as long as this window:
    // "массовая загрузка файлов" (ToolButton14) and "парсер Google картинок" (ToolButton22).
    links::TForm47& filedownloader();
    links::TForm58& imagesearchparser();

    std::unique_ptr<Ui::TForm1> ui;
    // The start button's return after a pause, the scheduler button's blink and the run's
    // progress: each runs only while its purpose holds (a stopping run, a busy scheduler, a run).
    QTimer Timer3{this}, Timer4{this}, Timer9{this};

signals:
    // A preview ended with a result to show (the preview window opens on it).
    void previewready();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormClose();
    // The workbench's question when a document has unsaved changes; false keeps the program open.
    bool askworkbenchclose();
    // The content and link runs, the scheduler's pass and the main window's downloads are told
    // to stop; nothing is waited for.
    void stopwork();
    // A second signal: the close-down goes on or begins without a question, in a bounded time.
    void forceend();
    // How long the close-down may wait for workers from now.
    int closewait() const;
    void setupcommands();
    void connectfunctionwindows();
    void setuplinklistcommands();
    void setuppanelcommands();
    void setuptray();
    void copyselectedlinks();
    void runstarted(const engine::RunStarted& started);
    void runprogress(qint64 done, qint64 total);
    void runfinished(const engine::RunEnded& ended);
    void previewfinished(int code, const QString& file, const QStringList& files, bool stopped);
    void previewstep(const QString& step);
    void idlewindow(int remaining);
    bool linkspage() const;
    using ProjectLoader = bool (Session::*)(const QString&);
    void openproject(ProjectLoader load);
    QString proposedprojectname() const;
    void showitemcount();
    QString sidefile(const char* name) const;
    void busy();

    Session& session_;
    std::unique_ptr<TForm70> report_;
    std::unique_ptr<TForm74> scheduler_;
    std::unique_ptr<TForm54> proxywindow_;
    FunctionWindows* functionwindows_ = nullptr;
    links::LinkRun* linkrun_ = nullptr;
    QPointer<setup::TForm4> browser_;
    QPointer<links::TForm9> tform9_;
    QLabel* statuspanels_[3] = {};
    QSystemTrayIcon* tray_ = nullptr;
    QString traytip_;
    bool trayshown_ = false;
    int panel_zoom_percent_ = 100;
    ProgressClock clock_;
    bool content_run_flag_ = true;
    bool previewrunning_ = false;
    bool schedulerblink_ = false;
    int preview_link_index_ = -1;
    PreviewResult lastpreview_;
    MainThreadDownloads downloads_;
    QString last_project_folder_;
    QString savedialogname_; // TForm1.SaveDialog2's file name, kept between uses
    bool shown_ = false;
    bool closing_ = false;
    bool closed_ = false;
    // A signal came; a second one forced the end; the workbench's question is waiting.
    bool signalled_ = false;
    bool forced_ = false;
    bool asking_ = false;
    // The close-down's wait for the workers of a run, while it waits; the bound of a forced end.
    QTimer* closebound_ = nullptr;
    QDeadlineTimer forcedeadline_;
    // The macro settings windows by the menu item that opens them.
    std::map<QString, std::unique_ptr<QDialog>> macrowindows_;
    std::unique_ptr<TForm43> updatecentre_;
    std::unique_ptr<TForm34> authorizationwindow_;
    QPointer<workbench::TForm12> workbench_;
    void setupwindows();
    setup::SetupState setupstate_;
    std::unique_ptr<setup::TForm5> form5_;
    std::unique_ptr<setup::TForm57> form57_;
    std::unique_ptr<setup::TForm84> form84_;
    std::unique_ptr<setup::TForm80> form80_;
    setup::BoundarySetters* setters_ = nullptr;
    std::unique_ptr<setup::TForm50> repeatingwindow_;
    std::unique_ptr<setup::TForm46> templateeditor_;
    void setuplinkstab();
    std::unique_ptr<links::LinkHarvestRun> linkharvest_;
    QPointer<links::TForm85> tform85_;
    QPointer<links::TForm75> tform75_;
    std::unique_ptr<LinkListCommands> linklistcommands_;
    void setupdownloadtools();
    links::LinkToolsContext downloadtoolscontext();
    QPointer<links::TForm47> form47_;
    QPointer<links::TForm58> form58_;

    // The site scanner: its window (made once, kept while the program runs, so the project
    // reader reaches it), what a scanner job presses, and the inline scanner panel.
    void setupscanner();
    links::TForm48* scanner_ = nullptr; // a child of this window
    std::unique_ptr<SiteScannerControl> scannercontrol_;

public:
    links::TForm48& scannerwindow() { return *scanner_; }
};

} // namespace hv::app
