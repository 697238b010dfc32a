// The preview window in the program, end to end: the main window's preview command runs over
// the loopback server, the end of the run opens the window on the page, further previews from
// the window refresh it in place, and closing stops a preview that is still going.

#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/session.h"
#include "engine/run.h"
#include "engine/run_snapshot.h"
#include "project/settings_store.h"
#include "setup/preview_window.h"
#include "setup/template_editor.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_preview_window.h"
#include "ui_template_editor.h"
#include "widgets/code_edit.h"
#include "widgets/page_view.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace hv;
using hv::test::u;

namespace {

using hv::test::waituntil;

QByteArray runpng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A Russian page in Windows-1251 that names no encoding, with two pictures.
test::Route russianpage(const QString& words)
{
    return test::Route::text("<html><body><p>" + encode1251(words) +
                                 "</p><img src=\"/a.png\"><img src=\"/b.png\"></body></html>",
                             "text/html");
}

class PreviewRunTest : public ::testing::Test {
protected:
    test::TempDir home;
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form1;
    std::unique_ptr<setup::TForm42> form42;
    test::LoopbackServer server;
    QStringList pages;

    void SetUp() override
    {
        session = std::make_unique<app::Session>(home.path(), fake);
        form1 = std::make_unique<app::TForm1>(*session);
        form42 = app::makepreviewwindow(*session, *form1);
        form1->resize(1200, 900);
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
        server.route("/a.png", test::Route::text(runpng(300, 150), "image/png"));
        server.route("/b.png", test::Route::text(runpng(40, 20), "image/png"));
        server.route("/p1", russianpage(u(u"Первая страница")));
        server.route("/p2", russianpage(u(u"Привет, мир")));
        server.route("/p3", russianpage(u(u"Третья страница")));
        // "/slow" is routed by the test that holds it.
        for (const char* p : {"/p1", "/p2", "/p3", "/slow"})
            pages << server.url(QString::fromLatin1(p));
        store().list(u"TForm1.ListBox1")->setitems(pages);
        store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
        store().setflag(u"TForm1.CheckBox1", true);
    }
    void TearDown() override
    {
        form42.reset();
        if (form1) form1->close();
        form1.reset();
        session.reset();
    }
    project::SettingsStore& store() { return session->store(); }
    QListView* mainlist() { return form1->findChild<QListView*>(QStringLiteral("ListBox1")); }
    Ui::TForm42& ui() { return *form42->ui; }
    void clickrow(QListView* list, int row, bool twice)
    {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // The text of the page in the web view, once it holds `part`; otherwise what the view last
    // showed, and where, so that a wait that runs out says which load went astray.
    ::testing::AssertionResult viewshows(const QString& part)
    {
        widgets::PageView* view = form42->preview_web_view();
        QString last = QStringLiteral("<no view>");
        const bool shown = waituntil([&] {
            if (!view) view = form42->preview_web_view();
            if (!view) return false;
            // Shared with the callback, which may come after its wait ran out.
            auto answer = std::make_shared<std::optional<QString>>();
            view->page()->toPlainText([answer](const QString& t) { *answer = t; });
            waituntil([&] { return answer->has_value(); }, 2000);
            last = answer->value_or(QStringLiteral("<no answer>"));
            return last.contains(part);
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the view shows \"" << last.left(200).toStdString() << "\" from "
               << (view ? view->url().toString().toStdString() : std::string("nowhere"))
               << ", not \"" << part.toStdString() << '"';
    }
};

TEST_F(PreviewRunTest, PreviewFromTheMainWindowOpensRefreshesInPlaceAndCloses)
{
    QStringList order;
    bool visibleatrunend = false;
    QObject::connect(session.get(), &app::Session::previewfinished, form42.get(),
                     [&] { order << QStringLiteral("end call returned"); });
    QObject::connect(&session->engine(), &engine::ContentEngine::runended, form42.get(), [&] {
        order << QStringLiteral("runended");
        visibleatrunend = form42->isVisible();
    });
    QStringList captions;
    QObject::connect(form42.get(), &QWidget::windowTitleChanged, form42.get(),
                     [&](const QString& t) { captions << t; });

    clickrow(mainlist(), 1, false);
    form1->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_TRUE(waituntil([&] { return order.size() == 2; }));
    // The end call showed the window and returned; the engine's end followed at once.
    EXPECT_EQ(order,
              QStringList({QStringLiteral("end call returned"), QStringLiteral("runended")}));
    EXPECT_TRUE(visibleatrunend);
    EXPECT_EQ(form42->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(captions.filter(u(u"Предпросмотр элемента - ")).size() > 0);
    EXPECT_EQ(form42->windowTitle(), u(u"Предпросмотр элемента"));
    EXPECT_EQ(form42->preview_result_code(), 0);
    EXPECT_TRUE(form42->preview_result_file().endsWith(QStringLiteral(".htm")));
    EXPECT_EQ(ui().PageControl1->currentIndex(), 0);
    EXPECT_TRUE(ui().PageControl1->tabBar()->isVisible());
    EXPECT_TRUE(viewshows(u(u"Привет, мир")));
    EXPECT_TRUE(form42->preview_view_loaded());
    EXPECT_EQ(ui().ListBox1->model()->rowCount(), 4);
    EXPECT_EQ(ui().ListBox1->currentIndex().row(), 1);
    EXPECT_TRUE(ui().ListBox1->isEnabled());

    // The two pictures, described once the list has stood still.
    ASSERT_EQ(ui().ListBox2->model()->rowCount(), 2);
    const QRegularExpression line(QStringLiteral("^\\d+x\\d+ \\(\\d+kb\\)$"));
    ASSERT_TRUE(waituntil([&] {
        return line.match(form42->thumbtext(0)).hasMatch() &&
               line.match(form42->thumbtext(1)).hasMatch();
    }));
    QStringList sizes{form42->thumbtext(0).section(u' ', 0, 0),
                      form42->thumbtext(1).section(u' ', 0, 0)};
    sizes.sort();
    EXPECT_EQ(sizes, QStringList({QStringLiteral("300x150"), QStringLiteral("40x20")}));

    // The user turns to the text page and previews another link from the window.
    QTabBar* tabs = ui().PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(form42->preview_view_loaded());
    QSignalSpy ends(session.get(), &app::Session::previewfinished);
    clickrow(ui().ListBox1, 2, true);
    EXPECT_FALSE(ui().ListBox1->isEnabled());
    ASSERT_TRUE(waituntil([&] { return ends.count() == 1 && ui().ListBox1->isEnabled(); }));
    EXPECT_TRUE(form42->isVisible());
    EXPECT_EQ(ui().PageControl1->currentIndex(), 1);
    EXPECT_TRUE(ui().RichEdit1->toPlainText().contains(u(u"Третья страница")));
    EXPECT_EQ(form1->preview_link_index(), 2);
    EXPECT_EQ(mainlist()->currentIndex().row(), 2);
    EXPECT_EQ(ui().ListBox2->model()->rowCount(), 2);

    // Closing: the stop flag, a blank view, and the main list's current entry alone selected.
    QItemSelectionModel* selection = mainlist()->selectionModel();
    selection->select(mainlist()->model()->index(0, 0), QItemSelectionModel::Select);
    selection->select(mainlist()->model()->index(3, 0), QItemSelectionModel::Select);
    QTest::keyClick(form42.get(), Qt::Key_Escape);
    EXPECT_FALSE(form42->isVisible());
    EXPECT_TRUE(session->engine().currentrun()->context.run_stop_flag.load());
    const QModelIndexList selected = selection->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 2);
    EXPECT_TRUE(waituntil(
        [&] { return form42->preview_web_view()->url() == QUrl(QStringLiteral("about:blank")); }));
}

// A preview started in the output template editor: each step shows in its status panel, then
// the panel hides, the flag clears, and the preview window opens over the still open editor.
TEST_F(PreviewRunTest, PreviewFromTheTemplateEditorShowsItsStepsThenOpensOverIt)
{
    store().checkbutton(u"TForm1.RadioButton1");
    store().setflag(u"TForm1.CheckBox11", true);
    store().settext(u"TForm1.Edit5", QStringLiteral("<p>"));
    store().settext(u"TForm1.Edit6", QStringLiteral("</p>"));
    store().settext(u"TForm46.SynEdit1", QStringLiteral("<b><HV_GRAN_1!></b>"));
    clickrow(mainlist(), 1, false);
    form1->findChild<QAction*>(QStringLiteral("ToolButton35"))->trigger();
    setup::TForm46& editor = form1->templateeditor();
    ASSERT_EQ(QApplication::activeModalWidget(), &editor);
    QAction* preview = nullptr;
    for (QAction* a : editor.findChildren<QAction*>())
        if (a->toolTip() == u(u"предпросмотр результата парсинга контента")) preview = a;
    ASSERT_TRUE(preview);

    // What the editor's status panel shows at each step, and the windows when the run has ended.
    QStringList steps, shown;
    bool panelshown = true, flagset = true;
    const QMetaObject::Connection stepwatch =
        QObject::connect(session.get(), &app::Session::previewstep, form42.get(),
                         [&](const QString& step, bool templatepreview) {
                             EXPECT_TRUE(templatepreview);
                             steps << step;
                             shown << editor.ui->Label21->text();
                             panelshown = panelshown && !editor.ui->Panel11->isHidden();
                             flagset = flagset && editor.templatepreviewflag();
                         });
    bool ended = false, panelhidden = false, flagcleared = false, over = false,
         editorvisible = false;
    QObject::connect(session.get(), &app::Session::previewfinished, form42.get(), [&] {
        ended = true;
        panelhidden = editor.ui->Panel11->isHidden();
        flagcleared = !editor.templatepreviewflag();
        over = form42->isVisible() && QApplication::activeModalWidget() == form42.get() &&
               form42->windowHandle()->transientParent() == editor.windowHandle();
        editorvisible = editor.isVisible();
    });
    preview->trigger();
    EXPECT_FALSE(editor.ui->Panel11->isHidden());
    ASSERT_TRUE(waituntil([&] { return ended; }));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(shown, steps);
    EXPECT_TRUE(panelshown);
    EXPECT_TRUE(flagset);
    EXPECT_TRUE(panelhidden);
    EXPECT_TRUE(flagcleared);
    EXPECT_TRUE(over);
    EXPECT_TRUE(editorvisible);
    EXPECT_EQ(server.requests().first().target, "/p2");

    // The window shows the document the editor's template made, and closes back onto the editor.
    EXPECT_EQ(form42->preview_result_code(), 0);
    QFile out(form42->preview_result_file());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(decode1251(out.readAll()), u(u"<b>Привет, мир</b>\r\n"));
    EXPECT_TRUE(viewshows(u(u"Привет, мир")));
    QTest::keyClick(form42.get(), Qt::Key_Escape);
    EXPECT_FALSE(form42->isVisible());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &editor);
    editor.close();

    // A later preview from the main window stands on its own, not over the closed editor.
    QObject::disconnect(stepwatch);
    ended = false;
    form1->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_TRUE(waituntil([&] { return ended && form42->isVisible(); }));
    EXPECT_EQ(form42->windowHandle()->transientParent(), nullptr);
}

TEST_F(PreviewRunTest, ClosingDuringAPreviewStopsItAndItsEndOpensNothing)
{
    // The slow page is held at the server until the test ends, so the preview is still going
    // when the window closes, however fast the machine; the flag tells whether it went out.
    test::HeldAnswers held;
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    test::Route slow = russianpage(u(u"Медленная"));
    slow.before = [hold = held.hook(), answered] {
        hold();
        *answered = true;
    };
    server.route("/slow", slow);
    clickrow(mainlist(), 0, false);
    form1->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_TRUE(waituntil([&] { return form42->isVisible() && ui().ListBox1->isEnabled(); }));
    QSignalSpy ends(session.get(), &app::Session::previewfinished);
    clickrow(ui().ListBox1, 3, true);
    ASSERT_TRUE(waituntil([&] {
        for (const test::ReceivedRequest& r : server.requests())
            if (r.target == "/slow") return true;
        return false;
    }));
    form42->close();
    ASSERT_TRUE(waituntil([&] { return ends.count() == 1 && session->canstartrun(); }));
    EXPECT_TRUE(ends.first().at(3).toBool()); // stopped
    EXPECT_FALSE(answered->load()) << "the preview waited for the page";
    QApplication::processEvents();
    EXPECT_FALSE(form42->isVisible());
}

// Every way out, Esc and the program's close-down (which hides the window) alike, stops a
// preview started in the window without waiting for its page or asking anything more, and its
// end opens nothing.
TEST_F(PreviewRunTest, EveryWayOutStopsThePreviewStartedInTheWindow)
{
    const struct {
        const char* name;
        std::function<void(setup::TForm42&)> close;
    } ways[] = {
        {"Esc", [](setup::TForm42& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the program's close-down", [](setup::TForm42& w) { w.hide(); }},
    };
    test::AnswerGate gate; // the slow page is held
    test::Route slow = russianpage(u(u"Медленная"));
    slow.before = gate.hook();
    server.route("/slow", slow);
    const QString result = home.write(QStringLiteral("result.htm"), "<p>result</p>");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        form42->finishpreview(0, result, {}, false, QStringLiteral(".htm"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form42.get()));
        QSignalSpy ends(session.get(), &app::Session::previewfinished);
        clickrow(ui().ListBox1, 3, true);
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }));
        const int letgo = gate.letgo();

        way.close(*form42);
        EXPECT_FALSE(form42->isVisible());
        ASSERT_TRUE(waituntil([&] { return ends.count() == 1 && session->canstartrun(); }));
        EXPECT_TRUE(ends.first().at(3).toBool()); // stopped
        EXPECT_EQ(gate.letgo(), letgo) << "the preview waited for the page";
        QApplication::processEvents();
        EXPECT_FALSE(form42->isVisible());
        const qsizetype atclose = server.requests().size();
        gate.allow(1);
        // The server is idle once it has read every request, which says nothing of the thread
        // that held this answer: the next way's wait for a held answer must not meet it.
        ASSERT_TRUE(waituntil([&] { return gate.held() == 0; }));
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), atclose);
    }
}

// A ".csv" output opens the table page; the project reset reaches the window's grid; deleting
// in the window removes from the main list and keeps the previewed link.
TEST_F(PreviewRunTest, TableOutputAndDeletionThroughTheMainWindow)
{
    EXPECT_EQ(session->projectservices().preview, form42.get());
    server.route("/t", test::Route::text("a;b;c", "text/html"));
    store()
        .list(u"TForm1.ListBox1")
        ->setitems(QStringList{pages[0], server.url(QStringLiteral("/t"))});
    store().settext(u"TForm1.ComboBox1", QStringLiteral("csv"));
    clickrow(mainlist(), 1, false);
    form1->findChild<QAction*>(QStringLiteral("ToolButton7"))->trigger();
    ASSERT_TRUE(waituntil([&] { return form42->isVisible() && ui().ListBox1->isEnabled(); }));
    // The preview writes its document as ".htm" whatever the output; the page follows the output.
    EXPECT_EQ(ui().PageControl1->currentIndex(), 2);
    EXPECT_EQ(ui().StringGrid1->item(1, 3)->text(), QStringLiteral("c"));
    // Deleting the entry above the previewed one.
    QListView* list = ui().ListBox1;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(store().list(u"TForm1.ListBox1")->items(),
              QStringList{server.url(QStringLiteral("/t"))});
    EXPECT_EQ(form1->preview_link_index(), 0);
    EXPECT_TRUE(form42->isVisible());
    // Deleting the only one left closes the window.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(store().list(u"TForm1.ListBox1")->items().isEmpty());
    EXPECT_FALSE(form42->isVisible());
    form42.reset();
    EXPECT_EQ(session->projectservices().preview, nullptr);
}

// Text results on the page view: a table or text file is shown as Windows-1251 text, and a
// file the browser engine would rather save is shown too, never saved.
TEST_F(PreviewRunTest, TextResultsOnThePageViewAreShownNeverDownloaded)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"r.csv", encode1251(u(u"имя;цена\r\nчай;10\r\n")), u"чай;10"},
        {"r.txt", "\xEF\xBB\xBF" + u(u"текст в UTF-8").toUtf8(), u"текст в UTF-8"},
        {"r.dat", encode1251(u(u"данные")), u"данные"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = home.write(QString::fromLatin1(c.name), c.bytes);
        form42->finishpreview(0, file, {}, false, QStringLiteral(".htm"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form42.get()));
        EXPECT_EQ(ui().PageControl1->currentIndex(), 0);
        EXPECT_TRUE(viewshows(u(c.shown)));
        form42->close();
    }
    // The view's download switches follow the check boxes.
    widgets::PageView* view = form42->preview_web_view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->picturesenabled());
    EXPECT_FALSE(view->scriptsenabled());
    form42->finishpreview(0, home.file(QStringLiteral("r.csv")), {}, false, QStringLiteral(".htm"));
    QTest::mouseClick(ui().CheckBox2, Qt::LeftButton);
    QTest::mouseClick(ui().CheckBox3, Qt::LeftButton);
    EXPECT_FALSE(view->picturesenabled());
    EXPECT_TRUE(view->scriptsenabled());
    EXPECT_TRUE(viewshows(u(u"чай;10")));
    // The link under the pointer shows in the status bar, and goes once the pointer is away
    // from the view; the timer that looks for that runs only while a link shows.
    EXPECT_FALSE(form42->Timer1.isActive());
    QCursor::setPos(view->mapToGlobal(view->rect().center()));
    emit view->hoveredlink(QStringLiteral("http://example.ru/x"));
    EXPECT_EQ(ui().StatusBar1->currentMessage(), QStringLiteral("http://example.ru/x"));
    EXPECT_TRUE(form42->Timer1.isActive());
    QCursor::setPos(view->mapToGlobal(QPoint(-5, -5)));
    EXPECT_TRUE(waituntil([&] { return ui().StatusBar1->currentMessage().isEmpty(); }))
        << "the timer " << (form42->Timer1.isActive() ? "runs" : "stopped") << ", the window is "
        << (form42->isVisible() ? "shown" : "hidden");
    EXPECT_FALSE(form42->Timer1.isActive());
    emit view->hoveredlink(QStringLiteral("http://example.ru/y"));
    EXPECT_TRUE(form42->Timer1.isActive());
    form42->close();
    EXPECT_FALSE(form42->Timer1.isActive());
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.dat*")}, QDir::Files).size() == 1);
}

} // namespace
