// The folder watch over real folders: the entries that came, went or were renamed are told by
// name, the folder itself going ends its watch, two paths of one folder are both told, and a
// watch that was cleared tells nothing.

#include "platform/folder_watch.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSet>

using hv::platform::FolderWatch;
using hv::test::waituntil;

namespace {

// The names told for each folder, gathered as the signals come.
struct Told {
    explicit Told(FolderWatch& watch)
    {
        QObject::connect(&watch, &FolderWatch::changed,
                         [this](const QString& folder, const QStringList& names) {
                             if (names.isEmpty()) whole.insert(folder);
                             for (const QString& name : names) named[folder].insert(name);
                         });
    }
    QHash<QString, QSet<QString>> named;
    QSet<QString> whole;
};

} // namespace

TEST(FolderWatch, TellsTheEntriesThatCameWentOrWereRenamedAndTheFolderGoing)
{
    hv::test::TempDir dir;
    const QString folder = QDir::cleanPath(dir.file(QStringLiteral("watched")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/old")));
    FolderWatch watch;
    Told told(watch);
    ASSERT_TRUE(watch.watch(folder));
    EXPECT_TRUE(watch.watches(folder));
    EXPECT_FALSE(watch.watch(dir.file(QStringLiteral("none"))));
    EXPECT_EQ(watch.count(), 1);

    QDir d(folder);
    ASSERT_TRUE(d.mkdir(QStringLiteral("made")));
    dir.write(QStringLiteral("watched/file.txt"), "x");
    ASSERT_TRUE(d.rename(QStringLiteral("old"), QStringLiteral("new")));
    ASSERT_TRUE(d.rmdir(QStringLiteral("made")));
    const QSet<QString> names{QStringLiteral("made"), QStringLiteral("file.txt"),
                              QStringLiteral("old"), QStringLiteral("new")};
    EXPECT_TRUE(waituntil([&] { return told.named.value(folder) == names; }))
        << QStringList(told.named.value(folder).values()).join(u',').toStdString();
    EXPECT_TRUE(told.whole.isEmpty());

    ASSERT_TRUE(d.removeRecursively());
    EXPECT_TRUE(waituntil([&] { return told.whole.contains(folder); }));
    EXPECT_EQ(watch.count(), 0);
    EXPECT_FALSE(watch.watches(folder));
}

TEST(FolderWatch, TwoPathsOfOneFolderAreBothToldAndAClearedWatchTellsNothing)
{
    hv::test::TempDir dir;
    const QString folder = QDir::cleanPath(dir.file(QStringLiteral("real")));
    const QString link = QDir::cleanPath(dir.file(QStringLiteral("link")));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, link));
    FolderWatch watch;
    Told told(watch);
    ASSERT_TRUE(watch.watch(folder));
    ASSERT_TRUE(watch.watch(link));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("a")));
    EXPECT_TRUE(waituntil([&] {
        return told.named.value(folder).contains(QStringLiteral("a")) &&
               told.named.value(link).contains(QStringLiteral("a"));
    }));
    // The link's path let go, the folder's still told.
    watch.unwatch(link);
    EXPECT_TRUE(watch.watches(folder));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("b")));
    EXPECT_TRUE(waituntil([&] { return told.named.value(folder).contains(QStringLiteral("b")); }));
    EXPECT_FALSE(told.named.value(link).contains(QStringLiteral("b")));

    // Cleared: another watch on the folder hears the next change, this one nothing.
    watch.clear();
    EXPECT_EQ(watch.count(), 0);
    FolderWatch witness;
    Told heard(witness);
    ASSERT_TRUE(witness.watch(folder));
    told.named.clear();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("c")));
    EXPECT_TRUE(waituntil([&] { return heard.named.value(folder).contains(QStringLiteral("c")); }));
    EXPECT_TRUE(told.named.isEmpty());
    EXPECT_TRUE(told.whole.isEmpty());
}
