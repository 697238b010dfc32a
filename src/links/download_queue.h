#pragma once
// The address list of a download tool: its workers take lines from the top while the window
// adds, removes and edits lines. The list itself lives here under a lock of its own; the list
// model a window shows follows it in batches on the GUI thread, so a worker never waits for
// the window and a view keeps its place on the rows that stay.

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

    // Any thread: the top line, removed; nullopt when the list is empty.
    std::optional<QString> takefront();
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
    // Under lock_: the lines taken since the model last looked, which it is then told.
    qsizetype takeunseen();

    mutable std::mutex lock_;
    QStringList lines_;
    qsizetype taken_ = 0;
    bool syncposted_ = false;
    project::SettingsList model_;
};

} // namespace hv::links
