// Folder contents in name order, as the Windows file system gives a folder: the comparison of two
// names and the sorted entries of a real folder whose names were made in shuffled order.

#include "support/shuffled_folder.h"
#include "support/temp_dir.h"
#include "text/files/folder_order.h"

#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace hv;

// The table below holds narrow literals with Cyrillic and accented letters, so they must be
// decoded as UTF-8; read as Latin-1, each such letter would become two units and the order under
// test would change.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(FolderOrder, TwoNamesCompareAsTheWindowsFileSystemKeepsThem)
{
    struct Case {
        const char* first;
        const char* second;
        const char* why;
    };
    // Each first name comes before its second.
    const Case cases[] = {
        {"article_21", "article_4", "numbers are text: 2 is below 4"},
        {"article_1.htm", "article_100.htm", "'.' is below the digits"},
        {"article_3.htm", "Article_32.htm", "case aside, '.' is below the digits"},
        {"a", "a_", "a name before the longer ones it begins"},
        {"ab", "a_b", "'_' lies above the capitals: B < _"},
        {"Zebra", "_under", "Z < _"},
        {"a_", "B", "upper-cased: A_ < B"},
        {"Ba", "b_", "upper-cased: A < _, where lower-cased _ < a"},
        {"0start", "Apple", "digits before letters"},
        {"apple", "BANANA", "case aside: A < B"},
        {"Zebra", "ёж", "Latin before Cyrillic"},
        {"ёж", "арбуз", "Ё (U+0401) before А (U+0410)"},
        {"Ёлка", "арбуз", "ё upper-cased is Ё"},
        {"ёж", "Ёлка", "Ж before Л"},
        {"арбуз", "Яблоко", "А before Я, case aside"},
        {"Apple", "apple", "equal but for case: their own units, A before a"},
        {"Ā", "ÿ", "ÿ upper-cased is Ÿ (U+0178), above Ā (U+0100)"},
    };
    for (const Case& c : cases) {
        const QString a = u(c.first);
        const QString b = u(c.second);
        SCOPED_TRACE(c.why);
        // Both argument orders are tried, so a comparison whose sign does not flip when its
        // arguments are swapped fails here. A name against itself must give exactly 0, which the
        // case-only tie-break (Apple before apple) must not disturb.
        EXPECT_LT(comparefilenames(a, b), 0) << a.toStdString() << " / " << b.toStdString();
        EXPECT_GT(comparefilenames(b, a), 0) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(comparefilenames(a, a), 0);
    }
}

TEST(FolderOrder, AFolderMadeInShuffledOrderIsReadInNameOrder)
{
    test::TempDir dir;
    const QStringList inorder = test::makeshuffledfolder(dir, QStringLiteral(".htm"));
    QStringList expected = test::toplevel(inorder);
    // The two folders at their places among the files.
    expected.insert(expected.indexOf(QStringLiteral("Banana.htm")) + 1, QStringLiteral("Mid"));
    // "sub" goes directly behind "Mid", so "Mid" has to be inserted first: its index is looked up
    // in the list that already holds it.
    expected.insert(expected.indexOf(QStringLiteral("Mid")) + 1, QStringLiteral("sub"));
    QStringList names = expected;
    std::reverse(names.begin(), names.end());
    // Exchanging entries 0 and 5 leaves the input neither sorted nor exactly reversed. The list
    // needs at least six names for this.
    names.swapItemsAt(0, 5);
    sortfilenames(names);
    EXPECT_EQ(names, expected);

    const auto read = [](const QFileInfoList& entries) {
        QStringList l;
        for (const QFileInfo& e : entries) l << e.fileName();
        return l;
    };
    // Folders stand among the files by name instead of being grouped first, hence one expected
    // list for both kinds.
    EXPECT_EQ(read(folderentries(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot)), expected);
    expected.removeAll(QStringLiteral("Mid"));
    expected.removeAll(QStringLiteral("sub"));
    EXPECT_EQ(read(folderentries(dir.path(), QDir::Files)), expected);
    // The name is joined without a separator, so dir.path() has to end in one. In the result '1'
    // sorts below '9', and '_' lies above the digits.
    EXPECT_EQ(read(folderentries(dir.path() + QStringLiteral("Mid"), QDir::Files)),
              (QStringList{"a10.htm", "a9.htm", "A_.htm"}));

    // A stop ends the reading with nothing; a missing folder has nothing.
    const std::atomic<bool> stop{true};
    // The flag is already set before the call, so the result is empty although the folder has
    // files.
    EXPECT_TRUE(folderentries(dir.path(), QDir::Files, &stop).isEmpty());
    EXPECT_TRUE(folderentries(dir.path() + QStringLiteral("missing"), QDir::Files).isEmpty());
}

} // namespace
