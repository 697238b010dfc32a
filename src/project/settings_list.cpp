#include "project/settings_list.h"

#include "text/core/text_core.h"

#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

namespace hv::project {

SettingsList::SettingsList(QObject* parent) : QAbstractListModel(parent) {}

QStringList SettingsList::items() const
{
    QReadLocker l(&lock_);
    return items_;
}

int SettingsList::count() const
{
    QReadLocker l(&lock_);
    return int(items_.size());
}

QString SettingsList::at(int i) const
{
    QReadLocker l(&lock_);
    return i >= 0 && i < items_.size() ? items_.at(i) : QString();
}

QString SettingsList::text() const
{
    return joinlines(items());
}

bool SettingsList::setitems(const QStringList& items)
{
    Q_ASSERT(QThread::currentThread() == thread());
    {
        QReadLocker l(&lock_);
        if (items_ == items) return false;
    }
    beginResetModel();
    {
        QWriteLocker l(&lock_);
        items_ = items;
    }
    endResetModel();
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
        QWriteLocker l(&lock_);
        items_.append(item);
    }
    endInsertRows();
    emit listchanged();
}

bool SettingsList::clear()
{
    return setitems(QStringList());
}

int SettingsList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SettingsList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    QReadLocker l(&lock_);
    return index.row() < items_.size() ? QVariant(items_.at(index.row())) : QVariant();
}

} // namespace hv::project
