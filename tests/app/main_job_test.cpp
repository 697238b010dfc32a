// The README's walk-through of the main job, step by step, on a fresh program folder and only
// through the windows' own controls and keys: addresses typed into " Ввести ссылки", the text
// marked in the boundary editor opened from "..." beside the boundary (F1, F2, the boundary's
// name typed, "готово"), the title kept, a run started with F5 into the program folder's
// content/, the run's documents added to the workbench from the add-files window (Alt+End from
// its file list, then Down in its tree), their titles filled from their first line in the bulk
// window, a WXR 1.1 file written to the program folder and a static site generated into a
// folder of its own.
// The program folder is the process's own, named by HARVELLA_HOME as the start script names it,
// and empty at the start: the paths the program maps into it ("c:\content\") land there.

#include "app/main_window.h"
#include "app/report_window.h"
#include "app/session.h"
#include "documents/workbench_project.h"
#include "export/import_export_window.h"
#include "export/site_window.h"
#include "platform/program_folder.h"
#include "setup/boundary_editor_window.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/text_selection.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_boundary_editor_window.h"
#include "ui_main_window.h"
#include "widgets/folder_tree.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_window.h"
#include "workbench/workbench_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::dragselect;
using hv::test::waituntil;

namespace {

// An empty folder named as the program folder before anything asks for it.
class FreshProgramFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/hvjob-XXXXXX"));
        qputenv("HARVELLA_HOME", folder_->path().toUtf8());
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new FreshProgramFolder);

class MainJob : public ::testing::Test {
protected:
    const QString home = platform::programfolder();
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;

    void SetUp() override
    {
        ASSERT_EQ(QDir(home).absolutePath(), qEnvironmentVariable("HARVELLA_HOME"));
        ASSERT_TRUE(QDir(home).isEmpty()) << home.toStdString();
        session = std::make_unique<app::Session>(home, fake);
        form = std::make_unique<app::TForm1>(*session);
        form->resize(1200, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        if (form) form->close();
        form.reset();
        session.reset();
    }

    template <typename T> static T* child(QWidget* in, const char* name)
    {
        T* c = in->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    template <typename T> T* child(const char* name) { return child<T>(form.get(), name); }

    // Types text key by key; letters beyond ASCII arrive as key events carrying their text.
    static void typetext(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            if (c == u'\n') {
                QTest::keyClick(w, Qt::Key_Return);
            } else if (c.unicode() < 0x80) {
                QTest::keyClick(w, char(c.unicode()));
            } else {
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), {});
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), {});
            }
        }
    }
    // A toolbar button, clicked with the mouse.
    static void clicktool(QWidget* window, const char* action)
    {
        auto* bar = child<QToolBar>(window, "ToolBar1");
        ASSERT_TRUE(bar);
        auto* button =
            qobject_cast<QToolButton*>(bar->widgetForAction(child<QAction>(window, action)));
        ASSERT_TRUE(button) << action;
        ASSERT_TRUE(button->isVisible()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A folder chosen in a folder tree from the keyboard: made current, then Enter.
    static void choosefolder(widgets::FolderTree& tree, const QString& folder)
    {
        tree.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tree.selectfolder(folder)) << folder.toStdString();
        QTest::keyClick(&tree, Qt::Key_Return);
    }
};

struct Article {
    QString path, title, text;
};

// A page of a small site: a menu, the article in <div class="post">, a footer.
QByteArray page(const Article& a)
{
    return (QStringLiteral("<html>\n<head><title>") + a.title +
            QStringLiteral("</title></head>\n<body>\n<div class=\"menu\">Главная | О нас</div>\n"
                           "<div class=\"post\">\n") +
            a.text +
            QStringLiteral("\n</div>\n<div class=\"foot\">подвал</div>\n</body>\n</html>\n"))
        .toUtf8();
}

// The text of the current element, its children's text included.
QString elementtext(QXmlStreamReader& xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

} // namespace

TEST_F(MainJob, AddressesTextRunWorkbenchTitlesWxrAndSite)
{
    test::LoopbackServer server;
    const Article articles[] = {
        {QStringLiteral("/news/first"), QStringLiteral("Первая новость"),
         QStringLiteral("<p>Текст первой новости, достаточно длинный для импорта.</p>")},
        {QStringLiteral("/news/second"), QStringLiteral("Вторая новость"),
         QStringLiteral("<p>Вторая новость с картинкой.</p>\n<img src=\"/pictures/photo.png\" "
                        "alt=\"фото\">")},
        {QStringLiteral("/news/third"), QStringLiteral("Третья новость"),
         QStringLiteral("<p>Третья новость, и в ней тоже хватает слов.</p>")},
    };
    // The picture the second page shows.
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAA"
                                                  "DElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");
    server.route("/pictures/photo.png", test::Route::text(png, "image/png"));
    QStringList links, texts;
    for (const Article& a : articles) {
        server.route(a.path.toUtf8(), test::Route::text(page(a)));
        links << server.url(a.path);
        // The document's text: the piece, its picture downloaded beside it ("загружать" is on).
        texts << QString(a.text).replace(QStringLiteral("/pictures/"), QStringLiteral("images/"));
    }
    const QString content = home + QStringLiteral("content");
    EXPECT_FALSE(QFileInfo::exists(content));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // 1. Addresses: F8 opens " Ввести ссылки"; one address a line, "ok".
    QTest::keyClick(form.get(), Qt::Key_F8);
    QWidget* input = QApplication::activeModalWidget();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->windowTitle(), QStringLiteral(" Ввести ссылки"));
    typetext(child<QPlainTextEdit>(input, "RichEdit1"), links.join(u'\n'));
    EXPECT_EQ(child<QLabel>(input, "Label1")->text(), QStringLiteral("ссылок к добавлению: 3"));
    auto* ok = child<QPushButton>(input, "Button1");
    EXPECT_EQ(ok->text(), QStringLiteral("ok"));
    QTest::mouseClick(ok, Qt::LeftButton);
    auto* list = child<QListView>("ListBox1");
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(form->statuspanel(0), QStringLiteral(" элементов к обработке 3"));

    // 2. The text: the first address clicked; the toolbar's boundary button only turns to the
    // tab "задание границ парсинга"; "..." beside "границы парсинга 1" opens the editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    clicktool(form.get(), "ToolButton36");
    auto* pages = child<QTabWidget>("PageControl1");
    EXPECT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("задание границ парсинга"));
    setup::TForm5& editor = form->boundaryeditor();
    EXPECT_FALSE(editor.isVisible());
    auto* boundary1 = child<QCheckBox>("CheckBox11");
    EXPECT_EQ(boundary1->text(), QStringLiteral("границы парсинга 1"));
    auto* dots = child<QPushButton>("Button10");
    EXPECT_EQ(dots->text(), QStringLiteral("..."));
    {
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        QTest::mouseClick(dots, Qt::LeftButton);
        ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    }
    Ui::TForm5& eui = *editor.ui;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Задание границ парсинга - ") + links[0]);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    const QString code = eui.RichEdit1->toPlainText();
    const QString startmark = QStringLiteral("<div class=\"post\">");
    const int start = int(code.indexOf(startmark));
    ASSERT_GE(start, 0) << code.toStdString();
    // The code before the text selected, "задать начало парсинга" (F1); the code after it,
    // "задать конец парсинга" (F2).
    dragselect(eui.RichEdit1, start, start + int(startmark.size()));
    EXPECT_EQ(eui.Button1->text(), QStringLiteral("задать начало парсинга"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(eui.Edit1->text(), startmark);
    const int end = int(code.indexOf(QStringLiteral("</div>"), start));
    dragselect(eui.RichEdit1, end, end + 6);
    EXPECT_EQ(eui.Button2->text(), QStringLiteral("задать конец парсинга"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(eui.Edit2->text(), QStringLiteral("</div>"));
    // The name field "название границы" now holds "(1) " with the caret at its end: the name
    // typed there follows the number, and "готово" names the boundary so.
    EXPECT_EQ(eui.Label3->text(), QStringLiteral("название границы"));
    EXPECT_TRUE(eui.Edit7->hasFocus());
    EXPECT_EQ(eui.Edit7->text(), QStringLiteral("(1) "));
    EXPECT_EQ(eui.Edit7->cursorPosition(), 4);
    typetext(QApplication::focusWidget(), QStringLiteral("текст"));
    EXPECT_EQ(eui.Button3->text(), QStringLiteral("готово"));
    QTest::mouseClick(eui.Button3, Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(boundary1->text(), QStringLiteral("(1) текст"));
    EXPECT_TRUE(boundary1->isChecked());
    EXPECT_TRUE(child<QRadioButton>("RadioButton1")->isChecked()); // "парсить заданные части"

    // 3. The title: on the tab "контент", "сохранять заголовок" ("в текст" is on).
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    EXPECT_EQ(pages->tabText(0), QStringLiteral("контент"));
    auto* savetitle = child<QCheckBox>("CheckBox12");
    EXPECT_EQ(savetitle->text(), QStringLiteral("сохранять заголовок"));
    QTest::mouseClick(savetitle, Qt::LeftButton);
    EXPECT_TRUE(savetitle->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CheckBox13")->isChecked());
    // The save folder: content/ of the program folder.
    EXPECT_EQ(child<QLineEdit>("Edit7")->text(), content + u'/');
    EXPECT_EQ(form->ui->CheckBox1->text(), QStringLiteral("загружать")); // pictures, on
    EXPECT_TRUE(form->ui->CheckBox1->isChecked());

    // 4. The run: F5. Each address leaves content/article_N.htm (Windows-1251, CR LF), its
    // title first between <h1> and </h1>, and a line in the report; the picture goes to
    // content/images/.
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_TRUE(waituntil(
        [&] { return session->canstartrun() && form->report().model().lines().size() == 3; },
        10000));
    EXPECT_EQ(list->model()->rowCount(), 0);
    form->report().flush();
    QStringList documents;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        QString line;
        for (const QString& l : form->report().model().lines())
            if (l.startsWith(links[k] + QStringLiteral("{1}"))) line = l;
        const QString file =
            line.section(QStringLiteral("{1}"), 1).section(QStringLiteral("{2}"), 0, 0);
        EXPECT_EQ(QFileInfo(file).path(), content) << line.toStdString();
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("article_")));
        EXPECT_TRUE(file.endsWith(QStringLiteral(".htm")));
        QString text = texts[k];
        text.replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_EQ(decode1251(test::readfile(file)), QStringLiteral("<h1>") + articles[k].title +
                                                        QStringLiteral("</h1>\r\n") + text +
                                                        QStringLiteral("\r\n"))
            << file.toStdString();
        documents << file;
    }
    QStringList names = documents;
    for (QString& d : names) d = QFileInfo(d).fileName();
    names << QStringLiteral("images");
    names.sort();
    EXPECT_EQ(QDir(content).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), names);
    EXPECT_EQ(test::readfile(content + QStringLiteral("/images/photo.png")), png);

    // 5. The workbench: "обработка и импорт в КМС"; Ctrl+O opens " Добавление файлов" with the
    // focus in its file list, where Alt+End makes the folder tree go to the program folder
    // (and list it, the tree taking the focus once listed); then its content/ chosen in the
    // tree by the keys lists the three documents; "добавить в выделенную группу" adds them to
    // the group "Новости".
    clicktool(form.get(), "ToolButton10");
    workbench::TForm12& bench = form->workbenchwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bench));
    EXPECT_EQ(bench.windowTitle(), QStringLiteral("Обработка и импорт контента"));
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    QTest::keyClick(&bench, Qt::Key_O, Qt::ControlModifier);
    workbench::TForm18& adding = bench.addfileswindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&adding));
    EXPECT_EQ(adding.windowTitle(), QStringLiteral(" Добавление файлов"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&adding));
    auto* filelist = child<QListView>(&adding, "ListBox1");
    EXPECT_TRUE(filelist->hasFocus());
    widgets::FolderTree& addtree = adding.foldertree();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::AltModifier);
    ASSERT_EQ(addtree.currentpath(), QDir::cleanPath(home));
    ASSERT_TRUE(waituntil([&] { return !adding.listing() && addtree.hasFocus(); }));
    // The program folder is open in the tree: Down goes through its folders to content/, each
    // one listed as it is reached.
    const QStringList below =
        QDir(home).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    ASSERT_TRUE(below.contains(QStringLiteral("content"))) << below.join(u' ').toStdString();
    // Its folders come in as the tree's model reads them in the background.
    ASSERT_TRUE(waituntil([&] {
        return addtree.isExpanded(addtree.folderindex(QDir::cleanPath(home))) &&
               addtree.folderindex(content).isValid();
    }));
    for (qsizetype k = 0; k <= below.indexOf(QStringLiteral("content")); ++k) {
        ASSERT_TRUE(waituntil([&] { return !adding.listing() && addtree.hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    ASSERT_EQ(addtree.currentpath(), content);
    ASSERT_TRUE(waituntil([&] { return !adding.listing() && adding.files().size() == 3; }));
    EXPECT_EQ(child<QLabel>(&adding, "Label1")->text(),
              QStringLiteral("документов к добавлению: 3"));
    auto* addbutton = child<QPushButton>(&adding, "Button1");
    EXPECT_EQ(addbutton->text(), QStringLiteral("добавить в выделенную группу"));
    {
        QSignalSpy added(&adding, &workbench::TForm18::addingfinished);
        QTest::mouseClick(addbutton, Qt::LeftButton);
        ASSERT_TRUE(added.count() > 0 || added.wait(hv::test::kExpectMs));
    }
    QTest::keyClick(&adding, Qt::Key_Escape);
    EXPECT_FALSE(adding.isVisible());
    documents::WorkbenchProject& project = session->workbenchproject();
    ASSERT_EQ(project.doc_count(), 3);
    const int group = project.nodeat(0);
    EXPECT_EQ(project.text(group), QStringLiteral("Новости"));
    QStringList added;
    for (int id : project.children(group)) {
        added << QDir::cleanPath(project.text(id).replace(u'\\', u'/'));
        // A document added from a file has no title yet.
        EXPECT_EQ(project.attributes(project.slot(id)).title, QString());
    }
    QStringList sorted = documents;
    sorted.sort();
    added.sort();
    EXPECT_EQ(added, sorted);

    // 6. Titles: "массовая обработка файлов" selects every document; on "автозаполнение полей"
    // the title group's defaults ("брать из n-й строки" 1, "удалять строку из текста") and
    // "заполнить" make each first line the title and take it out of the text; "сохранить
    // изменения во всех файлах" writes the texts back into content/.
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    clicktool(&bench, "ToolButton17");
    workbench::TForm17& bulk = bench.bulkwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bulk));
    EXPECT_EQ(bulk.windowTitle(), QStringLiteral(" Массовая обработка файлов"));
    EXPECT_EQ(bulk.selectedids().size(), 3);
    auto* bulktabs = child<QTabWidget>(&bulk, "PageControl1");
    EXPECT_EQ(bulktabs->tabText(bulktabs->currentIndex()), QStringLiteral("автозаполнение полей"));
    EXPECT_TRUE(child<QRadioButton>(&bulk, "RadioButton1")->isChecked());
    EXPECT_EQ(child<QRadioButton>(&bulk, "RadioButton1")->text(),
              QStringLiteral("брать из n-й строки"));
    EXPECT_EQ(child<QLineEdit>(&bulk, "Edit8")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QCheckBox>(&bulk, "CheckBox3")->isChecked());
    auto* fill = child<QPushButton>(&bulk, "Button6");
    EXPECT_EQ(fill->text(), QStringLiteral("заполнить"));
    {
        QSignalSpy done(&bulk.frame(), &workbench::BulkFrame::finished);
        QTest::mouseClick(fill, Qt::LeftButton);
        ASSERT_TRUE(done.count() > 0 || done.wait(hv::test::kExpectMs));
    }
    QTest::keyClick(&bulk, Qt::Key_Escape);
    EXPECT_FALSE(bulk.isVisible());
    for (int id : project.children(group)) {
        const int k =
            int(documents.indexOf(QDir::cleanPath(project.text(id).replace(u'\\', u'/'))));
        ASSERT_GE(k, 0);
        EXPECT_EQ(project.attributes(project.slot(id)).title, articles[k].title);
    }
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    clicktool(&bench, "ToolButton8");
    // The files are written in the background; the documents are no longer changed
    // once they are.
    ASSERT_TRUE(waituntil([&] {
        for (int id : project.children(group))
            if (project.state(id) == documents::ChangedState) return false;
        return true;
    }));
    for (int k = 0; k < 3; ++k) {
        QString text = texts[k];
        text.replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_EQ(decode1251(test::readfile(documents[k])), text + QStringLiteral("\r\n"))
            << documents[k].toStdString();
    }

    // 7. The WXR file: "создать файл импорта"; "Wordpress", "путь сохранения" import.xml in the
    // program folder, "создать файл импорта".
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    clicktool(&bench, "ToolButton19");
    exporting::TForm15& exporter = bench.importwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exporter));
    EXPECT_EQ(exporter.windowTitle(), QStringLiteral(" Создание файла импорта"));
    const QString importfile = home + QStringLiteral("import.xml");
    EXPECT_EQ(child<QLineEdit>(&exporter, "Edit3")->text(), importfile);
    auto* wxr = child<QPushButton>(&exporter, "Button1");
    EXPECT_EQ(wxr->text(), QStringLiteral("создать файл импорта"));
    EXPECT_TRUE(wxr->isVisible());
    {
        QSignalSpy done(&exporter, &exporting::TForm15::exportfinished);
        QTest::mouseClick(wxr, Qt::LeftButton);
        ASSERT_TRUE(done.wait(hv::test::kExpectMs));
    }
    EXPECT_EQ(fake->texts(QStringLiteral("showinfolder")), QStringList{importfile});
    EXPECT_TRUE(test::readfile(importfile).contains("<img src=\"images/photo.png\""));
    QFile xmlfile(importfile);
    ASSERT_TRUE(xmlfile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlfile);
    QString version;
    QStringList titles;
    QList<QString> bodies;
    bool initem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.qualifiedName() == QStringLiteral("item")) initem = false;
        if (!xml.isStartElement()) continue;
        const QString name = xml.qualifiedName().toString();
        if (name == QStringLiteral("wp:wxr_version")) version = elementtext(xml);
        if (name == QStringLiteral("item")) initem = true;
        if (initem && name == QStringLiteral("title")) titles << elementtext(xml);
        if (initem && name == QStringLiteral("content:encoded")) bodies << elementtext(xml);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    EXPECT_EQ(version, QStringLiteral("1.1"));
    ASSERT_EQ(titles.size(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const int at = int(titles.indexOf(articles[k].title));
        ASSERT_GE(at, 0) << titles.join(u'|').toStdString();
        EXPECT_TRUE(bodies[at].remove(u'\r').contains(texts[k])) << bodies[at].toStdString();
        // The title left the text: it is the post's title, not a heading of its body.
        EXPECT_FALSE(bodies[at].contains(QStringLiteral("<h1>"))) << bodies[at].toStdString();
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), importfile});
        ASSERT_TRUE(lint.waitForFinished(10000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
    // The pictures' address typed in with "преобразовывать пути к картинкам": the file points
    // at them there.
    auto* rebase = child<QCheckBox>(&exporter, "CheckBox15");
    EXPECT_EQ(rebase->text(), QStringLiteral("преобразовывать пути к картинкам"));
    QTest::mouseClick(rebase, Qt::LeftButton);
    auto* base = child<QLineEdit>(&exporter, "Edit22");
    base->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(base, Qt::Key_A, Qt::ControlModifier);
    typetext(base, QStringLiteral("https://example.org/wp-content/uploads/"));
    {
        QSignalSpy done(&exporter, &exporting::TForm15::exportfinished);
        QTest::mouseClick(wxr, Qt::LeftButton);
        ASSERT_TRUE(done.wait(hv::test::kExpectMs));
    }
    const QString rebased = QString::fromUtf8(test::readfile(importfile));
    EXPECT_TRUE(rebased.contains(
        QStringLiteral("<img src=\"https://example.org/wp-content/uploads/photo.png\"")))
        << rebased.toStdString();
    QTest::mouseClick(child<QPushButton>(&exporter, "Button2"), Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !exporter.isVisible(); }));

    // 8. The site: "сгенерировать html сайт"; a folder of its own chosen in the tree, the
    // site's name, "сгенерировать". index.htm lists the group's documents, each a page named
    // after its file; the pictures stay where the documents point: nothing is copied.
    test::TempDir elsewhere;
    const QString sitefolder = elsewhere.path() + QStringLiteral("site");
    ASSERT_TRUE(QDir().mkpath(sitefolder));
    bench.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bench));
    clicktool(&bench, "ToolButton18");
    exporting::TForm31& site = bench.sitewindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&site));
    EXPECT_EQ(site.windowTitle(), QStringLiteral(" Генерация html сайта"));
    EXPECT_EQ(child<QLabel>(&site, "Label1")->text(),
              QStringLiteral("документов к генерации сайта: 3"));
    auto* sitetree = child<widgets::FolderTree>(&site, "STW1");
    ASSERT_TRUE(sitetree);
    choosefolder(*sitetree, sitefolder);
    EXPECT_EQ(child<QLabel>(&site, "Label7")->text(),
              QStringLiteral("путь сохранения: ") + sitefolder);
    auto* sitename = child<QLineEdit>(&site, "Edit8");
    sitename->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(sitename, Qt::Key_A, Qt::ControlModifier);
    typetext(sitename, QStringLiteral("Мой сайт"));
    auto* generate = child<QPushButton>(&site, "Button1");
    EXPECT_EQ(generate->text(), QStringLiteral("сгенерировать"));
    QTest::mouseClick(generate, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !fake->texts(QStringLiteral("message")).isEmpty(); }));
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Готово! Генерация сайта завершена.")});
    QStringList sitefiles = QDir(sitefolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expectedfiles = {QStringLiteral("index.htm"), QStringLiteral("sitemap.htm")};
    for (const QString& d : documents) expectedfiles << QFileInfo(d).fileName();
    expectedfiles.sort();
    sitefiles.sort();
    EXPECT_EQ(sitefiles, expectedfiles);
    const QString index = decode1251(test::readfile(sitefolder + QStringLiteral("/index.htm")));
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    QStringList targets;
    for (const QRegularExpressionMatch& m : href.globalMatch(index)) targets << m.captured(1);
    targets.removeDuplicates();
    for (const QString& d : documents)
        EXPECT_TRUE(targets.contains(QFileInfo(d).fileName())) << index.toStdString();
    for (const QString& t : targets) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(QFileInfo(sitefolder + u'/' + t).isFile());
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QString name = QFileInfo(documents[k]).fileName();
        EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"") + name + QStringLiteral("\">") +
                                   articles[k].title + QStringLiteral("</a>")))
            << index.toStdString();
        QString text = texts[k];
        text.replace(u'\n', QStringLiteral("\r\n"));
        const QString pagetext = decode1251(test::readfile(sitefolder + u'/' + name));
        EXPECT_TRUE(pagetext.contains(QStringLiteral("<title>") + articles[k].title +
                                      QStringLiteral(" | Мой сайт</title>")))
            << pagetext.toStdString();
        EXPECT_TRUE(pagetext.contains(QStringLiteral("<h1>") + articles[k].title +
                                      QStringLiteral("</h1>\r\n") + text))
            << pagetext.toStdString();
    }
    // The page points at the picture as the document does, images/photo.png, and the site's
    // folder holds none: the site copies no pictures.
    EXPECT_TRUE(decode1251(test::readfile(sitefolder + u'/' + QFileInfo(documents[1]).fileName()))
                    .contains(QStringLiteral("<img src=\"images/photo.png\"")));
    EXPECT_FALSE(QFileInfo::exists(sitefolder + QStringLiteral("/images")));
    QTest::keyClick(&site, Qt::Key_Escape);
    ASSERT_TRUE(waituntil([&] { return !site.isVisible(); }));

    // Nothing on the way asked the user anything or reported a fault.
    for (const auto& call : fake->calls())
        if (call.kind != QStringLiteral("showinfolder") &&
            call.kind != QStringLiteral("shellopen") &&
            call.text != QStringLiteral("Готово! Генерация сайта завершена."))
            ADD_FAILURE() << call.kind.toStdString() << ": " << call.text.toStdString();
}
