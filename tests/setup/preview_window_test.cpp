// The preview window as the user sees it, offscreen, over a recording main window: the result
// messages and pages, the cell table, the search, the link list and the picture list.

#include "app/session.h"
#include "setup/preview_host.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "ui_preview_window.h"
#include "widgets/code_edit.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace hv;
using hv::test::u;

namespace {

using hv::test::waituntil;

// The main window as the preview window sees it, recording what it is asked.
class RecordingHost : public setup::PreviewHost {
public:
    // The tests fill this list directly, and deletelink takes entries out of it, so it stands for
    // the main window's list before and after each step.
    QStringList entries;
    int current = -1;
    // Kept apart from `current` because the window can move it through setpreviewlinkindex without
    // starting a preview, as it does when an entry above the previewed one goes.
    int previewed = -1;
    std::vector<int> previews;
    std::vector<int> deletes;
    int updates = 0;

    QStringList linkentries() const override { return entries; }
    int currentlink() const override { return current; }
    int previewlinkindex() const override { return previewed; }
    void setpreviewlinkindex(int index) override { previewed = index; }
    // Records the request and moves both indexes, but runs nothing. No end of a run ever follows
    // by itself: a window that has asked for a preview waits until the test calls finishpreview.
    bool webpreview(int index) override
    {
        previews.push_back(index);
        // The request is recorded before this check, so an index outside the list still shows in
        // `previews`, while `previewed` and `current` keep their values.
        if (index < 0 || index >= entries.size()) return false;
        previewed = current = index;
        return true;
    }
    // Needs an index inside the list. It leaves `previewed` alone on purpose of the checks: after
    // a deletion that index changes only if the window itself sets it or asks for a preview.
    void deletelink(int index) override
    {
        entries.removeAt(index);
        deletes.push_back(index);
    }
    void updateselected() override { ++updates; }
};

// The message service with a desktop that cannot show a folder.
class NoFolderMessages : public platform::FakeMessages {
public:
    bool showinfolder(const QString& file, platform::OpenPurpose purpose) override
    {
        // The base class keeps the record that the tests read back under "showinfolder"; its own
        // result is dropped, and the caller gets the failure below.
        FakeMessages::showinfolder(file, purpose);
        return false;
    }
};

// Gives a picture as PNG bytes in memory, so a test can write it under any name. Only its
// dimensions matter to the checks, not its colour.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the real window on a real session and settings store in a temporary folder, with the main
// window and the message service replaced by recorders. A test plays the end of a run through
// finish() or finishpreview(), acts on the widgets, then reads the widgets and the records.
class PreviewWindowTest : public ::testing::Test {
protected:
    test::TempDir home;
    // The session shares this object and the window gets a reference to it, so the messages of
    // both land in one record, which grows until clear() is called.
    std::shared_ptr<NoFolderMessages> fake = std::make_shared<NoFolderMessages>();
    std::unique_ptr<app::Session> session;
    RecordingHost host;
    std::unique_ptr<setup::TForm42> form;

    void SetUp() override
    {
        // The session comes first: makeform() takes the settings store and the engine out of it.
        session = std::make_unique<app::Session>(home.path(), fake);
        host.entries = {QStringLiteral("http://a.example/1"), QStringLiteral("http://a.example/2"),
                        QStringLiteral("http://a.example/3[PARAM]:x")};
        // Both indexes are set before the window opens, since the window selects its row from
        // them; row 1 is what the link list test expects to find current.
        host.current = host.previewed = 1;
        makeform();
    }
    void TearDown() override
    {
        // The order matters. The session first lets go of the window, which one test registers
        // with it; then the window goes, as it holds on to the session's store and engine; the
        // session goes last.
        session->setpreviewservices(nullptr);
        form.reset();
        session.reset();
    }
    // Can be called again within a test to get a window that starts from the present state of the
    // folder. The new window is built before the old one is destroyed.
    void makeform()
    {
        form = std::make_unique<setup::TForm42>(session->store(), *fake, host, session->engine(),
                                                home.path());
    }
    // A preview run ended with this result; the window opens (or refreshes) on it.
    void finish(int code, const QString& file, const QString& extension,
                const QStringList& files = {})
    {
        form->finishpreview(code, file, files, false, extension);
        // A failed assertion here leaves only this helper; the test that called it carries on with
        // its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->resize(1000, 700);
    }
    Ui::TForm42& ui() { return *form->ui; }
    // A cell that has no item and a cell with empty text both give an empty string, so a check for
    // emptiness accepts either. Row numbers stand in column 0, and the data starts at row 1,
    // column 1.
    QString cell(int row, int column)
    {
        const QTableWidgetItem* item = ui().StringGrid1->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList messages() { return fake->texts(QStringLiteral("message")); }
    QStringList questions() { return fake->texts(QStringLiteral("question")); }
};

TEST_F(PreviewWindowTest, EveryResultCodeShowsItsMessageOnTheTextPageAlone)
{
    struct Case {
        int code;
        const char16_t* message;
    };
    const Case cases[] = {
        {1, u"Программе не удалось загрузить страницу.\nВозможные причины:\n - Некорректный "
            u"адрес;\n - Программа не может получить доступ в интернет;\n - Сайт блокирует ваши "
            u"запросы."},
        {2, u"Указанные вами границы парсинга не содержат текста на запрашиваемой странице."},
        {3, u"Программе не удалось автоматически найти текст статьи на данной web-странице."},
        {4, u"Включен чекбокс \"обязательна\" (в дополнительных настройках границ парсинга) или "
            u"не найдена одна (или несколько) заданных границ парсинга (при включенном параметре "
            u"\"не сохранять при отсутствии одной из границ\"). Документ не будет сохранен."},
        {5, u"Включена функция фильтрации документов по списку ключевиков. Эта страница "
            u"отфильтрована (фильтр 1)!"},
        {6, u"Программе не удалось загрузить указанный файл."},
        {7, u"Сработал фильтр \"минимальная длина статей\"."},
        {10, u"Сработал фильтр \"не сохранять документы без картинок\"."},
        {11, u"Сработал фильтр \"не сохранять документы с битыми картинками\"."},
        {12, u"Сработал макрос шаблона вывода DIGIFILTER."},
        {15, u"Включена функция фильтрации документов по списку ключевиков. Эта страница "
             u"отфильтрована (фильтр 2)!"},
        {17, u"Сработал фильтр \"максимальная длина статей\"."},
        {20, u"Результирующий документ оказался пустым."},
        {26, u"Сработал макрос шаблона вывода [MUSTBE]"},
    };
    // Used only after the loop, for code 0; the failing codes are given no file at all.
    const QString file = home.write(QStringLiteral("r.csv"), "a;b\r\n");
    // A document that could not be written says so rather than showing an empty page.
    const Case unwritten{30, u"файл не сохранен: не удалось записать файл"};
    // The table is copied into a vector so that code 30, kept apart above for its own remark, goes
    // through the same checks as the other codes.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(unwritten);
    for (const Case& c : all) {
        SCOPED_TRACE(c.code);
        // The extension would open the table page; a message always takes the text page.
        finish(c.code, QString(), QStringLiteral(".csv"));
        // The pages are 0 for the web view, 1 for the text and 2 for the cell table, so ".csv"
        // would have given 2 here.
        EXPECT_EQ(ui().PageControl1->currentIndex(), 1);
        EXPECT_EQ(ui().RichEdit1->toPlainText(), u(c.message));
        EXPECT_FALSE(ui().PageControl1->tabBar()->isVisible());
        EXPECT_TRUE(ui().Panel1->isHidden());
        EXPECT_EQ(form->windowTitle(), u(u"Предпросмотр элемента"));
        // Each code must meet a closed window. On an open one the window keeps the page it is on,
        // and the page check would then pass because of the code before.
        form->close();
    }
    // A saved document brings the tabs and the search bar back.
    finish(0, file, QStringLiteral(".csv"));
    EXPECT_EQ(ui().PageControl1->currentIndex(), 2);
    EXPECT_TRUE(ui().PageControl1->tabBar()->isVisible());
    EXPECT_FALSE(ui().Panel1->isHidden());
    EXPECT_EQ(cell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("b"));
    // The result texts belong on the text page; none of the codes above may also raise a message
    // box.
    EXPECT_TRUE(messages().isEmpty());
    // The page view was never on screen: the browser engine was not started for it.
    EXPECT_EQ(form->preview_web_view(), nullptr);
}

TEST_F(PreviewWindowTest, ARefreshKeepsThePageTheUserChose)
{
    const QString csv = home.write(QStringLiteral("r.csv"), "x;y\r\n");
    finish(0, csv, QStringLiteral(".csv"));
    EXPECT_EQ(ui().PageControl1->currentIndex(), 2);
    // The user turns to the text page, then another link is previewed in the window.
    QTabBar* tabs = ui().PageControl1->tabBar();
    // The page is changed by a click on the tab, as a user would do it, because the choice made
    // this way is what the refresh below must respect.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(ui().PageControl1->currentIndex(), 1);
    EXPECT_EQ(ui().RichEdit1->toPlainText(), QStringLiteral("x;y\n"));
    // Windows-1251 without a mark: "Привет".
    const QString htm =
        home.write(QStringLiteral("article_2.htm"), QByteArray::fromHex("cff0e8e2e5f2"));
    // Called directly, not through finish(), because the window is already open and this has to be
    // a refresh. The ".csv" would lead to page 2 on opening, yet page 1 must stay.
    form->finishpreview(0, htm, {}, false, QStringLiteral(".csv"));
    EXPECT_EQ(form->preview_page_index(), -1);
    EXPECT_EQ(ui().PageControl1->currentIndex(), 1);
    EXPECT_EQ(ui().RichEdit1->toPlainText(), u(u"Привет"));
    // A stopped run's end changes nothing.
    form->finishpreview(3, QString(), {}, true, QStringLiteral(".htm"));
    // Without the stopped mark, code 3 would replace the text with its message. Both the earlier
    // text and the earlier code 0 have to survive.
    EXPECT_EQ(ui().RichEdit1->toPlainText(), u(u"Привет"));
    EXPECT_EQ(form->preview_result_code(), 0);
}

TEST_F(PreviewWindowTest, CellTableSplitsLinesAtTheSeparator)
{
    struct Case {
        const char* bytes;
        const char* separator;
        QStringList row1; // cells of row 1 from column 1
    };
    // In the fourth case the leftmost match wins: after "c" come three bars, the first two
    // separate, and the third stays in the cell as "|d". An empty first line still takes row 1, so
    // "next" is not pulled up. An empty separator falls back to ";", not to the "||" used just
    // before it.
    const Case cases[] = {
        {"v1;;v2;\r\n", ";", {"v1", "", "v2"}},
        {"\r\nnext\r\n", ";", {""}},
        {"no separator here\r\n", ";", {"no separator here"}},
        {"a|b||c|||d\r\n", "||", {"a|b", "c", "|d"}},
        {"p;q\r\n", "", {"p", "q"}},
        {"p\tq;r\r\n", "\t", {"p", "q;r"}},
    };
    // Opens the window on the table page once; the cases then load their files into the same grid,
    // so each must also clear what the last one left.
    finish(0, home.write(QStringLiteral("start.csv"), "s\r\n"), QStringLiteral(".csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ui().Edit2->setText(QString::fromLatin1(c.separator));
        form->loadcsvws(home.write(QStringLiteral("t.csv"), c.bytes));
        QStringList row;
        for (int column = 1; column < ui().StringGrid1->columnCount(); ++column)
            row << cell(1, column);
        // The grid is far wider than these lines, so the row read back ends in many empty cells.
        // They are cut only down to the expected length, which keeps an expected empty cell, as in
        // the second case, in the comparison.
        while (!row.isEmpty() && row.last().isEmpty() && row.size() > c.row1.size())
            row.removeLast();
        EXPECT_EQ(row, c.row1);
        EXPECT_EQ(cell(1, 0), QStringLiteral("1"));
    }
    EXPECT_EQ(form->preview_csv_separator(), QStringLiteral("\t"));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PreviewWindowTest, CellTableGrowsNeverShrinksAndReportsAMissingFile)
{
    QByteArray hundred;
    for (int i = 1; i <= 100; ++i) hundred += "r" + QByteArray::number(i) + ";x\r\n";
    const QString longer = home.write(QStringLiteral("long.csv"), hundred);
    finish(0, longer, QStringLiteral(".csv"));
    QTableWidget* grid = ui().StringGrid1;
    // One hundred lines and the heading row make 101. The two cells of a line need far fewer than
    // 78 columns, so that width is the grid's own minimum here.
    EXPECT_EQ(grid->rowCount(), 101);
    EXPECT_EQ(grid->columnCount(), 78);
    EXPECT_EQ(grid->columnWidth(0), 37);
    for (int r = 1; r <= 100; ++r) ASSERT_EQ(cell(r, 0), QString::number(r));
    EXPECT_EQ(cell(100, 1), QStringLiteral("r100"));
    // One line of 80 cells widens the grid.
    QByteArray wide;
    // Each number is followed by a separator, the last one too. The grid must come to 81 columns,
    // 80 cells and the number column, so the closing separator adds none.
    for (int i = 1; i <= 80; ++i) wide += QByteArray::number(i) + ";";
    form->loadcsvws(home.write(QStringLiteral("wide.csv"), wide));
    EXPECT_EQ(grid->columnCount(), 81);
    EXPECT_EQ(cell(1, 80), QStringLiteral("80"));
    // A shorter file keeps the size and empties what it no longer fills.
    grid->verticalScrollBar()->setValue(90);
    form->loadcsvws(home.write(QStringLiteral("short.csv"), "a;b\r\nc\r\n"));
    EXPECT_EQ(grid->rowCount(), 101);
    EXPECT_EQ(grid->columnCount(), 81);
    EXPECT_EQ(cell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("c"));
    EXPECT_EQ(cell(2, 2), QString());
    EXPECT_EQ(cell(1, 80), QString());
    EXPECT_EQ(cell(100, 1), QString());
    // Only the data cells are emptied; the row number stays even where the shorter file has no
    // line.
    EXPECT_EQ(cell(100, 0), QStringLiteral("100"));
    EXPECT_LE(grid->verticalScrollBar()->value(), 2);
    // The project reset scrolls to row 1, column 1.
    form->loadcsvws(longer);
    // Moves the grid away from the top first, so that the reset has something to undo.
    grid->verticalScrollBar()->setValue(50);
    // The reset reaches the window only through this registration, which the other tests do
    // without; TearDown withdraws it before the window is destroyed.
    session->setpreviewservices(form.get());
    session->resetproject();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 1);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 1);
    // A file that is gone: the message, and the grid as it was.
    const QString missing = home.file(QStringLiteral("gone.csv"));
    form->loadcsvws(missing);
    EXPECT_EQ(messages(), QStringList{u(u"Программе не удалось загрузить файл ") + missing});
    // The last row still holds the long file's text, which shows that a failed load gives up
    // before it touches the grid.
    EXPECT_EQ(cell(100, 1), QStringLiteral("r100"));
}

TEST_F(PreviewWindowTest, EnterInTheSeparatorFieldReloadsAndTheCellViewFollows)
{
    // The line reads differently under each separator: ";" gives "a" and "b|c", while "|" gives
    // "a;b" and "c". The cells therefore tell which one was used.
    const QString file = home.write(QStringLiteral("r.csv"), "a;b|c\r\n");
    finish(0, file, QStringLiteral(".csv"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("b|c"));
    QLineEdit* edit = ui().Edit2;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("|"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("b|c")); // typing alone reloads nothing
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), QStringLiteral("a;b"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("c"));
    // The separator is a project setting.
    EXPECT_EQ(session->store().text(u"TForm42.Edit2"), QStringLiteral("|"));
    QTableWidget* grid = ui().StringGrid1;
    // The rectangle is in the viewport's coordinates, so the click has to be sent to the viewport
    // and not to the grid itself.
    const QRect at = grid->visualItemRect(grid->item(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(ui().SynEdit1->toPlainText(), QStringLiteral("c"));
}

TEST_F(PreviewWindowTest, SearchInTheTextPage)
{
    const QString file =
        home.write(QStringLiteral("a.txt"), "First WORD here\r\nand the last WORD there\r\n");
    finish(0, file, QStringLiteral(".txt"));
    ASSERT_EQ(ui().PageControl1->currentIndex(), 1);
    widgets::CodeEdit* text = ui().RichEdit1;
    QLineEdit* edit = ui().Edit1;
    // Typing searches as it goes, quietly.
    edit->setFocus();
    // Four keys mean four searches, and each has to stay on the first match; a search that moved
    // on with every key would end up past it.
    QTest::keyClicks(edit, QStringLiteral("word"));
    EXPECT_EQ(text->selectedtext(), QStringLiteral("WORD"));
    // "First " is six characters long, so the match starts at 6. The second starts at 29: 15
    // characters of the first line, one for the line break, and 13 for "and the last ".
    EXPECT_EQ(text->selectionstart(), 6);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("word"));
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    EXPECT_EQ(text->selectionstart(), 29);
    // After the last match: the question; Yes starts again from the top.
    fake->answeryes();
    // The answer has to be set before the key is sent, because the question is asked and answered
    // while the key is being handled.
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(questions(),
              QStringList{u(u"Ничего не найдено. Хотите продолжить поиск с начала документа?")});
    EXPECT_EQ(text->selectionstart(), 6);
    // No: the selection stays.
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    // Set only now, since the click above merely moves from the first match to the second and asks
    // nothing.
    fake->answerno();
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(text->selectionstart(), 29);
    EXPECT_TRUE(messages().isEmpty());
    // With the case option on, "word" is not there; typing says nothing, the button does.
    ui().CheckBox1->setChecked(true);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("word"));
    EXPECT_TRUE(messages().isEmpty());
    QTest::mouseClick(ui().Button1, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{u(u"Ничего не найдено!")});
    // Still the two questions from before: a text that is found nowhere gets the plain message,
    // with no offer to start again from the top.
    EXPECT_EQ(questions().size(), 2);
    // F3 with an empty field only puts the focus there.
    edit->clear();
    // The focus is taken away from the field first, otherwise the check below would hold without
    // F3 doing anything.
    text->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(PreviewWindowTest, DeletingFromTheLinkList)
{
    const QString file = home.write(QStringLiteral("a.txt"), "x");
    struct Case {
        const char* name;
        int entries;
        int previewed;
        int deleted;
        std::vector<int> previews; // what is previewed next
        int previewedafter;
        bool closes;
    };
    // Indexes are those before the deletion. Deleting 1 of 0 to 2 previews 1 again, which is now
    // the old entry 2. Deleting 0 while 2 is previewed only shifts the index to 1. Deleting the
    // last entry, 2, leaves no successor, so 1 is previewed.
    const Case cases[] = {
        {"previewed, others remain: its successor", 3, 1, 1, {1}, 1, false},
        {"above the previewed: same link", 3, 2, 0, {}, 1, false},
        {"below the previewed: nothing moves", 3, 0, 2, {}, 0, false},
        {"the previewed last one: the new last", 3, 2, 2, {1}, 1, false},
        {"the only one: the window closes", 1, 0, 0, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is set up anew before the window opens, because the window fills its list from
        // the host at that point.
        host.entries.clear();
        for (int i = 0; i < c.entries; ++i) host.entries << QStringLiteral("http://e/%1").arg(i);
        host.current = host.previewed = c.previewed;
        host.previews.clear();
        host.updates = 0;
        finish(0, file, QStringLiteral(".txt"));
        // The address is kept from before the deletion, so that the check below compares the link
        // itself and not just its index.
        const QString previewedlink = host.entries[c.previewed];
        QListView* list = ui().ListBox1;
        list->setFocus();
        list->setCurrentIndex(list->model()->index(c.deleted, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(host.entries.size(), c.entries - 1);
        EXPECT_EQ(list->model()->rowCount(), c.entries - 1);
        EXPECT_EQ(host.previews, c.previews);
        EXPECT_EQ(form->isVisible(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(host.updates, 1);
            // The host has no entries left, so looking one up by `previewed` below would go out of
            // range; the window is closed already.
            continue;
        }
        EXPECT_EQ(host.previewed, c.previewedafter);
        if (c.previews.empty()) {
            EXPECT_EQ(host.entries[host.previewed], previewedlink);
            EXPECT_TRUE(list->isEnabled());
        } else {
            // The list waits for the preview's end.
            EXPECT_FALSE(list->isEnabled());
        }
        // Where a preview was asked for, its end never comes and the list is still disabled.
        // Closing lets the next case open the window afresh.
        form->close();
    }
}

TEST_F(PreviewWindowTest, LinkListCommands)
{
    finish(0, home.write(QStringLiteral("a.txt"), "x"), QStringLiteral(".txt"));
    QListView* list = ui().ListBox1;
    EXPECT_EQ(list->currentIndex().row(), 1);
    list->setCurrentIndex(list->model()->index(2, 0));
    ui().N1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://a.example/3"));
    ui().N2->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")),
              QStringList{QStringLiteral("http://a.example/3")});
    // Enter released previews the selected entry, and the list waits for the end.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(host.previews, std::vector<int>{2});
    EXPECT_FALSE(list->isEnabled());
    // The recording host runs nothing, so the end of the preview is given by hand; that is what
    // frees the list again.
    form->finishpreview(0, home.file(QStringLiteral("a.txt")), {}, false, QStringLiteral(".htm"));
    EXPECT_TRUE(list->isEnabled());
    // Only an http(s) address goes to the desktop.
    host.entries[0] = QStringLiteral("javascript:alert(1)");
    // The window has to be closed and opened again to take up the changed entry.
    form->close();
    finish(0, home.file(QStringLiteral("a.txt")), QStringLiteral(".txt"));
    list->setCurrentIndex(list->model()->index(0, 0));
    ui().N2->trigger();
    // The one record is the earlier, accepted address; the second command must add nothing to it.
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")).size(), 1);
}

TEST_F(PreviewWindowTest, ALongListIsCutUntilAskedForAll)
{
    // The two sizes lie on either side of the limit: 32999 entries are shown whole, while 33000
    // are cut to 7000, which leaves the 26000 named in the tool tip.
    for (int entries : {32999, 33000}) {
        SCOPED_TRACE(entries);
        host.entries.clear();
        for (int i = 0; i < entries; ++i) host.entries << QStringLiteral("http://e/%1").arg(i);
        // Row 5 is inside the part shown at first, so the selection can be checked again after the
        // full list has replaced the short one.
        host.current = host.previewed = 5;
        finish(0, home.write(QStringLiteral("a.txt"), "x"), QStringLiteral(".txt"));
        const int shown = ui().ListBox1->model()->rowCount();
        if (entries == 32999) {
            EXPECT_EQ(shown, 32999);
            EXPECT_FALSE(ui().Panel4->isVisible());
        } else {
            EXPECT_EQ(shown, 7000);
            EXPECT_TRUE(ui().Panel4->isVisible());
            EXPECT_EQ(ui().Button3->toolTip(),
                      u(u"Показано только 7000 элементов, загрузить остальные 26000?"));
            QTest::mouseClick(ui().Button3, Qt::LeftButton);
            EXPECT_EQ(ui().ListBox1->model()->rowCount(), 33000);
            EXPECT_FALSE(ui().Panel4->isVisible());
            EXPECT_EQ(ui().ListBox1->currentIndex().row(), 5);
        }
        form->close();
    }
}

TEST_F(PreviewWindowTest, ThumbnailSizes)
{
    struct Case {
        int w, h;
        int tw, th;
        int ox, oy;
    };
    // A picture larger than 90 on either side is scaled down to fit: 300x150 becomes 90x45, and
    // its offsets are -1. A smaller one keeps its size and is centred: 40x20 gets (90-40)/2 = 25
    // and (90-20)/2 = 35. At 1000x3 the height would scale to 0.27, but it never falls below 1.
    const Case cases[] = {
        {300, 150, 90, 45, -1, -1}, {150, 300, 45, 90, -1, -1}, {40, 20, 40, 20, 25, 35},
        {90, 90, 90, 90, 0, 0},     {91, 91, 90, 90, -1, -1},   {1000, 3, 90, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        QImage picture(c.w, c.h, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const setup::Thumbnail t = setup::makethumbnail(picture);
        EXPECT_EQ(t.image.size(), QSize(c.tw, c.th));
        EXPECT_EQ(t.offsetx, c.ox);
        EXPECT_EQ(t.offsety, c.oy);
    }
}

TEST_F(PreviewWindowTest, PictureListReadsThumbnailsOnceTheListStandsStill)
{
    const QString big = home.write(QStringLiteral("pics/big.png"), png(300, 150));
    const QString small = home.write(QStringLiteral("pics/small.png"), png(40, 20));
    const QString broken = home.write(QStringLiteral("pics/broken.jpg"), "not a picture");
    finish(0, home.write(QStringLiteral("a.txt"), "x"), QStringLiteral(".txt"),
           {big, small, broken});
    EXPECT_EQ(ui().ListBox2->model()->rowCount(), 3);
    // A width of -1 marks an entry that has not been read yet. The wait is for the second picture,
    // and the checks on the first rely on it being read no later than that.
    ASSERT_TRUE(waituntil([&] { return form->preview_thumb_cache()[1].width != -1; }));
    const auto& cache = form->preview_thumb_cache();
    EXPECT_EQ(cache[0].thumb.size(), QSize(90, 45));
    // Works out the expected size apart from the window: kilobytes of 1024, rounded to the nearest
    // whole number with halves going to the even one. So 1536 bytes give 2, and a file of 512
    // bytes or fewer gives 0.
    const auto kb = [](const QString& f) {
        return QString::number(std::nearbyint(double(QFileInfo(f).size()) / 1024.0), 'f', 0);
    };
    EXPECT_EQ(form->thumbtext(0), QStringLiteral("300x150 (") + kb(big) + QStringLiteral("kb)"));
    EXPECT_EQ(cache[1].offsetx, 25);
    EXPECT_EQ(cache[1].offsety, 35);
    EXPECT_EQ(form->thumbtext(1), QStringLiteral("40x20 (") + kb(small) + QStringLiteral("kb)"));
    EXPECT_EQ(form->thumbtext(2), u(u"не загружена..."));
    // No "bitmap.bmp" in the program folder: a built-in placeholder.
    EXPECT_EQ(form->placeholder().size(), QSize(90, 90));
    // Opening: a picture goes to the desktop, anything else is a failed open; the folder.
    QListView* list = ui().ListBox2;
    list->setCurrentIndex(list->model()->index(0, 0));
    const QPoint at = list->visualRect(list->currentIndex()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")), QStringList{big});
    // A desktop that cannot show it: the message service names the file itself ("Не удалось
    // открыть проводник системы!" and the file), so the window adds no second message.
    ui().N3->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("showinfolder")), QStringList{big});
    EXPECT_TRUE(messages().isEmpty());
    fake->clear();
    // Name and contents stay as they were; the owner's execute permission alone must turn the open
    // into a failure, with nothing passed to the desktop.
    QFile::setPermissions(big, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Called directly, and it acts on the current row, which is still the big picture selected
    // above.
    form->ListBox2DblClick();
    EXPECT_TRUE(fake->texts(QStringLiteral("shellopen")).isEmpty());
    EXPECT_EQ(messages(), QStringList{u(u"Не удалось открыть изображение!")});
}

TEST_F(PreviewWindowTest, ThePlaceholderComesFromTheProgramFolder)
{
    // The size differs from the built-in placeholder's 90x90, so the size check alone tells which
    // of the two is in use.
    QImage bitmap(98, 98, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    ASSERT_TRUE(bitmap.save(home.file(QStringLiteral("bitmap.bmp")), "BMP"));
    // The window made in SetUp was built before the bitmap existed, so a new one is needed to pick
    // the file up.
    makeform();
    EXPECT_EQ(form->placeholder().size(), QSize(98, 98));
    EXPECT_EQ(form->placeholder().pixelColor(5, 5), QColor(Qt::green));
}

TEST_F(PreviewWindowTest, TwelveHundredPicturesScrollToTheirEnd)
{
    // Encoded once and written 1200 times; the files differ only in name.
    const QByteArray bytes = png(120, 60);
    QStringList files;
    for (int i = 0; i < 1200; ++i)
        files << home.write(QStringLiteral("many/p%1.png").arg(i), bytes);
    finish(0, home.write(QStringLiteral("a.txt"), "x"), QStringLiteral(".txt"), files);
    QListView* list = ui().ListBox2;
    // The first thumbnail has to be in before the list is scrolled, otherwise row 0 might leave
    // the view unread.
    ASSERT_TRUE(waituntil([&] { return form->preview_thumb_cache()[0].width != -1; }));
    list->scrollToBottom();
    ASSERT_TRUE(waituntil([&] { return form->preview_thumb_cache()[1199].width != -1; }));
    EXPECT_TRUE(form->preview_thumb_cache()[600].width == -1); // never shown, never read
    list->scrollTo(list->model()->index(1100, 0), QAbstractItemView::PositionAtTop);
    // While the list moves nothing is read.
    QApplication::processEvents();
    // The scroll has only just happened, so the reading must still be pending; the wait below then
    // shows that it does come once the list rests.
    EXPECT_TRUE(form->preview_thumbs_waiting());
    ASSERT_TRUE(waituntil([&] { return form->preview_thumb_cache()[1100].width != -1; }));
    EXPECT_EQ(form->preview_thumb_cache()[1100].thumb.size(), QSize(90, 45));
    // Only the dimensions and the space are compared, as the rest of the text depends on the size
    // of the PNG file.
    EXPECT_EQ(form->thumbtext(1100).left(7), QStringLiteral("120x60 "));
}

} // namespace
