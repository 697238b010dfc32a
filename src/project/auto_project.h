#pragma once
// The auto-project ("new_options.ini") kept on disk while the program runs, so that a crash or
// a kill loses no more than the last moment's changes: it is written soon after the stored
// settings change and when a run starts, each time through a temporary file renamed over it.
// The close still writes it itself. The snapshot is taken in the main thread; the writing,
// which for a link list of a million addresses takes seconds, happens in a thread of its own.

#include "project/project_writer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace hv::project {

class SettingsStore;

class AutoProject : public QObject {
    Q_OBJECT
public:
    struct Delays {
        // A change is written once the settings have been still this long, so that typing
        // writes once, not on every key.
        int quietms = 1000;
        // While changes keep coming (a run taking addresses off the list), they are written at
        // the latest this long after the first one not yet written; at least twenty times
        // as long as the last write took, so a long list never keeps the disk busy.
        int longestms = 15000;
    };

    // path: the auto-project's full path. Writes nothing until start().
    AutoProject(SettingsStore& store, const QString& path, QObject* parent = nullptr);
    AutoProject(SettingsStore& store, const QString& path, Delays delays,
                QObject* parent = nullptr);
    // Waits for a write under way and starts no other.
    ~AutoProject() override;

    // From now on a change of a stored setting leads to a write. Not before: a write while the
    // start-up read is not finished would put defaults over the very file it reads.
    void start();
    // Writes nothing more and waits for a write under way, so that the caller's own write of
    // the file (the close) comes last; a change not yet written is left to that write.
    void stop();
    bool started() const { return started_; }

    // The settings as they are now, written at once in the background (a run's start and end).
    void savenow();
    // A change of a stored setting waits for its write; its timers run only meanwhile.
    bool pending() const { return dirty_; }

    // Lines of the main link list that a run has taken off it (or not yet put in it) and whose
    // results are not on disk yet: the file's link list holds `front` before the list's own
    // lines and `back` after them, so that a restart after a crash finds every address not yet
    // done. Asked in the owner's thread whenever a write takes its snapshot.
    struct HeldLinks {
        QStringList front;
        QStringList back;
    };
    void setheldlinks(std::function<HeldLinks()> held);

    // Called in the writing thread as each background write begins, before anything is written:
    // a test holds a write there to bring the close while the write is provably under way.
    void setwritestart(std::function<void()> hook);
    // A stop (or the end) has been asked for: no further write begins, and one under way is
    // waited for.
    bool stopping() const;

    // While one lives (a project read or reset under way), no write begins: the store may hold
    // half of one project and half of another. When the last one ends, what changed meanwhile
    // is written after the quiet time.
    class Hold {
    public:
        explicit Hold(AutoProject& autoproject);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        AutoProject& autoproject_;
    };

signals:
    // After each write in the background, in the owner's thread; ok false when it failed and
    // the file on disk is the one before. Nothing is shown to the user: a folder that cannot
    // be written to is reported by the close, once.
    void written(bool ok);

private:
    void onchanged(const QString& key);
    void schedule();
    void due();
    ProjectSnapshot snapshot() const;
    void post(ProjectSnapshot snapshot);
    void work();
    void endwork();

    SettingsStore& store_;
    const QString path_;
    const Delays delays_;
    QTimer quiet_{this};
    QTimer longest_{this};
    bool started_ = false;
    bool dirty_ = false;
    int holds_ = 0;
    qint64 lastwritems_ = 0;
    std::function<HeldLinks()> heldlinks_;

    // The writing thread and the one snapshot waiting for it (a newer one replaces it).
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<ProjectSnapshot> next_;
    bool quit_ = false;
    std::function<void()> writestart_;
    std::thread worker_;
};

} // namespace hv::project
