// The picture routines without a window: resizing from the source, cropping, the names a saved
// picture gets, saving that never loses the picture, and the mass resize of one picture.

#include "support/temp_dir.h"
#include "test_picture.h"
#include "workbench/picture_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace hv::workbench;

// A picture whose left half is red and right half blue (mirroring shows), half transparent
// at the top when asked.
QImage makepicture(int w, int h, bool transparenttop = false)
{
    return hv::test::halvespicture(w, h, transparenttop);
}

QSize filesize(const QString& path)
{
    return QImageReader(path).size();
}

// The largest difference of one channel between the two pictures.
int maxdifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            most = std::max({most, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                             std::abs(p.blue() - q.blue())});
        }
    return most;
}

// A picture of random pixels (opaque unless asked), so that any change of the scaling shows.
QImage noisepicture(int w, int h, bool transparent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = transparent ? random.generate() : random.generate() | 0xff000000u;
    }
    image.setText(QStringLiteral("Comment"), QStringLiteral("noise"));
    image.setDotsPerMeterX(2000);
    image.setDotsPerMeterY(3000);
    return image;
}

TEST(PictureEdit, EachResizeStartsFromTheSource)
{
    const QImage source = makepicture(1000, 500);
    const auto half = resizepicture(source, 500, 250);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), QSize(500, 250));
    const auto back = resizepicture(source, 1000, 500);
    ASSERT_TRUE(back);
    EXPECT_LE(maxdifference(*back, source), 8);
    // Sizes that cannot be made.
    EXPECT_FALSE(resizepicture(source, 0, 10));
    EXPECT_FALSE(resizepicture(source, 10, -1));
    EXPECT_FALSE(resizepicture(source, 100000, 100000));
}

// Resizing gives exactly what Qt's smooth scaling of the picture's ARGB form gives, pixels and
// what goes into a file alike, whether the picture is opaque or not, read as ARGB or as RGB,
// with or without its premultiplied copy made beforehand, on either side of the sizes where Qt
// changes its way of scaling (a side below half, a source of 2^20 pixels).
TEST(PictureEdit, ResizeIsQtSmoothScalingOfTheArgbPicture)
{
    struct Case {
        int sw, sh, w, h;
    };
    const Case cases[] = {
        {1200, 800, 3000, 2000},  {1200, 800, 17, 9},       {1200, 800, 1, 1},
        {1200, 800, 7001, 300},   {1200, 800, 450, 4500},   {1024, 1024, 1000, 1000},
        {1023, 1024, 1000, 1000}, {600, 400, 299, 200},     {600, 400, 300, 200},
        {600, 400, 300, 199},     {1024, 1024, 2000, 1500}, {1500, 1000, 1499, 1000},
        {2000, 1500, 800, 600},
    };
    for (const bool transparent : {false, true}) {
        for (const Case& c : cases) {
            const QImage argb = noisepicture(c.sw, c.sh, transparent);
            const QImage expected =
                argb.scaled(c.w, c.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
            // Made once for the source, as the editor does.
            const QImage premultiplied = premultipliedcopy(argb);
            EXPECT_EQ(premultiplied.isNull(),
                      !transparent || qint64(c.sw) * c.sh < (qint64(1) << 20));
            for (const QImage& source : {argb, argb.convertToFormat(QImage::Format_RGB32)}) {
                if (transparent && source.format() == QImage::Format_RGB32) continue;
                SCOPED_TRACE(testing::Message()
                             << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h << " format "
                             << source.format() << (transparent ? " transparent" : ""));
                const auto resized = resizepicture(source, c.w, c.h, premultiplied);
                ASSERT_TRUE(resized);
                EXPECT_EQ(resized->format(), QImage::Format_ARGB32);
                ASSERT_EQ(resized->size(), expected.size());
                EXPECT_TRUE(*resized == expected);
                EXPECT_EQ(resized->dotsPerMeterX(), 2000);
                EXPECT_EQ(resized->dotsPerMeterY(), 3000);
                EXPECT_EQ(resized->text(QStringLiteral("Comment")), QStringLiteral("noise"));
                const auto alone = resizepicture(source, c.w, c.h);
                ASSERT_TRUE(alone);
                EXPECT_TRUE(*alone == expected);
            }
        }
    }
    // The source is left as it was.
    const QImage source = noisepicture(1100, 1000, false);
    const QImage copy = source.copy();
    ASSERT_TRUE(resizepicture(source, 300, 200));
    EXPECT_TRUE(source == copy);
}

TEST(PictureEdit, CropByFourMargins)
{
    const QImage source = makepicture(300, 200);
    const auto cut = croppicture(source, 10, 20, 30, 40);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(270, 130));
    EXPECT_EQ(cut->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_FALSE(croppicture(source, 150, 150, 0, 0));
    EXPECT_FALSE(croppicture(source, 0, 0, 100, 100));
    // A negative margin widens the picture with a transparent band.
    const auto wider = croppicture(source, -10, 0, 0, 0);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->size(), QSize(310, 200));
    EXPECT_EQ(wider->pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(wider->pixelColor(15, 5), QColor(Qt::red));
}

TEST(PictureEdit, NamesOfSavedPictures)
{
    struct Case {
        const char* path;
        const char* format;
        const char* target;
    };
    const Case cases[] = {
        {"/p/PHOTO.JPG", "jpg", "/p/PHOTO.JPG"}, {"/p/photo.jpeg", "jpg", "/p/photo.jpg"},
        {"/p/a.png", "jpg", "/p/a.jpg"},         {"/p/a.PNG", "png", "/p/a.PNG"},
        {"/p/a.jpg", "png", "/p/a.png"},         {"/p.d/a", "png", "/p.d/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(savetargetpath(QString::fromUtf8(c.path), QString::fromUtf8(c.format)),
                  QString::fromUtf8(c.target));
    }
}

TEST(PictureEdit, SavingNeverLosesThePicture)
{
    hv::test::TempDir dir;
    // A transparent PNG saved as jpg: white where it was transparent, the PNG gone.
    const QString png = dir.file(QStringLiteral("a.png"));
    ASSERT_TRUE(makepicture(40, 40, true).save(png));
    const auto jpg = savepicture(loadpicture(png), png, QStringLiteral("jpg"), 87);
    ASSERT_TRUE(jpg);
    EXPECT_EQ(*jpg, dir.file(QStringLiteral("a.jpg")));
    EXPECT_FALSE(QFile::exists(png));
    const QImage written = loadpicture(*jpg);
    EXPECT_GT(written.pixelColor(20, 5).lightness(), 240);
    EXPECT_EQ(written.pixelColor(5, 30).red() > 200, true);

    // a.PNG saved as png keeps its name; PHOTO.JPG saved as jpg is rewritten in place.
    const QString upper = dir.file(QStringLiteral("b.PNG"));
    ASSERT_TRUE(makepicture(20, 20).save(upper, "PNG"));
    EXPECT_EQ(savepicture(loadpicture(upper), upper, QStringLiteral("png"), 87), upper);
    const QString photo = dir.file(QStringLiteral("PHOTO.JPG"));
    ASSERT_TRUE(makepicture(20, 20).save(photo, "JPG"));
    EXPECT_EQ(savepicture(loadpicture(photo), photo, QStringLiteral("jpg"), 87), photo);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    // Quality: 30 is smaller than 87.
    const QImage big = makepicture(400, 300);
    QImage noisy = big;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    const QString q30 = dir.file(QStringLiteral("q30.jpg"));
    const QString q87 = dir.file(QStringLiteral("q87.jpg"));
    ASSERT_TRUE(writepicture(noisy, q30, QStringLiteral("jpg"), 30, false));
    ASSERT_TRUE(writepicture(noisy, q87, QStringLiteral("jpg"), 87, false));
    EXPECT_LT(QFileInfo(q30).size(), QFileInfo(q87).size());

    // A format other than jpg or png writes and deletes nothing.
    EXPECT_FALSE(savepicture(loadpicture(photo), photo, QStringLiteral("bmp"), 87));
    EXPECT_TRUE(QFile::exists(photo));

    // In a folder that cannot be written the save fails and the file stays byte for byte.
    const QString locked = dir.file(QStringLiteral("locked/c.png"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("locked"))));
    ASSERT_TRUE(makepicture(30, 30, true).save(locked));
    const QByteArray before = dir.read(QStringLiteral("locked/c.png"));
    QFile::setPermissions(dir.file(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool root = QFileInfo(dir.file(QStringLiteral("locked"))).isWritable();
    if (!root) {
        EXPECT_FALSE(savepicture(loadpicture(locked), locked, QStringLiteral("jpg"), 87));
        EXPECT_FALSE(savepicture(loadpicture(locked), locked, QStringLiteral("png"), 87));
        EXPECT_EQ(dir.read(QStringLiteral("locked/c.png")), before);
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("locked/c.jpg"))));
    }
    QFile::setPermissions(dir.file(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A target that cannot be written even with every right (a folder stands there).
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("locked/c.jpg"))));
    EXPECT_FALSE(savepicture(loadpicture(locked), locked, QStringLiteral("jpg"), 87));
    EXPECT_EQ(dir.read(QStringLiteral("locked/c.png")), before);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("locked/c.jpg"))).isDir());
}

TEST(PictureEdit, MassResizeSizes)
{
    struct Case {
        MassResizeOptions::Mode mode;
        int w, h;
        int nw, nh;
    };
    const Case cases[] = {
        {MassResizeOptions::shrink, 1000, 500, 350, 175},
        {MassResizeOptions::shrink, 400, 1000, 120, 300},
        {MassResizeOptions::shrink, 1000, 900, 350, 315},
        {MassResizeOptions::shrink, 200, 100, 200, 100},
        {MassResizeOptions::all, 1000, 500, 350, 175},
        {MassResizeOptions::all, 100, 400, 350, 1400},
        {MassResizeOptions::keep, 1000, 500, 1000, 500},
        {MassResizeOptions::all, 100000, 1, 350, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.w << "x" << c.h);
        MassResizeOptions o;
        o.mode = c.mode;
        EXPECT_EQ(massresizesize(c.w, c.h, o), QSize(c.nw, c.nh));
    }
}

// A run passes one decoding buffer from picture to picture: each file comes out as it does
// when processed alone, whatever size and kind the picture before it had.
TEST(PictureEdit, MassResizeWithOneBufferForTheRun)
{
    hv::test::TempDir alone, run;
    struct Picture {
        const char* name;
        QImage image;
        const char* format;
    };
    const Picture pictures[] = {
        {"a.jpg", noisepicture(1300, 900, false), "JPG"},
        {"b.jpg", noisepicture(1300, 900, false).mirrored(), "JPG"},
        {"c.png", noisepicture(500, 300, true), "PNG"},
        {"d.jpg", noisepicture(640, 480, false).convertToFormat(QImage::Format_Grayscale8), "JPG"},
        {"e.jpg", noisepicture(1300, 900, false).convertToFormat(QImage::Format_RGB888), "JPG"},
        {"f.jpg", noisepicture(300, 200, false), "JPG"},
    };
    MassResizeOptions o;
    o.mode = MassResizeOptions::shrink;
    o.boxwidth = 800;
    o.boxheight = 600;
    o.mirror = true;
    QImage buffer;
    for (const Picture& p : pictures) {
        const QString name = QString::fromLatin1(p.name);
        ASSERT_TRUE(p.image.save(alone.file(name), p.format, 90));
        ASSERT_TRUE(QFile::copy(alone.file(name), run.file(name)));
        EXPECT_EQ(massresizepicture(alone.file(name), o), alone.file(name));
        EXPECT_EQ(massresizepicture(run.file(name), o, &buffer), run.file(name));
        EXPECT_EQ(run.read(name), alone.read(name)) << p.name;
    }
}

// A picture whose new file cannot be written is skipped: its file and its entry stay as they
// were, and the run goes on with the next one.
TEST(PictureEdit, MassResizeSkipsAPictureItCannotWrite)
{
    hv::test::TempDir dir;
    const QString png = dir.file(QStringLiteral("a.png"));
    ASSERT_TRUE(makepicture(900, 600, true).save(png));
    const QByteArray before = dir.read(QStringLiteral("a.png"));
    // A folder stands where the converted picture would go.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("a.jpg"))));
    const QString next = dir.file(QStringLiteral("b.png"));
    ASSERT_TRUE(makepicture(900, 600).save(next));
    MassResizeOptions o;
    o.mode = MassResizeOptions::shrink;
    o.convert = true;
    o.format = QStringLiteral("jpg");
    QImage buffer;
    EXPECT_EQ(massresizepicture(png, o, &buffer), png);
    EXPECT_EQ(dir.read(QStringLiteral("a.png")), before);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a.jpg"))).isDir());
    EXPECT_EQ(massresizepicture(next, o, &buffer), dir.file(QStringLiteral("b.jpg")));
    EXPECT_EQ(filesize(dir.file(QStringLiteral("b.jpg"))), QSize(350, 233));
    EXPECT_FALSE(QFile::exists(next));
}

TEST(PictureEdit, MassResizeOfOnePicture)
{
    hv::test::TempDir dir;
    MassResizeOptions shrink;
    shrink.mode = MassResizeOptions::shrink;

    const QString wide = dir.file(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(makepicture(1000, 500).save(wide, "JPG"));
    EXPECT_EQ(massresizepicture(wide, shrink), wide);
    EXPECT_EQ(filesize(wide), QSize(350, 175));

    // A GIF stays untouched unless it is to become a PNG.
    const QString gif = dir.file(QStringLiteral("anim.gif"));
    ASSERT_TRUE(QFile::copy(wide, gif));
    const QByteArray gifbytes = dir.read(QStringLiteral("anim.gif"));
    EXPECT_EQ(massresizepicture(gif, shrink), gif);
    EXPECT_EQ(dir.read(QStringLiteral("anim.gif")), gifbytes);
    MassResizeOptions topng = shrink;
    topng.gifstopng = true;
    EXPECT_EQ(massresizepicture(gif, topng), dir.file(QStringLiteral("anim.png")));
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_EQ(QImageReader(dir.file(QStringLiteral("anim.png"))).format(), QByteArray("png"));

    // A PNG converted to jpg gets white under transparency.
    const QString png = dir.file(QStringLiteral("t.png"));
    ASSERT_TRUE(makepicture(40, 40, true).save(png));
    MassResizeOptions tojpg;
    tojpg.convert = true;
    tojpg.format = QStringLiteral("jpg");
    EXPECT_EQ(massresizepicture(png, tojpg), dir.file(QStringLiteral("t.jpg")));
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_GT(loadpicture(dir.file(QStringLiteral("t.jpg"))).pixelColor(20, 5).lightness(), 240);

    // PHOTO.JPG is rewritten under its own name; a .bmp is left alone.
    const QString photo = dir.file(QStringLiteral("PHOTO.JPG"));
    ASSERT_TRUE(makepicture(500, 100).save(photo, "JPG"));
    EXPECT_EQ(massresizepicture(photo, tojpg), photo);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("PHOTO.jpg"))));
    const QString bmp = dir.file(QStringLiteral("b.bmp"));
    ASSERT_TRUE(makepicture(500, 100).save(bmp, "BMP"));
    const QByteArray bmpbytes = dir.read(QStringLiteral("b.bmp"));
    EXPECT_EQ(massresizepicture(bmp, shrink), bmp);
    EXPECT_EQ(dir.read(QStringLiteral("b.bmp")), bmpbytes);

    // The mirror flips left to right.
    const QString mirror = dir.file(QStringLiteral("m.png"));
    ASSERT_TRUE(makepicture(40, 20).save(mirror));
    MassResizeOptions flip;
    flip.mirror = true;
    EXPECT_EQ(massresizepicture(mirror, flip), mirror);
    const QImage flipped = loadpicture(mirror);
    EXPECT_EQ(flipped.pixelColor(2, 10), QColor(Qt::blue));
    EXPECT_EQ(flipped.pixelColor(37, 10), QColor(Qt::red));
}

} // namespace
