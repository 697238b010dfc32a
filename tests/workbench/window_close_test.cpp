// Closing a workbench window while its run goes on: the run stops as its stop does (or, in a
// window without a stop button, before its next item), what was done stays, nothing after it is
// read or changed, and the run's end shows no message. Each run is held at a known point: a
// named pipe in place of a file, a listing's start, or the first turn of the event loop inside a
// long document.

#include "bulk_fixture.h"
#include "pipe_hold.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "ui_add_files_window.h"
#include "ui_bulk_window.h"
#include "ui_highlight_window.h"
#include "ui_picture_copy_window.h"
#include "ui_picture_folder_window.h"
#include "ui_project_tags_window.h"
#include "widgets/folder_tree.h"
#include "widgets/thumbnail_list.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_window.h"
#include "workbench/highlight_window.h"
#include "workbench/picture_copy_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench/project_tags_window.h"
#include "workbench_fixture.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using namespace hv;
using namespace hv::documents;
using hv::test::PipeHold;
using hv::test::readthrough;
using hv::test::waituntil;

// The ways a user closes a tool window.
enum class CloseWay { escape, titlebar };

void closewindow(QWidget& w, CloseWay way)
{
    if (way == CloseWay::escape)
        QTest::keyClick(&w, Qt::Key_Escape);
    else
        w.close();
}

const char* closewayname(CloseWay way)
{
    return way == CloseWay::escape ? "Esc" : "the title bar";
}

class WindowClose : public hv::test::WorkbenchFixture {
protected:
    // A document whose file is a pipe, in the default group.
    std::unique_ptr<PipeHold> pipedocument(const QString& name)
    {
        auto pipe = std::make_unique<PipeHold>(docs.file(name));
        EXPECT_TRUE(pipe->made());
        project.adddocument(group(), pipe->path());
        return pipe;
    }
    bool reached(PipeHold& pipe)
    {
        return waituntil([&] { return pipe.reached(); });
    }
    QString picture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = docs.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// "удалить" on two documents of 200,000 lines, the window closed at the first moment the run
// lets the window's events run inside the first one: the run ends there, neither document is
// changed and the count of deleted lines is not shown.
TEST_F(WindowClose, BulkRunInsideALongDocument)
{
    const QString text = hv::workbench::test::longdocument();
    const int a = add(QStringLiteral("a.htm"), encode1251(text));
    const int b = add(QStringLiteral("b.htm"), encode1251(text));
    for (const CloseWay way : {CloseWay::escape, CloseWay::titlebar}) {
        SCOPED_TRACE(closewayname(way));
        messages.clear();
        ui().ToolButton17->trigger();
        workbench::TForm17& bulk = window->bulkwindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bulk));
        bulk.ui->PageControl1->setCurrentWidget(bulk.ui->TabSheet2);
        bulk.ui->Edit4->setText(QStringLiteral("ЛИШНЯЯ"));
        QLabel* panel1 = bulk.ui->StatusBar1->findChildren<QLabel*>().value(1);
        ASSERT_TRUE(panel1);
        bool stopped = false;
        const auto c = QObject::connect(&bulk.frame(), &workbench::BulkFrame::finished,
                                        [&](bool s) { stopped = s; });
        // A look at panel 1 at every turn of the event loop (each look queues the next): the
        // window is closed at the first turn that finds the progress inside a document.
        QObject turns;
        std::function<void()> look = [&] {
            if (!bulk.frame().running()) return;
            if (panel1->text().isEmpty()) {
                QMetaObject::invokeMethod(&turns, look, Qt::QueuedConnection);
                return;
            }
            closewindow(bulk, way);
        };
        QTest::mouseClick(bulk.ui->Button3, Qt::LeftButton);
        QMetaObject::invokeMethod(&turns, look, Qt::QueuedConnection);
        ASSERT_TRUE(waituntil([&] { return !bulk.frame().running(); }));
        QObject::disconnect(c);
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(bulk.isVisible());
        for (const int id : {a, b}) {
            EXPECT_EQ(project.state(id), UnchangedState) << id;
            EXPECT_FALSE(QFile::exists(project.cachefilename(id))) << id;
        }
        EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
    }
}

// The pass is held reading the second document: a close then ends it before the third, a long
// one that would be marked, and the highlight stays off.
TEST_F(WindowClose, HighlightPass)
{
    const int a = add(QStringLiteral("a.htm"), QByteArray(50, 'a'));
    const std::unique_ptr<PipeHold> pipe = pipedocument(QStringLiteral("slow.htm"));
    const int c = add(QStringLiteral("c.htm"), QByteArray(50, 'c'));
    ui().N8->trigger();
    workbench::TForm38& h = window->highlightwindow();
    ASSERT_TRUE(h.isVisible());
    h.ui->Edit1->setText(QStringLiteral("10"));
    QTest::mouseClick(h.ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(reached(*pipe));
    QTest::keyClick(&h, Qt::Key_Escape);
    EXPECT_FALSE(h.isVisible());
    pipe->release(QByteArray(50, 'b'));
    ASSERT_TRUE(waituntil([&] { return !h.running(); }));
    EXPECT_TRUE(project.longmark(a));
    EXPECT_FALSE(project.longmark(c));
    EXPECT_FALSE(project.highlight_on());
}

// A listing held as it begins, and an adding run at its first file: closing the window stops
// either; the files added before the close stay, no other is added.
TEST_F(WindowClose, AddFilesListingAndAdding)
{
    hv::test::TempDir folder;
    for (int i = 1; i <= 30; ++i)
        folder.write(QStringLiteral("f%1.htm").arg(i, 2, 10, QLatin1Char('0')), "x");
    ui().ToolButton2->trigger();
    workbench::TForm18& form = window->addfileswindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    PipeHold gate(docs.file(QStringLiteral("listing")));
    ASSERT_TRUE(gate.made());
    form.listingstart = [path = gate.path()](const std::atomic<bool>&) { readthrough(path); };
    form.choosefolder(QDir::cleanPath(folder.path()));
    ASSERT_TRUE(reached(gate));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    gate.release();
    ASSERT_TRUE(waituntil([&] { return !form.listing(); }));
    EXPECT_EQ(form.files().size(), 0);

    // Opened again, the folder is listed whole; then an adding run closed at its first file.
    form.listingstart = nullptr;
    ui().ToolButton2->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(waituntil([&] { return !form.listing() && form.files().size() == 30; }));
    const int before = project.doc_count();
    const auto c =
        QObject::connect(&window->treemodel(), &QAbstractItemModel::rowsInserted, &form, [&] {
            if (form.isVisible()) form.close();
        });
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !form.adding(); }));
    QObject::disconnect(c);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(project.doc_count(), before + 1);
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
}

// The tags window has no stop button: its close ends a collection or an assignment at the
// document being read, which gives nothing; the window closes when the run has ended.
TEST_F(WindowClose, TagsCollectionAndAssignment)
{
    project.settagstext(QStringLiteral("дом,сад"));
    const QString slow = docs.file(QStringLiteral("slow.htm"));
    const int first = project.adddocument(group(), slow);
    add(QStringLiteral("b.htm"), encode1251(QStringLiteral("<p>кошки кошки дом</p>")));
    workbench::TForm53& form = window->tagswindow();
    for (const bool collecting : {true, false}) {
        SCOPED_TRACE(collecting ? "collection" : "assignment");
        PipeHold pipe(slow);
        ASSERT_TRUE(pipe.made());
        window->tagswindowclick();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QSignalSpy ended(&form, &workbench::TForm53::runfinished);
        form.ui->SpinEdit1->setValue(0);
        QTest::mouseClick(collecting ? form.ui->Button1 : form.ui->Button2, Qt::LeftButton);
        ASSERT_TRUE(reached(pipe));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << "the window waits for the run";
        pipe.release(encode1251(QStringLiteral("<p>лошади лошади</p>")));
        ASSERT_TRUE(waituntil([&] { return ended.size() == 1; }));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(project.tagstext(), QStringLiteral("дом,сад"));
        EXPECT_EQ(project.attributes(project.slot(first)).tags, QString());
    }
}

// The copy is held before the second picture: a close then stops it before the third, the
// first two copies are kept and reach the project as the window closes, and no message follows.
TEST_F(WindowClose, PictureCopy)
{
    hv::test::TempDir target;
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    const QString c = picture(QStringLiteral("c.png"));
    project.setpicturelist({a, b, c});
    window->picturewindow().Button6Click();
    workbench::TForm30& form = window->picturewindow().copywindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    PipeHold pipe(docs.file(QStringLiteral("hold")));
    ASSERT_TRUE(pipe.made());
    form.beforecopy = [path = pipe.path()](int row) {
        if (row == 1) readthrough(path);
    };
    ASSERT_TRUE(form.tree().selectfolder(QDir(target.path()).path()));
    form.Button4Click();
    QSignalSpy ended(&form, &workbench::TForm30::copyended);
    QTest::mouseClick(form.ui->Button1, Qt::LeftButton);
    ASSERT_TRUE(reached(pipe));
    form.close();
    EXPECT_TRUE(form.isVisible()) << "the window waits for the run";
    pipe.release();
    ASSERT_TRUE(waituntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(form.isVisible());
    const QDir into(target.path());
    EXPECT_FALSE(QFile::exists(into.filePath(QStringLiteral("c.png"))));
    EXPECT_EQ(project.picturelist(), QStringList({into.filePath(QStringLiteral("a.png")),
                                                  into.filePath(QStringLiteral("b.png")), c}));
    EXPECT_TRUE(messages.texts(QStringLiteral("message")).isEmpty());
}

// A folder search held as it begins: the close stops it, and the window closes when it ends.
TEST_F(WindowClose, PictureFolderSearch)
{
    hv::test::TempDir pics;
    for (int i = 0; i < 5; ++i) pics.write(QStringLiteral("p%1.jpg").arg(i), "x");
    window->last_folder_addimages = QDir(pics.path()).path();
    workbench::TForm22& form = window->picturewindow().folderwindow();
    PipeHold gate(docs.file(QStringLiteral("search")));
    ASSERT_TRUE(gate.made());
    form.searchstart = [path = gate.path()](const std::atomic<bool>&) { readthrough(path); };
    QSignalSpy ended(&form, &workbench::TForm22::runended);
    window->picturewindow().Button4Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(reached(gate));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "the window waits for the run";
    gate.release();
    ASSERT_TRUE(waituntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.foundlist().entries()->rowCount(), 0);
}

// The project picture list reads its thumbnails off the GUI thread: closed while the first is
// being read, it asks for no other. A third picture asked for afterwards is read next, so a
// second one still waiting would have been read (and held) first.
TEST_F(WindowClose, ProjectPictureThumbnails)
{
    PipeHold first(docs.file(QStringLiteral("a.png")));
    PipeHold second(docs.file(QStringLiteral("b.png")));
    ASSERT_TRUE(first.made() && second.made());
    const QString third = picture(QStringLiteral("c.png"));
    project.setpicturelist({first.path(), second.path(), third});
    workbench::TForm26& form = window->picturewindow();
    widgets::ThumbnailList& list = form.list();
    form.openwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(reached(first));
    ASSERT_TRUE(waituntil([&] { return list.store().pending(1); }));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    first.release();
    ASSERT_TRUE(waituntil([&] { return list.store().readcount() == 1; }));
    list.thumbrecord(2);
    ASSERT_TRUE(waituntil([&] { return list.store().record(2).width != -1 || second.reached(); }));
    EXPECT_FALSE(second.reached());
    EXPECT_EQ(list.store().record(2).width, 40);
}

} // namespace
