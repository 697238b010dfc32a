#pragma once
// The program's composition root: one Session, built in main before any window, owns the
// settings store, the content engine, the request settings with their cookies, the user-agent
// and proxy rotations, the synonym base and the message service, and is handed by reference to
// every window. It has no widget: windows subscribe to its signals and register the services
// the project reset and readers reach, so a test can drive a whole run without a window.

#include "documents/workbench_project.h"
#include "engine/content_engine.h"
#include "engine/run_host.h"
#include "links/file_downloader.h"
#include "links/image_search_parser.h"
#include "links/scan_engine.h"
#include "net/proxy_checker.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "platform/messages.h"
#include "project/auto_project.h"
#include "project/project_services.h"
#include "project/settings_store.h"
#include "text/tools/synonymizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace hv::app {

class Session : public QObject {
    Q_OBJECT
public:
    // programfolder: the program folder with a trailing "/" (tests: a temporary folder).
    // messages: the message service (the Qt one in main, a scripted fake in tests).
    Session(const QString& programfolder, std::shared_ptr<platform::Messages> messages,
            QObject* parent = nullptr);
    // Stops a run and waits for its workers to finish their items; every transfer is aborted
    // by the stop, so the wait is bounded by the request bounds.
    ~Session() override;

    project::SettingsStore& store() { return store_; }
    engine::ContentEngine& engine() { return *engine_; }
    // With its shared cookie store (requestsettings().cookies()).
    RequestSettings& requestsettings() { return requests_; }
    UserAgentRotation& useragents() { return useragents_; }
    ProxyRotation& proxies() { return proxies_; }
    std::shared_ptr<const SynonymBase> synonyms() const;
    void setsynonyms(std::shared_ptr<const SynonymBase> base);
    platform::Messages& messages() { return *messages_; }
    // The service that shows nothing and answers No (the one QuietMessages hands out), for
    // what must not wait for anybody.
    platform::Messages& quietmessages() { return *quietmessages_; }
    QString programfolder() const { return programfolder_; }
    // The workbench's one project, for the program's life; its cache copies lie in the
    // program folder.
    documents::WorkbenchProject& workbenchproject() { return *workbenchproject_; }

    // Scheduled parsing (TForm74 drives it); the engine asks through its host. A change is
    // told through scheduleractivechanged, so the scheduler hears when another command stops
    // its pass.
    bool scheduleractive() const { return scheduleractive_; }
    void setscheduleractive(bool active);
    // No run going and no worker of the last run alive: a start would be accepted.
    bool canstartrun() const;

    // The windows that the project reset and readers reach register themselves here (and
    // unregister with nullptr); a window that is not there is skipped.
    void setmainwindowservices(project::MainWindowServices* services);
    void setreportservices(project::ReportServices* services);
    void setpreviewservices(project::PreviewServices* services);
    void setscannerservices(project::ScannerServices* services);
    // The bundle of the registered services and the stop of the engine's run.
    project::ProjectServices& projectservices() { return projectservices_; }

    // The auto-project beside the program, kept written while the program runs (the main
    // window starts it once the start-up read is done and stops it when it closes).
    project::AutoProject& autoproject() { return autoproject_; }

    // The entries a link run has taken off the main list and whose links are not in its output
    // file yet, asked for whenever the auto-project is written: they stay in the file's list
    // (with the content run's lines in flight) until their results are on disk. The function
    // is no longer asked once `context` is gone.
    void setlinkrunheld(QObject* context, std::function<QStringList()> held);

    // The project commands over the store and the registered windows: the reset (closing the
    // project) and the readers of both generations; true when the file was read. The
    // auto-project waits while one is under way.
    void resetproject();
    bool loadproject(const QString& path);
    bool loadoldproject(const QString& path);

    // While one lives, the project reader and reset are given a message service that shows
    // nothing and answers every question No: a chain that runs unattended must never stop at
    // a modal box. The windows' own service (messages()) is unchanged.
    class QuietMessages {
    public:
        explicit QuietMessages(Session& session);
        ~QuietMessages();
        QuietMessages(const QuietMessages&) = delete;
        QuietMessages& operator=(const QuietMessages&) = delete;

    private:
        Session& session_;
    };

    // A text for a panel of the main window's status bar, from a window that is not the main
    // window (it shows what statustext carries).
    void showstatus(int panel, const QString& text) { emit statustext(panel, text); }

    // The proxy checker of the proxy list window; it lives as long as the Session, so its
    // threads outlive any window.
    ProxyChecker& proxychecker() { return *proxychecker_; }
    // Closing the program: the checker hands out no further line and its threads are waited
    // for at most timeoutms; true when none is left.
    bool stopproxycheck(int timeoutms);

    // The mass file downloader and the image-search downloader; they live as long as the
    // Session, so their downloads go on while their windows are closed.
    links::MassDownloadEngine& massdownloads() { return *massdownloads_; }
    links::ImageDownloadEngine& imagedownloads() { return *imagedownloads_; }
    // Closing the program: their transfers are cut short and their workers waited for at most
    // timeoutms; true when none is left.
    bool stopdownloadtools(int timeoutms);

    // The site scanner's crawl; it lives as long as the Session, so closing its window leaves
    // a scan running.
    links::ScanEngine& scanner() { return *scanner_; }
    // Closing the program: the scan stops, its transfers are aborted and its workers joined;
    // true when none is left.
    bool stopscanner(int timeoutms);

signals:
    // A content run, as the engine reports it (main thread).
    void runstarted(const hv::engine::RunStarted& started);
    void progress(qint64 done, qint64 total);
    void linkcount(int count);
    void previewstep(const QString& step, bool templatepreview);
    void runfinished(const hv::engine::RunEnded& ended);
    void previewfinished(int resultcode, const QString& resultfile, const QStringList& files,
                         bool stopped);
    void bannotice();
    void loadnextproject();
    // The project was reset (closed) or read from a file.
    void projectreset();
    void projectloaded(const QString& path);
    void scheduleractivechanged(bool active);
    // A status text for panel `panel` of the main window.
    void statustext(int panel, const QString& text);

private:
    // The engine's view of the program around a run: each call becomes a signal (the
    // signals' names are the host's own, hence a separate object).
    class Host : public engine::RunHost {
    public:
        explicit Host(Session& session) : session_(session) {}
        void runstarted(const engine::RunStarted& s) override { emit session_.runstarted(s); }
        void progress(qint64 done, qint64 total) override { emit session_.progress(done, total); }
        void linkcount(int count) override { emit session_.linkcount(count); }
        void previewstep(const QString& step, bool templatepreview) override
        {
            emit session_.previewstep(step, templatepreview);
        }
        void incrementintid() override;
        void previewfinished(int code, const QString& file, const QStringList& files,
                             bool stopped) override
        {
            emit session_.previewfinished(code, file, files, stopped);
        }
        void runfinished(const engine::RunEnded& e) override { emit session_.runfinished(e); }
        void bannotice() override { emit session_.bannotice(); }
        bool scheduleractive() const override { return session_.scheduleractive_; }
        void loadnextproject() override { emit session_.loadnextproject(); }

    private:
        Session& session_;
    };

    QString programfolder_;
    std::shared_ptr<platform::Messages> messages_;
    RequestSettings requests_;
    UserAgentRotation useragents_;
    ProxyRotation proxies_;
    mutable std::mutex synonymsmutex_;
    std::shared_ptr<const SynonymBase> synonyms_;
    project::SettingsStore store_;
    project::AutoProject autoproject_;
    Host host_{*this};
    std::unique_ptr<engine::ContentEngine> engine_;
    project::ProjectServices projectservices_;
    bool scheduleractive_ = false;
    QPointer<QObject> linkrunheldcontext_;
    std::function<QStringList()> linkrunheld_;
    std::shared_ptr<platform::Messages> quietmessages_;
    int quietdepth_ = 0;
    std::unique_ptr<ProxyChecker> proxychecker_;
    std::unique_ptr<documents::WorkbenchProject> workbenchproject_;
    std::unique_ptr<links::MassDownloadEngine> massdownloads_;
    std::unique_ptr<links::ImageDownloadEngine> imagedownloads_;
    std::unique_ptr<links::ScanEngine> scanner_;
};

} // namespace hv::app
