// The program's own text files: Windows-1251 unless a character needs UTF-8, written through a
// temporary file.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/files/text_files.h"

#include <QDir>

using namespace hv;
using hv::test::u;

TEST(TextFiles, ListsAreAnsiUnlessACharacterNeedsUtf8)
{
    test::TempDir dir;
    // "тест" in Windows-1251, read back as such.
    dir.write("fllist.hvf", QByteArray("\xF2\xE5\xF1\xF2\r\nabc\r\n"));
    EXPECT_EQ(readsidefile(dir.file("fllist.hvf")), u(u"тест\r\nabc\r\n"));

    const QStringList ansi = {u(u"тест"), QStringLiteral("abc")};
    ASSERT_TRUE(writesidelines(dir.file("a.txt"), ansi));
    EXPECT_EQ(dir.read("a.txt"), QByteArray("\xF2\xE5\xF1\xF2\r\nabc\r\n"));

    // A character Windows-1251 lacks: the whole text goes as UTF-8 with its mark.
    const QStringList wide = {u(u"тест"), u(u"日本"), u(u"€")};
    ASSERT_TRUE(writesidelines(dir.file("w.txt"), wide));
    EXPECT_TRUE(dir.read("w.txt").startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(readsidefile(dir.file("w.txt")), u(u"тест\r\n日本\r\n€\r\n"));

    // The write replaces the file through a temporary one and leaves nothing else behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
