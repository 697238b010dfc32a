// The project file writer: the exact bytes of a default project, the entries that depend on
// control state, and saves that fail.

#include "platform/program_folder.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

using namespace hv::project;

namespace {

const QString failuremessage =
    QStringLiteral("Не удалось сохранить проект!\n\rВозможно нет прав для записи файла.");

QByteArray readbytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of an entry as a reader finds it: the text between the first opening and the first
// closing tag; nullopt when the entry is absent.
std::optional<QString> entry(const QString& text, const QString& tag)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype a = text.indexOf(open);
    if (a < 0) return std::nullopt;
    const qsizetype b = text.indexOf(QStringLiteral("</") + tag + u'>', a);
    return text.mid(a + open.size(), b - a - open.size());
}

class ProjectWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(hv::platform::programfolder(), QStringLiteral("/tmp/harvella-project-tests/"));
        fake = std::make_shared<hv::platform::FakeMessages>();
    }
    std::shared_ptr<hv::platform::FakeMessages> fake;
    hv::test::TempDir dir;
    SettingsStore store;
};

} // namespace

TEST_F(ProjectWriter, DefaultsAreWrittenByteForByteAsTheFixture)
{
    const QString path = dir.file(QStringLiteral("defaults.hvp"));
    ASSERT_TRUE(saveproj(store, path, *fake));
    const QByteArray expected =
        readbytes(QStringLiteral(HV_TESTS_DIR "/data/project_defaults.hvp"));
    ASSERT_FALSE(expected.isEmpty());
    const QByteArray written = readbytes(path);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected)
        << "the default project differs from tests/data/project_defaults.hvp";
    EXPECT_TRUE(fake->calls().empty());

    // Two saves of unchanged settings are identical.
    const QString again = dir.file(QStringLiteral("again.hvp"));
    ASSERT_TRUE(saveproj(store, again, *fake));
    EXPECT_TRUE(readbytes(again) == written);
}

// The fixture itself, read the way the format describes it, so that a fixture written again by
// a faulty writer cannot pass.
TEST_F(ProjectWriter, TheFixtureHasTheShapeOfADefaultProject)
{
    const QByteArray bytes = readbytes(QStringLiteral(HV_TESTS_DIR "/data/project_defaults.hvp"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_EQ(QString(text).remove(QStringLiteral("\r\n")).count(QLatin1Char('\r')), 0);
    EXPECT_EQ(QString(text).remove(QStringLiteral("\r\n")).count(QLatin1Char('\n')), 0);
    const QString header = projectheader + QStringLiteral("\r\n");
    ASSERT_TRUE(text.startsWith(header));
    text.remove(0, header.size());

    // Entries one after the other, each closed by its own tag and CR LF; the first block ends at
    // an empty line.
    QStringList block1, block2;
    QStringList* block = &block1;
    while (!text.isEmpty()) {
        if (block == &block1 && text.startsWith(QStringLiteral("\r\n"))) {
            block = &block2;
            text.remove(0, 2);
            continue;
        }
        ASSERT_TRUE(text.startsWith(u'<'));
        const QString tag = text.mid(1, text.indexOf(u'>') - 1);
        const QString close = QStringLiteral("</") + tag + QStringLiteral(">\r\n");
        const qsizetype end = text.indexOf(close);
        ASSERT_GT(end, 0) << tag.toStdString();
        *block << tag;
        if (tag == u"HV_PARSING_SYN_F46_1") {
            const QString value = text.mid(tag.size() + 2, end - tag.size() - 2);
            EXPECT_EQ(value.count(QStringLiteral("\r\n")), 24);
            EXPECT_TRUE(value.endsWith(QStringLiteral("<HV_CYCLE_GRAN_3!>\r\n")));
        }
        if (tag == u"HV_PARSING_FORM_CA") {
            EXPECT_TRUE(text.startsWith(QStringLiteral("<HV_PARSING_FORM_CA>безымянный.hvp</")));
        }
        text.remove(0, end + close.size());
    }
    EXPECT_EQ(block1.size(), 272);
    EXPECT_EQ(block2.size(), 394);
    EXPECT_FALSE(block1.contains(QStringLiteral("F48_LB_2")));
    EXPECT_EQ(block2.first(), QStringLiteral("HV_PARSING_ACTIVEPG"));
    EXPECT_EQ(block2.last(), QStringLiteral("HV_PARSING_SE60_1"));
}

TEST_F(ProjectWriter, TheScannerQueueIsStoredOnlyWhileItsSwitchIsOn)
{
    store.list(u"TForm48.ListBox2")
        ->setitems({QStringLiteral("http://a.ru/"), QStringLiteral("http://b.ru/")});
    EXPECT_FALSE(entry(projecttext(store), QStringLiteral("F48_LB_2")));

    store.setflag(u"TForm48.CheckBox3", true);
    const QString text = projecttext(store);
    EXPECT_EQ(entry(text, QStringLiteral("F48_LB_2")),
              QStringLiteral("http://a.ru/\r\nhttp://b.ru/\r\n"));
    // Right after the switch, in the first block, before the empty line.
    const qsizetype queue = text.indexOf(QStringLiteral("<F48_LB_2>"));
    EXPECT_EQ(text.indexOf(QStringLiteral("</F48_CB_3>\r\n<F48_LB_2>")) + 13, queue);
    EXPECT_LT(queue, text.indexOf(QStringLiteral("\r\n\r\n<HV_PARSING_ACTIVEPG>")));
}

TEST_F(ProjectWriter, ValuesAreWrittenRawByKind)
{
    store.settext(u"TForm57.Memo1", QStringLiteral("a\nb"));
    store.settext(u"TForm1.Edit5", QStringLiteral("<div class=\"x\"></HV_PARSING_EDIT_5>"));
    store.list(u"TForm1.ListBox1")
        ->setitems({QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")});
    store.list(u"TForm54.ListBox1")
        ->setitems({QStringLiteral("1.2.3.4:80"), QStringLiteral("5.6.7.8:3128")});
    store.setnumber(u"TForm87.SpinEdit2", -3);
    store.setcaption(u"TForm1.CheckBox3", QStringLiteral("цена"));
    store.setflag(u"TForm1.CheckBox3", true);
    store.settext(u"current_project_path", QStringLiteral("/home/u/p.hvp"));
    const QString text = projecttext(store);

    const struct {
        const char* tag;
        QString value;
    } cases[] = {
        {"F57_M_01", QStringLiteral("a\r\nb")},
        {"HV_PARSING_LB_1", QStringLiteral("u1\r\nu2\r\nu3\r\n")},
        {"HV_PARSING_LB_54_1", QStringLiteral("1.2.3.4:80\r\n5.6.7.8:3128\r\n")},
        {"F87_SE_2", QStringLiteral("-3")},
        {"F1_CBCAPTION_03", QStringLiteral("цена")},
        {"HV_PARSING_CHECK_GR_03", QStringLiteral("1")},
        {"HV_PARSING_FORM_CA", QStringLiteral("/home/u/p.hvp")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry(text, QLatin1StringView(c.tag).toString()), c.value) << c.tag;
    // A value holding its own closing tag is written unchanged.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<HV_PARSING_EDIT_5><div class=\"x\"></HV_PARSING_EDIT_5></HV_PARSING_EDIT_5>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<F57_M_01>a\r\nb</F57_M_01>\r\n")));
}

// The template editor's text is written with a CR LF after every line, the last one included,
// however it was typed; every other memo is written as it is.
TEST_F(ProjectWriter, TheTemplateEndsWithALineBreak)
{
    const struct {
        const char* typed;
        const char* synedit; // HV_PARSING_SYN_F46_1
        const char* memo;    // F57_M_01, the same text in an ordinary memo
    } cases[] = {
        {"a", "a\r\n", "a"},
        {"a\r\nb", "a\r\nb\r\n", "a\r\nb"},
        {"a\nb", "a\r\nb\r\n", "a\r\nb"},
        {"a\r\n", "a\r\n", "a\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n", "a\r\n\r\n"},
        {"\r\n", "\r\n", "\r\n"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        store.settext(u"TForm46.SynEdit1", QString::fromUtf8(c.typed));
        store.settext(u"TForm57.Memo1", QString::fromUtf8(c.typed));
        const QString text = projecttext(store);
        EXPECT_EQ(entry(text, QStringLiteral("HV_PARSING_SYN_F46_1")), QString::fromUtf8(c.synedit))
            << c.typed;
        EXPECT_EQ(entry(text, QStringLiteral("F57_M_01")), QString::fromUtf8(c.memo)) << c.typed;
    }
}

TEST_F(ProjectWriter, RadioGroupsAndThePageWriteTheirCodes)
{
    const struct {
        const char16_t* check; // a button to check, or a page index for the page control
        int page;
        const char* tag;
        std::optional<QString> value;
    } cases[] = {
        {u"TForm82.RadioButton2", -1, "F82_RB_1", QStringLiteral("2")},
        {u"TForm24.RadioButton2", -1, "HV_PARSING_R24_1", QStringLiteral("1")},
        {u"TForm1.RadioButton14", -1, "HV_PARSING_RB_5", QStringLiteral("7")},
        {u"TForm1.RadioButton12", -1, "HV_PARSING_RN_8", QStringLiteral("2")},
        {u"TForm67.RadioButton15", -1, "F67_RB_15", QStringLiteral("3")},
        {u"TForm61.RadioButton2", -1, "F61_RB_01", QStringLiteral("0")},
        {u"TForm1.RadioButton10", -1, "HV_PARSING_RB_9", QStringLiteral("1")},
        {u"TForm9.RadioButton4", -1, "HV_PARSING_RB_F9_3", QStringLiteral("1")},
        {u"TForm60.RadioButton2", -1, "HV_PARSING_RB60_1", QStringLiteral("0")},
        {nullptr, 1, "HV_PARSING_ACTIVEPG", QStringLiteral("1")},
        {nullptr, 2, "HV_PARSING_ACTIVEPG", QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        SettingsStore s;
        if (c.check)
            s.checkbutton(c.check);
        else
            s.setchoice(u"TForm1.PageControl1", c.page);
        EXPECT_EQ(entry(projecttext(s), QLatin1StringView(c.tag).toString()), c.value) << c.tag;
    }

    // A code group with no button on writes no entry at all.
    store.setchoice(u"TForm82.RadioButton1", -1);
    const QString text = projecttext(store);
    EXPECT_FALSE(entry(text, QStringLiteral("F82_RB_1")));
    EXPECT_TRUE(entry(text, QStringLiteral("F82_SE_1")));
}

TEST_F(ProjectWriter, SavingIntoAMissingFolderFailsAndCreatesNothing)
{
    const QString path = dir.file(QStringLiteral("missing/p.hvp"));
    EXPECT_FALSE(saveproj(store, path, *fake));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(fake->texts(QStringLiteral("message")), QStringList{failuremessage});

    // A parent that is a regular file: the file stays as it was.
    const QString blocker = dir.write(QStringLiteral("blocker"), QByteArray("keep\r\n"));
    EXPECT_FALSE(saveproj(store, blocker + QStringLiteral("/p.hvp"), *fake));
    EXPECT_EQ(readbytes(blocker), QByteArray("keep\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("blocker")});
}

TEST_F(ProjectWriter, AWriteThatFailsMidwayLeavesTheOldFileByteIdentical)
{
    const QString path = dir.file(QStringLiteral("old.hvp"));
    store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://old.ru/")});
    ASSERT_TRUE(saveproj(store, path, *fake));
    const QByteArray before = readbytes(path);

    // A file size limit makes the write fail part of the way through, even for root.
    store.list(u"TForm1.ListBox1")
        ->setitems(QStringList(500, QStringLiteral("http://new.ru/page")));
    bool saved = true;
    {
        const hv::test::FileSizeLimit limit(4096);
        saved = saveproj(store, path, *fake);
    }

    EXPECT_FALSE(saved);
    EXPECT_TRUE(readbytes(path) == before);
    EXPECT_EQ(fake->texts(QStringLiteral("message")), QStringList{failuremessage});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("old.hvp")});
}

// The file is written in pieces; its bytes are the project text as UTF-8 whatever the values,
// a list far longer than a piece included.
TEST_F(ProjectWriter, AFileWrittenInPiecesHoldsTheWholeTextAsUtf8)
{
    QStringList links;
    for (int i = 0; i < 60000; ++i)
        links << QStringLiteral("http://сайт.рф/статья-%1.html[PARAM]:😀%1").arg(i);
    const QString lonehigh = QString(QChar(0xD83D));
    const QString lonelow = QString(QChar(0xDE00));
    const struct {
        const char* what;
        std::function<void(SettingsStore&)> set;
    } cases[] = {
        {"defaults", [](SettingsStore&) {}},
        {"a long list of Cyrillic and emoji",
         [&](SettingsStore& s) { s.list(u"TForm1.ListBox1")->setitems(links); }},
        {"a pair split across two items, lone halves elsewhere",
         [&](SettingsStore& s) {
             s.list(u"TForm1.ListBox1")
                 ->setitems({QStringLiteral("a") + lonehigh, lonelow + QStringLiteral("b"), lonelow,
                             lonehigh});
             s.settext(u"TForm1.Edit5", lonehigh);
             s.settext(u"TForm1.Edit6", lonelow + QStringLiteral("x"));
         }},
        {"the scanner queue in the first block, a template without its last line break",
         [&](SettingsStore& s) {
             s.setflag(u"TForm48.CheckBox3", true);
             s.list(u"TForm48.ListBox2")->setitems(links.mid(0, 30000));
             s.settext(u"TForm46.SynEdit1", QStringLiteral("<HV_GRAN_1!>\n<HV_GRAN_2!>"));
         }},
    };
    for (const auto& c : cases) {
        SettingsStore s;
        c.set(s);
        const QString path = dir.file(QStringLiteral("pieces.hvp"));
        ASSERT_TRUE(writeprojectfile(ProjectSnapshot(s), path)) << c.what;
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") + projecttext(s).toUtf8();
        const QByteArray bytes = readbytes(path);
        EXPECT_EQ(bytes.size(), expected.size()) << c.what;
        EXPECT_TRUE(bytes == expected) << c.what;
    }
}

// A snapshot keeps the settings of its moment, whatever the store does afterwards.
TEST_F(ProjectWriter, ASnapshotKeepsItsMoment)
{
    store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("u1"), QStringLiteral("u2")});
    store.settext(u"TForm1.Edit5", QStringLiteral("<b>"));
    const QString before = projecttext(store);
    const ProjectSnapshot snapshot(store);
    store.list(u"TForm1.ListBox1")->removeat(0);
    store.list(u"TForm1.ListBox1")->append(QStringLiteral("u3"));
    store.settext(u"TForm1.Edit5", QStringLiteral("<i>"));
    EXPECT_EQ(snapshot.text(), before);
    EXPECT_NE(projecttext(store), before);
}
