// The project readers of both generations: round trips through the writer, the lookup and
// conversion rules entry by entry, encodings, and what a reader does around the store.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/old_project_reader.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "project/reset_defaults.h"
#include "project_fixture.h"
#include "text/core/codec1251.h"

#include <QFileInfo>

#include <functional>

using namespace hv::project;
using hv::test::FakeServices;
using hv::test::ProjectBench;

namespace {

// First line of a refusal. The tests add a line break and then the absolute path alone for a file
// that cannot be read, or a reason followed by that path for a file that is no usable project.
const QString failedmessage = QStringLiteral("Не удалось открыть файл проекта!");

// Builds one closed entry ended by CRLF. The value goes in unescaped, so a line break or a NUL
// reaches the reader as it stands; cases that need an unclosed or misplaced tag spell it out by
// hand.
QString entry(const char* tag, const QString& value)
{
    const QString name = QString::fromLatin1(tag);
    return u'<' + name + u'>' + value + QStringLiteral("</") + name + QStringLiteral(">\r\n");
}

} // namespace

// Saves a scrambled store, loads the file into a second bench that starts from the defaults, and
// saves again. A value that the writer puts out but the reader drops or alters shows up as a
// difference between the two files. The kept settings are scrambled too, because skipkept is left
// off, so the reader has to carry them over as well.
TEST(ProjectReader, RoundTripOfArbitraryValuesGivesTheSameBytes)
{
    for (quint32 seed : {1u, 2u, 3u}) {
        ProjectBench a;
        hv::test::scramble(a.store, seed);
        const QString first = a.dir.file(QStringLiteral("first.hvp"));
        ASSERT_TRUE(saveproj(a.store, first, *a.messages));

        ProjectBench b;
        resetproject(b.store, b.services);
        ASSERT_TRUE(LOADPROJ(b.store, b.services, first));
        const QString second = b.dir.file(QStringLiteral("second.hvp"));
        ASSERT_TRUE(saveproj(b.store, second, *b.messages));
        const QByteArray x = hv::test::readbytes(first), y = hv::test::readbytes(second);
        // The sizes give a readable hint on failure. The contents are compared as a bool, since
        // passing both arrays to the macro would print two files that may hold lists of thousands
        // of lines.
        EXPECT_EQ(x.size(), y.size()) << "seed " << seed;
        EXPECT_TRUE(x == y) << "seed " << seed;
        EXPECT_TRUE(b.messages->calls().empty());
        EXPECT_EQ(b.services.caption, projectcaption(a.store.text(u"current_project_path")));
    }
}

// One file body and the checks on what loading it leaves behind. The lambdas take auto&, so they
// receive the store and the services as const and can look but not change them; std::function lets
// a case carry a captured path.
struct ReaderCase {
    const char* name;
    QString entries;
    std::function<void(const SettingsStore&, const FakeServices&)> check;
    const char* note = nullptr; // what the one message after the load says; none when null
};

// Loads each body on a bench of its own, so no case sees what another left. Several expectations
// are reset values and not file values: Edit35 is planted as 7 and must read 10 when the file has
// no usable entry for it, which shows that the load resets before it applies entries.
TEST(ProjectReader, EntriesAreLookedUpAndConvertedByTheirKind)
{
    const QString cappath = QStringLiteral("C:\\p\\x.hvp");
    const ReaderCase cases[] = {
        {"flag exactly 1", entry("F64_CB_01", "1"),
         [](auto& s, auto&) { EXPECT_TRUE(s.flag(u"TForm64.CheckBox1")); }},
        {"flag exactly 0", entry("F70_CB_03", "0"),
         [](auto& s, auto&) { EXPECT_FALSE(s.flag(u"TForm70.CheckBox3")); }},
        {"number out of range takes its fallback 1",
         entry("F87_SE_1", "") + entry("F87_SE_2", "2147483648"),
         [](auto& s, auto&) {
             // Text that yields no int is replaced by the fallback and not clamped: the empty
             // value and 2147483648, one more than a 32-bit int holds, both give 1.
             EXPECT_EQ(s.number(u"TForm87.SpinEdit1"), 1);
             EXPECT_EQ(s.number(u"TForm87.SpinEdit2"), 1);
         }},
        {"number below and above its bounds", entry("F57_SE_1", "-5") + entry("F57_SE_2", "150000"),
         [](auto& s, auto&) {
             // These values do fit an int, so they are clamped to the control's own bounds: -5
             // rises to 0 and 150000 falls to 99000.
             EXPECT_EQ(s.number(u"TForm57.SpinEdit1"), 0);
             EXPECT_EQ(s.number(u"TForm57.SpinEdit2"), 99000);
         }},
        {"number with leading blanks and sign",
         entry("F57_SE_1", "  +42") + entry("F87_SE_1", "-7"),
         [](auto& s, auto&) {
             // Blanks and a plus sign before the digits are accepted; a blank after them is not,
             // as the test of wrong kinds shows. The -7 survives because this control does not
             // share the lower bound of 0 that TForm57 has.
             EXPECT_EQ(s.number(u"TForm57.SpinEdit1"), 42);
             EXPECT_EQ(s.number(u"TForm87.SpinEdit1"), -7);
         }},
        {"lines per file fallback and lower bound",
         entry("HV_PARSING_SE60_1", "") + entry("F76_SE_1", "9999999"),
         [](auto& s, auto&) {
             // Both rules side by side: the empty value takes the fallback 1, while 9999999 is a
             // valid int and is cut to the bound 7777777.
             EXPECT_EQ(s.number(u"TForm60.SpinEdit1"), 1);
             EXPECT_EQ(s.number(u"TForm76.SpinEdit1"), 7777777);
         }},
        {"template spin edits stored as text", entry("F46_SE_1", "") + entry("F46_SE_2", "8000000"),
         [](auto& s, auto&) {
             // These two go through the numeric rules although the store keeps them as text: empty
             // becomes "0" and 8000000 is cut to "7777777". Reading them with number() would be
             // the wrong accessor.
             EXPECT_EQ(s.text(u"TForm46.SpinEdit1"), QStringLiteral("0"));
             EXPECT_EQ(s.text(u"TForm46.SpinEdit2"), QStringLiteral("7777777"));
         }},
        {"time-out empty", entry("F82_SE_1", ""),
         [](auto& s, auto& f) {
             // The fallback has to arrive in three places: the control, the separate
             // http_timeout_ms setting and the request settings, which the store's listeners fill.
             EXPECT_EQ(s.number(u"TForm82.SpinEdit1"), 30000);
             EXPECT_EQ(s.number(u"http_timeout_ms"), 30000);
             EXPECT_EQ(f.requests->http_timeout_ms(), 30000);
         }},
        {"time-out 5000", entry("F82_SE_1", "5000"),
         [](auto& s, auto& f) {
             EXPECT_EQ(s.number(u"TForm82.SpinEdit1"), 5000);
             EXPECT_EQ(f.requests->http_timeout_ms(), 5000);
         }},
        {"unknown code keeps the reset's choice",
         entry("HV_PARSING_RB_5", "4") + entry("HV_PARSING_RN_8", "1"),
         [](auto& s, auto&) {
             // A number that stands for no button is passed over without a message, so the reset's
             // choice stays. Text that is no number also leaves the choice alone but is named to
             // the user.
             EXPECT_TRUE(s.buttonchecked(u"TForm1.RadioButton7"));
             EXPECT_TRUE(s.buttonchecked(u"TForm1.RadioButton11"));
         }},
        {"code 7 and the HTTP library", entry("HV_PARSING_RB_5", "7") + entry("F82_RB_1", "2"),
         [](auto& s, auto& f) {
             // The code is not a position: 7 selects RadioButton14. The library choice must also
             // pass through the listeners into the request settings.
             EXPECT_TRUE(s.buttonchecked(u"TForm1.RadioButton14"));
             EXPECT_TRUE(s.buttonchecked(u"TForm82.RadioButton2"));
             EXPECT_TRUE(f.requests->use_clever_http());
         }},
        {"pairs",
         entry("F61_RB_01", "2") + entry("F67_RB_1", "1") + entry("HV_PARSING_RB60_1", "2") +
             entry("HV_PARSING_RB_F9_3", "1"),
         [](auto& s, auto&) {
             EXPECT_TRUE(s.buttonchecked(u"TForm61.RadioButton2"));
             EXPECT_TRUE(s.buttonchecked(u"TForm67.RadioButton1"));
             // The value is not the button's number either: 2 checks RadioButton1 in this form but
             // RadioButton2 in TForm61.
             EXPECT_TRUE(s.buttonchecked(u"TForm60.RadioButton1"));
             EXPECT_TRUE(s.buttonchecked(u"TForm9.RadioButton4"));
         }},
        {"missing closing tags",
         QStringLiteral("<HV_PARSING_CHECK_61_1>1\r\n<F87_SE_1>5\r\n<HV_PARSING_EDIT_35>4\r\n<HV_"
                        "PARSING_RB_5>3\r\n"
                        "<F61_RB_01>1\r\n<HV_PARSING_ACTIVEPG>1\r\n<HV_PARSING_LB_1>a\r\n<HV_"
                        "PARSING_FORM_CA>x\r\n"),
         [](auto& s, auto& f) {
             // An opened but unclosed entry still has an effect. Edit35 ends up empty instead of
             // at the reset's 10, and TForm61 moves to RadioButton2, although a value of the wrong
             // kind leaves it on RadioButton1. The unknown extent of a value must not swallow the
             // entries after it, and the single message names the last tag opened.
             EXPECT_FALSE(s.flag(u"TForm61.CheckBox1"));
             EXPECT_EQ(s.number(u"TForm87.SpinEdit1"), 1);
             EXPECT_EQ(s.text(u"TForm1.Edit35"), QString());
             EXPECT_TRUE(s.buttonchecked(u"TForm1.RadioButton7"));
             EXPECT_TRUE(s.buttonchecked(u"TForm61.RadioButton2"));
             EXPECT_EQ(s.choice(u"TForm1.PageControl1"), 0);
             EXPECT_EQ(s.list(u"TForm1.ListBox1")->count(), 0);
             EXPECT_EQ(f.caption, QStringLiteral("Harvella II ()"));
             EXPECT_EQ(s.text(u"current_project_path"), QString());
         },
         "Файл проекта неполный: он обрывается на настройке HV_PARSING_FORM_CA. Загружено то, "
         "что в нём есть."},
        {"closing tag before the opening one",
         QStringLiteral("</HV_PARSING_EDIT_35>") + entry("HV_PARSING_EDIT_35", "4"),
         [](auto& s, auto&) { EXPECT_EQ(s.text(u"TForm1.Edit35"), QString()); }},
        {"the first of two entries counts",
         entry("HV_PARSING_EDIT_35", "4") + entry("HV_PARSING_EDIT_35", "5"),
         [](auto& s, auto&) { EXPECT_EQ(s.text(u"TForm1.Edit35"), QStringLiteral("4")); }},
        {"unknown tags change nothing",
         entry("HV_PARSING_EDIT_99", "x") + entry("hv_parsing_edit_35", "3"),
         [](auto& s, auto&) { EXPECT_EQ(s.text(u"TForm1.Edit35"), QStringLiteral("10")); }},
        {"caption holding a path", entry("HV_PARSING_FORM_CA", cappath),
         [cappath](auto& s, auto& f) {
             EXPECT_EQ(f.caption, QStringLiteral("Harvella II (C:\\p\\x.hvp)"));
             EXPECT_EQ(s.text(u"current_project_path"), cappath);
         }},
        {"caption holding the whole caption",
         entry("HV_PARSING_FORM_CA", "Harvella II (" + cappath + ")"),
         [cappath](auto& s, auto& f) {
             // A value that already is a whole caption must give the same result as the bare path;
             // otherwise the caption would be wrapped a second time and the stored path would be
             // no path.
             EXPECT_EQ(f.caption, QStringLiteral("Harvella II (C:\\p\\x.hvp)"));
             EXPECT_EQ(s.text(u"current_project_path"), cappath);
         }},
        {"caption holding the untitled name", entry("HV_PARSING_FORM_CA", untitledproject),
         [](auto& s, auto& f) {
             EXPECT_EQ(f.caption, QStringLiteral("Harvella II (безымянный.hvp)"));
             EXPECT_EQ(s.text(u"current_project_path"), untitledproject);
         }},
        {"page 1", entry("HV_PARSING_ACTIVEPG", "1"),
         [](auto& s, auto& f) {
             EXPECT_EQ(s.choice(u"TForm1.PageControl1"), 1);
             // The fake notes the page at the moment the tabs are resized, so this fails if the
             // reader resizes before it has stored the page.
             EXPECT_EQ(f.pageatresize, 1);
         }},
        {"page 2 is the content page", entry("HV_PARSING_ACTIVEPG", "2"),
         [](auto& s, auto& f) {
             EXPECT_EQ(s.choice(u"TForm1.PageControl1"), 0);
             EXPECT_EQ(f.pageatresize, 0);
         }},
        {"the later of two entries of one field",
         entry("HV_PARSING_EDIT_F24_2", "b") + entry("HV_PARSING_EDIT_2", "a"),
         [](auto& s, auto&) { EXPECT_EQ(s.text(u"TForm1.Edit2"), QStringLiteral("b")); }},
        {"lone LF in a memo", entry("F57_M_02", "a\nb\rc"),
         [](auto& s, auto&) {
             // A lone LF and a lone CR each become a full CRLF, so the three parts end up on three
             // lines.
             EXPECT_EQ(s.text(u"TForm57.Memo2"), QStringLiteral("a\r\nb\r\nc"));
         }},
        {"proxy time-out not a number", entry("HV_PARSING_E_54_1", "abc"),
         [](auto& s, auto& f) {
             EXPECT_EQ(s.text(u"TForm54.Edit1"), QStringLiteral("abc"));
             // The field keeps what was typed, but the request settings need a number and hold
             // 20000 instead, without a message.
             EXPECT_EQ(f.requests->proxy_timeout_ms(), 20000);
         }},
        {"cookies and header",
         entry("F40_M_2", "Cookie: a=1; b=2\r\n") + entry("F40_MEMO_5", " X-A: 1 "),
         [](auto& s, auto& f) {
             // The name "Cookie:" is taken out of the field, while the blank after it and the line
             // break stay. The string for requests is trimmed as well, which is why the two
             // expectations differ.
             EXPECT_EQ(s.text(u"TForm40.Memo2"), QStringLiteral(" a=1; b=2\r\n"));
             EXPECT_EQ(f.requests->cookie_string(), QStringLiteral("a=1; b=2"));
             EXPECT_EQ(f.requests->extra_header_string(), QStringLiteral("X-A: 1"));
         }},
        {"user agents", entry("HV_PARSING_EDIT_F40_2", "one\n\ntwo"),
         [](auto&, auto& f) {
             // The blank line between the two agents is dropped, so the rotation cannot hand out
             // an empty one.
             EXPECT_EQ(f.agents->list(), QStringList({"one", "two"}));
         }},
        {"links that end in / : the last one set wins",
         entry("HV_PARSING_CHECK_F9_3", "1") + entry("HV_PARSING_CHECK_F9_5", "1"),
         [](auto& s, auto&) {
             // The two switches exclude each other: setting CheckBox5 clears CheckBox3. The
             // outcome thus depends on the order in which the entries are applied.
             EXPECT_FALSE(s.flag(u"TForm9.CheckBox3"));
             EXPECT_TRUE(s.flag(u"TForm9.CheckBox5"));
         }},
        {"scanner depth fields that are numbers",
         entry("F48_E_4", "5") + entry("HV_PARSING_EDIT_F48_3", "2"),
         [](auto& s, auto&) {
             EXPECT_EQ(s.text(u"TForm48.Edit3"), QStringLiteral("2"));
             EXPECT_EQ(s.text(u"TForm48.Edit4"), QStringLiteral("5"));
         }},
        {"scanner depth field that is not a number",
         entry("F48_E_4", "5") + entry("HV_PARSING_EDIT_F48_3", "x"),
         [](auto& s, auto&) {
             // The two depth fields stand or fall together: "x" in Edit3 turns the valid 5 in
             // Edit4 into 0 too. This is why scramble gives both of them numbers.
             EXPECT_EQ(s.text(u"TForm48.Edit3"), QStringLiteral("0"));
             EXPECT_EQ(s.text(u"TForm48.Edit4"), QStringLiteral("0"));
         }},
        {"scanner queue with its switch on",
         entry("F48_CB_3", "1") +
             entry("F48_LB_2", "http://a.ru/\r\nhttp://A.ru/\r\nhttp://b.ru/\r\n"),
         [](auto& s, auto& f) {
             // The queue keeps all three lines, but the seen links are compared without regard to
             // case, so a.ru and A.ru count once and the second panel says 2. The fake's
             // clear-queue button empties the stored list, so a count of 3 also shows that the
             // button was pressed before the list was filled.
             EXPECT_EQ(s.list(u"TForm48.ListBox2")->count(), 3);
             EXPECT_EQ(f.seen, QStringList({"http://a.ru/", "http://b.ru/"}));
             EXPECT_EQ(f.scannerstatus[0], QStringLiteral(" ссылок в очереди: 3"));
             EXPECT_EQ(f.scannerstatus[1],
                       QStringLiteral(" ссылок в очереди (вместе с обработанными): 2"));
             // Adding 1 to an index demands direct neighbours in the log: pause first, then clear
             // the queue, then clear the found links.
             EXPECT_EQ(f.log.indexOf(QStringLiteral("pause")) + 1,
                       f.log.indexOf(QStringLiteral("clearqueue")));
             EXPECT_EQ(f.log.indexOf(QStringLiteral("clearqueue")) + 1,
                       f.log.indexOf(QStringLiteral("clearfound")));
         }},
        {"scanner switch on, no queue", entry("F48_CB_3", "1"),
         [](auto& s, auto& f) {
             // The link planted before the load is gone: with the switch on, the queue is cleared
             // even if the file brings no new one.
             EXPECT_EQ(s.list(u"TForm48.ListBox2")->count(), 0);
             EXPECT_EQ(f.scannerstatus[0], QStringLiteral(" ссылок в очереди: 0"));
             EXPECT_EQ(f.scannerstatus[1],
                       QStringLiteral(" ссылок в очереди (вместе с обработанными): 0"));
         }},
        {"scanner queue with its switch off", entry("F48_LB_2", "http://a.ru/\r\n"),
         [](auto& s, auto& f) {
             // With the switch off the file's queue is ignored and the planted link survives the
             // reset, so the scanner's buttons must not be pressed.
             EXPECT_EQ(s.list(u"TForm48.ListBox2")->items(), QStringList{"http://kept.ru/"});
             EXPECT_FALSE(f.log.contains(QStringLiteral("pause")));
         }},
        {"link list", entry("HV_PARSING_LB_1", "u1\r\nu2\r\n"),
         [](auto& s, auto& f) {
             EXPECT_EQ(s.list(u"TForm1.ListBox1")->items(), QStringList({"u1", "u2"}));
             // The fake copies the list when it is disabled, which catches the placeholder line
             // shown while the real links load. Events have to run between disabling and enabling
             // so that the window can paint that line.
             EXPECT_EQ(f.interim, QStringList{" загрузка списка ссылок..."});
             const qsizetype disable = f.log.indexOf(QStringLiteral("disable"));
             EXPECT_EQ(f.log.mid(disable, 3), QStringList({"disable", "events", "enable"}));
             // Resize, then focus, after the second stage.
             EXPECT_EQ(f.log.mid(f.log.size() - 2), QStringList({"resize", "focus"}));
         }},
        {"a NUL is not the end of the file",
         entry("HV_PARSING_EDIT_35", "4") + QChar(0) + entry("F57_SE_1", "5"),
         [](auto& s, auto&) {
             // Both the entry before the NUL and the one after it must load, so the text cannot be
             // handled as a C string anywhere on the way.
             EXPECT_EQ(s.text(u"TForm1.Edit35"), QStringLiteral("4"));
             EXPECT_EQ(s.number(u"TForm57.SpinEdit1"), 5);
         }},
        {"a NUL inside a value",
         entry("F57_M_02", QStringLiteral("a") + QChar(0) + "b") + entry("F57_SE_1", "5"),
         [](auto& s, auto&) { EXPECT_EQ(s.number(u"TForm57.SpinEdit1"), 5); }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectBench b;
        // Planted values tell three outcomes apart: a setting left alone keeps them, a reset one
        // shows its default, and a loaded one shows the file's value.
        b.store.list(u"TForm48.ListBox2")->setitems({QStringLiteral("http://kept.ru/")});
        b.store.settext(u"TForm1.Edit35", QStringLiteral("7"));
        const QString path = hv::test::projectfile(b.dir, c.entries);
        EXPECT_TRUE(LOADPROJ(b.store, b.services, path));
        c.check(b.store, b.services);
        // The note is preceded by the path exactly as it was passed in. Without a note the load
        // has to be silent, so a case that begins to raise a message fails here.
        if (c.note)
            EXPECT_EQ(b.messages->texts(QStringLiteral("message")),
                      QStringList{path + u'\n' + QString::fromUtf8(c.note)});
        else
            EXPECT_TRUE(b.messages->calls().empty());
    }
}

// A missing file and a folder both fail to open. The reader has to find that out before it resets
// anything or stops a run, hence the checks that the saved text is unchanged, the service log
// empty and the stop count 0.
TEST(ProjectReader, AFileThatCannotBeReadChangesNothing)
{
    ProjectBench b;
    b.store.settext(u"TForm1.Edit35", QStringLiteral("3"));
    b.store.settext(u"current_project_path", QStringLiteral("/p/old.hvp"));
    const QString before = projecttext(b.store);
    for (const QString& path : {b.dir.file(QStringLiteral("missing.hvp")), b.dir.path()}) {
        b.messages->clear();
        EXPECT_FALSE(LOADPROJ(b.store, b.services, path));
        EXPECT_EQ(b.messages->texts(QStringLiteral("message")),
                  QStringList{failedmessage + u'\n' + QFileInfo(path).absoluteFilePath()});
        EXPECT_EQ(projecttext(b.store), before);
        EXPECT_TRUE(b.services.log.isEmpty());
        EXPECT_EQ(b.services.stops, 0);
    }
}

// A file is a project only when its first line says so, and only when it holds an entry: any
// other file is refused with a message that names it, and the open project stays exactly as it
// was, its link list, caption and request state included.
TEST(ProjectReader, AFileThatIsNoProjectIsRefusedAndChangesNothing)
{
    const QByteArray header = projectheader.toUtf8();
    const QByteArray mark("\xEF\xBB\xBF");
    // A linear congruential generator with a fixed start gives the same bytes in each run, so a
    // failure can be repeated. The top byte is used because the low bits of such a generator
    // repeat after very short periods.
    QByteArray random(4096, '\0');
    quint32 x = 12345;
    for (char& c : random) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // One line of 10 MB with no break in it, used both as the first line and after a valid header,
    // so the header check and the search for entries each meet it.
    const QByteArray longline(10 * 1024 * 1024, 'x');
    // The reasons come in three steps: nothing beyond an optional mark is an empty file, a first
    // line other than the full header is no project, and a header without a known tag is a project
    // with no settings. Tags are case-sensitive, so the lower-case one in the unknown tags case
    // does not count as an entry.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"empty", QByteArray(), "Файл пуст: "},
        {"only a mark", mark, "Файл пуст: "},
        {"random bytes", random, "Это не файл проекта Harvella II: "},
        {"random bytes after a mark", mark + random, "Это не файл проекта Harvella II: "},
        {"a text that is no project",
         "<html><body>\r\n<HV_PARSING_EDIT_35>4</HV_PARSING_EDIT_35>\r\n</body></html>\r\n",
         "Это не файл проекта Harvella II: "},
        {"a 10 MB line", longline, "Это не файл проекта Harvella II: "},
        {"a 10 MB line after the header", mark + header + "\r\n" + longline,
         "В файле нет ни одной настройки, он оборван или повреждён: "},
        {"the header alone", mark + header + "\r\n",
         "В файле нет ни одной настройки, он оборван или повреждён: "},
        {"cut inside the first tag", mark + header + "\r\n<F64_CB",
         "В файле нет ни одной настройки, он оборван или повреждён: "},
        {"cut inside the header", mark + header.left(10), "Это не файл проекта Harvella II: "},
        {"unknown tags only", mark + header + "\r\n<X_1>1</X_1>\r\n<hv_parsing_edit_35>4\r\n",
         "В файле нет ни одной настройки, он оборван или повреждён: "},
        {"NULs only", QByteArray(64, '\0'), "Это не файл проекта Harvella II: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectBench b;
        // The store is moved away from its defaults first. On a fresh store a reset that ran by
        // mistake would leave the saved text the same and go unnoticed.
        hv::test::scramble(b.store, 7);
        b.store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("u1"), QStringLiteral("u2")});
        b.store.settext(u"TForm1.Edit7", QStringLiteral("/save/here/"));
        b.store.settext(u"current_project_path", QStringLiteral("/p/open.hvp"));
        const QString before = projecttext(b.store);
        const QString path = b.dir.write(QStringLiteral("p.hvp"), c.bytes);
        EXPECT_FALSE(LOADPROJ(b.store, b.services, path));
        EXPECT_EQ(b.messages->texts(QStringLiteral("message")),
                  QStringList{failedmessage + u'\n' + QString::fromUtf8(c.why) +
                              QFileInfo(path).absoluteFilePath()});
        EXPECT_EQ(projecttext(b.store), before);
        EXPECT_EQ(b.store.list(u"TForm1.ListBox1")->items(), QStringList({"u1", "u2"}));
        EXPECT_TRUE(b.services.log.isEmpty());
        EXPECT_TRUE(b.services.caption.isEmpty());
        // Refusing a file must not stop a run in progress, so the decision has to fall before the
        // reader calls runstop.
        EXPECT_EQ(b.services.stops, 0);

        // The reader of the previous generation refuses the same files.
        b.messages->clear();
        EXPECT_FALSE(LOADPROJ_old(b.store, b.services, path));
        // Here the number of messages is checked and not their wording; the unchanged project is
        // what matters for this reader.
        EXPECT_EQ(b.messages->texts(QStringLiteral("message")).size(), 1);
        EXPECT_EQ(projecttext(b.store), before);
    }
}

// A value of the wrong kind for its control (text where a flag, a number, a radio button's
// code or the page belongs) is skipped, never stored, and named in one message after the load.
TEST(ProjectReader, ValuesOfTheWrongKindAreSkippedAndNamed)
{
    ProjectBench b;
    // Planted before the load so that a skipped value can be told from an untouched setting: the
    // flag and the number have to return to their defaults, while the page is kept and stays at 1.
    b.store.setflag(u"TForm64.CheckBox1", true);
    b.store.setnumber(u"TForm87.SpinEdit1", 9);
    b.store.setchoice(u"TForm1.PageControl1", 1); // kept by the reset
    // Some of these are near misses. A flag must be exactly 1 or 0, so "1 " with its trailing
    // blank and "01" are refused, and so is the number "42 ", although blanks in front of a number
    // are accepted.
    const QString entries =
        entry("F64_CB_01", "1 ") + entry("F64_CB_02", "true") + entry("F70_CB_03", "01") +
        entry("F87_SE_1", "abc") + entry("F57_SE_3", "42 ") + entry("F46_SE_1", "x") +
        entry("F61_RB_01", "x") + entry("HV_PARSING_RB_5", "utf") +
        entry("HV_PARSING_ACTIVEPG", "yes") + entry("HV_PARSING_CHECK_6", "да") +
        // beside them, values of the right kind load as usual
        entry("F68_CB_01", "1") + entry("F57_SE_1", "12") + entry("HV_PARSING_EDIT_35", "abc") +
        entry("HV_PARSING_RB60_1", "0");
    const QString path = hv::test::projectfile(b.dir, entries);
    ASSERT_TRUE(LOADPROJ(b.store, b.services, path));

    // A store nothing was written to supplies the expected defaults, so the test does not repeat
    // their values and follows the catalogue when they change.
    const SettingsStore defaults;
    for (const char16_t* slot : {u"TForm64.CheckBox1", u"TForm64.CheckBox2", u"TForm70.CheckBox3"})
        EXPECT_EQ(b.store.flag(slot), defaults.flag(slot))
            << QString::fromUtf16(slot).toStdString();
    EXPECT_EQ(b.store.number(u"TForm87.SpinEdit1"), defaults.number(u"TForm87.SpinEdit1"));
    EXPECT_EQ(b.store.number(u"TForm57.SpinEdit3"), defaults.number(u"TForm57.SpinEdit3"));
    EXPECT_EQ(b.store.text(u"TForm46.SpinEdit1"), defaults.text(u"TForm46.SpinEdit1"));
    EXPECT_TRUE(b.store.buttonchecked(u"TForm61.RadioButton1"));
    EXPECT_TRUE(b.store.buttonchecked(u"TForm1.RadioButton7"));
    EXPECT_EQ(b.store.choice(u"TForm1.PageControl1"), 1);
    EXPECT_TRUE(b.store.flag(u"TForm68.CheckBox1"));
    EXPECT_EQ(b.store.number(u"TForm57.SpinEdit1"), 12);
    EXPECT_EQ(b.store.text(u"TForm1.Edit35"), QStringLiteral("abc"));
    EXPECT_TRUE(b.store.buttonchecked(u"TForm60.RadioButton2"));

    const QStringList messages = b.messages->texts(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    const QStringList wrong = {"F64_CB_01",         "F64_CB_02",       "F70_CB_03",
                               "F87_SE_1",          "F57_SE_3",        "F46_SE_1",
                               "F61_RB_01",         "HV_PARSING_RB_5", "HV_PARSING_ACTIVEPG",
                               "HV_PARSING_CHECK_6"};
    // The message follows the catalogue and not the file, so the expected names are gathered by
    // walking the catalogue.
    QStringList named; // in the order of the file format
    for (const CatalogueEntry& e : catalogue())
        if (wrong.contains(QLatin1StringView(e.tag))) named << QString::fromLatin1(e.tag);
    // Guards the expectation itself: a tag missing from the catalogue, or listed there twice,
    // would otherwise change the list without notice.
    ASSERT_EQ(named.size(), wrong.size());
    EXPECT_EQ(messages[0], path + QStringLiteral("\nПропущены значения неверного вида: ") +
                               named.join(QStringLiteral(", ")) + u'.');
}

// A project cut short after its header loads the entries it holds; the entry the text ends in
// and every entry after it keep the reset's values, and the message says the file was
// incomplete.
TEST(ProjectReader, ACutProjectLoadsWhatItHoldsAndSaysSo)
{
    ProjectBench source;
    hv::test::scramble(source.store, 11, true);
    const QString whole = projecttext(source.store);
    // Cut a few characters into the value of a memo about a third into the file.
    const QString lasttag = QStringLiteral("F57_M_05");
    // The opening tag is 10 characters long, the 8 of its name and two brackets. Name length plus
    // 5 is 13, so the cut leaves the whole tag and the first 3 characters of the value.
    const QString cut = whole.left(whole.indexOf(u'<' + lasttag + u'>') + lasttag.size() + 5);

    ProjectBench b;
    b.store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("u1")});
    const QString path =
        b.dir.write(QStringLiteral("cut.hvp"), QByteArray("\xEF\xBB\xBF") + cut.toUtf8());
    ASSERT_TRUE(LOADPROJ(b.store, b.services, path));

    const SettingsStore defaults;
    int loaded = 0, reset = 0;
    for (const CatalogueEntry& e : catalogue()) {
        const QString tag = QString::fromLatin1(e.tag);
        const QString slot = QString::fromLatin1(e.slot);
        // Left out are the settings the reset does not touch, for which the defaults are no fair
        // expectation, the project path, and the entry that was cut in two.
        if (!e.reset || e.kind == Kind::path || tag == lasttag) continue;
        // A closing tag in the cut text means the entry arrived whole and must match the source;
        // without one the setting must be at its default.
        const bool held = cut.contains(QStringLiteral("</") + tag + u'>');
        const SettingsStore& expected = held ? source.store : defaults;
        (held ? loaded : reset) += 1;
        switch (e.kind) {
        case Kind::flag:
            EXPECT_EQ(b.store.flag(slot), expected.flag(slot)) << e.tag;
            break;
        case Kind::number:
            EXPECT_EQ(b.store.number(slot), expected.number(slot)) << e.tag;
            break;
        case Kind::list:
            EXPECT_EQ(b.store.list(slot)->items(), expected.list(slot)->items()) << e.tag;
            break;
        case Kind::text:
        case Kind::lines:
            EXPECT_EQ(b.store.text(slot), expected.text(slot)) << e.tag;
            break;
        default:
            break;
        }
    }
    // Makes sure the cut leaves plenty of entries on both sides. If one side were nearly empty,
    // the loop would pass while testing half of the rule.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(reset, 100);
    EXPECT_EQ(b.messages->texts(QStringLiteral("message")),
              QStringList{path +
                          QStringLiteral("\nФайл проекта неполный: он обрывается на "
                                         "настройке ") +
                          lasttag + QStringLiteral(". Загружено то, что в нём есть.")});

    // Cut in half, wherever that falls: it loads and says it was incomplete.
    ProjectBench h;
    // The text is cut as characters and encoded afterwards, so no multi-byte character is split
    // and the missing end is the only damage.
    const QString half =
        h.dir.write(QStringLiteral("half.hvp"),
                    QByteArray("\xEF\xBB\xBF") + whole.left(whole.size() / 2).toUtf8());
    ASSERT_TRUE(LOADPROJ(h.store, h.services, half));
    EXPECT_EQ(h.store.flag(u"TForm64.CheckBox1"), source.store.flag(u"TForm64.CheckBox1"));
    const QStringList messages = h.messages->texts(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    // Just the start is compared, because the tag named at the end depends on where half of the
    // text happens to fall.
    EXPECT_TRUE(messages[0].startsWith(half + QStringLiteral("\nФайл проекта неполный: ")))
        << messages[0].toStdString();
}

TEST(ProjectReader, EveryEncodingLoadsTheSameProject)
{
    // The texts hold Cyrillic, quotes and a line break, yet nothing outside Windows-1251. A
    // character that code page lacks would be lost in the last file and make the comparison fail
    // for a reason unrelated to the reader.
    ProjectBench source;
    source.store.settext(u"TForm1.Edit5", QStringLiteral("<div class=\"текст\">"));
    source.store.settext(u"TForm57.Memo1", QStringLiteral("строка 1\r\nстрока 2"));
    source.store.setcaption(u"TForm1.CheckBox3", QStringLiteral("цена ЁЖ"));
    source.store.list(u"TForm1.ListBox1")
        ->setitems({QStringLiteral("http://сайт.рф/а"), QStringLiteral("u2")});
    source.store.setnumber(u"TForm57.SpinEdit4", 77);
    const QString text = projecttext(source.store);

    // Both arrays start with their byte order mark and then take the same code units in opposite
    // order: U+0446 is appended as 46 04 to the first and as 04 46 to the second.
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        le.append(lo).append(hi);
        be.append(hi).append(lo);
    }
    const std::pair<const char*, QByteArray> files[] = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf-16 le", le},
        {"utf-16 be", be},
        {"windows-1251", hv::encode1251(text)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ProjectBench b;
        ASSERT_TRUE(LOADPROJ(b.store, b.services, b.dir.write(QStringLiteral("p.hvp"), bytes)));
        EXPECT_EQ(projecttext(b.store), text);
    }

    // Without a mark UTF-8 is taken for Windows-1251: tags and numbers load, Cyrillic does not.
    ProjectBench b;
    ASSERT_TRUE(LOADPROJ(b.store, b.services, b.dir.write(QStringLiteral("p.hvp"), text.toUtf8())));
    EXPECT_EQ(b.store.number(u"TForm57.SpinEdit4"), 77);
    // The expected caption is made by the same misreading: 6 Cyrillic letters of two bytes and one
    // blank make 13 bytes, and each byte is then decoded on its own.
    EXPECT_EQ(b.store.caption(u"TForm1.CheckBox3"),
              hv::decode1251(QStringLiteral("цена ЁЖ").toUtf8()));
}

TEST(PreviousGenerationReader, JoinsBeforeAndAfterTextsIntoOneTemplate)
{
    struct Case {
        const char* name;
        QString entries;
        QString edit1; // repeating boundary 1's template
    };
    // A before text replaces the template, and the presence of an after tag appends [VALUE] and
    // the after text to whatever the template holds by then. So A and B give A[VALUE]B, A alone
    // stays without a placeholder, and B alone gets two, one of them already in the template. An
    // after text that is empty or unclosed still appends the placeholder.
    const Case cases[] = {
        {"both", entry("HV_PARSING_EDIT_50_1", "A") + entry("HV_PARSING_EDIT_50_2", "B"),
         "A[VALUE]B"},
        {"after text alone", entry("HV_PARSING_EDIT_50_2", "B"), "[VALUE][VALUE]B"},
        {"before text alone", entry("HV_PARSING_EDIT_50_1", "A"), "A"},
        {"empty after text", entry("HV_PARSING_EDIT_50_1", "A") + entry("HV_PARSING_EDIT_50_2", ""),
         "A[VALUE]"},
        {"after text unclosed",
         entry("HV_PARSING_EDIT_50_1", "A") + QStringLiteral("<HV_PARSING_EDIT_50_2>B\r\n"),
         "A[VALUE]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectBench b;
        ASSERT_TRUE(LOADPROJ_old(b.store, b.services, hv::test::projectfile(b.dir, c.entries)));
        EXPECT_EQ(b.store.text(u"TForm50.Edit1"), c.edit1);
    }

    // Every row: boundaries 2 to 5, multi-line texts included.
    ProjectBench b;
    // The rows use three naming schemes, but in each the odd number is the before text and the
    // even one the after text of the same boundary. The RICH pair has line breaks next to the
    // placeholder, which must survive the joining.
    const QString entries =
        entry("HV_PARSING_EDIT_50_3", "b2") + entry("HV_PARSING_EDIT_50_4", "a2") +
        entry("HV_PARSING_RICH_50_1", "<p>\r\n") + entry("HV_PARSING_RICH_50_2", "\r\n</p>") +
        entry("F50_RE_3", "b4") + entry("F50_RE_4", "a4") + entry("F50_RE_5", "b5") +
        entry("F50_RE_6", "a5");
    ASSERT_TRUE(LOADPROJ_old(b.store, b.services, hv::test::projectfile(b.dir, entries)));
    EXPECT_EQ(b.store.text(u"TForm50.Edit3"), QStringLiteral("b2[VALUE]a2"));
    EXPECT_EQ(b.store.text(u"TForm50.RichEdit1"), QStringLiteral("<p>\r\n[VALUE]\r\n</p>"));
    EXPECT_EQ(b.store.text(u"TForm50.RichEdit3"), QStringLiteral("b4[VALUE]a4"));
    EXPECT_EQ(b.store.text(u"TForm50.RichEdit5"), QStringLiteral("b5[VALUE]a5"));

    // The current reader takes each before text as the whole template.
    ProjectBench c;
    ASSERT_TRUE(LOADPROJ(c.store, c.services, hv::test::projectfile(c.dir, entries)));
    EXPECT_EQ(c.store.text(u"TForm50.Edit3"), QStringLiteral("b2"));
}

TEST(PreviousGenerationReader, ReadsACurrentFileExceptWhatItsGenerationLacked)
{
    ProjectBench source;
    hv::test::scramble(source.store, 5);
    // These three settings are given known values in the file, so that their absence after the
    // load comes from the reader and not from a scramble that happened to leave them at their
    // defaults.
    source.store.checkbutton(u"TForm82.RadioButton2");
    source.store.settext(u"TForm40.Memo5", QStringLiteral("X-A: 1"));
    source.store.setnumber(u"TForm50.SpinEdit3", 12);
    const QString path = source.dir.file(QStringLiteral("p.hvp"));
    ASSERT_TRUE(saveproj(source.store, path, *source.messages));

    ProjectBench b;
    ASSERT_TRUE(LOADPROJ_old(b.store, b.services, path));
    // The store and the request settings are checked in pairs: a choice reset in the store alone
    // would leave requests going out with the wrong library or header.
    EXPECT_TRUE(b.store.buttonchecked(u"TForm82.RadioButton1"));
    EXPECT_FALSE(b.requests.use_clever_http());
    EXPECT_EQ(b.store.text(u"TForm40.Memo5"), QString());
    EXPECT_EQ(b.requests.extra_header_string(), QString());
    for (const char16_t* slot : {u"TForm50.SpinEdit1", u"TForm50.SpinEdit2", u"TForm50.SpinEdit3",
                                 u"TForm50.SpinEdit4", u"TForm50.SpinEdit5"})
        EXPECT_EQ(b.store.number(slot), 0);

    // Apart from those, the same settings as the current reader gives.
    ProjectBench c;
    // The current reader loads the same file, then the settings the previous generation lacked are
    // put back by hand. If the saved texts agree after that, the two readers differ in nothing
    // else that is written to a project.
    ASSERT_TRUE(LOADPROJ(c.store, c.services, path));
    c.store.checkbutton(u"TForm82.RadioButton1");
    c.store.settext(u"TForm40.Memo5", QString());
    for (const char16_t* slot : {u"TForm50.SpinEdit1", u"TForm50.SpinEdit2", u"TForm50.SpinEdit3",
                                 u"TForm50.SpinEdit4", u"TForm50.SpinEdit5"})
        c.store.setnumber(slot, 0);
    EXPECT_EQ(projecttext(b.store), projecttext(c.store));

    // The link list is filled at once, and the focus comes before the resize.
    EXPECT_TRUE(b.services.interim.isEmpty());
    EXPECT_FALSE(b.services.log.contains(QStringLiteral("disable")));
    EXPECT_EQ(b.services.log.mid(b.services.log.size() - 2), QStringList({"focus", "resize"}));
}

// A reader that has a failure to tell and no one to tell it to is a wiring fault: it stops the
// program loudly instead of carrying on as if the user had been told.
TEST(ProjectReaderDeathTest, AFailureWithNoMessageServiceStopsLoudly)
{
    // In this style the child process starts the test program afresh and runs up to the statement,
    // instead of carrying on from a fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProjectBench b;
    // The bench had connected its scripted messages. Taking them away and then loading a missing
    // file leaves the reader with a failure it cannot report; the death check matches its pattern
    // against what the child writes to stderr.
    b.services.usermessages = nullptr;
    const QString missing = b.dir.file(QStringLiteral("missing.hvp"));
    EXPECT_DEATH(LOADPROJ(b.store, b.services, missing), "no message service");
}
