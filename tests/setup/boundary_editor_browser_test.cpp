// The boundary editor's browser panel over loopback pages: a click finds the link in the code
// and does not follow it, the link under the pointer, a key takes the page's selection into the
// search, the scripts switch, pop-ups in the same view, opening and closing with the height
// rule, the page loads that the open browser follows, and the blanking on close.

#include "setup/boundary_editor_window.h"

#include "setup_fixture.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/wait_until.h"
#include "widgets/code_edit.h"
#include "widgets/page_view.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QWebEngineScript>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace hv::test {

namespace {

constexpr int kWaitMs = hv::test::kExpectMs; // generous: the engine's first start on a busy machine

Route html(const QByteArray& body)
{
    return Route::text(body, "text/html; charset=utf-8");
}

// The page's code writes the link twice; its script renames the page and counts the keys and
// the mouse releases the page sees.
const QByteArray kPage =
    "<html><head><title>page</title>\n"
    "<script>document.title='ran';window.keys=0;window.ups=0;"
    "document.addEventListener('keydown',function(){window.keys++;});"
    "document.addEventListener('mouseup',function(){window.ups++;});</script>\n"
    "</head><body style='margin:0'>\n"
    "<a href=\"/news/a.html\" style='position:absolute;left:0;top:0;width:300px;height:60px;"
    "display:block'>Новости</a>\n"
    "<div id='t' style='position:absolute;left:0;top:200px'>  первая строка  <br>вторая</div>\n"
    "<span style='position:absolute;left:0;top:300px;width:300px'>\n  Повтор \n</span>\n"
    "<a href=\"/news/a.html\" style='display:none'>снова</a><!-- Повтор -->\n"
    "</body></html>\n";

class EditorBrowserTest : public SetupTest {
protected:
    setup::TForm5 editor{context};
    LoopbackServer server;

    void TearDown() override { editor.reject(); }

    bool openandwait()
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        editor.openeditor();
        return shown.wait(kWaitMs);
    }
    template <class T> T* ctl(const char* name) const
    {
        T* w = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    widgets::CodeEdit* code() const { return ctl<widgets::CodeEdit>("RichEdit1"); }
    QLineEdit* field() const { return ctl<QLineEdit>("Edit6"); }

    // Opens the browser panel and waits until it shows the address.
    widgets::PageView* openbrowser(const QString& address)
    {
        ctl<QPushButton>("Button6")->click();
        widgets::PageView* view = editor.PageView1();
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        EXPECT_TRUE(waitfor(view, address));
        return view;
    }
    static QVariant evaluate(widgets::PageView* view, const QString& script,
                             quint32 world = QWebEngineScript::ApplicationWorld)
    {
        // Shared with the callback, which may come after a wait that ran out.
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(script, world, [answer](const QVariant& v) { *answer = v; });
        waituntil([&] { return answer->has_value(); }, kWaitMs);
        return answer->value_or(QVariant());
    }
    // Waits until the view has loaded the address.
    static bool waitfor(widgets::PageView* view, const QString& address)
    {
        return waituntil([&] { return view->url() == QUrl(address) && !view->page()->isLoading(); },
                         kWaitMs);
    }
    static QWidget* input(widgets::PageView* view)
    {
        waituntil([&] { return view->focusProxy() != nullptr; }, kWaitMs);
        return view->focusProxy();
    }
    // Input right after a load can reach the engine before the page takes it: the moves are
    // repeated until their effect shows, within one bound.
    static bool untildone(const std::function<void()>& act, const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs) {
            act();
            if (waituntil(done, 300)) return true;
        }
        return done();
    }
    // The browser panel's height by its rule: half of what the window holds above the bottom.
    int ruledheight() const
    {
        const int bottom = editor.height() - (ctl<QSplitter>("Splitter2")->geometry().bottom() + 1);
        return int(std::nearbyint((editor.height() - bottom - 1) / 2.0));
    }
    int requestsfor(const QByteArray& target) const
    {
        int n = 0;
        for (const auto& r : server.requests()) n += r.target == target;
        return n;
    }
};

} // namespace

TEST_F(EditorBrowserTest, ClickFindsTheLinkInTheCodeHoverShowsItAndAKeyTakesTheSelection)
{
    server.route("/p", html(kPage));
    host.links = {server.url(QStringLiteral("/p"))};
    host.current = 0;
    state.boundaryslot = 1;
    ASSERT_TRUE(openandwait());
    widgets::PageView* view = openbrowser(server.url(QStringLiteral("/p")));
    ASSERT_TRUE(view);
    // Scripts are off until the browser options switch them on.
    EXPECT_EQ(view->title(), QStringLiteral("page"));

    // "включить скрипты": the view refreshes and the page's script runs.
    QAction* scripts = editor.scriptsitem();
    EXPECT_EQ(scripts->text(), QStringLiteral("включить скрипты"));
    scripts->trigger();
    EXPECT_TRUE(scripts->isChecked());
    ASSERT_TRUE(waituntil([&] { return view->title() == u"ran"; }, kWaitMs));
    ASSERT_TRUE(waitfor(view, server.url(QStringLiteral("/p"))));

    // The link under the pointer, as an absolute address, in the status strip.
    QWidget* w = input(view);
    auto* status = ctl<QLabel>("Label2");
    const QString link = server.url(QStringLiteral("/news/a.html"));
    ASSERT_TRUE(untildone(
        [&] {
            QTest::mouseMove(w, QPoint(400, 400));
            QTest::mouseMove(w, QPoint(30, 30));
        },
        [&] { return status->text() == link; }));

    // A click: the link's path goes into the search field and its first place in the code is
    // selected; the page stays.
    const QString shown = code()->toPlainText();
    const int first = int(shown.indexOf(QStringLiteral("news/a.html")));
    const int second = int(shown.indexOf(QStringLiteral("news/a.html"), first + 1));
    ASSERT_GT(second, first);
    QSignalSpy refused(view, &widgets::PageView::navigationrefused);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waituntil([&] { return field()->text() == u"news/a.html"; }, kWaitMs))
        << field()->text().toStdString();
    EXPECT_EQ(code()->selectionstart(), first);
    EXPECT_EQ(code()->selectedtext(), QStringLiteral("news/a.html"));
    // The click reached the page, whose navigation the lock refused.
    ASSERT_TRUE(waituntil([&] { return !refused.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(state.browser_navigation_allowed);

    // The same link again: its next place.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waituntil([&] { return code()->selectionstart() == second; }, kWaitMs));
    EXPECT_EQ(code()->selectedtext(), QStringLiteral("news/a.html"));
    ASSERT_TRUE(waituntil([&] { return refused.size() >= 2; }, kWaitMs));
    EXPECT_EQ(view->url(), QUrl(server.url(QStringLiteral("/p"))));
    EXPECT_EQ(requestsfor("/news/a.html"), 0);

    // An element without a link: its trimmed text, then its next place.
    const int textfirst = int(shown.indexOf(QStringLiteral("Повтор")));
    const int textsecond = int(shown.indexOf(QStringLiteral("Повтор"), textfirst + 1));
    ASSERT_GT(textsecond, textfirst);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 310));
    ASSERT_TRUE(waituntil([&] { return field()->text() == u"Повтор"; }));
    EXPECT_EQ(code()->selectionstart(), textfirst);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, 310));
    ASSERT_TRUE(waituntil([&] { return code()->selectionstart() == textsecond; }));
    EXPECT_EQ(code()->selectedtext(), QStringLiteral("Повтор"));

    // Text selected in the page and a key: its first line, trimmed, is searched in the code;
    // the page's own key handler never sees the key. The window answers a click from the press
    // it sees, while the page may get the four clicks later than a script: a click that came
    // after the script's selection would clear it, so the script waits for the last release.
    ASSERT_TRUE(waituntil(
        [&] {
            return evaluate(view, QStringLiteral("window.ups"), QWebEngineScript::MainWorld)
                       .toInt() >= 4;
        },
        kWaitMs));
    evaluate(view, QStringLiteral("var r=document.createRange();"
                                  "r.selectNodeContents(document.getElementById('t'));"
                                  "var s=getSelection();s.removeAllRanges();s.addRange(r);"));
    ASSERT_TRUE(waituntil([&] { return view->hasSelection(); }, kWaitMs));
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_EQ(field()->text(), QStringLiteral("первая строка"));
    EXPECT_EQ(code()->selectedtext(), QStringLiteral("первая строка"));
    EXPECT_EQ(code()->selectionstart(), int(shown.indexOf(QStringLiteral("первая строка"))));
    EXPECT_EQ(evaluate(view, QStringLiteral("window.keys"), QWebEngineScript::MainWorld).toInt(),
              0);
}

TEST_F(EditorBrowserTest, OpenCloseHeightLoadsPopupsAndBlanking)
{
    server.route("/one", html("<html><head><title>one</title></head><body>one</body></html>"));
    server.route("/opener", html("<html><body><script>window.open('/popup');</script></body>"
                                 "</html>"));
    server.route("/popup", html("<html><head><title>popup</title></head><body>p</body></html>"));
    host.links = {server.url(QStringLiteral("/one")), server.url(QStringLiteral("/opener"))};
    host.current = 0;
    state.boundaryslot = 3;
    ASSERT_TRUE(openandwait());
    auto* panel = ctl<QFrame>("Panel3");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(editor.PageView1(), nullptr); // no browser engine until the panel opens

    widgets::PageView* view = openbrowser(server.url(QStringLiteral("/one")));
    ASSERT_TRUE(view);
    EXPECT_TRUE(state.browser_opened);
    EXPECT_TRUE(state.browser_navigation_allowed);
    EXPECT_EQ(panel->height(), ruledheight());
    editor.showNormal();
    editor.resize(1000, 640);
    ASSERT_TRUE(waituntil([&] { return editor.height() == 640; }, kWaitMs));
    EXPECT_EQ(panel->height(), ruledheight());

    // A reload for another link takes the open browser there; the page's pop-up opens in the
    // same view.
    QSignalSpy refreshed(view, &QWebEngineView::loadFinished);
    editor.scriptsitem()->trigger();
    ASSERT_TRUE(refreshed.wait(kWaitMs));
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    ctl<QListWidget>("ListBox1")->setCurrentRow(1);
    QTest::keyClick(ctl<QListWidget>("ListBox1"), Qt::Key_Return);
    ASSERT_TRUE(shown.wait(kWaitMs));
    ASSERT_TRUE(waitfor(view, server.url(QStringLiteral("/popup"))));
    EXPECT_EQ(requestsfor("/opener"), 2); // the code and the browser
    int views = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        views += int(top->findChildren<widgets::PageView*>().size()) +
                 int(qobject_cast<widgets::PageView*>(top) != nullptr);
    EXPECT_EQ(views, 1);

    // Closing the editor blanks the view; the panel stays open for the next opening, whose
    // first load the browser follows.
    editor.reject();
    ASSERT_TRUE(waitfor(view, QStringLiteral("about:blank")));
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(state.browser_opened);
    host.current = 0;
    ASSERT_TRUE(openandwait());
    EXPECT_EQ(editor.PageView1(), view);
    ASSERT_TRUE(waitfor(view, server.url(QStringLiteral("/one"))));

    // Its button closes it: blank, hidden, and no longer open.
    ctl<QPushButton>("Button6")->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(state.browser_opened);
    ASSERT_TRUE(waitfor(view, QStringLiteral("about:blank")));
    EXPECT_TRUE(ctl<QLabel>("Label2")->text().isEmpty());
}

// Closing the editor, by Esc or by the program's close-down, stops the page its browser view is
// loading: the view goes blank, neither waiting for the answer nor asking anything more.
TEST_F(EditorBrowserTest, ClosingStopsThePageTheBrowserLoads)
{
    const struct {
        const char* name;
        std::function<void(setup::TForm5&)> close;
    } ways[] = {
        {"Esc", [](setup::TForm5& e) { QTest::keyClick(&e, Qt::Key_Escape); }},
        {"the program's close-down", [](setup::TForm5& e) { e.hide(); }},
    };
    AnswerGate gate; // the page's picture is held
    Route picture = Route::text("picture", "image/png");
    picture.before = gate.hook();
    server.route("/held.png", picture);
    server.route("/page", html("<html><body><img src='/held.png'></body></html>"));
    host.links = {server.url(QStringLiteral("/page"))};
    host.current = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The first time the button opens the browser; then the open browser follows the load.
        ASSERT_TRUE(openandwait());
        if (!state.browser_opened) ctl<QPushButton>("Button6")->click();
        ASSERT_TRUE(waituntil([&] { return gate.held() == 1; }, kWaitMs));
        const int letgo = gate.letgo();
        widgets::PageView* view = editor.PageView1();
        ASSERT_TRUE(view);

        way.close(editor);
        ASSERT_TRUE(waitfor(view, QStringLiteral("about:blank")));
        EXPECT_EQ(gate.letgo(), letgo) << "the view waited for its picture";
        const qsizetype atclose = server.requests().size();
        gate.allow(1);
        // The server is idle once it has read every request, which says nothing of the thread
        // that held this answer: the next way's wait for a held answer must not meet it.
        ASSERT_TRUE(waituntil([&] { return gate.held() == 0; }, kWaitMs));
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), atclose);
    }
}

} // namespace hv::test
