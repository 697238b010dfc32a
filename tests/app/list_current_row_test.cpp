// Every list of the program whose click acts on a row (loads it, shows it, fills fields from it,
// chooses it), opened as a user opens it: the user clicks a row, then moves with the keys, and
// the window does what a click on the row the keys reached would have done; where the window acts
// on a double click only, the command that follows acts on the row the keys reached, which is
// the row the window shows as current. The picture editor's own table (every move against every
// save) is in the workbench tests.

#include "app/every_window.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "documents/workbench_project.h"
#include "engine/content_engine.h"
#include "engine/run_report.h"
#include "export/csv_editor_window.h"
#include "main_window_fixture.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/thumbnail_list.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_window.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

#include <functional>
#include <ostream>

using namespace hv;
using hv::test::u;
using hv::test::waituntil;

namespace {

// Drives one parameterised test through a table of lists, checking that a key move has the effect
// of a click on the row it reaches. Each table entry names a window and a list in it, may set up
// the program's state first, and brings its own steps and checks. The test body prepares, opens
// the window, finds the list, brings it on screen, runs the entry's steps and closes the window.
// The entries get the fixture as an argument and work through its helpers, so they share one
// project, settings store and recording fake per test.
class ListRows;

// One row of the table. prepare may be null when the window needs nothing beforehand; run must be
// set, because the test calls it without a check.
struct ListCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* window;
    // The list's object name.
    const char* list;
    // What the program holds before the window opens.
    std::function<void(ListRows&)> prepare;
    // The user's click, the keys and what must have followed.
    std::function<void(ListRows&, QWidget* window, QAbstractItemView* list)> run;
};

// GoogleTest prints the parameter of a failed test through this operator; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ListCase& c)
{
    return os << c.name;
}

// The base members are named again as public because the table's lambdas are not members of the
// fixture and could not reach protected ones.
class ListRows : public test::MainWindowFixture, public ::testing::WithParamInterface<ListCase> {
public:
    using test::MainWindowFixture::fake;
    using test::MainWindowFixture::form;
    using test::MainWindowFixture::home;
    using test::MainWindowFixture::session;

    documents::WorkbenchProject& project() { return session->workbenchproject(); }
    // The name is appended to home.path() directly and the result has no slash at its end, so
    // callers add one before a file name. An existing folder is fine: mkpath succeeds on it too.
    QString folder(const QString& name)
    {
        const QString path = home.path() + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Writes a real file under docs/ and adds its path to the group. The file name should differ
    // between calls, since every document goes into that same folder.
    int document(int group, const QString& name)
    {
        return project().adddocument(group, home.write(QStringLiteral("docs/") + name, "text"));
    }
    // a.png red 30 x 20, b.png blue 20 x 30, c.png green 10 x 10: the project's pictures.
    QStringList pictures()
    {
        const QString at = folder(QStringLiteral("pics"));
        // The sizes differ so that a test can tell by size alone which picture is loaded: 30 x 20
        // is the first, 20 x 30 the second. PNG is lossless, so a pixel can be compared with the
        // exact colour.
        const struct {
            const char* name;
            Qt::GlobalColor colour;
            QSize size;
        } made[] = {{"a.png", Qt::red, {30, 20}},
                    {"b.png", Qt::blue, {20, 30}},
                    {"c.png", Qt::green, {10, 10}}};
        QStringList paths;
        for (const auto& m : made) {
            QImage image(m.size, QImage::Format_RGB32);
            image.fill(m.colour);
            paths << at + u'/' + QString::fromLatin1(m.name);
            EXPECT_TRUE(image.save(paths.last()));
        }
        return paths;
    }
    void setpictures() { project().setpicturelist(pictures()); }

    // Opens the window as the program does and hands it back, shown.
    QWidget* open(const char* name)
    {
        // The main window is handed back as it stands, without the search and activation below.
        if (qstrcmp(name, "TForm1") == 0) return form.get();
        // This window is reached through the picture window's button handler instead of the table
        // of openers, so the project's pictures must be set before open() is called.
        if (qstrcmp(name, "TForm28") == 0) {
            form->workbenchwindow().picturewindow().Button2Click();
        } else {
            bool found = false;
            for (const test::WindowCase& c : test::everywindow(*form, [] {})) {
                if (qstrcmp(c.window, name) != 0) continue;
                c.open();
                found = true;
            }
            // A non-fatal failure, because GoogleTest's fatal assertions work only in functions
            // that return void. The search below then decides whether null is returned.
            if (!found) ADD_FAILURE() << name << " has no opener";
        }
        QApplication::processEvents();
        QWidget* w = test::findwindow(name, *form, nopreview_);
        if (!w || !w->isVisible()) {
            ADD_FAILURE() << name << " did not open";
            return nullptr;
        }
        // setFocus() gives a widget the real keyboard focus only in the active window, so the key
        // moves that follow depend on this.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

    // Clicks the middle of the cell as a real mouse press on the viewport, which is where item
    // views take mouse events. It scrolls first, since the cell's rectangle is in viewport
    // coordinates and may lie outside it. An invalid index, such as a failed rowending(), gives an
    // empty rectangle and fails here; the assertion leaves this helper, not the calling case.
    static void click(QAbstractItemView* list, const QModelIndex& index)
    {
        list->scrollTo(index);
        QApplication::processEvents();
        const QRect r = list->visualRect(index);
        ASSERT_FALSE(r.isEmpty()) << "row " << index.row() << " is not on screen";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void clickrow(QAbstractItemView* list, int row, int column = 0)
    {
        click(list, list->model()->index(row, column));
    }
    // Keys go to the view itself, not to its viewport as clicks do.
    static void key(QAbstractItemView* list, int k, Qt::KeyboardModifiers mods = {})
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key(k), mods);
    }
    // The first row (at any depth) whose text ends so.
    static QModelIndex rowending(QAbstractItemView* list, const QString& end)
    {
        // Asks for one hit, starting at the top row. Letter case is ignored because
        // Qt::MatchCaseSensitive is not given, and an invalid index comes back when nothing
        // matches.
        const QModelIndexList hits =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, end, 1,
                                 Qt::MatchRecursive | Qt::MatchEndsWith);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }
    // Texts of the first column at the top level; children in a tree are not included.
    static QStringList rows(QAbstractItemView* list)
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 0).data().toString();
        return out;
    }
    // Fires the action without opening its menu, so no extra click can change the current row on
    // the way. A disabled action does nothing when triggered, which shows up in the check that
    // follows. The name is searched at any depth below the given object.
    static void trigger(QWidget* window, const char* action)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_TRUE(a) << action;
        a->trigger();
    }
    // A missing child is recorded as a failure and null is returned. The cases use the result at
    // once, so the object names they give must exist in the window.
    template <typename T> static T* part(QWidget* window, const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Everything the fake was asked to open so far. Comparing it with a one-element list therefore
    // also proves that the earlier click and key moves opened nothing.
    QStringList opened() const { return fake->texts(QStringLiteral("shellopen")); }

private:
    // A plain widget that fills the last argument of findwindow(); open() needs nothing more from
    // it.
    QWidget nopreview_;
};

const QString tofilescount = u(u"документов к добавлению: ");

// The usual pattern is a click on row 0, a key move to another row, then a check that can tell the
// two apart, so a window that still acts on the clicked row fails. The lambdas capture nothing,
// because the table is built before any fixture exists.
const ListCase kLists[] = {
    {"BulkTreeGroups", "TForm17", "tw2",
     [](ListRows& t) {
         const int news = t.project().nodeat(0);
         t.document(news, QStringLiteral("a.htm"));
         const int sport = t.project().addgroup(u(u"Спорт"));
         t.document(sport, QStringLiteral("b.htm"));
     },
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         auto* bulk = qobject_cast<workbench::TForm17*>(window);
         const auto groupsselected = [list] {
             int groups = 0;
             for (const QModelIndex& i : list->selectionModel()->selectedIndexes())
                 if (i.data().toString() == u(u"Спорт")) ++groups;
             return groups;
         };
         // A press on a document chooses it alone; Shift and the arrows reach over the group
         // below it to the next document, as a Shift+click there does: the group stays out.
         ListRows::click(list, ListRows::rowending(list, QStringLiteral("a.htm")));
         // The group lies between the two documents, so b.htm is two rows below a.htm and takes
         // two presses.
         ListRows::key(list, Qt::Key_Down, Qt::ShiftModifier);
         ListRows::key(list, Qt::Key_Down, Qt::ShiftModifier);
         EXPECT_EQ(list->currentIndex(), ListRows::rowending(list, QStringLiteral("b.htm")));
         EXPECT_EQ(groupsselected(), 0);
         EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 2);
         // The window's own list of chosen documents must agree with the view's selection: a.htm
         // and b.htm, without the group.
         EXPECT_EQ(bulk->selectedids().size(), 2);
         // Ctrl+Space on the group and Ctrl+A leave it out too.
         ListRows::key(list, Qt::Key_Up, Qt::ControlModifier);
         // Ctrl+Up moved the current row without changing the selection; Ctrl+Space then toggles
         // the row it reached, which would select a group if groups could be selected.
         ListRows::key(list, Qt::Key_Space, Qt::ControlModifier);
         EXPECT_EQ(groupsselected(), 0);
         ListRows::key(list, Qt::Key_A, Qt::ControlModifier);
         EXPECT_EQ(groupsselected(), 0);
         // The tree has two groups and two documents. groupsselected() counts just the second
         // group, so it is the total of 2 that shows the first group stayed out as well.
         EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 2);
     }},
    {"AddFilesList", "TForm18", "ListBox1",
     [](ListRows& t) {
         const QString at = t.folder(QStringLiteral("add"));
         for (const char* name : {"1.htm", "2.htm", "3.htm"})
             t.home.write(QStringLiteral("add/") + QString::fromLatin1(name), "text");
         t.form->workbenchwindow().last_folder_addfiles = at;
     },
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         auto* files = qobject_cast<workbench::TForm18*>(window);
         // The row count is awaited together with listing(), so the clicks start once the three
         // files are really in the model.
         ASSERT_TRUE(
             waituntil([&] { return !files->listing() && list->model()->rowCount() == 3; }));
         auto* add = ListRows::part<QAbstractButton>(window, "Button1");
         auto* batch = ListRows::part<QLineEdit>(window, "Edit1");
         ListRows::clickrow(list, 0);
         EXPECT_EQ(batch->text(), QStringLiteral("1"));
         // The keys choose as a click does: the count, the batch size, the add button.
         add->setEnabled(false);
         // The click had already enabled the button, so it was switched off by hand: finding it
         // enabled below proves that the key move did it.
         ListRows::key(list, Qt::Key_Down, Qt::ShiftModifier);
         EXPECT_EQ(ListRows::part<QLabel>(window, "Label1")->text(), tofilescount + u'2');
         EXPECT_EQ(batch->text(), QStringLiteral("2"));
         EXPECT_TRUE(add->isEnabled());
     }},
    {"AddFilesGroups", "TForm18", "tw3", [](ListRows& t) { t.project().addgroup(u(u"Спорт")); },
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         auto* files = qobject_cast<workbench::TForm18*>(window);
         ASSERT_TRUE(waituntil([&] { return !files->listing(); }));
         auto* add = ListRows::part<QAbstractButton>(window, "Button1");
         ListRows::clickrow(list, 0);
         EXPECT_TRUE(add->isEnabled());
         // Switched off by hand for the same reason as in the file list: the click has just
         // enabled it.
         add->setEnabled(false);
         ListRows::key(list, Qt::Key_Down);
         EXPECT_EQ(list->currentIndex().data().toString(), u(u"Спорт"));
         EXPECT_TRUE(add->isEnabled());
     }},
    {"FoundPictures", "TForm22", "ListBox1",
     [](ListRows& t) {
         // The pictures are written to disk but not put into the project; the window has to find
         // them in the folder set on the next line.
         t.pictures();
         t.form->workbenchwindow().last_folder_addimages = t.home.path() + QStringLiteral("pics");
     },
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         auto* found = qobject_cast<workbench::TForm22*>(window);
         ASSERT_TRUE(
             waituntil([&] { return !found->working() && list->model()->rowCount() == 3; }));
         auto* label = ListRows::part<QLabel>(window, "Label1");
         ListRows::clickrow(list, 0);
         EXPECT_EQ(label->text(), tofilescount + u'1');
         // Shift+End extends the selection from the clicked row to the last one, so the count goes
         // from 1 to 3.
         ListRows::key(list, Qt::Key_End, Qt::ShiftModifier);
         EXPECT_EQ(label->text(), tofilescount + u'3');
     }},
    {"MacroTree", "TForm46", "TW_46_1", nullptr,
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         auto* macro = ListRows::part<QLabel>(window, "Label3");
         ListRows::click(list, ListRows::rowending(list, u(u" парсинга 1")));
         EXPECT_EQ(macro->text(), QStringLiteral("<HV_GRAN_1!>"));
         ListRows::key(list, Qt::Key_Down);
         EXPECT_EQ(macro->text(), QStringLiteral("<HV_GRAN_2!>"));
         ListRows::key(list, Qt::Key_End);
         // Home ends on the tree's first row, where the label must show its plain word again and
         // not the last macro.
         ListRows::key(list, Qt::Key_Home);
         EXPECT_EQ(macro->text(), u(u"макрос"));
     }},
    {"ExportGroups", "TForm15", "tw1",
     [](ListRows& t) {
         const int news = t.project().nodeat(0);
         t.document(news, QStringLiteral("a.htm"));
         t.document(news, QStringLiteral("b.htm"));
         t.document(t.project().addgroup(u(u"Спорт")), QStringLiteral("c.htm"));
     },
     [](ListRows&, QWidget* window, QAbstractItemView* list) {
         // Chosen before the click so that the count follows the current group: two documents were
         // put into the first group and one into the second.
         ListRows::part<QAbstractButton>(window, "RadioButton5")->click();
         auto* count = ListRows::part<QLabel>(window, "Label9");
         ListRows::clickrow(list, 0);
         EXPECT_EQ(count->text(), u(u"документов к экспорту: 2"));
         ListRows::key(list, Qt::Key_Down);
         EXPECT_EQ(count->text(), u(u"документов к экспорту: 1"));
     }},
    {"ProjectPictures", "TForm26", "ListBox1", [](ListRows& t) { t.setpictures(); },
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         ListRows::clickrow(list, 0);
         ListRows::key(list, Qt::Key_Down);
         ListRows::trigger(window, "N3");
         // The action must open entry 1, the row reached with Down; acting on the clicked row
         // would give entry 0.
         EXPECT_EQ(t.opened(), QStringList{t.project().picturelist().value(1)});
     }},
    {"MassResizePictures", "TForm25", "ListBox1", [](ListRows& t) { t.setpictures(); },
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         ListRows::clickrow(list, 0);
         ListRows::key(list, Qt::Key_End);
         ListRows::trigger(window, "N2");
         EXPECT_EQ(t.opened(), QStringList{t.project().picturelist().value(2)});
     }},
    {"PictureEditor", "TForm28", "ListBox1", [](ListRows& t) { t.setpictures(); },
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         auto* editor = qobject_cast<workbench::TForm28*>(window);
         ListRows::clickrow(list, 0);
         EXPECT_EQ(editor->editor_current_picture().size(), QSize(30, 20));
         ListRows::key(list, Qt::Key_Down);
         // Down alone must load the second picture: its size is the first one's with the sides
         // swapped, and the pixel check confirms the content.
         EXPECT_EQ(editor->editor_current_picture().size(), QSize(20, 30));
         EXPECT_EQ(editor->editor_current_picture().pixelColor(5, 5), QColor(Qt::blue));
         ListRows::trigger(window, "N1");
         EXPECT_EQ(t.opened(), QStringList{t.project().picturelist().value(1)});
     }},
    {"Report", "TForm70", "ListBox1_70",
     [](ListRows& t) {
         for (const char* host : {"a", "b", "c"})
             t.session->engine().report().append(
                 QStringLiteral("http://%1.test/{1}1{2}ua{3}").arg(QString::fromLatin1(host)), 0);
     },
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         // Brings the appended report lines into the model, so that the three rows are there to
         // count and click.
         qobject_cast<app::TForm70*>(window)->flush();
         ASSERT_EQ(list->model()->rowCount(), 3);
         ListRows::clickrow(list, 0, 1);
         ListRows::key(list, Qt::Key_Down);
         ListRows::trigger(window, "N1");
         // Just the address is opened, without the markers and values that follow it in the report
         // line.
         EXPECT_EQ(t.opened(), QStringList{QStringLiteral("http://b.test/")});
     }},
    {"SchedulerJobs", "TForm74", "ListBox1", nullptr,
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         QStringList jobs;
         for (const char* name : {"1.hvp", "2.hvp", "3.hvp"})
             jobs << t.home.write(QString::fromLatin1(name), "");
         // The answer has to be ready before the button is clicked, because the click asks for the
         // files at once.
         t.fake->answerfiles(jobs);
         ListRows::part<QAbstractButton>(window, "Button1")->click();
         ASSERT_EQ(ListRows::rows(list), jobs);
         ListRows::clickrow(list, 0);
         ListRows::key(list, Qt::Key_Down);
         ListRows::key(list, Qt::Key_Delete);
         // Delete takes away row 1. Had it acted on the clicked row, jobs[1] and jobs[2] would be
         // left.
         EXPECT_EQ(ListRows::rows(list), QStringList({jobs[0], jobs[2]}));
     }},
    {"Proxies", "TForm54", "ListBox1",
     [](ListRows& t) {
         // Filled through the settings store before the window opens, so the window shows these
         // rows from the start.
         t.session->store().list(u"TForm54.ListBox1")->setitems({"h1:1", "h2:2", "h3:3"});
     },
     [](ListRows&, QWidget*, QAbstractItemView* list) {
         ListRows::clickrow(list, 0);
         ListRows::key(list, Qt::Key_Down);
         ListRows::key(list, Qt::Key_Delete);
         EXPECT_EQ(ListRows::rows(list), QStringList({"h1:1", "h3:3"}));
     }},
    {"CsvTable", "TForm78", "sg", nullptr,
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         const QString csv = t.home.write(QStringLiteral("t.csv"), "a;b;c\r\nd;e;f\r\n");
         ASSERT_TRUE(qobject_cast<exporting::TForm78*>(window)->loadcsv(csv));
         ListRows::clickrow(list, 0, 0);
         ListRows::key(list, Qt::Key_Right);
         // Right moved the current cell from a to b, and the action blanks that whole column: b
         // and e become empty while a and c stay. Acting on the clicked cell would have blanked a.
         ListRows::trigger(window, "N4");
         const QAbstractItemModel* m = list->model();
         EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("a"));
         EXPECT_EQ(m->index(0, 1).data().toString(), QString());
         EXPECT_EQ(m->index(1, 1).data().toString(), QString());
         EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("c"));
     }},
    {"LinkList", "TForm1", "ListBox1",
     [](ListRows& t) {
         t.session->store()
             .list(project::keys::link_list)
             ->setitems({"http://a.test/", "http://b.test/", "http://c.test/"});
     },
     [](ListRows& t, QWidget* window, QAbstractItemView* list) {
         ListRows::clickrow(list, 0);
         ListRows::key(list, Qt::Key_Down);
         // The list's own menu (the main window has an N26 of the macro windows too).
         ListRows::trigger(ListRows::part<QMenu>(window, "PopupMenu2"), "N26");
         EXPECT_EQ(t.opened(), QStringList{QStringLiteral("http://b.test/")});
     }},
};

// A fatal assertion inside run leaves that lambda or helper but not this body, so the window is
// still closed afterwards.
TEST_P(ListRows, AKeyMoveDoesWhatAClickDoes)
{
    const ListCase& c = GetParam();
    // Some entries have no preparation, and calling an empty std::function would throw.
    if (c.prepare) c.prepare(*this);
    QWidget* window = open(c.window);
    ASSERT_TRUE(window);
    auto* list = part<QAbstractItemView>(window, c.list);
    ASSERT_TRUE(list);
    // A list on a tab page that is not in front is not visible, and click() needs its rows on
    // screen. The main window's link list sits on such a page.
    test::showpage(list);
    ASSERT_TRUE(waituntil([list] { return list->isVisible(); }));
    c.run(*this, window, list);
    // The main window belongs to the fixture, which takes it down itself.
    if (window != form.get()) window->close();
}

// Uses the entry's name in place of an index, giving names such as
// Lists/ListRows.AKeyMoveDoesWhatAClickDoes/CsvTable, so one list can be run by a filter.
INSTANTIATE_TEST_SUITE_P(Lists, ListRows, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
