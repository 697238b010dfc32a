// The links tab as a user drives it: whole link runs from the real main window against the
// loopback server, the stop, the close during a fetch, the preview and its find.

#include "app/main_window_fixture.h"
#include "app/report_window.h"
#include "links/collected_links_window.h"
#include "links/link_filter_window.h"
#include "links/link_harvest_run.h"
#include "links/link_preview_window.h"
#include "net/http_client.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/files/text_files.h"
#include "ui_collected_links_window.h"
#include "ui_link_preview_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::u;
using hv::test::waituntil;

namespace {

// "новости" in Windows-1251 and in UTF-8.
const QByteArray news1251 = "\xED\xEE\xE2\xEE\xF1\xF2\xE8";
const QByteArray newsutf8 = "\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8";

// A listing page: one link outside the cut, the rest inside it.
QByteArray listing(std::initializer_list<QByteArray> links)
{
    QByteArray html = "<html><a href=\"/outside.html\"><div id=\"l&amp;m\">";
    for (const QByteArray& link : links) html += "<a href=\"" + link + "\">x</a> ";
    return html + "</div></html>";
}

class LinksTabTest : public test::MainWindowFixture {
protected:
    LoopbackServer server;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        child<QTabWidget>("PageControl1")->setCurrentIndex(1);
        store().settext(project::keys::link_output_path, outputpath());
    }
    void TearDown() override
    {
        settesthostmap({});
        MainWindowFixture::TearDown();
    }
    project::SettingsList& list() { return *store().list(project::keys::link_list); }
    QString outputpath() const { return home.path() + QStringLiteral("out/links.txt"); }
    QByteArray output() const { return home.read(QStringLiteral("out/links.txt")); }
    QString url(const char* path) const { return server.url(QString::fromUtf8(path)); }
    QByteArray base() const { return server.url().toLatin1(); }
    void f5() { QTest::keyClick(form.get(), Qt::Key_F5); }
    bool idle()
    {
        return child<QAction>("ToolButton2")->isEnabled() &&
               !child<QAction>("ToolButton5")->isEnabled() &&
               !child<QWidget>("Panel3")->isVisible();
    }
    // Sets the cut of the pages through the links tab's own fields.
    void cuttothelist()
    {
        child<QCheckBox>("CheckBox9")->click();
        store().settext(u"TForm1.Edit8", QStringLiteral("<div id=\"l&m\">"));
        store().settext(u"TForm1.Edit9", QStringLiteral("</div>"));
    }
};

} // namespace

TEST_F(LinksTabTest, F5RunsTheWholeListAndWritesTheLinks)
{
    server.route("/1.html", Route::text(listing({"/a.html", "/A.HTML", "/q?x=1&amp;y=2"})));
    server.route("/2.html", Route::text(listing({"/a.html", "/b.html"})));
    // Entry 5's page is held until the window has been seen with the four entries before it
    // done: the link run shows its progress while it waits for the page.
    test::HeldAnswers held;
    Route slow = Route::text(listing({"/c.html"}));
    slow.before = held.hook();
    server.route("/5.html", slow);
    server.route("/6.html", Route::text(listing({"/d.html"})));
    server.route("/7.html", Route::text(listing({"/e.html"})));
    server.route("/8.html", Route::text(listing({"/f.html"})));
    const QString local =
        home.write(QStringLiteral("page.html"), listing({"http://loc.test/" + news1251 + ".html"}));
    list().setitems({url("/1.html") + QStringLiteral("[PARAM]:x"), url("/2.html"), local,
                     url("/404.html"), url("/5.html"), url("/6.html"), url("/7.html"),
                     url("/8.html")});
    cuttothelist();

    // What the window shows while the run goes on.
    int mostdone = 0, maximum = 0;
    QString label;
    bool panelshown = false, startdisabled = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!child<QWidget>("Panel3")->isVisible()) return;
        panelshown = true;
        startdisabled = startdisabled || !child<QAction>("ToolButton2")->isEnabled();
        auto* bar = child<QProgressBar>("ProgressBar1");
        mostdone = std::max(mostdone, bar->value());
        maximum = bar->maximum();
        if (label.isEmpty()) label = child<QLabel>("Label6")->text();
        if (mostdone >= 4) held.release();
    });
    watch.start();
    f5();
    watch.stop();

    const QByteArray expected =
        base() + "/a.html[PARAM]:x\r\n" + base() + "/q?x=1&y=2[PARAM]:x\r\n" + base() +
        "/b.html\r\n" + "http://loc.test/" + news1251 + ".html\r\n" + base() + "/c.html\r\n" +
        base() + "/d.html\r\n" + base() + "/e.html\r\n" + base() + "/f.html\r\n";
    EXPECT_EQ(output(), expected);
    // The list holds the same links, read as the file is.
    EXPECT_EQ(list().text(), decode1251(expected));
    EXPECT_TRUE(QString::fromLatin1(expected).contains(QStringLiteral("x=1&y=2")));
    EXPECT_EQ(list().count(), 8);
    EXPECT_EQ(fake->beeps(), 1);
    EXPECT_TRUE(panelshown);
    EXPECT_TRUE(startdisabled);
    EXPECT_GE(mostdone, 4);
    EXPECT_EQ(maximum, 8);
    EXPECT_TRUE(label.startsWith(u(u"текущий элемент: "))) << label.toStdString();
    EXPECT_TRUE(idle());
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 8"));
    EXPECT_EQ(form->traytip(), u(u"Harvella II"));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());
    // Only the pages, each once; no request for the links found.
    EXPECT_EQ(server.requests().size(), 7);
}

TEST_F(LinksTabTest, RussianLinkPathsByTheChosenDecoding)
{
    server.route("/ansi.html", Route::text("<a href=\"/" + news1251 + ".html\">", "text/html"));
    server.route("/utf8.html", Route::text("<a href=\"/" + newsutf8 + ".html\">"));
    const struct {
        const char* page;
        const char* button;
    } cases[] = {{"/ansi.html", "RadioButton9"}, {"/utf8.html", "RadioButton10"}};
    for (const auto& c : cases) {
        child<QRadioButton>(c.button)->click();
        list().setitems({url(c.page)});
        f5();
        EXPECT_EQ(output(), base() + "/" + news1251 + ".html\r\n") << c.page;
        EXPECT_EQ(list().items(), QStringList{server.url() + QStringLiteral("/") + u(u"новости") +
                                              QStringLiteral(".html")})
            << c.page;
    }
}

TEST_F(LinksTabTest, ContentRunStartsOnTheNewList)
{
    server.route("/list.html", Route::text("<a href=\"/article.html\">"));
    server.route("/article.html", Route::text("<html><body>text</body></html>"));
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("content"));
    store().setflag(project::keys::link_replace_list, false);
    child<QCheckBox>("CheckBox23")->click();
    list().setitems({url("/list.html")});
    f5();
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_TRUE(store().flag(project::keys::link_replace_list));
    // The content run fetches the collected page.
    ASSERT_TRUE(waituntil([&] {
        for (const auto& r : server.requests())
            if (r.target == "/article.html") return true;
        return false;
    }));
    ASSERT_TRUE(waituntil([&] { return session->canstartrun() && idle(); }));
}

TEST_F(LinksTabTest, StopDuringThePauseAfterEntryFive)
{
    QStringList entries;
    for (int i = 1; i <= 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        server.route("/" + n + ".html", Route::text("<a href=\"/l" + n + ".html\">"));
        entries << server.url(QStringLiteral("/%1.html").arg(i)) +
                       QStringLiteral("[PARAM]:p%1").arg(i);
    }
    list().setitems(entries);
    store().settext(project::keys::link_request_pause, QStringLiteral("300"));
    ASSERT_TRUE(test::f5andstopafterentry(*form, 5));

    QByteArray expected;
    for (int i = 1; i <= 5; ++i)
        expected += base() + "/l" + QByteArray::number(i) + ".html[PARAM]:p" +
                    QByteArray::number(i) + "\r\n";
    EXPECT_EQ(output(), expected);
    auto* collected = form->findChild<links::TForm85*>();
    ASSERT_TRUE(collected);
    EXPECT_TRUE(collected->isVisible());
    EXPECT_TRUE(collected->isModal());
    EXPECT_EQ(collected->windowTitle(), u(u" Собранные ссылки (5)"));
    EXPECT_EQ(collected->text().toUtf8() + "\n", QByteArray(expected).replace("\r\n", "\n"));
    EXPECT_EQ(list().items(), entries.mid(5));
    EXPECT_EQ(fake->beeps(), 0);
    EXPECT_EQ(server.requests().size(), 5);
    // The copy button empties nothing and closes the window.
    collected->ui->Button1->click();
    EXPECT_FALSE(collected->isVisible());
    EXPECT_EQ(QApplication::clipboard()->text().toUtf8() + "\n",
              QByteArray(expected).replace("\r\n", "\n"));
}

// A run stopped after entry 5 and started again goes on with the entries left and keeps what
// its first part found: the output file holds the links of both parts, each once (entry 7 finds
// entry 2's link again, in other letters), also when the user has added or removed entries, as
// long as the list still holds one the stop left. A list with none of them starts afresh, and
// so does a run into another output file (the first part stays in its own) and a run on a new
// list after the continued one has ended.
TEST_F(LinksTabTest, AStoppedRunStartedAgainKeepsTheLinksOfBothParts)
{
    QStringList entries;
    for (int i = 1; i <= 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray page = "<a href=\"/l" + n + ".html\">";
        if (i == 7) page += "<a href=\"/L2.HTML\">";
        server.route("/" + n + ".html", Route::text(page));
        entries << server.url(QStringLiteral("/%1.html").arg(i)) +
                       QStringLiteral("[PARAM]:p%1").arg(i);
    }
    server.route("/new.html", Route::text("<a href=\"/fresh.html\">"));
    const auto link = [&](int i) -> QByteArray {
        return base() + "/l" + QByteArray::number(i) + ".html[PARAM]:p" + QByteArray::number(i) +
               "\r\n";
    };
    store().settext(project::keys::link_request_pause, QStringLiteral("20"));
    const auto stopafterfive = [&] {
        list().setitems(entries);
        EXPECT_TRUE(test::f5andstopafterentry(*form, 5));
        // The collected links are shown; the user closes them and is back in the main window.
        auto* collected = form->findChild<links::TForm85*>();
        EXPECT_TRUE(collected && collected->isVisible());
        if (collected) collected->close();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QByteArray first;
        for (int i = 1; i <= 5; ++i) first += link(i);
        EXPECT_EQ(output(), first);
        EXPECT_EQ(list().items(), entries.mid(5));
    };

    struct Case {
        const char* name;
        // What the user does between the stop and the start.
        std::function<void()> between;
        QByteArray expected;
        // Where the second part's output goes, below the program folder.
        QString file = QStringLiteral("out/links.txt");
    };
    QByteArray both;
    for (int i = 1; i <= 8; ++i) both += link(i);
    const QByteArray fresh = base() + "/fresh.html\r\n";
    // Afresh, entry 2's link is new to the run when entry 7 finds it.
    const QByteArray afresh = link(6) + link(7) + base() + "/L2.HTML[PARAM]:p7\r\n" + link(8);
    const Case cases[] = {
        {"started again as it was left", [] {}, both},
        {"an entry added", [&] { list().append(url("/new.html")); }, both + fresh},
        {"an entry removed and one added",
         [&] {
             list().removeat(0);
             list().append(url("/new.html"));
         },
         link(1) + link(2) + link(3) + link(4) + link(5) + link(7) + link(8) + fresh},
        {"the first entry left deleted, then put back",
         [&] {
             list().removeat(0);
             store().list(project::keys::link_list)->insertrows({{0, entries[5]}});
         },
         both},
        {"none of the entries left", [&] { list().setitems({url("/new.html")}); }, fresh},
        {"into another output file",
         [&] {
             store().settext(project::keys::link_output_path,
                             home.path() + QStringLiteral("other.txt"));
         },
         afresh, QStringLiteral("other.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().settext(project::keys::link_output_path, outputpath());
        stopafterfive();
        c.between();
        f5();
        EXPECT_TRUE(idle());
        EXPECT_EQ(home.read(c.file), c.expected);
    }
    // The run into another file left the first part in its own.
    QByteArray first;
    for (int i = 1; i <= 5; ++i) first += link(i);
    EXPECT_EQ(output(), first);
    store().settext(project::keys::link_output_path, outputpath());

    // A run on a new list after the continued one ended starts the file afresh.
    list().setitems({url("/new.html")});
    f5();
    EXPECT_EQ(output(), base() + "/fresh.html\r\n");
}

TEST_F(LinksTabTest, ClosingTheWindowDuringASlowFetch)
{
    // Held for as long as the test lasts: only the close can end the wait for the page.
    test::HeldAnswers held;
    Route slow = Route::text("<a href=\"/x.html\">");
    slow.before = held.hook();
    server.route("/slow.html", slow);
    const QString entry = url("/slow.html") + QStringLiteral("[PARAM]:kept");
    list().setitems({entry, url("/next.html")});
    bool closedinrun = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closedinrun || server.requests().isEmpty()) return;
        closedinrun = true;
        form->close();
    });
    watch.start();
    f5();
    watch.stop();
    ASSERT_TRUE(closedinrun);
    EXPECT_FALSE(form->isVisible());
    // The transfer was aborted: the run did not wait for the page, which would have made the
    // entry done and taken it off the list.
    EXPECT_EQ(list().items(), (QStringList{entry, url("/next.html")}));
    bool ok = false;
    const QString kept = readsidefile(home.path() + QStringLiteral("urllist.hvl"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(kept.startsWith(entry + QStringLiteral("\r\n"))) << kept.toStdString();
    // Stopped: the output written (empty), no collected-links window, no beep, nothing asked.
    EXPECT_TRUE(home.exists(QStringLiteral("out/links.txt")));
    EXPECT_FALSE(form->findChild<links::TForm85*>());
    EXPECT_EQ(fake->beeps(), 0);
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());
}

TEST_F(LinksTabTest, UnwritableOutputShowsTheLinks)
{
    server.route("/p.html", Route::text("<a href=\"/x.html\">"));
    home.write(QStringLiteral("file"), "a file, not a folder");
    const QString path = home.path() + QStringLiteral("file/links.txt");
    store().settext(project::keys::link_output_path, path);
    list().setitems({url("/p.html")});
    f5();
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось сохранить файл ") + path});
    EXPECT_TRUE(idle());
    auto* collected = form->findChild<links::TForm85*>();
    ASSERT_TRUE(collected);
    EXPECT_TRUE(collected->isVisible());
    EXPECT_EQ(collected->text(), url("/x.html"));
    EXPECT_EQ(collected->windowTitle(), u(u" Собранные ссылки (1)"));
}

TEST_F(LinksTabTest, OutputFieldDefaultsAndItsDialog)
{
    auto* field = child<QLineEdit>("Edit10");
    EXPECT_EQ(field->text(), outputpath());
    EXPECT_EQ(field->toolTip(), outputpath());
    // Left empty, the field takes the default, which lies in the program folder.
    field->setFocus();
    field->clear();
    child<QListView>("ListBox1")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(store().text(project::keys::link_output_path), u(u"C:\\links.txt"));
    EXPECT_EQ(field->toolTip(), u(u"C:\\links.txt"));
    server.route("/p.html", Route::text("<a href=\"/x.html\">"));
    list().setitems({url("/p.html")});
    f5();
    EXPECT_EQ(home.read(QStringLiteral("links.txt")), base() + "/x.html\r\n");

    // "..." starts in the field's folder and puts the chosen file in.
    fake->answerfile(home.path() + QStringLiteral("chosen.txt"));
    child<QPushButton>("Button6")->click();
    const auto calls = fake->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, QStringLiteral("save"));
    EXPECT_EQ(calls.back().caption + u'/', home.path());
    EXPECT_EQ(field->text(), home.path() + QStringLiteral("chosen.txt"));

    auto* pause = child<QLineEdit>("Edit18");
    pause->setFocus();
    pause->clear();
    child<QListView>("ListBox1")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(store().text(project::keys::link_request_pause), u(u"0"));
}

TEST_F(LinksTabTest, PreviewOfTheSelectedEntryAndItsFind)
{
    LoopbackServer site;
    site.route(
        "/x.html",
        Route::text("<a href=\"/abc1\"> <a href=\"/zzz\"> <a href=\"/ABC2\"> <a href=\"/aBc3\">"));
    const QString port = QString::number(site.port());
    settesthostmap({QStringLiteral("a.test:80:127.0.0.1:") + port,
                    QStringLiteral("www.a.test:80:127.0.0.1:") + port});
    list().setitems({QStringLiteral("a.test/x.html[PARAM]:v")});
    auto* view = child<QListView>("ListBox1");
    view->setCurrentIndex(list().index(0));
    form->ListBox1DblClick();
    EXPECT_EQ(site.lastrequest().target, "/x.html");
    EXPECT_EQ(list().items(), QStringList{u(u"a.test/x.html[PARAM]:v")});

    auto* preview = form->findChild<links::TForm75*>();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_TRUE(preview->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(preview->windowTitle(), u(u"Предпросмотр элемента: http://a.test/x.html"));
    EXPECT_EQ(preview->status(), u(u"всего ссылок: 4"));
    EXPECT_TRUE(idle());

    // Typing selects the first match, letter case ignored, while the field keeps the focus.
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(waituntil([&] { return QApplication::activeWindow() == preview; }));
    QLineEdit* find = preview->ui->Edit1;
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("abc"));
    const QString memo = preview->text();
    const auto selection = [&] {
        const QTextCursor cursor = preview->ui->Memo1->textCursor();
        return std::pair{cursor.selectionStart(), cursor.selectedText()};
    };
    EXPECT_EQ(selection(), std::pair(int(memo.indexOf(u"abc1")), u(u"abc")));
    EXPECT_TRUE(find->hasFocus());
    // F3 goes on; past the last match it asks to continue from the start.
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_EQ(selection(), std::pair(int(memo.indexOf(u"ABC2")), u(u"ABC")));
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_EQ(selection(), std::pair(int(memo.indexOf(u"aBc3")), u(u"aBc")));
    fake->answeryes();
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              QStringList{u(u"Ничего не найдено. Хотите продолжить поиск с начала документа?")});
    EXPECT_EQ(selection(), std::pair(int(memo.indexOf(u"abc1")), u(u"abc")));
    // Enter searches afresh from the top.
    QTest::keyClick(find, Qt::Key_F3);
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(selection().first, int(memo.indexOf(u"abc1")));
    EXPECT_TRUE(preview->isVisible());

    // Every link filtered away: the reset question, and Yes clears the filter boxes only.
    store().setflag(u"TForm9.CheckBox8", true);
    store().settext(u"TForm9.RichEdit1", QStringLiteral("*nothing*"));
    store().setflag(u"TForm9.CheckBox11", true);
    fake->clear();
    fake->answeryes();
    form->ListBox1DblClick();
    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              QStringList{u(u"Не найдено не одной ссылки\n\rСбросить все фильтры?")});
    EXPECT_EQ(preview->text(), u(u"Не найдено ни одной ссылки."));
    EXPECT_EQ(preview->status(), u(u"всего ссылок: 0"));
    EXPECT_FALSE(store().flag(u"TForm9.CheckBox8"));
    EXPECT_FALSE(store().flag(u"TForm9.CheckBox11"));
    EXPECT_EQ(store().text(u"TForm9.RichEdit1"), u(u"*nothing*"));
    EXPECT_TRUE(idle());
}

TEST_F(LinksTabTest, PreviewClearsTheReportUnlessKept)
{
    server.route("/p.html", Route::text("<a href=\"/x.html\">"));
    list().setitems({url("/p.html")});
    child<QListView>("ListBox1")->setCurrentIndex(list().index(0));
    const auto reportlines = [&] {
        form->report().flush();
        return form->report().model().rowCount();
    };
    for (const bool keep : {true, false}) {
        form->report().model().appendlines({QStringLiteral("line")});
        ASSERT_GT(reportlines(), 0);
        store().setflag(project::keys::keep_run_report, keep);
        form->ListBox1DblClick();
        EXPECT_EQ(reportlines() > 0, keep);
    }
}

TEST_F(LinksTabTest, FiltersButtonOpensTheFilterWindow)
{
    child<QPushButton>("Button14")->click();
    links::TForm9& filters = form->tform9();
    EXPECT_TRUE(filters.isVisible());
    EXPECT_TRUE(filters.isModal());
    filters.close();
    // The page's fields are reached from their labels.
    EXPECT_EQ(child<QLabel>("Label10")->buddy(), child<QLineEdit>("Edit10"));
    EXPECT_EQ(child<QLabel>("Label18")->buddy(), child<QLineEdit>("Edit18"));
}
