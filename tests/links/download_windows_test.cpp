// The mass file downloader's and the image-search parser's windows driven as a user would,
// with real downloads from the loopback server and a stand-in for the search service.

#include "documents/workbench_project.h"
#include "links/file_downloader.h"
#include "links/file_downloader_window.h"
#include "links/image_search_parser.h"
#include "links/image_search_window.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/answer_gate.h"
#include "support/fake_messages.h"
#include "support/link_tools_world.h"
#include "support/loopback_server.h"
#include "support/recording_link_tools_host.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_file_downloader_window.h"
#include "ui_image_search_window.h"
#include "widgets/code_edit.h"
#include "widgets/folder_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace hv;
using hv::links::TForm47;
using hv::links::TForm58;
using hv::test::filesbelow;
using hv::test::LoopbackServer;
using hv::test::readfile;
using hv::test::Route;
using hv::test::routedelayed;
using hv::test::urlsof;

namespace {

using Tools = test::LinkToolsWorld;

// Types text as keys, a line break as Return.
void typetext(QWidget* w, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClicks(w, lines[i]);
    }
}

void showwindow(QWidget& w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

// The home folder, where the folder tree is rooted, in the test's own folder while it lives.
struct HomeFolder {
    QByteArray old = qgetenv("HOME");
    explicit HomeFolder(const QString& home)
    {
        QDir(home).mkpath(QStringLiteral("chosen/inner"));
        qputenv("HOME", QDir::cleanPath(home).toUtf8());
    }
    ~HomeFolder() { qputenv("HOME", old); }
};

class FileDownloaderWindow : public ::testing::Test {
protected:
    Tools tools;
    HomeFolder homefolder{tools.home.path()};
    LoopbackServer server;
    links::MassDownloadEngine engine{tools.home.path()};
    TForm47 form{tools.context(), engine};
    Ui::TForm47& ui = *form.ui;

    void SetUp() override { showwindow(form); }
    QString save() const { return tools.home.path() + QStringLiteral("save/"); }
    // Types the lines into the list through the editor.
    void editlist(const QString& text)
    {
        QTest::mouseClick(ui.Button7, Qt::LeftButton);
        ui.SynEdit1->selectAll();
        typetext(ui.SynEdit1, text);
        QTest::mouseClick(ui.Button7, Qt::LeftButton);
    }
    // Waits for the end of the downloads, checking all along that the start button never comes
    // back while a worker is alive.
    bool waitend(int ms = hv::test::kExpectMs)
    {
        bool early = false;
        const bool ended = test::waituntil(
            [&] {
                if (ui.Button1->isEnabled() && engine.busy()) early = true;
                return ui.Button1->isEnabled();
            },
            ms);
        EXPECT_FALSE(early) << "the start button came back while a worker ran";
        if (ended) EXPECT_FALSE(ui.Button5->isEnabled()) << "the pause stays with nothing to pause";
        return ended;
    }
};

TEST_F(FileDownloaderWindow, DefaultsAndLocalisationOnShowing)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Массовая загрузка файлов"));
    EXPECT_EQ(ui.Edit1->text(), tools.home.path() + QStringLiteral("content/downloads/"));
    EXPECT_EQ(ui.Edit1->toolTip(), ui.Edit1->text());
    EXPECT_EQ(ui.Edit2->text(), QStringLiteral("10"));
    EXPECT_TRUE(ui.CheckBox1->isChecked());
    EXPECT_FALSE(ui.CheckBox2->isChecked());
    EXPECT_EQ(tools.host.localised, QList<int>{47});
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 0"));
    ui.Edit1->setText(QStringLiteral("/x/y"));
    EXPECT_EQ(ui.Edit1->toolTip(), QStringLiteral("/x/y"));
}

TEST_F(FileDownloaderWindow, ThirtyFilesTenThreadsRenamingOn)
{
    // The answers wait at the server until every worker has its file, five of them image.jpg.
    test::AnswerGate gate;
    QStringList lines;
    QList<QByteArray> bodies;
    for (int i = 0; i < 30; ++i) {
        const QByteArray body =
            "served " + QByteArray::number(i) + QByteArray(3000, char('a' + i % 26));
        const QString path = i % 2 ? QStringLiteral("/d%1/image.jpg").arg(i)
                                   : QStringLiteral("/d%1/other%1.png").arg(i);
        Route r = Route::text(body, "image/jpeg");
        r.before = gate.hook();
        server.route(path.toUtf8(), r);
        lines << server.url(path);
        bodies << body;
    }
    editlist(lines.join(u'\n'));
    ASSERT_EQ(engine.queue().count(), 30);
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 30"));
    ui.Edit1->setText(save());
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_FALSE(ui.Button1->isEnabled());
    EXPECT_EQ(engine.runningworkers(), 10);
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 10; }));
    EXPECT_EQ(engine.runningworkers(), 10);
    EXPECT_FALSE(ui.Button1->isEnabled());
    EXPECT_TRUE(ui.Button5->isEnabled());
    gate.open();
    ASSERT_TRUE(waitend());

    QStringList expected{QStringLiteral("image.jpg")};
    for (int n = 1; n < 15; ++n) expected << QStringLiteral("%1_image.jpg").arg(n);
    for (int i = 0; i < 30; i += 2) expected << QStringLiteral("other%1.png").arg(i);
    expected.sort();
    EXPECT_EQ(filesbelow(save()), expected);
    QList<QByteArray> got;
    for (const QString& f : filesbelow(save())) got << readfile(save() + f);
    std::sort(got.begin(), got.end());
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(got, bodies);
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 0"));
}

TEST_F(FileDownloaderWindow, ACyrillicFileNameIsFetchedAtTheAddressTyped)
{
    // "Отчет.pdf" as the site writes its address; with "_" for "%" the address names another
    // file of the site.
    const QString written = QStringLiteral("/files/%D0%9E%D1%82%D1%87%D0%B5%D1%82.pdf");
    const QString underscored = QStringLiteral("_D0_9E_D1_82_D1_87_D0_B5_D1_82.pdf");
    server.route(written.toUtf8(), Route::text("%PDF the report", "application/pdf"));
    server.route("/files/" + underscored.toUtf8(), Route::text("%PDF another", "application/pdf"));
    editlist(server.url(written));
    ui.Edit1->setText(save());
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(waitend());

    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastrequest().target, written.toUtf8());
    // The file keeps the name the list gave it, "_" in place of "%".
    EXPECT_EQ(filesbelow(save()), QStringList{underscored});
    EXPECT_EQ(readfile(save() + underscored), QByteArray("%PDF the report"));
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 0"));
}

TEST_F(FileDownloaderWindow, PauseKeepsTheRestAndTheNextStartContinues)
{
    // Three files are answered; the next one each of the two workers asks for waits at the
    // server until the pause has cut it short.
    auto gate = std::make_unique<test::AnswerGate>(3);
    const auto routeall = [&](const test::AnswerGate& g) {
        QStringList lines;
        for (int i = 0; i < 16; ++i) {
            const QString path = QStringLiteral("/p/%1.bin").arg(i);
            Route r = Route::text("body " + QByteArray::number(i), "application/octet-stream");
            r.before = g.hook();
            server.route(path.toUtf8(), r);
            lines << server.url(path);
        }
        return lines;
    };
    const QStringList lines = routeall(*gate);
    engine.queue().append(lines);
    ui.Edit1->setText(save());
    ui.Edit2->setText(QStringLiteral("2"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    // Both workers wait, so each has saved the files it was answered before.
    ASSERT_TRUE(test::waituntil([&] { return gate->held() == 2; }));
    QTest::mouseClick(ui.Button5, Qt::LeftButton);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(gate->letgo(), 0);
    // The downloads under way were cut short and stayed listed, in the list's order, with the
    // lines not taken.
    const int left = ui.ListBox1->model()->rowCount();
    EXPECT_EQ(left, 13);
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: %1").arg(left));
    EXPECT_EQ(filesbelow(save()).size(), 16 - left);
    QStringList notsaved;
    for (int i = 0; i < 16; ++i)
        if (!QFile::exists(save() + QStringLiteral("%1.bin").arg(i))) notsaved << lines.at(i);
    EXPECT_EQ(engine.queue().lines(), notsaved);
    EXPECT_EQ(engine.queue().model().items(), notsaved);

    // Started again, every answer waits until the ten workers are counted.
    gate = std::make_unique<test::AnswerGate>();
    routeall(*gate);
    ui.Edit2->setText(QStringLiteral("25")); // falls back to 10
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(engine.runningworkers(), 10);
    ASSERT_TRUE(test::waituntil([&] { return gate->held() == 10; }));
    EXPECT_EQ(engine.runningworkers(), 10);
    gate->open();
    ASSERT_TRUE(waitend());
    EXPECT_EQ(filesbelow(save()).size(), 16);
    EXPECT_EQ(ui.ListBox1->model()->rowCount(), 0);
}

// "приостановить" is there only while a download runs: off with nothing started (a list
// waiting included), on from the start until the last worker has ended, after a pause as after
// the end of the list; a window made while downloads run offers it at once.
TEST_F(FileDownloaderWindow, ThePauseIsOnOnlyWhileADownloadRuns)
{
    EXPECT_FALSE(ui.Button5->isEnabled());
    // Files whose answers never end: the downloads run until they are paused.
    QStringList endless;
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("/endless/%1.bin").arg(i);
        Route r = Route::text(QByteArray(4096, 'x'), "application/octet-stream");
        r.headonly = true;
        r.dripafter = 100;
        server.route(path.toUtf8(), r);
        endless << server.url(path);
    }
    engine.queue().append(endless);
    EXPECT_FALSE(ui.Button5->isEnabled()) << "a list waiting is no download running";
    ui.Edit1->setText(save());
    ui.Edit2->setText(QStringLiteral("2"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(engine.busy());
    EXPECT_TRUE(ui.Button5->isEnabled());
    {
        TForm47 second{tools.context(), engine};
        EXPECT_TRUE(second.ui->Button5->isEnabled());
        EXPECT_FALSE(second.ui->Button1->isEnabled());
    }
    QTest::mouseClick(ui.Button5, Qt::LeftButton);
    ASSERT_TRUE(waitend());
    EXPECT_FALSE(ui.Button5->isEnabled());
    EXPECT_EQ(engine.queue().lines(), endless);

    // Started again over files that end, it runs to the end of the list.
    engine.queue().clear();
    engine.queue().append(urlsof(server, routedelayed(server, QStringLiteral("/w/%1.bin"), 3,
                                                      "application/octet-stream", 0)));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(waitend());
    EXPECT_EQ(engine.queue().count(), 0);
    EXPECT_FALSE(ui.Button5->isEnabled());
    // A start over an empty list ends at once.
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(waitend());
    EXPECT_FALSE(ui.Button5->isEnabled());
}

TEST_F(FileDownloaderWindow, ListCommands)
{
    tools.store.list(project::keys::link_list)->setitems({"http://m/1", "http://m/2"});
    QTest::mouseClick(ui.Button4, Qt::LeftButton);
    QTest::mouseClick(ui.Button4, Qt::LeftButton);
    EXPECT_EQ(engine.queue().lines(),
              (QStringList{"http://m/1", "http://m/2", "http://m/1", "http://m/2"}));
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 4"));

    // Delete removes the selected rows.
    ui.ListBox1->setFocus();
    auto* sel = ui.ListBox1->selectionModel();
    sel->select(ui.ListBox1->model()->index(1, 0), QItemSelectionModel::Select);
    sel->select(ui.ListBox1->model()->index(2, 0), QItemSelectionModel::Select);
    QTest::keyClick(ui.ListBox1, Qt::Key_Delete);
    EXPECT_EQ(engine.queue().lines(), (QStringList{"http://m/1", "http://m/2"}));
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 2"));

    // The editor: the list's text in, empty lines out.
    QTest::mouseClick(ui.Button7, Qt::LeftButton);
    EXPECT_TRUE(ui.SynEdit1->isVisible());
    EXPECT_FALSE(ui.ListBox1->isVisible());
    EXPECT_EQ(ui.Button7->text(), QStringLiteral("закончить редактирование"));
    EXPECT_EQ(ui.SynEdit1->toPlainText(), QStringLiteral("http://m/1\nhttp://m/2"));
    ui.SynEdit1->moveCursor(QTextCursor::End);
    typetext(ui.SynEdit1, QStringLiteral("\n\n  \nhttp://m/3\n"));
    QTest::mouseClick(ui.Button7, Qt::LeftButton);
    EXPECT_FALSE(ui.SynEdit1->isVisible());
    EXPECT_EQ(ui.Button7->text(), QStringLiteral("редактировать/добавить ссылки"));
    EXPECT_EQ(engine.queue().lines(),
              (QStringList{"http://m/1", "http://m/2", "  ", "http://m/3"}));
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 4"));

    QTest::mouseClick(ui.Button6, Qt::LeftButton);
    EXPECT_EQ(engine.queue().count(), 0);
    EXPECT_EQ(form.statustext(), QStringLiteral(" элементов к загрузке: 0"));
}

TEST_F(FileDownloaderWindow, FolderTreeChoosesTheSaveFolderAndHidesOnLeaving)
{
    auto& tree = form.ShellTreeView1();
    EXPECT_FALSE(tree.isVisible());
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    ASSERT_TRUE(tree.isVisible());
    EXPECT_TRUE(test::waituntil([&] { return tree.hasFocus(); }));
    // The whole file system, open at the home folder.
    EXPECT_EQ(tree.folderpath(tree.model()->index(0, 0)), QDir::rootPath());
    EXPECT_EQ(tree.model()->rowCount(), 1);
    EXPECT_EQ(tree.folderpath(tree.currentIndex()), QDir::homePath());

    // A click on a folder puts its path into the field.
    const QString chosen = QDir::cleanPath(tools.home.path() + QStringLiteral("chosen"));
    QModelIndex row;
    ASSERT_TRUE(test::waituntil([&] {
        row = tree.folderindex(chosen);
        return row.isValid() && !tree.visualRect(row).isEmpty();
    }));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(row).center());
    EXPECT_EQ(ui.Edit1->text(), chosen);

    // The focus going to "..." keeps it; anywhere else hides it.
    tree.setFocus();
    ui.Button2->setFocus();
    EXPECT_TRUE(tree.isVisible());
    tree.setFocus();
    ui.Edit2->setFocus();
    EXPECT_FALSE(tree.isVisible());
    // "..." shows it again, and again hides it.
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_TRUE(tree.isVisible());
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    EXPECT_FALSE(tree.isVisible());
}

TEST_F(FileDownloaderWindow, OpenFolderCreatesItOrSaysItCannot)
{
    ui.Edit1->setText(save() + QStringLiteral("deep/er"));
    QTest::mouseClick(ui.Button3, Qt::LeftButton);
    EXPECT_TRUE(QDir(save() + QStringLiteral("deep/er")).exists());
    EXPECT_EQ(tools.messages.texts(QStringLiteral("shellopen")),
              QStringList{save() + QStringLiteral("deep/er/")});

    // Below a file no folder can be made.
    QFile blocker(tools.home.path() + QStringLiteral("afile"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui.Edit1->setText(tools.home.path() + QStringLiteral("afile/sub"));
    QTest::mouseClick(ui.Button3, Qt::LeftButton);
    EXPECT_EQ(tools.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Программа не может создать указанную папку!")});
}

TEST_F(FileDownloaderWindow, EscClosesTheWindowWhileDownloadsGoOn)
{
    // The answers wait at the server until the window has gone.
    test::AnswerGate gate;
    for (int i = 0; i < 4; ++i) {
        const QString path = QStringLiteral("/e/%1.bin").arg(i);
        Route r = Route::text("x", "application/octet-stream");
        r.before = gate.hook();
        server.route(path.toUtf8(), r);
        engine.queue().append({server.url(path)});
    }
    ui.Edit1->setText(save());
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(engine.busy());
    gate.open();
    ASSERT_TRUE(waitend());
    EXPECT_EQ(filesbelow(save()).size(), 4);
}

TEST_F(FileDownloaderWindow, FiveHundredFilesWithStartsAndStops)
{
    QStringList lines;
    for (int i = 0; i < 500; ++i) lines << server.url(QStringLiteral("/m/%1/pic.jpg").arg(i));
    engine.queue().append(lines);
    ui.Edit1->setText(save());
    // Start, let forty go, pause; again until the list is empty. Each round the site answers
    // forty pictures and holds the next one each worker asks for, so the pause finds ten
    // downloads under way however fast the machine is.
    int rounds = 0;
    while (engine.queue().count() > 0 && rounds < 200) {
        ++rounds;
        const int before = engine.queue().count();
        const qsizetype saved = filesbelow(save()).size();
        test::AnswerGate gate(40);
        for (int i = 0; i < 500; ++i) {
            Route r = Route::text("pic " + QByteArray::number(i), "image/jpeg");
            r.before = gate.hook();
            server.route(QStringLiteral("/m/%1/pic.jpg").arg(i).toUtf8(), r);
        }
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
        ASSERT_TRUE(test::waituntil([&] {
            return before <= 40 ? !engine.busy() : gate.held() == std::min(10, before - 40);
        }));
        QTest::mouseClick(ui.Button5, Qt::LeftButton);
        ASSERT_TRUE(waitend());
        EXPECT_EQ(engine.queue().count(), std::max(0, before - 40)) << rounds;
        EXPECT_EQ(filesbelow(save()).size(), saved + std::min(40, before)) << rounds;
    }
    EXPECT_EQ(rounds, 13);
    ASSERT_TRUE(test::waituntil([&] { return ui.ListBox1->model()->rowCount() == 0; }));
    const QStringList files = filesbelow(save());
    ASSERT_EQ(files.size(), 500);
    QSet<QByteArray> bodies;
    for (const QString& f : files) bodies.insert(readfile(save() + f));
    EXPECT_EQ(bodies.size(), 500);
    EXPECT_TRUE(bodies.contains("pic 499"));
}

// The stand-in for the search service answers every result page with the same text.
class ImageSearchWindow : public ::testing::Test {
protected:
    Tools tools;
    LoopbackServer server;
    links::ImageDownloadEngine engine{tools.home.path()};
    documents::WorkbenchProject project{tools.home.path()};
    std::unique_ptr<TForm58> window;
    Ui::TForm58* ui = nullptr;

    void SetUp() override
    {
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url(QStringLiteral("/images")).toUtf8());
        window = std::make_unique<TForm58>(tools.context(), engine, project);
        ui = window->ui.get();
        showwindow(*window);
        ui->Edit2->setText(save());
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
    }
    QString save() const { return tools.home.path() + QStringLiteral("pics/"); }
    // The result page the stand-in answers with, after `before` when one is given.
    void page(const QStringList& paths, std::function<void()> before = {})
    {
        QByteArray text = "<html>";
        for (const QString& p : paths)
            text += "<a href=\"/imgres?imgurl=" + server.url(p).toUtf8() + "&amp;imgrefurl=x\">";
        Route route = Route::text(text);
        route.before = std::move(before);
        server.route("/images", route);
    }
    void queries(const QString& text) { ui->Edit1->setPlainText(text); }
    // The query parameters of the result-page requests, in order.
    QList<QUrlQuery> searches() const
    {
        QList<QUrlQuery> out;
        for (const auto& r : server.requests())
            if (r.target.startsWith("/images?"))
                out << QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
        return out;
    }
    // Clicks "начать парсинг"; once `when` holds, `during` runs once.
    void searchwith(const std::function<bool()>& when, const std::function<void()>& during)
    {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!done && when()) {
                done = true;
                during();
            }
        });
        poll.start(2);
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        EXPECT_TRUE(test::waituntil([&] { return done; }));
    }
    // The search waits after a page that came in.
    bool pausing() const
    {
        const auto* pause = window->findChild<QTimer*>(QStringLiteral("ImageSearchPause"));
        return pause && pause->isActive();
    }
    bool waitidle(int ms = hv::test::kExpectMs)
    {
        return test::waituntil([&] { return ui->Button1->isEnabled() && !engine.busy(); }, ms);
    }
};

TEST_F(ImageSearchWindow, RequestTargetsForEachSizeChoiceAndTheFilter)
{
    // A failed page is skipped without the pause, so each search is quick.
    server.route("/images", Route{404, "no", "text/html", {}});
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Парсер Google картинок"));
    EXPECT_EQ(tools.host.localised, QList<int>{58});
    EXPECT_EQ(ui->Edit2->toolTip(), QStringLiteral("путь сохранения"));
    queries(QStringLiteral("кот"));
    ui->SpinEdit1->setValue(1);
    const char* parts[] = {"", "isch:1,isz:l", "isch:1,isz:m", "isch:1,isz:s"};
    for (int choice = 0; choice < 4; ++choice) {
        ui->ComboBox1->setCurrentIndex(choice);
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        ASSERT_TRUE(waitidle());
        ASSERT_EQ(searches().size(), choice + 1);
        const QUrlQuery q = searches().last();
        EXPECT_EQ(q.queryItemValue(QStringLiteral("tbs")), QString::fromLatin1(parts[choice]));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("q"), QUrl::FullyEncoded),
                  QStringLiteral("%D0%BA%D0%BE%D1%82"));
        EXPECT_FALSE(q.hasQueryItem(QStringLiteral("safe")));
    }
    ui->ComboBox1->setCurrentIndex(1);
    ui->SpinEdit2->setValue(800);
    ui->CheckBox4->setChecked(true);
    ui->SpinEdit1->setValue(30);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waitidle());
    const QList<QUrlQuery> all = searches();
    ASSERT_EQ(all.size(), 6);
    for (const QUrlQuery& q : all.mid(4)) {
        EXPECT_EQ(q.queryItemValue(QStringLiteral("tbs")), QStringLiteral("isz:ex,iszw:800"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("safe")), QStringLiteral("off"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("ndsp")), QStringLiteral("20"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("ei")).size(), 22);
    }
    EXPECT_EQ(all[4].queryItemValue(QStringLiteral("start")), QStringLiteral("0"));
    EXPECT_EQ(all[5].queryItemValue(QStringLiteral("start")), QStringLiteral("20"));
    EXPECT_FALSE(ui->Gauge1->isVisible());
    EXPECT_FALSE(ui->Button3->isVisible());
}

TEST_F(ImageSearchWindow, PagesGiveAtMostTheWantedNumberAndNoneForZero)
{
    QStringList paths;
    for (int i = 0; i < 25; ++i) paths << QStringLiteral("/img/%1.jpg").arg(i);
    page(paths);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox3->setChecked(false);
    queries(QStringLiteral("cats"));
    ui->SpinEdit1->setValue(20);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(ui->ListBox1->model()->rowCount(), 20);
    EXPECT_EQ(engine.queue().lines().first(), server.url(QStringLiteral("/img/0.jpg")));

    // 0 wanted: no request, nothing listed.
    ui->SpinEdit1->setValue(0);
    const qsizetype before = server.requests().size();
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(server.settledrequests().size(), before);
    EXPECT_EQ(ui->ListBox1->model()->rowCount(), 0);

    // No query at all.
    queries(QStringLiteral("\n"));
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    EXPECT_EQ(tools.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Введите хотя бы один запрос...")});
}

TEST_F(ImageSearchWindow, TwoQueriesInFoldersDownloadedAsNumberedImages)
{
    server.route("/a.jpg", Route::text("jpeg", "image/jpeg"));
    server.route("/b.png", Route::text("png", "image/png"));
    server.route("/c", Route::text("none", "image/gif"));
    page({QStringLiteral("/a.jpg"), QStringLiteral("/b.png"), QStringLiteral("/c")});
    queries(QStringLiteral("cats\ndogs"));
    ui->SpinEdit1->setValue(3);
    ui->CheckBox1->setChecked(true);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(ui->Button1->isEnabled());
    ASSERT_TRUE(waitidle());
    EXPECT_FALSE(ui->Button3->isVisible());
    EXPECT_EQ(filesbelow(save()),
              (QStringList{"cats/image-1.jpg", "cats/image-2.png", "cats/image-3",
                           "dogs/image-4.jpg", "dogs/image-5.png", "dogs/image-6"}));
    EXPECT_EQ(readfile(save() + QStringLiteral("cats/image-2.png")), "png");
    // Every picture reached the project's list once.
    QStringList pictures = project.picturelist();
    pictures.sort();
    QStringList expected;
    for (const QString& f : filesbelow(save())) expected << save() + f;
    EXPECT_EQ(pictures, expected);
}

TEST_F(ImageSearchWindow, EntriesCarryTheirQueryFoldersAndCopyWithoutThem)
{
    page({QStringLiteral("/same.jpg")});
    ui->CheckBox2->setChecked(false);
    queries(QStringLiteral("cats\ndogs"));
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waitidle());
    const QString link = server.url(QStringLiteral("/same.jpg"));
    EXPECT_EQ(engine.queue().lines(), (QStringList{link + QStringLiteral("[foldename]:cats"),
                                                   link + QStringLiteral("[foldename]:dogs")}));
    QTest::mouseClick(ui->Button4, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), link + QStringLiteral("\r\n") + link);

    // Without folders the same picture is listed once.
    ui->CheckBox3->setChecked(false);
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(engine.queue().lines(), QStringList{link});
}

TEST_F(ImageSearchWindow, CancelAbortsTheRequestAndContinueDownloadsWhatWasCollected)
{
    server.route("/a.jpg", Route::text("jpeg", "image/jpeg"));
    page({QStringLiteral("/a.jpg")});
    queries(QStringLiteral("first\nsecond"));
    // The first page is in; "отмена" during the pause after it.
    searchwith([&] { return pausing(); },
               [&] {
                   EXPECT_EQ(ui->Button3->text(), QStringLiteral("отмена"));
                   EXPECT_TRUE(ui->Button3->isVisible());
                   EXPECT_FALSE(ui->Button1->isEnabled());
                   QTest::mouseClick(ui->Button3, Qt::LeftButton);
               });
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(ui->Button1->text(), QStringLiteral("продолжить"));
    EXPECT_EQ(searches().size(), 1);
    EXPECT_EQ(engine.queue().count(), 1);
    EXPECT_TRUE(filesbelow(save()).isEmpty());

    // "продолжить" goes straight to the downloads.
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    EXPECT_EQ(ui->Button1->text(), QStringLiteral("начать парсинг"));
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(searches().size(), 1);
    EXPECT_EQ(filesbelow(save()), QStringList{QStringLiteral("first/image-1.jpg")});

    // A result page that waits at the server is cut short by "отмена": the search ends while
    // the answer is still held.
    test::AnswerGate slowpage;
    Route slow = Route::text("<html>");
    slow.before = slowpage.hook();
    server.route("/images", slow);
    searchwith([&] { return slowpage.held() == 1; },
               [&] { QTest::mouseClick(ui->Button3, Qt::LeftButton); });
    ASSERT_TRUE(waitidle());
    EXPECT_EQ(slowpage.letgo(), 0) << "the search waited for the answer";
    EXPECT_EQ(searches().size(), 2);
}

// Closing the window stops what it started as its stop button does, whichever way it closes:
// a search ends at once, its held page never waited for, and offers "продолжить" with what it
// collected; downloads pause with their remaining pictures kept in the list. Nothing is asked
// for after the close.
TEST_F(ImageSearchWindow, ClosingTheWindowStopsTheSearchOrTheDownloads)
{
    const struct {
        const char* name;
        bool downloads; // closed during the downloads, else during the search
        std::function<void(TForm58&)> close;
    } cases[] = {
        {"search, close button", false, [](TForm58& w) { w.close(); }},
        {"search, Esc", false, [](TForm58& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"downloads, close button", true, [](TForm58& w) { w.close(); }},
        {"downloads, Esc", true, [](TForm58& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ui->Edit2->setText(folder.path());
        // The last case's pictures are not "продолжить"'s: the search starts afresh.
        engine.queue().clear();
        // During the search: the first query's page comes in, the second's is held. During
        // the downloads: five pictures come in, then each worker waits for its next.
        test::AnswerGate gate(c.downloads ? 5 : 1);
        QStringList pictures;
        for (int i = 0; i < 25; ++i) {
            const QString path = QStringLiteral("/c%1.jpg").arg(i);
            Route r = Route::text("x", "image/jpeg");
            if (c.downloads) r.before = gate.hook();
            server.route(path.toUtf8(), r);
            pictures << path;
        }
        page(pictures, c.downloads ? std::function<void()>() : gate.hook());
        ui->CheckBox3->setChecked(false);
        ui->SpinEdit1->setValue(25);
        queries(c.downloads ? QStringLiteral("one") : QStringLiteral("one\ntwo"));
        showwindow(*window);
        QTest::mouseClick(ui->Button1, Qt::LeftButton);
        const int held = c.downloads ? 10 : 1;
        ASSERT_TRUE(test::waituntil([&] { return gate.held() == held; }));
        const qsizetype asked = server.requests().size();

        c.close(*window);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(waitidle());
        EXPECT_EQ(gate.letgo(), 0) << "the window waited for a held answer";
        EXPECT_EQ(server.settledrequests().size(), asked);
        if (c.downloads) {
            // The pictures cut short are listed again with those never handed out.
            EXPECT_EQ(ui->Button1->text(), QStringLiteral("начать парсинг"));
            EXPECT_EQ(engine.queue().count(), 20);
            EXPECT_EQ(filesbelow(folder.path()).size(), 5);
        } else {
            // The first query's pictures are kept for "продолжить"; nothing was downloaded.
            EXPECT_EQ(ui->Button1->text(), QStringLiteral("продолжить"));
            EXPECT_EQ(engine.queue().count(), 25);
            EXPECT_TRUE(filesbelow(folder.path()).isEmpty());
        }
        EXPECT_FALSE(ui->Button3->isVisible());
    }
}

TEST_F(ImageSearchWindow, PauseDuringDownloadsKeepsTheStartButtonOffUntilTheLastWorker)
{
    // Five pictures are answered; the next one each worker asks for waits at the server until
    // the pause has cut it short.
    test::AnswerGate gate(5);
    QStringList pictures;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/s%1.jpg").arg(i);
        Route r = Route::text("x", "image/jpeg");
        r.before = gate.hook();
        server.route(path.toUtf8(), r);
        pictures << path;
    }
    page(pictures);
    ui->CheckBox3->setChecked(false);
    ui->SpinEdit1->setValue(25);
    queries(QStringLiteral("slow"));
    QTest::mouseClick(ui->Button1, Qt::LeftButton);
    // Every worker waits for its picture, so each has saved the ones it was answered before.
    ASSERT_TRUE(test::waituntil([&] { return gate.held() == 10; }));
    EXPECT_EQ(engine.queue().count(), 10);
    EXPECT_EQ(ui->Button3->text(), QStringLiteral("приостановить"));
    EXPECT_FALSE(ui->Button1->isEnabled());
    QTest::mouseClick(ui->Button3, Qt::LeftButton);
    EXPECT_FALSE(ui->Button3->isVisible());
    bool early = false;
    ASSERT_TRUE(test::waituntil([&] {
        if (ui->Button1->isEnabled() && engine.busy()) early = true;
        return ui->Button1->isEnabled();
    }));
    EXPECT_FALSE(early);
    EXPECT_EQ(ui->Button1->text(), QStringLiteral("начать парсинг"));
    EXPECT_EQ(gate.letgo(), 0);
    // The entries not handed out stay, the ones cut short are listed again, and every one
    // answered was saved.
    const int left = engine.queue().count();
    EXPECT_EQ(left, 20);
    EXPECT_EQ(filesbelow(save()).size(), 25 - left);
}

} // namespace
