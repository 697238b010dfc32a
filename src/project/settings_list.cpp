/*
 * Keeps strings behind a shared mutex and reports each edit to Qt as row inserts, row removals or
 * a reset. Readers take the shared lock and return copies. Edits run on the owner thread and hold
 * the exclusive lock just while items_ changes, with the begin and end calls outside it: views
 * answer those by calling rowCount and data, which lock the same mutex and would deadlock. An edit
 * that changes something ends with one listchanged.
 */
#include "project/settings_list.h"

#include "text/core/text_core.h"

#include <QThread>

#include <algorithm>
#include <mutex>

namespace hv::project {

SettingsList::SettingsList(QObject* parent) : QAbstractListModel(parent) {}

QStringList SettingsList::items() const
{
    std::shared_lock l(lock_);
    return items_;
}

int SettingsList::count() const
{
    std::shared_lock l(lock_);
    return int(items_.size());
}

QString SettingsList::at(int i) const
{
    std::shared_lock l(lock_);
    return i >= 0 && i < items_.size() ? items_.at(i) : QString();
}

QString SettingsList::text() const
{
    return joinlines(items());
}

bool SettingsList::setitems(const QStringList& items)
{
    Q_ASSERT(QThread::currentThread() == thread());
    QStringList old;
    {
        std::shared_lock l(lock_);
        if (items_ == items) return false;
        old = items_;
    }
    // A run takes lines from the front and puts failed ones back at the end: views follow
    // such a change by rows instead of being rebuilt whole.
    const qsizetype oldcount = old.size();
    // How many lines to cut from the front so that the rest begins the new list; -1 means no such
    // cut was found and the model is reset. Old a, b, c and new b, c, a: b is found at 1, the two
    // lines kept match, so row 0 is removed and a is inserted at row 2.
    qsizetype dropped = -1;
    if (items.isEmpty()) {
        dropped = oldcount;
    } else {
        qsizetype from = 0;
        // A first line that occurs often could cost a comparison for each occurrence, so four are
        // tried. Giving up is harmless: the reset gives the same contents.
        for (int tries = 0; tries < 4; ++tries) {
            const qsizetype k = old.indexOf(items.first(), from);
            if (k < 0) break;
            const qsizetype kept = oldcount - k;
            // The size test must come first, since it keeps the end iterator for items within the
            // list.
            if (kept <= items.size() &&
                std::equal(old.cbegin() + k, old.cend(), items.cbegin(), items.cbegin() + kept)) {
                dropped = k;
                break;
            }
            from = k + 1;
        }
        // An empty old list has nothing to match, but plain inserts still do the job without a
        // reset.
        if (dropped < 0 && oldcount == 0) dropped = 0;
    }
    if (dropped < 0) {
        beginResetModel();
        {
            std::unique_lock l(lock_);
            items_ = items;
        }
        endResetModel();
        emit listchanged();
        return true;
    }
    if (dropped > 0) {
        beginRemoveRows(QModelIndex(), 0, int(dropped) - 1);
        {
            std::unique_lock l(lock_);
            items_.remove(0, dropped);
        }
        endRemoveRows();
    }
    const qsizetype kept = oldcount - dropped;
    if (items.size() > kept) {
        beginInsertRows(QModelIndex(), int(kept), int(items.size()) - 1);
        {
            std::unique_lock l(lock_);
            items_.append(items.mid(kept));
        }
        endInsertRows();
    }
    emit listchanged();
    return true;
}

bool SettingsList::settext(const QString& value)
{
    return setitems(splitlines(value));
}

void SettingsList::append(const QString& item)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    {
        std::unique_lock l(lock_);
        items_.append(item);
    }
    endInsertRows();
    emit listchanged();
}

bool SettingsList::appendandtake(const QStringList& appended, qsizetype taken)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const qsizetype oldcount = count();
    if (!appended.isEmpty()) {
        beginInsertRows(QModelIndex(), int(oldcount), int(oldcount + appended.size()) - 1);
        {
            std::unique_lock l(lock_);
            items_.append(appended);
        }
        endInsertRows();
    }
    // Capped after the append, so new lines can be taken too: 2 old lines, 1 appended and taken 5
    // remove all 3.
    taken = std::min(taken, oldcount + appended.size());
    if (taken > 0) {
        beginRemoveRows(QModelIndex(), 0, int(taken) - 1);
        {
            std::unique_lock l(lock_);
            items_.remove(0, taken);
        }
        endRemoveRows();
    }
    if (appended.isEmpty() && taken <= 0) return false;
    emit listchanged();
    return true;
}

bool SettingsList::clear()
{
    return setitems(QStringList());
}

bool SettingsList::insertrows(const QList<QPair<int, QString>>& rows)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (rows.isEmpty()) return false;
    for (const auto& [wanted, item] : rows) {
        // The count is read afresh each time because the list grows. Rows 1 and 3 put back into a,
        // c: the first goes between them, the second lands at the new end, 3.
        const int row = std::clamp(wanted, 0, count());
        beginInsertRows(QModelIndex(), row, row);
        {
            std::unique_lock l(lock_);
            items_.insert(row, item);
        }
        endInsertRows();
    }
    emit listchanged();
    return true;
}

bool SettingsList::removeat(int row)
{
    return removerows({row});
}

bool SettingsList::removerows(QList<int> rows)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const int size = count();
    rows.removeIf([size](int row) { return row < 0 || row >= size; });
    if (rows.isEmpty()) return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, a run of adjacent rows at a time, so the rows still to go keep their
    // numbers.
    qsizetype i = rows.size() - 1;
    // Rows 1, 2, 5 go in two steps: 5 alone, then 1 to 2 as one range, with i ending at -1.
    while (i >= 0) {
        const int last = rows.at(i);
        int first = last;
        while (i > 0 && rows.at(i - 1) == first - 1) {
            --first;
            --i;
        }
        --i;
        beginRemoveRows(QModelIndex(), first, last);
        {
            std::unique_lock l(lock_);
            items_.remove(first, last - first + 1);
        }
        endRemoveRows();
    }
    emit listchanged();
    return true;
}

int SettingsList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SettingsList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    std::shared_lock l(lock_);
    return index.row() < items_.size() ? QVariant(items_.at(index.row())) : QVariant();
}

} // namespace hv::project

#include "moc_settings_list.cpp"
