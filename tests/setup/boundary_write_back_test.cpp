// The boundary editor's write-back into the settings store, by slot family, then saved in a
// project file.

#include "project/project_writer.h"
#include "project/settings_store.h"
#include "setup/boundary_write_back.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using hv::project::SettingsStore;
using hv::setup::EditorEncoding;
using hv::setup::EditorFields;
using hv::setup::WriteBackCommand;
using hv::setup::writeboundary;

namespace {

// Builds a filled-in editor in which only the start varies, because an empty start changes what
// the commands do. The end number is deliberately not a number, to show how each family stores
// such input.
EditorFields fields(const QString& start)
{
    EditorFields f;
    f.name = QStringLiteral("цена");
    f.keepmarkers = true;
    f.htmtotxt = true;
    f.startnumber = QStringLiteral("2");
    f.start = start;
    f.endnumber = QStringLiteral("x"); // not a number
    f.end = QStringLiteral("</div>");
    return f;
}

} // namespace

TEST(BoundaryWriteBack, SaveOfOrdinaryBoundaryFollowsTheStart)
{
    SettingsStore store;
    // The store begins in the opposite state, box on and RadioButton2 chosen, so the checks show
    // what the call itself changed.
    store.setflag(u"TForm1.CheckBox3", true);
    store.checkbutton(u"TForm1.RadioButton2");
    // An empty result means that the command was carried out; a refusal returns its message.
    EXPECT_TRUE(
        writeboundary(store, 3, fields(QString()), WriteBackCommand::save, false).isEmpty());
    // Saving an ordinary boundary without a start is allowed: it switches the boundary off and
    // leaves the RadioButton1 choice alone.
    EXPECT_FALSE(store.flag(u"TForm1.CheckBox3"));
    EXPECT_FALSE(store.buttonchecked(u"TForm1.RadioButton1"));
    // The rename reaches the main window's caption on "задать".
    EXPECT_EQ(store.caption(u"TForm1.CheckBox3"), QStringLiteral("цена"));

    // With a start, the same command switches the boundary on and chooses RadioButton1.
    writeboundary(store, 3, fields(QStringLiteral("<div class=x>")), WriteBackCommand::save, false);
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox3"));
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton1"));
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox4"));
    EXPECT_TRUE(store.flag(u"TForm57.CheckBox3"));
    EXPECT_EQ(store.text(u"TForm1.Edit38"), QStringLiteral("<div class=x>"));
    EXPECT_EQ(store.text(u"TForm1.Edit11"), QStringLiteral("2"));
    // The end number "x" is stored as "0" for an ordinary boundary.
    EXPECT_EQ(store.text(u"TForm1.Edit39"), QStringLiteral("0"));
    EXPECT_EQ(store.text(u"TForm1.Edit40"), QStringLiteral("</div>"));
}

TEST(BoundaryWriteBack, DoneWithoutStartRefusesAndWritesNothing)
{
    SettingsStore store;
    store.settext(u"TForm1.Edit8", QStringLiteral("old"));
    // One code from each family: ordinary, link, repeating and further content.
    for (int code : {3, 9, 24, 777}) {
        EXPECT_EQ(writeboundary(store, code, fields(QString()), WriteBackCommand::done, false),
                  QStringLiteral("Действие отменено! Должно быть задано начало парсинга!"))
            << code;
    }
    // Edit8 takes the start of the link boundary, code 9, so its old text shows that the refusal
    // came before anything was written.
    EXPECT_EQ(store.text(u"TForm1.Edit8"), QStringLiteral("old"));
    EXPECT_FALSE(store.flag(u"TForm1.CheckBox9"));
}

TEST(BoundaryWriteBack, EachFamilyWritesItsOwnSlots)
{
    // For codes 9 and 777, save leaves the listed controls alone and done writes them, while the
    // repeating boundary 24 is written on save already. Further content keeps the end number "x"
    // as typed, unlike an ordinary boundary.
    const struct {
        int code;
        WriteBackCommand command;
        QStringList written; // key=value; "flag:" keys must be on
        QStringList untouched;
    } cases[] = {
        {9, WriteBackCommand::save, {}, {"TForm1.Edit8", "TForm1.CheckBox9"}},
        {9,
         WriteBackCommand::done,
         {"flag:TForm1.CheckBox9", "TForm1.Edit8=<b>", "TForm1.Edit16=2", "TForm1.Edit9=</div>"},
         {}},
        {24,
         WriteBackCommand::save,
         {"flag:TForm1.CheckBox8", "flag:TForm1.CheckBox24", "flag:TForm1.RadioButton1",
          "TForm1.Edit33=<b>", "TForm1.Edit34=</div>"},
         {}},
        {777, WriteBackCommand::save, {}, {"TForm46.Edit2", "TForm46.SpinEdit1"}},
        {777,
         WriteBackCommand::done,
         {"TForm46.Edit2=<b>", "TForm46.Edit3=</div>", "TForm46.SpinEdit1=2",
          "TForm46.SpinEdit2=x"},
         {}},
    };
    for (const auto& c : cases) {
        SettingsStore store;
        store.checkbutton(u"TForm1.RadioButton2");
        // A new store supplies the default values against which the controls that must stay
        // untouched are compared.
        const SettingsStore fresh;
        writeboundary(store, c.code, fields(QStringLiteral("<b>")), c.command, false);
        for (const QString& w : c.written) {
            if (w.startsWith(u"flag:")) {
                // Drops the five characters of "flag:", leaving the key.
                const QString k = w.mid(5);
                // Radio buttons and check boxes are read by different calls, so the store is asked
                // which kind the key is.
                EXPECT_TRUE(store.isbutton(k) ? store.buttonchecked(k) : store.flag(k))
                    << c.code << " " << k.toStdString();
            } else {
                // Splits at the first "=": "TForm1.Edit16=2" gives the key TForm1.Edit16 and the
                // value 2. Further "=" signs would stay in the value.
                const QString k = w.section(u'=', 0, 0);
                EXPECT_EQ(store.text(k), w.section(u'=', 1)) << c.code << " " << k.toStdString();
            }
        }
        for (const QString& k : c.untouched)
            EXPECT_EQ(store.text(k), fresh.text(k)) << c.code << " " << k.toStdString();
        if (c.code == 24) {
            // A repeating boundary has no occurrence numbers and no name.
            EXPECT_EQ(store.caption(u"TForm1.CheckBox8"), fresh.caption(u"TForm1.CheckBox8"));
        }
        if (c.code == 777) {
            // Unlike the ordinary and repeating boundaries, further content does not choose
            // RadioButton1.
            EXPECT_FALSE(store.buttonchecked(u"TForm1.RadioButton1"));
        }
    }
}

TEST(BoundaryWriteBack, DecodingChoiceFollowsTheMainWindowsPage)
{
    SettingsStore store;
    auto f = fields(QStringLiteral("<b>"));
    f.encoding = EditorEncoding::koi;
    writeboundary(store, 5, f, WriteBackCommand::done, false);
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton3"));
    f.encoding = EditorEncoding::utf8;
    // The first write, with false, chose RadioButton3; this one, with true, chooses RadioButton10.
    // Both stay checked, so they belong to separate groups.
    writeboundary(store, 9, f, WriteBackCommand::done, true);
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton10"));
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton3")); // the content tab's stays
}

TEST(BoundaryWriteBack, DoneThenSavedProjectHoldsTheBoundary)
{
    hv::test::TempDir dir;
    SettingsStore store;
    // Code 13 is ordinary boundary 11, as codes above 10 run two ahead of the number.
    writeboundary(store, 13, fields(QStringLiteral("<h1>")), WriteBackCommand::done, false);
    hv::platform::FakeMessages messages;
    // The file is read back only if saving succeeded.
    ASSERT_TRUE(hv::project::saveproj(store, dir.file(QStringLiteral("p.hvp")), messages));
    const QByteArray bytes = dir.read(QStringLiteral("p.hvp"));
    // The raw bytes are searched, so the start must stand in the file exactly as typed.
    EXPECT_TRUE(bytes.contains("<h1>"));
}
