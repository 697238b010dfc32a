// The reset: what a save right after it writes, the settings it keeps, the request state it
// leaves, and what it does to the windows around the store.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/project_writer.h"
#include "project/reset_defaults.h"
#include "project_fixture.h"

using namespace hv::project;
using hv::test::ProjectBench;

namespace {

// Adjacent literals join into one string without a line break, so the agent list after a reset has
// exactly one entry.
const QString defaultagent =
    QStringLiteral("Mozilla/5.0 (Windows; U; Windows NT 6.1; ru; rv:1.9.2.13) Gecko/20101203 "
                   "Firefox/3.6.13 sputnik 2.1.0.18 YB/4.3.0");

} // namespace

// The store is moved away from its defaults, reset, saved and compared with the stored default
// project, so a setting that the reset misses shows up as a byte difference.
TEST(Reset, ThenWriteGivesTheDefaultProjectByteForByte)
{
    ProjectBench b;
    // The kept settings are left out here because the reset would not restore them, and the
    // comparison with the default project would then fail.
    hv::test::scramble(b.store, 7, /*skipkept=*/true);
    b.store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("http://a.ru/")});
    // Without this check, a scramble that changed nothing would let a reset that does nothing
    // pass.
    ASSERT_NE(projecttext(b.store), projecttext(SettingsStore()));

    resetproject(b.store, b.services);
    const QString path = b.dir.file(QStringLiteral("reset.hvp"));
    ASSERT_TRUE(saveproj(b.store, path, *b.messages));
    EXPECT_TRUE(hv::test::readbytes(path) == hv::test::goldenproject());

    // Twice is the same as once.
    resetproject(b.store, b.services);
    EXPECT_EQ(projecttext(b.store), projecttext(SettingsStore()));
}

// A second store is filled with only the kept values, read before the reset. Its project text then
// has to equal that of the reset store, which checks both sides at once: kept values survive and
// all other written entries return to their defaults.
TEST(Reset, KeepsTheEightSettingsThatBelongToTheUser)
{
    ProjectBench b;
    hv::test::scramble(b.store, 11);
    b.store.setflag(u"TForm48.CheckBox3", true); // so that the queue is written before and after
    SettingsStore expected;
    QStringList kept;
    for (const CatalogueEntry& e : catalogue()) {
        if (e.reset) continue;
        const QString slot = QString::fromLatin1(e.slot);
        kept << QString::fromLatin1(e.tag);
        switch (e.kind) {
        case Kind::flag:
            expected.setflag(slot, b.store.flag(slot));
            break;
        case Kind::text:
            expected.settext(slot, b.store.text(slot));
            break;
        case Kind::list:
            expected.list(slot)->setitems(b.store.list(slot)->items());
            break;
        // The remaining kept entries are copied as choices. A kept entry whose value is not a
        // choice needs its own case, or its value would not reach the expected store.
        default:
            expected.setchoice(slot, b.store.choice(slot));
            break;
        }
    }
    // The comparison depends on order: tags must come in catalogue order, and changing an entry's
    // reset mark changes this list.
    EXPECT_EQ(kept, QStringList({"F48_LB_2", "HV_PARSING_ACTIVEPG", "F63_COMBOBOX_1",
                                 "F63_COMBOBOX_2", "HV_PARSING_CHECK_6", "HV_PARSING_CHECK_F40_06",
                                 "HV_PARSING_RB_1", "HV_PARSING_RB_9"}));
    // The queue must hold something before the reset, or finding it again afterwards would prove
    // nothing.
    ASSERT_FALSE(b.store.list(u"TForm48.ListBox2")->items().isEmpty());

    resetproject(b.store, b.services);
    EXPECT_EQ(b.store.choice(u"TForm1.PageControl1"), 1); // the link tab stays active
    EXPECT_FALSE(b.store.list(u"TForm48.ListBox2")->items().isEmpty());
    // Everything else at its default: the kept values are all that differ from a fresh store.
    expected.setflag(u"TForm48.CheckBox3", true);
    // The reset turns this switch off, and the writer leaves out the queue while it is off.
    // Turning it on in both stores brings the queue into the compared texts.
    b.store.setflag(u"TForm48.CheckBox3", true);
    EXPECT_EQ(projecttext(b.store), projecttext(expected));
}

TEST(Reset, LeavesTheRequestStateOfADefaultProject)
{
    ProjectBench b;
    b.store.checkbutton(u"TForm82.RadioButton2");
    b.store.setnumber(u"TForm82.SpinEdit1", 1234);
    // The header name is dropped on the way to the request state: "Set-Cookie: a=1" becomes the
    // cookie string "a=1".
    b.store.settext(u"TForm40.Memo2", QStringLiteral("Set-Cookie: a=1"));
    b.store.settext(u"TForm40.Memo5", QStringLiteral("X-Test: 1"));
    b.store.settext(u"TForm40.edit2", QStringLiteral("agent one\r\nagent two"));
    b.store.settext(u"TForm54.Edit1", QStringLiteral("777"));
    // The spaces around the number are ignored, so " 250 " gives a pause of 250.
    b.store.settext(u"TForm1.Edit13", QStringLiteral(" 250 "));
    b.store.setnumber(u"opened_cycle_window", 4);
    b.store.settext(u"link_list_undo_text", QStringLiteral("old list"));
    b.store.settext(u"current_project_path", QStringLiteral("/p/x.hvp"));
    // These checks show that edits in the store reach the request state, so the values after the
    // reset are real changes and not untouched defaults.
    const hv::RequestSettingsValues before = b.requests.values();
    EXPECT_TRUE(before.use_clever_http);
    EXPECT_EQ(before.http_timeout_ms, 1234);
    EXPECT_EQ(before.cookie_string, QStringLiteral("a=1"));
    EXPECT_EQ(before.extra_header_string, QStringLiteral("X-Test: 1"));
    EXPECT_EQ(before.proxy_timeout_ms, 777);
    EXPECT_EQ(b.store.number(u"request_pause_ms"), 250);
    EXPECT_EQ(b.agents.defaultuseragent(), QStringLiteral("agent one"));

    resetproject(b.store, b.services);
    const hv::RequestSettingsValues after = b.requests.values();
    EXPECT_FALSE(after.use_clever_http);
    EXPECT_TRUE(b.store.buttonchecked(u"TForm82.RadioButton1"));
    EXPECT_EQ(after.http_timeout_ms, 30000);
    EXPECT_EQ(b.store.number(u"TForm82.SpinEdit1"), 30000);
    EXPECT_EQ(after.cookie_string, QString());
    EXPECT_EQ(after.extra_header_string, QString());
    EXPECT_EQ(after.proxy_timeout_ms, 20000);
    EXPECT_EQ(b.store.number(u"request_pause_ms"), 0);
    EXPECT_EQ(b.agents.list(), QStringList{defaultagent});
    EXPECT_EQ(b.agents.getnewuseragent(), defaultagent);
    EXPECT_EQ(b.store.number(u"opened_cycle_window"), 1);
    EXPECT_EQ(b.store.text(u"link_list_undo_text"), QString());
    // A path left here would be written to HV_PARSING_FORM_CA in place of the default project
    // name.
    EXPECT_EQ(b.store.text(u"current_project_path"), QString());
}

TEST(Reset, ClosesTheOpenProjectInTheWindows)
{
    ProjectBench b;
    b.store.list(u"TForm1.ListBox1")->setitems({QStringLiteral("a"), QStringLiteral("b")});
    b.store.setflag(u"TForm40.CheckBox7", true);
    b.store.settext(u"TForm40.Memo1", QStringLiteral("x=1"));
    b.store.setflag(u"TForm1.CheckBox96", true);
    b.store.checkbutton(u"TForm9.RadioButton4");
    b.store.settext(u"TForm1.Edit35", QStringLiteral("3"));
    // The caption differs from the default only by a second space, so the reset must restore the
    // exact text.
    b.store.setcaption(u"TForm1.CheckBox44", QStringLiteral("границы парсинга  11"));
    b.store.settext(u"TForm49.Memo1", QStringLiteral("x\r\n"));

    resetproject(b.store, b.services);
    EXPECT_EQ(b.services.stops, 1);
    EXPECT_EQ(b.services.caption, QStringLiteral("Harvella II (безымянный.hvp)"));
    EXPECT_EQ(b.services.panel0, QStringLiteral(" элементов к обработке 0"));
    EXPECT_EQ(b.store.list(u"TForm1.ListBox1")->count(), 0);
    EXPECT_FALSE(b.store.flag(u"TForm40.CheckBox7"));
    EXPECT_EQ(b.store.text(u"TForm40.Memo1"), QStringLiteral("data=hello!"));
    EXPECT_FALSE(b.store.flag(u"TForm1.CheckBox96"));
    EXPECT_TRUE(b.store.buttonchecked(u"TForm9.RadioButton3"));
    EXPECT_EQ(b.store.text(u"TForm1.Edit35"), QStringLiteral("10"));
    EXPECT_EQ(b.store.caption(u"TForm1.CheckBox44"), QStringLiteral("границы парсинга 11"));
    // The article attributes are three memo lines with no break after the last.
    EXPECT_EQ(b.store.text(u"TForm49.Memo1"),
              QStringLiteral(" class=\"entry\"\r\n id=\"news-id-\r\n id=\"article-text\""));
    const QString tmpl = b.store.text(u"TForm46.SynEdit1");
    // The default template has 24 line breaks, the last one closing its final line, as in the
    // stored default project.
    EXPECT_EQ(tmpl.count(QStringLiteral("\r\n")), 24);
    EXPECT_TRUE(tmpl.endsWith(QStringLiteral("<HV_CYCLE_GRAN_3!>\r\n")));
    EXPECT_TRUE(b.services.log.contains(QStringLiteral("report")));
    EXPECT_TRUE(b.services.log.contains(QStringLiteral("preview")));
    EXPECT_TRUE(b.services.log.contains(QStringLiteral("savename")));
    // Focus must come last; the order of the other logged steps is not checked.
    EXPECT_EQ(b.services.log.last(), QStringLiteral("focus"));

    // With "не очищать отчет" on, the run report keeps its lines.
    b.services.log.clear();
    b.store.setflag(u"TForm70.CheckBox2", true);
    resetproject(b.store, b.services);
    EXPECT_FALSE(b.services.log.contains(QStringLiteral("report")));
}
