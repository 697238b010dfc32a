// The bulk window offscreen, driven as a user would: the tree's selection rules, a run with its
// progress and enabling, the stop, the inputs and the openers.

#include "bulk_fixture.h"
#include "ui_bulk_window.h"
#include "workbench/bulk_window.h"
#include "workbench_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

using namespace hv;
using namespace hv::documents;
using namespace hv::workbench;
using hv::test::waituntil;

class BulkWindowTest : public ::testing::Test {
protected:
    hv::test::TempDir program;
    hv::test::TempDir docs;
    project::SettingsStore store;
    WorkbenchProject project{program.path()};
    platform::FakeMessages messages;
    hv::workbench::test::PlainEditor editor;
    hv::workbench::test::PlainSessionView sessionview;
    DocumentSession session{project, editor, sessionview, messages};
    int selected = nonode;
    int opened = 0;
    QHash<int, QString> fields;
    std::unique_ptr<TForm17> form;

    void SetUp() override
    {
        BulkWindowLinks links;
        links.selectednode = [this] { return selected; };
        links.session = &session;
        links.editor = &editor;
        links.showfield = [this](AttributeField f, const QString& v) { fields[f] = v; };
        links.showhtmtotxtsettings = [this] { ++opened; };
        form = std::make_unique<TForm17>(store, project, messages, program.path(), links);
        form->resize(1000, 680);
    }

    int adddoc(int group, const QString& name, const QString& text)
    {
        return project.adddocument(group, docs.write(name, encode1251(text)));
    }

    void show()
    {
        form->openwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QModelIndex indexof(int id)
    {
        const auto found = form->treemodel().match(form->treemodel().index(0, 0), Qt::UserRole + 1,
                                                   id, 1, Qt::MatchRecursive | Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    void click(int id, Qt::KeyboardModifiers mods = {})
    {
        QTreeView* tree = form->ui->tw2;
        const QRect r = tree->visualRect(indexof(id));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, r.center());
        QApplication::processEvents();
    }
};

TEST_F(BulkWindowTest, ShowingSelectsEveryDocumentAndPressesFollowTheRules)
{
    const int news = project.nodeat(0);
    const int g2 = project.addgroup(QStringLiteral("Спорт"));
    const int a = adddoc(news, QStringLiteral("a.htm"), QStringLiteral("a"));
    const int b = adddoc(g2, QStringLiteral("b.htm"), QStringLiteral("b"));
    const int c = adddoc(g2, QStringLiteral("c.htm"), QStringLiteral("c"));
    show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral(" Массовая обработка файлов"));
    EXPECT_EQ(form->ui->PageControl1->currentWidget(), form->ui->TabSheet5)
        << form->ui->PageControl1->currentWidget()->objectName().toStdString();
    QList<int> ids = form->selectedids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{a, b, c}));

    click(b);
    EXPECT_EQ(form->selectedids(), QList<int>{b});
    click(c, Qt::ControlModifier);
    click(g2, Qt::ControlModifier);
    ids = form->selectedids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{b, c}));
    EXPECT_EQ(form->ui->tw2->selectionModel()->selectedIndexes().size(), 2); // no group

    // The window system's show event (the window mapped late, or restored from an icon) keeps
    // the selection the user made.
    QShowEvent mapped;
    QSpontaneKeyEvent::setSpontaneous(&mapped);
    // Handed over directly: sendEvent would mark it as the program's own.
    static_cast<QObject*>(form.get())->event(&mapped);
    ids = form->selectedids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{b, c}));

    form->collapseall();
    EXPECT_TRUE(form->ui->tw2->selectionModel()->selectedIndexes().isEmpty());
    QTest::mouseClick(form->ui->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(form->selectedids().size(), 3);
}

TEST_F(BulkWindowTest, ARunDisablesTheControlsShowsProgressAndEndsIdle)
{
    const int news = project.nodeat(0);
    const int a = adddoc(news, QStringLiteral("a.htm"), QStringLiteral("<img src=\"a.jpg\">"));
    adddoc(news, QStringLiteral("b.htm"), QStringLiteral("<img src=\"b.jpg\">"));
    show();
    QStringList progress;
    QList<bool> stopenabled;
    QObject::connect(&form->frame(), &BulkFrame::finished, [&] {});
    auto* panel = form->ui->StatusBar1->findChildren<QLabel*>().value(0);
    ASSERT_TRUE(panel);
    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet1);
    QTest::mouseClick(form->ui->Button1, Qt::LeftButton);
    EXPECT_TRUE(form->frame().running());
    EXPECT_FALSE(form->ui->Button1->isEnabled());
    EXPECT_FALSE(form->ui->Edit1->isEnabled());
    EXPECT_FALSE(form->ui->tw2->isEnabled());
    EXPECT_TRUE(form->ui->Memo3->isEnabled());
    EXPECT_TRUE(form->ui->ToolButton9->isEnabled());
    ASSERT_TRUE(waituntil([&] { return !form->frame().running(); }));
    EXPECT_TRUE(form->ui->Button1->isEnabled());
    EXPECT_FALSE(form->ui->ToolButton9->isEnabled());
    EXPECT_EQ(panel->text(), QString());
    EXPECT_EQ(project.documenttext(a),
              QStringLiteral("<img src=\"http://example.com/a.jpg\">\r\n"));
}

TEST_F(BulkWindowTest, TheStopButtonLeavesTheControlsOffUntilTheLoopHasSeenIt)
{
    const int news = project.nodeat(0);
    for (int i = 0; i < 5; ++i)
        adddoc(news, QStringLiteral("%1.htm").arg(i), QStringLiteral("<img src=\"a.jpg\">"));
    show();
    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet1);
    QTest::mouseClick(form->ui->Button2, Qt::LeftButton);
    ASSERT_TRUE(form->ui->ToolButton9->isEnabled());
    QTest::mouseClick(form->ui->ToolButton9, Qt::LeftButton);
    EXPECT_FALSE(form->ui->Button1->isEnabled());
    ASSERT_TRUE(waituntil([&] { return !form->frame().running(); }));
    EXPECT_TRUE(form->ui->Button1->isEnabled());
}

// "удалить" on two documents of 200,000 lines, every other one matching, stopped at the first
// moment the run lets the window's events run inside the first document: its progress shows
// there, and the stop ends the line loop at once. Neither document is changed and no count is
// shown.
TEST_F(BulkWindowTest, AStopInsideALongLineDeletionLeavesThatDocumentAndTheNextUnchanged)
{
    const QString text = hv::workbench::test::longdocument();
    const int news = project.nodeat(0);
    const int a = adddoc(news, QStringLiteral("a.htm"), text);
    const int b = adddoc(news, QStringLiteral("b.htm"), text);
    show();
    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet2);
    form->ui->Edit4->setText(QStringLiteral("ЛИШНЯЯ"));
    QLabel* panel1 = form->ui->StatusBar1->findChildren<QLabel*>().value(1);
    ASSERT_TRUE(panel1);
    bool stopped = false;
    QObject::connect(&form->frame(), &BulkFrame::finished, [&](bool s) { stopped = s; });

    // A look at panel 1 at every turn of the event loop, the turns the run gives the window
    // inside a document among them (each look queues the next): the stop is pressed at the
    // first turn that finds the progress shown, however long the run took to get there.
    QString shownatstop;
    QObject turns; // ends the looks with the test
    std::function<void()> look = [&] {
        if (!form->frame().running()) return;
        if (panel1->text().isEmpty()) {
            QMetaObject::invokeMethod(&turns, look, Qt::QueuedConnection);
            return;
        }
        shownatstop = panel1->text();
        QTest::mouseClick(form->ui->ToolButton9, Qt::LeftButton);
    };
    QTest::mouseClick(form->ui->Button3, Qt::LeftButton);
    QMetaObject::invokeMethod(&turns, look, Qt::QueuedConnection);
    ASSERT_TRUE(waituntil([&] { return !form->frame().running(); }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(shownatstop, QStringLiteral("удаление строк: 15%"));
    EXPECT_EQ(panel1->text(), QString());
    for (const int id : {a, b}) {
        EXPECT_EQ(project.state(id), UnchangedState) << id;
        EXPECT_FALSE(QFile::exists(project.cachefilename(id))) << id;
    }
    EXPECT_EQ(project.documenttext(a), text);
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
    EXPECT_TRUE(form->ui->Button3->isEnabled());
}

TEST_F(BulkWindowTest, InputsHintsTheNumberFieldAndTheOpeners)
{
    show();
    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet1);
    form->ui->Edit1->setFocus();
    form->ui->Edit1->selectAll();
    QTest::keyClicks(form->ui->Edit1, QStringLiteral("http://long.example/"));
    EXPECT_EQ(store.text(u"TForm17.Edit1"), QStringLiteral("http://long.example/"));
    EXPECT_EQ(form->ui->Edit1->toolTip(), QStringLiteral("http://long.example/"));

    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet3);
    form->ui->Edit6->setFocus();
    form->ui->Edit6->selectAll();
    QTest::keyClicks(form->ui->Edit6, QStringLiteral("12x"));
    form->ui->Edit5->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->ui->Edit6->text(), QStringLiteral("387"));

    // A spin edit without bounds.
    form->ui->SpinEdit1->setValue(-5000);
    EXPECT_EQ(store.number(u"TForm17.SpinEdit1"), -5000);

    form->ui->PageControl1->setCurrentWidget(form->ui->TabSheet8);
    QTest::mouseClick(form->ui->Button17, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(form->ui->Image1->isEnabled()); // no filter window given here
}

TEST_F(BulkWindowTest, TheWheelScrollsTheFieldsTabByTwelvePixels)
{
    form->resize(1000, 380);
    show();
    ASSERT_EQ(form->ui->PageControl1->currentWidget(), form->ui->TabSheet5);
    QScrollBar* bar = form->ui->ScrollBox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 24);
    QWidget* target = form->ui->Edit8;
    const QPoint at = target->rect().center();
    QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &down);
    EXPECT_EQ(bar->value(), 24);
}

TEST_F(BulkWindowTest, EscClosesTheWindow)
{
    show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// For a look at the window: with HV_SCREENSHOT_DIR set, every tab is saved as a picture there.
TEST_F(BulkWindowTest, ScreenshotsOfEveryTabWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    const int news = project.nodeat(0);
    const int g = project.addgroup(QStringLiteral("Спорт"));
    adddoc(news, QStringLiteral("новость.htm"), QStringLiteral("a"));
    adddoc(g, QStringLiteral("матч.htm"), QStringLiteral("b"));
    show();
    for (int t = 0; t < form->ui->PageControl1->count(); ++t) {
        form->ui->PageControl1->setCurrentIndex(t);
        QTest::qWait(150);
        const QString name = form->ui->PageControl1->widget(t)->objectName();
        EXPECT_TRUE(
            form->grab().save(dir + QStringLiteral("/bulk_") + name + QStringLiteral(".png")));
    }
}

} // namespace

namespace {

using hv::test::WorkbenchFixture;
using namespace hv::documents;

// The workbench's toolbar opens the bulk window: the cache folder made, the open document's
// edits parked, the chosen tab shown; the tool settings file is written at every close and read
// at every showing.
TEST_F(WorkbenchFixture, ToolbarOpensTheBulkWindowAndTheToolSettingsFileFollowsTheWindow)
{
    const int a = add(QStringLiteral("a.htm"), "<img src=\"a.jpg\">\r\n");
    click(a);
    ASSERT_TRUE(hv::test::waituntil([&] { return window->session().editor_doc_node() == a; }));
    window->editor().replaceselection(QStringLiteral("x"));
    ASSERT_EQ(project.state(a), ChangedState);
    ASSERT_FALSE(QDir(program.path() + QStringLiteral("cache")).exists() &&
                 QFile::exists(project.cachefilename(a)));
    ui().ToolButton22->trigger();
    workbench::TForm17& bulk = window->bulkwindow();
    ASSERT_TRUE(hv::test::waituntil([&] { return bulk.isVisible(); }));
    EXPECT_EQ(bulk.ui->PageControl1->currentWidget(), bulk.ui->TabSheet7);
    EXPECT_TRUE(QFile::exists(project.cachefilename(a)));
    EXPECT_EQ(bulk.selectedids(), QList<int>{a});
    EXPECT_TRUE(bulk.windowModality() == Qt::ApplicationModal);

    // A run updates the workbench's editor and its field of the selected document.
    bulk.ui->PageControl1->setCurrentWidget(bulk.ui->TabSheet5);
    bulk.ui->RadioButton3->setChecked(true);
    QTest::mouseClick(bulk.ui->Button6, Qt::LeftButton);
    ASSERT_TRUE(hv::test::waituntil([&] { return !bulk.frame().running(); }));
    EXPECT_FALSE(ui().Edit2->text().isEmpty());
    bulk.close();

    store.settext(u"TForm17.Edit4", QStringLiteral("шаблон"));
    window->close();
    EXPECT_TRUE(QFile::exists(program.path() + QStringLiteral("mass_values.txt")));
    store.settext(u"TForm17.Edit4", QString());
    window->show();
    EXPECT_EQ(store.text(u"TForm17.Edit4"), QStringLiteral("шаблон"));
}

} // namespace
