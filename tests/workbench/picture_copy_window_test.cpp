// Copying the project's pictures into a folder, opened from the project picture window over the
// workbench window offscreen: the copy run, files already in the folder, new folders through the
// prompt, and the entries going back to the project.

#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_picture_copy_window.h"
#include "widgets/folder_tree.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_window.h"
#include "workbench_fixture.h"

#include <QDir>
#include <QStringListModel>
#include <QTest>

namespace {

using namespace hv;
using hv::test::waituntil;
using hv::test::WorkbenchFixture;

using hv::test::u;

// Holds a second temporary folder as the copy target beside the fixture's docs, which has the
// source pictures, and wraps the steps the tests repeat: open the window from the picture window,
// copy, read the messages. ASSERT_TRUE inside open() and copy() leaves only the helper, so a test
// goes on after a failure there.
class PictureCopyWindow : public WorkbenchFixture {
protected:
    hv::test::TempDir target;

    workbench::TForm30& form() { return window->picturewindow().copywindow(); }
    Ui::TForm30& cui() { return *form().ui; }
    void open()
    {
        window->picturewindow().Button6Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }
    // QDir gives the path without a trailing slash, so that a single slash can be put before a
    // file name and the result compared with entries and tree paths as plain strings.
    QString targetfolder() const { return QDir(target.path()).path(); }
    // Waiting for copying() to turn false lets the checks that follow see the finished state. It
    // also holds when the click is refused with a message and nothing is copied.
    void copy()
    {
        QTest::mouseClick(cui().Button1, Qt::LeftButton);
        ASSERT_TRUE(waituntil([&] { return !form().copying(); }));
    }
    // Returns the texts since the last messages.clear(), so a test with several copies clears
    // between them to compare one message at a time.
    QStringList done() const { return messages.texts(QStringLiteral("message")); }
};

TEST_F(PictureCopyWindow, CopiesSelectedPicturesAndNeverSwapsOneForAnother)
{
    const QString a = docs.write(QStringLiteral("a.jpg"), "picture a");
    const QString b = docs.write(QStringLiteral("b.jpg"), "picture b");
    const QString c = docs.write(QStringLiteral("c.jpg"), "picture c");
    const QString d = docs.write(QStringLiteral("d.jpg"), "picture d");
    // In the target already: the same b, and a different picture called c.
    target.write(QStringLiteral("b.jpg"), "picture b");
    target.write(QStringLiteral("c.jpg"), "something else");
    project.setpicturelist({a, b, c, d});
    open();
    EXPECT_EQ(form().windowTitle(), u(u" Копирование изображений проекта в новую папку"));
    EXPECT_TRUE(cui().ListBox1->selectionModel()->selectedRows().isEmpty());
    ASSERT_TRUE(form().tree().selectfolder(targetfolder()));
    QItemSelectionModel* selection = cui().ListBox1->selectionModel();
    for (int r : {0, 1, 2})
        selection->select(cui().ListBox1->model()->index(r, 0), QItemSelectionModel::Select);
    copy();
    // Three rows were selected: a is copied, b counts as copied because the target already has the
    // same bytes, and c is refused because its name is taken by other content. That gives 2 of 3;
    // d is in neither number.
    EXPECT_EQ(done(),
              QStringList{u(u"Копирование завершено!\n\rУдалось скопировать 2 файлов из 3.")});
    EXPECT_EQ(target.read(QStringLiteral("a.jpg")), QByteArray("picture a"));
    EXPECT_EQ(target.read(QStringLiteral("c.jpg")), QByteArray("something else"));
    EXPECT_FALSE(target.exists(QStringLiteral("d.jpg")));
    const QString t = targetfolder() + u'/';
    // Entries follow the pictures that are in the target: a and b now point there, while c keeps
    // its source path, since the c.jpg in the target is another picture.
    EXPECT_EQ(form().entries(),
              QStringList({t + QStringLiteral("a.jpg"), t + QStringLiteral("b.jpg"), c, d}));
    EXPECT_TRUE(form().statustext().isEmpty());
    EXPECT_TRUE(cui().Button2->isEnabled());
    EXPECT_TRUE(cui().ListBox1->isEnabled());
    // Nothing reaches the project before the window closes.
    EXPECT_EQ(project.picturelist(), QStringList({a, b, c, d}));
    QTest::mouseClick(cui().Button2, Qt::LeftButton);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(project.picturelist(),
              QStringList({t + QStringLiteral("a.jpg"), t + QStringLiteral("b.jpg"), c, d}));
}

TEST_F(PictureCopyWindow, IntoThePicturesOwnFolderAndWithNothingSelected)
{
    const QString a = docs.write(QStringLiteral("a.jpg"), "picture a");
    project.setpicturelist({a});
    open();
    // No row is selected, so the run ends with 0 of 0 instead of treating an empty selection as
    // the whole list.
    copy();
    EXPECT_EQ(done(),
              QStringList{u(u"Копирование завершено!\n\rУдалось скопировать 0 файлов из 0.")});
    messages.clear();
    ASSERT_TRUE(form().tree().selectfolder(QDir(docs.path()).path()));
    QTest::mouseClick(cui().Button4, Qt::LeftButton);
    copy();
    EXPECT_EQ(done(),
              QStringList{u(u"Копирование завершено!\n\rУдалось скопировать 1 файлов из 1.")});
    // Source and target are the same file here: it counts as copied, and its bytes must survive a
    // copy onto itself.
    EXPECT_EQ(docs.read(QStringLiteral("a.jpg")), QByteArray("picture a"));
    // Closed by Esc, the same entries go back.
    QTest::keyClick(&form(), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(project.picturelist(), QStringList{a});
}

// The target folder chosen in the tree by the keys is the one the pictures go to.
TEST_F(PictureCopyWindow, TheKeyboardChoosesTheTargetFolder)
{
    const QString a = docs.write(QStringLiteral("a.jpg"), "picture a");
    ASSERT_TRUE(QDir().mkpath(target.file(QStringLiteral("inner"))));
    project.setpicturelist({a});
    open();
    widgets::FolderTree& tree = form().tree();
    ASSERT_TRUE(tree.selectfolder(targetfolder()));
    tree.setFocus();
    ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }));
    tree.expand(tree.folderindex(targetfolder()));
    // The rows below an expanded folder can arrive later through the event loop; Down pressed
    // before inner is there would not land on it.
    ASSERT_TRUE(
        waituntil([&] { return tree.model()->rowCount(tree.folderindex(targetfolder())) == 1; }));
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.currentpath(), targetfolder() + QStringLiteral("/inner"));
    QTest::mouseClick(cui().Button4, Qt::LeftButton);
    copy();
    EXPECT_EQ(target.read(QStringLiteral("inner/a.jpg")), QByteArray("picture a"));
    EXPECT_EQ(project.picturelist(), QStringList{a}) << "until the window closes";
    form().close();
    EXPECT_EQ(project.picturelist(), QStringList{target.file(QStringLiteral("inner/a.jpg"))});
}

TEST_F(PictureCopyWindow, NewFoldersStayInsideTheChosenFolder)
{
    open();
    ASSERT_TRUE(form().tree().selectfolder(targetfolder()));
    host.foldername = QStringLiteral("new");
    QTest::mouseClick(cui().Button3, Qt::LeftButton);
    // The prompt is shown through host, which answers with foldername at once, so the folder
    // exists when the click returns.
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("TForm11")});
    EXPECT_TRUE(QFileInfo(target.file(QStringLiteral("new"))).isDir());
    EXPECT_EQ(form().tree().currentpath(), targetfolder() + QStringLiteral("/new"));
    EXPECT_TRUE(done().isEmpty());
    // A folder of that name already there is chosen.
    ASSERT_TRUE(form().tree().selectfolder(targetfolder()));
    // The parent was selected again above; from new the same name would be made one level deeper,
    // as new/new.
    QTest::mouseClick(cui().Button3, Qt::LeftButton);
    EXPECT_EQ(form().tree().currentpath(), targetfolder() + QStringLiteral("/new"));
    EXPECT_TRUE(done().isEmpty());

    // Names that would leave the folder, and an empty one, are refused.
    for (const QString& name : {QString(), QStringLiteral("a/b"), QStringLiteral(".."),
                                QStringLiteral("."), QStringLiteral("a\\b")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(form().tree().selectfolder(targetfolder()));
        messages.clear();
        host.foldername = name;
        QTest::mouseClick(cui().Button3, Qt::LeftButton);
        EXPECT_EQ(done(), QStringList{u(u"Не удалось создать директорию!")});
        EXPECT_EQ(form().tree().currentpath(), targetfolder());
    }
    // For a/b the outer a must not be left behind either, and the listing also catches a folder
    // named a\b, a legal name on Unix.
    EXPECT_FALSE(QFileInfo::exists(target.file(QStringLiteral("a"))));
    EXPECT_EQ(QDir(targetfolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("new")});
    // A cancelled prompt makes nothing and says nothing.
    messages.clear();
    // An unset name stands for a cancelled prompt, unlike the empty string above, which is a
    // confirmed answer and gets the message.
    host.foldername.reset();
    QTest::mouseClick(cui().Button3, Qt::LeftButton);
    EXPECT_TRUE(done().isEmpty());
    EXPECT_EQ(form().tree().currentpath(), targetfolder());
    form().close();
}

// The chosen folder leaves the disk (the tree does not follow the disk): the tree highlights no
// folder, and a copy says that the folder is gone instead of copying nothing without a word.
TEST_F(PictureCopyWindow, ACopyIntoAChosenFolderGoneFromTheDiskSaysSoAndCopiesNothing)
{
    const QString a = docs.write(QStringLiteral("a.jpg"), "picture a");
    const QString gone = target.file(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(gone));
    project.setpicturelist({a});
    open();
    widgets::FolderTree& tree = form().tree();
    ASSERT_TRUE(tree.selectfolder(gone));
    // A valid index first makes the later empty selection a real change rather than a tree that
    // had not reached the folder yet.
    ASSERT_TRUE(waituntil([&] { return tree.currentIndex().isValid(); }));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_TRUE(waituntil([&] { return tree.selectionModel()->selectedIndexes().isEmpty(); }));
    EXPECT_FALSE(tree.currentIndex().isValid());
    EXPECT_EQ(tree.currentpath(), QString());
    // The picture is selected so that the copy has something to do and the missing folder is the
    // sole reason it stops.
    QTest::mouseClick(cui().Button4, Qt::LeftButton);
    copy();
    EXPECT_EQ(done(), QStringList{u(u"Выбранной дериктории не существует. Пожалуйста, выберите "
                                    u"правильную директорию для копирования изображений.")});
    EXPECT_EQ(form().entries(), QStringList{a});
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(cui().Button1->isEnabled());
    form().close();
    EXPECT_EQ(project.picturelist(), QStringList{a});
}

} // namespace
