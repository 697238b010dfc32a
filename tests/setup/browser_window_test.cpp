// The built-in browser over loopback pages: link collection into the main list, tabs and their
// captions, the start page, semi-automatic saving and the walk through the main list.

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/browser_host.h"
#include "setup/browser_window.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_browser_window.h"
#include "widgets/page_view.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using hv::setup::TForm4;
using hv::test::AnswerGate;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;
using hv::widgets::PageView;

namespace {

constexpr int kWaitMs = hv::test::kExpectMs;

class FakeHost : public hv::setup::BrowserHost {
public:
    QStringList entries;
    int optionsshown = 0;
    QStringList linklistentries() const override { return entries; }
    void addlinks(const QStringList& links) override { entries += links; }
    void showhtmtotxtoptions() override { ++optionsshown; }
};

Route html(const QByteArray& body)
{
    return Route::text(body, "text/html; charset=utf-8");
}

class BrowserTest : public ::testing::Test {
protected:
    BrowserTest()
    {
        hv::setup::searchengines()[0].address = server.url(QStringLiteral("/start"));
        hv::setup::searchengines()[1].address = QStringLiteral("about:blank");
        server.route("/start", html("<html><body>start</body></html>"));
    }
    ~BrowserTest() override { form.reset(); }

    TForm4& window()
    {
        if (!form) {
            form = std::make_unique<TForm4>(store, messages, host, dir.path());
            form->resize(1000, 700);
        }
        return *form;
    }

    // Opens the window on the address and waits for the page.
    PageView* openon(TForm4::Mode mode, const QString& address)
    {
        TForm4& w = window();
        w.openin(mode, address);
        EXPECT_TRUE(hv::test::waituntil([&] { return w.activeview() != nullptr; }, kWaitMs));
        PageView* view = w.activeview();
        EXPECT_TRUE(hv::test::waituntil(
            [&] { return view->url() == QUrl(address) && !view->title().isEmpty(); }, kWaitMs));
        EXPECT_TRUE(waitloaded(view));
        return view;
    }

    static bool waitloaded(PageView* view)
    {
        return hv::test::waituntil(
            [&] {
                // Each question has its own answer, shared with the callback: an answer that
                // comes after its wait ran out lands there, never in a later question's.
                auto state = std::make_shared<std::optional<QVariant>>();
                view->page()->runJavaScript(QStringLiteral("document.readyState"),
                                            [state](const QVariant& v) { *state = v; });
                hv::test::waituntil([&] { return state->has_value(); }, 2000);
                return *state && (*state)->toString() == u"complete";
            },
            kWaitMs);
    }

    static void run(PageView* view, const QString& script)
    {
        auto done = std::make_shared<bool>(false);
        view->page()->runJavaScript(script, [done](const QVariant&) { *done = true; });
        EXPECT_TRUE(hv::test::waituntil([&] { return *done; }, kWaitMs));
    }

    // Selects the contents of the element with the id.
    static void select(PageView* view, const char* id)
    {
        run(view, QStringLiteral("var r=document.createRange();"
                                 "r.selectNodeContents(document.getElementById('%1'));"
                                 "var s=getSelection();s.removeAllRanges();s.addRange(r);")
                      .arg(QLatin1String(id)));
    }

    // Clicks the button and waits for the selection to be handled.
    void take(QAbstractButton* button)
    {
        QSignalSpy taken(form.get(), &TForm4::selectiontaken);
        button->click();
        ASSERT_TRUE(taken.wait(kWaitMs));
    }

    QString panel(int i) const
    {
        return form->ui->StatusBar1->findChildren<QLabel*>().at(i)->text();
    }

    LoopbackServer server;
    TempDir dir;
    hv::project::SettingsStore store;
    hv::platform::FakeMessages messages;
    FakeHost host;
    std::unique_ptr<TForm4> form;
};

} // namespace

TEST(BrowserTabCaption, ShortensAddressesOf37CharactersOrMore)
{
    const QString a37 = QStringLiteral("http://a.test/") + QString(23, u'x');
    ASSERT_EQ(a37.size(), 37);
    EXPECT_EQ(hv::setup::browsertabcaption(a37), a37 + QStringLiteral("..."));
    EXPECT_EQ(hv::setup::browsertabcaption(a37.left(36)), a37.left(36));
}

TEST_F(BrowserTest, CollectsLinksAndPicturesFromTheSelectionIntoTheMainList)
{
    server.route("/page", html("<html><head><title>p</title></head><body><p id='all'>"
                               "<a href=\"/x?a=1&amp;b=2 c\">link</a> <img src=\"/p.jpg\">"
                               "<a href=\"mailto:a@b.test\">m</a></p></body></html>"));
    PageView* view = openon(TForm4::Mode::LinkCollection, server.url(QStringLiteral("/page")));
    auto& ui = *form->ui;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Добавление ссылок через браузер"));
    EXPECT_EQ(view->useragent(), QStringLiteral("MSIE 8.0"));
    // "выделить все"; input right after a load can come before the page takes it, so it is
    // repeated until the selection shows.
    QElapsedTimer clock;
    clock.start();
    do ui.Button7->click();
    while (!hv::test::waituntil([&] { return view->selectedtext().contains(u"link"); }, 300) &&
           clock.elapsed() < kWaitMs);
    ASSERT_TRUE(view->selectedtext().contains(u"link")) << view->selectedtext().toStdString();
    take(ui.Button1);
    ASSERT_EQ(ui.ListBox1->count(), 1);
    EXPECT_EQ(ui.ListBox1->item(0)->text(), server.url(QStringLiteral("/x?a=1&b=2%20c")));
    EXPECT_EQ(panel(0), QStringLiteral(" всего элементов: 1"));

    ui.RadioButton2->setChecked(true);
    take(ui.Button1);
    ASSERT_EQ(ui.ListBox1->count(), 1);
    EXPECT_EQ(ui.ListBox1->item(0)->text(), server.url(QStringLiteral("/p.jpg")));

    // An exclusion with the filters on removes the entry.
    ui.RadioButton1->setChecked(true);
    store.setflag(u"TForm9.CheckBox4", true);
    store.settext(u"TForm9.RichEdit2", QStringLiteral("*x?a=*"));
    ui.CheckBox1->setChecked(true);
    take(ui.Button1);
    EXPECT_EQ(ui.ListBox1->count(), 0);
    EXPECT_EQ(panel(0), QStringLiteral(" всего элементов: 0"));

    ui.CheckBox1->setChecked(false);
    take(ui.Button1);
    ui.Button4->click(); // "+ все"
    EXPECT_EQ(host.entries, QStringList{server.url(QStringLiteral("/x?a=1&b=2%20c"))});
    EXPECT_EQ(panel(1), QStringLiteral("1: всего добавлено 1 ссылок(лки)"));
    EXPECT_EQ(ui.ListBox1->count(), 1); // the found list keeps its entries

    // Delete in the found list removes the selected entries.
    ui.ListBox1->item(0)->setSelected(true);
    QTest::keyClick(ui.ListBox1, Qt::Key_Delete);
    EXPECT_EQ(ui.ListBox1->count(), 0);
}

TEST_F(BrowserTest, TabsFollowNewWindowsCaptionsAndTheStartPage)
{
    // A path that makes the address exactly 37 characters long.
    const QString base = server.url(QStringLiteral("/"));
    const QString path37 = QStringLiteral("/") + QString(37 - base.size(), u'a');
    server.route(path37.toLatin1(),
                 html("<html><head><title>t</title></head><body style='margin:0'>"
                      "<a href='/popup' target='_blank' style='position:absolute;left:0;top:0;"
                      "width:300px;height:60px;display:block'>open</a></body></html>"));
    server.route("/popup", html("<html><head><title>pop</title></head><body>popup</body></html>"));
    const QString address = server.url(path37);
    ASSERT_EQ(address.size(), 37);
    PageView* view = openon(TForm4::Mode::LinkCollection, address);
    auto& ui = *form->ui;
    ASSERT_TRUE(hv::test::waituntil(
        [&] { return ui.PageControl1->tabText(1) == address + QStringLiteral("..."); }, kWaitMs));
    EXPECT_EQ(ui.Edit1->text(), address);
    // The status bar: the hovered link while there is one, else the load state.
    ASSERT_TRUE(
        hv::test::waituntil([&] { return ui.StatusBar2->currentMessage() == u"готово"; }, kWaitMs));
    emit view->hoveredlink(QStringLiteral("http://a.test/over"));
    EXPECT_EQ(ui.StatusBar2->currentMessage(), QStringLiteral("http://a.test/over"));
    emit view->hoveredlink(QString());
    EXPECT_EQ(ui.StatusBar2->currentMessage(), QStringLiteral("готово"));

    // Input right after a load may reach the engine before the page takes it, and a repeated
    // click on the link could open the pop-up twice. So the empty page below the link, where a
    // click does nothing however often it comes, is clicked until the page has seen a press (a
    // pointer that shows the link under it is not enough: a click right after that was seen lost
    // on a busy machine); then one click on the link opens the pop-up.
    ASSERT_TRUE(hv::test::waituntil([&] { return view->focusProxy() != nullptr; }, kWaitMs));
    QWidget* input = view->focusProxy();
    run(view, QStringLiteral("window.presses = 0;"
                             "document.addEventListener('mousedown', () => ++presses);"));
    const auto pressed = [&] {
        auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(QStringLiteral("presses > 0"),
                                    [answer](const QVariant& v) { *answer = v; });
        hv::test::waituntil([&] { return answer->has_value(); }, 2000);
        return *answer && (*answer)->toBool();
    };
    QElapsedTimer clock;
    clock.start();
    do {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 400));
    } while (!hv::test::waituntil(pressed, 300) && clock.elapsed() < kWaitMs);
    ASSERT_TRUE(pressed()) << "the page never took a click";
    EXPECT_EQ(form->browser_views.size(), 1);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(hv::test::waituntil([&] { return form->browser_views.size() >= 2; }, kWaitMs));
    ASSERT_EQ(form->browser_views.size(), 2);
    ASSERT_TRUE(hv::test::waituntil(
        [&] { return form->browser_views[1]->url() == QUrl(server.url(QStringLiteral("/popup"))); },
        kWaitMs));
    EXPECT_EQ(ui.PageControl1->currentIndex(), 2);

    // A new tab for "http://" opens the start page; closing it hides its tab.
    form->Createnewtab(QStringLiteral("http://"));
    ASSERT_EQ(form->browser_views.size(), 3);
    ASSERT_TRUE(hv::test::waituntil(
        [&] { return form->browser_views[2]->url() == QUrl(server.url(QStringLiteral("/start"))); },
        kWaitMs));
    ui.ToolButton9->click();
    EXPECT_FALSE(ui.PageControl1->isTabVisible(3));
    EXPECT_EQ(form->browser_tabs.size(), 3);
}

// Opened with nothing to show (an empty link list, an empty address bar), the window shows a
// blank page and no load error, in both modes; Enter on an empty bar does the same.
TEST_F(BrowserTest, AnEmptyAddressOpensABlankPageWithoutAnError)
{
    for (const TForm4::Mode mode : {TForm4::Mode::LinkCollection, TForm4::Mode::SemiAutomatic}) {
        TForm4& w = window();
        QStringList states;
        const auto c = QObject::connect(w.ui->StatusBar2, &QStatusBar::messageChanged,
                                        [&](const QString& m) { states << m; });
        w.openin(mode, QString());
        ASSERT_TRUE(hv::test::waituntil([&] { return w.activeview() != nullptr; }, kWaitMs));
        PageView* view = w.activeview();
        ASSERT_TRUE(hv::test::waituntil(
            [&] { return w.ui->StatusBar2->currentMessage() == u"готово"; }, kWaitMs));
        EXPECT_EQ(view->url(), QUrl(QStringLiteral("about:blank")));
        EXPECT_FALSE(states.contains(QStringLiteral("ошибка загрузки страницы")));
        EXPECT_EQ(w.ui->PageControl1->tabText(1), QStringLiteral("about:blank"));

        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        w.ui->Edit1->clear();
        QTest::keyClick(w.ui->Edit1, Qt::Key_Return);
        ASSERT_TRUE(loaded.wait(kWaitMs));
        EXPECT_TRUE(loaded.first().at(0).toBool());
        EXPECT_EQ(view->url(), QUrl(QStringLiteral("about:blank")));
        QObject::disconnect(c);
        form.reset();
    }
    EXPECT_TRUE(server.settledrequests().isEmpty());
}

// Esc closes the window wherever its focus is, the page view included, as F6 and F1 do.
TEST_F(BrowserTest, EscClosesTheWindowFromThePageView)
{
    server.route("/p", html("<html><head><title>t</title></head><body>"
                            "<input id=i value=x></body></html>"));
    PageView* view = openon(TForm4::Mode::LinkCollection, server.url(QStringLiteral("/p")));
    ASSERT_TRUE(view);
    QSignalSpy finished(form.get(), &QDialog::finished);
    ASSERT_TRUE(hv::test::waituntil([&] { return view->focusProxy() != nullptr; }, kWaitMs));
    QWidget* input = view->focusProxy();
    form->activateWindow();
    input->setFocus();
    ASSERT_TRUE(hv::test::waituntil([&] { return input->hasFocus(); }, kWaitMs));
    QTest::keyClick(input, Qt::Key_Escape);
    ASSERT_TRUE(hv::test::waituntil([&] { return !form->isVisible(); }, kWaitMs));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(BrowserTest, SemiAutomaticSavingTakesTitleAndArticle)
{
    server.route("/art",
                 html("<html><head><title>a</title></head><body>"
                      "<h2 id='t'>Первая\nвторая</h2>"
                      "<div id='a'><p>Текст 中文</p><img src=\"/p.jpg\"></div></body></html>"));
    server.route("/p.jpg", Route::text("JPEG", "image/jpeg"));
    PageView* view = openon(TForm4::Mode::SemiAutomatic, server.url(QStringLiteral("/art")));
    auto& ui = *form->ui;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Полуавтоматический парсинг"));
    EXPECT_FALSE(ui.Panel1->isVisible());
    EXPECT_EQ(ui.Panel4->height(), 40);
    ui.Edit2->setText(dir.path() + QStringLiteral("saved\\"));

    select(view, "t");
    take(ui.Button1); // F1: the title
    EXPECT_EQ(ui.Edit3->text(), QStringLiteral("Первая вторая"));
    EXPECT_EQ(ui.Panel4->height(), 282);
    select(view, "a");
    take(ui.Button8); // the article text
    EXPECT_TRUE(ui.synedit1->toPlainText().contains(u"中文"));
    ui.Image2->click();
    EXPECT_EQ(host.optionsshown, 1);

    QSignalSpy saved(form.get(), &TForm4::articlesaved);
    ui.Button9->click();
    EXPECT_TRUE(ui.Edit3->text().isEmpty());
    EXPECT_TRUE(ui.synedit1->toPlainText().isEmpty());
    EXPECT_EQ(ui.Panel4->height(), 40);
    ASSERT_TRUE(saved.wait(kWaitMs));
    const QString out = dir.path() + QStringLiteral("saved/");
    EXPECT_EQ(saved.at(0).at(0).toString(), out + QStringLiteral("article-0.htm"));
    QFile f(out + QStringLiteral("article-0.htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = hv::decode1251(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<h1>Первая вторая</h1>\r\n")))
        << text.toStdString();
    EXPECT_TRUE(bytes.contains("&#20013;&#25991;"));
    EXPECT_TRUE(text.contains(QStringLiteral("src=\"images/0.jpg\""))) << text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("images/0.jpg")));

    // An empty article saves nothing; an uncreatable folder is reported.
    ui.Edit3->setText(QStringLiteral("t"));
    ui.Button9->click();
    ASSERT_TRUE(saved.wait(kWaitMs));
    EXPECT_TRUE(saved.last().at(0).toString().isEmpty());
    EXPECT_TRUE(ui.Edit3->text().isEmpty());
    dir.write(QStringLiteral("file"), "x");
    ui.Edit2->setText(dir.path() + QStringLiteral("file/sub"));
    ui.synedit1->setPlainText(QStringLiteral("text"));
    ui.Button9->click();
    ASSERT_TRUE(saved.wait(kWaitMs));
    ASSERT_TRUE(hv::test::waituntil([&] { return !messages.calls().empty(); }, kWaitMs));
    EXPECT_EQ(messages.calls().back().text, QStringLiteral("Не удалось сохранить статью: ") +
                                                dir.path() + QStringLiteral("file/sub/"));

    // Two quick saves into a folder that holds article 0: each keeps its own text.
    dir.write(QStringLiteral("quick/article-0.htm"), "old");
    ui.Edit2->setText(dir.path() + QStringLiteral("quick"));
    ui.CheckBox4->setChecked(false);
    saved.clear();
    for (const char* text : {"first", "second"}) {
        ui.synedit1->setPlainText(QString::fromLatin1(text));
        ui.Button9->click();
    }
    ASSERT_TRUE(hv::test::waituntil([&] { return saved.size() == 2; }, kWaitMs));
    QStringList texts;
    for (int n : {1, 2}) {
        QFile a(dir.path() + QStringLiteral("quick/article-%1.htm").arg(n));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << n;
        texts << QString::fromLatin1(a.readAll());
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("first\r\n"), QStringLiteral("second\r\n")}));

    // "f" creates the save folder and opens it; typing the path shows it in the hint.
    ui.Edit2->setText(dir.path() + QStringLiteral("made\\here"));
    ui.Button11->click();
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("made/here")).isDir());
    EXPECT_EQ(messages.calls().back().kind, QStringLiteral("shellopen"));
    ui.Edit2->setFocus();
    QTest::keyClicks(ui.Edit2, QStringLiteral("/x"));
    EXPECT_EQ(ui.Edit2->toolTip(), QStringLiteral("путь сохранения - ") + ui.Edit2->text());

    // The settings are kept in the program folder when the window closes.
    form->close();
    EXPECT_TRUE(dir.read(QStringLiteral("browser_x.hvp")).contains("<E4>images</E4>\r\n"));
}

// Closing the window, by Esc or by the program's close-down, stops what it has going, neither
// waiting for an answer nor asking anything more: the tab's page stops loading, and the save
// under way fetches no more pictures and writes its article, the picture saved referred to as a
// file and the one not fetched by its address. The tab stays for the next opening.
TEST_F(BrowserTest, ClosingStopsThePageAndTheSave)
{
    const struct {
        const char* name;
        std::function<void(TForm4&)> close;
    } ways[] = {
        {"Esc", [](TForm4& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the program's close-down", [](TForm4& w) { w.hide(); }},
    };
    server.route("/ready", html("<html><head><title>r</title></head><body>r</body></html>"));
    server.route("/a.png", Route::text("picture a", "image/png"));
    AnswerGate gate; // the second picture and the page are held
    Route held = html("<html><body>late</body></html>");
    held.before = gate.hook();
    server.route("/held", held);
    held = Route::text("picture b", "image/png");
    held.before = gate.hook();
    server.route("/b.png", held);
    PageView* view = openon(TForm4::Mode::SemiAutomatic, server.url(QStringLiteral("/ready")));
    ASSERT_TRUE(view);
    auto& ui = *form->ui;
    ui.Edit2->setText(dir.path() + QStringLiteral("saved/"));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        if (!form->isVisible()) form->openin(TForm4::Mode::SemiAutomatic, QString());
        const QString b = server.url(QStringLiteral("/b.png"));
        ui.synedit1->setPlainText(QStringLiteral("<p>статья</p><img src=\"") +
                                  server.url(QStringLiteral("/a.png")) +
                                  QStringLiteral("\"><img src=\"") + b + QStringLiteral("\">"));
        QSignalSpy saved(form.get(), &TForm4::articlesaved);
        ui.Button9->click();
        ui.Edit1->setText(server.url(QStringLiteral("/held")));
        form->DynamicNavigate();
        ASSERT_TRUE(hv::test::waituntil([&] { return gate.held() == 2; }, kWaitMs));
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        const int letgo = gate.letgo();

        way.close(*form);
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(saved.wait(kWaitMs));
        ASSERT_TRUE(hv::test::waituntil([&] { return !loaded.isEmpty(); }, kWaitMs));
        EXPECT_FALSE(loaded.first().at(0).toBool());
        EXPECT_EQ(gate.letgo(), letgo) << "the window waited for an answer";
        const qsizetype atclose = server.requests().size();
        QFile article(saved.first().at(0).toString());
        ASSERT_TRUE(article.open(QIODevice::ReadOnly)) << article.fileName().toStdString();
        const QString text = hv::decode1251(article.readAll());
        const QRegularExpression picture(QStringLiteral("src=\"images/(\\d+\\.png)\""));
        const QRegularExpressionMatch a = picture.match(text);
        ASSERT_TRUE(a.hasMatch()) << text.toStdString();
        EXPECT_TRUE(
            QFileInfo::exists(dir.path() + QStringLiteral("saved/images/") + a.captured(1)));
        EXPECT_TRUE(text.contains(QStringLiteral("src=\"") + b + u'"')) << text.toStdString();

        gate.allow(2);
        ASSERT_TRUE(server.waitidle());
        EXPECT_EQ(server.requests().size(), atclose);
        EXPECT_EQ(form->browser_views.size(), 1);
        EXPECT_TRUE(form->browser_views.value(0));
    }
}

TEST_F(BrowserTest, SavesWalkThroughTheMainList)
{
    for (int i = 0; i < 5; ++i)
        host.entries << QUrl::fromLocalFile(
                            dir.write(QStringLiteral("n%1.html").arg(i),
                                      "<html><head><title>n</title></head><body>n</body></html>"))
                            .toString();
    PageView* view = openon(TForm4::Mode::SemiAutomatic, host.entries[0]);
    form->ui->CheckBox6->setChecked(true);
    form->ui->Edit2->setText(dir.path() + QStringLiteral("out"));
    // The address each save asks the view to open (a page swap in the engine takes long; what
    // is asked for is what counts here).
    for (int expected : {1, 2, 3, 4, 0}) {
        form->ui->Button9->click();
        ASSERT_TRUE(hv::test::waituntil(
            [&] { return view->page()->requestedUrl() == QUrl(host.entries[expected]); }, kWaitMs))
            << expected << " " << view->page()->requestedUrl().toString().toStdString();
    }
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_EQ(messages.calls()[0].text,
              QStringLiteral("Вы прошли весь список ссылок, отсчет начинается сначала"));
    ASSERT_TRUE(hv::test::waituntil([&] { return view->url() == QUrl(host.entries[0]); }, kWaitMs));
}
