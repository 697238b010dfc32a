// The function settings windows, the link input windows and the small windows of the main
// window under the offscreen platform, driven as a user would and checked in the settings
// store, the project file, the file system and the loopback server.

#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/link_input_windows.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "closing_ways.h"
#include "platform/messages.h"
#include "project/project_writer.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/shuffled_folder.h"
#include "support/start_hold.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/tools/list_search.h"
#include "widgets/folder_tree.h"
#include "widgets/maker_addresses.h"

#include "ui_ban_notice_window.h"
#include "ui_disk_files_window.h"
#include "ui_folder_choice_window.h"
#include "ui_folder_name_prompt.h"
#include "ui_keyword_filter_window.h"
#include "ui_link_input_window.h"
#include "ui_picture_options_window.h"
#include "ui_progress_window.h"
#include "ui_search_replace_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace hv;
using app::FunctionWindows;
using app::Session;
using hv::test::LoopbackServer;
using hv::test::Route;
using hv::test::TempDir;

namespace {

using hv::test::waituntil;

// One Session with a fake message service, a stand-in owner and the windows' owner.
struct Fixture {
    TempDir home;
    std::shared_ptr<platform::FakeMessages> messages = std::make_shared<platform::FakeMessages>();
    Session session{home.path(), messages};
    QWidget owner;
    FunctionWindows windows{session, &owner};
    project::SettingsStore& store = session.store();
    project::SettingsList& links = *store.list(u"TForm1.ListBox1");
};

// Types text as keys; letters beyond ASCII go as key events carrying their text.
void typetext(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A click on a check box or radio button hits its indicator: laid out in a wide window, the
// middle of the widget may lie beyond its text.
void clickbox(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

void showwindow(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// The lines of the disk files window's list as they stand.
QStringList diskrows(const app::TForm71& w)
{
    QStringList rows;
    const QAbstractItemModel* files = w.ui->ListBox1->model();
    for (int row = 0; row < files->rowCount(); ++row)
        rows << files->index(row, 0).data().toString();
    return rows;
}

// Its lines once the folder has been read.
QStringList diskfiles(const app::TForm71& w)
{
    EXPECT_TRUE(waituntil([&] { return !w.listing(); })) << "the folder is still being read";
    return diskrows(w);
}

// What a control shows, as one text: "1"/"0" for boxes and buttons.
QString shown(QWidget* c)
{
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->isChecked() ? u"1"_qs : u"0"_qs;
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* x = qobject_cast<QComboBox*>(c)) return x->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(c)) return m->toPlainText();
    ADD_FAILURE() << "no such control kind";
    return QString();
}

// Sets a control as the user would where it can be reached, else as a load would.
void setcontrol(QWidget* c, const QString& value)
{
    const bool reachable = c->isVisible() && c->isEnabled();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (b->isChecked() == (value == u"1")) return;
        if (reachable)
            clickbox(b);
        else
            b->setChecked(value == u"1");
        return;
    }
    QWidget* typed = c;
    if (auto* x = qobject_cast<QComboBox*>(c)) typed = x->lineEdit();
    if (reachable) {
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(typed, Qt::Key_Delete);
        typetext(typed, value);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(typed)) e->setText(value);
    if (auto* m = qobject_cast<QPlainTextEdit*>(c)) m->setPlainText(value);
}

} // namespace

// Each window keeps a control of each kind it has, hidden ones included, in the project: set in
// the window, saved, reset, loaded, and the window shows it again.
TEST(FunctionSettingsWindows, ControlsComeBackFromASavedProject)
{
    Fixture f;
    struct Case {
        const char* window;
        const char* control;
        const char16_t* value;
        bool resets; // false: the reset leaves it (the user's own setting)
    };
    const Case cases[] = {
        {"TForm39", "CheckBox2", u"1", true},
        {"TForm39", "Memo1", u"img\nbr", true},
        {"TForm49", "CheckBox1", u"0", true},
        {"TForm49", "Memo1", u" class=\"post\"", true},
        {"TForm24", "RadioButton2", u"1", true},
        {"TForm24", "Edit1", u"https://cdn.example/", true},
        {"TForm24", "CheckBox3", u"1", true},
        {"TForm24", "CheckBox5", u"0", true}, // hidden
        {"TForm24", "Edit3", u"~", true},
        {"TForm51", "CheckBox1", u"1", true},
        {"TForm51", "CheckBox2", u"0", true}, // hidden
        {"TForm51", "Edit2", u"+", true},
        {"TForm56", "Edit1", u"<br>", true},
        {"TForm56", "CheckBox2", u"0", true},
        {"TForm63", "ComboBox2", u"de", false},
        {"TForm61", "RichEdit1", u"цена|стоимость", true},
        {"TForm61", "CheckBox1", u"0", true},
        {"TForm61", "RadioButton2", u"1", true},
        {"TForm61", "CheckBox7", u"1", true},
        {"TForm67", "RichEdit1", u"купить*", true},
        {"TForm67", "ComboBox2", u"границы парсинга 3", true},
        {"TForm67", "RadioButton7", u"1", true},
        {"TForm67", "RadioButton10", u"1", true},
        {"TForm67", "Memo1", u"скидка", true},
        {"TForm67", "ComboBox8", u"повторяющиеся границы 2", true}, // the hidden third tab
        {"TForm67", "Memo2", u"x y", true},                         // also hidden
        {"TForm92", "Memo1", u"_", true},
    };
    const auto window = [&](const QString& name) -> QDialog& {
        if (name == u"TForm39") return f.windows.tform39();
        if (name == u"TForm49") return f.windows.tform49();
        if (name == u"TForm24") return f.windows.tform24();
        if (name == u"TForm51") return f.windows.tform51();
        if (name == u"TForm56") return f.windows.tform56();
        if (name == u"TForm63") return f.windows.tform63();
        if (name == u"TForm61") return f.windows.tform61();
        if (name == u"TForm67") return f.windows.tform67();
        return f.windows.tform92();
    };
    struct Seen {
        QWidget* control;
        QString before;
    };
    std::vector<Seen> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + "." + c.control);
        QDialog& w = window(QString::fromLatin1(c.window));
        EXPECT_EQ(w.objectName(), QString::fromLatin1(c.window));
        showwindow(w);
        QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control);
        const QString before = shown(control);
        ASSERT_NE(before, QString::fromUtf16(c.value));
        setcontrol(control, QString::fromUtf16(c.value));
        EXPECT_EQ(shown(control), QString::fromUtf16(c.value));
        seen.push_back({control, before});
    }
    const QString project = f.home.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(project::saveproj(f.store, project, *f.messages));
    f.session.resetproject();
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].window) + "." + cases[i].control);
        EXPECT_EQ(shown(seen[i].control),
                  cases[i].resets ? seen[i].before : QString::fromUtf16(cases[i].value));
    }
    ASSERT_TRUE(f.session.loadproject(project));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].window) + "." + cases[i].control);
        EXPECT_EQ(shown(seen[i].control), QString::fromUtf16(cases[i].value));
    }
}

TEST(FunctionSettingsWindows, CloseOnDoneAndEscAndSelectMemosWholeOnCtrlA)
{
    Fixture f;
    for (QDialog* w :
         {&f.windows.tform39(), &f.windows.tform49(), static_cast<QDialog*>(&f.windows.tform24()),
          &f.windows.tform51(), &f.windows.tform56(), &f.windows.tform63(),
          static_cast<QDialog*>(&f.windows.tform61()), static_cast<QDialog*>(&f.windows.tform67()),
          &f.windows.tform92()}) {
        SCOPED_TRACE(w->objectName().toStdString());
        showwindow(*w);
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        showwindow(*w);
        auto* done = w->findChild<QPushButton*>(QStringLiteral("Button1"));
        ASSERT_TRUE(done);
        EXPECT_EQ(done->text(), QStringLiteral("готово"));
        QTest::mouseClick(done, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
        showwindow(*w);
        for (QPlainTextEdit* memo : w->findChildren<QPlainTextEdit*>()) {
            if (!memo->isVisible()) continue;
            memo->setPlainText(QStringLiteral("one\ntwo"));
            memo->setFocus();
            QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("one\u2029two"));
        }
        w->close();
    }
    EXPECT_EQ(f.windows.tform63().windowTitle(), QStringLiteral(" Настройка переводчика"));
}

TEST(FunctionSettingsWindows, SearchReplaceShowsBoundaryNamesAndTicksTheSwitchOnClose)
{
    Fixture f;
    app::TForm61& w = f.windows.tform61();
    // A boundary renamed on the main window, "&" in the name shown as typed.
    f.store.setcaption(u"TForm1.CheckBox3", QStringLiteral("цены & скидки"));
    showwindow(w);
    EXPECT_EQ(w.ui->CheckBox4->text(), QStringLiteral("цены && скидки"));
    EXPECT_EQ(w.ui->CheckBox2->text(), QStringLiteral("границы парсинга 1"));
    EXPECT_EQ(w.ui->CheckBox21->text(), QStringLiteral("границы парсинга 20"));

    // "применять везде" disables the 20 boxes and keeps their states.
    f.store.setflag(u"TForm61.CheckBox5", true);
    clickbox(w.ui->RadioButton2);
    EXPECT_TRUE(w.ui->CheckBox5->isEnabled());
    clickbox(w.ui->CheckBox9);
    clickbox(w.ui->RadioButton1);
    for (int i = 2; i <= 21; ++i)
        EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(i))->isEnabled());
    EXPECT_TRUE(w.ui->CheckBox5->isChecked());
    EXPECT_TRUE(w.ui->CheckBox9->isChecked());
    EXPECT_TRUE(f.store.flag(u"TForm61.CheckBox9"));

    // "+{skip}", "+{sep}" and the separator item put their text at the caret over the
    // selection.
    w.ui->RichEdit1->setPlainText(QStringLiteral("abc"));
    QTextCursor cursor = w.ui->RichEdit1->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    w.ui->RichEdit1->setTextCursor(cursor);
    QTest::mouseClick(w.ui->Label3, Qt::LeftButton);
    EXPECT_EQ(w.ui->RichEdit1->toPlainText(), QStringLiteral("a{skip}c"));
    QTest::mouseClick(w.ui->Label6, Qt::LeftButton);
    EXPECT_EQ(w.ui->RichEdit1->toPlainText(), QStringLiteral("a{skip}{sep}c"));
    w.N1->trigger();
    EXPECT_EQ(w.ui->RichEdit1->toPlainText(), QStringLiteral("a{skip}{sep}|c"));
    EXPECT_EQ(w.N1->text(), QStringLiteral("вставить разделитель"));

    // Closing with rules switches search-and-replace on; with none it leaves the switch.
    w.ui->RichEdit1->setPlainText(QStringLiteral("old|new"));
    ASSERT_FALSE(f.store.flag(u"TForm1.CheckBox79"));
    QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
    EXPECT_TRUE(f.store.flag(u"TForm1.CheckBox79"));
    for (const bool on : {true, false}) {
        f.store.setflag(u"TForm1.CheckBox79", on);
        showwindow(w);
        w.ui->RichEdit1->clear();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(f.store.flag(u"TForm1.CheckBox79"), on);
    }
}

TEST(FunctionSettingsWindows, PictureOptionsEnableNameOptionsOnlyForNamesFromBoundaryOne)
{
    Fixture f;
    app::TForm24& w = f.windows.tform24();
    showwindow(w);
    const struct {
        bool keepnames, fromboundary;
        bool checkbox3, nameoptions;
    } cases[] = {
        {true, false, false, false},
        {true, true, false, false},
        {false, false, true, false},
        {false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepnames << c.fromboundary);
        // Both ways: a click on the box, and a change of the store (a project load).
        f.store.setflag(u"TForm24.CheckBox3", c.fromboundary);
        if (w.ui->CheckBox2->isChecked() != c.keepnames) clickbox(w.ui->CheckBox2);
        EXPECT_EQ(w.ui->CheckBox3->isEnabled(), c.checkbox3);
        for (QWidget* x :
             {static_cast<QWidget*>(w.ui->CheckBox4), static_cast<QWidget*>(w.ui->CheckBox5),
              static_cast<QWidget*>(w.ui->CheckBox6), static_cast<QWidget*>(w.ui->Edit3),
              static_cast<QWidget*>(w.ui->Edit4), static_cast<QWidget*>(w.ui->Label1),
              static_cast<QWidget*>(w.ui->Label2)})
            EXPECT_EQ(x->isEnabled(), c.nameoptions) << x->objectName().toStdString();
    }
    // The prefix can be read in its tool tip.
    w.ui->Edit1->selectAll();
    QTest::keyClicks(w.ui->Edit1, QStringLiteral("https://img.example/long/"));
    EXPECT_EQ(w.ui->Edit1->toolTip(), QStringLiteral("https://img.example/long/"));
    EXPECT_EQ(w.ui->Edit3->toolTip(),
              QStringLiteral("для отключения функции оставьте поле пустым"));
}

TEST(FunctionSettingsWindows, KeywordFiltersShowTwoTabsAndOpenTheWordCharacters)
{
    Fixture f;
    app::TForm67& w = f.windows.tform67();
    showwindow(w);
    EXPECT_EQ(w.ui->PageControl1->tabText(0), QStringLiteral("Фильтр 1"));
    EXPECT_EQ(w.ui->PageControl1->tabText(1), QStringLiteral("Фильтр 2"));
    EXPECT_TRUE(w.ui->PageControl1->isTabVisible(1));
    EXPECT_FALSE(w.ui->PageControl1->isTabVisible(2));
    for (int i = 1; i <= 9; ++i) {
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(i));
        ASSERT_TRUE(combo);
        EXPECT_TRUE(combo->isEditable());
        ASSERT_EQ(combo->count(), 28);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("отключено"));
        EXPECT_EQ(combo->itemText(3), QStringLiteral("границы парсинга 1"));
        EXPECT_EQ(combo->itemText(27), QStringLiteral("повторяющиеся границы 5"));
        EXPECT_EQ(combo->currentText(), QStringLiteral("отключено"));
    }
    QTest::mouseClick(w.ui->Image1, Qt::LeftButton);
    QDialog& words = f.windows.tform92();
    EXPECT_TRUE(words.isVisible());
    QTest::keyClick(&words, Qt::Key_Escape);
    EXPECT_FALSE(words.isVisible());
    w.ui->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(w.ui->Image2, Qt::LeftButton);
    EXPECT_TRUE(words.isVisible());
    words.close();
}

TEST(FolderWindows, CreatesAFolderInsideTheSelectedOneAndPutsTheChoiceIntoTheSaveFolder)
{
    Fixture f;
    const QString data = f.home.path() + QStringLiteral("data");
    ASSERT_TRUE(QDir().mkpath(data));
    app::TForm10& w = f.windows.tform10();
    showwindow(w);
    // With no folder chosen yet the home folder is selected.
    EXPECT_EQ(w.selectedpath(), QDir::homePath());
    ASSERT_TRUE(w.selectfolder(data));

    app::TForm11& prompt = w.prompt();
    QTest::mouseClick(w.ui->Button3, Qt::LeftButton);
    ASSERT_TRUE(prompt.isVisible());
    QTest::keyClicks(prompt.ui->Edit1, QStringLiteral("new"));
    QTest::keyClick(prompt.ui->Edit1, Qt::Key_Return);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/new")).isDir());
    EXPECT_EQ(w.selectedpath(), data + QStringLiteral("/new"));
    EXPECT_TRUE(f.messages->calls().empty());

    // Names that cannot be created inside the selected folder: one that is there already, a
    // path, and an empty name confirmed by the button.
    for (const QString& name : {QStringLiteral("new"), QStringLiteral("x/y"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(w.selectfolder(data));
        f.messages->clear();
        QTest::mouseClick(w.ui->Button3, Qt::LeftButton);
        prompt.ui->Edit1->setText(name);
        QTest::mouseClick(prompt.ui->Button1, Qt::LeftButton);
        EXPECT_TRUE(prompt.folder_prompt_confirmed);
        EXPECT_EQ(f.messages->texts(QStringLiteral("message")),
                  QStringList{QStringLiteral("Не удалось создать директорию!")});
        EXPECT_EQ(w.selectedpath(), data);
    }
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/x")));

    // "ok" puts the folder with a separator into the save-folder field; the next show selects
    // it again.
    ASSERT_TRUE(w.selectfolder(data + QStringLiteral("/new")));
    QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.store.text(u"TForm1.Edit7"), data + QStringLiteral("/new/"));
    EXPECT_EQ(w.lastfolder(), data + QStringLiteral("/new"));
    w.selectfolder(data);
    showwindow(w);
    EXPECT_EQ(w.selectedpath(), data + QStringLiteral("/new"));

    // "отмена" changes nothing; the refresh keeps the selection; the file manager opens the
    // selected folder.
    w.N1->trigger();
    EXPECT_EQ(w.selectedpath(), data + QStringLiteral("/new"));
    f.messages->clear();
    w.N2->trigger();
    EXPECT_EQ(f.messages->texts(QStringLiteral("shellopen")),
              QStringList{data + QStringLiteral("/new")});
    w.selectfolder(data);
    QTest::mouseClick(w.ui->Button2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.store.text(u"TForm1.Edit7"), data + QStringLiteral("/new/"));
}

TEST(FolderWindows, NamePromptAsksForANameAndForgetsItOnCancel)
{
    auto messages = std::make_shared<platform::FakeMessages>();
    app::TForm11 prompt(*messages);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral(" Введите имя папки"));
    showwindow(prompt);
    QTest::keyClick(prompt.ui->Edit1, Qt::Key_Return);
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_FALSE(prompt.folder_prompt_confirmed);
    EXPECT_EQ(messages->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Пожалуйста, введите имя новой папки!")});

    QTest::keyClicks(prompt.ui->Edit1, QStringLiteral("photos"));
    QTest::keyClick(prompt.ui->Edit1, Qt::Key_Return);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_TRUE(prompt.folder_prompt_confirmed);
    EXPECT_EQ(prompt.foldername(), QStringLiteral("photos"));

    // Shown again: the name is still there, the flag cleared until confirmed.
    showwindow(prompt);
    EXPECT_FALSE(prompt.folder_prompt_confirmed);
    EXPECT_EQ(prompt.ui->Edit1->text(), QStringLiteral("photos"));
    QTest::mouseClick(prompt.ui->Button2, Qt::LeftButton);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_FALSE(prompt.folder_prompt_confirmed);
    EXPECT_EQ(prompt.foldername(), QString());

    showwindow(prompt);
    QTest::keyClicks(prompt.ui->Edit1, QStringLiteral("x"));
    QTest::keyClick(&prompt, Qt::Key_Escape);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_FALSE(prompt.folder_prompt_confirmed);
    EXPECT_EQ(prompt.foldername(), QString());
}

TEST(SmallWindows, ProgressWindowStaysOnTopAndStopsOnTheButtonAndOnClosing)
{
    Fixture f;
    app::TForm65& w = f.windows.tform65();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Прогресс"));
    // "остановить", or the window closed in any way.
    const auto check = [&](const std::function<void()>& stop) {
        f.windows.progress_stop_flag = false;
        showwindow(w);
        w.setpercent(40);
        EXPECT_EQ(w.ui->Gauge1->value(), 40);
        stop();
        EXPECT_TRUE(f.windows.progress_stop_flag.load());
        w.close();
    };
    check([&] { QTest::mouseClick(w.ui->Button1, Qt::LeftButton); });
    for (const test::CloseWay way : test::closeways) {
        SCOPED_TRACE(test::closewayname(way));
        check([&] { test::closewindow(w, way); });
    }
}

TEST(LinkInputWindows, TypedLinksAreCountedAndTheNonEmptyOnesAdded)
{
    Fixture f;
    QSignalSpy changed(&f.windows, &FunctionWindows::linklistchanged);
    app::TForm3& w = f.windows.tform3();
    const struct {
        QStringList lines; // typed, Return between them
        int count;
    } cases[] = {
        {{QStringLiteral("http://a/1"), QStringLiteral("http://a/2"), QStringLiteral("http://a/3")},
         3},
        {{QStringLiteral("http://a/1"), QStringLiteral("http://a/2"), QStringLiteral("http://a/3"),
          QString()},
         4},
        {{QStringLiteral("http://a/1"), QString(), QStringLiteral(" http://a/2"),
          QStringLiteral("http://a/3")},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        f.links.setitems({QStringLiteral("old")});
        showwindow(w);
        EXPECT_EQ(w.ui->Label1->text(), QStringLiteral("ссылок к добавлению: 0"));
        for (int i = 0; i < c.lines.size(); ++i) {
            if (i) QTest::keyClick(w.ui->RichEdit1, Qt::Key_Return);
            QTest::keyClicks(w.ui->RichEdit1, c.lines[i]);
        }
        EXPECT_EQ(w.ui->Label1->text(),
                  QStringLiteral("ссылок к добавлению: ") + QString::number(c.count));
        const int before = int(changed.size());
        QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        QStringList expected{QStringLiteral("old")};
        for (const QString& l : c.lines)
            if (!l.isEmpty()) expected << l;
        EXPECT_EQ(f.links.items(), expected);
        EXPECT_EQ(changed.size(), before + 1);
    }
    // "закрыть" adds nothing; the memo is empty again at the next show.
    showwindow(w);
    QTest::keyClicks(w.ui->RichEdit1, QStringLiteral("http://b/"));
    QTest::mouseClick(w.ui->Button2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.links.count(), 4);
    showwindow(w);
    EXPECT_TRUE(w.ui->RichEdit1->toPlainText().isEmpty());
    w.close();
}

TEST(LinkInputWindows, DiskFilesAreFilteredByExactExtensionAndAddedInListOrder)
{
    Fixture f;
    const QString folder = f.home.path() + QStringLiteral("files");
    for (const char* name : {"a.txt", "b.TXT", "c.txt.bak", "d", "e.txt"})
        f.home.write(QStringLiteral("files/") + QLatin1String(name), "x");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.txt")));
    const auto path = [&](const char* name) -> QString {
        return folder + u'/' + QLatin1String(name);
    };

    EXPECT_EQ(app::listfolderfiles(folder, QStringLiteral("txt")),
              QStringList({path("a.txt"), path("e.txt")}));
    EXPECT_EQ(app::listfolderfiles(folder + u'/', QStringLiteral("d")), QStringList{path("d")});
    EXPECT_TRUE(app::listfolderfiles(folder + QStringLiteral("/missing"), QString()).isEmpty());

    QSignalSpy changed(&f.windows, &FunctionWindows::linklistchanged);
    app::TForm71& w = f.windows.tform71();
    showwindow(w);
    ASSERT_TRUE(w.selectfolder(folder));
    const QStringList all = {path("a.txt"), path("b.TXT"), path("c.txt.bak"), path("d"),
                             path("e.txt")};
    EXPECT_EQ(diskfiles(w), all);
    QTest::keyClicks(w.ui->Edit1, QStringLiteral("txt"));
    EXPECT_EQ(diskfiles(w), all);
    QTest::keyClick(w.ui->Edit1, Qt::Key_Return);
    EXPECT_EQ(diskfiles(w), QStringList({path("a.txt"), path("e.txt")}));
    w.ui->Edit1->clear();
    QTest::keyClick(w.ui->Edit1, Qt::Key_Return);
    ASSERT_EQ(diskfiles(w), all);

    // Two of five selected (the later one first): those two, in list order; none or every
    // one: all five.
    f.links.setitems({QStringLiteral("first")});
    for (const int row : {3, 1}) {
        const QRect at = w.ui->ListBox1->visualRect(w.ui->ListBox1->model()->index(row, 0));
        QTest::mouseClick(w.ui->ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          at.center());
    }
    QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(f.links.items(), QStringList({QStringLiteral("first"), path("b.TXT"), path("d")}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(changed.size(), 1);
    for (QAction* select : {w.N1, w.N2}) {
        select->trigger();
        f.links.clear();
        QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
        EXPECT_EQ(f.links.items(), all) << select->text().toStdString();
    }
    EXPECT_EQ(w.N2->text(), QStringLiteral("выделить все"));
    EXPECT_EQ(w.N1->text(), QStringLiteral("сбросить выделение"));

    const int before = int(changed.size());
    QTest::mouseClick(w.ui->Button2, Qt::LeftButton);
    EXPECT_EQ(f.links.count(), 0);
    EXPECT_EQ(changed.size(), before + 1);
    w.close();
}

// Files made in shuffled order are listed in name order, as the Windows file system gives a
// folder, and go into the link list so; the subfolders' files are not listed.
TEST(LinkInputWindows, DiskFilesOfAShuffledFolderAreListedInNameOrder)
{
    Fixture f;
    TempDir shuffled;
    const QStringList inorder = test::makeshuffledfolder(shuffled, QStringLiteral(".htm"));
    const QString folder = QDir(shuffled.path()).path();
    QStringList paths;
    for (const QString& name : test::toplevel(inorder)) paths << folder + u'/' + name;
    EXPECT_EQ(app::listfolderfiles(folder, QStringLiteral("htm")), paths);

    app::TForm71& w = f.windows.tform71();
    showwindow(w);
    ASSERT_TRUE(w.selectfolder(folder));
    EXPECT_EQ(diskfiles(w), paths);
    f.links.clear();
    QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
    EXPECT_EQ(f.links.items(), paths);
    w.close();
}

// What the user does while the disk files window reads the folder chosen first (held as its
// read begins), and what the window lists afterwards.
struct WhileReading {
    const char* name;
    std::function<void(app::TForm71& w, const QString& first, const QString& second)> act;
    // The files listed once the held read has gone on and ended (of the folder "first" or
    // "second"), and the note under the list.
    QStringList files;
    QString note;
};

// A folder is read on a thread of the window's: meanwhile the list is empty, the label says the
// folder is being read and "добавить" adds nothing. Another folder chosen, the filter entered
// again, the folder removed, the window closed or gone: the read held is dropped, and what it
// found never comes into the list, even when it ends after the read that replaced it.
TEST(LinkInputWindows, DiskFilesWhileAFolderIsReadNothingIsAddedAndADroppedReadNeverComes)
{
    Fixture f;
    const QString first = QDir::cleanPath(f.home.path() + QStringLiteral("first"));
    const QString second = QDir::cleanPath(f.home.path() + QStringLiteral("second"));
    const QString gone = widgets::foldergonenote + QStringLiteral(": ") + first;
    const WhileReading cases[] = {
        {"another folder",
         [](app::TForm71& w, const QString&, const QString& second) {
             ASSERT_TRUE(w.ui->stw->choosefolder(second));
         },
         {QStringLiteral("second/c.htm")},
         {}},
        {"the filter entered again",
         [](app::TForm71& w, const QString&, const QString&) {
             QTest::keyClicks(w.ui->Edit1, QStringLiteral("htm"));
             QTest::keyClick(w.ui->Edit1, Qt::Key_Return);
         },
         {QStringLiteral("first/a.htm")},
         {}},
        {"the folder removed",
         [gone](app::TForm71& w, const QString& first, const QString&) {
             ASSERT_TRUE(QDir(first).removeRecursively());
             EXPECT_TRUE(waituntil([&] { return w.ui->Label2->text() == gone; }));
         },
         {},
         gone},
        {"the window closed",
         [](app::TForm71& w, const QString&, const QString&) { w.close(); },
         {},
         {}},
        {"the window gone", nullptr, {}, {}},
    };
    for (const WhileReading& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(first).removeRecursively();
        QDir(second).removeRecursively();
        f.home.write(QStringLiteral("first/a.htm"), "a");
        f.home.write(QStringLiteral("first/b.txt"), "b");
        f.home.write(QStringLiteral("second/c.htm"), "c");
        f.links.setitems({QStringLiteral("before")});
        f.messages->clear();
        auto w = std::make_unique<app::TForm71>(f.store, *f.messages, f.home.path());
        showwindow(*w);
        diskfiles(*w); // what the show lists
        test::StartHold held(test::StartHold::OnStop::stay);
        w->listingstart = held.hook();
        ASSERT_TRUE(w->ui->stw->choosefolder(first));
        ASSERT_TRUE(waituntil([&] { return held.entered(); }));
        EXPECT_TRUE(w->listing());
        EXPECT_EQ(w->ui->Label2->text(), QStringLiteral("папка читается…"));
        EXPECT_TRUE(diskrows(*w).isEmpty());
        EXPECT_FALSE(w->ui->Button1->isEnabled());
        w->Button1Click();
        EXPECT_EQ(f.links.items(), QStringList{QStringLiteral("before")});

        if (c.act)
            c.act(*w, first, second);
        else
            w.reset();
        QStringList expected;
        for (const QString& file : c.files) expected << f.home.path() + file;
        // The read that replaced it is not held: its files come while the first is held.
        if (w) {
            EXPECT_EQ(diskfiles(*w), expected);
        }
        held.release();
        if (w) w->listingstart = nullptr;
        ASSERT_TRUE(waituntil([&] { return held.threadsended(); }));
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(held.sawstop()) << "the read held was not dropped";
        if (!w) {
            EXPECT_EQ(f.links.items(), QStringList{QStringLiteral("before")});
            continue;
        }
        EXPECT_FALSE(w->listing());
        EXPECT_EQ(diskrows(*w), expected);
        EXPECT_EQ(w->ui->Label2->text(), c.note);
        EXPECT_TRUE(w->ui->Button1->isEnabled());
        if (!w->isVisible()) {
            // Shown again, it reads the folder anew.
            showwindow(*w);
            expected = {f.home.path() + QStringLiteral("first/a.htm"),
                        f.home.path() + QStringLiteral("first/b.txt")};
            EXPECT_EQ(diskfiles(*w), expected);
        }
        QTest::mouseClick(w->ui->Button1, Qt::LeftButton);
        EXPECT_EQ(f.links.items(), QStringList{QStringLiteral("before")} + expected);
        if (c.note == gone) {
            EXPECT_EQ(f.messages->texts(QStringLiteral("message")),
                      QStringList{QStringLiteral("Выбранной папки больше нет на диске!\n\r"
                                                 "Пожалуйста, выберите другую папку.")});
        }
    }
}

// The ban notice's countdown by ticks: with a delay of 3 the third tick starts the run; closing
// cancels; a delay that is no positive number shows no countdown.
TEST(BanNotice, CountsDownAndStartsOrIsCancelled)
{
    Fixture f;
    int starts = 0;
    f.windows.setstartcommand([&] { ++starts; });
    app::TForm72& w = f.windows.tform72();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Оповещение"));

    f.store.settext(u"TForm1.Edit114", QStringLiteral("3"));
    emit f.session.bannotice();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(w.ui->Label3->isVisible());
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_EQ(w.ui->Label3->text(),
              QStringLiteral("процесс парсинга будет возобновлен через 3 секунд"));
    w.Timer1Timer();
    w.Timer1Timer();
    EXPECT_EQ(w.ui->Label3->text(),
              QStringLiteral("процесс парсинга будет возобновлен через 1 секунд"));
    EXPECT_EQ(starts, 0);
    w.Timer1Timer();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer1.isActive());

    // Closed during the count, by its button or by the program's close-down: nothing restarts.
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "the program's close-down" : "the button");
        emit f.session.bannotice();
        w.Timer1Timer();
        if (program)
            test::closewindow(w, test::CloseWay::program);
        else
            QTest::mouseClick(w.ui->Button1, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.Timer1.isActive());
        for (int i = 0; i < 3; ++i) w.Timer1Timer();
        EXPECT_EQ(starts, 1);
    }

    for (const char* delay : {"abc", "0", "-2", ""}) {
        SCOPED_TRACE(delay);
        f.store.settext(u"TForm1.Edit114", QString::fromLatin1(delay));
        emit f.session.bannotice();
        ASSERT_TRUE(w.isVisible());
        EXPECT_FALSE(w.ui->Label3->isVisible());
        EXPECT_FALSE(w.Timer1.isActive());
        for (int i = 0; i < 3; ++i) w.Timer1Timer();
        EXPECT_TRUE(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(starts, 1);
}

// Through a real run: a page fails with the ban option on, the run ends and the notice counts
// down; its restart fetches the link put back, which the server now answers. A notice closed
// during the count restarts nothing.
TEST(BanNotice, RestartsTheRunThatStoppedOnAFailedPage)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "closed during the count" : "counted down");
        Fixture f;
        LoopbackServer server;
        f.windows.setstartcommand([&] { f.session.engine().websnew(); });
        f.store.setflag(u"TForm1.CheckBox94", true);
        f.store.settext(u"TForm1.Edit114", QStringLiteral("3"));
        f.store.settext(u"TForm1.Edit7", f.home.path() + QStringLiteral("out"));
        // One worker: the link put back is not taken again before the run stops.
        f.store.settext(u"TForm1.Edit35", QStringLiteral("1"));
        const QString page = server.url(QStringLiteral("/page"));
        f.links.setitems({page});
        int starts = 0;
        int ends = 0;
        QObject::connect(&f.session, &Session::runstarted, [&] { ++starts; });
        QObject::connect(&f.session, &Session::runfinished, [&] { ++ends; });

        ASSERT_TRUE(f.session.engine().websnew());
        app::TForm72& w = f.windows.tform72();
        ASSERT_TRUE(waituntil([&] { return ends == 1; }));
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(w.countdown(), 3);
        EXPECT_EQ(f.links.items(), QStringList{page});
        ASSERT_TRUE(waituntil([&] { return f.session.canstartrun(); }));

        server.route("/page", Route::text("<html><body><p>now here</p></body></html>"));
        const qsizetype failed = server.requests().size();
        EXPECT_GE(failed, 1);
        w.Timer1Timer();
        w.Timer1Timer();
        if (cancel) w.close();
        w.Timer1Timer();
        if (cancel) {
            // A restart would have begun within the last tick: the start is reported at once.
            EXPECT_EQ(starts, 1);
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(server.settledrequests().size(), failed);
            EXPECT_EQ(f.links.items(), QStringList{page});
            continue;
        }
        ASSERT_TRUE(waituntil([&] { return ends == 2; }));
        EXPECT_EQ(starts, 2);
        EXPECT_EQ(server.requests().size(), failed + 1);
        EXPECT_TRUE(f.links.items().isEmpty());
        EXPECT_FALSE(w.isVisible());
        ASSERT_TRUE(waituntil([&] { return f.session.canstartrun(); }));
    }
}

// A restart while a worker of the last run is still alive is refused like any start.
TEST(BanNotice, RefusesToStartWhileARunIsGoing)
{
    Fixture f;
    LoopbackServer server;
    // The page is held: the run's worker waits for it until the stop below.
    test::HeldAnswers held;
    Route slow = Route::text("x");
    slow.before = held.hook();
    server.route("/slow", slow);
    int starts = 0;
    f.windows.setstartcommand([&] { ++starts; });
    f.store.settext(u"TForm1.Edit7", f.home.path() + QStringLiteral("out"));
    f.store.settext(u"TForm1.Edit114", QStringLiteral("1"));
    f.links.setitems({server.url(QStringLiteral("/slow"))});
    ASSERT_TRUE(f.session.engine().websnew());
    emit f.session.bannotice();
    f.windows.tform72().Timer1Timer();
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(f.windows.tform72().isVisible());
    f.session.engine().stop();
    ASSERT_TRUE(waituntil([&] { return f.session.canstartrun(); }));
}

TEST(SmallWindows, InformationAndAboutBoxesAndAnEmptyLanguageTable)
{
    Fixture f;
    EXPECT_FALSE(f.windows.localisation().hasentries());
    EXPECT_TRUE(f.windows.localisation().language_strings.isEmpty());
    EXPECT_EQ(getlanguagecode(), QStringLiteral("RU"));
    // With the empty table windows keep their built-in texts.
    app::TForm24& pictures = f.windows.tform24();
    showwindow(pictures);
    EXPECT_EQ(pictures.windowTitle(),
              QStringLiteral(" Дополнительные параметры загрузки изображений"));
    EXPECT_EQ(pictures.ui->CheckBox2->text(), QStringLiteral("не переименовывать изображения"));
    pictures.close();

    app::TForm36& about = f.windows.tform36();
    showwindow(about);
    EXPECT_EQ(about.windowTitle(), QStringLiteral(" О программе"));
    QStringList texts;
    for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Полная совместимость: Linux")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Версия продукта: 2.79")));
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());

    app::TForm6& info = f.windows.tform6();
    showwindow(info);
    EXPECT_EQ(info.windowTitle(), QStringLiteral(" Информация о встроенном синонимайзере"));
    QTest::mouseClick(info.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(info.isVisible());
}

// The help labels of the search-and-replace window and the synonymizer note's link show only
// where the build gives the maker's address, and open it.
TEST(SmallWindows, MakerPagesShowOnlyWithTheirAddresses)
{
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "addresses set" : "addresses empty");
        widgets::resetmakeraddresses();
        if (configured) {
            widgets::setmakeraddress(widgets::MakerAddress::HelpRegularExpressions,
                                     QStringLiteral("https://maker.example/re"));
            widgets::setmakeraddress(widgets::MakerAddress::HelpSkipMacro,
                                     QStringLiteral("https://maker.example/skip"));
            widgets::setmakeraddress(widgets::MakerAddress::Site,
                                     QStringLiteral("https://maker.example/"));
        } else {
            for (auto a : {widgets::MakerAddress::HelpRegularExpressions,
                           widgets::MakerAddress::HelpSkipMacro, widgets::MakerAddress::Site})
                widgets::setmakeraddress(a, QString());
        }
        Fixture f;
        app::TForm61& rules = f.windows.tform61();
        showwindow(rules);
        auto* re = rules.findChild<QToolButton*>(QStringLiteral("Label2"));
        auto* skip = rules.findChild<QToolButton*>(QStringLiteral("Label5"));
        app::TForm6& info = f.windows.tform6();
        showwindow(info);
        auto* site = info.findChild<QToolButton*>(QStringLiteral("Label4"));
        EXPECT_EQ(re->isVisible(), configured);
        EXPECT_EQ(skip->isVisible(), configured);
        EXPECT_EQ(site->isVisible(), configured);
        if (configured) {
            QTest::mouseClick(re, Qt::LeftButton);
            QTest::mouseClick(skip, Qt::LeftButton);
            QTest::mouseClick(site, Qt::LeftButton);
            EXPECT_EQ(f.messages->texts(QStringLiteral("shellopen")),
                      QStringList({QStringLiteral("https://maker.example/re"),
                                   QStringLiteral("https://maker.example/skip"),
                                   QStringLiteral("https://maker.example/")}));
        }
    }
    widgets::resetmakeraddresses();
}
