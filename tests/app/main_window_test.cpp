// The main window as the user drives it, offscreen: start-up and close-down with the program
// folder's files, runs started with F5 against the loopback server, the pause, the preview,
// the field handlers and the close during a run.

#include "app/main_window.h"
#include "app/progress_text.h"
#include "app/report_window.h"
#include "app/session.h"
#include "engine/run_report.h"
#include "links/link_run.h"
#include "project/settings_store.h"
#include "setup/browser_host.h"
#include "setup/repeating_boundaries_window.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/maker_addresses.h"
#include "widgets/qt_messages.h"
#include <QPushButton>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

using namespace hv;
using hv::test::u;

namespace {

class FakeLinkRun : public links::LinkRun {
public:
    int runs = 0, previews = 0, stops = 0;
    void links() override { ++runs; }
    void linkspreview() override { ++previews; }
    void stop() override { ++stops; }
    qint64 link_run_position() const override { return 3; }
    qint64 link_run_total() const override { return 9; }
};

using hv::test::waituntil;

class MainWindowTest : public ::testing::Test {
protected:
    test::TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    FakeLinkRun linkrun;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

    void TearDown() override { stop(); }

    void start()
    {
        session = std::make_unique<app::Session>(home.path(), fake);
        form = std::make_unique<app::TForm1>(*session);
        form->resize(1200, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void stop()
    {
        if (form) form->close();
        form.reset();
        session.reset();
    }
    template <typename T> T* child(const char* name)
    {
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    QAction* action(const char* name) { return child<QAction>(name); }
    project::SettingsStore& store() { return session->store(); }
    project::SettingsList& links() { return *store().list(u"TForm1.ListBox1"); }
    // Types into a field as a user would and leaves it for the link list.
    void type(const char* field, const QString& text)
    {
        auto* edit = child<QLineEdit>(field);
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        child<QListView>("ListBox1")->setFocus();
        QApplication::processEvents();
    }
    bool idle()
    {
        return action("ToolButton2")->isEnabled() && !action("ToolButton5")->isEnabled();
    }
    bool waitidle(int ms = hv::test::kExpectMs)
    {
        return waituntil([&] { return session->canstartrun() && idle(); }, ms);
    }
    void f5() { QTest::keyClick(form.get(), Qt::Key_F5); }
    QString panel(int i) { return form->statuspanel(i); }
    QStringList messages() { return fake->texts(QStringLiteral("message")); }
};

QStringList servepages(test::LoopbackServer& server, int count, int delayms)
{
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        test::Route r = test::Route::text("<html><body><p>page " + QByteArray::number(i) +
                                          "</p></body></html>");
        r.delayms = delayms;
        server.route("/p" + QByteArray::number(i), r);
        out << server.url(QStringLiteral("/p%1").arg(i));
    }
    return out;
}

} // namespace

TEST_F(MainWindowTest, FirstStartInAnEmptyFolderAndBack)
{
    start();
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(form->panel_zoom_percent(), 100);
    EXPECT_EQ(child<QWidget>("Panel2")->height(), 274);
    EXPECT_EQ(form->traytip(), QStringLiteral("Harvella II"));
    EXPECT_TRUE(form->trayshown());
    EXPECT_TRUE(idle());
    EXPECT_EQ(panel(0), u(u" элементов к обработке 0"));

    type("Edit35", QStringLiteral("7"));
    type("Edit7", home.path() + QStringLiteral("saved"));
    links().setitems(
        {QStringLiteral("http://a/1"), QStringLiteral("http://a/2"), QStringLiteral("http://a/3")});
    QDir().mkpath(home.file(QStringLiteral("preview_files/x")));
    home.write(QStringLiteral("preview_files/x/1.htm"), "x");
    stop();
    for (const char* name : {"zoom.ini", "fllist.hvf", "options3.ini", "programmoptions.ini",
                             "urllist.hvl", "new_options.ini", "testp"})
        EXPECT_TRUE(QFileInfo::exists(home.file(QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("preview_files"))));
    EXPECT_EQ(home.read(QStringLiteral("zoom.ini")), QByteArray("100\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("urllist.hvl")),
              QByteArray("http://a/1\r\nhttp://a/2\r\nhttp://a/3\r\n"));
    EXPECT_EQ(home.read(QStringLiteral("programmoptions.ini")), QByteArray("10000\r\n0\r\n0\r\n"));

    start();
    EXPECT_EQ(child<QLineEdit>("Edit35")->text(), QStringLiteral("7"));
    EXPECT_EQ(child<QLineEdit>("Edit7")->text(), home.path() + QStringLiteral("saved/"));
    EXPECT_EQ(links().count(), 3);
    EXPECT_EQ(panel(0), u(u" элементов к обработке 3"));
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(MainWindowTest, SideFilesAtStart)
{
    home.write(QStringLiteral("zoom.ini"), "abc");
    start();
    EXPECT_EQ(form->panel_zoom_percent(), 100);
    stop();

    // The auto-project holds the exclusion list too; without it the list comes from its file.
    QFile::remove(home.file(QStringLiteral("new_options.ini")));
    home.write(QStringLiteral("zoom.ini"), "150");
    home.write(QStringLiteral("programmoptions.ini"), "500\r\n0\r\n1\r\n");
    // "тест" and "код" in Windows-1251.
    home.write(QStringLiteral("fllist.hvf"), QByteArray("\xF2\xE5\xF1\xF2\r\n\xEA\xEE\xE4\r\n"));
    start();
    EXPECT_EQ(form->panel_zoom_percent(), 150);
    EXPECT_EQ(child<QWidget>("Panel2")->height(), 411);
    const app::ReportOptions o = form->report().options();
    EXPECT_EQ(o.maximumlines, 500);
    EXPECT_FALSE(o.autoscroll);
    EXPECT_TRUE(o.keepreport);
    EXPECT_TRUE(store().flag(u"TForm70.CheckBox2"));
    EXPECT_EQ(store().text(u"TForm1.Memo1"), u(u"тест\r\nкод\r\n"));

    // A character Windows-1251 lacks survives the close and the next start.
    store().settext(u"TForm1.Memo1", u(u"тест\r\n日本\r\n"));
    store().settext(u"TForm9.RichEdit2", u(u"фильтр ✓"));
    stop();
    QFile::remove(home.file(QStringLiteral("new_options.ini")));
    start();
    EXPECT_EQ(store().text(u"TForm1.Memo1"), u(u"тест\r\n日本\r\n"));
    EXPECT_EQ(store().text(u"TForm9.RichEdit2"), u(u"фильтр ✓"));
    EXPECT_EQ(form->panel_zoom_percent(), 150);
}

TEST_F(MainWindowTest, PanelHeightsFollowPageAndZoom)
{
    start();
    auto* tabs = child<QTabWidget>("PageControl1");
    const struct {
        int zoom, page, panel2, panel1;
    } cases[] = {
        {100, 0, 274, 104}, {100, 1, 186, 104}, {100, 2, 572, 104},
        {150, 2, 858, 156}, {125, 1, 232, 130}, {165, 0, 452, 172},
    };
    for (const auto& c : cases) {
        tabs->setCurrentIndex(c.page);
        form->setpanelzoom(c.zoom);
        EXPECT_EQ(child<QWidget>("Panel2")->maximumHeight(), c.panel2) << c.zoom << " " << c.page;
        EXPECT_EQ(child<QWidget>("Panel1")->maximumHeight(), c.panel1) << c.zoom << " " << c.page;
    }
    // A tab change lays the panel out again.
    form->setpanelzoom(100);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(child<QWidget>("Panel2")->maximumHeight(), 186);
    // The tray tip is cut to 127 characters.
    form->Ic(3, 0, QString(200, u'x'));
    EXPECT_EQ(form->traytip().size(), 127);
    form->Ic(2, 0, QString());
    EXPECT_FALSE(form->trayshown());
}

TEST_F(MainWindowTest, UnwritableProgramFolder)
{
    // Folders stand where the files go: no write succeeds, even for root.
    for (const char* name :
         {"testp", "fllist.hvf", "zoom.ini", "urllist.hvl", "options3.ini", "programmoptions.ini"})
        ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromLatin1(name)));
    start();
    const QStringList atstart = messages();
    ASSERT_EQ(atstart.size(), 1);
    EXPECT_TRUE(atstart[0].startsWith(u(u"У программы нет прав на запись/создание файлов, из-за "
                                        u"этого могут быть сбои (или зависания) в работе "
                                        u"программы!!!")));
    EXPECT_TRUE(atstart[0].endsWith(u(u"Разрешите запись в папку программы (") + home.path() +
                                    u(u") или укажите другую папку в переменной окружения "
                                      u"HARVELLA_HOME.")));
    fake->clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(messages(), QStringList{u(u"Программе не удалось сохранить файл настроек! Проверьте "
                                        u"права на запись в папку программы.")});
    // The close went on: the auto-project is written.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("new_options.ini"))).isFile());
}

TEST_F(MainWindowTest, F5RunsTheContentTabAndShowsProgress)
{
    test::LoopbackServer server;
    start();
    links().setitems(servepages(server, 20, 0));
    // The first page comes at once; the others wait until the test has seen the window of a run
    // with one page done, however fast the workers are.
    test::HeldAnswers held;
    for (int i = 2; i <= 20; ++i) {
        test::Route r = test::Route::text("<html><body><p>page " + QByteArray::number(i) +
                                          "</p></body></html>");
        r.before = held.hook();
        server.route("/p" + QByteArray::number(i), r);
    }
    store().settext(u"TForm1.Edit35", QStringLiteral("5"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    form->report().flush();
    // The progress timer ticks by itself too, once a second, while the test waits.
    QSignalSpy ticks(&form->Timer9, &QTimer::timeout);
    f5();
    EXPECT_FALSE(action("ToolButton2")->isEnabled());
    EXPECT_TRUE(action("ToolButton5")->isEnabled());
    EXPECT_EQ(panel(1), u(u" парсинг контента"));
    EXPECT_TRUE(child<QWidget>("Panel3")->isVisible());
    EXPECT_EQ(child<QLabel>("Label6")->text(), u(u"загружено элементов: 0 из 20"));
    EXPECT_TRUE(form->Timer9.isActive());
    // F5 again while the run goes on: the busy message, nothing else.
    f5();
    EXPECT_EQ(messages(), QStringList{u(u"Пожалуйста, дождитесь завершения предыдущей операции.")});
    fake->clear();

    // The label and the tray tip rise with the items done.
    ASSERT_TRUE(waituntil(
        [&] { return child<QLabel>("Label6")->text() == u(u"загружено элементов: 1 из 20"); }));
    EXPECT_EQ(form->traytip(), u(u"Harvella II\nпарсинг контента: 1/20 (5%)"));
    form->Timer9Timer();
    EXPECT_TRUE(panel(2).startsWith(u(u" прошло: ") + app::formatduration(ticks.count() + 1) +
                                    u(u" / осталось: ")))
        << panel(2).toStdString() << " after " << ticks.count() << " ticks of the timer";
    EXPECT_TRUE(panel(2).endsWith(u(u" документов в секунду)")));
    EXPECT_TRUE(action("ToolButton5")->isEnabled());

    held.release();
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(fake->beeps(), 1);
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(2), QString());
    EXPECT_EQ(panel(0), u(u" элементов к обработке 0"));
    EXPECT_FALSE(child<QWidget>("Panel3")->isVisible());
    EXPECT_FALSE(form->Timer9.isActive());
    EXPECT_EQ(form->traytip(), QStringLiteral("Harvella II"));
    form->report().flush();
    const QStringList lines = form->report().model().lines();
    ASSERT_EQ(lines.size(), 20);
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("{1}") + home.path() + QStringLiteral("out/")))
            << line.toStdString();
    EXPECT_EQ(form->report().statustext(), u(u" сохранено: 20"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(server.requests().size(), 20);
}

TEST_F(MainWindowTest, F5ByPage)
{
    test::LoopbackServer server;
    start();
    form->setlinkrun(&linkrun);
    links().setitems(servepages(server, 2, 0));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    auto* tabs = child<QTabWidget>("PageControl1");
    tabs->setCurrentIndex(1);
    f5();
    EXPECT_EQ(linkrun.runs, 1);
    EXPECT_TRUE(session->canstartrun());
    // The progress timer follows the link run's counters.
    form->StartTimer9();
    form->Timer9Timer();
    EXPECT_TRUE(panel(2).contains(u(u"осталось: 00:00:02"))) << panel(2).toStdString();
    form->StopTimer9();

    tabs->setCurrentIndex(2);
    f5();
    EXPECT_FALSE(session->canstartrun());
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(linkrun.runs, 1);
    form->report().flush();
    EXPECT_EQ(form->report().model().rowCount(), 2);
}

TEST_F(MainWindowTest, PauseAndTheRefusedStart)
{
    test::LoopbackServer server;
    start();
    // The pages answer only when the server stops: the two first ones are still under way
    // whenever the pause comes.
    links().setitems(servepages(server, 6, 600000));
    store().settext(u"TForm1.Edit35", QStringLiteral("2"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    f5();
    ASSERT_TRUE(waituntil([&] { return server.requests().size() >= 2; }));
    action("ToolButton5")->trigger();
    EXPECT_EQ(panel(1), u(u" докачка элементов и завершение потоков"));
    EXPECT_FALSE(action("ToolButton2")->isEnabled());
    EXPECT_FALSE(action("ToolButton5")->isEnabled());
    EXPECT_TRUE(form->Timer3.isActive());

    // The button timer fires while a worker is still busy: the button comes back, but a start
    // is refused and leaves the report and the run alone.
    form->Timer3Timer();
    EXPECT_TRUE(action("ToolButton2")->isEnabled());
    EXPECT_FALSE(form->Timer3.isActive());
    ASSERT_FALSE(session->canstartrun());
    const int requests = int(server.requests().size());
    session->engine().report().append(QStringLiteral("marker{1}1{2}{3}"), 0);
    const QStringList before = links().items();
    f5();
    EXPECT_EQ(messages(), QStringList{u(u"Пожалуйста, дождитесь завершения предыдущей операции.")});
    // A busy worker may still add its own line around the marker; the refused start must not
    // have cleared the report.
    EXPECT_TRUE(session->engine().report().lines().contains(QStringLiteral("marker{1}1{2}{3}")));
    EXPECT_EQ(links().items(), before);

    ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
    // No item was started after the pause; the two pages it cut short are back in the list.
    EXPECT_EQ(int(server.settledrequests().size()), requests);
    EXPECT_EQ(links().count(), 6);
    ASSERT_TRUE(waitidle());
    // After the last worker the start works again.
    fake->clear();
    store().settext(u"TForm1.Edit35", QStringLiteral("4"));
    server.route("/fast", test::Route::text("<p>fast</p>"));
    links().setitems({server.url(QStringLiteral("/fast"))});
    f5();
    EXPECT_TRUE(messages().isEmpty());
    ASSERT_TRUE(waitidle());
}

TEST_F(MainWindowTest, EmptyListAndTheScheduler)
{
    start();
    f5();
    EXPECT_EQ(messages(), QStringList{u(u"Нет ни одной ссылки для парсинга!\n\rДобавьте хотя бы "
                                        u"одну в список ссылок для парсинга.")});
    fake->clear();
    QSignalSpy next(session.get(), &app::Session::loadnextproject);
    session->setscheduleractive(true);
    f5();
    EXPECT_EQ(next.count(), 1);
    EXPECT_TRUE(messages().isEmpty());
    // The pause ends scheduled parsing.
    form->Timer4.start();
    action("ToolButton5")->setEnabled(true);
    action("ToolButton5")->trigger();
    EXPECT_FALSE(session->scheduleractive());
    EXPECT_FALSE(form->Timer4.isActive());
}

TEST_F(MainWindowTest, PreviewOfTheSelectedEntry)
{
    test::LoopbackServer server;
    start();
    const QStringList pages = servepages(server, 3, 0);
    links().setitems(pages);
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    action("ToolButton7")->trigger();
    EXPECT_EQ(messages(), QStringList{u(u"Сперва выделите нужную ссылку для предпросмотра.")});
    EXPECT_TRUE(server.requests().isEmpty());

    QSignalSpy ready(form.get(), &app::TForm1::previewready);
    auto* list = child<QListView>("ListBox1");
    const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waituntil([&] { return ready.count() == 1; }));
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(form->preview_link_index(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, QByteArray("/p2"));
    EXPECT_EQ(links().items(), pages);
    EXPECT_EQ(form->lastpreview().code, 0);
    EXPECT_TRUE(form->lastpreview().file.endsWith(QStringLiteral(".htm")));
    EXPECT_TRUE(QFileInfo::exists(form->lastpreview().file));
    EXPECT_EQ(fake->beeps(), 0);
    EXPECT_FALSE(form->Timer9.isActive());
}

TEST_F(MainWindowTest, FieldHandlersOnLeavingTheField)
{
    start();
    auto* threads = child<QLineEdit>("Edit35");
    type("Edit35", QStringLiteral("0"));
    EXPECT_EQ(messages(), QStringList{u(u"Количество потоков должно быть больше 0.")});
    EXPECT_EQ(threads->text(), QStringLiteral("1"));
    ASSERT_TRUE(waituntil([&] { return threads->hasFocus(); }));
    fake->clear();
    type("Edit35", QStringLiteral("51"));
    EXPECT_EQ(messages(), QStringList{u(u"Нельзя использовать больше 50 потоков.")});
    EXPECT_EQ(threads->text(), QStringLiteral("50"));
    fake->clear();
    type("Edit35", QStringLiteral("abc"));
    EXPECT_EQ(threads->text(), QStringLiteral("10"));
    EXPECT_TRUE(messages().isEmpty());

    type("Edit13", QString());
    EXPECT_EQ(child<QLineEdit>("Edit13")->text(), QStringLiteral("0"));

    type("Edit7", QStringLiteral("out"));
    EXPECT_EQ(store().text(u"TForm1.Edit7"), QStringLiteral("out/"));
    EXPECT_EQ(child<QLineEdit>("Edit7")->toolTip(), u(u"путь сохранения - out/"));
    type("Edit7", QStringLiteral("out\\"));
    EXPECT_EQ(store().text(u"TForm1.Edit7"), QStringLiteral("out\\"));
    type("Edit7", QString());
    EXPECT_EQ(store().text(u"TForm1.Edit7"), QString());
    // Return is an exit too.
    auto* folder = child<QLineEdit>("Edit7");
    folder->setFocus();
    QTest::keyClicks(folder, QStringLiteral("x"));
    QTest::keyClick(folder, Qt::Key_Return);
    EXPECT_EQ(store().text(u"TForm1.Edit7"), QStringLiteral("x/"));

    // "f": the folder the run would use, created when missing.
    const QString target = home.path() + QStringLiteral("made/here");
    child<QListView>("ListBox1")->setFocus();
    store().settext(u"TForm1.Edit7", target);
    fake->clear();
    QTest::mouseClick(child<QWidget>("Button17"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")), QStringList{target});
    const QString second = home.path() + QStringLiteral("made/too");
    store().settext(u"TForm1.Edit7", second);
    QTest::mouseClick(child<QWidget>("Button9"), Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(second).isDir());

    fake->answerfile(home.path() + QStringLiteral("loaded.txt"));
    QTest::mouseClick(child<QWidget>("Button50"), Qt::LeftButton);
    EXPECT_EQ(store().text(u"TForm1.Edit95"), home.path() + QStringLiteral("loaded.txt"));
}

TEST_F(MainWindowTest, PauseFieldReachesARunningRun)
{
    test::LoopbackServer server;
    start();
    links().setitems(servepages(server, 5, 0));
    // The first page answers once the new pause is typed, so that the run (one worker) comes to
    // its next pause only after that.
    std::promise<void> typed;
    const std::shared_future<void> typeddone = typed.get_future().share();
    test::Route first = test::Route::text("<html><body><p>page 1</p></body></html>");
    first.before = [typeddone] { typeddone.wait_for(std::chrono::seconds(10)); };
    server.route("/p1", first);
    store().settext(u"TForm1.Edit35", QStringLiteral("1"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    // Long enough that the run could not end within the wait below if it kept it.
    store().settext(u"TForm1.Edit13", QStringLiteral("20000"));
    f5();
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 1; }));
    const qint64 typedfrom = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    type("Edit13", QStringLiteral("  250 "));
    typed.set_value();
    ASSERT_TRUE(waitidle()) << "the run keeps the pause it started with";
    const auto r = server.requests();
    ASSERT_EQ(r.size(), 5);
    EXPECT_LT(r[1].receivedms - r[0].receivedms, 20000);
    // The second request went after the pause was typed and each later one at least the new
    // pause after the one before it. A request arrives after it went (the server notes when it
    // took the connection), so a busy machine only lengthens what is measured.
    EXPECT_GE(r[4].receivedms - typedfrom, 3 * 250);
}

TEST_F(MainWindowTest, ReportOpenersAndStatus)
{
    start();
    action("N41")->trigger();
    EXPECT_TRUE(form->report().isVisible());
    form->report().close();
    child<QWidget>("Panel3")->show();
    QTest::mouseClick(child<QWidget>("Label6"), Qt::LeftButton);
    EXPECT_TRUE(form->report().isVisible());
    EXPECT_EQ(form->report().windowTitle(), u(u" Отчет парсинга контента"));
    // The report window is a window of its own, with the main window as its owner.
    EXPECT_TRUE(form->report().isWindow());
}

TEST_F(MainWindowTest, CloseDuringARunWaitsForTheWorkers)
{
    test::LoopbackServer server;
    start();
    const QByteArray big(200000, 'z');
    QStringList pages;
    for (int i = 1; i <= 12; ++i) {
        test::Route r = test::Route::text("<html><body>" + big + "</body></html>");
        // The first page answers at once, the others only when the server stops: the close
        // comes while they are under way.
        if (i > 1) r.delayms = 600000;
        server.route("/s" + QByteArray::number(i), r);
        pages << server.url(QStringLiteral("/s%1").arg(i));
    }
    links().setitems(pages);
    store().settext(u"TForm1.Edit35", QStringLiteral("3"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    f5();
    // Three workers took the first three pages; the one whose page came saved it and took the
    // fourth.
    ASSERT_TRUE(waituntil([&] { return server.requests().size() == 4; }));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(session->canstartrun());
    // Every document saved is whole; the auto-project holds the links left.
    const QStringList saved = QDir(home.path() + QStringLiteral("out")).entryList(QDir::Files);
    for (const QString& name : saved) {
        QFile f(home.path() + QStringLiteral("out/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_GE(f.size(), big.size()) << name.toStdString();
    }
    // The items under way ended, their pages cut short and back at the head of the list in
    // their order; what was not taken stays in the list.
    const QStringList left = links().items();
    const QStringList reported = session->engine().report().lines();
    EXPECT_EQ(left.size() + reported.size(), 12);
    int savedlines = 0;
    for (const QString& line : reported)
        if (line.contains(QStringLiteral("{1}") + home.path())) ++savedlines;
    EXPECT_EQ(savedlines, saved.size());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(left, pages.mid(1));
    form.reset();
    session.reset();
    start();
    EXPECT_EQ(links().items(), left);
}

TEST_F(MainWindowTest, SynonymBaseAtStart)
{
    // None: the synonymizer starts empty, without a message.
    start();
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(session->synonyms()->synonym_count(), 0);
    stop();

    // Out of order: one question; No leaves the file as it is, and the base is loaded.
    const QByteArray unsorted = "zebra|a\r\napple|b\r\n";
    home.write(QStringLiteral("data.txt"), unsorted);
    start();
    EXPECT_EQ(fake->texts(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(session->synonyms()->synonym_count(), 2);
    EXPECT_EQ(home.read(QStringLiteral("data.txt")), unsorted);
    stop();

    // There but unreadable: reported.
    fake->clear();
    QFile::remove(home.file(QStringLiteral("data.txt")));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("data.txt")));
    start();
    EXPECT_EQ(fake->texts(QStringLiteral("error")).size(), 1);
}

TEST_F(MainWindowTest, MakerPagesShowOnlyWithTheirAddress)
{
    widgets::resetmakeraddresses();
    widgets::setmakeraddress(widgets::MakerAddress::Forum, QStringLiteral("http://forum.example/"));
    start();
    EXPECT_TRUE(action("Forum1")->isVisible());
    EXPECT_FALSE(action("N70")->isVisible());
    EXPECT_FALSE(action("N80")->isVisible());
    EXPECT_TRUE(child<QMenu>("Web1")->menuAction()->isVisible());
    EXPECT_FALSE(child<QMenu>("Extra1")->menuAction()->isVisible());
    EXPECT_FALSE(action("Action1")->isEnabled());
    action("Forum1")->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")),
              QStringList{QStringLiteral("http://forum.example/")});
    widgets::resetmakeraddresses();
}

TEST(MainWindowQuestions, YesNoButtonsReadDaAndNet)
{
    // The program's own message service with real dialogs, as in main.
    test::TempDir home;
    app::Session session(home.path(), std::make_shared<widgets::QtMessages>());
    app::TForm1 form(session);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    session.store().settext(u"TForm1.Edit35", QStringLiteral("3"));
    QStringList buttons;
    // The question's loop runs this until the question shows, then its "Нет" is pressed.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
        box->button(QMessageBox::No)->click();
    });
    answer.start();
    form.findChild<QAction*>(QStringLiteral("N67"))->trigger();
    answer.stop();
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({u(u"Да"), u(u"Нет")}));
    // "Нет": the project stays as it was.
    EXPECT_EQ(session.store().text(u"TForm1.Edit35"), QStringLiteral("3"));
    form.close();
}

TEST_F(MainWindowTest, DownloadsShowInPanelOneAndTheCloseAbortsThem)
{
    test::LoopbackServer server;
    // Half the document comes, and the rest once the panel has shown it half in.
    std::promise<void> halfshown;
    const std::shared_future<void> halfseen = halfshown.get_future().share();
    test::Route halves = test::Route::text(QByteArray(100, 'x'));
    halves.dripafter = 50;
    halves.midway = [halfseen] { halfseen.wait_for(std::chrono::seconds(10)); };
    server.route("/page", halves);
    // Held until the test ends: only the close can end the wait for it.
    test::HeldAnswers held;
    test::Route slow = test::Route::text("late");
    slow.before = held.hook();
    server.route("/slow", slow);
    start();
    QStringList seen;
    bool half = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != panel(1)) seen << panel(1);
        if (!half && panel(1) == u(u" загрузка документа 50%")) {
            half = true;
            halfshown.set_value();
        }
    });
    watch.start();
    EXPECT_EQ(panel(1), QString());
    HttpRequest request;
    request.url = server.url(QStringLiteral("/page"));
    const HttpResponse r = form->download(request, DownloadStyle::first);
    watch.stop();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, QByteArray(100, 'x'));
    EXPECT_TRUE(half) << seen.join(u'|').toStdString();
    EXPECT_EQ(panel(1), QString());

    // Closing the program while a download waits for its answer ends the wait: the answer is
    // held for as long as the test lasts, so the download comes back stopped only by the close.
    bool closed = false;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (server.requests().size() < 2) return;
        closer.stop();
        closed = true;
        form->close();
    });
    closer.start();
    request.url = server.url(QStringLiteral("/slow"));
    const HttpResponse aborted = form->download(request, DownloadStyle::second);
    closer.stop();
    ASSERT_TRUE(closed) << "the request never came";
    EXPECT_TRUE(aborted.stopped);
    EXPECT_FALSE(aborted.ok);
}

TEST_F(MainWindowTest, BrowserHostAddsLinksAndTheLinkFilterWindowOpens)
{
    start();
    links().setitems({QStringLiteral("http://a.test/1")});
    setup::BrowserHost& host = *form;
    host.addlinks({QStringLiteral("http://a.test/2"), QStringLiteral("http://a.test/3")});
    EXPECT_EQ(host.linklistentries(),
              (QStringList{QStringLiteral("http://a.test/1"), QStringLiteral("http://a.test/2"),
                           QStringLiteral("http://a.test/3")}));
    EXPECT_EQ(panel(0), QStringLiteral(" элементов к обработке 3"));

    // The openers are on; "фильтры ссылок" shows the filter window.
    EXPECT_TRUE(action("ToolButton20")->isEnabled());
    QAction* n49 = action("N49");
    ASSERT_TRUE(n49);
    EXPECT_TRUE(n49->isEnabled());
    EXPECT_EQ(n49->text(), QStringLiteral("через браузер (F6)"));
    action("ToolButton31")->trigger();
    auto* filters = form->findChild<QDialog*>(QStringLiteral("TForm9"));
    ASSERT_TRUE(filters);
    EXPECT_TRUE(filters->isVisible());
    filters->close();
}

TEST_F(MainWindowTest, MacroSettingsWindowsOpenFromTheMenu)
{
    start();
    // Modal without a loop of its own: the command returns with the window open.
    action("N24")->trigger();
    QWidget* first = QApplication::activeModalWidget();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("TForm76"));
    first->close();
    action("N24")->trigger();
    QWidget* second = QApplication::activeModalWidget();
    // One window for the program's life.
    EXPECT_EQ(first, second);
    second->close();
    EXPECT_TRUE(action("N20")->isEnabled());

    // Opened from the template editor, it blocks the editor as well until it closes.
    form->findChild<QToolButton*>(QStringLiteral("Image6"))->click();
    QWidget* editor = QApplication::activeModalWidget();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->objectName(), QStringLiteral("TForm46"));
    auto* csvcolumn = editor->findChild<QCheckBox*>(QStringLiteral("CheckBox5"));
    ASSERT_TRUE(csvcolumn && csvcolumn->isVisible());
    const bool before = csvcolumn->isChecked();
    // A click as the window system delivers it, which a blocked window never receives.
    const auto click = [editor, csvcolumn] {
        const QPoint at = csvcolumn->mapTo(editor, QPoint(8, csvcolumn->height() / 2));
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, at);
    };
    form->openmacrowindow(QStringLiteral("TForm76"));
    EXPECT_EQ(QApplication::activeModalWidget(), first);
    click();
    EXPECT_EQ(csvcolumn->isChecked(), before);
    first->close();
    EXPECT_EQ(QApplication::activeModalWidget(), editor);
    click();
    EXPECT_NE(csvcolumn->isChecked(), before);
    editor->close();
}

TEST_F(MainWindowTest, RepeatingBoundarySettingsOpenFromTheToolbarAndReadTheCurrentLink)
{
    start();
    links().setitems({QStringLiteral("http://127.0.0.1/a"), QStringLiteral("http://127.0.0.1/b")});
    auto* list = child<QListView>("ListBox1");
    list->setCurrentIndex(QModelIndex());
    ASSERT_TRUE(action("ToolButton30")->isEnabled());
    QStringList seen;
    // Each opener returns with the window open, modal.
    const auto opened = [&](const std::function<void()>& open) -> setup::TForm50* {
        open();
        QWidget* w = QApplication::activeModalWidget();
        if (w) seen << w->objectName();
        return qobject_cast<setup::TForm50*>(w);
    };
    const auto press = [&] {
        setup::TForm50* window = opened([&] { action("ToolButton30")->trigger(); });
        ASSERT_TRUE(window);
        window->opentemplate(1);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button9")),
                          Qt::LeftButton);
        window->close();
    };
    press();
    // A second entry made current: the refusal is the repeating boundary's own.
    list->setCurrentIndex(links().index(1));
    press();
    // The boundaries tab's button opens the same window.
    setup::TForm50* window =
        opened([&] { QTest::mouseClick(child<QPushButton>("Button45"), Qt::LeftButton); });
    ASSERT_TRUE(window);
    window->close();
    EXPECT_EQ(seen, QStringList({QStringLiteral("TForm50"), QStringLiteral("TForm50"),
                                 QStringLiteral("TForm50")}));
    EXPECT_EQ(messages(), QStringList({QStringLiteral("пожалуйста выделите нужный url из списка"),
                                       QStringLiteral("Сначала задате повторяющуюся границу 1!")}));
}
