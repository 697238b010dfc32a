#pragma once
// A list setting (the main link list, the scanner queue, the proxy list) as a list model of its
// own. Any thread may read it; it changes only in the thread that owns it, which is also where
// views and the project files use it.

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QStringList>

#include <shared_mutex>

namespace hv::project {

class SettingsList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SettingsList(QObject* parent = nullptr);

    // Safe from any thread.
    QStringList items() const;
    int count() const;
    // The empty text when i is out of range.
    QString at(int i) const;
    // Every item followed by CR LF, as the project file stores a list.
    QString text() const;

    // Owner thread only. Each returns whether the list changed.
    bool setitems(const QStringList& items);
    // The lines of a stored value: a final line break adds no empty item, the empty value
    // empties the list.
    bool settext(const QString& value);
    void append(const QString& item);
    // The lines put at the end, then as many lines as `taken` removed from the front: how a
    // run's queue changes between two looks, applied without comparing the whole list.
    bool appendandtake(const QStringList& appended, qsizetype taken);
    bool clear();
    // Items put back among the others, as row inserts: each at the row it holds once all are
    // in, the rows ascending. Rows beyond the end append.
    bool insertrows(const QList<QPair<int, QString>>& rows);
    // Row removals that remove model rows, so that views keep their selection and scroll
    // position on the rows that stay. Out-of-range rows are ignored; each returns whether the
    // list changed.
    bool removeat(int row);
    // Any order, repeats counted once.
    bool removerows(QList<int> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // After every change, once.
    void listchanged();

private:
    // A standard lock rather than Qt's: ThreadSanitizer sees through it, so the readers on
    // other threads are checked against the owner's changes.
    mutable std::shared_mutex lock_;
    QStringList items_;
};

} // namespace hv::project
