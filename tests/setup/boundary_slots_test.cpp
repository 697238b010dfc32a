// The boundary slot table against the settings store and the run's own reading of boundaries:
// a control named in the table must be a slot, and writing a boundary through the table must
// reach the run as that boundary.

#include "engine/run_snapshot.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "support/test_support.h"

#include <QSet>

namespace hv::test {

namespace {

using namespace hv::setup;
using hv::project::Kind;
using hv::project::SettingsStore;

// The slot table names controls by plain C strings, while the store and the run use QString. A
// null pointer would become an empty key, so a field that may be null is tested before it comes
// here.
QString key(const char* k)
{
    return QString::fromLatin1(k);
}

} // namespace

// Compares whole lists, so a code that is missing, doubled or out of order fails. The codes 0 and
// 28 lie just outside the run of 1 to 27 and must give null, not a neighbouring slot.
TEST(BoundarySlots, CodesOneToTwentySevenAndFurtherContent)
{
    QList<int> codes;
    for (const BoundarySlot& s : boundaryslots()) codes << s.code;
    QList<int> expected;
    for (int c = 1; c <= 27; ++c) expected << c;
    expected << 777;
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(findboundaryslot(0), nullptr);
    EXPECT_EQ(findboundaryslot(28), nullptr);
}

TEST(BoundarySlots, EveryNamedControlIsASlotOfItsKind)
{
    const SettingsStore store;
    for (const BoundarySlot& s : boundaryslots()) {
        SCOPED_TRACE(s.code);
        const struct {
            const char* k;
            Kind kind;
        } named[] = {{s.enable, Kind::flag},     {s.start, Kind::text},
                     {s.end, Kind::text},        {s.startnumber, Kind::text},
                     {s.endnumber, Kind::text},  {s.keepmarkers, Kind::flag},
                     {s.closingtag, Kind::flag}, {s.htmtotxt, Kind::flag}};
        for (const auto& n : named) {
            // A null name means the boundary has no such control.
            if (!n.k) continue;
            SCOPED_TRACE(n.k);
            // Stops here on a name the store does not hold, since asking for its kind would then
            // mean nothing.
            ASSERT_TRUE(store.contains(key(n.k)));
            EXPECT_EQ(store.kind(key(n.k)), n.kind);
        }
        // The "htm to txt" box and the options tab go together: a slot has both or neither, with 0
        // standing for no tab.
        EXPECT_EQ(s.htmtotxt != nullptr, s.optionstab != 0);
        EXPECT_NE(s.setters[0], nullptr);
    }
}

TEST(BoundarySlots, OrdinaryBoundariesFollowTheCodeRule)
{
    const SettingsStore store;
    QSet<QString> keys;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const BoundarySlot& s = ordinaryslot(n);
        // Codes 9 and 10 belong to the link and title boundaries, so ordinary numbers skip over
        // them: 8 keeps code 8, 9 becomes 11 and 20 becomes 22.
        EXPECT_EQ(s.code, n <= 8 ? n : n + 2);
        EXPECT_EQ(s.family, BoundaryFamily::ordinary);
        EXPECT_EQ(s.number, n);
        EXPECT_EQ(s.optionstab, n);
        // The list counts rows from 0, so boundary n is found at row n - 1.
        EXPECT_EQ(boundarylistcode(n - 1), s.code);
        // The enable box carries the boundary's name, "границы парсинга n" after a reset.
        ASSERT_TRUE(store.hascaption(key(s.enable)));
        EXPECT_EQ(store.caption(key(s.enable)), QStringLiteral("границы парсинга %1").arg(n));
        // The run reads the same controls for boundary n.
        const engine::BoundaryControlKeys run = engine::boundarycontrolkeys(n);
        EXPECT_EQ(key(s.enable), run.enable);
        EXPECT_EQ(key(s.start), run.start);
        EXPECT_EQ(key(s.end), run.end);
        EXPECT_EQ(key(s.startnumber), run.startoccurrence);
        EXPECT_EQ(key(s.endnumber), run.endoccurrence);
        // Each boundary adds eight keys to the set. A control used twice would be stored once and
        // leave fewer than 20 * 8 = 160.
        for (const char* k : {s.enable, s.start, s.end, s.startnumber, s.endnumber, s.keepmarkers,
                              s.closingtag, s.htmtotxt})
            keys.insert(key(k));
    }
    // No control serves two boundaries.
    EXPECT_EQ(keys.size(), 20 * 8);
    // The repeating boundaries follow the ordinary ones: 1 to 5 have codes 23 to 27 and take list
    // rows 20 to 24.
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(repeatingslot(r).code, 22 + r);
        EXPECT_EQ(repeatingslot(r).number, r);
        EXPECT_EQ(boundarylistcode(19 + r), 22 + r);
    }
    // With 20 + 5 = 25 rows, -1 and 25 are the first values outside the list. They give 0, a code
    // no slot has.
    EXPECT_EQ(boundarylistcode(-1), 0);
    EXPECT_EQ(boundarylistcode(25), 0);
    EXPECT_EQ(findboundaryslot(9)->family, BoundaryFamily::link);
    EXPECT_EQ(findboundaryslot(10)->family, BoundaryFamily::title);
    EXPECT_EQ(findboundaryslot(777)->family, BoundaryFamily::further);
}

// Each boundary written through the table arrives in the run as that boundary, with its keep
// markers, "x" and "htm to txt" boxes.
TEST(BoundarySlots, WritesReachTheRunAsTheSameBoundary)
{
    SettingsStore store;
    for (int n = 1; n <= 20; ++n) {
        const BoundarySlot& s = ordinaryslot(n);
        store.setflag(key(s.enable), true);
        // The texts and numbers contain n, so a value that lands in another boundary's control is
        // recognised when read back.
        store.settext(key(s.start), QStringLiteral("<s%1>").arg(n));
        store.settext(key(s.end), QStringLiteral("</s%1>").arg(n));
        store.settext(key(s.startnumber), QString::number(n));
        store.settext(key(s.endnumber), QString::number(n + 100));
        // Three divisors keep the boxes apart: n = 2 sets only the first, n = 3 only the second
        // and n = 5 only the third, so swapped boxes would be noticed.
        store.setflag(key(s.keepmarkers), n % 2 == 0);
        store.setflag(key(s.closingtag), n % 3 == 0);
        store.setflag(key(s.htmtotxt), n % 5 == 0);
    }
    for (int r = 1; r <= 5; ++r) {
        const BoundarySlot& s = repeatingslot(r);
        store.setflag(key(s.enable), true);
        store.settext(key(s.start), QStringLiteral("<c%1>").arg(r));
        store.settext(key(s.end), QStringLiteral("</c%1>").arg(r));
        // A repeating boundary is written without occurrence numbers.
        store.setflag(key(s.keepmarkers), r % 2 == 1);
    }
    engine::FilterMethods methods;
    // Taken once, after all 25 boundaries are written, so one that overwrote another's control
    // shows up in the checks below.
    const engine::RunSnapshot o = engine::takesnapshot(store, false, methods);
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        // The snapshot's arrays start at 0, while boundaries are numbered from 1.
        const engine::BoundaryOptions& b = o.boundaries[n - 1];
        EXPECT_TRUE(b.opt_boundary_on);
        EXPECT_EQ(b.opt_boundary_start, QStringLiteral("<s%1>").arg(n));
        EXPECT_EQ(b.opt_boundary_end, QStringLiteral("</s%1>").arg(n));
        // The number was stored as text and comes back as an integer. With n and n + 100, a swap
        // of start and end would show.
        EXPECT_EQ(b.opt_boundary_start_occurrence, n);
        EXPECT_EQ(b.opt_boundary_end_occurrence, n + 100);
        EXPECT_EQ(b.opt_boundary_keep_markers, n % 2 == 0);
        EXPECT_EQ(b.opt_boundary_wait_closing_tag, n % 3 == 0);
        EXPECT_EQ(b.opt_boundary_htm_to_txt, n % 5 == 0);
    }
    for (int r = 1; r <= 5; ++r) {
        SCOPED_TRACE(r);
        const engine::CycleOptions& c = o.cycles[r - 1];
        EXPECT_TRUE(c.opt_cycle_on);
        EXPECT_EQ(c.opt_cycle_start, QStringLiteral("<c%1>").arg(r));
        EXPECT_EQ(c.opt_cycle_end, QStringLiteral("</c%1>").arg(r));
        EXPECT_EQ(c.opt_cycle_keep_markers, r % 2 == 1);
    }
}

} // namespace hv::test
