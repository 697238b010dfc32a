// The boundary editor driven offscreen: the first load against the loopback server, the
// caption, the encoding boxes, reloads from the links list and the long links list.

#include "setup/boundary_editor_window.h"

#include "setup_fixture.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

namespace hv::test {

namespace {

// A fixture around one TForm5 that stays alive for the whole test. Tests first arrange host,
// state, store, requests or useragents, then open the editor, wait for its pageshown signal and
// read the widgets by object name. Since one editor serves several openings, what an earlier
// opening left behind can show in the next one, and some tests look for exactly that.
class EditorTest : public SetupTest {
protected:
    setup::TForm5 editor{context};

    // Opens the editor and waits for the page.
    bool openandwait()
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        editor.openeditor();
        // wait() counts only signals that come after it is called, so the helper relies on the
        // page being shown later, from the event loop. A page shown inside openeditor() itself
        // would make this time out.
        return shown.wait(hv::test::kExpectMs);
    }
    // Chooses a link as a user would, by row and Return, and waits for its page. Row n stands for
    // host.links[n], so the editor must already be open with the list filled.
    bool reloadandwait(int row)
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        ctl<QListWidget>("ListBox1")->setCurrentRow(row);
        // The key's release chooses the link, as a double click does.
        QTest::keyClick(ctl<QListWidget>("ListBox1"), Qt::Key_Return);
        return shown.wait(hv::test::kExpectMs);
    }
    // Looks a widget up by object name. T may be a base class, so QAbstractButton finds radio
    // buttons and check boxes alike. A wrong name or type gives null, and the check prints the
    // name before the caller uses the pointer.
    template <class T> T* ctl(const char* name) const
    {
        T* w = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // toPlainText() joins the lines with LF, so the expected texts are written with \n.
    QString code() const { return ctl<QPlainTextEdit>("RichEdit1")->toPlainText(); }
    // gtest calls this even when a failed ASSERT has left the test body early, so the editor is
    // closed before the fixture's members are destroyed.
    void TearDown() override { editor.reject(); }
};

} // namespace

TEST_F(EditorTest, FirstLoadSendsTheRequestOfTheSettingsAndShowsThePage)
{
    LoopbackServer server;
    server.route("/p", Route::text("<p>\nПривет\n</p>"));
    // Two agents are loaded, and the request below must carry the first.
    useragents.loaduseragentstring(QStringLiteral("First/1\r\nSecond/2\r\n"));
    requests.set_cookie_string(QStringLiteral("sid=7"));
    requests.set_extra_header_string(QStringLiteral("X-Extra: 1"));
    const QString entry = QStringLiteral("127.0.0.1:%1/p").arg(server.port());
    host.links = {entry};
    host.current = 0;
    state.boundaryslot = 1;
    ASSERT_TRUE(openandwait());
    const ReceivedRequest got = server.lastrequest();
    EXPECT_EQ(got.target, "/p");
    EXPECT_EQ(got.header("User-Agent"), "First/1");
    EXPECT_EQ(got.header("Cookie"), "sid=7");
    EXPECT_EQ(got.header("X-Extra"), "1");
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Задание границ парсинга - ") + entry);
    // The page's LF line ends are shown as the run reads them.
    EXPECT_EQ(code(), QStringLiteral("<p>\nПривет\n</p>\n"));
    // Slot 1 has not been renamed here, so the name box shows the boundary's default name.
    EXPECT_EQ(ctl<QLineEdit>("Edit7")->text(), QStringLiteral("границы парсинга 1"));
    EXPECT_TRUE(state.editor_ready);
    EXPECT_TRUE(ctl<QListWidget>("ListBox1")->isEnabled());
}

// The switch changes the opening load only: /a arrives without a User-Agent header although one is
// loaded, while /b, chosen from the list afterwards, is asked for with First/1.
TEST_F(EditorTest, AlternativeClientOnlyForTheFirstLoad)
{
    LoopbackServer server;
    server.route("/a", Route::text("a"));
    server.route("/b", Route::text("b"));
    useragents.loaduseragentstring(QStringLiteral("First/1"));
    requests.set_use_clever_http(true);
    host.links = {server.url(QStringLiteral("/a")), server.url(QStringLiteral("/b"))};
    host.current = 0;
    ASSERT_TRUE(openandwait());
    EXPECT_EQ(server.lastrequest().count("User-Agent"), 0);
    ASSERT_TRUE(reloadandwait(1));
    EXPECT_EQ(server.lastrequest().target, "/b");
    EXPECT_EQ(server.lastrequest().header("User-Agent"), "First/1");
    // Choosing a link in the editor also moves the host's current link.
    EXPECT_EQ(host.current, 1);
}

TEST_F(EditorTest, MainCodeRulesAndFailuresShowInTheWindow)
{
    LoopbackServer server;
    server.route("/p", Route::text("<script>x()</script><p>1</p>"));
    // The part before "|" is the regular expression to find and the empty part after it is the
    // replacement, so matches are cut out. "<script>x()</script>" has 8 + 3 + 9 = 20 characters,
    // the number Label5 must report.
    store.settext(u"TForm84.Memo1", QStringLiteral("re:<script.*?</script>|"));
    // No route is set for /none, so the second link gives a load that fails.
    host.links = {server.url(QStringLiteral("/p")), server.url(QStringLiteral("/none"))};
    host.current = 0;
    ASSERT_TRUE(openandwait());
    EXPECT_EQ(code(), QStringLiteral("<p>1</p>\n"));
    // isVisibleTo() asks whether the label would show whenever the editor does, so the answer does
    // not depend on the state of the window itself.
    EXPECT_TRUE(ctl<QLabel>("Label5")->isVisibleTo(&editor));
    EXPECT_EQ(ctl<QLabel>("Label5")->text(),
              QStringLiteral("функцией поиск-замены для основного кода вырезано 20 символа(ов)"));
    ASSERT_TRUE(reloadandwait(1));
    // A failed load still ends in pageshown, with the failure text in place of the code. Without
    // that signal the wait above would time out.
    EXPECT_TRUE(code().startsWith(QStringLiteral("Не удалось загрузить код сраницы!")));
}

TEST_F(EditorTest, NoCurrentLinkShowsTheFailureText)
{
    host.links = {QStringLiteral("http://127.0.0.1:1/")};
    // The list has an entry but none is current. The editor must still finish with pageshown and
    // the failure text, not wait for a load.
    host.current = -1;
    ASSERT_TRUE(openandwait());
    EXPECT_TRUE(code().startsWith(QStringLiteral("Не удалось загрузить код сраницы!")));
}

TEST_F(EditorTest, EncodingSwitchAndReloadByTheMainWindowsChoice)
{
    LoopbackServer server;
    const QString text = QStringLiteral("Мир");
    // KOI8-R bytes of "Мир".
    server.route("/koi", Route::text(QByteArray("\xED\xC9\xD2"), "text/html"));
    server.route("/win", Route::text(encode1251(text), "text/html"));
    store.checkbutton(u"TForm1.RadioButton5"); // the main window decodes as "ansi"
    host.links = {server.url(QStringLiteral("/koi")), server.url(QStringLiteral("/win"))};
    host.current = 0;
    ASSERT_TRUE(openandwait());
    EXPECT_TRUE(ctl<QAbstractButton>("RadioButton1")->isChecked());
    // Read as windows-1251, the bytes ED C9 D2 give "нЙТ", so the text must differ until the
    // encoding is switched.
    EXPECT_NE(code(), text + u'\n');

    // Created after the first page is shown, so it sees just what the click on the encoding button
    // brings.
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    QTest::mouseClick(ctl<QAbstractButton>("RadioButton3"), Qt::LeftButton);
    ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    EXPECT_EQ(code(), text + u'\n');
    EXPECT_TRUE(ctl<QAbstractButton>("RadioButton3")->isChecked());
    EXPECT_FALSE(ctl<QAbstractButton>("RadioButton1")->isChecked());

    ASSERT_TRUE(reloadandwait(1));
    // A new link goes back to the main window's choice, and the KOI8-R switch held for the
    // previous page alone. Had it stayed, the windows-1251 bytes of /win would come out garbled.
    EXPECT_TRUE(ctl<QAbstractButton>("RadioButton1")->isChecked());
    EXPECT_FALSE(ctl<QAbstractButton>("RadioButton3")->isChecked());
    EXPECT_EQ(code(), text + u'\n');
}

TEST_F(EditorTest, LongLinkListsShowTheirFirstSevenThousand)
{
    struct Case {
        int entries, shown;
        bool button;
    };
    // The two counts lie on either side of the limit: 32999 links are listed in full, while 33000
    // are cut to the first 7000 and the button offers the other 33000 - 7000 = 26000.
    for (const Case c : {Case{32999, 32999, false}, Case{33000, 7000, true}}) {
        SCOPED_TRACE(c.entries);
        host.links.clear();
        // The paths lead to no file, so no server is needed. The failed load still gives the
        // pageshown that openandwait() waits for.
        for (int i = 0; i < c.entries; ++i) host.links << QStringLiteral("/nonexistent/%1").arg(i);
        host.current = 5;
        ASSERT_TRUE(openandwait());
        EXPECT_EQ(ctl<QListWidget>("ListBox1")->count(), c.shown);
        EXPECT_EQ(ctl<QPushButton>("Button10")->isVisibleTo(&editor), c.button);
        if (c.button) {
            EXPECT_EQ(ctl<QPushButton>("Button10")->toolTip(),
                      QStringLiteral("Показано только 7000 элементов, загрузить остальные 26000?"));
            // The rest is added within the click, so the count is checked without waiting. Row 5
            // was in the short list already and must stay current when the list grows.
            QTest::mouseClick(ctl<QPushButton>("Button10"), Qt::LeftButton);
            EXPECT_EQ(ctl<QListWidget>("ListBox1")->count(), 33000);
            EXPECT_EQ(ctl<QListWidget>("ListBox1")->currentRow(), 5);
        }
        // Closing here makes the next pass a fresh opening with its own list.
        editor.reject();
        EXPECT_GE(host.updateselectedcalls, 1);
    }
}

TEST_F(EditorTest, ASlowPageLeavesOnlyCancelAndClosingAbortsTheLoad)
{
    LoopbackServer server;
    // The page is held at the server until the test ends: the load is in flight for as long as
    // the test needs, however fast the machine. The flag tells whether its answer ever went out.
    HeldAnswers held;
    // The hook holds its own reference, so the flag lives as long as the route that may still set
    // it. It is atomic because the hook may run on another thread than the test.
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    Route slow = Route::text("late");
    // The flag is set after hold() returns, so while it is false the answer is still being held.
    slow.before = [hold = held.hook(), answered] {
        hold();
        *answered = true;
    };
    server.route("/slow", slow);
    host.links = {server.url(QStringLiteral("/slow"))};
    host.current = 0;
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    editor.openeditor();
    // Both conditions are needed: loading() alone could be true before the request has reached the
    // server, and the cancel would then not meet a load in flight.
    ASSERT_TRUE(waituntil([&] { return editor.loading() && !server.requests().isEmpty(); }));
    EXPECT_FALSE(ctl<QPushButton>("Button3")->isEnabled());
    EXPECT_FALSE(ctl<QLineEdit>("Edit1")->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>("Button4")->isEnabled());
    EXPECT_EQ(code(), QStringLiteral("Загрузка кода страницы..."));
    // "отмена" closes the window at once, while the server still holds the page.
    QTest::mouseClick(ctl<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.loading());
    EXPECT_FALSE(answered->load()) << "the window waited for the page";

    // Opened again on a quick page, the editor first waits for the aborted load's thread, so
    // whatever that load might still deliver would come before the new page. The page is still
    // held: only a load that the closing aborted lets the new one start.
    server.route("/quick", Route::text("quick"));
    host.links = {server.url(QStringLiteral("/quick"))};
    editor.openeditor();
    ASSERT_TRUE(waituntil([&] { return !shown.isEmpty(); }));
    // Lets signals still queued be delivered, so a late one from the aborted load would be counted
    // below.
    QCoreApplication::processEvents();
    // The spy has been listening since before the first opening, so a count of one means the
    // aborted load showed nothing and only the quick page did.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(code().trimmed(), QStringLiteral("quick"));
    EXPECT_FALSE(answered->load()) << "the aborted load waited for its page";
}

// However the editor goes, in cycle mode too, the load in flight ends with it at once: no
// answer is waited for and nothing more is asked, and a first load not yet begun never begins.
TEST_F(EditorTest, EveryWayOutEndsTheLoad)
{
    const struct {
        const char* name;
        bool cycle;
        std::function<void(setup::TForm5&)> close;
    } ways[] = {
        {"Esc", false, [](setup::TForm5& e) { QTest::keyClick(&e, Qt::Key_Escape); }},
        {"the window manager's close", false, [](setup::TForm5& e) { e.close(); }},
        // The program's close-down hides every window; no done() comes.
        {"the program's close-down", false, [](setup::TForm5& e) { e.hide(); }},
        {"the program's close-down in cycle mode", true, [](setup::TForm5& e) { e.hide(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        LoopbackServer server;
        AnswerGate gate; // every answer held
        Route page = Route::text("<p>late</p>");
        page.before = gate.hook();
        server.route("/held", page);
        host.links = {server.url(QStringLiteral("/held"))};
        host.current = 0;
        // Set again on each pass because closing the editor clears the cycle flag.
        state.cycle_mode_flag = way.cycle;
        state.cycle_start = QStringLiteral("<p>");
        state.cycle_end = QStringLiteral("</p>");
        editor.openeditor();
        // The request must be waiting at the gate before the window closes, or the pass would not
        // test a load in flight.
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        way.close(editor);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_FALSE(editor.loading());
        // Counted before the gate opens. Once the held answer is let go, a load that went on
        // regardless would have the chance to ask for more, and the count would grow.
        const qsizetype atclose = server.requests().size();
        gate.open();
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), atclose);

        // Gone before its first load began: none begins.
        editor.openeditor();
        // No events run between opening and closing, so the first load is still pending on Timer2.
        // The close must stop that timer, or the load would start in a window already gone.
        way.close(editor);
        EXPECT_FALSE(editor.Timer2.isActive());
        EXPECT_FALSE(editor.loading());
        // hide() brings no done(), so the dialog is finished here before the next way is tried.
        editor.reject();
    }
}

// Opened again for another page and boundary, the window does not show the last ones while the
// new load gets going.
TEST_F(EditorTest, ReopeningClearsTheLastPageAndBoundaryNameAtOnce)
{
    LoopbackServer server;
    server.route("/a", Route::text("<p>first page</p>"));
    server.route("/b", Route::text("<p>second page</p>"));
    host.links = {server.url(QStringLiteral("/a")), server.url(QStringLiteral("/b"))};
    host.current = 0;
    state.boundaryslot = 10;
    ASSERT_TRUE(openandwait());
    ASSERT_EQ(ctl<QLineEdit>("Edit7")->text(), QStringLiteral("заголовок"));
    ASSERT_TRUE(code().contains(QStringLiteral("first page")));
    editor.reject();

    host.current = 1;
    state.boundaryslot = 9;
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    editor.openeditor();
    // Checked straight after openeditor() returns, with no events processed: the old page and name
    // must be gone and the new address in the caption before the load has delivered anything.
    EXPECT_EQ(code(), QStringLiteral("Загрузка кода страницы..."));
    EXPECT_TRUE(ctl<QLineEdit>("Edit7")->text().isEmpty());
    EXPECT_EQ(editor.windowTitle(),
              QStringLiteral("Задание границ парсинга - ") + server.url(QStringLiteral("/b")));
    ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    EXPECT_TRUE(code().contains(QStringLiteral("second page")));
    EXPECT_EQ(ctl<QLineEdit>("Edit7")->text(), QStringLiteral("граница парсинга ссылок"));
}

TEST_F(EditorTest, CycleModeShowsTheFirstBlockAndCountsThemAll)
{
    LoopbackServer server;
    server.route("/p", Route::text("<ul><li>один</li><li>два</li><li>три</li></ul>"));
    host.links = {server.url(QStringLiteral("/p"))};
    host.current = 0;
    state.cycle_mode_flag = true;
    state.cycle_number = 2;
    state.cycle_start = QStringLiteral("<li>");
    state.cycle_end = QStringLiteral("</li>");
    ASSERT_TRUE(openandwait());
    EXPECT_TRUE(code().contains(QStringLiteral("один")));
    EXPECT_FALSE(code().contains(QStringLiteral("два")));
    // The page holds three <li> blocks. The label counts them all, although only the text of the
    // first is shown.
    EXPECT_EQ(ctl<QLabel>("Label11")->text(), QStringLiteral("всего циклов: 3"));
    EXPECT_EQ(state.editor_cycle_index, 1);
    editor.reject();
    // Closing ends cycle mode, so a later opening is an ordinary one unless the flag is set again.
    EXPECT_FALSE(state.cycle_mode_flag);
}

TEST_F(EditorTest, OneDocumentInFourEncodingsShowsOneTextUnderTheMainWindowsChoice)
{
    struct Case {
        const char *file, *button, *box;
    };
    // Each row pairs a main window button with the editor box that must come up checked. The UTF-8
    // file is listed twice because two main window buttons lead to two different boxes.
    const Case cases[] = {
        {"cyrillic/windows-1251/_ude_1.txt", "RadioButton5", "RadioButton1"},
        {"cyrillic/koi8-r/_ude_1.txt", "RadioButton3", "RadioButton3"},
        {"cyrillic/utf-8/_ude_russian.txt", "RadioButton6", "RadioButton2"},
        {"cyrillic/utf-8/_ude_russian.txt", "RadioButton7", "CheckBox1"},
    };
    HV_REQUIRE_TESTDATA(testdata(QString::fromUtf8(cases[0].file)));
    QString reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        store.checkbutton(QString(QStringLiteral("TForm1.") + QLatin1String(c.button)));
        // The links are local paths, so the editor reads these pages from disk.
        host.links = {testdata(QString::fromUtf8(c.file))};
        host.current = 0;
        ASSERT_TRUE(openandwait());
        EXPECT_TRUE(ctl<QAbstractButton>(c.box)->isChecked());
        // The first file's text becomes the reference, and the other encodings must decode to the
        // same text.
        if (reference.isEmpty()) reference = code();
        EXPECT_EQ(code(), reference);
        editor.reject();
    }
    // Equality alone would also hold if every text were empty, so the reference must contain five
    // lower-case Russian letters in a row.
    EXPECT_TRUE(reference.contains(QRegularExpression(QStringLiteral("[а-я]{5}"))));
}

// The scheme is matched whatever its case. /bin/sh is refused both as a file address and as a
// path, and a path with no file behind it is refused despite its .html ending.
TEST(DesktopOpen, OnlyWebAddressesAndPlainLocalFiles)
{
    EXPECT_TRUE(setup::canopenindesktop(QStringLiteral("http://site.ru/")));
    EXPECT_TRUE(setup::canopenindesktop(QStringLiteral("HTTPS://site.ru/")));
    EXPECT_FALSE(setup::canopenindesktop(QStringLiteral("file:///bin/sh")));
    EXPECT_FALSE(setup::canopenindesktop(QStringLiteral("/bin/sh")));
    EXPECT_FALSE(setup::canopenindesktop(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(setup::canopenindesktop(QStringLiteral("/nonexistent/file.html")));
}

} // namespace hv::test
