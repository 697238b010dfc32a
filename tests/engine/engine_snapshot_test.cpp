// The run snapshot and the run start's rules on the settings store.

#include "engine/run_snapshot.h"
#include "engine_fixture.h"

#include <QtGlobal>

namespace hv::test {

namespace {

using engine::InputEncoding;
using engine::RunSnapshot;

// A file-level list, because a Qt message handler is a plain function pointer and cannot carry a
// test's own state.
QStringList storewarnings;

// While installed it takes the place of the previous handler: warnings are kept for the test, and
// messages of other types are dropped.
void collectwarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) storewarnings << text;
}

// Googletest builds a new fixture for each test, so every test starts from its own store. Within
// one test the store carries over from one snapshot to the next, including what taking a snapshot
// writes back into it.
class SnapshotTest : public ::testing::Test {
protected:
    project::SettingsStore store;
    engine::FilterMethods methods;

    RunSnapshot take(bool preview = false) { return engine::takesnapshot(store, preview, methods); }
    void set(const char* key, const QString& value)
    {
        store.settext(QString::fromLatin1(key), value);
    }
    void on(const char* key, bool value = true) { store.setflag(QString::fromLatin1(key), value); }
};

} // namespace

TEST_F(SnapshotTest, ReadsOnlySlotsTheStoreHas)
{
    storewarnings.clear();
    // The handler is held for both kinds of snapshot, ordinary and preview, and the old one is put
    // back before the check, so later tests log as usual.
    const QtMessageHandler old = qInstallMessageHandler(collectwarnings);
    take();
    take(true);
    qInstallMessageHandler(old);
    EXPECT_EQ(storewarnings, QStringList());
}

// Boundary 1 has both markers and one occurrence, but Edit15 is empty, which is enough to turn it
// off. With no boundary left, parts mode gives way to the whole document, although the title is
// complete and on.
TEST_F(SnapshotTest, BoundaryWithAnEmptyFieldIsOffAndTheWholeDocumentIsChosen)
{
    store.checkbutton(QStringLiteral("TForm1.RadioButton1")); // parts mode
    on("TForm1.CheckBox11");
    set("TForm1.Edit5", QStringLiteral("<b>"));
    set("TForm1.Edit6", QStringLiteral("</b>"));
    set("TForm1.Edit14", QStringLiteral("0"));
    set("TForm1.Edit15", QString());
    // The title does not count.
    on("TForm1.CheckBox12");
    set("TForm1.Edit20", QStringLiteral("<h1>"));
    set("TForm1.Edit22", QStringLiteral("</h1>"));
    set("TForm1.Edit19", QStringLiteral("0"));
    set("TForm1.Edit21", QStringLiteral("0"));
    const RunSnapshot s = take();
    EXPECT_FALSE(s.boundaries[0].opt_boundary_on);
    EXPECT_TRUE(s.opt_title_on);
    EXPECT_TRUE(s.opt_parse_whole);
    EXPECT_FALSE(s.opt_parse_parts);
    // The changed mode is written back to the store as well, which is why the button has to be
    // checked again before the second snapshot.
    EXPECT_TRUE(store.buttonchecked(QStringLiteral("TForm1.RadioButton2")));

    // With the boundary complete, parts mode stays.
    store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
    set("TForm1.Edit15", QStringLiteral("0"));
    const RunSnapshot t = take();
    EXPECT_TRUE(t.boundaries[0].opt_boundary_on);
    EXPECT_TRUE(t.opt_parse_parts);
}

// Field texts are converted on the way into the snapshot: {br} in a marker becomes CR LF, #13
// becomes a carriage return and a semicolon becomes {tandz}. So "#13;" gives two things, the
// return and the {tandz} after it.
TEST_F(SnapshotTest, MarkersOccurrencesAndSeparators)
{
    on("TForm1.CheckBox16"); // boundary 2
    set("TForm1.Edit27", QStringLiteral("a{br}b"));
    set("TForm1.Edit29", QStringLiteral("c"));
    set("TForm1.Edit26", QStringLiteral("2"));
    set("TForm1.Edit28", QStringLiteral("x"));
    on("TForm1.CheckBox25");
    set("TForm50.Edit5", QStringLiteral("#13;"));
    set("TForm50.Edit1", QStringLiteral("[VALUE];"));
    const RunSnapshot s = take();
    const engine::BoundaryOptions& b = s.boundaries[1];
    EXPECT_TRUE(b.opt_boundary_on);
    EXPECT_EQ(b.opt_boundary_start, QStringLiteral("a\r\nb"));
    // The two occurrences stand or fall together: "x" in the end field also zeroes the start,
    // whose own field holds a valid 2. Once the end field reads 3, the pair comes out as 2 and 3.
    EXPECT_EQ(b.opt_boundary_start_occurrence, 0);
    EXPECT_EQ(b.opt_boundary_end_occurrence, 0);
    EXPECT_TRUE(b.opt_boundary_keep_markers);
    EXPECT_EQ(s.opt_cycle_separator, QStringLiteral("\r{tandz}"));
    EXPECT_EQ(s.cycles[0].opt_cycle_template, QStringLiteral("[VALUE]{tandz}"));

    set("TForm1.Edit28", QStringLiteral("3"));
    EXPECT_EQ(take().boundaries[1].opt_boundary_start_occurrence, 2);
    EXPECT_EQ(take().boundaries[1].opt_boundary_end_occurrence, 3);
}

TEST_F(SnapshotTest, RepeatingContentSourcesAreAllZeroWhenOneIsNoInteger)
{
    const char* boxes[] = {"TForm1.ComboBox2", "TForm1.ComboBox3", "TForm1.ComboBox4",
                           "TForm1.ComboBox6", "TForm1.ComboBox7"};
    // Only the second value is no integer, yet the valid 1 before it must come out as 0 too.
    const char* values[] = {"1", "x", "0", "0", "0"};
    for (int k = 0; k < 5; ++k) set(boxes[k], QLatin1String(values[k]));
    // The loop binds to a member of the temporary snapshot, which keeps the whole snapshot alive
    // until the loop ends.
    for (const auto& c : take().cycles) EXPECT_EQ(c.opt_cycle_source_boundary, 0);
    set(boxes[1], QStringLiteral("4"));
    EXPECT_EQ(take().cycles[0].opt_cycle_source_boundary, 1);
    EXPECT_EQ(take().cycles[1].opt_cycle_source_boundary, 4);
}

TEST_F(SnapshotTest, OutputExtension)
{
    struct Case {
        const char* field;
        const char* extension;
        bool csv;
    };
    // The csv test ignores case while the extension keeps the case typed. A dot is put in front
    // unless the field already has one, so an empty field gives a lone dot.
    for (const Case& c : {Case{"csv", ".csv", true}, Case{"CSV", ".CSV", true},
                          Case{"", ".", false}, Case{".txt", ".txt", false}}) {
        set("TForm1.ComboBox1", QLatin1String(c.field));
        const RunSnapshot s = take();
        EXPECT_EQ(s.opt_extension, QLatin1String(c.extension)) << c.field;
        EXPECT_EQ(s.output_is_csv, c.csv) << c.field;
    }
}

TEST_F(SnapshotTest, PictureFolderLosesItsSeparatorsInTheWindowToo)
{
    set("TForm1.Edit12", QStringLiteral("a/b\\c"));
    EXPECT_EQ(take().opt_images_folder, QStringLiteral("abc"));
    EXPECT_EQ(store.text(QStringLiteral("TForm1.Edit12")), QStringLiteral("abc"));
    set("TForm1.Edit12", QStringLiteral("/"));
    // The fallback name goes into the snapshot only; the field itself is left empty.
    EXPECT_EQ(take().opt_images_folder, QStringLiteral("images"));
    EXPECT_EQ(store.text(QStringLiteral("TForm1.Edit12")), QString());
}

TEST_F(SnapshotTest, TemplateNamingItsPicturesSwitchesTheNameBoxes)
{
    on("TForm1.CheckBox35");
    set("TForm46.SynEdit1", QStringLiteral("IMAGESNAMES_Toyota"));
    // The two boxes start the opposite way round from what the template asks for, so both have to
    // flip in the store.
    on("TForm24.CheckBox2");
    on("TForm24.CheckBox3", false);
    const RunSnapshot s = take();
    EXPECT_TRUE(s.opt_keep_image_names);
    EXPECT_TRUE(s.opt_image_names_from_boundary);
    EXPECT_FALSE(store.flag(QStringLiteral("TForm24.CheckBox2")));
    EXPECT_TRUE(store.flag(QStringLiteral("TForm24.CheckBox3")));
}

TEST_F(SnapshotTest, InputEncodingAndLengthsAndHeader)
{
    struct Case {
        const char* button;
        InputEncoding encoding;
    };
    for (const Case& c : {Case{"TForm1.RadioButton7", InputEncoding::Auto},
                          Case{"TForm1.RadioButton6", InputEncoding::Utf8},
                          Case{"TForm1.RadioButton5", InputEncoding::Ansi},
                          Case{"TForm1.RadioButton3", InputEncoding::Koi},
                          Case{"TForm1.RadioButton14", InputEncoding::Iso}}) {
        // The store is shared by all the cases, so each one also shows that the button checked
        // last decides.
        store.checkbutton(QString::fromLatin1(c.button));
        EXPECT_EQ(take().input_encoding, c.encoding) << c.button;
    }
    set("TForm40.Edit33", QStringLiteral("1000"));
    EXPECT_EQ(take().opt_min_length, 0); // box off
    on("TForm40.CheckBox24");
    EXPECT_EQ(take().opt_min_length, 1000);
    set("TForm40.Edit33", QStringLiteral("lots"));
    EXPECT_EQ(take().opt_min_length, 0);
    set("TForm46.Edit1", QStringLiteral("  a;b\r\n"));
    EXPECT_EQ(take().opt_header_line, QStringLiteral("a;b"));
    set("TForm1.Edit13", QStringLiteral(" 250 "));
    EXPECT_EQ(take().request_pause_ms, 250);
}

// The thread field's rules, with the field showing the value used.
TEST_F(EngineTest, ThreadCountRules)
{
    struct Case {
        const char* field;
        int threads;
        const char* shown;
        const char* message;
    };
    // Text that is no number quietly gives 10, while a number out of range is moved to the nearer
    // limit, 1 or 50, with a message.
    const Case cases[] = {
        {"abc", 10, "10", nullptr},
        {"0", 1, "1", "Количество потоков должно быть больше 0."},
        {"75", 50, "50", "Нельзя использовать больше 50 потоков"},
        {"7", 7, "7", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Messages pile up over the runs of this loop, so each case starts with none.
        messages->clear();
        store.settext(QStringLiteral("TForm1.Edit35"), QLatin1String(c.field));
        // With no links the run ends without fetching a page, but the start's rules still apply.
        setlinks({});
        ASSERT_TRUE(runtoend());
        EXPECT_EQ(engine->currentrun()->run_thread_count.load(), c.threads);
        EXPECT_EQ(store.text(QStringLiteral("TForm1.Edit35")), QLatin1String(c.shown));
        EXPECT_EQ(messages->texts(QStringLiteral("message")),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
}

TEST_F(EngineTest, RunStartWritesTheSaveFolderAndRunsTheScripts)
{
    // A backslash is an ordinary name character on Unix, so left as it is this would make one
    // folder instead of b inside a.
    store.settext(QStringLiteral("TForm1.Edit7"), dir.path() + QStringLiteral("a\\b"));
    LoopbackServer server;
    server.route("/before", Route::text("ok"));
    store.settext(QStringLiteral("TForm40.Memo3"), server.url(QStringLiteral("/before")));
    setlinks({});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(store.text(QStringLiteral("TForm1.Edit7")), dir.path() + QStringLiteral("a/b"));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("a/b")).isDir());
    // The link list is empty, so the script's address is the only request expected. The assertion
    // also guards the indexing below.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].target, "/before");
}

} // namespace hv::test
