// The update centre against the HTTPS loopback server whose certificate the test trusts: the
// version comparison, the download into the update folder with the bar following the bytes,
// the refusal of plain http and of an untrusted certificate, the folder and site commands, and
// the close that ends what the window asked for.

#include "app/main_window.h"
#include "app/session.h"
#include "app/update_centre.h"
#include "closing_ways.h"
#include "net/main_thread_download.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_update_centre.h"
#include "widgets/maker_addresses.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>
#include <string>

namespace {

using hv::app::TForm43;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;
using hv::widgets::MakerAddress;
using hv::widgets::setmakeraddress;

using hv::test::waituntil;

// The last part of this path is also the name the package is saved under, see savedpackage(). The
// array lives as long as the program, so a case table may keep its constData().
const QByteArray packagepath = "/files/harvella-27901.deb";

// Each test gets its own folder, HTTPS server and message recorder. SetUp serves the log and the
// package but no version: a test calls publish() before it opens the window. The maker addresses
// are shared by the whole process, so TearDown has to reset them or they would reach the next
// test.
class UpdateCentre : public ::testing::Test {
protected:
    TempDir home;
    // Shared because Session takes the pointer itself, while a TForm43 built alone takes the
    // object by reference; either way the calls land in this one recorder.
    std::shared_ptr<hv::platform::FakeMessages> messages =
        std::make_shared<hv::platform::FakeMessages>();
    LoopbackServer server{LoopbackServer::Scheme::Https};
    // Path of the server's certificate file. A window trusts the server only after
    // settrustedcertificates(trusted), which has to come before it is shown, since showing starts
    // the requests.
    QString trusted;
    QByteArray package;

    void SetUp() override
    {
        trusted = home.write(QStringLiteral("ca.pem"), LoopbackServer::certificatepem());
        package.resize(300000);
        // A pattern that repeats every 251 bytes (0, 7, 14, ... and at i = 36 252 % 251 = 1). 251
        // is odd, so the pattern does not line up with blocks of a power of two, and swapped or
        // repeated blocks show up in the comparison.
        for (qsizetype i = 0; i < package.size(); ++i) package[i] = char(i * 7 % 251);
        server.route("/log.txt", Route::text("строка 1\r\nстрока 2\r\n", "text/plain"));
        server.route(packagepath, Route::text(package, "application/octet-stream"));
        setendpoints(server);
        setmakeraddress(MakerAddress::UpdateDownloadPage, QStringLiteral("https://example/dl"));
        setmakeraddress(MakerAddress::DownloadUser, QStringLiteral("user7"));
        setmakeraddress(MakerAddress::DownloadPassword, QStringLiteral("secret7"));
    }
    void TearDown() override { hv::widgets::resetmakeraddresses(); }

    // Takes the server as an argument so that a test can point the log, version and package
    // addresses at another one and back again.
    static void setendpoints(const LoopbackServer& s)
    {
        setmakeraddress(MakerAddress::UpdateChangeLog, s.url(QStringLiteral("/log.txt")));
        setmakeraddress(MakerAddress::UpdateVersion, s.url(QStringLiteral("/version.txt")));
        setmakeraddress(MakerAddress::UpdatePackage, s.url(QString::fromLatin1(packagepath)));
    }
    void publish(const QByteArray& version)
    {
        server.route("/version.txt", Route::text(version + "\n", "text/plain"));
    }
    // Shows the window and waits until it has asked for the log and the version.
    static void open(TForm43& window)
    {
        window.show();
        // ASSERT_TRUE can stand only in a function that returns void, so open() hands nothing
        // back. The wait ends for a failed load too: the tests of refused connections use it as
        // well.
        ASSERT_TRUE(waituntil([&] { return window.updateinfoloaded(); }));
    }
    QString savedpackage() const
    {
        // No slash is put in between, as home.path() already ends with one.
        return home.path() + QStringLiteral("harvella/updates/harvella-27901.deb");
    }
};

} // namespace

TEST_F(UpdateCentre, PublishedVersionDecidesTheUpdateButton)
{
    // The running version is 27900, so 27901 is offered and the equal 27900 is not. With "abc" the
    // version shows as "-" and the log area tells of a failure, although the server did answer for
    // the log. The expected log has "\n" where the server sent CRLF, and no line break at the end.
    const struct {
        QByteArray published;
        bool enabled;
        const char* label;
        const char* log;
    } cases[] = {
        {"27901", true, "версия для загрузки: 27901", "строка 1\nстрока 2"},
        {"27900", false, "версия для загрузки: 27900", "строка 1\nстрока 2"},
        {"abc", false, "версия для загрузки: -", "не удалось загрузить лог изменений..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published.constData());
        publish(c.published);
        hv::MainThreadDownloads downloads;
        TForm43 window(downloads, *messages, home.path());
        window.settrustedcertificates(trusted);
        open(window);
        EXPECT_EQ(window.ui->Button3->isEnabled(), c.enabled);
        EXPECT_EQ(window.ui->Label3->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(window.ui->Memo1->toPlainText(), QString::fromUtf8(c.log));
        EXPECT_EQ(window.ui->Label2->text(), QStringLiteral("текущая версия: 27900"));
    }
    // The recorder is not cleared between the cases, so this covers all three: even an unreadable
    // version is told in the window alone, without a message box.
    EXPECT_TRUE(messages->calls().empty());
}

TEST_F(UpdateCentre, DownloadSavesThePackageFollowingTheBytesAndNeverMakesItExecutable)
{
    publish("27901");
    hv::MainThreadDownloads downloads;
    TForm43 window(downloads, *messages, home.path());
    window.settrustedcertificates(trusted);
    QSignalSpy closing(&window, &TForm43::closeprogram);
    open(window);
    // With the box off, a finished download neither shows the file in its folder nor emits
    // closeprogram; both are checked below.
    window.ui->CheckBox1->setChecked(false);
    std::vector<int> values;
    // Connected before the click, so that no step of the bar is missed. The values may repeat but
    // must not go back.
    QObject::connect(window.ui->ProgressBar1, &QProgressBar::valueChanged,
                     [&](int v) { values.push_back(v); });
    QTest::mouseClick(window.ui->Button3, Qt::LeftButton);
    // The click returns at once; the download goes on in the window's downloads.
    ASSERT_TRUE(waituntil([&] { return downloads.started() == 0; }));

    // The bar counts in bytes: its maximum is the package's size, 300000, not 100.
    EXPECT_EQ(window.ui->ProgressBar1->maximum(), package.size());
    EXPECT_EQ(window.ui->ProgressBar1->value(), package.size());
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    QFile saved(savedpackage());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), package);
    EXPECT_EQ(saved.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther), 0);
    // The saved package is the one file listed, so no partly written file under another name is
    // left beside it.
    EXPECT_EQ(QDir(window.updatefolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("harvella-27901.deb")});
    EXPECT_EQ(messages->beeps(), 1);
    EXPECT_TRUE(messages->texts(QStringLiteral("showinfolder")).isEmpty());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(window.ui->Button3->isEnabled());
    const auto methods = server.requests();
    // Keeps the index size() - 2 valid. The log and version requests come earlier in the list; the
    // last two belong to the package, a HEAD and then the GET that fetches it.
    ASSERT_GE(methods.size(), 2);
    EXPECT_EQ(methods[methods.size() - 2].method, QByteArray("HEAD"));
    EXPECT_EQ(methods.back().method, QByteArray("GET"));
}

TEST_F(UpdateCentre, FinishedDownloadWithTheBoxOnShowsTheFileAndClosesTheProgram)
{
    publish("27901");
    hv::app::Session session(home.path(), messages);
    hv::app::TForm1 form1(session);
    form1.show();
    // This is the main window's own update centre, so the certificate can be set before the menu
    // command shows it, and its downloads are counted in form1.downloads().
    TForm43& window = form1.updatecentre();
    window.settrustedcertificates(trusted);
    // The menu opens it modal, and returns at once: the window has no event loop of its own.
    form1.findChild<QAction*>(QStringLiteral("N40"))->trigger();
    ASSERT_EQ(QApplication::activeModalWidget(), &window);
    ASSERT_TRUE(waituntil([&] { return window.updateinfoloaded(); }));
    ASSERT_TRUE(window.ui->CheckBox1->isChecked());
    QTest::mouseClick(window.ui->Button3, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return form1.downloads().started() == 0; }));
    EXPECT_EQ(messages->texts(QStringLiteral("showinfolder")), QStringList{savedpackage()});
    // Both windows are gone: the finished download closes the main window too, not just the update
    // centre.
    EXPECT_FALSE(form1.isVisible());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(messages->texts(QStringLiteral("error")).isEmpty());
}

// Plain http and a certificate no trusted authority vouches for fail as a network error does:
// the log area says so, the download shows the error box and saves nothing.
TEST_F(UpdateCentre, PlainHttpAndUntrustedCertificatesAreRefused)
{
    publish("27901");
    // This server has good answers for all three paths, so a failure against it can come only from
    // the scheme.
    LoopbackServer plain;
    plain.route("/log.txt", Route::text("log", "text/plain"));
    plain.route("/version.txt", Route::text("27901", "text/plain"));
    plain.route(packagepath, Route::text(package, "application/octet-stream"));
    {
        SCOPED_TRACE("plain http endpoints");
        setendpoints(plain);
        hv::MainThreadDownloads downloads;
        TForm43 window(downloads, *messages, home.path());
        window.settrustedcertificates(trusted);
        open(window);
        EXPECT_EQ(window.ui->Memo1->toPlainText(),
                  QStringLiteral("не удалось загрузить лог изменений..."));
        EXPECT_FALSE(window.ui->Button3->isEnabled());
        // Plain http is turned down before anything is sent: the server has seen no request.
        EXPECT_TRUE(plain.settledrequests().isEmpty());
        setendpoints(server);
    }
    {
        SCOPED_TRACE("untrusted certificate");
        hv::MainThreadDownloads downloads;
        TForm43 window(downloads, *messages, home.path());
        // No certificate was set for this window, so the same HTTPS server that works elsewhere is
        // refused.
        open(window);
        EXPECT_EQ(window.ui->Memo1->toPlainText(),
                  QStringLiteral("не удалось загрузить лог изменений..."));
        EXPECT_FALSE(window.ui->Button3->isEnabled());
    }
    // Each case opens the window under good conditions, so that the button is enabled, and then
    // spoils one thing for the package alone: the address in the first case, the trust in the
    // second.
    const struct {
        const char* what;
        bool plainpackage;
        bool trust;
    } downloads[] = {{"package over plain http", true, true},
                     {"package with an untrusted certificate", false, false}};
    for (const auto& c : downloads) {
        SCOPED_TRACE(c.what);
        messages->clear();
        hv::MainThreadDownloads helper;
        TForm43 window(helper, *messages, home.path());
        window.settrustedcertificates(trusted);
        open(window);
        ASSERT_TRUE(window.ui->Button3->isEnabled());
        // Changed after the window has loaded its information, so the click has to use the address
        // as it stands at that moment.
        if (c.plainpackage)
            setmakeraddress(MakerAddress::UpdatePackage,
                            plain.url(QString::fromLatin1(packagepath)));
        if (!c.trust) window.settrustedcertificates(QString());
        // With the box on, a success would show the folder, which gives the check for no
        // "showinfolder" call its meaning.
        window.ui->CheckBox1->setChecked(true);
        QTest::mouseClick(window.ui->Button3, Qt::LeftButton);
        ASSERT_TRUE(waituntil([&] { return helper.started() == 0; }));
        EXPECT_EQ(messages->texts(QStringLiteral("error")).size(), 1);
        EXPECT_FALSE(QFileInfo::exists(savedpackage()));
        // After a failure the button stays off, unlike after a finished download.
        EXPECT_FALSE(window.ui->Button3->isEnabled());
        EXPECT_EQ(messages->beeps(), 0);
        EXPECT_TRUE(messages->texts(QStringLiteral("showinfolder")).isEmpty());
        setendpoints(server);
    }
    EXPECT_TRUE(plain.settledrequests().isEmpty());
}

TEST_F(UpdateCentre, FolderAndSiteCommands)
{
    publish("27900");
    hv::MainThreadDownloads downloads;
    TForm43 window(downloads, *messages, home.path());
    window.settrustedcertificates(trusted);
    QSignalSpy closing(&window, &TForm43::closeprogram);
    open(window);
    // Opening the window creates no folder; the click on Button2 makes both levels and then opens
    // the inner one.
    ASSERT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("harvella")));
    QTest::mouseClick(window.ui->Button2, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("harvella")).isDir());
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("harvella/updates")).isDir());
    EXPECT_EQ(messages->texts(QStringLiteral("shellopen")),
              QStringList{home.path() + QStringLiteral("harvella/updates/")});
    EXPECT_EQ(closing.count(), 0);

    messages->clear();
    ASSERT_TRUE(window.ui->Button1->isVisible());
    // The pair in the message and the page opened are those SetUp put into the maker addresses.
    // This command also asks the program to close, once, which the folder command does not.
    QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("пользователь - user7, пароль - secret7")});
    EXPECT_EQ(messages->texts(QStringLiteral("shellopen")),
              QStringList{QStringLiteral("https://example/dl")});
    EXPECT_EQ(closing.count(), 1);
}

// A build without the download area's page (the default) does not offer the site command, and
// the command, reached anyway, neither shows an empty pair nor ends the program.
TEST_F(UpdateCentre, WithoutTheDownloadPageTheSiteCommandIsNotOfferedAndEndsNothing)
{
    hv::widgets::resetmakeraddresses();
    ASSERT_TRUE(hv::widgets::makeraddress(MakerAddress::UpdateDownloadPage).isEmpty());
    // The reset above also cleared the log, version and package addresses, so they are set again;
    // only the page and the pair stay at their defaults.
    setendpoints(server);
    publish("27900");
    hv::MainThreadDownloads downloads;
    TForm43 window(downloads, *messages, home.path());
    window.settrustedcertificates(trusted);
    QSignalSpy closing(&window, &TForm43::closeprogram);
    open(window);
    EXPECT_FALSE(window.ui->Button1->isVisible());
    // Called directly, as the button is hidden and a mouse click would not reach it.
    window.Button1Click();
    EXPECT_TRUE(messages->texts(QStringLiteral("message")).isEmpty());
    EXPECT_TRUE(messages->texts(QStringLiteral("shellopen")).isEmpty());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(window.isVisible());

    // The same window offers it once the build names the page.
    window.close();
    setmakeraddress(MakerAddress::UpdateDownloadPage, QStringLiteral("https://example/dl"));
    // The button appears on a window built before the page was named, so its visibility is decided
    // when the window is shown, not when it is built.
    open(window);
    EXPECT_TRUE(window.ui->Button1->isVisible());
}

TEST_F(UpdateCentre, CtrlASelectsTheLogAndEscCloses)
{
    publish("27900");
    hv::MainThreadDownloads downloads;
    TForm43 window(downloads, *messages, home.path());
    window.settrustedcertificates(trusted);
    open(window);
    window.ui->Memo1->setFocus();
    QTest::keyClick(window.ui->Memo1, Qt::Key_A, Qt::ControlModifier);
    // Qt's selectedText() separates paragraphs with U+2029 instead of "\n".
    EXPECT_EQ(window.ui->Memo1->textCursor().selectedText(),
              QStringLiteral("строка 1\u2029строка 2"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Closing the window while it waits for the server (Esc, its close button, the program's
// close-down hiding it) ends the request at once: the window asks nothing more and tells
// nothing of it, and a package never comes to be saved.
TEST_F(UpdateCentre, ClosingTheWindowEndsItsRequestAndTellsNothing)
{
    using hv::test::CloseWay;
    const struct {
        const char* held; // the path whose answer the server holds
        CloseWay close;
    } cases[] = {
        {"/log.txt", CloseWay::esc},
        {"/version.txt", CloseWay::button},
        {packagepath.constData(), CloseWay::program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + ", " + hv::test::closewayname(c.close));
        messages->clear();
        LoopbackServer site(LoopbackServer::Scheme::Https);
        // The package's head goes through; its body is held.
        const bool forpackage = QByteArray(c.held) == packagepath;
        // The number is how many requests pass before the gate holds one. The package is asked for
        // twice, HEAD and then GET, so 1 lets the HEAD through and holds the GET; the log and the
        // version are held at their first request.
        hv::test::AnswerGate gate(forpackage ? 1 : 0);
        Route log = Route::text("строка 1\r\n", "text/plain");
        Route version = Route::text("27901\n", "text/plain");
        Route body = Route::text(package, "application/octet-stream");
        (forpackage ? body : QByteArray(c.held) == "/log.txt" ? log : version).before = gate.hook();
        site.route("/log.txt", log);
        site.route("/version.txt", version);
        site.route(packagepath, body);
        setendpoints(site);
        hv::MainThreadDownloads downloads;
        TForm43 window(downloads, *messages, home.path());
        window.settrustedcertificates(trusted);
        if (forpackage) {
            open(window);
            QTest::mouseClick(window.ui->Button3, Qt::LeftButton);
        } else {
            // open() would not do here: it waits for the information to be loaded, and the held
            // answer keeps that from happening.
            window.show();
        }
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        // Counted once the held request has arrived and before the close, so any request the
        // window makes afterwards raises the number.
        const qsizetype asked = site.requests().size();
        hv::test::closewindow(window, c.close);
        EXPECT_FALSE(window.isVisible());
        // The gate is still shut here, so the count can reach 0 only because the close ended the
        // request, not because an answer came.
        ASSERT_TRUE(waituntil([&] { return downloads.started() == 0; }));
        EXPECT_EQ(gate.letgo(), 0) << "the request lasted until the answer";
        // The gate has to open before waitidle(), or the server would still be busy with the held
        // answer. Only when it is idle do the checks below also cover anything a late answer could
        // set off.
        gate.open();
        ASSERT_TRUE(site.waitidle());
        EXPECT_EQ(site.requests().size(), asked);
        EXPECT_TRUE(messages->calls().empty());
        EXPECT_FALSE(QFileInfo::exists(savedpackage()));
        // Nor does the log area say that the log failed to load.
        if (!forpackage) EXPECT_FALSE(window.updateinfoloaded());
    }
}
