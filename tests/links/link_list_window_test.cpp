// The link-list tools through the real main window offscreen: its menus, the progress window,
// the editor, the search window, the generator panel and the sitemap loader against the
// loopback server.

#include "app/function_windows.h"
#include "app/main_window_fixture.h"
#include "app/main_window_linklist.h"
#include "app/small_windows.h"
#include "links/link_generation_settings_window.h"
#include "links/link_list_editor.h"
#include "links/link_list_search_window.h"
#include "links/link_tool_keys.h"
#include "net/http_client.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_link_list_editor.h"
#include "ui_link_list_search_window.h"
#include "ui_main_window.h"
#include "ui_progress_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace hv;
using hv::test::u;
using hv::test::waituntil;
namespace keys = hv::project::keys;

namespace {

class LinkListWindowTest : public hv::test::MainWindowFixture {
protected:
    project::SettingsList& links() { return *store().list(keys::link_list); }
    app::LinkListCommands& tools() { return form->linklistcommands(); }
    QMenu* menu(const char* name) { return form->findChild<QMenu*>(QString::fromLatin1(name)); }
    // An item of one of the main window's pop-up menus (the main menu reuses some names).
    QAction* item(const char* menuname, const char* name)
    {
        QAction* a = menu(menuname)->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    bool undoenabled()
    {
        emit menu("PopupMenu2")->aboutToShow();
        return item("PopupMenu2", "N58")->isEnabled();
    }
    // Opens the list's menu as a right click in the list does and clicks one of its items.
    void clicklistmenu(const char* name)
    {
        QMenu* popup = menu("PopupMenu2");
        QListView* list = form->ui->ListBox1;
        emit list->customContextMenuRequested(QPoint(5, 5));
        ASSERT_TRUE(waituntil([popup] { return popup->isVisible(); }));
        QAction* a = item("PopupMenu2", name);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
        ASSERT_TRUE(waituntil([popup] { return !popup->isVisible(); }));
    }
    app::TForm65& progresswindow() { return form->functionwindows().tform65(); }
    // Runs a list command from the menu and waits until its progress window has gone.
    void runlistcommand(const char* name)
    {
        clicklistmenu(name);
        ASSERT_TRUE(waituntil([this] { return !progresswindow().isVisible(); }));
    }
    // Starts a worker of the list tools with `start` and holds it at its first step until
    // the progress timer has put its progress on the window (`shown`). Then it is let go while
    // this thread serves no events until the worker has ended and the timer's next tick is
    // due, so that the worker's end and that tick wait together, the end first, as on a
    // machine too busy to serve the window in time. Returns once `ended` holds and the tick
    // due has had its turn.
    void endwithalatetick(const std::function<void()>& start, const std::function<bool()>& shown,
                          const std::function<bool()>& ended)
    {
        // Shared with the worker, which may outlive a failed assertion here.
        struct Hold {
            std::atomic<QThread*> worker{nullptr};
            QSemaphore release;
        };
        const auto hold = std::make_shared<Hold>();
        tools().setpassobserver([hold](qint64) {
            if (!hold->worker.exchange(QThread::currentThread())) hold->release.acquire();
        });
        // Whatever fails below, the worker is not left held.
        const auto letgo = qScopeGuard([&] {
            hold->release.release();
            tools().setpassobserver({});
        });
        start();
        ASSERT_TRUE(waituntil([&] { return hold->worker.load() && shown(); }));
        auto* ticker = tools().findChild<QTimer*>(QStringLiteral("LinkListProgressTimer"));
        ASSERT_NE(ticker, nullptr);
        ASSERT_TRUE(ticker->isActive());
        hold->release.release();
        ASSERT_TRUE(hold->worker.load()->wait(QDeadlineTimer(15000)));
        while (ticker->remainingTime() > 0) QThread::yieldCurrentThread();
        ASSERT_TRUE(waituntil(ended));
        QCoreApplication::processEvents();
    }
    template <class T> T* panelchild(const char* name)
    {
        return form->ui->Panel1->findChild<T*>(QString::fromLatin1(name));
    }
    void select(const QList<int>& rows)
    {
        QListView* list = form->ui->ListBox1;
        list->selectionModel()->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(links().index(r, 0), QItemSelectionModel::Select);
        if (!rows.isEmpty())
            list->selectionModel()->setCurrentIndex(links().index(rows.first(), 0),
                                                    QItemSelectionModel::NoUpdate);
    }
};

} // namespace

TEST_F(LinkListWindowTest, DuplicatesThenOneUndo)
{
    links().setitems(
        {"http://a.test/1[PARAM]:x", "http://a.test/1[PARAM]:y", "HTTP://A.TEST/1[PARAM]:z"});
    EXPECT_FALSE(undoenabled());
    runlistcommand("N22");
    EXPECT_EQ(links().items(), QStringList{"http://a.test/1[PARAM]:x"});
    EXPECT_EQ(fake->texts(QStringLiteral("message")), QStringList{u(u"Готово!")});
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 1"));
    EXPECT_FALSE(form->functionwindows().tform65().isVisible());

    ASSERT_TRUE(undoenabled());
    clicklistmenu("N58");
    EXPECT_EQ(links().count(), 3);
    EXPECT_EQ(links().at(2), QStringLiteral("HTTP://A.TEST/1[PARAM]:z"));
    EXPECT_FALSE(undoenabled());
}

// The progress window's gauge ends with the pass: a tick due when the worker ended does not
// move it afterwards.
TEST_F(LinkListWindowTest, APassGaugeStaysAfterALateTick)
{
    QStringList entries;
    for (int i = 0; i < 10; ++i) entries << QStringLiteral("http://a.test/%1").arg(i);
    links().setitems(entries + entries);
    QProgressBar* gauge = progresswindow().ui->Gauge1;
    int whileheld = -1;
    ASSERT_NO_FATAL_FAILURE(endwithalatetick([&] { clicklistmenu("N22"); },
                                             [&] {
                                                 whileheld = gauge->value();
                                                 return whileheld > 0;
                                             },
                                             [&] { return !progresswindow().isVisible(); }));
    EXPECT_EQ(links().items(), entries);
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 10"));
    EXPECT_EQ(gauge->value(), whileheld);
}

TEST_F(LinkListWindowTest, FilterStoppedInTheProgressWindowThenUndone)
{
    store().setflag(u"TForm9.CheckBox9", true); // "удалять www."
    QStringList entries;
    for (int i = 0; i < 100; ++i) entries << QStringLiteral("http://www.a.test/%1").arg(i);
    links().setitems(entries);

    // The pass is held after its tenth entry until the stop button has been pressed (twenty
    // seconds at most, so that a stop never seen fails the test instead of hanging it).
    std::atomic_bool tenth{false};
    std::atomic_bool& stop = form->functionwindows().progress_stop_flag;
    tools().setpassobserver([&](qint64 done) {
        if (done != 10) return;
        tenth = true;
        for (int i = 0; i < 20000 && !stop; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    clicklistmenu("N48");
    app::TForm65& progress = form->functionwindows().tform65();
    ASSERT_TRUE(waituntil([&] { return tenth.load(); }));
    EXPECT_TRUE(progress.isVisible());
    QTest::mouseClick(progress.ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !progress.isVisible(); }));

    ASSERT_EQ(links().count(), 100);
    EXPECT_EQ(links().at(9), QStringLiteral("http://a.test/9"));
    EXPECT_EQ(links().at(10), QStringLiteral("http://www.a.test/10"));
    EXPECT_EQ(links().at(99), QStringLiteral("http://www.a.test/99"));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 100"));

    clicklistmenu("N58");
    EXPECT_EQ(links().items(), entries);
    EXPECT_FALSE(undoenabled());
}

TEST_F(LinkListWindowTest, TrimAndSort)
{
    links().setitems({" b ", "\t", "A", "a", "c\t"});
    runlistcommand("N96");
    EXPECT_EQ(links().items(), QStringList({"b", "A", "a", "c"}));
    item("PopupMenu2", "N84")->trigger();
    EXPECT_EQ(links().items(), QStringList({"A", "b", "c"}));
    EXPECT_EQ(store().text(keys::link_list_undo_text), QStringLiteral("b\r\nA\r\na\r\nc\r\n"));
}

TEST_F(LinkListWindowTest, LoadFromFilesAndSave)
{
    links().setitems({"old"});
    // "ссылка" with the UTF-8 mark, then in Windows-1251.
    const QString utf8 = home.write(QStringLiteral("lists/u.txt"),
                                    "\xEF\xBB\xBFhttp://a.test/\xD1\x81\xD1\x81\xD1\x8B\xD0\xBB\xD0"
                                    "\xBA\xD0\xB0\r\n\r\nhttp://b.test/\r\n");
    const QString ansi = home.write(QStringLiteral("lists/a.txt"), "\xF1\xF1\xFB\xEB\xEA\xE0\n");
    QAction* load = item("PopupMenu1", "N7");
    ASSERT_TRUE(load->isEnabled());
    fake->answerfile(utf8);
    load->trigger();
    EXPECT_EQ(links().items(), QStringList({u(u"http://a.test/ссылка"), "http://b.test/"}));
    EXPECT_EQ(store().text(keys::link_list_undo_text), QStringLiteral("old\r\n"));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 2"));
    fake->answerfile(ansi);
    load->trigger();
    EXPECT_EQ(links().items(), QStringList{u(u"ссылка")});
    // The second dialog started in the folder of the first file.
    const auto calls = fake->calls();
    QStringList folders;
    for (const auto& c : calls)
        if (c.kind == QStringLiteral("open")) folders << c.caption;
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.at(1), home.path() + QStringLiteral("lists/"));

    // A file that cannot be read leaves the list alone.
    fake->answerfile(home.file(QStringLiteral("lists/missing.txt")));
    load->trigger();
    EXPECT_EQ(links().items(), QStringList{u(u"ссылка")});
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(),
              u(u"Программе не удалось загрузить файл ") +
                  home.file(QStringLiteral("lists/missing.txt")));

    links().setitems({u(u"http://a.test/ссылка"), "b"});
    fake->answerfile(home.file(QStringLiteral("saved")));
    item("PopupMenu2", "N23")->trigger();
    EXPECT_EQ(home.read(QStringLiteral("saved.txt")),
              "http://a.test/\xF1\xF1\xFB\xEB\xEA\xE0\r\nb\r\n");
    fake->answerfile(home.file(QStringLiteral("no/folder/x.txt")));
    item("PopupMenu2", "N23")->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(),
              u(u"Не удалось сохранить файл ") + home.file(QStringLiteral("no/folder/x.txt")));
}

TEST_F(LinkListWindowTest, ClearDeleteAndView)
{
    links().setitems({"http://a.test/1[PARAM]:v", "b", "c"});
    item("PopupMenu1", "N10")->trigger();
    EXPECT_EQ(links().count(), 0);
    EXPECT_FALSE(store().text(keys::link_list_undo_text).isEmpty());

    links().setitems({"http://a.test/1[PARAM]:v", "b", "c"});
    item("PopupMenu2", "N26")->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(),
              u(u"пожалуйста выделите нужный элемент"));
    select({0});
    item("PopupMenu2", "N26")->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")).last(), QStringLiteral("http://a.test/1"));

    QListView* list = form->ui->ListBox1;
    list->setFocus();
    select({0, 2});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(links().items(), QStringList{"b"});
    EXPECT_EQ(store().text(keys::link_list_undo_text),
              QStringLiteral("http://a.test/1[PARAM]:v\r\nb\r\nc\r\n"));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 1"));
}

TEST_F(LinkListWindowTest, EditorToolsAndItsOk)
{
    links().setitems({"x?a=1&b=2", "x?b=2&a=1", "x?a=1"});
    item("PopupMenu2", "N21")->trigger();
    links::TForm7& editor = tools().tform7();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.isModal());
    Ui::TForm7& ui = *editor.ui;
    EXPECT_EQ(ui.RichEdit1->toPlainText(), QStringLiteral("x?a=1&b=2\nx?b=2&a=1\nx?a=1"));

    const struct {
        const char* name;
        std::function<void()> set;
        QPushButton* button;
        const char* before;
        const char* after;
    } cases[] = {
        {"parameter", [&] { ui.Edit6->setText("a"); }, ui.Button10, "x?a=1&b=2\nx?b=2&a=1\nx?a=1",
         "x?b=2\nx?b=2\nx"},
        {"replace in lines holding the exact case",
         [&] {
             ui.Edit2->setText("abc");
             ui.Edit3->setText("z");
         },
         ui.Button6, "Abc abc ABC\nABC", "z z z\nABC"},
        {"duplicates keep case variants", [] {}, ui.Button7, "a\nA\na", "a\nA"},
        {"http://www.", [] {}, ui.Button4, "http://www.a.test\nhttp://b.test", "a.test\nb.test"},
        {"add at the end",
         [&] {
             ui.Edit1->setText("/");
             ui.RadioButton2->setChecked(true);
         },
         ui.Button5, "a\nb", "a/\nb/"},
    };
    for (const auto& c : cases) {
        ui.RichEdit1->setPlainText(QString::fromUtf8(c.before));
        c.set();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(ui.RichEdit1->toPlainText(), QString::fromUtf8(c.after)) << c.name;
    }
    EXPECT_EQ(links().count(), 3);

    ui.RichEdit1->setPlainText("n1\n\nn2\n");
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(links().items(), QStringList({"n1", "n2"}));
    EXPECT_EQ(store().text(keys::link_list_undo_text),
              QStringLiteral("x?a=1&b=2\r\nx?b=2&a=1\r\nx?a=1\r\n"));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 2"));

    // Reopened it starts from the list again; cancel and Esc leave the list.
    store().settext(keys::link_list_undo_text, QString());
    item("PopupMenu2", "N21")->trigger();
    EXPECT_EQ(ui.RichEdit1->toPlainText(), QStringLiteral("n1\nn2"));
    ui.RichEdit1->setPlainText("other");
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    item("PopupMenu2", "N21")->trigger();
    ui.RichEdit1->setPlainText("other");
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(links().items(), QStringList({"n1", "n2"}));
    EXPECT_TRUE(store().text(keys::link_list_undo_text).isEmpty());
}

TEST_F(LinkListWindowTest, GeneratorsThroughThePanelMenu)
{
    item("PopupMenu1", "N5")->trigger();
    ASSERT_TRUE(form->ui->Panel1->isVisible());
    auto* templ = panelchild<QLineEdit>("Edit1");
    ASSERT_NE(templ, nullptr);
    const auto set = [this](const char* field, const QString& text) {
        auto* edit = panelchild<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    set("Edit1", QStringLiteral("http://site.test/page{num}.html"));
    set("Edit2", "8");
    set("Edit3", "10");
    set("Edit4", "1");
    panelchild<QCheckBox>("CheckBox103")->setChecked(true);
    links().setitems({"first"});
    item("PopupMenu3", "N27")->trigger();
    EXPECT_EQ(links().items(),
              QStringList({"first", "http://site.test/page08.html", "http://site.test/page09.html",
                           "http://site.test/page10.html"}));
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 4"));

    set("Edit2", "10");
    set("Edit3", "1");
    item("PopupMenu3", "N27")->trigger();
    EXPECT_EQ(links().count(), 4);

    set("Edit2", "1");
    set("Edit3", "2");
    set("Edit4", "0");
    item("PopupMenu3", "N27")->trigger();
    EXPECT_EQ(links().count(), 4);
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(), u(u"Шаг должен быть больше нуля"));
    set("Edit4", "x");
    item("PopupMenu3", "N27")->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("error")).last(),
              QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(links().count(), 4);

    // Keywords with the "[PARAM]:" box, into the scanner's queue and into the main list.
    set("Edit1", QStringLiteral("http://site.test/?q={key}&p={num}"));
    set("Edit4", "1");
    panelchild<QCheckBox>("CheckBox103")->setChecked(false);
    QTest::mouseClick(panelchild<QPushButton>("Button55"), Qt::LeftButton);
    links::TForm64& keywords = tools().tform64();
    ASSERT_TRUE(keywords.isVisible());
    keywords.findChild<QPlainTextEdit*>("RichEdit1")->setPlainText(u(u"кот\nпёс"));
    keywords.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    QTest::mouseClick(keywords.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    EXPECT_FALSE(keywords.isVisible());
    links().clear();
    item("PopupMenu3", "N77")->trigger();
    const QStringList queue = store().list(links::keys::scanner_queue)->items();
    ASSERT_EQ(queue.size(), 4);
    EXPECT_EQ(queue.at(0), u(u"http://site.test/?q=кот&p=1[PARAM]:кот"));
    EXPECT_EQ(queue.at(2), u(u"http://site.test/?q=пес&p=1[PARAM]:пес"));
    EXPECT_EQ(queue.at(3), u(u"http://site.test/?q=пес&p=2[PARAM]:пес"));
    EXPECT_EQ(links().count(), 0);
    EXPECT_EQ(form->statuspanel(0), u(u" элементов к обработке 0"));
    item("PopupMenu3", "N27")->trigger();
    ASSERT_EQ(links().count(), 4);
    EXPECT_EQ(links().at(3), u(u"http://site.test/?q=пёс&p=2[PARAM]:пёс"));

    links().clear();
    set("Edit1", QStringLiteral("http://site.test/{num}"));
    item("PopupMenu3", "N29")->trigger();
    ASSERT_EQ(links().count(), 33);
    EXPECT_EQ(links().at(5), u(u"http://site.test/Е"));
    EXPECT_EQ(links().at(6), u(u"http://site.test/Ё"));
}

TEST_F(LinkListWindowTest, TemplateKeysHintAndPanelButtons)
{
    item("PopupMenu1", "N5")->trigger();
    auto* templ = panelchild<QLineEdit>("Edit1");
    templ->setFocus();
    QTest::keyClicks(templ, "a");
    QTest::keyClick(templ, Qt::Key_F2);
    QTest::keyClick(templ, Qt::Key_Home);
    QTest::keyClick(templ, Qt::Key_F3);
    EXPECT_EQ(templ->text(), QStringLiteral("{key}a{num}"));
    EXPECT_EQ(store().text(links::keys::generator_template), QStringLiteral("{key}a{num}"));
    EXPECT_EQ(templ->toolTip(), u(u"{key}a{num} (F2 - вставить {num}, F3 - вставить {key})"));

    auto* add = panelchild<QPushButton>("Button1");
    QTest::mouseClick(add, Qt::LeftButton);
    QMenu* generators = menu("PopupMenu3");
    ASSERT_TRUE(waituntil([&] { return generators->isVisible(); }));
    // 5 pixels above the button's top edge (the screen may push it to the left).
    EXPECT_EQ(generators->pos().y(), add->mapToGlobal(QPoint(0, -5)).y());
    generators->hide();

    // The "X" stays at the right edge as the window grows.
    form->resize(1500, 900);
    ASSERT_TRUE(waituntil([&] { return form->ui->Panel1->width() > 1400; }));
    EXPECT_EQ(form->ui->Button3->x(), form->ui->Panel1->width() - 21);
    item("PopupMenu1", "N5")->trigger();
    EXPECT_FALSE(form->ui->Panel1->isVisible());
}

TEST_F(LinkListWindowTest, SearchWindow)
{
    links().setitems({"http://site.test/", "other", "http://site.test/x", "last"});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    links::TForm86& search = tools().tform86();
    ASSERT_TRUE(search.isVisible());
    EXPECT_FALSE(search.isModal());
    Ui::TForm86& ui = *search.ui;
    QListView* list = form->ui->ListBox1;
    const auto selected = [list] {
        QList<int> rows;
        for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) rows << i.row();
        return rows;
    };

    ui.Edit1->setText(QStringLiteral("site.test"));
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_EQ(selected(), QList<int>{0});
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_EQ(selected(), QList<int>{2});
    fake->answeryes();
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_EQ(fake->texts(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(selected(), QList<int>{0});

    ui.RadioButton2->setChecked(true);
    ui.Edit1->setText(QStringLiteral("HTTP://SITE.TEST/"));
    QTest::keyClick(ui.Edit1, Qt::Key_Return);
    EXPECT_EQ(selected(), QList<int>{0});
    // The edit reset the position: "искать далее" starts at the top.
    ui.Edit1->setText(QStringLiteral("last"));
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_EQ(selected(), QList<int>{3});

    ui.RadioButton1->setChecked(true);
    ui.Edit1->setText(QStringLiteral("a b"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(fake->texts(QStringLiteral("message")).last(),
              u(u"По запросу a_b Ничего не найдено!"));
}

namespace {

// The sitemap loader against the loopback server, as a.test and www.a.test.
class SitemapLoaderTest : public LinkListWindowTest {
protected:
    test::LoopbackServer server, www;
    void SetUp() override
    {
        LinkListWindowTest::SetUp();
        settesthostmap({QStringLiteral("a.test:80:127.0.0.1:") + QString::number(server.port()),
                        QStringLiteral("www.a.test:80:127.0.0.1:") + QString::number(www.port())});
        item("PopupMenu1", "N5")->trigger();
    }
    void TearDown() override
    {
        settesthostmap({});
        LinkListWindowTest::TearDown();
    }
    static QByteArray testfile(const char* name)
    {
        QFile f(test::testdata(QStringLiteral("sitemaps/") + QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The load's end as the user sees it: "загрузить карту сайта" is back.
    bool loaded() { return panelchild<QPushButton>("Button24")->isEnabled(); }
    // Types the address and presses Enter in the field; waits until the button is back.
    QStringList load(const QString& address)
    {
        links().clear();
        auto* field = panelchild<QLineEdit>("Edit30");
        field->clear();
        QTest::keyClicks(field, address);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(waituntil([&] { return loaded(); }));
        return links().items();
    }
};

} // namespace

TEST_F(SitemapLoaderTest, SharedSitemaps)
{
    const QByteArray hebden = testfile("hebdenbridgetimes-articles-sitemap.xml");
    if (hebden.isEmpty()) GTEST_SKIP() << "no shared sitemaps";
    const char* names[] = {"hebdenbridgetimes-articles-sitemap.xml", "sitemap.badns.xml",
                           "sitemap.ns.xml", "sitemap.index.xml",
                           "inline-index-cdata-entities.xml"};
    for (const char* name : names)
        server.route(QByteArray("/") + name, test::Route::text(testfile(name), "text/xml"));
    test::Route gz = test::Route::text(testfile("xmlSitemap.gz"), "application/gzip");
    server.route("/xmlSitemap.gz", gz);

    links().setitems({"already"});
    auto* field = panelchild<QLineEdit>("Edit30");
    field->clear();
    QTest::keyClicks(field, "a.test/hebdenbridgetimes-articles-sitemap.xml");
    QTest::mouseClick(panelchild<QPushButton>("Button24"), Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return loaded(); }));
    EXPECT_EQ(field->text(),
              QStringLiteral("http://a.test/hebdenbridgetimes-articles-sitemap.xml"));
    ASSERT_EQ(links().count(), 75);
    EXPECT_EQ(links().at(0), QStringLiteral("already"));
    EXPECT_EQ(links().at(1), QStringLiteral("http://www.hebdenbridgetimes.co.uk/news/local/"
                                            "video-tour-de-yorkshire-in-calderdale-1-7242580"));
    EXPECT_EQ(form->statuspanel(0), u(u"элементов к обработке 75"));
    EXPECT_TRUE(form->statuspanel(1).isEmpty());

    EXPECT_EQ(load("http://a.test/sitemap.badns.xml"),
              QStringList({"http://www.example.com/1", "http://www.example.com/2"}));
    EXPECT_TRUE(load("http://a.test/sitemap.ns.xml").isEmpty());
    panelchild<QLineEdit>("Edit113")->setText("<sit:loc>");
    panelchild<QLineEdit>("Edit118")->setText("</sit:loc>");
    EXPECT_EQ(load("http://a.test/sitemap.ns.xml").size(), 2);
    // Empty markers are the defaults.
    panelchild<QLineEdit>("Edit113")->clear();
    panelchild<QLineEdit>("Edit118")->clear();
    EXPECT_TRUE(load("http://a.test/sitemap.index.xml").isEmpty());
    EXPECT_TRUE(load("http://a.test/xmlSitemap.gz").isEmpty());
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(
        load("http://a.test/inline-index-cdata-entities.xml"),
        QStringList({"http://www.example.com/sitemap1.xml.gz",
                     "http://www.example.com/sitemap2.xml.gz",
                     "http://www.example.com/dynsitemap?date=now&amp;all=true",
                     "http://www.example.com/dynsitemap<![CDATA[?date=lastyear&all=false]]>"}));
}

// The status line ends with the load: a tick of the search's progress due when the worker
// ended does not put " поиск элементов " back after the end has cleared it, with or without
// the filters (which the worker runs after the search).
TEST_F(SitemapLoaderTest, TheStatusLineStaysEmptyAfterALateTick)
{
    QByteArray sitemap;
    QStringList all;
    for (int i = 0; i < 10; ++i) {
        sitemap += "<url><loc>http://a.test/p" + QByteArray::number(i) + "</loc></url>";
        all << QStringLiteral("http://a.test/p%1").arg(i);
    }
    server.route("/ten.xml", test::Route::text(sitemap, "text/xml"));
    for (const bool filters : {false, true}) {
        SCOPED_TRACE(filters ? "filters" : "no filters");
        links().clear();
        panelchild<QCheckBox>("CheckBox17")->setChecked(filters);
        panelchild<QLineEdit>("Edit30")->setText(QStringLiteral("http://a.test/ten.xml"));
        ASSERT_NO_FATAL_FAILURE(endwithalatetick(
            [&] { QTest::mouseClick(panelchild<QPushButton>("Button24"), Qt::LeftButton); },
            [&] { return form->statuspanel(1).startsWith(u(u" поиск элементов ")); },
            [&] { return loaded(); }));
        EXPECT_EQ(links().items(), all);
        EXPECT_EQ(form->statuspanel(0), u(u"элементов к обработке 10"));
        EXPECT_EQ(form->statuspanel(1), QString());
        EXPECT_FALSE(progresswindow().isVisible());
    }
}

TEST_F(SitemapLoaderTest, Utf8FiltersAndTheWwwRetry)
{
    // "карта" in UTF-8 without a mark.
    server.route("/ru.xml", test::Route::text("<loc>http://a.test/\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82"
                                              "\xD0\xB0</loc><loc>http://a.test/d/</loc>",
                                              "text/xml"));
    EXPECT_EQ(load("http://a.test/ru.xml"),
              QStringList({u(u"http://a.test/карта"), "http://a.test/d/"}));
    panelchild<QCheckBox>("CheckBox17")->setChecked(true);
    store().setflag(keys::drop_links_ending_in_slash, true);
    EXPECT_EQ(load("http://a.test/ru.xml"), QStringList{u(u"http://a.test/карта")});

    // a.test answers 404; the retry goes to www.a.test.
    www.route("/only-www.xml", test::Route::text("<loc>http://a.test/w</loc>", "text/xml"));
    EXPECT_EQ(load("http://a.test/only-www.xml"), QStringList{"http://a.test/w"});
    EXPECT_EQ(www.lastrequest().target, "/only-www.xml");
    EXPECT_EQ(server.requests().last().target, "/only-www.xml");
}

// A sitemap that drips a byte a second: the window keeps answering while it comes, and the
// progress window's "остановить" ends the load at once with nothing added.
TEST_F(SitemapLoaderTest, AStopDuringADrippingDownloadEndsTheLoadAtOnce)
{
    test::Route drip =
        test::Route::text("<loc>http://a.test/1</loc>" + QByteArray(300, ' '), "text/xml");
    drip.dripms = 1000;
    drip.dripafter = 26;
    server.route("/drip.xml", drip);
    links().setitems({"already"});
    panelchild<QLineEdit>("Edit30")->setText(QStringLiteral("http://a.test/drip.xml"));
    app::TForm65& window = form->functionwindows().tform65();

    // The stop is pressed once the sitemap is under way; should the load not end, the program's
    // close aborts it after ten seconds, so that the test fails instead of waiting five minutes.
    QElapsedTimer sincestop;
    bool hung = false;
    QString panelwhiledripping;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sincestop.isValid()) {
            // The download's progress reaches the panel a little after the request reaches
            // the server: the stop waits for both.
            if (server.requests().size() != 1 || !window.isVisible() ||
                !form->statuspanel(1).startsWith(u(u" загрузка документа ")))
                return;
            panelwhiledripping = form->statuspanel(1);
            sincestop.start();
            QTest::mouseClick(window.ui->Button1, Qt::LeftButton);
        } else if (!hung && sincestop.elapsed() > 10000) {
            hung = true;
            form->downloads().abortall();
        }
    });
    watch.start();
    QTest::mouseClick(panelchild<QPushButton>("Button24"), Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return loaded(); }, hv::test::kExpectMs));
    watch.stop();
    ASSERT_TRUE(sincestop.isValid());
    EXPECT_FALSE(hung);
    EXPECT_TRUE(panelwhiledripping.startsWith(u(u" загрузка документа ")))
        << panelwhiledripping.toStdString();
    EXPECT_EQ(links().items(), QStringList{"already"});
    EXPECT_EQ(server.settledrequests().size(), 1); // no retry after a stop
    EXPECT_EQ(www.settledrequests().size(), 0);
    EXPECT_EQ(form->downloads().active(), 0);
    EXPECT_TRUE(panelchild<QPushButton>("Button24")->isEnabled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(form->statuspanel(1).isEmpty());
    EXPECT_EQ(form->statuspanel(0), u(u"элементов к обработке 1"));
}

// Closing the progress window stops the load as its "остановить" does: the sitemap's held
// answer is not waited for, nothing is added and no retry goes out. Esc pressed in the window, as
// the active window with the focus on its button, closes it as its close button does, and stays
// there: the main window behind it keeps its page "ссылки".
TEST_F(SitemapLoaderTest, ClosingTheProgressWindowStopsTheLoad)
{
    struct Way {
        const char* name;
        std::function<void(app::TForm65&)> close;
    };
    const Way ways[] = {
        {"its close button", [](app::TForm65& window) { window.close(); }},
        {"Esc",
         [](app::TForm65& window) {
             window.activateWindow();
             ASSERT_TRUE(waituntil([&] { return QApplication::activeWindow() == &window; }));
             window.ui->Button1->setFocus(Qt::TabFocusReason);
             QWidget* focus = QApplication::focusWidget();
             ASSERT_TRUE(focus && focus->window() == &window);
             QTest::keyClick(focus, Qt::Key_Escape);
         }},
    };
    QTabWidget* pages = form->ui->PageControl1;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        test::AnswerGate gate;
        test::Route held = test::Route::text("<loc>http://a.test/1</loc>", "text/xml");
        held.before = gate.hook();
        server.route("/held.xml", held);
        const qsizetype before = server.settledrequests().size();
        links().setitems({"already"});
        pages->setCurrentIndex(1);
        panelchild<QLineEdit>("Edit30")->setText(QStringLiteral("http://a.test/held.xml"));
        QTest::mouseClick(panelchild<QPushButton>("Button24"), Qt::LeftButton);
        app::TForm65& window = progresswindow();
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        ASSERT_TRUE(window.isVisible());

        ASSERT_NO_FATAL_FAILURE(way.close(window));
        EXPECT_EQ(pages->currentIndex(), 1) << "the key reached the main window";
        ASSERT_FALSE(window.isVisible());
        ASSERT_TRUE(waituntil([&] { return loaded(); }));
        EXPECT_EQ(gate.letgo(), 0) << "the load waited for the held sitemap";
        EXPECT_EQ(links().items(), QStringList{"already"});
        EXPECT_EQ(server.settledrequests().size(), before + 1);
        EXPECT_EQ(www.settledrequests().size(), 0);
        EXPECT_TRUE(form->statuspanel(1).isEmpty());
    }
}

// The found addresses go into the list a slice at a time with the window served in between:
// the panel shows the adding's progress, and a stop pressed while they go in keeps the ones
// already added, in their order, and adds no more.
TEST_F(SitemapLoaderTest, AddressesGoInBySlicesAndAStopKeepsThoseAdded)
{
    QByteArray sitemap = "<urlset>";
    QStringList all;
    for (int i = 0; i < 30000; ++i) {
        sitemap += "<url><loc>http://a.test/p" + QByteArray::number(i) + "</loc></url>\n";
        all << QStringLiteral("http://a.test/p%1").arg(i);
    }
    server.route("/big.xml", test::Route::text(sitemap + "</urlset>", "text/xml"));
    EXPECT_EQ(load("http://a.test/big.xml"), all);
    EXPECT_EQ(form->statuspanel(0), u(u"элементов к обработке 30000"));

    QString panelwhileadding;
    const auto connection = QObject::connect(&links(), &project::SettingsList::listchanged, [&] {
        if (!panelwhileadding.isEmpty() || links().count() == 0) return;
        panelwhileadding = form->statuspanel(1);
        QTest::mouseClick(form->functionwindows().tform65().ui->Button1, Qt::LeftButton);
    });
    const QStringList kept = load("http://a.test/big.xml");
    QObject::disconnect(connection);
    EXPECT_EQ(panelwhileadding, u(u" добавление ссылок 0%"));
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), all.size());
    EXPECT_EQ(kept, all.mid(0, kept.size()));
    EXPECT_FALSE(form->functionwindows().tform65().isVisible());
}
