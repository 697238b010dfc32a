// The block view of cycle mode: the blocks the run cuts, counted, and the three messages that
// stand in the code view in place of a block.

#include "engine/cycle_boundaries.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "setup/cycle_block.h"
#include "support/test_support.h"
#include "text/run_context.h"

#include <memory>

namespace hv::test {

namespace {

using namespace hv::setup;

const QString threeblocks = u(u"<html><body><ul>\r\n"
                              u"<li>\r\n  <a href=\"/1\">Один</a>\r\n</li>\r\n"
                              u"<li><a href=\"/2\">Два</a></li>\r\n"
                              u"<li>   <b>Три</b>   </li>\r\n"
                              u"</ul></body></html>");

} // namespace

TEST(CycleBlock, BlocksOfAPageWithThreeItems)
{
    struct Case {
        int n;
        bool keep;
        const char16_t* text;
        int count;
    };
    const Case cases[] = {
        {1, false, u"<a href=\"/1\">Один</a>", 1},
        {2, false, u"<a href=\"/2\">Два</a>", 2},
        {3, false, u"<b>Три</b>", 3},
        {1, true, u"<li>\r\n<a href=\"/1\">Один</a>\r\n</li>", 1},
        {3, true, u"<li>   <b>Три</b>   </li>", 3},
        {5, false,
         u"На данной странице всего 3 цикл(а,ов) повторяющихся границ 2, а вы задали 5-й.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const CycleBlock b = getcycleblock(threeblocks, u(u"<li>"), u(u"</li>"), c.keep, 2, c.n);
        EXPECT_EQ(b.text, u(c.text));
        EXPECT_EQ(b.count, c.count);
    }
    // The count of all blocks, as the panel shows it.
    EXPECT_EQ(getcycleblock(threeblocks, u(u"<li>"), u(u"</li>"), false, 2, 1000000).count, 3);
}

TEST(CycleBlock, MarkersWithLineBreaksAndSkip)
{
    // "{br}" stands for the page's line break; "{skip}" for any text.
    CycleBlock b = getcycleblock(threeblocks, u(u"<li>{br}"), u(u"{br}</li>"), false, 1, 1);
    EXPECT_EQ(b.text, u(u"<a href=\"/1\">Один</a>"));
    EXPECT_EQ(b.count, 1);
    b = getcycleblock(threeblocks, u(u"<a href=\"{skip}\">"), u(u"</a>"), false, 1, 2);
    EXPECT_EQ(b.text, u(u"Два"));
    // A marker that begins with "{skip}" loses it.
    b = getcycleblock(threeblocks, u(u"{skip}<b>"), u(u"</b>"), false, 1, 1);
    EXPECT_EQ(b.text, u(u"Три"));
}

TEST(CycleBlock, MessagesAndEmptyResults)
{
    CycleBlock b = getcycleblock(threeblocks, u(u"<tr>{br}"), u(u"</tr>"), false, 4, 1);
    EXPECT_EQ(b.text, u(u"В коде этой web-страницы не содержится повторяющихся границ 4 "
                        u"(начало: <tr>{br}, конец: </tr>)."));
    EXPECT_EQ(b.count, 0);

    b = getcycleblock(u(u"<li> </li><li>x</li>"), u(u"<li>"), u(u"</li>"), false, 3, 1);
    EXPECT_EQ(b.text, u(u"Этот цикл повторяющихся границ парсинга 3 существует, но он не "
                        u"содержит контента (пустой)!"));
    EXPECT_EQ(b.count, 1);

    // Nothing to search for: an empty code view, nothing counted.
    b = getcycleblock(threeblocks, QString(), u(u"</li>"), false, 1, 1);
    EXPECT_EQ(b.text, QString());
    EXPECT_EQ(b.count, 0);
    b = getcycleblock(threeblocks, u(u"<li>"), u(u"{skip}"), false, 1, 1);
    EXPECT_EQ(b.text, QString());
}

// The view shows the very blocks the run renders with "[VALUE]".
TEST(CycleBlock, AgreesWithTheRun)
{
    auto o = std::make_shared<engine::RunSnapshot>();
    o->opt_cycle_separator = QStringLiteral("|");
    RunContext run(o);
    engine::CycleOptions cycle;
    cycle.opt_cycle_on = true;
    cycle.opt_cycle_start = engine::expandbreaks(u(u"<li>{br}"));
    cycle.opt_cycle_end = u(u"</li>");
    const QString page = threeblocks + u(u"<li>\r\nЧетыре</li>");
    const QString rendered = engine::parsecyclegran({*o, run, 0}, page, cycle);
    QStringList shown;
    const int count = getcycleblock(page, u(u"<li>{br}"), u(u"</li>"), false, 1, 1000000).count;
    for (int n = 1; n <= count; ++n)
        shown << getcycleblock(page, u(u"<li>{br}"), u(u"</li>"), false, 1, n).text;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(shown.join(u'|'), rendered);
}

TEST(CycleBlock, KeepMarkersBoxOfTheRepeatingBoundary)
{
    project::SettingsStore store;
    store.setflag(QString::fromLatin1(repeatingslot(3).keepmarkers), true);
    EXPECT_TRUE(cyclekeepmarkers(store, 3));
    EXPECT_FALSE(cyclekeepmarkers(store, 2));
    EXPECT_FALSE(cyclekeepmarkers(store, 0));
    EXPECT_FALSE(cyclekeepmarkers(store, 6));
}

} // namespace hv::test
