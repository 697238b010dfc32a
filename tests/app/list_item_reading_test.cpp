// The program's lists whose rows their own delegates draw, each opened through its window on real
// files, read item by item as a screen reader reads them (the list's accessible interface, each
// child's name) and compared with the text the row draws: the text items the painting hands to
// the paint engine, row by row in the order they show.

#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "documents/workbench_project.h"
#include "engine/result_codes.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "setup/boundary_editor_window.h"
#include "setup/preview_window.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "widgets/thumbnail_list.h"
#include "workbench/document_tree_model.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/picture_window.h"
#include "workbench/workbench_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPaintEngine>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

using namespace hv;

namespace {

using test::waituntil;

// A paint engine that keeps the text it is given to draw, where it goes, and nothing else.
class TextRecorder : public QPaintEngine {
public:
    // One drawTextItem call makes one piece, so a single label may be spread over several; the
    // width is kept so that drawnin can tell where a piece ends and whether the next one continues
    // it.
    struct Piece {
        QPointF at; // the start of its baseline, in the painted widget's coordinates
        qreal width;
        QString text;
    };
    // In painting order, which need not be reading order; drawnin sorts its own copy.
    std::vector<Piece> pieces;

    // Claiming all features keeps QPainter from emulating missing ones, so text arrives as text
    // items and the transform is reported through updateState instead of being worked into the
    // drawing beforehand.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter does not become active on a device whose engine answers false here, and then
    // nothing would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Text positions come in the painter's local coordinates, so the current transform has to
        // be followed. The state object vouches for its transform just when the dirty flag is set.
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // With a painter moved by (0, 40), a baseline starting at (4, 12) is kept as (4, 52). The
        // width is stored untransformed, so the joining in drawnin counts on a painter that moves
        // but does not scale.
        pieces.push_back({transform_.map(at), item.width(), item.text()});
    }
    // The base class has drawPixmap as a pure virtual and lets several of the other calls fall
    // back on one another; the empty bodies from here on end those chains and leave text as the
    // sole thing recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

private:
    // Starts as the identity, which is right for text drawn before the first change of transform.
    QTransform transform_;
};

// A surface of the widget's size and resolution that paints into a TextRecorder.
class TextSurface : public QPaintDevice {
public:
    // Keeps a reference, so the widget must outlive the surface.
    explicit TextSurface(const QWidget& like) : like_(like) {}
    QPaintEngine* paintEngine() const override { return &recorder; }
    // Mutable because paintEngine() is const yet has to hand out an engine that can be written to;
    // the test reads the pieces from here after rendering.
    mutable TextRecorder recorder;

protected:
    // The answers follow the widget because font sizes in points turn into pixels through the
    // logical resolution: with another resolution the texts would have other widths and could be
    // cut or placed differently than in the window.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return like_.width();
        case PdmHeight:
            return like_.height();
        case PdmWidthMM:
            return like_.widthMM();
        case PdmHeightMM:
            return like_.heightMM();
        case PdmNumColors:
            return like_.colorCount();
        case PdmDepth:
            return like_.depth();
        case PdmDpiX:
            return like_.logicalDpiX();
        case PdmDpiY:
            return like_.logicalDpiY();
        case PdmPhysicalDpiX:
            return like_.physicalDpiX();
        case PdmPhysicalDpiY:
            return like_.physicalDpiY();
        case PdmDevicePixelRatio:
            // A ratio of 1 whatever the screen has, so that recorded positions stay in the
            // widget's own coordinates and can be compared with visualRect().
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 in the fixed-point form Qt uses for fractional ratios, where the
            // scale factor itself stands for 1.0.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget& like_;
};

// The texts the view draws into each rectangle: the pieces of one text (a text is handed over in
// pieces where its script changes) joined again, the texts from the top down and from the left,
// a space between two. Pieces that touch on one baseline belong to one text.
QString drawnin(const std::vector<TextRecorder::Piece>& all, const QRect& rect)
{
    std::vector<TextRecorder::Piece> pieces;
    // A piece belongs to the rectangle that holds the start of its baseline, even if its text runs
    // on past the edge. Empty pieces are dropped, as they would otherwise add stray spaces.
    for (const TextRecorder::Piece& p : all)
        if (rect.contains(p.at.toPoint()) && !p.text.isEmpty()) pieces.push_back(p);
    // Baselines up to half a pixel apart count as one line, and then x decides: pieces at (30,
    // 12.0) and (4, 12.3) come out with the one at x 4 first, although its y is larger.
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        if (std::abs(a.at.y() - b.at.y()) > 0.5) return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QString drawn;
    // Points into the sorted vector, which does not change any more during the loop.
    const TextRecorder::Piece* last = nullptr;
    for (const TextRecorder::Piece& p : pieces) {
        // A piece at x 4 with width 20 ends at 24. A next piece on that baseline at 24.4 is joined
        // without a space, while one at 30 starts a new text and gets a space before it.
        const bool sametext = last && std::abs(p.at.y() - last->at.y()) <= 0.5 &&
                              std::abs(p.at.x() - (last->at.x() + last->width)) < 1.0;
        if (last && !sametext) drawn += u' ';
        drawn += p.text;
        last = &p;
    }
    // Empty when nothing was drawn in the rectangle; the test reports that as a failure of its
    // own.
    return drawn;
}

QByteArray pagewithwords()
{
    return "<html><body><p>words</p></body></html>";
}

// Declared ahead because the two types need each other: ListCase::open takes the fixture, and the
// fixture is parameterised by ListCase.
class ListItemReading;

struct ListCase {
    const char* name;
    // Opens the list's window with its data as a user does and gives the list, once it shows
    // what it will show; `firstrow` is set to the text its first row must show.
    std::function<QAbstractItemView*(ListItemReading&, QString& firstrow)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a session, the main window and the preview window afresh for each list. The functions
// that open the lists work on these public members, so each of them starts from the same state:
// two links in the store and no pictures.
class ListItemReading : public ::testing::TestWithParam<ListCase> {
public:
    test::TempDir home;
    test::TempDir pictures;
    // Shared with the session, so a case can still set an answer after the session was made, as
    // schedulerjobs does.
    std::shared_ptr<platform::FakeMessages> fake = std::make_shared<platform::FakeMessages>();
    test::LoopbackServer server;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::TForm1> form;
    std::unique_ptr<setup::TForm42> preview;
    // Kept for the link lists, whose first row must read as the first of these addresses.
    QStringList links;

    void SetUp() override
    {
        server.route("/first", test::Route::text(pagewithwords(), "text/html"));
        server.route("/second", test::Route::text(pagewithwords(), "text/html"));
        links = {server.url(QStringLiteral("/first")), server.url(QStringLiteral("/second"))};
        session = std::make_unique<app::Session>(home.path(), fake);
        // The links go into the store before the windows are made, so the windows start on a store
        // that already holds them.
        session->store().list(u"TForm1.ListBox1")->setitems(links);
        form = std::make_unique<app::TForm1>(*session);
        form->show();
        // A failure here is fatal and makes GoogleTest skip the test body, but TearDown still
        // runs, with preview still null.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        preview = app::makepreviewwindow(*session, *form);
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp: the preview window was made from the
        // session and the main window, and the main window refers to the session, so the session
        // has to go last.
        preview.reset();
        if (form) form->close();
        form.reset();
        session.reset();
    }

    // A picture file of that size, written as its name's extension says.
    QString picture(const test::TempDir& folder, const QString& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // A new QImage has undefined pixels; filling it gives the file definite content.
        image.fill(Qt::darkGreen);
        const QString path = folder.file(name);
        // The name may hold folders, such as "pics/sea.png"; mkpath also succeeds when the folder
        // is already there, as it is for the second picture. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A picture's row as the thumbnail lists draw it: name, size line, extension.
    static QString picturerow(const QString& path, const QString& size, const QString& ending)
    {
        // The size is read from the file on disk, because it depends on the image encoder.
        // nearbyint rounds halves to the even number in the default rounding mode: 2560 bytes are
        // 2.5 and give "2", 3584 bytes are 3.5 and give "4".
        const QString kb =
            QString::number(std::nearbyint(double(QFileInfo(path).size()) / 1024.0), 'f', 0);
        // A sea.png of 900 bytes gives "sea.png 200x100 (1kb) png". The spaces between the parts
        // match those drawnin puts between separate texts.
        return QFileInfo(path).fileName() + u' ' + size + QStringLiteral(" (") + kb +
               QStringLiteral("kb) ") + ending;
    }
    // The list has read every picture it holds (shown rows are read once it stands still).
    static bool picturesread(widgets::ThumbnailList& list)
    {
        // A width of -1 marks a record that is not read yet. An empty list passes at once, so a
        // caller whose rows arrive later must check the row count first.
        return waituntil([&list] {
            for (int n = 0; n < list.model()->rowCount(); ++n)
                if (list.store().record(n).width == -1) return false;
            return true;
        });
    }

    workbench::TForm12& workbenchwithpictures(const QStringList& files)
    {
        // The pictures join the project before the workbench is opened. Cases that need the
        // workbench without pictures pass an empty list.
        for (const QString& file : files) session->workbenchproject().appendpicture(file);
        form->ToolButton10Click();
        workbench::TForm12& workbench = form->workbenchwindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&workbench));
        return workbench;
    }
};

// ---- The lists ----

QAbstractItemView* previewpictures(ListItemReading& t, QString& firstrow)
{
    const QString photo = t.picture(t.home, QStringLiteral("content/images/photo.jpg"), 207, 153);
    const QString sea = t.picture(t.home, QStringLiteral("content/images/sea.png"), 200, 100);
    // Hands the window a finished result directly, so no run is needed. The photo stands first in
    // the list and is therefore the expected first row.
    t.preview->finishpreview(engine::code::saved,
                             t.home.write(QStringLiteral("content/article_1.txt"), "text"),
                             {photo, sea}, false, QStringLiteral(".txt"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(t.preview.get()));
    auto* list = t.preview->findChild<widgets::ThumbnailList*>(QStringLiteral("ListBox2"));
    // The null test comes first, so a list that is not found fails here without being
    // dereferenced.
    EXPECT_TRUE(list && ListItemReading::picturesread(*list)) << "the pictures are never read";
    firstrow = ListItemReading::picturerow(photo, QStringLiteral("207x153"), QStringLiteral("jpg"));
    return list;
}

QAbstractItemView* previewlinks(ListItemReading& t, QString& firstrow)
{
    // The article comes without pictures, since this case reads the links that SetUp put into the
    // store.
    t.preview->finishpreview(engine::code::saved,
                             t.home.write(QStringLiteral("content/article_1.txt"), "text"), {},
                             false, QStringLiteral(".txt"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(t.preview.get()));
    firstrow = t.links.first();
    return t.preview->findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
}

QAbstractItemView* boundaryeditorlinks(ListItemReading& t, QString& firstrow)
{
    setup::TForm5& editor = t.form->boundaryeditor();
    // The spy exists before the editor opens, so a page shown during openeditor() is caught too.
    // QSignalSpy::wait() waits for a further signal, hence the look at isEmpty() before it.
    QSignalSpy shown(&editor, &setup::TForm5::pageshown);
    editor.openeditor();
    EXPECT_TRUE(!shown.isEmpty() || shown.wait(test::kExpectMs)) << "the editor shows no page";
    firstrow = t.links.first();
    return editor.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
}

QAbstractItemView* insertpicture(ListItemReading& t, QString& firstrow)
{
    // The name changes script between "лес" and "jpg", so the painting may hand it over in pieces
    // that drawnin has to join.
    const QString forest = t.picture(t.pictures, QStringLiteral("pics/лес.jpg"), 320, 240);
    const QString sea = t.picture(t.pictures, QStringLiteral("pics/sea.png"), 200, 100);
    workbench::TForm12& workbench = t.workbenchwithpictures({forest, sea});
    workbench.showpicturewindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&workbench.picturewindow()));
    widgets::ThumbnailList& list = workbench.picturewindow().list();
    EXPECT_TRUE(ListItemReading::picturesread(list)) << "the pictures are never read";
    firstrow =
        ListItemReading::picturerow(forest, QStringLiteral("320x240"), QStringLiteral("jpg"));
    return &list;
}

QAbstractItemView* resizepictures(ListItemReading& t, QString& firstrow)
{
    const QString forest = t.picture(t.pictures, QStringLiteral("pics/лес.jpg"), 320, 240);
    const QString sea = t.picture(t.pictures, QStringLiteral("pics/sea.png"), 200, 100);
    workbench::TForm12& workbench = t.workbenchwithpictures({forest, sea});
    workbench.showpicturewindow();
    // The editor is reached through the picture window, so that window must be opened first.
    workbench.picturewindow().Button2Click();
    workbench::TForm28& editor = workbench.picturewindow().editorwindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(ListItemReading::picturesread(editor.list())) << "the pictures are never read";
    firstrow =
        ListItemReading::picturerow(forest, QStringLiteral("320x240"), QStringLiteral("jpg"));
    return &editor.list();
}

QAbstractItemView* foundpictures(ListItemReading& t, QString& firstrow)
{
    const QString sea = t.picture(t.pictures, QStringLiteral("found/sea.png"), 200, 100);
    const QString forest = t.picture(t.pictures, QStringLiteral("found/лес.jpg"), 320, 240);
    // The project starts without pictures; the two files lie in a folder of their own, which the
    // search is pointed at before it starts.
    workbench::TForm12& workbench = t.workbenchwithpictures({});
    workbench.last_folder_addimages = QFileInfo(sea).path();
    workbench.showpicturewindow();
    workbench::TForm22& adding = workbench.picturewindow().folderwindow();
    QSignalSpy searched(&adding, &workbench::TForm22::runended);
    workbench.picturewindow().Button4Click();
    EXPECT_TRUE(!searched.isEmpty() || searched.wait(test::kExpectMs)) << "no search ends";
    widgets::ThumbnailList& list = adding.foundlist();
    // Checked before picturesread, which would accept an empty list.
    EXPECT_EQ(list.model()->rowCount(), 2);
    EXPECT_TRUE(ListItemReading::picturesread(list)) << "the pictures are never read";
    // The search lists the folder in the order the file system gives.
    if (list.entrylist().value(0) == u"sea.png")
        firstrow =
            ListItemReading::picturerow(sea, QStringLiteral("200x100"), QStringLiteral("png"));
    else
        firstrow =
            ListItemReading::picturerow(forest, QStringLiteral("320x240"), QStringLiteral("jpg"));
    return &list;
}

QAbstractItemView* projecttags(ListItemReading& t, QString& firstrow)
{
    documents::WorkbenchProject& project = t.session->workbenchproject();
    project.settagstext(QStringLiteral("лес,чай"));
    const int group = project.addgroup(QStringLiteral("группа"));
    // The leading bytes are the UTF-8 byte order mark, which identifies the encoding of the
    // Cyrillic text.
    const int document =
        project.adddocument(group, t.home.write(QStringLiteral("docs/a.htm"),
                                                QByteArray("\xEF\xBB\xBF") +
                                                    QStringLiteral("лес и лес, чай").toUtf8()));
    const int other = project.adddocument(group, t.home.write(QStringLiteral("docs/b.htm"), "b"));
    // setattribute() takes a slot, so the number returned by adddocument() is converted first.
    project.setattribute(project.slot(other), documents::TagsField, QStringLiteral("лес"));
    workbench::TForm12& workbench = t.workbenchwithpictures({});
    auto* tree = workbench.findChild<QTreeView*>(QStringLiteral("tw1"));
    // A row under a collapsed group has no rectangle, so the tree is expanded, scrolled and given
    // its events before visualRect() is asked where to click.
    tree->expandAll();
    const QModelIndex row = workbench.treemodel().indexof(document);
    tree->scrollTo(row);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    auto* tags = workbench.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // Edit1 becoming enabled is the sign that the click has opened the document; the tags are
    // typed in only after that.
    EXPECT_TRUE(waituntil([tags] { return tags->isEnabled(); })) << "the document does not open";
    tags->setText(QStringLiteral("лес,чай"));
    QWidget* editor = workbench.findChild<QWidget*>(QStringLiteral("SynEdit1"));
    editor->setFocus();
    // The key goes to whatever widget has the focus after setFocus(), which also works if SynEdit1
    // passes its focus to an inner widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(workbench.suggestionlist().isVisible()) << "Ctrl+Q shows no tags";
    firstrow = QStringLiteral("2 лес (2)");
    return &workbench.suggestionlist();
}

QAbstractItemView* schedulerjobs(ListItemReading& t, QString& firstrow)
{
    const QString project = t.home.path() + QStringLiteral("проекты/первый.hvp");
    EXPECT_TRUE(QDir().mkpath(QFileInfo(project).path()));
    // Saves the session's store as a real project file, so the scheduler is given a project that
    // exists.
    EXPECT_TRUE(project::saveproj(t.session->store(), project, *t.fake));
    app::TForm74& scheduler = t.form->scheduler();
    scheduler.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&scheduler));
    // Wide enough for the whole path wherever the temporary folders lie: the row draws it all.
    scheduler.resize(1300, scheduler.height());
    // The answer must be waiting before the click, because the click leads to the question for
    // files.
    t.fake->answerfiles({project});
    QTest::mouseClick(scheduler.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    // The row's number and the path are separate texts, joined here by one space as drawnin joins
    // them.
    firstrow = QStringLiteral("1 ") + project;
    return scheduler.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
const ListCase drawnlists[] = {
    {"PreviewPictures", previewpictures},
    {"PreviewLinks", previewlinks},
    {"BoundaryEditorLinks", boundaryeditorlinks},
    {"InsertPicture", insertpicture},
    {"ResizePictures", resizepictures},
    {"FoundPictures", foundpictures},
    {"ProjectTags", projecttags},
    {"SchedulerJobs", schedulerjobs},
};

// Every item of the list reads, by its accessible name, the texts its row draws in the order they
// show; the first row shows what the list is for.
TEST_P(ListItemReading, EachItemReadsWhatItsRowShows)
{
    QString firstrow;
    QAbstractItemView* view = GetParam().open(*this, firstrow);
    // The opening functions return a value and so can record failures but not stop the test; it
    // stops here instead.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(view && view->isVisible()) << "the list does not show";
    const int rows = view->model()->rowCount(view->rootIndex());
    ASSERT_GT(rows, 0);

    // The view lays its rows out when its events run.
    QApplication::processEvents();
    TextSurface surface(*view->viewport());
    // Paints the viewport from its own origin, so the pieces and visualRect() share one coordinate
    // system.
    view->viewport()->render(&surface);
    const std::vector<TextRecorder::Piece>& pieces = surface.recorder.pieces;

    // Qt owns the interface and its children; they are not deleted here.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(list);
    int read = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_TRUE(item);
        QAccessibleTableCellInterface* cell = item->tableCellInterface();
        // Children that are not cells stand for no row. They are left out of the count, which is
        // compared with the model's rows after the loop.
        if (!cell) continue;
        const QModelIndex index =
            view->model()->index(cell->rowIndex(), cell->columnIndex(), view->rootIndex());
        const QRect rect = view->visualRect(index);
        // A row partly outside the viewport might not be painted in full, and the comparison would
        // then fail for the wrong reason.
        ASSERT_TRUE(rect.top() >= 0 && rect.bottom() < view->viewport()->height())
            << "row " << cell->rowIndex() << " is not wholly on screen";
        const QString drawn = drawnin(pieces, rect);
        EXPECT_FALSE(drawn.isEmpty()) << "row " << cell->rowIndex() << " draws no text";
        EXPECT_EQ(item->text(QAccessible::Name), drawn) << "row " << cell->rowIndex();
        // Without this a name and a drawing that agree on the wrong text would pass.
        if (cell->rowIndex() == 0) EXPECT_EQ(drawn, firstrow);
        ++read;
    }
    // Catches rows that the accessible interface leaves out, which the loop alone would never
    // notice.
    EXPECT_EQ(read, rows);
}

INSTANTIATE_TEST_SUITE_P(DrawnLists, ListItemReading, ::testing::ValuesIn(drawnlists),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             // Gives readable names that can be filtered, ending for example in
                             // "/SchedulerJobs" instead of an index.
                             return std::string(info.param.name);
                         });

} // namespace
