// The typed keys headless code reads the store through name real slotnames, read the way their
// kind is read, and the example the catalogue is known by holds.

#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "support/test_support.h"

#include <QSet>

using namespace hv::project;

namespace {

// Whether a slot (or button) of the store can be read the way the key says.
bool fits(const SettingsStore& store, KeyUse use, QStringView slot)
{
    // A button is judged by isbutton alone, before contains and kind are asked, so a button name
    // need not be a slot of its own.
    if (use == KeyUse::button) return store.isbutton(slot);
    // A choice key may name either one of the buttons or the choice slot itself. The button passes
    // here; the slot goes on to the kind test below.
    if (use == KeyUse::choice && store.isbutton(slot)) return true;
    // An unknown name is a misfit at once, so kind is asked only about slots the store holds.
    if (!store.contains(slot)) return false;
    const Kind kind = store.kind(slot);
    switch (use) {
    case KeyUse::flag:
        return kind == Kind::flag;
    case KeyUse::text:
        return kind == Kind::text || kind == Kind::lines || kind == Kind::path;
    case KeyUse::number:
        return kind == Kind::number;
    case KeyUse::choice:
        return kind == Kind::code || kind == Kind::pair || kind == Kind::page;
    case KeyUse::list:
        return kind == Kind::list;
    case KeyUse::button:
        break;
    }
    return false;
}

// Use is deduced from the key's own type, so a caller cannot test a key against another use than
// the one it is declared with.
template <KeyUse Use> void expectfits(const SettingsStore& store, SlotKey<Use> key)
{
    EXPECT_TRUE(fits(store, Use, key.view())) << key.view().toString().toStdString();
}

} // namespace

TEST(SettingsKeys, EveryNamedKeyIsASlotOfItsKind)
{
    const SettingsStore store;
    QSet<QString> names, slotnames;
    // With an empty or cut-off table the loop below would pass without checking much, so the size
    // is asserted first.
    ASSERT_GT(allkeys().size(), 100u);
    for (const KeyInfo& k : allkeys()) {
        const QString slot = QString::fromUtf16(k.slot);
        EXPECT_TRUE(fits(store, k.use, slot)) << k.name << " " << slot.toStdString();
        EXPECT_FALSE(names.contains(QLatin1String(k.name))) << k.name;
        EXPECT_FALSE(slotnames.contains(slot)) << "two names for " << slot.toStdString();
        names.insert(QLatin1String(k.name));
        slotnames.insert(slot);
    }
    EXPECT_EQ(keys::load_pictures.view(), u"TForm1.CheckBox1");
    EXPECT_EQ(keys::link_list.view(), u"TForm1.ListBox1");
}

TEST(SettingsKeys, BoundaryAndCycleTablesNameSlotsOfTheirKind)
{
    const SettingsStore store;
    QSet<QString> seen;
    // The lambda is generic because the keys differ in type by their use. Both loops share seen,
    // so a slot named by two boundaries, or by a boundary and a cycle, fails.
    const auto once = [&](auto key) {
        expectfits(store, key);
        const QString slot = key.view().toString();
        EXPECT_FALSE(seen.contains(slot)) << slot.toStdString();
        seen.insert(slot);
    };
    for (int n = 1; n <= 20; ++n) {
        const BoundaryKeys& b = boundarykeys(n);
        // A braced list needs one element type, so the keys are walked in groups of equal use.
        for (auto k : {b.enable, b.keep_markers, b.wait_closing_tag}) once(k);
        for (auto k : {b.start, b.end, b.start_occurrence, b.end_occurrence}) once(k);
        const BoundaryOptionKeys& o = boundaryoptionkeys(n);
        for (auto k : {o.htm_to_txt, o.required, o.one_line, o.translit, o.lowercase,
                       o.shuffle_lines, o.replace_in_boundary})
            once(k);
        for (auto k : {o.empty_text, o.prefix, o.suffix, o.rules}) once(k);
        once(o.cut_chars);
    }
    for (int n = 1; n <= 5; ++n) {
        const CycleKeys& c = cyclekeys(n);
        for (auto k : {c.enable, c.keep_markers}) once(k);
        for (auto k : {c.start, c.end, c.templ, c.source_boundary}) once(k);
        once(c.max_count);
    }
    // Tables shifted by one number would still hold distinct slots of the right kind; this pins
    // number 1 to its row.
    EXPECT_EQ(boundarykeys(1).start.view(), u"TForm1.Edit5");
}
