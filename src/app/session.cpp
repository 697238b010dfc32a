#include "app/session.h"

#include "app/side_files.h"

#include "project/old_project_reader.h"
#include "project/project_reader.h"
#include "project/reset_defaults.h"
#include "project/settings_list.h"
#include "project/store_listeners.h"
#include "text/files/temporary_files.h"

#include <QDeadlineTimer>

namespace hv::app {

namespace {

// Shows nothing and answers every question No, every dialog with nothing chosen.
class SilentMessages final : public platform::Messages {
public:
    void showmessage(const QString&) override {}
    void showerror(const QString&) override {}
    bool askyesno(const QString&, const QString&) override { return false; }
    platform::Answer askyesnocancel(const QString&, const QString&) override
    {
        return platform::Answer::Cancel;
    }
    std::optional<QString> asktext(const QString&, const QString&) override { return std::nullopt; }
    QString getopenfilename(const QString&, const QString&, const QString&) override { return {}; }
    QStringList getopenfilenames(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString getsavefilename(const QString&, const QString&, const QString&) override { return {}; }
    QString getexistingfolder(const QString&, const QString&) override { return {}; }
    void beep() override {}
    bool shellopen(const QString&, platform::OpenPurpose) override { return false; }
    bool showinfolder(const QString&, platform::OpenPurpose) override { return false; }
};

} // namespace

Session::Session(const QString& programfolder, std::shared_ptr<platform::Messages> messages,
                 QObject* parent)
    : QObject(parent), programfolder_(programfolder), messages_(std::move(messages)),
      synonyms_(std::make_shared<const SynonymBase>()),
      autoproject_(store_, programfolder_ + QLatin1String(autoprojectfile))
{
    if (!messages_) qFatal("Session: no message service given");
    // A write the program was killed in (a scanner backup, a settings file) left its hidden
    // temporary file in the program folder; only those of processes that are gone are removed.
    removedeadleftovers(programfolder_);
    project::installstorelisteners(store_, project::RequestTargets{&requests_, &useragents_});
    engine_ = std::make_unique<engine::ContentEngine>(
        store_, host_, engine::RunServices{&requests_, &useragents_, &proxies_}, *messages_, this);
    engine_->setsynonyms(synonyms_);
    engine_->setprogramfolder(programfolder_);
    projectservices_.runstop = [this] { engine_->stop(); };
    projectservices_.usermessages = messages_.get();
    quietmessages_ = std::make_shared<SilentMessages>();
    proxychecker_ = std::make_unique<ProxyChecker>();
    workbenchproject_ = std::make_unique<documents::WorkbenchProject>(programfolder_);
    massdownloads_ = std::make_unique<links::MassDownloadEngine>(programfolder_);
    imagedownloads_ = std::make_unique<links::ImageDownloadEngine>(programfolder_);
    scanner_ =
        std::make_unique<links::ScanEngine>(RequestServices{&requests_, &useragents_, &proxies_});
    scanner_->setbackupfolder(programfolder_);
    // A run's start is a moment worth keeping: the list and settings it was started with; so
    // is its end, when its last lines are done.
    connect(this, &Session::runstarted, this, [this](const engine::RunStarted& started) {
        if (!started.preview) autoproject_.savenow();
    });
    connect(this, &Session::runfinished, this, [this](const engine::RunEnded& ended) {
        if (!ended.preview) autoproject_.savenow();
    });
    // The auto-project's list keeps every address a run has taken until its result is on disk:
    // a page in a worker's hands, or an entry whose links the output file does not hold yet.
    autoproject_.setheldlinks([this] {
        const engine::HeldLines queue = engine_->links().heldlines();
        project::AutoProject::HeldLinks held{queue.front, queue.back};
        if (linkrunheldcontext_ && linkrunheld_) held.front = linkrunheld_() + held.front;
        return held;
    });
    // A check rebuilds the proxy list from the servers that pass, window or not.
    connect(proxychecker_.get(), &ProxyChecker::passed, this,
            [this](const QString& line) { store_.list(u"TForm54.ListBox1")->append(line); });
}

Session::~Session()
{
    scanner_->stopandjoin();
    engine_->stop();
    engine_.reset();
}

std::shared_ptr<const SynonymBase> Session::synonyms() const
{
    std::lock_guard lock(synonymsmutex_);
    return synonyms_;
}

void Session::setsynonyms(std::shared_ptr<const SynonymBase> base)
{
    if (!base) base = std::make_shared<const SynonymBase>();
    {
        std::lock_guard lock(synonymsmutex_);
        synonyms_ = base;
    }
    engine_->setsynonyms(std::move(base));
}

bool Session::canstartrun() const
{
    if (engine_->running()) return false;
    const std::shared_ptr<engine::Run> last = engine_->currentrun();
    return !last || last->aliveworkers() == 0;
}

void Session::setscheduleractive(bool active)
{
    if (scheduleractive_ == active) return;
    scheduleractive_ = active;
    emit scheduleractivechanged(active);
}

bool Session::stopproxycheck(int timeoutms)
{
    proxychecker_->stop();
    return proxychecker_->wait(timeoutms);
}

bool Session::stopdownloadtools(int timeoutms)
{
    massdownloads_->abort();
    imagedownloads_->abort();
    QDeadlineTimer deadline(timeoutms);
    const bool mass = massdownloads_->wait(int(deadline.remainingTime()));
    return imagedownloads_->wait(int(deadline.remainingTime())) && mass;
}

Session::QuietMessages::QuietMessages(Session& session) : session_(session)
{
    if (session_.quietdepth_++ == 0)
        session_.projectservices_.usermessages = session_.quietmessages_.get();
}

Session::QuietMessages::~QuietMessages()
{
    if (--session_.quietdepth_ == 0)
        session_.projectservices_.usermessages = session_.messages_.get();
}

void Session::setlinkrunheld(QObject* context, std::function<QStringList()> held)
{
    linkrunheldcontext_ = context;
    linkrunheld_ = std::move(held);
}

void Session::setmainwindowservices(project::MainWindowServices* services)
{
    projectservices_.mainwindow = services;
}

void Session::setreportservices(project::ReportServices* services)
{
    projectservices_.report = services;
}

void Session::setpreviewservices(project::PreviewServices* services)
{
    projectservices_.preview = services;
}

void Session::setscannerservices(project::ScannerServices* services)
{
    projectservices_.scanner = services;
}

bool Session::stopscanner(int timeoutms)
{
    Q_UNUSED(timeoutms); // every transfer is aborted at once, so the join is short
    scanner_->stopandjoin();
    return !scanner_->running();
}

void Session::resetproject()
{
    const project::AutoProject::Hold hold(autoproject_);
    project::resetproject(store_, projectservices_);
    emit projectreset();
}

bool Session::loadproject(const QString& path)
{
    const project::AutoProject::Hold hold(autoproject_);
    if (!project::LOADPROJ(store_, projectservices_, path)) return false;
    emit projectloaded(path);
    return true;
}

bool Session::loadoldproject(const QString& path)
{
    const project::AutoProject::Hold hold(autoproject_);
    if (!project::LOADPROJ_old(store_, projectservices_, path)) return false;
    emit projectloaded(path);
    return true;
}

void Session::Host::incrementintid()
{
    // The "[INT_ID]" window's start value; the store keeps it within the spin edit's bounds.
    project::SettingsStore& s = session_.store_;
    s.setnumber(project::keys::int_id_start, qint64(s.number(project::keys::int_id_start)) + 1);
}

} // namespace hv::app

#include "moc_session.cpp"
