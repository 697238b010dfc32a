#include "project/auto_project.h"

#include "project/settings_catalogue.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"

#include <QSet>

#include <algorithm>

namespace hv::project {

namespace {

// The slots whose values the project file holds; a change of any other (the request state kept
// beside the controls, the tool windows' own settings) leaves the file as it is.
const QSet<QString>& storedslots()
{
    static const QSet<QString> stored = [] {
        QSet<QString> s;
        for (const CatalogueEntry& e : catalogue()) s.insert(QString::fromLatin1(e.slot));
        return s;
    }();
    return stored;
}

} // namespace

AutoProject::AutoProject(SettingsStore& store, const QString& path, QObject* parent)
    : AutoProject(store, path, Delays{}, parent)
{
}

AutoProject::AutoProject(SettingsStore& store, const QString& path, Delays delays, QObject* parent)
    : QObject(parent), store_(store), path_(path), delays_(delays)
{
    quiet_.setObjectName(QStringLiteral("quiet"));
    quiet_.setSingleShot(true);
    longest_.setObjectName(QStringLiteral("longest"));
    longest_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &AutoProject::due);
    connect(&longest_, &QTimer::timeout, this, &AutoProject::due);
    connect(&store_, &SettingsStore::changed, this, &AutoProject::onchanged);
}

AutoProject::~AutoProject()
{
    endwork();
}

void AutoProject::start()
{
    started_ = true;
}

void AutoProject::stop()
{
    started_ = false;
    dirty_ = false;
    quiet_.stop();
    longest_.stop();
    endwork();
}

void AutoProject::savenow()
{
    if (!started_) return;
    dirty_ = true;
    due();
}

void AutoProject::setheldlinks(std::function<HeldLinks()> held)
{
    heldlinks_ = std::move(held);
}

void AutoProject::setwritestart(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    writestart_ = std::move(hook);
}

bool AutoProject::stopping() const
{
    std::lock_guard lock(mutex_);
    return quit_;
}

ProjectSnapshot AutoProject::snapshot() const
{
    ProjectSnapshot snapshot(store_);
    if (!heldlinks_) return snapshot;
    HeldLinks held = heldlinks_();
    if (held.front.isEmpty() && held.back.isEmpty()) return snapshot;
    snapshot.setlistitems(keys::link_list.view(),
                          held.front + store_.list(keys::link_list)->items() + held.back);
    return snapshot;
}

void AutoProject::onchanged(const QString& key)
{
    if (!started_ || !storedslots().contains(key)) return;
    // The scanner's queue is in the file only while its switch is on; a scan going on with
    // the switch off changes it all the time and the file not at all.
    if (key == QLatin1StringView(scannerqueueslot) &&
        !store_.flag(QLatin1StringView(scannerqueueswitch).toString()))
        return;
    dirty_ = true;
    if (holds_ == 0) schedule();
}

void AutoProject::schedule()
{
    quiet_.start(delays_.quietms);
    if (!longest_.isActive())
        longest_.start(int(std::clamp<qint64>(20 * lastwritems_, delays_.longestms, 600000)));
}

void AutoProject::due()
{
    // A hold that began after the timer started: its end schedules the write again.
    if (!started_ || !dirty_ || holds_ > 0) return;
    dirty_ = false;
    quiet_.stop();
    longest_.stop();
    post(snapshot());
}

void AutoProject::post(ProjectSnapshot snapshot)
{
    std::lock_guard lock(mutex_);
    // A snapshot still waiting is older than this one: only the newest is written.
    next_ = std::move(snapshot);
    quit_ = false;
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
}

void AutoProject::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || next_.has_value(); });
        if (quit_) return;
        const ProjectSnapshot snapshot = std::move(*next_);
        next_.reset();
        const std::function<void()> writestart = writestart_;
        lock.unlock();
        if (writestart) writestart();
        QElapsedTimer clock;
        clock.start();
        const bool ok = writeprojectfile(snapshot, path_);
        const qint64 ms = clock.elapsed();
        QMetaObject::invokeMethod(
            this,
            [this, ok, ms] {
                lastwritems_ = ms;
                emit written(ok);
            },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void AutoProject::endwork()
{
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        quit_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

AutoProject::Hold::Hold(AutoProject& autoproject) : autoproject_(autoproject)
{
    ++autoproject_.holds_;
}

AutoProject::Hold::~Hold()
{
    if (--autoproject_.holds_ == 0 && autoproject_.started_ && autoproject_.dirty_)
        autoproject_.schedule();
}

} // namespace hv::project

#include "moc_auto_project.cpp"
