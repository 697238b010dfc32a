// The helper program's operations of the CSV editor: its picture and script runs over a table of
// 200 rows, in the editor opened from the main window's toolbar.

#include "export/csv_editor_window.h"
#include "ui_csv_editor_window.h"
#include "window_work_child.h"

#include "app/main_window.h"

#include <QAction>
#include <QFile>
#include <QTest>

namespace hv::test::windowwork {

namespace {

// Returns the open editor with the table loaded, or null once fail() has said why. The comma in
// each failing return drops fail()'s false and yields the null pointer instead.
exporting::TForm78* opencsveditor(Context& c)
{
    auto* command = c.form.findChild<QAction*>(QStringLiteral("ToolButton33"));
    if (!command) return fail("no CSV editor command"), nullptr;
    command->trigger();
    // Looked up by type among the main window's children straight after the trigger, so the
    // command has to create and show the editor before it returns.
    auto* editor = c.form.findChild<exporting::TForm78*>();
    if (!editor || !editor->isVisible()) return fail("the CSV editor did not open"), nullptr;
    QByteArray table;
    // One cell a row, "key 1" to "key 200", each ended by CRLF.
    for (int row = 1; row <= 200; ++row) table += "key " + QByteArray::number(row) + "\r\n";
    const QString path = c.home + QStringLiteral("table.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size())
        return fail("the table was not written"), nullptr;
    // QFile buffers its writes: closing puts the rows on disk before loadcsv() reads them by path.
    file.close();
    if (!editor->loadcsv(path)) return fail("the table did not load"), nullptr;
    return editor;
}

// The click is made directly, not posted, so running() can be asked as soon as the handler
// returns.
bool startpictures(Context& c)
{
    exporting::TForm78* editor = opencsveditor(c);
    if (!editor) return false;
    Ui::TForm78& ui = *editor->ui;
    ui.ToolButton6->click(); // the picture panel
    ui.SpinEdit3->setValue(1);
    ui.SpinEdit4->setValue(2);
    ui.Edit1->setText(c.home + QStringLiteral("images/"));
    // Checked first because a click on a disabled button starts nothing, and the message would
    // then blame the run.
    if (!ui.Button4->isEnabled()) return fail("the picture button is off");
    QTest::mouseClick(ui.Button4, Qt::LeftButton);
    return editor->running() || fail("the picture run did not start");
}

bool startscript(Context& c)
{
    exporting::TForm78* editor = opencsveditor(c);
    if (!editor) return false;
    Ui::TForm78& ui = *editor->ui;
    ui.ToolButton14->click(); // the script panel
    ui.Edit3->setText(c.server + QStringLiteral("/script"));
    ui.SpinEdit15->setValue(1);
    if (!ui.Button16->isEnabled()) return fail("the script button is off");
    QTest::mouseClick(ui.Button16, Qt::LeftButton);
    return editor->running() || fail("the script run did not start");
}

// The constant exists only so that its initializer makes the call; nothing reads it.
[[maybe_unused]] const int exportoperations = registeroperations({
    {"csv-pictures", startpictures},
    {"csv-script", startscript},
});

} // namespace

} // namespace hv::test::windowwork
