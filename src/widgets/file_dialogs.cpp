/*
 * Runs modal QFileDialogs whose file list gets its size, folder type and date texts from a proxy
 * model laid over Qt's file system model. The four functions that return paths set up a dialog on
 * the stack with the mode they need and pass it to one helper. That helper installs the proxy,
 * runs the dialog and returns the selection, or an empty list when it is not accepted. The column
 * setup can also be called for a dialog built elsewhere.
 */
#include "widgets/file_dialogs.h"

#include "widgets/standard_texts.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace hv::widgets {

namespace {

// The columns of QFileSystemModel: name, size, type, date modified.
class RussianColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces only display texts; icons, alignment and other roles pass through, as does the
    // display text of a case not handled below, such as the size of a folder.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // With another kind of source model, or none, the cast gives null and the proxy changes
        // nothing.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex source = mapToSource(index);
        if (role != Qt::DisplayRole || !files || !source.isValid())
            return QIdentityProxyModel::data(index, role);
        // A default-constructed QLocale takes the locale set as the program's default, not the
        // system's.
        const QLocale locale;
        switch (index.column()) {
        case 1:
            if (!files->isDir(source)) return filesize(files->size(source));
            break;
        case 2:
            if (files->isDir(source)) return QStringLiteral("Папка");
            break;
        case 3:
            return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QStringList ask(QFileDialog& dialog)
{
    russiancolumns(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

void russiancolumns(QFileDialog& dialog)
{
    // The dialog is the proxy's parent, so the proxy is deleted with it.
    dialog.setProxyModel(new RussianColumns(&dialog));
    // The columns wide enough for their Russian texts, which are longer than the English ones
    // the dialog's widths are made for: a size and a date read whole.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(view->font());
        const auto width = [&metrics](const QString& sample) {
            // The fixed 24 pixels leave room around the sample text.
            return metrics.horizontalAdvance(sample) + 24;
        };
        QHeaderView* header = view->header();
        header->resizeSection(1, width(QStringLiteral("1023,99 МБ")));
        header->resizeSection(2, width(QStringLiteral("Текстовый документ")));
        header->resizeSection(3, width(QStringLiteral("31.12.2026 23:59")));
    }
}

QString openfilename(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // value(0) of an empty list is an empty string, which is how a cancelled dialog reaches the
    // caller.
    return ask(dialog).value(0);
}

QStringList openfilenames(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return ask(dialog);
}

QString savefilename(QWidget* parent, const QString& caption, const QString& suggested,
                     const QString& filter)
{
    QFileDialog dialog(parent, caption, suggested, filter);
    // In save mode Qt asks before an existing file is chosen for overwriting, unless that option
    // is turned off.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile also accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    return ask(dialog).value(0);
}

QString existingfolder(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    // Takes effect only in Directory mode, so it goes together with the line above.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return ask(dialog).value(0);
}

} // namespace hv::widgets
