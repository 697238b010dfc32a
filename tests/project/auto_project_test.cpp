// The auto-project written in the background: once per burst of changes, never while a project
// is half read, at the latest after a while when changes never pause, the newest state last,
// and a failed write leaving the old file whole.

#include "project/auto_project.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

using namespace hv::project;
using hv::test::waituntil;

namespace {

constexpr AutoProject::Delays quick{40, 2000};

class AutoProjectTest : public ::testing::Test {
protected:
    hv::test::TempDir dir;
    SettingsStore store;
    const QString path = dir.file(QStringLiteral("new_options.ini"));
    std::unique_ptr<AutoProject> autoproject;
    std::vector<bool> written; // each background write's outcome, in order
    // The file as it was when each write was told of (a later write may replace it).
    std::vector<QByteArray> seen;

    void make(AutoProject::Delays delays = quick)
    {
        autoproject = std::make_unique<AutoProject>(store, path, delays);
        QObject::connect(autoproject.get(), &AutoProject::written, [this](bool ok) {
            written.push_back(ok);
            seen.push_back(hv::test::readfile(path));
        });
    }
    void SetUp() override { make(); }
    // What a write of the store as it is now puts on disk.
    QByteArray now() const { return QByteArray("\xEF\xBB\xBF") + projecttext(store).toUtf8(); }
    bool waitwrites(std::size_t n)
    {
        return waituntil([&] { return written.size() >= n; });
    }
    // Lets the event loop run until a timer of `ms` has fired: long enough for any write that
    // was due to have begun.
    static void spin(int ms)
    {
        bool fired = false;
        QTimer::singleShot(ms, [&] { fired = true; });
        waituntil([&] { return fired; });
    }
    QStringList files() const
    {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }
};

} // namespace

TEST_F(AutoProjectTest, NothingIsWrittenBeforeTheStart)
{
    store.settext(u"TForm1.Edit5", QStringLiteral("<h1>"));
    autoproject->savenow();
    spin(quick.quietms * 5);
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(QFile::exists(path));

    // Started, a run's start writes at once what the settings hold, earlier changes included.
    autoproject->start();
    autoproject->savenow();
    ASSERT_TRUE(waitwrites(1));
    EXPECT_EQ(written, std::vector<bool>{true});
    EXPECT_TRUE(seen[0] == now());
}

TEST_F(AutoProjectTest, ABurstOfChangesIsWrittenOnceWhenTheSettingsAreStill)
{
    autoproject->start();
    // Typed key by key, then a box ticked: one write of the end state.
    for (const QString& typed :
         {QStringLiteral("<"), QStringLiteral("<h"), QStringLiteral("<h1"), QStringLiteral("<h1>")})
        store.settext(u"TForm1.Edit20", typed);
    store.setflag(u"TForm1.CheckBox12", true);
    ASSERT_TRUE(waitwrites(1));
    EXPECT_TRUE(seen[0] == now());
    EXPECT_TRUE(seen[0].contains("<HV_PARSING_CHECK_12>1</HV_PARSING_CHECK_12>"));

    // The next change is the second write: the burst made no other.
    store.settext(u"TForm1.Edit22", QStringLiteral("</h1>"));
    ASSERT_TRUE(waitwrites(2));
    EXPECT_EQ(written.size(), 2u);
    EXPECT_TRUE(seen[1] == now());
    EXPECT_EQ(files(), QStringList{QStringLiteral("new_options.ini")});
}

TEST_F(AutoProjectTest, AHeldStoreIsWrittenOnlyOnceTheHoldEnds)
{
    autoproject->start();
    {
        const AutoProject::Hold hold(*autoproject);
        // Half of a project read: the reset's defaults and part of the file. A message box or
        // the reader's own pause lets the event loop run meanwhile.
        store.list(u"TForm1.ListBox1")->setitems({QStringLiteral(" загрузка списка ссылок...")});
        store.settext(u"TForm1.Edit5", QStringLiteral("<div>"));
        autoproject->savenow();
        spin(quick.quietms * 5);
        EXPECT_TRUE(written.empty());
        EXPECT_FALSE(QFile::exists(path));
        {
            const AutoProject::Hold inner(*autoproject); // a reset inside a read
            store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://a.ru/1")});
        }
        spin(quick.quietms * 5);
        EXPECT_TRUE(written.empty());
        store.settext(u"TForm1.Edit6", QStringLiteral("</div>"));
    }
    ASSERT_TRUE(waitwrites(1));
    EXPECT_TRUE(seen[0] == now());
    EXPECT_TRUE(seen[0].contains("<HV_PARSING_LB_1>http://a.ru/1\r\n</HV_PARSING_LB_1>"));
}

// The settings are never still for the quiet time (an hour), however slowly the changes come:
// the write that comes is the longest wait's, no sooner than it, while the changes go on.
TEST_F(AutoProjectTest, ChangesThatNeverPauseAreWrittenAtTheLatestAfterTheLongestWait)
{
    constexpr AutoProject::Delays neverquiet{3600000, 600};
    make(neverquiet);
    autoproject->start();
    // A run taking addresses off the list.
    QElapsedTimer sincefirst;
    sincefirst.start();
    store.list(u"TForm1.ListBox1")->setitems(QStringList(2000, QStringLiteral("http://a.ru/")));
    store.list(u"TForm1.ListBox1")->removeat(0);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { store.list(u"TForm1.ListBox1")->removeat(0); });
    ticker.start(20);
    qint64 writtenafter = -1;
    QObject::connect(autoproject.get(), &AutoProject::written,
                     [&] { writtenafter = sincefirst.elapsed(); });
    ASSERT_TRUE(waitwrites(1));
    EXPECT_TRUE(ticker.isActive());
    // A timer may run early by a twentieth of its time.
    EXPECT_GE(writtenafter, neverquiet.longestms * 19 / 20 - 1);
    // A whole list as it stood at some moment, not the one before the run.
    const qsizetype listed = seen[0].count("http://a.ru/\r\n");
    EXPECT_LT(listed, 2000);
    EXPECT_GT(listed, 0);
}

TEST_F(AutoProjectTest, TheNewestStateIsTheOneThatStays)
{
    autoproject->start();
    // Long enough that the writes overlap the changes.
    QStringList links;
    for (int i = 0; i < 100000; ++i) links << QStringLiteral("http://site.test/%1.html").arg(i);
    store.list(u"TForm1.ListBox1")->setitems(links);
    for (int i = 1; i <= 5; ++i) {
        store.settext(u"TForm1.Edit35", QString::number(i));
        autoproject->savenow();
    }
    const QByteArray last = now();
    ASSERT_TRUE(waituntil([&] { return !written.empty() && seen.back() == last; }));
    EXPECT_LE(written.size(), 5u);
    // Nothing older comes after it: stopping waits for a write under way.
    autoproject->stop();
    EXPECT_TRUE(hv::test::readfile(path) == last);
    EXPECT_EQ(files(), QStringList{QStringLiteral("new_options.ini")});

    // A write under way at the stop has ended when the stop returns (or never began), whole;
    // after it nothing changes the file any more, whatever changes.
    autoproject->start();
    store.settext(u"TForm1.Edit35", QStringLiteral("6"));
    const QByteArray six = now();
    autoproject->savenow();
    autoproject->stop();
    const QByteArray atstop = hv::test::readfile(path);
    EXPECT_TRUE(atstop == last || atstop == six);
    store.settext(u"TForm1.Edit35", QStringLiteral("7"));
    autoproject->savenow();
    spin(quick.quietms * 10);
    EXPECT_TRUE(hv::test::readfile(path) == atstop);
    EXPECT_EQ(files(), QStringList{QStringLiteral("new_options.ini")});
}

TEST_F(AutoProjectTest, AFailedWriteLeavesTheOldFileWholeAndTheNextChangeTriesAgain)
{
    autoproject->start();
    autoproject->savenow();
    ASSERT_TRUE(waitwrites(1));
    const QByteArray before = hv::test::readfile(path);

    // The write is cut short part of the way through.
    store.list(u"TForm1.ListBox1")->setitems(QStringList(2000, QStringLiteral("http://new.ru/")));
    {
        const hv::test::FileSizeLimit limit(4096);
        autoproject->savenow();
        ASSERT_TRUE(waitwrites(2));
    }
    EXPECT_EQ(written, (std::vector<bool>{true, false}));
    EXPECT_TRUE(hv::test::readfile(path) == before);
    EXPECT_EQ(files(), QStringList{QStringLiteral("new_options.ini")});

    store.settext(u"TForm1.Edit35", QStringLiteral("3"));
    ASSERT_TRUE(waitwrites(3));
    EXPECT_TRUE(written[2]);
    EXPECT_TRUE(hv::test::readfile(path) == now());
}
