// The program's file dialogs: Qt's own dialog shows sizes, folder types and dates through the
// default locale (Russian), not the system locale Qt's model would use, and its file types in
// Russian.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/file_dialogs.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

TEST(FileDialogs, SizesFolderTypesAndDatesAreRussian)
{
    hv::test::TempDir dir;
    dir.write(QStringLiteral("notes.txt"), QByteArray(148, 'x'));
    dir.write(QStringLiteral("picture.jpg"), QByteArray(150000, 'x'));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("подпапка")));
    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    hv::widgets::russiancolumns(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    QAbstractItemModel* model = view->model();
    // The folder is read on a thread of the model's own.
    ASSERT_TRUE(hv::test::waituntil([&] { return model->rowCount(view->rootIndex()) == 3; }));
    QMap<QString, QStringList> rows;
    for (int row = 0; row < 3; ++row) {
        QStringList columns;
        for (int column = 0; column < 4; ++column)
            columns << model->index(row, column, view->rootIndex()).data().toString();
        rows[columns[0]] = columns;
    }
    ASSERT_TRUE(rows.contains(QStringLiteral("notes.txt")));
    ASSERT_TRUE(rows.contains(QStringLiteral("подпапка")));
    EXPECT_EQ(rows[QStringLiteral("notes.txt")][1], QStringLiteral("148 байт"));
    // The units in Russian letters, as the bus reads them to a screen reader too.
    EXPECT_EQ(rows[QStringLiteral("picture.jpg")][1], QStringLiteral("146,48 КБ"));
    EXPECT_EQ(rows[QStringLiteral("подпапка")][2], QStringLiteral("Папка"));
    const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d$"));
    for (const QStringList& columns : rows)
        EXPECT_TRUE(date.match(columns[3]).hasMatch()) << columns[3].toStdString();
    dialog.close();
}

// What the dialog offers under "file type", as a reader says it: the names the program gives,
// and where a command gives none, Qt's own "all files" in Russian. The dialog is read while it is
// open and then cancelled.
TEST(FileDialogs, TheFileTypesReadInRussian)
{
    hv::test::TempDir dir;
    const struct {
        QString filter;
        QStringList offered;
    } rows[] = {
        {QString(), {QStringLiteral("Все файлы (*)")}},
        {QStringLiteral("txt файлы (*.txt);;все файлы (*)"),
         {QStringLiteral("txt файлы (*.txt)"), QStringLiteral("все файлы (*)")}},
        {QStringLiteral("Файл проекта программы (hvp) (*.hvp)"),
         {QStringLiteral("Файл проекта программы (hvp) (*.hvp)")}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.filter.toStdString());
        QStringList offered;
        bool read = false;
        QTimer reader;
        reader.setInterval(20);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i) offered << types->itemText(i);
                QAccessibleInterface* said = QAccessible::queryAccessibleInterface(types);
                EXPECT_TRUE(said && said->text(QAccessible::Name) == offered.value(0));
            }
            read = true;
            dialog->reject();
        });
        reader.start();
        EXPECT_TRUE(hv::widgets::openfilename(nullptr, QString(), dir.path(), r.filter).isEmpty());
        reader.stop();
        EXPECT_TRUE(read) << "the dialog was never read";
        EXPECT_EQ(offered, r.offered);
    }
}

// For a look at the dialog on a real display: with HV_SCREENSHOT_DIR set, the program's open
// dialog over a folder with a file and a folder, as the screen shows it.
TEST(FileDialogs, ScreenshotWhenAsked)
{
    const QString shots = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    hv::test::TempDir dir;
    dir.write(QStringLiteral("статья.htm"), QByteArray(150000, 'x'));
    dir.write(QStringLiteral("notes.txt"), QByteArray(148, 'x'));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("подпапка")));
    QFileDialog dialog(nullptr, QStringLiteral("Открыть"), dir.path(),
                       QStringLiteral("все файлы (*);;htm и html файлы (*.htm *.html)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    hv::widgets::russiancolumns(dialog);
    dialog.resize(900, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(
        hv::test::waituntil([&] { return view->model()->rowCount(view->rootIndex()) == 3; }));
    QTest::qWait(300);
    const QPixmap shot = QGuiApplication::platformName() == u"offscreen"
                             ? dialog.grab()
                             : QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(shots + QStringLiteral("/file_dialog.png")));
}
