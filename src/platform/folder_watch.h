#pragma once
// Tells which entries of watched folders came, went or were renamed, by name, so that a view of
// the folders reads again only what changed: other programs make and remove hundreds of entries
// a second in folders such as /tmp, and reading such a folder whole for each change would keep
// the program busy while it rests. After it has told what changed the watch rests a while,
// the system keeping what comes meanwhile, so that however busy the disk the program is woken
// only a few times a second. Linux names the entries (inotify); elsewhere a change of a folder
// is told without names.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace hv::platform {

class FolderWatch : public QObject {
    Q_OBJECT
public:
    // The watch rests this long after it told what changed.
    static constexpr int restms = 250;

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches the entries of the folder (a clean absolute path); false when the system refuses
    // (the folder is gone or unreadable, or no watch is left).
    bool watch(const QString& folder);
    void unwatch(const QString& folder);
    // Watches nothing and holds nothing of the system's.
    void clear();
    bool watches(const QString& folder) const;
    qsizetype count() const;

signals:
    // Entries of `folder` named in `names` were made, removed or renamed (each name once, all
    // that the system had queued). No names: anything in the folder may have changed (the
    // folder itself went or moved, or the system lost count); its watch has ended then when
    // the folder went or moved.
    void changed(const QString& folder, const QStringList& names);
    // Everything the system had queued has been told (after the last `changed` of a round).
    void settled();

private:
    void readevents();
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace hv::platform
