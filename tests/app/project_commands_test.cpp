// The project commands of the main window's File menu and Ctrl+S, driven through scripted
// dialogs, and the auto-project read at the first show.

#include "app/main_window.h"
#include "app/session.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>

#include <memory>

using hv::app::TForm1;

namespace {

// Dialogs that wander to another folder, as real ones may.
class WanderingMessages : public hv::platform::FakeMessages {
public:
    // Empty leaves the current folder alone. Once set it applies to each later dialog of the test,
    // open or save, answered or cancelled.
    QString wanderto;
    // The filter is logged and the current folder moved before the base class records the call and
    // gives the scripted answer, so the caller gets control back in the wrong folder and has to
    // restore it.
    QString getopenfilename(const QString& c, const QString& f, const QString& filter) override
    {
        filters << filter;
        if (!wanderto.isEmpty()) QDir::setCurrent(wanderto);
        return FakeMessages::getopenfilename(c, f, filter);
    }
    // Moves the folder just as the open dialog does. The suggested name travels on to the base
    // class, where lastproposal() reads it back from the recorded call.
    QString getsavefilename(const QString& c, const QString& s, const QString& filter) override
    {
        filters << filter;
        if (!wanderto.isEmpty()) QDir::setCurrent(wanderto);
        return FakeMessages::getsavefilename(c, s, filter);
    }
    // What the last dialog proposed: the open dialog's folder or the save dialog's file.
    QString lastproposal() const { return calls().back().caption; }
    // Open and save dialogs share this list, in the order they came up, so last() belongs to the
    // latest dialog of either kind.
    QStringList filters;
};

// The first line of the message only. The tests append a line feed and the path of the file that
// could not be read.
const QString failedopen = QStringLiteral("Не удалось открыть файл проекта!");
const QString newquestion =
    QStringLiteral("Вы уверены, что хотите сбросить все настройки и создать новый проект?");

// A program of its own: a Session over a program folder (a fresh one unless given) and its
// main window.
struct Program {
    // An empty `folder` selects the program's own `home`. A test passes a folder when it has to
    // prepare the files in it first or start a second program on the same one.
    explicit Program(std::shared_ptr<hv::platform::Messages> messages,
                     const QString& folder = QString())
        : session(folder.isEmpty() ? home.path() : folder, std::move(messages)), window(session)
    {
    }
    // The order of these three members matters: `session` is built from home.path() and `window`
    // from `session`. Destruction runs the other way, so the window goes before the session it
    // uses, and the folder goes last.
    hv::test::TempDir home;
    hv::app::Session session;
    TForm1 window;
};

// Holds one program on `home` with scripted dialogs. Project files go to `dir` and wandering
// dialogs end up in `elsewhere`, so a path built from the wrong folder shows up as a wrong value.
class ProjectCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<WanderingMessages>();
        // Taken before any dialog can wander. The tests compare against it after a command, and
        // TearDown() returns to it.
        startfolder = QDir::currentPath();
        session = std::make_unique<hv::app::Session>(home.path(), fake);
        form = std::make_unique<TForm1>(*session);
    }
    // The current folder belongs to the whole process, so a test that ends elsewhere would pass
    // its folder on to the next test. It is also left here before the temporary folders are
    // destroyed with the fixture.
    void TearDown() override { QDir::setCurrent(startfolder); }

    // Runs a command through its action, found by object name, so the connection to the handler is
    // tested too. The assertion leaves only this helper: with a wrong name the test is marked
    // failed but carries on with its next line.
    void trigger(const char* name)
    {
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    hv::project::SettingsStore& store() { return form->store(); }
    QString statuspanel0()
    {
        return form->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))->text();
    }
    // Writes a project from a separate store, so the window's own settings stay untouched and
    // everything but the two given values keeps its default. A failed write is reported as a test
    // failure, yet the path is still returned.
    QString writeproject(const QString& name, const QStringList& links, const QString& edit35)
    {
        hv::project::SettingsStore s;
        s.list(u"TForm1.ListBox1")->setitems(links);
        s.settext(u"TForm1.Edit35", edit35);
        const QString path = dir.file(name);
        EXPECT_TRUE(hv::project::saveproj(s, path, *fake));
        return path;
    }

    std::shared_ptr<WanderingMessages> fake;
    hv::test::TempDir home;
    hv::test::TempDir dir;
    hv::test::TempDir elsewhere;
    QString startfolder;
    // Declared before `form`, which refers to it, so that the form is destroyed first.
    std::unique_ptr<hv::app::Session> session;
    std::unique_ptr<TForm1> form;
};

} // namespace

// Compares the whole visible menu in order, so adding, renaming or moving an entry has to be
// matched here.
TEST_F(ProjectCommands, TheFileMenuHoldsTheCommands)
{
    QMenu* file = form->menuBar()->findChild<QMenu*>(QStringLiteral("File1"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), QStringLiteral("&Файл"));
    QStringList visible;
    for (QAction* a : file->actions())
        if (a->isVisible() && !a->isSeparator()) visible << a->text();
    EXPECT_EQ(visible,
              QStringList({"загрузить проект (ctrl+o)", "сохранить проект (ctrl+s)",
                           "создать новый проект (ctrl+n)",
                           "Загрузить проект от старой версии программы (созданный до Harvella II)",
                           "создать новый проект с базовыми настройками для CSV",
                           "сброс кнопок управления",
                           "высота панелей для систем со 100% увеличением шрифта",
                           "высота панелей для систем со 125% увеличением шрифта",
                           "высота панелей для систем со 150% увеличением шрифта",
                           "высота панелей для систем со 165% увеличением шрифта", "выход"}));
    // N39 is looked up by name because the list above skips hidden actions and would not tell a
    // hidden one from one that does not exist.
    EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("N39"))->isVisible());
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Action8"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Action10"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+N")));
}

TEST_F(ProjectCommands, NewProjectAsksAndResetsOnYes)
{
    store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("a")});
    // Differs from the default "10", so a refused reset (still "3") and a performed one ("10") can
    // be told apart.
    store().settext(u"TForm1.Edit35", QStringLiteral("3"));
    fake->answerno();
    trigger("N67");
    EXPECT_EQ(fake->texts(QStringLiteral("question")), QStringList{newquestion});
    EXPECT_EQ(store().text(u"TForm1.Edit35"), QStringLiteral("3"));

    fake->answeryes();
    trigger("Action10");
    // The fake keeps its calls for the whole test: one question came from N67 and one from
    // Action10, which shows that both entries ask.
    EXPECT_EQ(fake->texts(QStringLiteral("question")).size(), 2);
    EXPECT_EQ(store().text(u"TForm1.Edit35"), QStringLiteral("10"));
    EXPECT_EQ(store().list(u"TForm1.ListBox1")->count(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (безымянный.hvp)"));
    EXPECT_EQ(statuspanel0(), QStringLiteral(" элементов к обработке 0"));
}

TEST_F(ProjectCommands, OpenLoadsTheFileAndCtrlSWritesBackWithoutADialog)
{
    const QString p = writeproject(
        QStringLiteral("a.hvp"), {QStringLiteral("u1"), QStringLiteral("u2")}, QStringLiteral("4"));
    // Undo text belongs to the list being replaced. It is filled here so that the check after the
    // open can see it emptied.
    store().settext(u"link_list_undo_text", QStringLiteral("undo"));
    fake->wanderto = elsewhere.path();
    fake->answerfile(p);
    trigger("N47");
    // The dialog moved to `elsewhere`, so this holds only if the command put the current folder
    // back.
    EXPECT_EQ(QDir::currentPath(), startfolder);
    EXPECT_EQ(fake->calls().back().kind, QStringLiteral("open"));
    EXPECT_EQ(fake->filters.last(), QStringLiteral("Harvella project (*.hvp)"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + p + u')');
    EXPECT_EQ(form->current_project_path(), p);
    EXPECT_EQ(form->last_project_folder(), dir.path());
    EXPECT_EQ(store().text(u"TForm1.Edit35"), QStringLiteral("4"));
    EXPECT_EQ(store().text(u"link_list_undo_text"), QString());
    EXPECT_EQ(statuspanel0(), QStringLiteral(" элементов к обработке 2"));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());

    // The next open starts in the folder of this one.
    trigger("N47");
    // The one scripted answer is used up, so this second dialog is cancelled, but its proposal has
    // been recorded all the same.
    EXPECT_EQ(fake->lastproposal(), dir.path());

    // The file on disk still holds "4", so finding "6" in it below proves that Ctrl+S wrote the
    // current settings.
    store().settext(u"TForm1.Edit35", QStringLiteral("6"));
    trigger("Action8");
    EXPECT_EQ(fake->calls().back().kind, QStringLiteral("message")); // no dialog
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("сохранено: ") + p});
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<HV_PARSING_EDIT_35>6</HV_PARSING_EDIT_35>"));
}

TEST_F(ProjectCommands, AFailedOrCancelledOpenLeavesTheProjectAsItWas)
{
    const QString p =
        writeproject(QStringLiteral("a.hvp"), {QStringLiteral("u1")}, QStringLiteral("4"));
    fake->answerfile(p);
    trigger("N47");
    // The project's text serves as a snapshot: comparing it later covers every setting the writer
    // puts out, not just the few this test names.
    const QString before = hv::project::projecttext(store());

    fake->answerfile(dir.file(QStringLiteral("missing.hvp")));
    trigger("N47");
    // The exact list also shows that the successful open before it said nothing.
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{failedopen + u'\n' + dir.file(QStringLiteral("missing.hvp"))});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + p + u')');
    EXPECT_EQ(form->current_project_path(), p);
    EXPECT_EQ(hv::project::projecttext(store()), before);

    // The dialog wanders even when it is cancelled, so the current folder has to be restored on
    // that path as well.
    fake->wanderto = elsewhere.path();
    trigger("N47"); // unscripted: cancelled
    EXPECT_EQ(QDir::currentPath(), startfolder);
    EXPECT_EQ(form->current_project_path(), p);
    EXPECT_EQ(hv::project::projecttext(store()), before);
}

TEST_F(ProjectCommands, SaveAsProposesANameFromTheCurrentLink)
{
    struct Case {
        QString item;
        QString proposed;
    };
    const Case cases[] = {
        {"https://WWW.Example.Com/news/page.html", "Example_Com"},
        {"http://Www.site.ru", "site_ru"},
        {"http://sub.host.ru/a/b?x=1", "sub_host_ru"},
        {"http://h.ru/1/2/3/4/5/6/7/8/9/10/11/12/13", "h_ru/1/2"},
        {"C:\\dir\\file.v1.txt", "C:\\dir\\file_v1_txt"},
        {"ftp://WWW.x.org/", "x_org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        // A new program for each case keeps the project untitled and without a last folder, so the
        // proposal is the bare name. No answer is scripted, so each dialog is cancelled and
        // nothing is saved.
        Program program2(fake);
        TForm1& window = program2.window;
        // The link under test stands in the second row, so a name wrongly taken from the first row
        // would show.
        window.store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("first"), c.item});
        auto* list = window.findChild<QListView*>(QStringLiteral("ListBox1"));
        list->setCurrentIndex(list->model()->index(1, 0));
        window.N35Click();
        EXPECT_EQ(fake->lastproposal(), c.proposed);
    }

    // No current item: nothing is proposed.
    form->N35Click();
    // The fixture's list is empty, so there is no current row to build a name from.
    EXPECT_EQ(fake->lastproposal(), QString());
}

TEST_F(ProjectCommands, SaveAsWritesTheFileAndTitlesTheProject)
{
    store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://www.a.ru/x")});
    auto* list = form->findChild<QListView*>(QStringLiteral("ListBox1"));
    list->setCurrentIndex(list->model()->index(0, 0));
    fake->wanderto = elsewhere.path();

    // A name without extension gets ".hvp".
    fake->answerfile(dir.file(QStringLiteral("mine")));
    trigger("N35");
    const QString p = dir.file(QStringLiteral("mine.hvp"));
    EXPECT_EQ(QDir::currentPath(), startfolder);
    EXPECT_EQ(fake->lastproposal(), QStringLiteral("a_ru"));
    EXPECT_TRUE(QFile::exists(p));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + p + u')');
    EXPECT_EQ(form->current_project_path(), p);
    EXPECT_EQ(form->last_project_folder(), dir.path());

    // A titled project proposes its own file, whatever the list holds.
    trigger("N35");
    // The current row still says "a_ru", so the full path here shows that the project's own file
    // takes precedence over the list.
    EXPECT_EQ(fake->lastproposal(), p);

    // A write that fails keeps the window on the project it showed.
    fake->answerfile(dir.file(QStringLiteral("no/such/folder/x.hvp")));
    trigger("N35");
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{QStringLiteral(
                  "Не удалось сохранить проект!\n\rВозможно нет прав для записи файла.")});
    // Title and path may change only after a successful write. Otherwise the next Ctrl+S would go
    // to a file that was never made.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + p + u')');
    EXPECT_EQ(form->current_project_path(), p);

    // A new project and a new list: the name comes from the list again, in the folder of the
    // last file chosen.
    fake->answeryes();
    // The reset makes the project untitled again; without it the dialog would go on proposing
    // "mine.hvp".
    trigger("N67");
    store().list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://b.ru/y")});
    list->setCurrentIndex(list->model()->index(0, 0));
    trigger("N35");
    // The folder is that of the failed save: choosing a file is enough to remember its folder,
    // even though the write failed and the project kept its old path.
    EXPECT_EQ(fake->lastproposal(), dir.path() + QStringLiteral("no/such/folder/b_ru"));
}

TEST_F(ProjectCommands, CtrlSOnAnUntitledProjectAsksForAName)
{
    // No answer is scripted, so the save dialog is cancelled. The project stays untitled and no
    // "saved" message may appear.
    trigger("Action8");
    EXPECT_EQ(fake->calls().back().kind, QStringLiteral("save"));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());

    // Untitled also when the project names "безымянный.hvp".
    store().settext(u"current_project_path", hv::project::untitledproject);
    trigger("Action8");
    // Two in total, one for each press: the placeholder name is treated like an empty path and is
    // not written to as a file.
    EXPECT_EQ(fake->texts(QStringLiteral("save")).size(), 2);
}

TEST_F(ProjectCommands, CtrlSSaysSavedOnlyWhenTheWriteSucceeded)
{
    // The folder "gone" is not created, so the write has to fail. Setting the path straight in the
    // store makes the project titled, and Ctrl+S tries the write without a dialog.
    const QString p = dir.file(QStringLiteral("gone/p.hvp"));
    store().settext(u"current_project_path", p);
    trigger("Action8");
    const QStringList messages = fake->texts(QStringLiteral("message"));
    // Exactly one message: the failure must not be followed by "сохранено".
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Не удалось сохранить проект!")));
}

TEST_F(ProjectCommands, ThePreviousGenerationOpenJoinsTheTemplates)
{
    // The older format keeps the text before and after a value in two fields. Loading joins them
    // around the marker, so "A" and "B" become "A[VALUE]B" in a single setting. The list field
    // holds one line, hence the count of 1 in the status panel.
    const QString p =
        dir.write(QStringLiteral("old.hvp"), "Harvella project file 2.0 (parsing)\r\n"
                                             "<HV_PARSING_EDIT_50_1>A</HV_PARSING_EDIT_50_1>\r\n"
                                             "<HV_PARSING_EDIT_50_2>B</HV_PARSING_EDIT_50_2>\r\n"
                                             "<HV_PARSING_LB_1>u1\r\n</HV_PARSING_LB_1>\r\n");
    store().settext(u"link_list_undo_text", QStringLiteral("undo"));
    fake->answerfile(p);
    trigger("Harvella1");
    EXPECT_EQ(store().text(u"TForm50.Edit1"), QStringLiteral("A[VALUE]B"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + p + u')');
    EXPECT_EQ(form->current_project_path(), p);
    EXPECT_EQ(store().text(u"link_list_undo_text"), QString());
    EXPECT_EQ(statuspanel0(), QStringLiteral(" элементов к обработке 1"));

    // Cancelled: nothing changes.
    trigger("Harvella1");
    EXPECT_EQ(store().text(u"TForm50.Edit1"), QStringLiteral("A[VALUE]B"));
    EXPECT_EQ(form->current_project_path(), p);
}

TEST_F(ProjectCommands, TheAutoProjectIsReadAtTheFirstShow)
{
    // None yet: no message, the defaults stay.
    {
        // `elsewhere` is still empty here, and the later blocks reuse it with a file in place.
        Program program3(fake, elsewhere.path());
        TForm1& window = program3.window;
        window.show();
        EXPECT_TRUE(fake->calls().empty());
        EXPECT_EQ(window.store().text(u"TForm1.Edit35"), QStringLiteral("10"));
    }

    // One that exists is read once.
    hv::project::SettingsStore s;
    s.settext(u"TForm1.Edit35", QStringLiteral("4"));
    s.list(u"TForm1.ListBox1")->setitems({QStringLiteral("u1")});
    ASSERT_TRUE(hv::project::saveproj(s, elsewhere.file(QStringLiteral("new_options.ini")), *fake));
    {
        Program program4(fake, elsewhere.path());
        TForm1& window = program4.window;
        window.show();
        EXPECT_EQ(window.store().text(u"TForm1.Edit35"), QStringLiteral("4"));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))->text(),
                  QStringLiteral(" элементов к обработке 1"));
        // The file still says "4". If the second show read it again, this "5" would be lost.
        window.store().settext(u"TForm1.Edit35", QStringLiteral("5"));
        window.hide();
        window.show();
        EXPECT_EQ(window.store().text(u"TForm1.Edit35"), QStringLiteral("5"));
    }
    EXPECT_TRUE(fake->calls().empty());

    // One that exists but cannot be read says so.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("new_options.ini")));
    // A folder with the auto-project's name exists but cannot be opened as a file, which sets this
    // case apart from the silent one where nothing is there.
    Program program5(fake, dir.path());
    TForm1& window = program5.window;
    window.show();
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{failedopen + u'\n' + dir.file(QStringLiteral("new_options.ini"))});
}

TEST_F(ProjectCommands, ClosingTheWindowWritesTheAutoProject)
{
    store().settext(u"TForm1.Edit35", QStringLiteral("7"));
    form->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    const QString autoproject = home.file(QStringLiteral("new_options.ini"));
    QFile written(autoproject);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared byte for byte: a UTF-8 byte order mark, then the same text the project writer gives
    // for the store.
    EXPECT_EQ(written.readAll(),
              QByteArray("\xEF\xBB\xBF") + hv::project::projecttext(store()).toUtf8());
    EXPECT_TRUE(fake->calls().empty());

    // Read back at the next start.
    Program program6(fake, home.path());
    // Started on the same folder while the first program object still exists, so the "7" can only
    // have come through the file.
    TForm1& next = program6.window;
    next.show();
    EXPECT_EQ(next.store().text(u"TForm1.Edit35"), QStringLiteral("7"));

    // A write that fails says so and the window closes all the same.
    Program program7(fake, dir.path());
    TForm1& window = program7.window;
    window.show();
    // Made only after the first show. Were it there earlier, the show would report a failed read
    // and the list below would hold two messages.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("new_options.ini")));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{QStringLiteral(
                  "Не удалось сохранить проект!\n\rВозможно нет прав для записи файла.")});
}
