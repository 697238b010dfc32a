// The tool windows' settings: their slots in the store and the file "mass_values.txt".

#include "platform/program_folder.h"
#include "project/project_reader.h"
#include "project/project_services.h"
#include "project/project_writer.h"
#include "project/reset_defaults.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "workbench/mass_values.h"

#include <QFile>

namespace {

using namespace hv;
using namespace hv::workbench;
using hv::project::SettingsStore;
using hv::test::TempDir;

// Checks how the tool windows' settings move between the store and their text file, and that
// project loading and resetting leave them alone. The slot table drives the comparisons: a helper
// turns each tool slot of a store into a "slot=value" line, so two stores can be compared as
// lists. The tests go from the table itself to the first written file, then to reading single
// entries, a full write and read, and finally a project load followed by a reset.
QByteArray readbytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every tool slot's value as text, to compare two stores.
QStringList toolstate(const SettingsStore& store)
{
    // Lines follow the order of the slot table, so the same index means the same slot in two
    // lists. A choice is written as its index and a flag as 1 or 0.
    QStringList out;
    for (const project::ToolSlot& t : project::toolslots()) {
        const QString key = QLatin1String(t.slot);
        switch (t.kind) {
        case project::Kind::flag:
            out << key + u'=' + (store.flag(key) ? u'1' : u'0');
            break;
        case project::Kind::code:
            out << key + u'=' + QString::number(store.choice(key));
            break;
        case project::Kind::number:
            out << key + u'=' + QString::number(store.number(key));
            break;
        default:
            out << key + u'=' + store.text(key);
        }
    }
    return out;
}

TEST(ToolSettings, EightyTwoSlotsWithTheirKindsAndNoBoundsOnTheSpinEdits)
{
    ASSERT_EQ(project::toolslots().size(), 82u);
    SettingsStore store;
    // Tags must be unique because an entry in the file is found by its tag; two slots sharing one
    // would read the same value.
    QSet<QString> tags;
    for (const project::ToolSlot& t : project::toolslots()) {
        EXPECT_TRUE(store.contains(QString::fromLatin1(t.slot))) << t.slot;
        EXPECT_EQ(store.kind(QString::fromLatin1(t.slot)), t.kind) << t.slot;
        EXPECT_FALSE(tags.contains(QLatin1String(t.tag))) << t.tag;
        tags.insert(QLatin1String(t.tag));
    }
    EXPECT_EQ(store.minimum(u"TForm17.SpinEdit1"), project::nolimitmin);
    EXPECT_EQ(store.maximum(u"TForm17.SpinEdit2"), project::nolimitmax);
    // The value must come back as given, neither refused nor clamped to a range.
    store.setnumber(u"TForm17.SpinEdit1", -40000);
    EXPECT_EQ(store.number(u"TForm17.SpinEdit1"), -40000);
    // Radio buttons of the tool windows are addressed by their own names too.
    EXPECT_TRUE(store.buttonchecked(u"TForm17.RadioButton4"));
    // Checking one button changes the choice of its group, which is read here through
    // RadioButton4. Counting that button as 0, RadioButton7 is 3.
    EXPECT_TRUE(store.checkbutton(u"TForm17.RadioButton7"));
    EXPECT_EQ(store.choice(u"TForm17.RadioButton4"), 3);
    EXPECT_TRUE(store.buttonchecked(u"TForm26.RadioButton1"));
}

// The first close without a file writes every entry at its initial value.
TEST(ToolSettings, FirstCloseWritesTheInitialValuesByteForByte)
{
    TempDir program;
    SettingsStore store;
    ASSERT_TRUE(savemassvalues(store, program.path()));
    QByteArray golden =
        readbytes(QStringLiteral(HV_TESTS_DIR "/workbench/data/mass_values_initial.txt"));
    // readbytes gives an empty array when the file can't be opened, so a missing data file stops
    // the test here.
    ASSERT_FALSE(golden.isEmpty());
    // "c:\file.txt" lives in the program folder.
    EXPECT_EQ(store.text(u"TForm17.Edit17"),
              platform::programfolder() + QStringLiteral("file.txt"));
    // The expected file holds a placeholder where the program folder goes, since that path differs
    // between machines. It is filled in as Windows-1251 bytes because the comparison below is made
    // on bytes.
    golden.replace("{PROGRAM}", encode1251(platform::programfolder()));
    EXPECT_EQ(program.read(massvaluesfile), golden);
    // These checks look at the expected data itself: its first and last entries and the CR LF that
    // ends an entry.
    const QString text = decode1251(golden);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<F17_E8>1</F17_E8>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<F17_E01>http://")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<F17_SE2>0</F17_SE2>\r\n")));
}

TEST(ToolSettings, ReadingAppliesEachEntryByItsKind)
{
    // Radio entries count from 1 in the file and from 0 in the store, so 3 is stored as 2, while 0
    // and 7 leave the choice as it was. An opening tag without a closing one gives an empty text,
    // and so does a closing tag that comes first. In the last case each value runs from its own
    // opening tag to its own closing tag, so the two values overlap.
    const struct {
        const char* file;
        QStringList changed; // slot=value lines that differ from the initial state
    } cases[] = {
        {"<F17_C04>0</F17_C04>", {QStringLiteral("TForm17.CheckBox4=0")}},
        {"<F17_R04>7</F17_R04>", {}},
        {"<F17_R04>0</F17_R04>", {}},
        {"<F17_R04>3</F17_R04>", {QStringLiteral("TForm17.RadioButton4=2")}},
        // A spin edit value that is no number reads 0 (the slot held 9).
        {"<F17_SE1>x</F17_SE1>", {QStringLiteral("TForm17.SpinEdit1=0")}},
        {"<F17_SE1>-12</F17_SE1>", {QStringLiteral("TForm17.SpinEdit1=-12")}},
        {"<F17_E8>5", {QStringLiteral("TForm17.Edit8=")}},
        {"</F17_E8>x<F17_E8>5</F17_E8>", {QStringLiteral("TForm17.Edit8=")}},
        {"<F17_C05>yes</F17_C05>", {QStringLiteral("TForm17.CheckBox5=0")}},
        {"<F15_E22>pics/</F15_E22><F26_C06>1</F26_C06><F26_R01>3</F26_R01>",
         {QStringLiteral("TForm15.Edit22=pics/"), QStringLiteral("TForm26.CheckBox6=1"),
          QStringLiteral("TForm26.RadioButton1=2")}},
        // A memo value holding another entry's opening tag gives that entry its text.
        {"<F17_M01>x<F17_E04>y</F17_M01></F17_E04>",
         {QStringLiteral("TForm17.Edit4=y</F17_M01>"),
          QStringLiteral("TForm17.Memo1=x<F17_E04>y")}},
    };
    for (const auto& c : cases) {
        SettingsStore store;
        // With 9 in both stores, a value read as 0 shows up as a change. In the cases without an
        // entry for this slot, it must still be 9 after reading.
        store.setnumber(u"TForm17.SpinEdit1", 9);
        SettingsStore reference; // the same state, never read into
        reference.setnumber(u"TForm17.SpinEdit1", 9);
        applymassvalues(store, QString::fromUtf8(c.file));
        const QStringList before = toolstate(reference);
        const QStringList after = toolstate(store);
        QStringList changed;
        // Changes are collected in slot table order, not in the order of the file. That is why the
        // last case expects Edit4 before Memo1, although the memo's tag is the first in its text.
        for (int i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) changed << after[i];
        EXPECT_EQ(changed, c.changed) << c.file;
    }
}

TEST(ToolSettings, MemoLinesAndEveryWindowsEntriesRoundTrip)
{
    TempDir program;
    SettingsStore store;
    // The bare line feed is deliberate: the file must hold "a", CR LF, "b", and the value read
    // back has CR LF too.
    store.settext(u"TForm17.Memo1", QStringLiteral("a\nb"));
    store.settext(u"TForm17.RichEdit2", QStringLiteral("http://a|http://b\r\nhttp://c|http://d"));
    store.settext(u"TForm15.Edit22", QStringLiteral("img/"));
    store.setflag(u"TForm15.CheckBox14", false);
    store.settext(u"TForm26.Edit8", QStringLiteral("</div>"));
    store.setchoice(u"TForm26.RadioButton1", 1);
    // One value outside Windows-1251 turns the whole file into UTF-8 with a mark, which the reader
    // must recognise for the comparison of the two stores to hold.
    store.settext(u"TForm17.Edit15", QStringLiteral("日本")); // beyond Windows-1251
    store.setnumber(u"TForm17.SpinEdit2", 123);
    ASSERT_TRUE(savemassvalues(store, program.path()));
    const QByteArray bytes = program.read(massvaluesfile);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // nothing becomes "?"
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("<F17_M01>a\r\nb</F17_M01>\r\n")));

    SettingsStore back;
    loadmassvalues(back, program.path());
    // The comparison covers all tool slots, so it also catches a slot that was not set above but
    // changed on the way.
    EXPECT_EQ(toolstate(back), toolstate(store));
    EXPECT_EQ(back.text(u"TForm17.Memo1"), QStringLiteral("a\r\nb"));

    // A missing file changes nothing.
    TempDir empty;
    SettingsStore untouched;
    untouched.settext(u"TForm17.Edit4", QStringLiteral("keep"));
    loadmassvalues(untouched, empty.path());
    EXPECT_EQ(untouched.text(u"TForm17.Edit4"), QStringLiteral("keep"));
}

TEST(ToolSettings, ProjectLoadAndResetLeaveToolSlotsAlone)
{
    TempDir dir;
    platform::FakeMessages messages;
    project::ProjectServices services;
    // The services keep a plain pointer, so the messages object is declared before them and
    // outlives them.
    services.usermessages = &messages;
    SettingsStore saved;
    const QString path = dir.file(QStringLiteral("p.hvp"));
    {
        // The block closes the file, and so flushes it, before LOADPROJ opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The project text comes from a store left at its initial values. If loading carried tool
        // slots over or reset them, the values set below would be lost.
        f.write(encode1251(project::projecttext(saved)));
    }
    SettingsStore store;
    store.settext(u"TForm17.Edit1", QStringLiteral("http://mine/"));
    store.setflag(u"TForm17.CheckBox4", false);
    store.setchoice(u"TForm17.RadioButton8", 2);
    store.setnumber(u"TForm17.SpinEdit1", 4);
    store.settext(u"TForm17.edit2", QStringLiteral("<div>"));
    // One snapshot serves both checks. The reset runs on the store that was just loaded, so the
    // values have to survive the two steps in a row.
    const QStringList before = toolstate(store);
    ASSERT_TRUE(project::LOADPROJ(store, services, path));
    EXPECT_EQ(toolstate(store), before);
    project::resetproject(store, services);
    EXPECT_EQ(toolstate(store), before);
}

} // namespace
