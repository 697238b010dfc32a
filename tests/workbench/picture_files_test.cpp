// Picture files without windows: the type test, the two folder listings and the copy that never
// takes a different file for the picture.

#include "support/temp_dir.h"
#include "workbench/picture_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace hv::workbench;

TEST(PictureFiles, TypeTest)
{
    struct Case {
        const char* name;
        bool jpg, png, gif;
        bool matches;
    };
    const Case cases[] = {
        {"PHOTO.JPG", true, false, false, true}, {"a.JPEG", true, false, false, true},
        {"x.tar.png", false, true, false, true}, {"anim.Gif", false, false, true, true},
        {"readme", true, true, true, false},     {"image.bmp", true, true, true, false},
        {"PHOTO.JPG", false, true, true, false}, {"x.tar.png", true, false, true, false},
        {"png", true, true, true, false},        {"a.jpg.txt", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picturetypematches(QString::fromUtf8(c.name), PictureTypes{c.jpg, c.png, c.gif}),
                  c.matches);
    }
}

TEST(PictureFiles, ListingsOfAFolderAndOfItsSubfolders)
{
    hv::test::TempDir dir;
    for (const char* name : {"a.jpg", "b.PNG", "notes.txt", "sub/c.gif", "sub/deeper/d.jpeg",
                             "sub/deeper/e.bmp", "other/f.png"})
        dir.write(QString::fromUtf8(name), "x");
    const std::atomic<bool> go{false};
    QStringList found;
    const auto collect = [&](const QStringList& batch) { found << batch; };

    scanfolderimages(dir.path(), PictureTypes{}, go, collect);
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.PNG")}));

    found.clear();
    findfile2(dir.path(), PictureTypes{}, go, collect);
    QStringList sorted = found;
    sorted.sort();
    const QString root = QDir(dir.path()).path() + u'/';
    EXPECT_EQ(sorted,
              QStringList({root + QStringLiteral("a.jpg"), root + QStringLiteral("b.PNG"),
                           root + QStringLiteral("other/f.png"), root + QStringLiteral("sub/c.gif"),
                           root + QStringLiteral("sub/deeper/d.jpeg")}));
    // Depth first: a subfolder's pictures follow one another.
    const qsizetype c = found.indexOf(root + QStringLiteral("sub/c.gif"));
    const qsizetype d = found.indexOf(root + QStringLiteral("sub/deeper/d.jpeg"));
    EXPECT_EQ(std::abs(c - d), 1);

    // A set stop flag ends a listing at once; a missing folder lists nothing.
    const std::atomic<bool> stop{true};
    found.clear();
    findfile2(dir.path(), PictureTypes{}, stop, collect);
    EXPECT_TRUE(found.isEmpty());
    scanfolderimages(dir.path() + QStringLiteral("missing"), PictureTypes{}, go, collect);
    EXPECT_TRUE(found.isEmpty());
}

TEST(PictureFiles, ACopyNeverTakesAnotherFileForThePicture)
{
    hv::test::TempDir dir;
    const QString picture = dir.write(QStringLiteral("src/a.jpg"), "picture bytes");
    const QString same = dir.write(QStringLiteral("same/a.jpg"), "picture bytes");
    const QString other = dir.write(QStringLiteral("other/a.jpg"), "another picture");
    const QString longer = dir.write(QStringLiteral("longer/a.jpg"), "picture bytes and more");
    QDir().mkpath(dir.file(QStringLiteral("empty")));

    // A new copy.
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("empty"))),
              dir.file(QStringLiteral("empty/a.jpg")));
    EXPECT_EQ(dir.read(QStringLiteral("empty/a.jpg")), QByteArray("picture bytes"));
    // An identical file already there, and the picture's own folder.
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("same"))), same);
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("src/"))), picture);
    // A different file of the same name is kept and not taken for the picture.
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("other"))), QString());
    EXPECT_EQ(dir.read(QStringLiteral("other/a.jpg")), QByteArray("another picture"));
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("longer"))), QString());
    // A picture that is gone, and a folder that is not there.
    EXPECT_EQ(
        copypictureinto(dir.file(QStringLiteral("src/gone.jpg")), dir.file(QStringLiteral("same"))),
        QString());
    EXPECT_EQ(copypictureinto(picture, dir.file(QStringLiteral("nowhere"))), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nowhere"))));
}

} // namespace
