// The helper program's operations of the main window's runs and its own windows: a content run
// and a preview over the loopback pages, a scheduled pass, a proxy check, the update centre's
// requests and the site authorization's login, each started as a user starts it.

#include "window_work_child.h"

#include "app/authorization_window.h"
#include "app/main_window.h"
#include "app/proxy_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "app/update_centre.h"
#include "platform/messages.h"
#include "project/project_writer.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/wait_until.h"
#include "ui_authorization_window.h"
#include "ui_main_window.h"
#include "ui_proxy_window.h"
#include "ui_update_centre.h"
#include "widgets/maker_addresses.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace hv::test::windowwork {

namespace {

namespace keys = project::keys;

QAction* command(Context& c, const char* name)
{
    return c.form.findChild<QAction*>(QString::fromLatin1(name));
}

// The content settings of a run over the pages: one worker, the documents in "out/", and an
// after-parsing script that a run's end would post.
void setcontent(Context& c, project::SettingsStore& store, const QStringList& pages)
{
    QStringList links;
    for (const QString& page : pages) links << c.server + page;
    store.list(keys::link_list)->setitems(links);
    store.settext(keys::thread_count, QStringLiteral("1"));
    store.settext(keys::save_folder, c.home + QStringLiteral("out/"));
    store.settext(keys::scripts_after, c.server + QStringLiteral("/after"));
}

// F5 on the content tab over /p1, /p2 and /p3.
bool startcontentrun(Context& c)
{
    setcontent(c, c.session.store(), {"/p1", "/p2", "/p3"});
    c.form.ui->PageControl1->setCurrentIndex(0);
    QTest::keyClick(&c.form, Qt::Key_F5);
    return c.session.engine().running() || fail("the content run did not start");
}

// F5 on the content tab over /p1 with a before-parsing script /before, which the run posts
// before its first page.
bool startrunwithscripts(Context& c)
{
    setcontent(c, c.session.store(), {"/p1"});
    c.session.store().settext(keys::scripts_before, c.server + QStringLiteral("/before"));
    c.form.ui->PageControl1->setCurrentIndex(0);
    QTest::keyClick(&c.form, Qt::Key_F5);
    return c.session.engine().running() || fail("the content run did not start");
}

// The preview button on the selected entry /p1.
bool startpreview(Context& c)
{
    setcontent(c, c.session.store(), {"/p1"});
    c.form.ui->PageControl1->setCurrentIndex(0);
    c.form.ui->ListBox1->setCurrentIndex(c.form.ui->ListBox1->model()->index(0, 0));
    command(c, "ToolButton7")->trigger();
    return c.session.engine().running() || fail("the preview did not start");
}

// A pass of two jobs, the first over /s1, the second over /s2, started at once in the
// scheduler the toolbar opens.
bool startschedulerpass(Context& c)
{
    QStringList jobs;
    for (const char* page : {"/s1", "/s2"}) {
        project::SettingsStore job;
        setcontent(c, job, {QString::fromLatin1(page)});
        const QString path = c.home + QString::fromLatin1(page).mid(1) + QStringLiteral(".hvp");
        if (!project::saveproj(job, path, c.session.messages())) return fail("no job written");
        jobs << path;
    }
    command(c, "ToolButton27")->trigger();
    app::TForm74& scheduler = c.form.scheduler();
    if (!scheduler.isVisible()) return fail("the scheduler did not open");
    scheduler.state().addjobs(jobs);
    QTest::mouseClick(scheduler.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    return (c.session.scheduleractive() && c.session.engine().running()) ||
           fail("the pass did not start");
}

// A check of twelve servers, each the loopback server as a proxy, in the proxy list the menu
// opens: ten threads, each of them with a request.
bool startproxycheck(Context& c)
{
    command(c, "N62")->trigger();
    app::TForm54& window = c.form.proxywindow();
    if (!window.isVisible()) return fail("the proxy list did not open");
    window.setchecktarget({QStringLiteral("http://proxied.test/check"), QStringLiteral("marker")});
    const QString line = QStringLiteral("127.0.0.1:") + QString::number(QUrl(c.server).port());
    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << line;
    window.ui->RichEdit2->setPlainText(lines.join(u'\n'));
    QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
    return c.session.proxychecker().busy() || fail("the check did not start");
}

// The update centre from the menu, its endpoints on the test's server, whose certificate the
// test left in the program folder as "ca.pem".
app::TForm43* openupdatecentre(Context& c)
{
    using widgets::MakerAddress;
    widgets::setmakeraddress(MakerAddress::UpdateChangeLog, c.server + QStringLiteral("/log.txt"));
    widgets::setmakeraddress(MakerAddress::UpdateVersion, c.server + QStringLiteral("/version"));
    widgets::setmakeraddress(MakerAddress::UpdatePackage, c.server + QStringLiteral("/pkg.deb"));
    app::TForm43& window = c.form.updatecentre();
    window.settrustedcertificates(c.home + QStringLiteral("ca.pem"));
    command(c, "N40")->trigger();
    if (!window.isVisible()) return fail("the update centre did not open"), nullptr;
    return &window;
}

bool startupdateinfo(Context& c)
{
    return openupdatecentre(c) != nullptr;
}

// "обновить программу" once the published version says there is one.
bool startupdatepackage(Context& c)
{
    app::TForm43* window = openupdatecentre(c);
    if (!window) return false;
    if (!QTest::qWaitFor([&] { return window->ui->Button3->isEnabled(); }, kExpectMs))
        return fail("no newer version was read");
    // Posted: a click that waited for its download here would keep "started" unsaid.
    QTimer::singleShot(0, window, [window] { window->ui->Button3->click(); });
    return true;
}

// "авторизироваться" in the authorization window the main window's button opens, on the tab of
// the login form (its browser tab is never shown).
bool startlogin(Context& c)
{
    app::TForm34& window = c.form.authorizationwindow();
    window.ui->PageControl1->setCurrentIndex(1);
    window.ui->Edit3->setText(c.server + QStringLiteral("/login"));
    window.ui->Edit1->setPlainText(QStringLiteral("user=u"));
    c.form.ui->Button21->click();
    if (!window.isVisible()) return fail("the authorization window did not open");
    QTimer::singleShot(0, &window, [&window] { window.ui->Button1->click(); });
    return true;
}

[[maybe_unused]] const int appoperations = registeroperations({
    {"content-run", startcontentrun},
    {"content-run-scripts", startrunwithscripts},
    {"preview", startpreview},
    {"scheduler-pass", startschedulerpass},
    {"proxy-check", startproxycheck},
    {"update-info", startupdateinfo},
    {"update-package", startupdatepackage},
    {"login", startlogin},
});

} // namespace

} // namespace hv::test::windowwork
