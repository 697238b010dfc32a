// The thumbnail list offscreen: thumbnail sizes and offsets, the size line, unreadable files,
// the scroll wait, reading off the GUI thread and the memory bound of the thumbnails.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/thumbnail_list.h"

#include <QFile>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace hv;
using hv::test::waituntil;
using widgets::ThumbnailList;

using hv::test::u;

class ThumbnailListTest : public ::testing::Test {
protected:
    hv::test::TempDir dir;

    // A PNG of that size, padded with zero bytes to `bytes` when given.
    QString picture(const QString& name, int w, int h, qint64 bytes = 0)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        if (bytes > 0) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_LT(f.size(), bytes);
            EXPECT_TRUE(f.resize(bytes));
        }
        return path;
    }

    std::unique_ptr<ThumbnailList> makelist(const QStringList& entries, int height = 420)
    {
        auto list = std::make_unique<ThumbnailList>();
        list->setup(widgets::workbenchthumbstyle(), widgets::thumbplaceholder(dir.path()));
        list->resize(500, height);
        list->setentries(entries);
        return list;
    }

    static bool showsall(ThumbnailList& list, int from, int to)
    {
        for (int n = from; n <= to; ++n)
            if (list.store().record(n).width == -1) return false;
        return true;
    }
};

TEST_F(ThumbnailListTest, ThumbnailSizesAndOffsets)
{
    struct Case {
        int w, h;
        int tw, th;
        int ox, oy;
    };
    const Case cases[] = {
        {1000, 500, 90, 45, 0, 0}, {500, 1000, 45, 90, 0, 0}, {300, 300, 90, 90, 0, 0},
        {100, 99, 90, 89, 0, 0},   {31, 20, 31, 20, 30, 35},  {90, 90, 90, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const QString path = picture(QStringLiteral("p%1x%2.png").arg(c.w).arg(c.h), c.w, c.h);
        const widgets::ThumbRecord r = widgets::readthumbnail(path, 0);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
        EXPECT_EQ(r.thumb.size(), QSize(c.tw, c.th));
        EXPECT_EQ(r.offsetx, c.ox);
        EXPECT_EQ(r.offsety, c.oy);
        EXPECT_EQ(r.size, QFileInfo(path).size());
    }
}

TEST_F(ThumbnailListTest, SizeLinesAndUnreadableFiles)
{
    const QString text = dir.write(QStringLiteral("text.jpg"), "just some words, not a picture");
    const QStringList entries{
        picture(QStringLiteral("a.png"), 640, 480, 58000),
        picture(QStringLiteral("b.png"), 10, 10, 2560),
        picture(QStringLiteral("c.png"), 10, 10, 3584),
        text,
    };
    auto list = makelist(entries, 420);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 2) && list->store().record(3).failed; }));
    EXPECT_EQ(list->thumbtext(0), QStringLiteral("640x480 (57kb)"));
    EXPECT_EQ(list->thumbtext(1), QStringLiteral("10x10 (2kb)"));
    EXPECT_EQ(list->thumbtext(2), QStringLiteral("10x10 (4kb)"));
    EXPECT_EQ(list->thumbtext(3), u(u"формат не поддерживается..."));
    // The file that could not be read stays unread and is tried again once the list settles.
    EXPECT_EQ(list->store().record(3).width, -1);
    const int reads = list->store().readcount();
    list->Timer1Timer(); // a tick with the counter above 0 ends a wait
    list->viewport()->repaint();
    ASSERT_TRUE(waituntil([&] { return list->store().readcount() > reads; }));
    EXPECT_EQ(list->store().guithreadreads(), 0);
}

TEST_F(ThumbnailListTest, FilesOfTwoGigabytesAndMoreShowTheirTrueSize)
{
    const qint64 big = (qint64(1) << 31) + 1024 * 1000;
    const QString path = picture(QStringLiteral("huge.png"), 20, 10, big);
    const widgets::ThumbRecord r = widgets::readthumbnail(path, 0);
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.size, big);
    auto list = makelist({path});
    list->store().setrecord(0, r);
    EXPECT_EQ(list->thumbtext(0), QStringLiteral("20x10 (2098152kb)"));
}

TEST_F(ThumbnailListTest, TheFirstPaintWaitsAndReadsNothingThenTheVisibleRowsOffTheGuiThread)
{
    QStringList entries;
    const QString one = picture(QStringLiteral("one.png"), 200, 100);
    for (int i = 0; i < 200; ++i) entries << one;
    auto list = makelist(entries, 420);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // The first paint counts as scrolling: every visible row waits, no file is opened.
    EXPECT_TRUE(list->waiting());
    EXPECT_EQ(list->thumbtext(0), u(u"ожидание..."));
    EXPECT_EQ(list->thumbtext(3), u(u"ожидание..."));
    EXPECT_EQ(list->store().readcount(), 0);
    // After the wait the visible rows are read, by the reader thread.
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 3); }));
    EXPECT_EQ(list->thumbtext(0),
              QStringLiteral("200x100 (") +
                  QString::number(std::nearbyint(double(QFileInfo(one).size()) / 1024.0)) +
                  QStringLiteral("kb)"));
    EXPECT_EQ(list->store().guithreadreads(), 0);
    // A row cut by the bottom edge may still be on its way; it counts as visible.
    ASSERT_TRUE(waituntil([&] {
        for (int n = 0; n < 10; ++n)
            if (list->store().pending(n)) return false;
        return true;
    }));
    const int visible = list->store().readcount();
    EXPECT_LE(visible, 6);
    // Scrolling to the end reads nothing while moving, then only what is on screen there.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    list->viewport()->repaint();
    list->scrollToBottom();
    list->viewport()->repaint();
    EXPECT_TRUE(list->waiting());
    EXPECT_EQ(list->store().readcount(), visible);
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 196, 199); }));
    EXPECT_EQ(list->store().record(100).width, -1);
    EXPECT_LE(list->store().readcount(), visible + 6);
    EXPECT_EQ(list->store().guithreadreads(), 0);
}

// A list hidden while it waits keeps no timer going; shown again, its first paint waits afresh
// and the rows are read after it. Once the wait is over the timer stops.
TEST_F(ThumbnailListTest, AHiddenListWaitsForNothingAndWaitsAgainWhenShown)
{
    const QString one = picture(QStringLiteral("one.png"), 40, 30);
    auto list = makelist({one, one, one}, 420);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    ASSERT_TRUE(list->waiting());
    EXPECT_TRUE(list->Timer1.isActive());
    list->hide();
    EXPECT_FALSE(list->Timer1.isActive());
    EXPECT_EQ(list->store().readcount(), 0);
    list->show();
    // The first paint after the show counts as scrolling again.
    ASSERT_TRUE(waituntil([&] { return list->Timer1.isActive(); }));
    EXPECT_TRUE(list->waiting());
    EXPECT_EQ(list->store().readcount(), 0);
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 2); }));
    EXPECT_TRUE(waituntil([&] { return !list->Timer1.isActive(); }));
    EXPECT_FALSE(list->waiting());
}

TEST_F(ThumbnailListTest, ThumbnailsStayWithinTheirMemoryBoundAndComeBackWhenPainted)
{
    QStringList entries;
    const QString one = picture(QStringLiteral("one.png"), 300, 300);
    for (int i = 0; i < 40; ++i) entries << one;
    auto list = makelist(entries, 420);
    const qint64 thumb = 90 * 90 * 4;
    list->store().setmemorybound(thumb * 5);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 3); }));
    for (int top : {10, 20, 30, 36}) {
        list->scrollTo(list->model()->index(top, 0), QAbstractItemView::PositionAtTop);
        list->viewport()->repaint();
        ASSERT_TRUE(waituntil([&] { return !list->store().record(top).thumb.isNull(); }));
        EXPECT_LE(list->store().thumbbytes(), thumb * 5);
    }
    // The first rows' thumbnails were pushed out; their records stay.
    EXPECT_TRUE(list->store().record(0).thumb.isNull());
    EXPECT_EQ(list->store().record(0).width, 300);
    EXPECT_EQ(list->thumbtext(0), list->thumbtext(36));
    // Painted again, they are read again.
    list->scrollToTop();
    list->viewport()->repaint();
    ASSERT_TRUE(waituntil([&] { return !list->store().record(0).thumb.isNull(); }));
    EXPECT_LE(list->store().thumbbytes(), thumb * 5);
}

TEST_F(ThumbnailListTest, AppendingKeepsTheRecordsAndReplacingDropsThem)
{
    const QString one = picture(QStringLiteral("one.png"), 50, 40);
    auto list = makelist({one, one}, 420);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 1); }));
    list->appendentries({one});
    EXPECT_EQ(list->store().count(), 3);
    EXPECT_EQ(list->store().record(0).width, 50);
    EXPECT_EQ(list->store().record(2).width, -1);
    EXPECT_EQ(list->path(2), one);
    list->setentries({one, one});
    EXPECT_EQ(list->store().record(0).width, -1);
    ASSERT_TRUE(waituntil([&] { return showsall(*list, 0, 1); }));
    list->resetrecords();
    EXPECT_EQ(list->store().record(0).width, -1);
}

TEST_F(ThumbnailListTest, ThePlaceholderComesFromTheProgramFolderOrIsBuiltIn)
{
    EXPECT_EQ(widgets::thumbplaceholder(dir.path()).size(), QSize(90, 90));
    QImage bitmap(98, 98, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    ASSERT_TRUE(bitmap.save(dir.file(QStringLiteral("bitmap.bmp")), "BMP"));
    const QImage placeholder = widgets::thumbplaceholder(dir.path());
    EXPECT_EQ(placeholder.size(), QSize(98, 98));
    EXPECT_EQ(placeholder.pixelColor(5, 5), QColor(Qt::green));
}

} // namespace
