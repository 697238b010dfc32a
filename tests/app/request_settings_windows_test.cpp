// The request settings windows driven as a user drives them: what is typed reaches the requests
// of the next content run against the loopback server, the hidden controls are stored and
// reset, and every control kind of the three windows survives save, reset and load.

#include "app/main_window.h"
#include "app/request_settings_windows.h"
#include "app/session.h"
#include "content_run.h"
#include "engine/result_codes.h"
#include "engine/run_report.h"
#include "project/project_writer.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "ui_additional_settings_window.h"
#include "ui_conditions_window.h"
#include "ui_program_options_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>
#include <set>

namespace {

using hv::app::Session;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;

using hv::test::waituntil;

// Each test gets its own program folder, session and loopback server, and the three windows edit
// the one settings store of that session, so what is typed reaches the next run() with no save in
// between. The order of the members matters: they are built top down and destroyed bottom up, so
// the session finds its folder and messages ready, and the windows are gone before the store they
// refer to.
class RequestWindows : public ::testing::Test {
protected:
    TempDir home;
    std::shared_ptr<hv::platform::FakeMessages> messages =
        std::make_shared<hv::platform::FakeMessages>();
    Session session{home.path(), messages};
    LoopbackServer server;
    hv::app::TForm40 form40{session.store()};
    hv::app::TForm82 form82{session.store()};
    hv::app::TForm83 form83{session.store()};

    void SetUp() override
    {
        form40.show();
        form82.show();
        form83.show();
    }

    // A content run over the paths of the loopback server; the result column of its report.
    QStringList run(const QList<QByteArray>& paths)
    {
        QStringList links;
        for (const QByteArray& p : paths) links << server.url(QString::fromLatin1(p));
        // An entry of the result is either a code, such as "1" for a time-out, or the name of the
        // file the page was saved in.
        return hv::test::runcontent(session, links);
    }
    // Replaces the whole text of a memo by way of key events, so that the window's own handlers
    // run as they do for a user. An empty text leaves the memo empty: the split then gives one
    // empty line, and nothing is typed for it.
    static void typememo(QPlainTextEdit* memo, const QString& text)
    {
        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        // The test library types ASCII only; other letters arrive as an input method's would.
        bool ascii = true;
        // Decided for the text as a whole, so one Cyrillic letter sends every line through
        // insertPlainText().
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Return goes between lines only: "UA-A\nUA-B" is typed as UA-A, Return, UA-B, with no
            // empty line left at the end.
            if (i) QTest::keyClick(memo, Qt::Key_Return);
            if (ascii)
                QTest::keyClicks(memo, lines[i]);
            else
                memo->insertPlainText(lines[i]);
        }
    }
};

} // namespace

TEST_F(RequestWindows, CookieTypedWithItsHeaderNameIsSentWithoutIt)
{
    server.route("/p", Route::text("<p>x</p>"));
    typememo(form40.ui->Memo2, QStringLiteral("set-cookie: a=1"));
    // The memo loses the header name but keeps the space that followed the colon, while the stored
    // value has no such space; the two checks differ on purpose.
    EXPECT_EQ(form40.ui->Memo2->toPlainText(), QStringLiteral(" a=1"));
    EXPECT_EQ(session.store().text(u"cookie_string"), QStringLiteral("a=1"));
    run({"/p"});
    EXPECT_EQ(server.lastrequest().header("Cookie"), QByteArray("a=1"));
}

TEST_F(RequestWindows, UserAgentLinesAlternateAndAnEmptyMemoSendsNone)
{
    server.route("/p1", Route::text("<p>1</p>"));
    server.route("/p2", Route::text("<p>2</p>"));
    typememo(form40.ui->edit2, QStringLiteral("UA-A\nUA-B"));
    run({"/p1", "/p2"});
    const auto requests = server.requests();
    // An assertion, not an expectation, because the next check indexes both requests.
    ASSERT_EQ(requests.size(), 2);
    // Compared as sets, so either page may get either agent. Had both requests carried the same
    // agent, the set would shrink to one element and the check would fail.
    EXPECT_EQ(
        (std::set<QByteArray>{requests[0].header("User-Agent"), requests[1].header("User-Agent")}),
        (std::set<QByteArray>{"UA-A", "UA-B"}));

    typememo(form40.ui->edit2, QString());
    run({"/p1"});
    // The count tells a header that is absent from one sent with an empty value.
    EXPECT_EQ(server.lastrequest().count("User-Agent"), 0);
}

TEST_F(RequestWindows, CustomHeaderLineArrives)
{
    server.route("/p", Route::text("<p>x</p>"));
    typememo(form40.ui->Memo5, QStringLiteral("X-Hv-Test: yes"));
    run({"/p"});
    EXPECT_EQ(server.lastrequest().header("X-Hv-Test"), QByteArray("yes"));
}

TEST_F(RequestWindows, TimeOutEndsASlowPageWithCodeOne)
{
    // The page is held for as long as the test lasts: only the time-out typed ends the wait,
    // long before the default one would, and the page is not saved.
    hv::test::HeldAnswers held;
    Route slow = Route::text("<p>late</p>");
    slow.before = held.hook();
    server.route("/slow", slow);
    form82.ui->SpinEdit1->setFocus();
    // The box already holds a number, so it is selected for the typed digits to replace it rather
    // than join it.
    form82.ui->SpinEdit1->selectAll();
    QTest::keyClicks(form82.ui->SpinEdit1, QStringLiteral("500"));
    // The setting follows the typing itself; neither Enter nor a change of focus is needed.
    EXPECT_EQ(session.requestsettings().http_timeout_ms(), 500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run({"/slow"}), QStringList{QStringLiteral("1")});
    // The lower bound shows that code 1 came after the wait of 500 ms and not from a connection
    // that failed at once.
    EXPECT_GE(clock.elapsed(), 500);
}

TEST_F(RequestWindows, AlternativeClientSendsNoUserAgent)
{
    server.route("/p", Route::text("<p>x</p>"));
    // An agent is typed first, so that its absence from the request below is due to the client
    // chosen and not to an empty memo.
    typememo(form40.ui->edit2, QStringLiteral("UA-A"));
    QTest::mouseClick(form82.ui->RadioButton2, Qt::LeftButton);
    EXPECT_TRUE(session.requestsettings().use_clever_http());
    run({"/p"});
    EXPECT_EQ(server.lastrequest().count("User-Agent"), 0);

    // Back on the main client the agent typed earlier is sent again, so the switch only bypassed
    // the memo and did not clear it.
    QTest::mouseClick(form82.ui->RadioButton1, Qt::LeftButton);
    EXPECT_FALSE(session.requestsettings().use_clever_http());
    run({"/p"});
    EXPECT_EQ(server.lastrequest().header("User-Agent"), QByteArray("UA-A"));
}

TEST_F(RequestWindows, ConditionsTextReplacesAMissingPage)
{
    typememo(form83.ui->Memo1, QStringLiteral("нет страницы"));
    // No route is set for /gone, so the run finds no page there and saves the text of the
    // conditions window instead.
    const QStringList results = run({"/gone"});
    ASSERT_EQ(results.size(), 1);
    QFile saved(results[0]);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << results[0].toStdString();
    // The file is in Windows-1251 and its line ends with CR LF, though the text was typed without
    // a line break.
    EXPECT_EQ(hv::decode1251(saved.readAll()), QStringLiteral("нет страницы\r\n"));
}

TEST_F(RequestWindows, LengthFiltersGiveTheirCodes)
{
    server.route("/short", Route::text("<p>abc</p>"));
    server.route("/long", Route::text("<p>abcdefghijklmnopqrstuvwxyz</p>"));
    // The lower limit: "<p>abc</p>" is 10 characters long, well under 100, which gives code 7.
    form40.ui->CheckBox24->click();
    // Cleared first, since keyClicks() adds to the text already in the field.
    form40.ui->Edit33->clear();
    QTest::keyClicks(form40.ui->Edit33, QStringLiteral("100"));
    EXPECT_EQ(run({"/short"}), QStringList{QStringLiteral("7")});
    // The second click turns the lower limit off again. The long page has 33 characters, which is
    // under 100 too, so with both filters on it would break both limits and the code would not
    // show which one acted.
    form40.ui->CheckBox24->click();
    form40.ui->CheckBox11->click();
    form40.ui->Edit3->clear();
    // The upper limit: 33 characters are more than 10, which gives code 17.
    QTest::keyClicks(form40.ui->Edit3, QStringLiteral("10"));
    EXPECT_EQ(run({"/long"}), QStringList{QStringLiteral("17")});
}

TEST_F(RequestWindows, StockUserAgentsPopUpUnderThePointerAndAppendALine)
{
    // The pointer is placed before the click because the menu opens relative to it, 10 pixels
    // below.
    QCursor::setPos(form40.mapToGlobal(QPoint(20, 20)));
    form40.ui->Image1->click();
    ASSERT_TRUE(form40.PopupMenu1->isVisible());
    EXPECT_EQ(form40.PopupMenu1->pos(), QCursor::pos() + QPoint(0, 10));
    const QList<QAction*> items = form40.PopupMenu1->actions();
    ASSERT_EQ(items.size(), 4);
    // An open popup menu holds the keyboard, so it is put away before the memo is typed in. Its
    // actions can still be triggered while it is hidden.
    form40.PopupMenu1->hide();
    typememo(form40.ui->edit2, QStringLiteral("mine"));
    items[0]->trigger();
    items[3]->trigger();
    const QStringList agents = hv::app::stockuseragents();
    // Each item adds its agent as a new line after what the user typed. The store joins lines with
    // CR LF and puts none after the last.
    EXPECT_EQ(session.store().text(u"TForm40.edit2"),
              QStringLiteral("mine\r\n") + agents[0] + QStringLiteral("\r\n") + agents[3]);
    EXPECT_TRUE(agents[3].contains(QLatin1String("http://")));
}

TEST_F(RequestWindows, CtrlASelectsAMemoWholeAndEscAndDoneClose)
{
    for (QPlainTextEdit* memo : {form40.ui->edit2, form40.ui->Memo2, form40.ui->Memo3,
                                 form40.ui->Memo4, form40.ui->Memo5, form83.ui->Memo1}) {
        memo->setPlainText(QStringLiteral("one\ntwo"));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        // Qt gives a line break inside selectedText() as U+2029, not as a newline.
        EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("one\u2029two"));
    }
    form40.activateWindow();
    QTest::keyClick(&form40, Qt::Key_Escape);
    // With the window closed, isVisible() is false for every control in it, so the check of
    // CheckBox6 below asks isVisibleTo(), which tells whether the control itself is hidden.
    EXPECT_FALSE(form40.isVisible());
    QTest::mouseClick(form82.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(form82.isVisible());
    QTest::mouseClick(form83.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(form83.isVisible());
    // Hidden controls stay hidden, captions as the task wants them.
    EXPECT_FALSE(form40.ui->CheckBox6->isVisibleTo(&form40));
    EXPECT_EQ(form40.ui->CheckBox6->text(), QStringLiteral("использовать переводчик"));
    EXPECT_EQ(form82.ui->RadioButton1->text(), QStringLiteral("основной HTTP-клиент"));
    EXPECT_EQ(form82.ui->RadioButton2->text(), QStringLiteral("альтернативный HTTP-клиент (beta)"));
}

// A control of each kind of the three windows, hidden ones included: set in the window, saved,
// reset, loaded back.
TEST_F(RequestWindows, ControlsRoundTripThroughSaveResetAndLoad)
{
    auto& ui40 = *form40.ui;
    auto& ui82 = *form82.ui;
    struct Case {
        const char* what;
        std::function<void()> set;     // as the user sets it
        std::function<bool()> isset;   // the window shows what was set
        std::function<bool()> isreset; // the window shows the reset's value
    };
    // Each value set differs from the one a reset gives, and that one is not always empty: Edit33
    // goes back to 1000, edit2 to the third stock agent and SpinEdit1 to 30000. Without that
    // difference a case could pass with nothing saved or loaded.
    const Case cases[] = {
        {"TForm40.CheckBox24 (flag)", [&] { ui40.CheckBox24->click(); },
         [&] { return ui40.CheckBox24->isChecked(); },
         [&] { return !ui40.CheckBox24->isChecked(); }},
        {"TForm40.Edit33 (text)", [&] { ui40.Edit33->setText(QStringLiteral("250")); },
         [&] { return ui40.Edit33->text() == u"250"; },
         [&] { return ui40.Edit33->text() == u"1000"; }},
        {"TForm40.edit2 (lines)", [&] { ui40.edit2->setPlainText(QStringLiteral("UA-1\nUA-2")); },
         [&] { return ui40.edit2->toPlainText() == u"UA-1\nUA-2"; },
         [&] { return ui40.edit2->toPlainText() == hv::app::stockuseragents()[2]; }},
        {"TForm40.Memo4 (lines)", [&] { ui40.Memo4->setPlainText(QStringLiteral("http://a/")); },
         [&] { return ui40.Memo4->toPlainText() == u"http://a/"; },
         [&] { return ui40.Memo4->toPlainText().isEmpty(); }},
        {"TForm40.CheckBox8 (hidden flag)", [&] { ui40.CheckBox8->setChecked(true); },
         [&] { return ui40.CheckBox8->isChecked(); }, [&] { return !ui40.CheckBox8->isChecked(); }},
        {"TForm82.SpinEdit1 (number)", [&] { ui82.SpinEdit1->setValue(5000000); },
         [&] { return ui82.SpinEdit1->value() == 5000000; },
         [&] { return ui82.SpinEdit1->value() == 30000; }},
        {"TForm82.RadioButton2 (code)", [&] { ui82.RadioButton2->click(); },
         [&] { return ui82.RadioButton2->isChecked() && !ui82.RadioButton1->isChecked(); },
         [&] { return ui82.RadioButton1->isChecked(); }},
        {"TForm83.Memo1 (lines)",
         [&] { form83.ui->Memo1->setPlainText(QStringLiteral("запасной\nтекст")); },
         [&] { return form83.ui->Memo1->toPlainText() == u"запасной\nтекст"; },
         [&] { return form83.ui->Memo1->toPlainText().isEmpty(); }},
    };
    // All controls are set before the first is checked, so a control that disturbs another one
    // shows up here.
    for (const Case& c : cases) c.set();
    for (const Case& c : cases) EXPECT_TRUE(c.isset()) << c.what;
    EXPECT_EQ(session.requestsettings().http_timeout_ms(), 5000000);
    const QString file = home.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(hv::project::saveproj(session.store(), file, *messages));

    session.resetproject();
    // This must hold before the load, or the checks after it could pass on values that had never
    // left the windows.
    for (const Case& c : cases) EXPECT_TRUE(c.isreset()) << c.what;
    EXPECT_EQ(session.requestsettings().http_timeout_ms(), 30000);

    ASSERT_TRUE(session.loadproject(file));
    for (const Case& c : cases) EXPECT_TRUE(c.isset()) << c.what;
    EXPECT_EQ(session.requestsettings().http_timeout_ms(), 5000000);
    EXPECT_TRUE(session.requestsettings().use_clever_http());
}

// Hidden controls the reset leaves alone keep their state through it and are saved; the hidden
// POST pair, kept only for the session, goes back to its default on a reset.
TEST_F(RequestWindows, HiddenControlsAreStoredAndReset)
{
    auto& ui = *form40.ui;
    ui.CheckBox6->setChecked(true);
    ui.RadioButton2->setChecked(true);
    ui.CheckBox7->setChecked(true);
    ui.Memo1->setPlainText(QStringLiteral("x=1"));
    // The store follows a hidden control at once, as it does a visible one, so the save below
    // needs no step to collect the values.
    EXPECT_TRUE(session.store().flag(u"TForm40.CheckBox6"));
    EXPECT_TRUE(session.store().buttonchecked(u"TForm40.RadioButton2"));
    const QString file = home.file(QStringLiteral("h.hvp"));
    ASSERT_TRUE(hv::project::saveproj(session.store(), file, *messages));
    session.resetproject();
    EXPECT_FALSE(ui.CheckBox7->isChecked());
    EXPECT_EQ(ui.Memo1->toPlainText(), QStringLiteral("data=hello!"));
    // The reset leaves these two as they were, so they are changed by hand; otherwise the checks
    // after the load would pass even if the file held neither.
    ui.CheckBox6->setChecked(false);
    ui.RadioButton1->setChecked(true);
    ASSERT_TRUE(session.loadproject(file));
    EXPECT_TRUE(ui.CheckBox6->isChecked());
    EXPECT_TRUE(ui.RadioButton2->isChecked());
}

// The main window's openers: "дополнительно", "опции программы", and the translator's window
// behind the additional settings' hidden button.
TEST(RequestWindowOpeners, MainWindowOpensTheWindows)
{
    TempDir home;
    auto messages = std::make_shared<hv::platform::FakeMessages>();
    Session session(home.path(), messages);
    hv::app::TForm1 form1(session);
    form1.show();
    // Each opener returns with its window open and modal: no window has a loop of its own.
    const auto opened = [](const std::function<void()>& open,
                           const std::function<void(QWidget*)>& inside = {}) {
        open();
        QWidget* modal = QApplication::activeModalWidget();
        // Copied before the window is closed, as nothing reads the window after that.
        const QString name = modal ? modal->objectName() : QString();
        if (modal && inside) inside(modal);
        if (modal) modal->close();
        return name;
    };
    auto* more = form1.findChild<QPushButton*>(QStringLiteral("Button28"));
    auto* options = form1.findChild<QAction*>(QStringLiteral("N34"));
    ASSERT_TRUE(more && options);
    EXPECT_TRUE(more->isEnabled());
    EXPECT_EQ(opened([&] { more->click(); }), QStringLiteral("TForm40"));
    EXPECT_EQ(opened([&] { options->trigger(); }), QStringLiteral("TForm82"));
    // Stays empty if the outer window never opens, since the inner function is then not called,
    // and the last comparison fails.
    QString translator;
    opened([&] { more->click(); },
           [&](QWidget* form40) {
               auto* hidden = form40->findChild<QPushButton*>(QStringLiteral("Button2"));
               // A nested use of the same helper: the translator's window opens over TForm40 and
               // is closed again while TForm40 is still open.
               translator = opened([&] { hidden->click(); });
               // Closing it returns to the request settings window.
               EXPECT_EQ(QApplication::activeModalWidget(), form40);
           });
    EXPECT_EQ(translator, QStringLiteral("TForm63"));
    form1.close();
}
