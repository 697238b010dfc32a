// The proxy list window over a real Session: checks through tinyproxy and servers that refuse
// or never answer, all on 127.0.0.1, the list keys and clipboard, a content run sent through
// the checked list, and a check that goes on when the window closes.

#include "app/proxy_window.h"
#include "app/session.h"
#include "project/settings_list.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/tinyproxy_runner.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using hv::ProxyChecker;
using hv::app::Session;
using hv::app::TForm54;
using hv::test::child;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;

namespace {

// The window's own reaction to what the condition saw is queued too: one more round of events.
bool proxywaituntil(const std::function<bool()>& condition, int ms = hv::test::kExpectMs)
{
    hv::test::waituntil(condition, ms);
    QCoreApplication::processEvents();
    return condition();
}

// A socket on 127.0.0.1 bound (and listening when asked) for the test's lifetime: a server
// that takes connections and never answers, or, closed at once, a port that refuses them.
class RawPort {
public:
    explicit RawPort(bool listening)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
        if (listening)
            ::listen(fd_, 16);
        else
            close();
    }
    ~RawPort() { close(); }
    QString line() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

private:
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    quint16 port_ = 0;
};

constexpr char marker[] = "harvella-check-page";

class ProxyWindow : public ::testing::Test {
protected:
    ProxyWindow()
        : messages(std::make_shared<hv::platform::FakeMessages>()), session(home.path(), messages),
          window(session)
    {
        page.route("/check", Route::text(QByteArray("<title>") + marker + "</title>"));
        window.setchecktarget({page.url(QStringLiteral("/check")), QString::fromLatin1(marker)});
    }
    hv::project::SettingsList& list() { return *session.store().list(u"TForm54.ListBox1"); }
    QPushButton* button() { return child<QPushButton>(window, "Button1"); }
    QPlainTextEdit* paste() { return child<QPlainTextEdit>(window, "RichEdit2"); }
    bool tinyproxyup()
    {
        QString error;
        if (!tinyproxy.start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        return true;
    }
    QString tinyproxyline() const
    {
        return QStringLiteral("127.0.0.1:") + QString::number(tinyproxy.port());
    }

    LoopbackServer page;
    TempDir home;
    std::shared_ptr<hv::platform::FakeMessages> messages;
    Session session;
    TForm54 window;
    hv::test::TinyproxyRunner tinyproxy;
};

#define REQUIRE_TINYPROXY()                                                                        \
    do {                                                                                           \
        if (hv::test::TinyproxyRunner::program().isEmpty())                                        \
            GTEST_SKIP() << "tinyproxy is not installed";                                          \
        ASSERT_TRUE(tinyproxyup());                                                                \
    } while (0)

} // namespace

TEST_F(ProxyWindow, ACheckOfPastedLinesListsOnlyTheLiveServerAndCountsIt)
{
    REQUIRE_TINYPROXY();
    // The page answers once the button has been pressed again, so the check is still going
    // then.
    hv::test::HeldAnswers held;
    Route late = Route::text(QByteArray("<title>") + marker + "</title>");
    late.before = held.hook();
    page.route("/check", late);
    RawPort closed(false);
    list().setitems({QStringLiteral("10.0.0.1:3128")});
    paste()->setPlainText(tinyproxyline() + QStringLiteral("\n") + closed.line() +
                          QStringLiteral("\nabc\n127.0.0.1:x\n"));
    QStringList progress;
    QStringList captions;
    QObject::connect(&session.proxychecker(), &ProxyChecker::progress, &window, [&] {
        progress << window.statustext();
        // The caption counts the servers listed so far.
        captions << window.windowTitle() + QStringLiteral(" = ") + QString::number(list().count());
    });
    int finished = 0;
    QObject::connect(&session.proxychecker(), &ProxyChecker::finished, [&] { ++finished; });

    QTest::mouseClick(button(), Qt::LeftButton);
    // The paste replaces the list; ten threads run over the three lines that are long enough.
    EXPECT_EQ(list().count(), 0);
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_TRUE(session.proxychecker().busy());

    // A second press while threads of the check run starts nothing.
    paste()->setPlainText(QStringLiteral("127.0.0.1:1\n127.0.0.1:2\n"));
    ASSERT_TRUE(session.proxychecker().busy());
    window.Button1Click();
    held.release();

    ASSERT_TRUE(proxywaituntil([&] { return finished == 1; }));
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(list().items(), QStringList{tinyproxyline()});
    // The line with a letter for its port names no server: it counts in no progress.
    EXPECT_EQ(progress, (QStringList{" Прогресс: 1/3", " Прогресс: 2/3"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Список прокси-серверов (1)"));
    for (const QString& caption : captions) {
        const QString count = caption.section(QStringLiteral(" = "), 1);
        EXPECT_EQ(caption, QStringLiteral("Список прокси-серверов (") + count +
                               QStringLiteral(") = ") + count);
    }
    ASSERT_EQ(page.requests().size(), 1);
    EXPECT_TRUE(page.lastrequest().header("Via").contains("tinyproxy"));
    EXPECT_TRUE(messages->calls().empty());
}

TEST_F(ProxyWindow, WithNothingPastedTheListItselfIsCheckedAndACheckedRunGoesThroughIt)
{
    REQUIRE_TINYPROXY();
    RawPort closed(false);
    list().setitems({closed.line(), tinyproxyline()});
    QTest::mouseClick(button(), Qt::LeftButton);
    // The list went into the paste area for the check.
    EXPECT_EQ(paste()->toPlainText(), closed.line() + u'\n' + tinyproxyline());
    ASSERT_TRUE(
        proxywaituntil([&] { return !session.proxychecker().busy() && button()->isEnabled(); }));
    EXPECT_EQ(list().items(), QStringList{tinyproxyline()});

    // "использовать прокси при парсинге контента", then a content run.
    QCheckBox* use = child<QCheckBox>(window, "CheckBox1");
    EXPECT_EQ(use->text(), QStringLiteral("использовать прокси при парсинге контента"));
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_TRUE(session.store().flag(u"TForm54.CheckBox1"));
    page.route("/article", Route::text("<html><body><p>article</p></body></html>"));
    session.store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    session.store().list(u"TForm1.ListBox1")->setitems({page.url(QStringLiteral("/article"))});
    ASSERT_TRUE(session.engine().websnew());
    ASSERT_TRUE(proxywaituntil([&] { return session.canstartrun(); }));
    const hv::test::ReceivedRequest request = page.lastrequest();
    EXPECT_EQ(request.target, QByteArray("/article"));
    EXPECT_TRUE(request.header("Via").contains("tinyproxy"));
    EXPECT_EQ(QDir(home.path() + QStringLiteral("out")).entryList(QDir::Files).size(), 1);
}

TEST_F(ProxyWindow, NothingToCheckShowsTheMessageAndStartsNothing)
{
    int progress = 0;
    QObject::connect(&session.proxychecker(), &ProxyChecker::progress, [&] { ++progress; });
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Добавьте список proxy-серверов в текстовое поле.")});
    EXPECT_FALSE(session.proxychecker().busy());
    EXPECT_TRUE(button()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(progress, 0);
}

TEST_F(ProxyWindow, TheCheckWaitsAsLongAsTheTimeOutFieldSaysAndTheCloseWaitIsBounded)
{
    RawPort silent(true);
    // A time-out that is not a number counts as 20000.
    child<QLineEdit>(window, "Edit1")->setText(QStringLiteral("abc"));
    EXPECT_EQ(session.requestsettings().proxy_timeout_ms(), 20000);
    child<QLineEdit>(window, "Edit1")->setText(QStringLiteral("300"));
    EXPECT_EQ(session.requestsettings().proxy_timeout_ms(), 300);
    paste()->setPlainText(silent.line());
    QElapsedTimer clock;
    clock.start();
    window.Button1Click();
    // The silent server holds the check until its time-out: ended by itself, well within the
    // 20 s the check would wait by default, it waited for the field's.
    ASSERT_TRUE(proxywaituntil([&] { return button()->isEnabled(); }));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(window.statustext(), QStringLiteral(" Прогресс: 1/1"));
    EXPECT_EQ(list().count(), 0);

    // Closing the program while a check waits on the silent server: no further line, and the
    // wait ends with the threads, cut short long before the time-out would end them.
    child<QLineEdit>(window, "Edit1")->setText(QStringLiteral("600000"));
    paste()->setPlainText(silent.line() + QStringLiteral("\n") + silent.line());
    window.Button1Click();
    ASSERT_TRUE(session.proxychecker().busy());
    EXPECT_TRUE(session.stopproxycheck(15000));
    EXPECT_FALSE(session.proxychecker().busy());
}

TEST_F(ProxyWindow, DeleteOrBackspaceRemovesEverySelectedLineAndN1CopiesTheList)
{
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        list().setitems({"h1:1", "h2:2", "h3:3", "h4:4"});
        window.updatecaption();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Список прокси-серверов (4)"));
        QListView* view = child<QListView>(window, "ListBox1");
        QItemSelectionModel* selection = view->selectionModel();
        selection->select(list().index(0), QItemSelectionModel::Select);
        selection->select(list().index(2), QItemSelectionModel::Select);
        QTest::keyClick(view, key);
        EXPECT_EQ(list().items(), (QStringList{"h2:2", "h4:4"}));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Список прокси-серверов (2)"));
    }
    QAction* n1 = window.findChild<QAction*>(QStringLiteral("N1"));
    ASSERT_TRUE(n1);
    EXPECT_EQ(n1->text(), QStringLiteral("копировать список в буфер"));
    n1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("h2:2\r\nh4:4\r\n"));
}

TEST_F(ProxyWindow, TheCaptionCountsTheListWhenShownAndTheWindowStaysOnTop)
{
    list().setitems({"h1:1", "h2:2", "h3:3"});
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Список прокси-серверов (3)"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(child<QListView>(window, "ListBox1")->selectionMode(),
              QAbstractItemView::ExtendedSelection);
    window.close();
}

// The check belongs to the proxy list, not to its window: closed while every server's answer is
// held, the window leaves the check going, and the list it rebuilds holds the servers that pass.
TEST_F(ProxyWindow, ClosingTheWindowLeavesTheCheckGoing)
{
    LoopbackServer proxy;
    hv::test::AnswerGate gate;
    Route check = Route::text(QByteArray("<title>") + marker + "</title>");
    check.before = gate.hook();
    proxy.route("/check", check);
    window.setchecktarget(
        {QStringLiteral("http://proxied.test/check"), QString::fromLatin1(marker)});
    const QString line = QStringLiteral("127.0.0.1:") + QString::number(proxy.port());
    paste()->setPlainText(QStringList{line, line, line}.join(u'\n'));
    window.show();
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(proxywaituntil([&] { return gate.held() == 3; }));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(session.proxychecker().busy());
    gate.open();
    ASSERT_TRUE(proxywaituntil([&] { return !session.proxychecker().busy(); }));
    EXPECT_EQ(list().items(), (QStringList{line, line, line}));
    EXPECT_EQ(window.statustext(), QStringLiteral(" Прогресс: 3/3"));
}
