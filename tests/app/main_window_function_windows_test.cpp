// The main window's openers of the function settings, link input and small windows, the link
// list changes they make as the status bar shows them, and the ban notice restarting a real run
// through the window's start command.

#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/link_input_windows.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "main_window_fixture.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include "ui_ban_notice_window.h"
#include "ui_disk_files_window.h"
#include "ui_link_input_window.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::u;

namespace {

using hv::test::waituntil;

class MainWindowFunctionWindows : public hv::test::MainWindowFixture {
protected:
    template <typename T> T* child(QObject* in, const char* name)
    {
        T* c = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    project::SettingsList& links() { return *store().list(u"TForm1.ListBox1"); }
    app::FunctionWindows& windows() { return form->functionwindows(); }
};

} // namespace

// Every opener shows its window, application-modal; nothing waits in a nested loop.
TEST_F(MainWindowFunctionWindows, OpenersShowTheirWindows)
{
    const struct {
        const char* opener;
        const char* window;
    } cases[] = {
        {"Image2", "TForm49"}, {"Image3", "TForm24"}, {"Button27", "TForm24"},
        {"N30", "TForm24"},    {"Image4", "TForm51"}, {"Image5", "TForm39"},
        {"N31", "TForm39"},    {"Image7", "TForm56"}, {"N32", "TForm56"},
        {"Image9", "TForm61"}, {"N33", "TForm61"},    {"Button15", "TForm10"},
        {"N50", "TForm6"},     {"N83", "TForm36"},    {"N6", "TForm3"},
        {"N65", "TForm71"},    {"Action4", "TForm3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        // The link input menu's items by their menu: the report window has an "N6" of its own.
        QObject* opener = form->findChild<QMenu*>(QStringLiteral("PopupMenu1"))
                              ->findChild<QAction*>(QString::fromLatin1(c.opener));
        if (!opener) opener = form->findChild<QObject*>(QString::fromLatin1(c.opener));
        ASSERT_TRUE(opener);
        if (auto* a = qobject_cast<QAction*>(opener)) {
            EXPECT_TRUE(a->isEnabled());
            a->trigger();
        } else {
            auto* b = qobject_cast<QAbstractButton*>(opener);
            ASSERT_TRUE(b);
            // The content tab's images sit on pages not shown: enabled, clicked as a user would
            // once the page is up.
            EXPECT_TRUE(b->isEnabled());
            b->click();
        }
        auto* w = form->findChild<QDialog*>(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isModal());
        // Modal to the whole program, not only to the main window.
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
    }
    // The link input menu drops down from ToolButton1 with its six items.
    auto* tool = child<QAction>(form.get(), "ToolButton1");
    ASSERT_TRUE(tool->menu());
    EXPECT_TRUE(tool->isEnabled());
    QStringList items;
    for (QAction* a : tool->menu()->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({u(u"по шаблону или карте сайта"), u(u"через браузер (F6)"),
                                  u(u"ввести"), u(u"загрузить из файла"),
                                  u(u"добавить файлы с диска"), u(u"очистить поле")}));
    // With the empty language table every window keeps its texts; ToolButton20 stays.
    EXPECT_FALSE(windows().localisation().hasentries());
    EXPECT_TRUE(child<QAction>(form.get(), "ToolButton20")->isVisible());
}

// F8, links typed in, "ok": the list grows and status panel 0 says so; the disk files window
// empties it the same way.
TEST_F(MainWindowFunctionWindows, LinkWindowsUpdateTheStatusBar)
{
    links().setitems({QStringLiteral("http://a/0")});
    QTest::keyClick(form.get(), Qt::Key_F8);
    app::TForm3& input = windows().tform3();
    ASSERT_TRUE(input.isVisible());
    QTest::keyClicks(input.ui->RichEdit1, QStringLiteral("http://a/1"));
    QTest::keyClick(input.ui->RichEdit1, Qt::Key_Return);
    QTest::keyClick(input.ui->RichEdit1, Qt::Key_Return);
    QTest::keyClicks(input.ui->RichEdit1, QStringLiteral("http://a/2"));
    QTest::mouseClick(input.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(links().items(),
              QStringList({QStringLiteral("http://a/0"), QStringLiteral("http://a/1"),
                           QStringLiteral("http://a/2")}));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 3"));

    child<QAction>(child<QMenu>(form.get(), "PopupMenu1"), "N65")->trigger();
    app::TForm71& files = windows().tform71();
    ASSERT_TRUE(files.isVisible());
    QTest::mouseClick(files.ui->Button2, Qt::LeftButton);
    EXPECT_EQ(links().count(), 0);
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 0"));
    files.close();
}

// A page fails with "приостановить парсинг в случае бана" on: the run ends and the notice
// appears; with a delay of 3 the third tick starts the run again through the start button and
// the link put back is fetched. Closed during the count, nothing restarts; "abc" counts nothing.
TEST_F(MainWindowFunctionWindows, BanNoticeRestartsTheRunThroughTheStartButton)
{
    for (const char* mode : {"count", "close", "abc"}) {
        SCOPED_TRACE(mode);
        test::LoopbackServer server;
        const QString page = server.url(QStringLiteral("/page"));
        store().setflag(u"TForm1.CheckBox94", true);
        store().settext(u"TForm1.Edit114",
                        QString::fromLatin1(qstrcmp(mode, "abc") == 0 ? "abc" : "3"));
        store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
        // One worker: the link put back is not taken again before the run stops.
        store().settext(u"TForm1.Edit35", QStringLiteral("1"));
        links().setitems({page});
        int starts = 0;
        int ends = 0;
        const auto counter =
            QObject::connect(session.get(), &app::Session::runfinished, [&] { ++ends; });
        const auto startcounter =
            QObject::connect(session.get(), &app::Session::runstarted, [&] { ++starts; });

        // The start button, as the user would press it once the last run has settled.
        QAction* start = child<QAction>(form.get(), "ToolButton2");
        ASSERT_TRUE(waituntil([&] { return start->isEnabled(); }));
        start->trigger();
        app::TForm72& notice = windows().tform72();
        ASSERT_TRUE(waituntil([&] { return notice.isVisible(); }))
            << fake->texts(QStringLiteral("message")).join(u'|').toStdString() << " ends " << ends;
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(links().items(), QStringList{page});
        ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
        server.route("/page", test::Route::text("<html><body><p>back</p></body></html>"));
        const qsizetype failed = server.requests().size();
        EXPECT_GE(failed, 1);

        if (qstrcmp(mode, "abc") == 0) {
            EXPECT_FALSE(notice.ui->Label3->isVisible());
            EXPECT_FALSE(notice.Timer1.isActive());
            notice.Timer1Timer();
            EXPECT_TRUE(notice.isVisible());
            QTest::mouseClick(notice.ui->Button1, Qt::LeftButton);
        } else {
            EXPECT_EQ(notice.ui->Label3->text(),
                      u(u"процесс парсинга будет возобновлен через 3 секунд"));
            notice.Timer1Timer();
            notice.Timer1Timer();
            if (qstrcmp(mode, "close") == 0) QTest::mouseClick(notice.ui->Button1, Qt::LeftButton);
            notice.Timer1Timer();
        }
        EXPECT_FALSE(notice.isVisible());
        if (qstrcmp(mode, "count") == 0) {
            ASSERT_TRUE(waituntil([&] { return ends == 2; }));
            EXPECT_EQ(starts, 2);
            EXPECT_EQ(server.requests().size(), failed + 1);
            EXPECT_TRUE(links().items().isEmpty());
        } else {
            // A restart would have begun within the last tick: the start is reported at once.
            EXPECT_EQ(starts, 1);
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(server.settledrequests().size(), failed);
            EXPECT_EQ(links().items(), QStringList{page});
        }
        ASSERT_TRUE(waituntil([&] { return session->canstartrun(); }));
        QObject::disconnect(counter);
        QObject::disconnect(startcounter);
        fake->clear();
    }
}
