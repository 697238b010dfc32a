// The project picture window over the workbench window offscreen: picture tags into the real
// editor, the checks, the menu, the openers, and the records following the project list.

#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_bulk_window.h"
#include "ui_picture_copy_window.h"
#include "ui_picture_window.h"
#include "widgets/folder_tree.h"
#include "widgets/thumbnail_list.h"
#include "workbench/bulk_window.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench_fixture.h"

#include <QDir>
#include <QMenu>
#include <QTest>

namespace {

using namespace hv;
using documents::ChangedState;
using hv::test::waituntil;
using hv::test::WorkbenchFixture;

using hv::test::u;

// Drives the picture window over a real workbench window, project and settings store. Options
// reach the tags through the store, pictures come from the project's list, and the result is read
// back from the editor. A test opens a document first if it wants to insert, then sets the list,
// shows the window and selects rows. Messages and shell calls are recorded by the base fixture, so
// the tests read them as text.
class PictureWindow : public WorkbenchFixture {
protected:
    workbench::TForm26& pictures() { return window->picturewindow(); }
    Ui::TForm26& pui() { return *pictures().ui; }
    widgets::ThumbnailList& list() { return pictures().list(); }

    // A document open in the editor, its text emptied.
    int opendocument()
    {
        // The returned index is what the project uses to give or set the document's state.
        const int a = add(QStringLiteral("a.htm"), "");
        click(a);
        return a;
    }
    void show()
    {
        window->showpicturewindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pictures()));
    }
    void selectrows(const std::vector<int>& rows)
    {
        // Clears first, because the Select flag adds rows to whatever is already selected and the
        // window may open with a selection.
        list().clearSelection();
        for (int r : rows)
            list().selectionModel()->select(list().model()->index(r, 0),
                                            QItemSelectionModel::Select);
    }
    QString picture(const QString& name, int w = 120, int h = 60)
    {
        // The size matters to the tests on records: a width of 120 shows that the file itself has
        // been read, while -1 stands for a record not read yet.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        const QString path = docs.file(name);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(PictureWindow, TagsForTheSelectedPicturesGoIntoTheEditor)
{
    using Set = std::function<void(project::SettingsStore&)>;
    // A case names only the options that differ from the defaults restored at the start of the
    // loop. The text is what the editor must hold afterwards, with line breaks as plain line
    // feeds.
    struct Case {
        const char* what;
        Set options;
        QStringList pictures;
        std::vector<int> rows;
        QString text;
    };
    const auto on = [](std::initializer_list<const char16_t*> keys) {
        // The keys are copied because the array behind an initializer list is gone once this call
        // returns, while the returned function runs later. The pointers stay valid, as they point
        // to string literals.
        std::vector<const char16_t*> k(keys);
        return [k](project::SettingsStore& s) {
            for (const char16_t* key : k) {
                // Radio buttons and check boxes are stored in different ways, so the store is
                // asked which kind a key is. This lets one list of keys mix both.
                if (s.isbutton(key))
                    s.checkbutton(key);
                else
                    s.setflag(key, true);
            }
        };
    };
    const QString a = QStringLiteral("/pics/a.jpg");
    const std::vector<Case> cases = {
        {"all options off", on({}), {a}, {0}, QStringLiteral("<img src=\"file:///pics/a.jpg\" >")},
        {"prefix",
         on({u"TForm26.CheckBox3"}),
         {a},
         {0},
         QStringLiteral("<img src=\"images/a.jpg\" >")},
        {"margins with empty fields",
         [](project::SettingsStore& s) {
             // Empty margin fields still give a style attribute, but with nothing in it. A field
             // holding "0" gives a part such as "margin-left: 0px; ", as the next case shows.
             s.setflag(u"TForm26.CheckBox2", true);
             for (const char16_t* k :
                  {u"TForm26.Edit1", u"TForm26.Edit2", u"TForm26.Edit3", u"TForm26.Edit4"})
                 s.settext(k, QString());
         },
         {a},
         {0},
         QStringLiteral("<img src=\"file:///pics/a.jpg\" style=\"\" >")},
        {"margins and a free attribute",
         on({u"TForm26.CheckBox2", u"TForm26.CheckBox4"}),
         {a},
         {0},
         QStringLiteral("<img src=\"file:///pics/a.jpg\" style=\"margin-left: 0px; margin-right: "
                        "0px; margin-top: 0px; margin-bottom: 0px; \" title=\"\">")},
        {"wrap on the right",
         on({u"TForm26.CheckBox1", u"TForm26.RadioButton2"}),
         {a},
         {0},
         QStringLiteral("<img src=\"file:///pics/a.jpg\" align=\"right\" >")},
        {"centred with code around",
         on({u"TForm26.CheckBox1", u"TForm26.RadioButton3", u"TForm26.CheckBox5"}),
         {a},
         {0},
         QStringLiteral("<p><center><table><tr><td><p><img src=\"file:///pics/a.jpg\" "
                        "></p></td></tr></table></center></p>")},
        {"three pictures back to back",
         on({}),
         {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg"), QStringLiteral("/p/3.jpg"),
          QStringLiteral("/p/4.jpg")},
         {0, 2, 3},
         QStringLiteral("<img src=\"file:///p/1.jpg\" ><img src=\"file:///p/3.jpg\" ><img "
                        "src=\"file:///p/4.jpg\" >")},
        {"each on a new line",
         on({u"TForm26.CheckBox6"}),
         {QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")},
         {0, 1},
         QStringLiteral("\n<img src=\"file:///p/1.jpg\" >\n<img src=\"file:///p/2.jpg\" >")},
    };
    // One document serves the whole table; its text and state are reset for each case.
    const int doc = opendocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store keeps its values from one case to the next, so the options are put back first.
        // Otherwise a case would inherit, for example, the prefix of the one before it.
        for (const char16_t* k : {u"TForm26.CheckBox1", u"TForm26.CheckBox2", u"TForm26.CheckBox3",
                                  u"TForm26.CheckBox4", u"TForm26.CheckBox5", u"TForm26.CheckBox6"})
            store.setflag(k, false);
        store.checkbutton(u"TForm26.RadioButton1");
        for (const char16_t* k :
             {u"TForm26.Edit1", u"TForm26.Edit2", u"TForm26.Edit3", u"TForm26.Edit4"})
            store.settext(k, QStringLiteral("0"));
        // Runs after the defaults, which would otherwise overwrite what the case sets.
        c.options(store);
        window->editor().settext(QString());
        // Reset after the text is emptied, as that may itself count as a change. The later check
        // for ChangedState then speaks for the insertion alone.
        project.setstate(doc, documents::UnchangedState);
        project.setpicturelist(c.pictures);
        show();
        // The rows need not be neighbours: {0, 2, 3} skips the second picture, and the tags follow
        // the order of the list.
        selectrows(c.rows);
        QTest::mouseClick(pui().Button3, Qt::LeftButton);
        // A successful insertion closes the window. The checks in the next test leave it open.
        EXPECT_FALSE(pictures().isVisible());
        // The editor keeps CR LF units; a lone line feed of the tag stays a line break.
        QString text = editortext();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(project.state(doc), ChangedState);
        EXPECT_TRUE(messages.calls().empty());
    }
}

TEST_F(PictureWindow, ChecksComeInOrderAndKeepTheWindowOpen)
{
    // No pictures: the first message even without a document.
    show();
    // There is neither a picture nor a document here, yet one message is expected, so the check
    // for pictures comes first and ends the attempt.
    QTest::mouseClick(pui().Button3, Qt::LeftButton);
    // No document open.
    project.setpicturelist({QStringLiteral("/p/1.jpg")});
    QTest::mouseClick(pui().Button3, Qt::LeftButton);
    // Nothing selected.
    pictures().close();
    // The picture window is application modal, so it is closed before the workbench behind it is
    // used to open a document.
    opendocument();
    show();
    // With a picture and a document in place, the missing selection is the one thing left to
    // report.
    list().clearSelection();
    QTest::mouseClick(pui().Button3, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList({u(u"Нет ни одного изображения для вставки!\n\rДобавьте изображения в "
                             u"проект."),
                           u(u"Поле с текстом документа неактивно, вставка невозможна!"),
                           u(u"Необходимо выделить хотя бы один элемент из списка!")}));
    EXPECT_TRUE(pictures().isVisible());
    EXPECT_TRUE(editortext().isEmpty());
    // Enter and a double click insert too; Ctrl+A selects every entry.
    project.setpicturelist({QStringLiteral("/p/1.jpg"), QStringLiteral("/p/2.jpg")});
    // The key events are meant for the list, so it takes the focus before Ctrl+A and Enter.
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list().selectedrows(), QList<int>({0, 1}));
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_FALSE(pictures().isVisible());
    EXPECT_TRUE(editortext().contains(QStringLiteral("file:///p/2.jpg")));
}

TEST_F(PictureWindow, MenuCommandsAndDeleting)
{
    const QString one = picture(QStringLiteral("one.png"));
    const QString two = picture(QStringLiteral("two.png"));
    project.setpicturelist({one, two, QStringLiteral("/p/3.jpg")});
    show();
    // Called directly, so that the count in the menu can be checked without a popup on screen.
    pictures().preparemenu();
    EXPECT_EQ(pui().N9->text(), u(u"3 изображений"));
    // Without a focused entry both shell commands report.
    list().setCurrentIndex(QModelIndex());
    pui().N3->trigger();
    pui().N4->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList({u(u"Не удалось открыть изображение!"),
                           u(u"Не удалось открыть проводник системы!")}));
    // The two shell commands act on the current entry. Row 1 is the second picture, and both must
    // receive its path.
    list().setCurrentIndex(list().model()->index(1, 0));
    pui().N3->trigger();
    pui().N4->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")), QStringList{two});
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")), QStringList{two});

    // Once read, the records go with a deletion and with "обновить данные".
    ASSERT_TRUE(waituntil([&] { return list().store().record(1).width != -1; }));
    // Deleting the rows on both sides of the second picture moves it from row 1 to row 0, so a
    // record left at its old row would no longer fit.
    selectrows({0, 2});
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Delete);
    EXPECT_EQ(project.picturelist(), QStringList{two});
    EXPECT_EQ(list().entrylist(), QStringList{two});
    // Checked before events are processed again, so the record is still unread. The wait after it
    // shows that the picture is then read anew.
    EXPECT_EQ(list().store().record(0).width, -1);
    ASSERT_TRUE(waituntil([&] { return list().store().record(0).width != -1; }));
    pui().N8->trigger();
    EXPECT_EQ(list().store().record(0).width, -1);
    selectrows({0});
    // The menu command deletes the selected entries from the project as the Delete key does.
    pui().N6->trigger();
    EXPECT_TRUE(project.picturelist().isEmpty());
}

TEST_F(PictureWindow, TheProjectListDropsRecordsWhenReplacedNotWhenAppended)
{
    const QString one = picture(QStringLiteral("one.png"));
    project.setpicturelist({one});
    show();
    // Waits for the real width, so that a later value of 120 in this row can only mean that the
    // record was kept.
    ASSERT_TRUE(waituntil([&] { return list().store().record(0).width == 120; }));
    project.appendpicture(one);
    EXPECT_EQ(list().entrylist(), QStringList({one, one}));
    // Appending leaves the existing record in place. The new row holds the same path but has a
    // record of its own, which is read separately.
    EXPECT_EQ(list().store().record(0).width, 120);
    ASSERT_TRUE(waituntil([&] { return list().store().record(1).width == 120; }));
    project.newproject();
    EXPECT_TRUE(list().entrylist().isEmpty());
    project.setpicturelist({one});
    // The path is the same as before, yet its record starts unread: nothing is carried over from
    // the list that was replaced.
    EXPECT_EQ(list().store().record(0).width, -1);
    // Reading picture files on the GUI thread would block the windows, so the store counts such
    // reads and there must be none.
    EXPECT_EQ(list().store().guithreadreads(), 0);
}

TEST_F(PictureWindow, OpenersAndTheBulkWindowOpenEachOtherOnce)
{
    EXPECT_EQ(pictures().windowTitle(), u(u" Вставить изображение"));
    // The workbench's two commands show the window.
    ui().ToolButton20->trigger();
    EXPECT_TRUE(pictures().isVisible());
    EXPECT_EQ(pictures().windowModality(), Qt::ApplicationModal);
    // The second command finds the window already visible and gets a message instead of another
    // window.
    ui().insertpicture->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Данное окно уже открыто!")});
    messages.clear();
    // The image search through the host.
    QTest::mouseClick(pui().Button7, Qt::LeftButton);
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("TForm58")});
    // Asking the host for the image search must leave the other buttons usable.
    EXPECT_TRUE(pui().Button2->isEnabled());
    EXPECT_TRUE(pui().Button1->isEnabled());

    // The bulk window on its pictures tab, over the picture window.
    QTest::mouseClick(pui().Button8, Qt::LeftButton);
    workbench::TForm17& bulk = window->bulkwindow();
    ASSERT_TRUE(bulk.isVisible());
    // Opened from here, the bulk window must come up on the tab for pictures.
    EXPECT_EQ(bulk.ui->PageControl1->currentWidget(), bulk.ui->TabSheet11);
    // A second level is refused both ways.
    QTest::mouseClick(bulk.ui->Button28, Qt::LeftButton);
    // Both windows are open now, so each one's button asks for the other in vain, which gives the
    // same message twice.
    QTest::mouseClick(pui().Button8, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList({u(u"Данное окно уже открыто!"), u(u"Данное окно уже открыто!")}));
    bulk.close();
    pictures().close();

    // From the bulk window the picture window opens.
    window->bulkprocessingclick();
    // The opposite order: with the picture window closed, the bulk window may open it.
    ASSERT_TRUE(bulk.isVisible());
    QTest::mouseClick(bulk.ui->Button28, Qt::LeftButton);
    EXPECT_TRUE(pictures().isVisible());
    pictures().close();
    bulk.close();
    // Esc closes the window.
    show();
    QTest::keyClick(&pictures(), Qt::Key_Escape);
    EXPECT_FALSE(pictures().isVisible());
}

TEST_F(PictureWindow, OptionsAreBoundToTheStore)
{
    show();
    QTest::mouseClick(pui().CheckBox3, Qt::LeftButton);
    // The binding works both ways. Clicks and typing in the window show up in the store at once,
    // and further down a text set in the store appears in its field.
    EXPECT_TRUE(store.flag(u"TForm26.CheckBox3"));
    // Emptied first, so that the typed text is the whole value and not an addition to what the
    // field held.
    pui().Edit5->clear();
    QTest::keyClicks(pui().Edit5, QStringLiteral("img/"));
    EXPECT_EQ(store.text(u"TForm26.Edit5"), QStringLiteral("img/"));
    QTest::mouseClick(pui().RadioButton3, Qt::LeftButton);
    EXPECT_TRUE(store.buttonchecked(u"TForm26.RadioButton3"));
    store.settext(u"TForm26.Edit7", QStringLiteral("<div>"));
    EXPECT_EQ(pui().Edit7->text(), QStringLiteral("<div>"));
    EXPECT_EQ(pui().CheckBox3->toolTip(), u(u"если отключено, то вставится абсолютный путь"));
}

// Pictures found on the machine, for looking at the windows with real content.
QStringList realpictures(int count)
{
    QStringList found;
    for (const char* folder :
         {"/usr/share/doc/nodejs/contributing/doc_img", "/usr/share/doc/linkchecker/src/images",
          "/usr/share/doc/valgrind/html/images", "/usr/share/icons/Adwaita/512x512/devices"}) {
        // A folder that is not on this machine simply lists nothing, so the result may hold fewer
        // pictures than asked for, or none.
        const QDir dir(QString::fromUtf8(folder));
        for (const QString& name :
             dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            if (found.size() < count) found << dir.filePath(name);
    }
    return found;
}

TEST_F(PictureWindow, ScreenshotsWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    // Skipped in ordinary runs: the variable both switches the test on and names the folder for
    // the images.
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    QStringList files = realpictures(10);
    QImage wide(1600, 900, QImage::Format_RGB32);
    wide.fill(QColor(30, 90, 160));
    ASSERT_TRUE(wide.save(docs.file(QStringLiteral("фото отпуска.jpg")), "JPG", 87));
    files << docs.file(QStringLiteral("фото отпуска.jpg"));
    // A file with a picture's name but no picture inside, so the screenshot also shows how such an
    // entry looks.
    files << docs.write(QStringLiteral("broken.jpg"), "not a picture");
    project.setpicturelist(files);
    opendocument();
    pictures().resize(1000, 700);
    show();
    selectrows({1, 2});
    list().setCurrentIndex(list().model()->index(2, 0));
    ASSERT_TRUE(waituntil([&] { return list().store().record(0).width != -1; }));
    // The wait above covers the first record only. This pause gives the other thumbnails time to
    // be read and painted before the window is grabbed.
    QTest::qWait(400);
    EXPECT_TRUE(pictures().grab().save(dir + QStringLiteral("/tform26.png")));

    workbench::TForm22& add = pictures().folderwindow();
    // The remembered folder is set and filled with copies before the window opens, so its first
    // search already finds them.
    window->last_folder_addimages = QDir(docs.path()).path();
    for (int i = 0; i < 6; ++i)
        QFile::copy(files[i], docs.file(QStringLiteral("copy%1.png").arg(i)));
    pictures().Button4Click();
    add.resize(1000, 650);
    // As in the tests of that window, a pending timer means that the first search is still to
    // come.
    ASSERT_TRUE(waituntil([&] { return !add.Timer2.isActive() && !add.working(); }));
    QTest::qWait(600);
    EXPECT_TRUE(add.grab().save(dir + QStringLiteral("/tform22.png")));
    add.close();

    workbench::TForm30& copy = pictures().copywindow();
    pictures().Button6Click();
    // The copy window gets a folder and a selected entry, so that it is shown in use and not
    // blank.
    copy.tree().selectfolder(QDir(docs.path()).path());
    copy.ui->ListBox1->selectionModel()->select(copy.ui->ListBox1->model()->index(1, 0),
                                                QItemSelectionModel::Select);
    QTest::qWait(400);
    EXPECT_TRUE(copy.grab().save(dir + QStringLiteral("/tform30.png")));
    copy.close();
    pictures().close();
}

} // namespace
