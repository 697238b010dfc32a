// The windows that fill a workbench project, offscreen and driven as a user would: adding files
// in batches, the tags window's runs, and the two list-file windows.

#include "documents/project_file.h"
#include "documents/workbench_project.h"
#include "support/fake_messages.h"
#include "support/shuffled_folder.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_add_files_window.h"
#include "ui_bulk_window.h"
#include "ui_list_file_windows.h"
#include "ui_project_tags_window.h"
#include "ui_workbench_window.h"
#include "widgets/folder_tree.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_window.h"
#include "workbench/list_file_windows.h"
#include "workbench/project_tags_window.h"
#include "workbench/workbench_window.h"
#include "workbench_fixture.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace hv;
using namespace hv::documents;
using namespace hv::workbench;
using hv::test::waituntil;

// Drives the real windows offscreen with clicks, keys and menu actions, and checks the project,
// the files on disk and the messages they leave. Each fixture builds its window from a project, a
// fake message service that records texts and plays back prepared answers, and links that stand
// for the main window. Listing, adding and tag runs go on after the click returns, so the tests
// wait for them before looking at results. The last tests use the whole workbench window and open
// the other windows from its toolbar.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Keeps one adding window over a folder of 25 matching files. The links write into members of the
// fixture, so a test can see what the window reported to its owner.
class AddFilesWindowTest : public ::testing::Test {
protected:
    hv::test::TempDir program;
    hv::test::TempDir folder;
    platform::FakeMessages messages;
    WorkbenchProject project{program.path()};
    // Starts as a value no folder has, so a test can tell that the window stored the chosen one.
    QString lastfolder = QStringLiteral("none");
    int counts = 0;
    // Declared after the project and the messages it is given, so it is destroyed before them.
    std::unique_ptr<TForm18> form;
    RandomSource seeded{11};

    void SetUp() override
    {
        // Two digits in each name make the plain text order equal the numeric one; with "f2" and
        // "f10" position 9 would not be the tenth file.
        for (int i = 1; i <= 25; ++i)
            folder.write(QStringLiteral("f%1.htm").arg(i, 2, 10, QLatin1Char('0')), "x");
        // The capital extension is not listed, which keeps the expected count at 25.
        folder.write(QStringLiteral("skip.HTM"), "x");
        AddFilesLinks links;
        links.lastfolder = [this] { return lastfolder; };
        links.setlastfolder = [this](const QString& f) { lastfolder = f; };
        links.countchanged = [this] { ++counts; };
        form = std::make_unique<TForm18>(project, messages, links);
        // A fixed source in place of the window's own makes shuffles and random picks repeat from
        // run to run.
        form->random = &seeded;
        form->resize(1100, 700);
    }

    // A failed ASSERT in a helper like this one leaves the helper only; the calling test goes on
    // and fails at its own checks.
    void show()
    {
        form->openwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Choosing a folder only starts the listing, so the list may be read once listing() is false
    // and not before.
    void listfolder()
    {
        form->choosefolder(QDir::cleanPath(folder.path()));
        ASSERT_TRUE(waituntil([&] { return !form->listing(); }));
        ASSERT_EQ(form->files().size(), 25);
        // Listed in name order, as the tests below count on.
        ASSERT_EQ(form->files().entries(), sorted(form->files().entries()));
    }

    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

    // Returns when the run has ended, or at once if the click started none, as with an empty list.
    void addclick()
    {
        QTest::mouseClick(form->ui->Button1, Qt::LeftButton);
        ASSERT_TRUE(waituntil([&] { return !form->adding(); }));
    }

    // Node texts hold full paths; the bare names let tests compare without the temporary folder's
    // path.
    QStringList childnames(int group)
    {
        QStringList names;
        for (int id : project.children(group)) names << QFileInfo(project.text(id)).fileName();
        return names;
    }
};

// A file whose name holds a line break cannot stand on a node line of the project file: adding
// refuses it and says which, and the project with the other files saves and loads back whole.
TEST_F(AddFilesWindowTest, NamesWithALineBreakAreRefusedAndTheProjectReloadsWhole)
{
    folder.write(QStringLiteral("new\nline.htm"), "x");
    folder.write(QStringLiteral("cr\rname.txt"), "x");
    show();
    form->choosefolder(QDir::cleanPath(folder.path()));
    ASSERT_TRUE(waituntil([&] { return !form->listing(); }));
    // Both odd names are listed, 25 and 2; it is the adding that refuses them, not the listing.
    ASSERT_EQ(form->files().size(), 27);
    form->selectgroup(project.nodeat(0));
    addclick();
    EXPECT_EQ(project.doc_count(), 25);
    const QStringList shown = messages.texts(QStringLiteral("message"));
    // One message for the whole run, however many files it refused.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown[0].startsWith(u("Не добавлены файлы, в имени которых есть перевод строки: 2\n\r")));
    EXPECT_TRUE(shown[0].contains(u("new⏎line.htm")));
    EXPECT_TRUE(shown[0].contains(u("cr⏎name.txt")));
    for (int p = 0; p < form->files().size(); ++p)
        EXPECT_EQ(form->files().marked(p), !form->files().entry(p).contains(u'\n') &&
                                               !form->files().entry(p).contains(u'\r'));
    // The next batch passes over them: adding them again would only refuse them again.
    EXPECT_TRUE(form->selectedfiles().isEmpty());

    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path));
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
    // Comparing the text both projects would be saved as covers the whole tree, where the document
    // count alone would miss a misplaced or renamed node.
    EXPECT_EQ(projectfiletext(back), projectfiletext(project));
    EXPECT_EQ(back.doc_count(), 25);
}

TEST_F(AddFilesWindowTest, BatchesOfTenGoIntoTheNextGroupsUntilTheListEnds)
{
    // Three groups in a row, with 10, 10 and 5 files to come, so that the last group and the end
    // of the list are reached together.
    const int news = project.nodeat(0);
    const int sport = project.addgroup(u("Спорт"));
    const int auto_ = project.addgroup(u("Авто"));
    show();
    listfolder();
    EXPECT_EQ(lastfolder, QDir::cleanPath(folder.path()));
    // The batch size. With the two boxes below checked, each run ends by selecting the next files
    // and the next group, so the later clicks need no new choice.
    form->ui->Edit1->setText(QStringLiteral("10"));
    form->ui->CheckBox4->setChecked(true);
    form->ui->CheckBox5->setChecked(true);
    form->selectgroup(news);
    // The range 1 to 10 as the first batch.
    form->ui->Edit2->setText(QStringLiteral("1"));
    form->ui->Edit3->setText(QStringLiteral("10"));
    QTest::mouseClick(form->ui->Button3, Qt::LeftButton);
    EXPECT_EQ(form->ui->Label1->text(), u("документов к добавлению: 10"));

    addclick();
    EXPECT_EQ(childnames(news).size(), 10);
    EXPECT_EQ(childnames(news).first(), QStringLiteral("f01.htm"));
    // Positions 10 to 19 are the eleventh to twentieth files: the search for the next batch went
    // on where the added ones ended.
    EXPECT_EQ(form->selectedfiles(), (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(form->selectedgroup(), sport);

    addclick();
    EXPECT_EQ(childnames(sport).first(), QStringLiteral("f11.htm"));
    EXPECT_EQ(childnames(sport).size(), 10);
    // Only five are left, so the batch is shorter than the size asked for, and that alone brings
    // no message.
    EXPECT_EQ(form->selectedfiles(), (QList<int>{20, 21, 22, 23, 24}));
    EXPECT_EQ(form->selectedgroup(), auto_);
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());

    addclick();
    EXPECT_EQ(childnames(auto_),
              (QStringList{"f21.htm", "f22.htm", "f23.htm", "f24.htm", "f25.htm"}));
    EXPECT_TRUE(form->selectedfiles().isEmpty());
    // The message comes once, after the run that used up the list; the check before that run found
    // none.
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u("Выделение сброшено (достигнут конец списка файлов)!")});
    EXPECT_EQ(project.doc_count(), 25);
    // Counts over all three runs, not just the last one.
    EXPECT_EQ(form->addfiles_added, 25);
    EXPECT_GT(counts, 0);

    // Everything is marked: adding all again adds nothing; shuffled, still nothing.
    form->ui->ListBox1->clearSelection();
    // With nothing selected the button takes the whole list, and since each file is marked the run
    // finds nothing to add.
    addclick();
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    QTest::mouseClick(form->ui->Button2, Qt::LeftButton);
    addclick();
    EXPECT_EQ(project.doc_count(), 25);
}

// Adds one file, shuffles, then picks the other 24 at random. Both halves rest on the mark staying
// with "f01.htm": if it stayed at position 0, the pick could take that file a second time.
TEST_F(AddFilesWindowTest, RangeRandomAndShuffleKeepTheMarksWithTheFiles)
{
    show();
    listfolder();
    form->ui->Edit2->setText(QStringLiteral("1"));
    form->ui->Edit3->setText(QStringLiteral("1"));
    QTest::mouseClick(form->ui->Button3, Qt::LeftButton);
    EXPECT_EQ(form->selectedfiles(), QList<int>{0});
    // Switched off so that the run does not choose a following batch by itself.
    form->ui->CheckBox4->setChecked(false);
    form->selectgroup(project.nodeat(0));
    addclick();
    EXPECT_EQ(project.doc_count(), 1);
    EXPECT_TRUE(form->files().marked(0));
    const QModelIndex first = form->ui->ListBox1->model()->index(0, 0);
    // Reads the colour from the model the list shows, so the mark is checked as the user sees it
    // and not only in the data.
    EXPECT_EQ(first.data(Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));

    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    int marked = 0;
    for (int p = 0; p < form->files().size(); ++p) {
        if (!form->files().marked(p)) continue;
        ++marked;
        EXPECT_EQ(form->files().entry(p), QStringLiteral("f01.htm"));
    }
    EXPECT_EQ(marked, 1);
    form->ui->Edit4->setText(QStringLiteral("24"));
    QTest::mouseClick(form->ui->Button4, Qt::LeftButton);
    // 24 is exactly the number of unmarked files, so the pick must find each of them and still
    // leave out the marked one.
    const QList<int> picked = form->selectedfiles();
    EXPECT_EQ(picked.size(), 24);
    for (int p : picked) EXPECT_FALSE(form->files().marked(p));
    // A click in the group list makes adding available again.
    QTreeWidget* groups = form->ui->tw3;
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                      groups->visualItemRect(groups->topLevelItem(0)).center());
    EXPECT_TRUE(form->ui->Button1->isEnabled());
    addclick();
    // The one added first and the 24 picked ones make 25, with no file in twice.
    EXPECT_EQ(project.doc_count(), 25);
}

TEST_F(AddFilesWindowTest, TheListAndTheFolderSurviveReopeningAndEscCloses)
{
    const int sport = project.addgroup(u("Спорт"));
    show();
    listfolder();
    form->selectgroup(sport);
    // Closing hides the window and keeps the object. Showing it again must bring back the list,
    // the folder, the count and the chosen group without a new listing.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    show();
    EXPECT_EQ(form->files().size(), 25);
    EXPECT_EQ(form->foldertree().currentpath(), QDir::cleanPath(folder.path()));
    EXPECT_EQ(form->ui->Label1->text(), u("документов к добавлению: 25"));
    EXPECT_EQ(form->selectedgroup(), sport);
    // The folder tree's menu: the folder read again stays chosen, and the folder opened.
    form->N1->trigger();
    EXPECT_EQ(form->foldertree().currentpath(), QDir::cleanPath(folder.path()));
    // The fake records the request to open the folder, so no file manager is started.
    form->N2->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("shellopen")),
              QStringList{QDir::cleanPath(folder.path())});
    // Nothing listed: the message, nothing added.
    form->files().clear();
    addclick();
    EXPECT_EQ(messages.texts(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(project.doc_count(), 0);
}

// The listing options act however they change: a click, a value set by the program or a screen
// reader's toggle.
TEST_F(AddFilesWindowTest, OptionsFollowTheProgramAndTheScreenReader)
{
    show();
    listfolder();
    // Written after the listing, so neither new file can show up until a changed option makes the
    // window read the folder again.
    folder.write(QStringLiteral("notes.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("sub"))));
    folder.write(QStringLiteral("sub/deep.txt"), "x");
    // Waits for the listing that the option change started and gives the new size. It is called
    // after each change, since the old list would otherwise be counted.
    const auto listed = [&] {
        EXPECT_TRUE(waituntil([&] { return !form->listing(); }));
        return form->files().size();
    };
    // "txt" off without a click: the text file leaves the list; through the accessibility
    // bus's toggle it comes back.
    form->ui->CheckBox3->setChecked(false);
    EXPECT_EQ(listed(), 25);
    // Takes the route of a screen reader: the toggle is asked of the accessibility interface, with
    // no mouse event involved. The window has to react to the box's state and not to a click.
    QAccessibleInterface* txt = QAccessible::queryAccessibleInterface(form->ui->CheckBox3);
    ASSERT_TRUE(txt && txt->actionInterface());
    txt->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(form->ui->CheckBox3->isChecked());
    EXPECT_EQ(listed(), 26);
    // "искать в подкаталогах" on the same way: the sub-folder's file with full paths.
    form->ui->CheckBox1->setChecked(true);
    EXPECT_EQ(listed(), 27);
    // Searching subfolders turns the entries into full paths, hence the whole path here and not
    // "deep.txt".
    EXPECT_TRUE(form->files().entries().contains(
        QDir::cleanPath(folder.file(QStringLiteral("sub/deep.txt")))));
    form->ui->CheckBox1->setChecked(false);
    EXPECT_EQ(listed(), 26);
}

// A folder whose files were made in shuffled order is listed in name order, as the Windows file
// system gives a folder (letter case aside, "article_21" before "article_4"), its subfolders'
// files at their places; the ranges take files in that order, and "перемешать" still shuffles.
TEST_F(AddFilesWindowTest, AFolderMadeInShuffledOrderIsListedInNameOrder)
{
    hv::test::TempDir shuffled;
    // Creates the files in shuffled order and gives back the paths in the order the window should
    // show, so the order of creation cannot pass for sorting.
    const QStringList inorder = hv::test::makeshuffledfolder(shuffled, QStringLiteral(".htm"));
    // An extension that is not listed, placed in a subfolder: it must stay out of the list when
    // subfolders are searched too.
    shuffled.write(QStringLiteral("Mid/skip.php"), "x");
    const QString root = QDir::cleanPath(shuffled.path());
    // Reads the rows from the list's model, so the order checked is the one on screen.
    const auto shown = [&] {
        QStringList rows;
        const QAbstractItemModel* model = form->ui->ListBox1->model();
        for (int r = 0; r < model->rowCount(); ++r) rows << model->index(r, 0).data().toString();
        return rows;
    };
    show();
    form->choosefolder(root);
    ASSERT_TRUE(waituntil([&] { return !form->listing(); }));
    EXPECT_EQ(shown(), hv::test::toplevel(inorder));
    EXPECT_EQ(form->ui->Label1->text(), u("документов к добавлению: 20"));

    // "искать в подкаталогах": full paths, each subfolder at its place.
    QTest::mouseClick(form->ui->CheckBox1, Qt::LeftButton);
    // Waits for full paths as well as for the end of the listing: the old list of bare names would
    // satisfy the first condition if it were looked at too early.
    ASSERT_TRUE(waituntil([&] { return !form->listing() && form->files().fullpaths(); }));
    QStringList paths;
    for (const QString& p : inorder) paths << root + u'/' + p;
    EXPECT_EQ(shown(), paths);

    // "выделить диапазон" 10 to 18 takes them in that order.
    form->ui->CheckBox4->setChecked(false);
    // Rows 10 to 18 count from 1 and include both ends, so nine files are added.
    form->ui->Edit2->setText(QStringLiteral("10"));
    form->ui->Edit3->setText(QStringLiteral("18"));
    QTest::mouseClick(form->ui->Button3, Qt::LeftButton);
    form->selectgroup(project.nodeat(0));
    addclick();
    // Digits are compared as characters, which puts "article_32" before "article_4" and "a10"
    // before "a9". The names come from different folders, in the order of their full paths.
    EXPECT_EQ(childnames(project.nodeat(0)),
              (QStringList{"Article_3.htm", "article_32.htm", "article_4.htm", "a_b.htm",
                           "Banana.htm", "a10.htm", "a9.htm", "A_.htm", "c.htm"}));

    // "перемешать" gives the same files in another order.
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    EXPECT_NE(shown(), paths);
    // The order has changed but the set of files has not: sorted, both lists must be equal.
    EXPECT_EQ(sorted(shown()), sorted(paths));
}

TEST_F(AddFilesWindowTest, DistributionPutsFilesIntoTheirRubricsGroups)
{
    hv::test::TempDir rubrics;
    // Blanks around the rubric and different capitals in the next file must lead to the same
    // group. The third file's first line is blank and names no rubric.
    rubrics.write(QStringLiteral("a.htm"), encode1251(u("  Спорт и отдых! (2020)  \r\nтекст\r\n")));
    rubrics.write(QStringLiteral("b.htm"), encode1251(u("СПОРТ И ОТДЫХ! (2020)\r\n")));
    rubrics.write(QStringLiteral("c.htm"), encode1251(u("   \r\n")));
    show();
    form->choosefolder(QDir::cleanPath(rubrics.path()));
    ASSERT_TRUE(waituntil([&] { return !form->listing(); }));
    // The box for taking the rubric line out of the source file, as the check of "a.htm" at the
    // end shows.
    form->ui->CheckBox6->setChecked(true);
    QTest::mouseClick(form->ui->Button7, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !form->adding(); }));
    EXPECT_EQ(project.doc_count(), 3);
    EXPECT_EQ(childnames(project.nodeat(0)), QStringList{"c.htm"});
    // The new group is the last one and its two documents follow it, so it is the third node from
    // the end.
    const int sport = project.nodeat(project.nodecount() - 3);
    EXPECT_EQ(project.text(sport), u("Спорт и отдых! (2020)"));
    EXPECT_EQ(project.childcount(sport), 2);
    EXPECT_EQ(rubrics.read(QStringLiteral("a.htm")), encode1251(u("текст\r\n")));
}

TEST_F(AddFilesWindowTest, ScreenshotWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    // Skipped unless the variable names a folder, so normal runs write no pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    const int g = project.addgroup(u("Спорт"));
    project.insertsubgroup(g, u("Футбол"));
    show();
    listfolder();
    form->selectfiles({0, 1, 2});
    form->ui->CheckBox4->setChecked(false);
    form->selectgroup(g);
    addclick();
    // A second choice after the run, so that the picture shows marked rows and selected rows side
    // by side.
    form->selectfiles({5, 6});
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/add_files.png")));
}

// Builds the tags window alone, with links in place of the main window: the tests set which node
// counts as selected and record what the window wants shown or cleared.
class TagsWindowTest : public ::testing::Test {
protected:
    hv::test::TempDir program;
    hv::test::TempDir docs;
    platform::FakeMessages messages;
    WorkbenchProject project{program.path()};
    int selected = nonode;
    // Holds the last value the window asked to show for each attribute field.
    QHash<int, QString> fields;
    // Only counts the requests. The link removes nothing, so the tests check the question and the
    // call, not the clearing itself.
    int cleared = 0;
    std::unique_ptr<TForm53> form;

    void SetUp() override
    {
        TagsWindowLinks links;
        links.selectednode = [this] { return selected; };
        links.showfield = [this](AttributeField f, const QString& v) { fields[f] = v; };
        links.cleartags = [this] { ++cleared; };
        form = std::make_unique<TForm53>(project, messages, program.path(), links);
    }

    // Returns the node's id. Attributes are kept by slot, so callers go through project.slot() to
    // read the tags.
    int adddoc(const QString& name, const QString& text, const QString& title = {})
    {
        const int id = project.adddocument(project.nodeat(0), docs.write(name, encode1251(text)));
        project.setattribute(project.slot(id), TitleField, title);
        return id;
    }

    void show()
    {
        form->openwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};

TEST_F(TagsWindowTest, CollectAssignAndTheListsForms)
{
    const int a = adddoc(QStringLiteral("a.htm"), u("<p>кошки кошки собаки</p>\r\n"));
    const int b = adddoc(QStringLiteral("b.htm"), u("<p>собаки собаки кошки лошади</p>\r\n"));
    project.settagstext(u("дом,сад"));
    selected = b;
    show();
    EXPECT_EQ(form->windowTitle(), u(" Метки"));
    EXPECT_EQ(form->ui->RichEdit1->toPlainText(), u("дом, сад"));

    QTest::mouseClick(form->ui->Button1, Qt::LeftButton);
    // The button is off while the run goes on, and its coming back on is the sign the tests wait
    // for.
    EXPECT_FALSE(form->ui->Button1->isEnabled());
    ASSERT_TRUE(waituntil([&] { return form->ui->Button1->isEnabled(); }));
    // The old pool stays in front and new words follow in the order the documents bring them: the
    // first gives "кошки" and "собаки", the second adds only "лошади".
    EXPECT_EQ(form->ui->RichEdit1->toPlainText(), u("дом, сад, кошки, собаки, лошади"));

    // Minimum 0 and at most two tags, so each document takes its two most frequent pool items:
    // "кошки" twice and "собаки" once in the first, the other way round in the second.
    form->ui->SpinEdit1->setValue(0);
    form->ui->SpinEdit3->setValue(2);
    QTest::mouseClick(form->ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return form->ui->Button2->isEnabled(); }));
    EXPECT_EQ(project.attributes(project.slot(a)).tags, u("кошки,собаки"));
    EXPECT_EQ(project.attributes(project.slot(b)).tags, u("собаки,кошки"));
    // The second document is the selected one, so its new tags are also sent to the field on
    // display.
    EXPECT_EQ(fields.value(TagsField), u("собаки,кошки"));
    // Assigned tags are an attribute and leave the text alone, so the document does not count as
    // edited.
    EXPECT_EQ(project.state(a), UnchangedState);

    form->ui->RichEdit1->setPlainText(u("Кот, кот,  дом,,кот"));
    QTest::mouseClick(form->ui->Button4, Qt::LeftButton);
    EXPECT_EQ(form->ui->RichEdit1->toPlainText(), u("кот, дом"));
    // Closing writes the box back into the project in stored form, without the blank after the
    // comma.
    form->close();
    EXPECT_EQ(project.tagstext(), u("кот,дом"));

    // Only the selected document, which must be one.
    show();
    form->ui->RadioButton1->setChecked(true);
    // A group is selected, not a document, so the run ends before it starts: a message comes and
    // the button stays on.
    selected = project.nodeat(0);
    QTest::mouseClick(form->ui->Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u("Ни один документ с текстом не выделен. Процедура завершена.")});
    EXPECT_TRUE(form->ui->Button1->isEnabled());

    // Removing every document's tags asks first.
    messages.answerno();
    QTest::mouseClick(form->ui->Button6, Qt::LeftButton);
    EXPECT_EQ(cleared, 0);
    messages.answeryes();
    QTest::mouseClick(form->ui->Button6, Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    EXPECT_TRUE(form->ui->RichEdit1->toPlainText().isEmpty());
}

TEST_F(TagsWindowTest, ScreenshotWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    project.settagstext(u("кошки,собаки,лошади"));
    show();
    QTest::qWait(200);
    EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/tags.png")));
    // The window for invalid words belongs to the tags window, so it is reached through it, while
    // the rubric window is made on its own.
    form->tform33().openwindow();
    QTest::qWait(200);
    EXPECT_TRUE(form->tform33().grab().save(dir + QStringLiteral("/invalid_tags.png")));
    TForm35 rubrics(messages, program.path());
    rubrics.openwindow();
    QTest::qWait(200);
    EXPECT_TRUE(rubrics.grab().save(dir + QStringLiteral("/rubrics.png")));
}

// Both windows follow one pattern: the file is read when the window opens and written when it
// closes, by Esc or by the button, with no question about saving.
TEST(ListFileWindows, LoadedAtShowWrittenAtClose)
{
    hv::test::TempDir program;
    platform::FakeMessages messages;
    TForm35 rubrics(messages, program.path());
    EXPECT_EQ(rubrics.windowTitle(), u(" Автоматическое создание рубрик"));
    EXPECT_EQ(rubrics.countfield(), QStringLiteral("5"));
    EXPECT_TRUE(rubrics.randomorder());
    rubrics.openwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rubrics));
    EXPECT_TRUE(rubrics.ui->Memo1->toPlainText().isEmpty());
    QTest::keyClick(&rubrics, Qt::Key_Escape);
    EXPECT_TRUE(program.exists(QStringLiteral("cats.hvc")));
    // Closing creates the file even though there was none and nothing was typed.
    EXPECT_TRUE(program.read(QStringLiteral("cats.hvc")).isEmpty());

    program.write(QStringLiteral("bad_keywords.hvc"), encode1251(u("кот\r\nпёс\r\n")));
    TForm33 bad(messages, program.path());
    EXPECT_EQ(bad.windowTitle(), u(" Управление списком невалидных меток"));
    bad.openwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bad));
    EXPECT_EQ(bad.ui->Memo1->toPlainText(), u("кот\nпёс"));
    bad.ui->Memo1->setPlainText(u("кот\nдом"));
    QTest::mouseClick(bad.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(bad.isVisible());
    // The box holds lines joined by a bare LF; the file gets CR LF after each one, the last
    // included, in code page 1251.
    EXPECT_EQ(program.read(QStringLiteral("bad_keywords.hvc")), encode1251(u("кот\r\nдом\r\n")));
    // A file that cannot be written: the error box.
    QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bad.openwindow();
    bad.close();
    // Given back at once, before any check can end the test, so that the temporary folder can be
    // cleaned up.
    QFile::setPermissions(program.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The superuser may write in spite of the permissions, so no error can be expected then.
    if (::geteuid() != 0) {
        EXPECT_EQ(messages.texts(QStringLiteral("error")).size(), 1);
    }
}

} // namespace

namespace {

using hv::test::WorkbenchFixture;

// The same conversion as u above. Unnamed namespaces in one source file are one and the same, so a
// second u with this signature would be a redefinition.
QString w(const char* s)
{
    return QString::fromUtf8(s);
}

TEST_F(WorkbenchFixture, SystemDialogAddsAtMostOneHundredFiftyFilesIntoAGroup)
{
    QStringList picked;
    // The second path names a missing file, which takes up one of the 150 entries, so 149
    // documents arrive while the message still speaks of 150.
    for (int i = 0; i < 200; ++i)
        picked << (i == 1 ? docs.path() + QStringLiteral("gone.htm")
                          : docs.write(QStringLiteral("p%1.htm").arg(i), "x"));
    project.sethighlight_on(true);
    window->selectnode(group());
    // Prepares what the fake file dialog will return when the toolbar action asks for files.
    messages.answerfiles(picked);
    ui().ToolButton1->trigger();
    EXPECT_EQ(project.childcount(group()), 149);
    EXPECT_EQ(project.doc_count(), 149);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{w("Добавилось только 150 файлов!\n\rДля добавления большего количества "
                            "документов используйте расширенную функцию.")});
    EXPECT_EQ(window->last_folder_openfiles, docs.path());
    EXPECT_FALSE(project.highlight_on());
    EXPECT_EQ(window->statustext(), w(" всего документов: 149"));

    // A document selected: only the message.
    messages.clear();
    // A document cannot hold files, so the prepared answer must have no effect: the message
    // appears and the count stays at 149.
    window->selectnode(project.child(group(), 0));
    messages.answerfiles(picked.mid(0, 3));
    ui().ToolButton1->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{w("Добавить файлы можно только в рубрику!\n\rВыделите нужную рубрику.")});
    EXPECT_EQ(project.doc_count(), 149);
}

TEST_F(WorkbenchFixture, SystemDialogRefusesANameWithALineBreakAndSaysSo)
{
    const QStringList picked = {docs.write(QStringLiteral("a.htm"), "a"),
                                docs.write(QStringLiteral("new\nline.htm"), "x"),
                                docs.write(QStringLiteral("b.htm"), "b")};
    window->selectnode(group());
    messages.answerfiles(picked);
    ui().ToolButton1->trigger();
    // The two files around the refused one are both added: a bad name is passed over and does not
    // end the adding.
    EXPECT_EQ(project.childcount(group()), 2);
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{w("Не добавлены файлы, в имени которых есть перевод строки: 1\n\r") +
                          docs.path() + w("new⏎line.htm")});
    const QString path = program.file(QStringLiteral("p.ccp"));
    ASSERT_TRUE(SaveElevateProj(project, path));
    // Loaded into a fresh project, to show that the saved file has no line that breaks the tree
    // apart.
    WorkbenchProject back(program.path());
    ASSERT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
    EXPECT_EQ(back.childcount(back.nodeat(0)), 2);
}

TEST_F(WorkbenchFixture, TheWindowSystemsShowEventKeepsTheSettingsChangedSinceOpening)
{
    window->close();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Changed after the window was shown, as another window might do while this one is open.
    // Loading or resetting the settings at a later show event would lose the value.
    store.settext(u"TForm17.Edit6", QStringLiteral("123"));
    QShowEvent restored;
    // Marks the event as coming from the window system, as when a minimised window is restored, in
    // contrast to the one that show() sends.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // The cast is needed because event() is protected in QWidget but public in QObject; the
    // virtual call still reaches the window's own handler.
    static_cast<QObject*>(window.get())->event(&restored);
    EXPECT_EQ(store.text(u"TForm17.Edit6"), QStringLiteral("123"));
}

TEST_F(WorkbenchFixture, RubricsTagsAndFilesWindowsOpenFromTheToolbar)
{
    program.write(QStringLiteral("cats.hvc"),
                  encode1251(w("Новости\r\n\r\n\r\nСпорт\r\nАвто\r\n")));
    // Picks the order of the file, so the first and last new nodes can be checked by name; a
    // random order would make these checks fail at times.
    window->rubricwindow().ui->RadioButton1->setChecked(true);
    const int before = project.nodecount();
    ui().ToolButton3->trigger();
    ASSERT_EQ(project.nodecount(), before + 3);
    EXPECT_EQ(project.text(project.nodeat(before)), w("Новости"));
    EXPECT_EQ(project.text(project.nodeat(before + 2)), w("Авто"));
    ui().N18->trigger();
    EXPECT_TRUE(window->rubricwindow().isVisible());
    window->rubricwindow().close();

    // The tags window: the open document parked first; its tags field follows the assignment.
    const int a = add(QStringLiteral("a.htm"), encode1251(w("<p>кошки</p>\r\n")));
    click(a);
    // The document is loaded after the click returns, and a key typed before that would not land
    // in its text.
    ASSERT_TRUE(waituntil([&] { return editortext().contains(w("кошки")); }));
    ui().SynEdit1->setFocus();
    QTest::keyClicks(ui().SynEdit1, QStringLiteral("z"));
    // Without an unsaved change the next step would prove nothing: opening the tags window must
    // first write the edited text to the cache file, from which a run can read it.
    ASSERT_EQ(project.state(a), ChangedState);
    ui().ToolButton23->trigger();
    TForm53& tags = window->tagswindow();
    EXPECT_TRUE(tags.isVisible());
    EXPECT_TRUE(QFile::exists(project.cachefilename(a)));
    tags.ui->RichEdit1->setPlainText(w("кошки, собаки"));
    QTest::mouseClick(tags.ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return tags.ui->Button2->isEnabled(); }));
    // "собаки" is in the pool but not in the text, and with the settings the window starts with it
    // is not assigned.
    EXPECT_EQ(ui().Edit1->text(), w("кошки"));
    tags.close();
    EXPECT_EQ(project.tagstext(), w("кошки,собаки"));

    // Ctrl+O's window, and the bulk window's invalid-tag button.
    ui().ToolButton2->trigger();
    EXPECT_TRUE(window->addfileswindow().isVisible());
    window->addfileswindow().close();
    TForm17& bulk = window->bulkwindow();
    EXPECT_TRUE(bulk.ui->Button10->isEnabled());
    QTest::mouseClick(bulk.ui->Button10, Qt::LeftButton);
    // The bulk window opens the same list window that the tags window owns, so there is one editor
    // for the file and not two that overwrite each other.
    EXPECT_TRUE(window->tagswindow().tform33().isVisible());
    window->tagswindow().tform33().close();
}

} // namespace
