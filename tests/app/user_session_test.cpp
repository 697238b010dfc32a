// A whole first session of a new user, only through the windows' own controls and keys: links
// pasted into the link input window, two boundaries marked in the boundary editor (and the
// other pages looked at there), a template put together from the template editor's catalogue,
// a preview, a run started from the toolbar over three loopback pages in different encodings
// and line ends, the documents on disk and the report window, the project saved with Ctrl+S and
// opened again from the File menu, and the program started again over its auto-project.

#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/report_window.h"
#include "app/session.h"
#include "main_window_fixture.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/preview_window.h"
#include "setup/template_editor.h"
#include "support/fake_messages.h"
#include "support/key_typing.h"
#include "support/loopback_server.h"
#include "support/text_selection.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_boundary_editor_window.h"
#include "ui_preview_window.h"
#include "ui_template_editor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace hv;
using hv::test::dragselect;
using hv::test::typetext;
using hv::test::waituntil;

namespace {

class UserSession : public hv::test::MainWindowFixture {
protected:
    template <typename T> T* child(QWidget* in, const char* name)
    {
        T* c = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    template <typename T> T* child(const char* name) { return child<T>(form.get(), name); }

    // Replaces a line field's text as a user does: into the field, select all, type.
    static void typeinto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typetext(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A toolbar's button for an action, clicked with the mouse.
    void clicktool(const char* action)
    {
        auto* bar = child<QToolBar>("ToolBar1");
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(child<QAction>(action)));
        ASSERT_TRUE(button) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A File menu item, chosen from the menu bar's menu.
    QAction* filemenuitem(const char* name)
    {
        for (QAction* top : form->menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (a->objectName() == QString::fromLatin1(name)) return a;
        ADD_FAILURE() << name;
        return nullptr;
    }
};

// The wanted piece of each page: two lines of Russian text inside <div class="post">.
const QString piece1 = QStringLiteral("Первая статья.\nВторая её строка — с тире.");
const QString piece2 = QStringLiteral("Статья в кодировке windows-1251.\nЁлка и ёж.");
const QString piece3 = QStringLiteral("Третья, с меткой порядка байтов.\nКонец.");

QString page(const QString& title, const QString& piece)
{
    return QStringLiteral("<html>\n<head><title>") + title +
           QStringLiteral("</title></head>\n<body>\n<div class=\"menu\">Меню</div>\n"
                          "<div class=\"post\">\n") +
           piece + QStringLiteral("\n</div>\n<div class=\"foot\">подвал</div>\n</body>\n</html>\n");
}

TEST_F(UserSession, LinksBoundariesTemplatePreviewRunReportProjectAndRestart)
{
    // Three pages: UTF-8 with LF, Windows-1251 with CR LF, UTF-8 with a byte-order mark and CR.
    test::LoopbackServer server;
    server.route("/one", test::Route::text(page(QStringLiteral("Один"), piece1).toUtf8()));
    QString two = page(QStringLiteral("Два"), piece2);
    two.replace(u'\n', QStringLiteral("\r\n"));
    server.route("/two", test::Route::text(encode1251(two), "text/html; charset=windows-1251"));
    QString three = page(QStringLiteral("Три"), piece3);
    three.replace(u'\n', u'\r');
    // The third address names its page in Russian, as many sites do; it goes out percent-encoded.
    server.route("/%D1%82%D1%80%D0%B8", test::Route::text("\xEF\xBB\xBF" + three.toUtf8()));
    const QStringList links = {server.url(QStringLiteral("/one")),
                               server.url(QStringLiteral("/two")),
                               server.url(QStringLiteral("/три"))};
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // 1. "добавить ссылки для парсинга" on the toolbar, "ввести" from its menu; the links
    // pasted from the clipboard with Ctrl+V, "ok".
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("N6")) a->trigger();
        menu->close();
    });
    clicktool("ToolButton1");
    QWidget* input = QApplication::activeModalWidget();
    ASSERT_TRUE(input);
    ASSERT_EQ(input->objectName(), QStringLiteral("TForm3"));
    auto* memo = child<QPlainTextEdit>(input, "RichEdit1");
    QApplication::clipboard()->setText(links.join(u'\n') + u'\n');
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(child<QLabel>(input, "Label1")->text(), QStringLiteral("ссылок к добавлению: 4"));
    QTest::mouseClick(child<QPushButton>(input, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(input->isVisible());
    auto* list = child<QListView>("ListBox1");
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(store().list(u"TForm1.ListBox1")->items(), links);
    EXPECT_EQ(form->statuspanel(0), QStringLiteral(" элементов к обработке 3"));

    // 2. The first link selected with the mouse; the boundaries tab from the toolbar; "..." of
    // boundary 1 opens the editor on that page.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(form->currentlink(), 0);
    clicktool("ToolButton36");
    EXPECT_EQ(child<QTabWidget>("PageControl1")->currentIndex(), 2);
    setup::TForm5& editor = form->boundaryeditor();
    Ui::TForm5& eui = *editor.ui;
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        QTest::mouseClick(child<QPushButton>("Button10"), Qt::LeftButton);
        ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    }
    ASSERT_TRUE(editor.isVisible());
    const QString code = eui.RichEdit1->toPlainText();
    ASSERT_TRUE(code.contains(piece1)) << code.toStdString();

    // The start: the div's tag and its line break; the end: the line break and "</div>" after
    // the piece.
    const QString startmark = QStringLiteral("<div class=\"post\">\n");
    const int start = int(code.indexOf(startmark));
    ASSERT_GE(start, 0);
    dragselect(eui.RichEdit1, start, start + int(startmark.size()));
    QTest::mouseClick(eui.Button1, Qt::LeftButton);
    EXPECT_EQ(eui.Edit1->text(), QStringLiteral("<div class=\"post\">{br}"));
    EXPECT_EQ(eui.Edit3->text(), QStringLiteral("0"));
    const int end = int(code.indexOf(QStringLiteral("\n</div>"), start + startmark.size()));
    ASSERT_GE(end, 0);
    dragselect(eui.RichEdit1, end, end + 7);
    QTest::mouseClick(eui.Button2, Qt::LeftButton);
    EXPECT_EQ(eui.Edit2->text(), QStringLiteral("{br}</div>"));
    // "</div>" of the menu div lies before the start and is not counted.
    EXPECT_EQ(eui.Edit5->text(), QStringLiteral("0"));
    // The name field takes the focus with the default name turned into "(1) ".
    EXPECT_EQ(QApplication::focusWidget(), eui.Edit7);
    EXPECT_EQ(eui.Edit7->text(), QStringLiteral("(1) "));
    typetext(eui.Edit7, QStringLiteral("Текст"));
    // The other two pages, chosen with a double click in the editor's links list, show their
    // text decoded and the markers found again: red the start, fuchsia the end.
    for (int row : {2, 1}) {
        SCOPED_TRACE(row);
        QListWidgetItem* item = eui.ListBox1->item(row);
        ASSERT_TRUE(item);
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        const QPoint at = eui.ListBox1->visualItemRect(item).center();
        QTest::mouseClick(eui.ListBox1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(eui.ListBox1->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
        const QString other = eui.RichEdit1->toPlainText();
        EXPECT_TRUE(other.contains((row == 1 ? piece2 : piece3))) << other.toStdString();
        const int from = int(other.indexOf(startmark));
        const int to = int(other.indexOf(QStringLiteral("\n</div>"), from));
        QList<QPair<int, int>> red, fuchsia;
        for (const QTextEdit::ExtraSelection& x : eui.RichEdit1->extraSelections()) {
            const QPair<int, int> span(x.cursor.selectionStart(), x.cursor.selectionEnd());
            if (x.format.foreground().color() == QColor(0xFF, 0, 0)) red << span;
            if (x.format.foreground().color() == QColor(0xFF, 0, 0xFF)) fuchsia << span;
        }
        EXPECT_EQ(red, (QList<QPair<int, int>>{{from, from + int(startmark.size())}}));
        EXPECT_EQ(fuchsia, (QList<QPair<int, int>>{{to, to + 7}}));
        EXPECT_EQ(form->currentlink(), row);
    }
    // "задать и перейти к следующей" keeps boundary 1 and turns to boundary 2, marked on the
    // page now shown: the footer's text.
    QTest::mouseClick(eui.Button12, Qt::LeftButton);
    EXPECT_EQ(eui.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(eui.Edit1->text(), QString());
    EXPECT_EQ(eui.Edit7->text(), QStringLiteral("границы парсинга 2"));
    EXPECT_EQ(child<QCheckBox>("CheckBox11")->text(), QStringLiteral("(1) Текст"));
    EXPECT_EQ(child<QLineEdit>("Edit5")->text(), QStringLiteral("<div class=\"post\">{br}"));
    const QString code2 = eui.RichEdit1->toPlainText();
    const QString footmark = QStringLiteral("<div class=\"foot\">");
    const int foot = int(code2.indexOf(footmark));
    ASSERT_GE(foot, 0);
    // This time with the keys: F1 sets the start, F2 the end.
    dragselect(eui.RichEdit1, foot, foot + int(footmark.size()));
    QTest::keyClick(eui.RichEdit1, Qt::Key_F1);
    EXPECT_EQ(eui.Edit1->text(), footmark);
    const int footend = int(code2.indexOf(QStringLiteral("</div>"), foot + footmark.size()));
    dragselect(eui.RichEdit1, footend, footend + 6);
    QTest::keyClick(eui.RichEdit1, Qt::Key_F2);
    EXPECT_EQ(eui.Edit5->text(), QStringLiteral("0"));
    EXPECT_EQ(eui.Edit7->text(), QStringLiteral("(2) "));
    typetext(eui.Edit7, QStringLiteral("Подвал"));
    EXPECT_EQ(eui.ComboBox1->currentText(), QStringLiteral("(2) Подвал"));
    QTest::mouseClick(eui.Button3, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(child<QCheckBox>("CheckBox11")->text(), QStringLiteral("(1) Текст"));
    EXPECT_TRUE(child<QCheckBox>("CheckBox11")->isChecked());
    EXPECT_EQ(child<QLineEdit>("Edit5")->text(), QStringLiteral("<div class=\"post\">{br}"));
    EXPECT_EQ(child<QLineEdit>("Edit6")->text(), QStringLiteral("{br}</div>"));
    EXPECT_TRUE(store().buttonchecked(u"TForm1.RadioButton1"));
    EXPECT_EQ(child<QCheckBox>("CheckBox16")->text(), QStringLiteral("(2) Подвал"));
    EXPECT_TRUE(child<QCheckBox>("CheckBox16")->isChecked());
    EXPECT_EQ(child<QLineEdit>("Edit27")->text(), QStringLiteral("<div class=\"foot\">"));
    EXPECT_EQ(child<QLineEdit>("Edit29")->text(), QStringLiteral("</div>"));

    // 3. The template editor from the toolbar: the title and the boundary, then Esc.
    clicktool("ToolButton35");
    setup::TForm46& templates = form->templateeditor();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&templates));
    auto* templatetext = templates.ui->SynEdit1;
    // The catalogue names boundary 1 as the user did; Ctrl+N empties the template after asking.
    QTreeWidgetItem* leaf = templates.ui->TW_46_1->topLevelItem(0)->child(0);
    EXPECT_EQ(leaf->text(0), QStringLiteral("(1) Текст"));
    templatetext->setFocus(Qt::MouseFocusReason);
    fake->answeryes();
    QTest::keyClick(templatetext, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(templatetext->toPlainText(), QString());
    // A double click on the leaf puts the boundary's macro in; Ctrl+2 and "<HV_HEADER!>" put
    // the title before it, after asking.
    auto* tree = templates.ui->TW_46_1;
    tree->scrollToItem(leaf);
    const QPoint leafat = tree->visualItemRect(leaf).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, leafat);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, leafat);
    EXPECT_EQ(templatetext->toPlainText(), QStringLiteral("<HV_GRAN_1!>"));
    QTreeWidgetItem* leaf2 = tree->topLevelItem(0)->child(1);
    EXPECT_EQ(leaf2->text(0), QStringLiteral("(2) Подвал"));
    QTest::keyClick(templatetext, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(templatetext, Qt::Key_Return);
    const QPoint leaf2at = tree->visualItemRect(leaf2).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, leaf2at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, leaf2at);
    EXPECT_EQ(templatetext->toPlainText(), QStringLiteral("<HV_GRAN_1!>\n<HV_GRAN_2!>"));
    QTest::keyClick(templatetext, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(templatetext, Qt::Key_Return);
    QTest::keyClick(templatetext, Qt::Key_Up);
    fake->answeryes();
    QTest::keyClick(templatetext, Qt::Key_2, Qt::ControlModifier);
    auto* extras = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(extras);
    for (QAction* a : extras->actions())
        if (a->text() == QStringLiteral("<HV_HEADER!>")) a->trigger();
    extras->close();
    EXPECT_EQ(templatetext->toPlainText(),
              QStringLiteral("<HV_HEADER!>\n<HV_GRAN_1!>\n<HV_GRAN_2!>"));
    QTest::keyClick(templatetext, Qt::Key_Escape);
    EXPECT_FALSE(templates.isVisible());
    EXPECT_TRUE(store().flag(u"TForm1.CheckBox35"));
    EXPECT_EQ(store().text(u"TForm46.SynEdit1"),
              QStringLiteral("<HV_HEADER!>\r\n<HV_GRAN_1!>\r\n<HV_GRAN_2!>"));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty())
        << fake->texts(QStringLiteral("message")).join(u'|').toStdString();

    // The preview of the first link from the toolbar: the preview window opens on the document;
    // its text page shows the piece. Esc closes it; the link stays in the list.
    const auto form42 = app::makepreviewwindow(*session, *form);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    clicktool("ToolButton7");
    ASSERT_TRUE(waituntil([&] { return form42->isVisible() && session->canstartrun(); },
                          hv::test::kExpectMs));
    EXPECT_EQ(form42->preview_result_code(), 0);
    QTabBar* previewtabs = form42->ui->PageControl1->tabBar();
    QTest::mouseClick(previewtabs, Qt::LeftButton, {}, previewtabs->tabRect(1).center());
    EXPECT_TRUE(form42->ui->RichEdit1->toPlainText().remove(u'\r').contains(piece1))
        << form42->ui->RichEdit1->toPlainText().toStdString();
    QTest::keyClick(form42.get(), Qt::Key_Escape);
    EXPECT_FALSE(form42->isVisible());
    EXPECT_EQ(store().list(u"TForm1.ListBox1")->items(), links);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // 4. The content tab: keep the title, the save folder and three threads; start.
    auto* pages = child<QTabWidget>("PageControl1");
    // Back on the main window (offscreen, no window manager hands the activation back).
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(pages->currentIndex(), 0);
    QTest::mouseClick(child<QCheckBox>("CheckBox12"), Qt::LeftButton);
    EXPECT_TRUE(store().flag(u"TForm1.CheckBox12"));
    // The thread count left with Return; the folder typed last, and the toolbar's button
    // pressed straight after (a toolbar button takes no focus, so the field is never left).
    typeinto(child<QLineEdit>("Edit35"), QStringLiteral("3"));
    EXPECT_EQ(store().text(u"TForm1.Edit35"), QStringLiteral("3"));
    const QString out = home.path() + QStringLiteral("готовые статьи");
    auto* folderfield = child<QLineEdit>("Edit7");
    folderfield->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(folderfield, Qt::Key_A, Qt::ControlModifier);
    typetext(folderfield, out);
    EXPECT_EQ(store().text(u"TForm1.Edit7"), out);

    clicktool("ToolButton2");
    ASSERT_TRUE(waituntil(
        [&] { return session->canstartrun() && form->report().model().lines().size() == 3; },
        10000));
    EXPECT_EQ(store().list(u"TForm1.ListBox1")->count(), 0);
    EXPECT_EQ(form->statuspanel(0), QStringLiteral(" элементов к обработке 0"));

    // 5. The documents: each piece cut exactly, with CR LF line ends, in Windows-1251, after
    // its title in the default title tags; one report line per address naming the saved file.
    struct Expected {
        QString link, title, piece;
    };
    const Expected expected[] = {{links[0], QStringLiteral("Один"), piece1},
                                 {links[1], QStringLiteral("Два"), piece2},
                                 {links[2], QStringLiteral("Три"), piece3}};
    form->report().flush();
    const QStringList lines = form->report().model().lines();
    QStringList saved;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.link.toStdString());
        QString line;
        for (const QString& l : lines)
            if (l.startsWith(e.link + QStringLiteral("{1}"))) line = l;
        ASSERT_FALSE(line.isEmpty()) << lines.join(u'\n').toStdString();
        const QString file =
            line.section(QStringLiteral("{1}"), 1).section(QStringLiteral("{2}"), 0, 0);
        EXPECT_TRUE(file.startsWith(out + u'/')) << file.toStdString();
        saved << file;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QString piece = e.piece;
        piece.replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_EQ(f.readAll(),
                  encode1251(QStringLiteral("<h1>") + e.title + QStringLiteral("</h1>\r\n") +
                             piece + QStringLiteral("\r\nподвал\r\n")));
    }
    saved.removeDuplicates();
    EXPECT_EQ(saved.size(), 3);

    // The report window from the Service menu shows the three lines.
    QAction* reportitem = nullptr;
    for (QAction* top : form->menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (a->objectName() == QStringLiteral("N41")) reportitem = a;
    ASSERT_TRUE(reportitem);
    reportitem->trigger();
    EXPECT_TRUE(form->report().isVisible());
    auto* table = form->report().findChild<QTableView*>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(form->report().statustext(), QStringLiteral(" сохранено: 3"));
    // A right click on a line and "открыть файл на диске" open that line's document.
    const QRect row0 = table->visualRect(table->model()->index(0, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row0.center());
    emit table->customContextMenuRequested(row0.center());
    auto* reportmenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(reportmenu);
    for (QAction* a : reportmenu->actions())
        if (a->text() == QStringLiteral("открыть файл на диске")) a->trigger();
    reportmenu->close();
    const QString firstline = form->report().model().lines().first();
    ASSERT_EQ(fake->texts(QStringLiteral("shellopen")).size(), 1);
    EXPECT_TRUE(firstline.contains(QStringLiteral("{1}") +
                                   fake->texts(QStringLiteral("shellopen")).first() +
                                   QStringLiteral("{2}")))
        << firstline.toStdString();

    // 6. Ctrl+S on the untitled project asks for a file and saves it; "создать новый проект"
    // clears the boundary; "загрузить проект" brings boundary and template back.
    const QString project = home.path() + QStringLiteral("мой проект.hvp");
    fake->answerfile(project);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(project));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + project + u')');
    // Ctrl+S again writes to that file at once and says so.
    QFile::remove(project);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(project));
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("сохранено: ") + project});
    EXPECT_EQ(fake->texts(QStringLiteral("save")).size(), 1);

    fake->answeryes();
    filemenuitem("N67")->trigger();
    EXPECT_EQ(child<QLineEdit>("Edit5")->text(), QString());
    EXPECT_EQ(child<QCheckBox>("CheckBox11")->text(), QStringLiteral("границы парсинга 1"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (безымянный.hvp)"));

    fake->answerfile(project);
    filemenuitem("N47")->trigger();
    EXPECT_EQ(child<QCheckBox>("CheckBox11")->text(), QStringLiteral("(1) Текст"));
    EXPECT_TRUE(child<QCheckBox>("CheckBox11")->isChecked());
    EXPECT_EQ(child<QLineEdit>("Edit5")->text(), QStringLiteral("<div class=\"post\">{br}"));
    EXPECT_EQ(child<QLineEdit>("Edit6")->text(), QStringLiteral("{br}</div>"));
    // The project file keeps the template with a line break after its last line, as the
    // editor of the program's first generation wrote it.
    EXPECT_EQ(store().text(u"TForm46.SynEdit1"),
              QStringLiteral("<HV_HEADER!>\r\n<HV_GRAN_1!>\r\n<HV_GRAN_2!>\r\n"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + project + u')');

    // The boundary editor opened again on boundary 1 shows its markers and its name.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F8);
    input = QApplication::activeModalWidget();
    ASSERT_TRUE(input);
    typetext(memo, links[2]);
    QTest::mouseClick(child<QPushButton>(input, "Button1"), Qt::LeftButton);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    clicktool("ToolButton36");
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        QTest::mouseClick(child<QPushButton>("Button10"), Qt::LeftButton);
        ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    }
    EXPECT_EQ(eui.Edit1->text(), QStringLiteral("<div class=\"post\">{br}"));
    EXPECT_EQ(eui.Edit2->text(), QStringLiteral("{br}</div>"));
    EXPECT_EQ(eui.Edit7->text(), QStringLiteral("(1) Текст"));
    EXPECT_EQ(eui.ComboBox1->currentText(), QStringLiteral("(1) Текст"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(list->model()->rowCount(), 0);

    // The loaded project cuts the second page again into the very same document.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F8);
    input = QApplication::activeModalWidget();
    ASSERT_TRUE(input);
    typetext(memo, links[1]);
    QTest::mouseClick(child<QPushButton>(input, "Button1"), Qt::LeftButton);
    clicktool("ToolButton2");
    ASSERT_TRUE(waituntil(
        [&] { return session->canstartrun() && form->report().model().lines().size() == 1; },
        10000));
    const QString again = form->report().model().lines().first();
    const QString againfile =
        again.section(QStringLiteral("{1}"), 1).section(QStringLiteral("{2}"), 0, 0);
    EXPECT_FALSE(saved.contains(againfile)) << againfile.toStdString();
    QFile first(saved[1]), second(againfile);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << again.toStdString();
    EXPECT_EQ(second.readAll(), first.readAll());

    // Closing the program and starting it again over the same folder brings the project back
    // from the auto-project: boundary, name, template and the project's file.
    form->close();
    form.reset();
    session = std::make_unique<app::Session>(home.path(), fake);
    form = std::make_unique<app::TForm1>(*session);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(child<QCheckBox>("CheckBox11")->text(), QStringLiteral("(1) Текст"));
    EXPECT_TRUE(child<QCheckBox>("CheckBox11")->isChecked());
    EXPECT_EQ(child<QLineEdit>("Edit5")->text(), QStringLiteral("<div class=\"post\">{br}"));
    EXPECT_EQ(child<QLineEdit>("Edit6")->text(), QStringLiteral("{br}</div>"));
    EXPECT_EQ(form->templateeditor().ui->SynEdit1->toPlainText(),
              QStringLiteral("<HV_HEADER!>\n<HV_GRAN_1!>\n<HV_GRAN_2!>\n"));
    EXPECT_EQ(child<QLineEdit>("Edit7")->text(), out);
    EXPECT_EQ(child<QLineEdit>("Edit35")->text(), QStringLiteral("3"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Harvella II (") + project + u')');

    EXPECT_EQ(fake->texts(QStringLiteral("question")),
              QStringList({QStringLiteral("Вы уверены, что хотите очистить весь шаблон вывода?"),
                           QStringLiteral("Тег <HV_HEADER!> не найден в шаблоне. Вставить его "
                                          "на место курсора/выделенного кода?"),
                           QStringLiteral("Вы уверены, что хотите сбросить все настройки и "
                                          "создать новый проект?")}));
    // Nothing along the way needed a message but the second save's.
    for (const auto& call : fake->calls())
        if (call.kind != QStringLiteral("save") && call.kind != QStringLiteral("open") &&
            call.kind != QStringLiteral("question") && call.kind != QStringLiteral("shellopen") &&
            call.text != QStringLiteral("сохранено: ") + project)
            ADD_FAILURE() << call.kind.toStdString() << ": " << call.text.toStdString();
    EXPECT_EQ(fake->beeps(), 2);
}

} // namespace
