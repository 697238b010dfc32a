#pragma once
// The address list of a download tool: its workers take lines from the top while the window
// adds, removes and edits lines. The list itself lives here under a lock of its own; the list
// model a window shows follows it in batches on the GUI thread, so a worker never waits for
// the window and a view keeps its place on the rows that stay.

#include "links/returned_lines.h"
#include "project/settings_list.h"

#include <QObject>
#include <QStringList>

#include <mutex>
#include <optional>

namespace hv::links {

class DownloadQueue : public QObject {
    Q_OBJECT
public:
    explicit DownloadQueue(QObject* parent = nullptr);

    // The rows a window shows (GUI thread).
    project::SettingsList& model() { return model_; }

    // Any thread: the top line, removed; nullopt when the list is empty. `ticket`, when asked
    // for, names the take for a putback.
    std::optional<QString> takefront(qint64* ticket = nullptr);
    // Any thread: a line taken with `ticket` whose download a stop cut short goes back to the
    // front, after the lines put back that were taken before it.
    void putback(const QString& line, qint64 ticket);
    int count() const;
    QStringList lines() const;

    // GUI thread.
    void append(const QStringList& lines);
    void setlines(const QStringList& lines);
    void clear();
    // Rows as the model shows them; rows already taken by a worker are left alone.
    void removerows(const QList<int>& rows);
    // Brings the model up to date now (it also follows on its own).
    void sync();

private:
    // What the model has not been told since it last looked: the lines taken from the top and
    // the lines put back (at their rows once all are in).
    struct Unseen {
        qsizetype taken = 0;
        QList<QPair<int, QString>> returned;
    };
    // Under lock_: what the model is then told.
    Unseen takeunseen();
    void postsync(); // under lock_
    void tellmodel(const Unseen& unseen);

    mutable std::mutex lock_;
    QStringList lines_;
    qsizetype taken_ = 0;
    ReturnedLines returned_;
    bool syncposted_ = false;
    project::SettingsList model_;
};

} // namespace hv::links
