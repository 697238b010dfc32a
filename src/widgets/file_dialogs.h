#pragma once
// The program's file dialogs. Qt's own dialog formats its size and date columns by the system
// locale and names folders in English; here they follow the program's default locale
// (Russian), as the rest of the dialog does. A desktop's native dialog speaks for itself.

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace hv::widgets {

// Sizes, folder types and dates of the dialog's file list through the default locale.
void russiancolumns(QFileDialog& dialog);

// As QFileDialog's static functions, with the columns above; empty when cancelled.
QString openfilename(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter);
QStringList openfilenames(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter);
QString savefilename(QWidget* parent, const QString& caption, const QString& suggested,
                     const QString& filter);
QString existingfolder(QWidget* parent, const QString& caption, const QString& folder);

} // namespace hv::widgets
