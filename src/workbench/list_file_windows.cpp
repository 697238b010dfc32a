/*
 * Loads a side file into a memo when the window is shown and writes the memo back when the dialog
 * ends, whatever the result code. The shared base class does both; the two subclasses pick the
 * file and caption and adapt the common form. There is no cancel: accept and reject both pass
 * through done(), so edits are saved in either case.
 */
#include "workbench/list_file_windows.h"

#include "platform/messages.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "ui_list_file_windows.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"
#include "workbench/bulk_operations.h"
#include "workbench/rubric_list.h"

#include <QAction>
#include <QShowEvent>

namespace hv::workbench {

ListFileWindow::ListFileWindow(platform::Messages& messages, const QString& path,
                               const QString& caption, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ListFileWindow>()), messages_(messages), path_(path)
{
    ui->setupUi(this);
    setWindowTitle(caption);
    ui->Memo1->clear();
    ui->Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

ListFileWindow::~ListFileWindow() = default;

void ListFileWindow::openwindow()
{
    widgets::openmodal(*this);
}

void ListFileWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system sends spontaneous show events too, for example when a minimised window
    // comes back; loading then would overwrite text being edited.
    if (event->spontaneous()) return;
    // A file that cannot be read (none yet) leaves the memo as it was.
    bool ok = false;
    const QString text = readsidefile(path_, &ok);
    if (ok) widgets::setmemotext(ui->Memo1, splitlines(text).join(QLatin1Char('\n')));
}

void ListFileWindow::done(int result)
{
    // "готово", Esc and the window's close button all come here.
    const QString text = widgets::memotext(ui->Memo1);
    // A failed write is reported but does not keep the window open; the next showing reloads
    // whatever the file then holds.
    if (!writesidelines(path_, splitlines(text)))
        messages_.showerror(QStringLiteral("Не удалось записать файл:\n") + path_);
    QDialog::done(result);
}

// The folder and the file name are joined as they stand, so programfolder has to end with its
// separator.
TForm33::TForm33(platform::Messages& messages, const QString& programfolder, QWidget* parent)
    : ListFileWindow(messages, programfolder + badkeywordsfile,
                     QStringLiteral(" Управление списком невалидных меток"), parent)
{
    setObjectName(QStringLiteral("TForm33"));
    ui->Memo1->setAccessibleName(QStringLiteral("невалидные метки"));
    // The form is shared with TForm35, which reads the count and order controls; they have no part
    // in this list.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->Edit1),
          static_cast<QWidget*>(ui->RadioButton1), static_cast<QWidget*>(ui->RadioButton2)})
        w->hide();
}

TForm35::TForm35(platform::Messages& messages, const QString& programfolder, QWidget* parent)
    : ListFileWindow(messages, programfolder + catsfile,
                     QStringLiteral(" Автоматическое создание рубрик"), parent)
{
    setObjectName(QStringLiteral("TForm35"));
    ui->Memo1->setAccessibleName(QStringLiteral("рубрики"));
}

QString TForm35::countfield() const
{
    return ui->Edit1->text();
}

bool TForm35::randomorder() const
{
    return ui->RadioButton2->isChecked();
}

} // namespace hv::workbench

#include "moc_list_file_windows.cpp"
