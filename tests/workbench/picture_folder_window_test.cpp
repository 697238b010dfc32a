// Adding pictures from folders, opened from the project picture window over the workbench
// window offscreen: the search, the type boxes, the adding run with its progress and stop, and
// the working list going back to the project on close.

#include "support/shuffled_folder.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_picture_folder_window.h"
#include "widgets/folder_tree.h"
#include "widgets/thumbnail_list.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

namespace {

using namespace hv;
using hv::test::waituntil;
using hv::test::WorkbenchFixture;

using hv::test::u;

// Builds a small folder of pictures and makes it the remembered one, then opens the adding window
// from the picture window and drives it with key and mouse events. A change in the tree or the
// boxes starts a search, so the tests wait until the window is idle before they read the found
// list. Pictures that are added go into the window's own working list, and the project's list is
// compared before and after closing to show when they are handed over.
class PictureFolderWindow : public WorkbenchFixture {
protected:
    hv::test::TempDir pics;
    QString folder;

    void SetUp() override
    {
        // The base fixture is set up first because the last line here already uses its window.
        WorkbenchFixture::SetUp();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        ASSERT_TRUE(image.save(pics.file(QStringLiteral("a.jpg"))));
        ASSERT_TRUE(image.save(pics.file(QStringLiteral("b.png"))));
        // The type test goes by name; this one is not a picture inside.
        pics.write(QStringLiteral("c.gif"), "GIF89a");
        pics.write(QStringLiteral("notes.txt"), "x");
        ASSERT_TRUE(QDir().mkpath(pics.file(QStringLiteral("sub"))));
        ASSERT_TRUE(image.save(pics.file(QStringLiteral("sub/d.png"))));
        // Passing the path through QDir drops a trailing slash, so the tests can compare it with
        // the tree's current path and join names to it with one '/'.
        folder = QDir(pics.path()).path();
        window->last_folder_addimages = folder;
    }
    workbench::TForm22& form() { return window->picturewindow().folderwindow(); }
    Ui::TForm22& fui() { return *form().ui; }
    widgets::ThumbnailList& found() { return form().foundlist(); }

    // Opened from the picture window with the project's list; the first search done.
    void open()
    {
        window->picturewindow().Button4Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        // Both conditions are needed: while Timer2 is still pending the first search has not
        // begun, so working() alone could report idle too early.
        ASSERT_TRUE(waituntil([&] { return !form().Timer2.isActive() && !form().working(); }));
    }
    void waitidle()
    {
        // Returns at once if nothing is running, so the step before it must already have started
        // its work. A timeout is fatal for this helper alone; the calling test goes on.
        ASSERT_TRUE(waituntil([&] { return !form().working(); }));
    }
    QStringList foundnames()
    {
        // Sorts a copy, so a test that uses it checks which pictures were found and not their
        // order. The entries are bare names for a single folder and full paths when subfolders are
        // included.
        QStringList names = found().entrylist();
        names.sort();
        return names;
    }
};

TEST_F(PictureFolderWindow, TheRememberedFolderIsSearchedAndEverythingSelected)
{
    // A picture already in the project makes the starting state visible: it opens the working list
    // and counts in the total, but not as added.
    project.setpicturelist({QStringLiteral("/p/old.jpg")});
    open();
    EXPECT_EQ(form().windowTitle(), u(u" Добавление изображений в проект"));
    EXPECT_EQ(form().tree().currentpath(), folder);
    EXPECT_EQ(foundnames(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.png"),
                                         QStringLiteral("c.gif")}));
    // Three of the four files in the top folder match: notes.txt is left out by its extension,
    // while c.gif counts although its content is no real picture.
    EXPECT_EQ(found().selectedrows().size(), 3);
    EXPECT_EQ(fui().Label1->text(), u(u"документов к добавлению: 3"));
    // The entry is a bare name here, and path() puts the searched folder in front of it.
    EXPECT_EQ(found().path(0), folder + u'/' + found().entrylist()[0]);
    EXPECT_EQ(form().workinglist(), QStringList{QStringLiteral("/p/old.jpg")});
    EXPECT_EQ(form().statuspanel(0), u(u" всего документов: 1"));
    EXPECT_EQ(form().statuspanel(1), u(u" добавлено: 0"));
    EXPECT_TRUE(form().statuspanel(2).isEmpty());

    // Subfolders: full paths, the subfolder's picture too.
    QTest::mouseClick(fui().CheckBox1, Qt::LeftButton);
    waitidle();
    EXPECT_EQ(
        foundnames(),
        QStringList({folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.png"),
                     folder + QStringLiteral("/c.gif"), folder + QStringLiteral("/sub/d.png")}));
    // With subfolders the entry is already a full path, so path() must return it without adding
    // the folder again.
    EXPECT_EQ(found().path(0), found().entrylist()[0]);
    // Back to the single folder, so that the type boxes below are tested on bare names.
    QTest::mouseClick(fui().CheckBox1, Qt::LeftButton);
    waitidle();

    // The type boxes; all off leave nothing to add.
    QTest::mouseClick(fui().CheckBox3, Qt::LeftButton);
    waitidle();
    // Switching off CheckBox3 takes b.png away and leaves the other two types, which the next two
    // clicks remove.
    EXPECT_EQ(foundnames(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("c.gif")}));
    QTest::mouseClick(fui().checkbox2, Qt::LeftButton);
    waitidle();
    QTest::mouseClick(fui().CheckBox4, Qt::LeftButton);
    waitidle();
    EXPECT_TRUE(found().entrylist().isEmpty());
    QTest::mouseClick(fui().Button2, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Нечего добавлять! Выбранная директория не содержит нужных "
                            u"файлов.\n\rПожалуйста выберите директорию из списка.")});
    // Nothing selected.
    for (QCheckBox* box : {fui().checkbox2, fui().CheckBox3, fui().CheckBox4}) {
        // Switching the types back on refills the list, which is needed to reach the second
        // message: an empty list is reported before a missing selection. The wait lets one search
        // end before the next box starts another.
        QTest::mouseClick(box, Qt::LeftButton);
        waitidle();
    }
    // A finished search selects what it found, so the selection has to be removed by hand.
    found().clearSelection();
    messages.clear();
    QTest::mouseClick(fui().Button2, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Необходимо выделить хотя бы один файл из списка!")});
    form().close();
    EXPECT_EQ(window->last_folder_addimages, folder);
}

// A folder chosen in the tree by the keys is searched as a click would: the arrows, typing its
// name, Enter on the current folder; the type boxes follow a change made without a click.
TEST_F(PictureFolderWindow, TheKeyboardChoosesTheFolderAndTheBoxesFollowTheirState)
{
    open();
    widgets::FolderTree& tree = form().tree();
    ASSERT_EQ(tree.currentpath(), folder);
    tree.setFocus();
    ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }));
    tree.expand(tree.folderindex(folder));
    // The tree fills in its subfolders after the expand call has returned. Without the wait, Down
    // could find no child row to move to. One row is expected because "sub" is the single
    // subfolder and files are not shown.
    ASSERT_TRUE(waituntil([&] { return tree.model()->rowCount(tree.folderindex(folder)) == 1; }));
    const QString sub = folder + QStringLiteral("/sub");
    QTest::keyClick(&tree, Qt::Key_Down);
    waitidle();
    EXPECT_EQ(tree.currentpath(), sub);
    EXPECT_EQ(foundnames(), QStringList{QStringLiteral("d.png")});
    // The remembered folder follows the choice in the tree straight away, without waiting for the
    // window to close.
    EXPECT_EQ(window->last_folder_addimages, sub);
    QTest::keyClick(&tree, Qt::Key_Up);
    waitidle();
    EXPECT_EQ(foundnames(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.png"),
                                         QStringLiteral("c.gif")}));
    // Typing the folder's name goes to it.
    QTest::keyClicks(&tree, QStringLiteral("sub"));
    waitidle();
    EXPECT_EQ(tree.currentpath(), sub);
    EXPECT_EQ(foundnames(), QStringList{QStringLiteral("d.png")});
    // Enter searches the current folder again, and keeps the window open.
    found().clearSelection();
    QTest::keyClick(&tree, Qt::Key_Return);
    waitidle();
    // The picture names would be the same without a new search. The cleared selection coming back
    // is what proves that Enter ran one.
    EXPECT_EQ(found().selectedrows().size(), 1);
    EXPECT_TRUE(form().isVisible());

    // "png" off without a click.
    fui().CheckBox3->setChecked(false);
    waitidle();
    // The folder "sub" holds a single png, so nothing is left. Including subfolders below does not
    // bring it back, as the type is still off.
    EXPECT_TRUE(found().entrylist().isEmpty());
    fui().CheckBox1->setChecked(true);
    waitidle();
    EXPECT_TRUE(found().entrylist().isEmpty()) << "no subfolder below sub";
    form().close();
}

// Pictures made in shuffled order are found in name order, as the Windows file system gives a
// folder, with and without the subfolders, and go into the working list so.
TEST_F(PictureFolderWindow, AFolderMadeInShuffledOrderIsListedInNameOrder)
{
    hv::test::TempDir shuffled;
    // The returned paths are relative to the folder and in the expected order, those in subfolders
    // included. toplevel() reduces them to the entries of the folder itself.
    const QStringList inorder = hv::test::makeshuffledfolder(shuffled, QStringLiteral(".jpg"));
    const QString root = QDir(shuffled.path()).path();
    // Set before opening, since the first search runs on the remembered folder.
    window->last_folder_addimages = root;
    open();
    // Compared unsorted, unlike foundnames(), because the order is what is tested here.
    EXPECT_EQ(found().entrylist(), hv::test::toplevel(inorder));

    QTest::mouseClick(fui().CheckBox1, Qt::LeftButton);
    waitidle();
    QStringList paths;
    for (const QString& p : inorder) paths << root + u'/' + p;
    EXPECT_EQ(found().entrylist(), paths);
    QTest::mouseClick(fui().Button2, Qt::LeftButton);
    waitidle();
    // The search left everything selected, so one click adds the whole list, in the order shown.
    EXPECT_EQ(form().workinglist(), paths);
    form().close();
    EXPECT_EQ(project.picturelist(), paths);
}

TEST_F(PictureFolderWindow, AddingTwiceGivesTwoEntriesWithProgressAndCloseWritesThemBack)
{
    project.setpicturelist({QStringLiteral("/p/old.jpg")});
    open();
    QStringList progress;
    QObject::connect(&form(), &workbench::TForm22::progressshown, &form(),
                     [&](const QString& text) { progress << text; });
    QTest::mouseClick(fui().Button2, Qt::LeftButton);
    waitidle();
    // One report per picture, rounded to the nearest percent: 1 of 3 gives 33, 2 of 3 gives 67 and
    // 3 of 3 gives 100.
    EXPECT_EQ(progress,
              QStringList({u(u"выполнено: 33%"), u(u"выполнено: 67%"), u(u"выполнено: 100%")}));
    // Again with one picture selected, by Enter in the list.
    found().clearSelection();
    // Selects just the first row, so the second run adds a single picture that the first run has
    // already added.
    found().selectionModel()->select(found().model()->index(0, 0), QItemSelectionModel::Select);
    found().setFocus();
    QTest::keyClick(&found(), Qt::Key_Return);
    waitidle();
    const QString first = folder + u'/' + found().entrylist()[0];
    // One old entry, three from the first run and one from the second make 5. The added count
    // leaves out the old one and sums both runs, so it is 4. A duplicate is kept as an entry of
    // its own.
    EXPECT_EQ(form().workinglist().size(), 5);
    EXPECT_EQ(form().workinglist().count(first), 2);
    EXPECT_EQ(form().statuspanel(0), u(u" всего документов: 5"));
    EXPECT_EQ(form().statuspanel(1), u(u" добавлено: 4"));
    EXPECT_TRUE(form().statuspanel(2).isEmpty());
    // Nothing reaches the project before the window closes.
    EXPECT_EQ(project.picturelist().size(), 1);
    QTest::keyClick(&form(), Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(project.picturelist().size(), 5);
    EXPECT_EQ(project.picturelist().count(first), 2);
}

TEST_F(PictureFolderWindow, AStopKeepsWhatWasAddedAndTheWindowReturnsIdle)
{
    open();
    // The handler runs inside the adding run, after the first picture. It checks the controls as
    // they are during the run and then presses the stop button, so the stop arrives at a known
    // point.
    QObject::connect(&form(), &workbench::TForm22::progressshown, &form(), [&] {
        EXPECT_TRUE(fui().Button3->isEnabled());
        EXPECT_FALSE(fui().Button2->isEnabled());
        EXPECT_FALSE(form().tree().isEnabled());
        QTest::mouseClick(fui().Button3, Qt::LeftButton);
    });
    QTest::mouseClick(fui().Button2, Qt::LeftButton);
    waitidle();
    // The project had no pictures, so the single entry is the one added before the stop; the other
    // two selected pictures are not added.
    EXPECT_EQ(form().workinglist().size(), 1);
    EXPECT_EQ(form().addimages_added_count, 1);
    EXPECT_FALSE(fui().Button3->isEnabled());
    EXPECT_TRUE(fui().Button2->isEnabled());
    EXPECT_TRUE(fui().ListBox1->isEnabled());
    EXPECT_TRUE(form().tree().isEnabled());
}

TEST_F(PictureFolderWindow, EmptyingAndDeletingInTheWorkingList)
{
    const QStringList before{QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg"),
                             QStringLiteral("/p/3.jpg")};
    project.setpicturelist(before);
    // Closing without a change leaves the entries; the records are dropped all the same.
    open();
    form().close();
    EXPECT_EQ(project.picturelist(), before);

    open();
    // Row 1 is "/p/2.jpg", so deleting it must leave the first and third entries in their order.
    fui().ListBox2->selectionModel()->select(fui().ListBox2->model()->index(1, 0),
                                             QItemSelectionModel::Select);
    fui().ListBox2->setFocus();
    QTest::keyClick(fui().ListBox2, Qt::Key_Delete);
    EXPECT_EQ(form().workinglist(), QStringList({before[0], before[2]}));
    EXPECT_EQ(form().statuspanel(0), u(u" всего документов: 2"));
    EXPECT_EQ(project.picturelist(), before);
    QTest::mouseClick(fui().Button4, Qt::LeftButton);
    EXPECT_TRUE(form().workinglist().isEmpty());
    EXPECT_EQ(project.picturelist(), before);
    form().close();
    // An emptied working list is written back like any other change, so the project ends up with
    // no pictures.
    EXPECT_TRUE(project.picturelist().isEmpty());
}

TEST_F(PictureFolderWindow, OpeningPictures)
{
    project.setpicturelist({QStringLiteral("/p/1.jpg")});
    open();
    const QModelIndex first = found().model()->index(0, 0);
    // The row has to be in view, or its rectangle could lie outside the viewport and the clicks
    // would miss it.
    found().scrollTo(first);
    const QPoint at = found().visualRect(first).center();
    // Item views take mouse input on their viewport, and visualRect() gives coordinates in it.
    QTest::mouseClick(found().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(found().viewport(), Qt::LeftButton, {}, at);
    const QModelIndex project0 = fui().ListBox2->model()->index(0, 0);
    const QPoint at2 = fui().ListBox2->visualRect(project0).center();
    QTest::mouseClick(fui().ListBox2->viewport(), Qt::LeftButton, {}, at2);
    QTest::mouseDClick(fui().ListBox2->viewport(), Qt::LeftButton, {}, at2);
    // The found entry is a bare name but is opened by its full path. The project's entry is passed
    // on as it stands, although no such file was made.
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList({folder + u'/' + found().entrylist()[0], QStringLiteral("/p/1.jpg")}));
    form().close();
}

} // namespace
