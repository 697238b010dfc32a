// The catalogue table against the counts and irregular bindings that the file format fixes.

#include "project/settings_catalogue.h"
#include "support/test_support.h"

#include <QHash>
#include <QSet>

#include <map>

using namespace hv::project;

namespace {

// The whole slot, such as "TForm1.Edit2": the window's name, a dot, the control's name.
QString slotof(const CatalogueEntry& e)
{
    return QString::fromLatin1(e.slot);
}
// The part before the first dot, "TForm1" for "TForm1.Edit2". A slot without a dot comes back
// whole, which is how current_project_path can be told from the windows below.
QString windowof(const CatalogueEntry& e)
{
    return slotof(e).section(QLatin1Char('.'), 0, 0);
}

// Looks through the table in file order, so for the one repeated tag it gives the earlier entry.
// Null means no such tag. The pointer goes into the table itself, so catalogue() has to give a
// view of lasting storage and not a copy.
const CatalogueEntry* bytag(const char* tag)
{
    for (const CatalogueEntry& e : catalogue())
        if (qstrcmp(e.tag, tag) == 0) return &e;
    return nullptr;
}

} // namespace

TEST(Catalogue, EntriesAreNumberedOneToSixHundredSixtySevenInFileOrder)
{
    const auto all = catalogue();
    // Ends the test on a wrong size, since the lines below index the table by position.
    ASSERT_EQ(all.size(), 667u);
    // Other tests rely on this rule: entry number n sits at index n - 1.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].no, int(i) + 1);
    // block1count is a count, so the first block's last entry is one below it and the next block's
    // first entry is right at it.
    EXPECT_EQ(QLatin1StringView(all[block1count - 1].tag), QLatin1StringView("F67_RB_12"));
    EXPECT_EQ(QLatin1StringView(all[block1count].tag), QLatin1StringView("HV_PARSING_ACTIVEPG"));
}

TEST(Catalogue, SixHundredSixtySixTagsOnlyNo554RepeatsNo496)
{
    // Each tag with the number of the entry that had it first.
    QHash<QString, int> first;
    QStringList repeats;
    for (const CatalogueEntry& e : catalogue()) {
        const QString tag = QString::fromLatin1(e.tag);
        for (QChar c : tag)
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || c.isDigit() || c == u'_') << e.tag;
        if (first.contains(tag)) {
            repeats << QStringLiteral("%1=%2").arg(e.no).arg(first[tag]);
            // From number to index: a first entry numbered 496 is found at 495. The repeat must
            // agree with it in slot and value, so both entries mean the same setting.
            const CatalogueEntry& earlier = catalogue()[first[tag] - 1];
            EXPECT_EQ(QLatin1StringView(earlier.slot), QLatin1StringView(e.slot));
            EXPECT_EQ(QStringView(earlier.value), QStringView(e.value));
        } else {
            first.insert(tag, e.no);
        }
    }
    EXPECT_EQ(first.size(), 666);
    EXPECT_EQ(repeats, QStringList{QStringLiteral("554=496")});
}

TEST(Catalogue, KindCounts)
{
    std::map<Kind, int> counts;
    for (const CatalogueEntry& e : catalogue()) ++counts[e.kind];
    // The counts add up to 667, the size of the whole table, so an entry of a kind not listed here
    // would leave one of them short.
    const std::pair<Kind, int> expected[] = {
        {Kind::flag, 308}, {Kind::caption, 20}, {Kind::text, 233}, {Kind::lines, 54},
        {Kind::list, 3},   {Kind::number, 31},  {Kind::code, 10},  {Kind::pair, 6},
        {Kind::page, 1},   {Kind::path, 1}};
    for (const auto& [kind, n] : expected)
        EXPECT_EQ(counts[kind], n) << kindname(kind).toStdString();
}

TEST(Catalogue, OnlyTheTwoAddressFieldsAndTheTwentyEnableBoxesAreBoundTwice)
{
    // Entries are appended in file order, so in each list below index 0 is the one that comes
    // earlier in the file.
    QHash<QString, QList<const CatalogueEntry*>> byslot;
    for (const CatalogueEntry& e : catalogue()) byslot[slotof(e)] << &e;
    QStringList twice;
    for (auto it = byslot.cbegin(); it != byslot.cend(); ++it) {
        ASSERT_LE(it.value().size(), 2) << it.key().toStdString();
        if (it.value().size() == 2) twice << it.key();
    }
    // Two address fields and twenty enable boxes. The hash has no fixed order, so the names are
    // looked up by contains and not by position.
    EXPECT_EQ(twice.size(), 22);
    EXPECT_TRUE(twice.contains(QStringLiteral("TForm1.Edit2")));
    EXPECT_TRUE(twice.contains(QStringLiteral("TForm1.Edit9")));
    int enableboxes = 0;
    for (const QString& slot : twice) {
        const auto& pair = byslot[slot];
        // The order matters: an enable box has its caption entry before its flag entry. A pair
        // that starts with another kind is not counted, and the total of twenty would then miss
        // it.
        if (pair[0]->kind == Kind::caption) {
            EXPECT_EQ(pair[1]->kind, Kind::flag) << slot.toStdString();
            ++enableboxes;
        }
    }
    EXPECT_EQ(enableboxes, 20);
}

TEST(Catalogue, EntriesPerWindowAsTheCatalogueSectionsCountThem)
{
    int mainwindow = 0, boundaryoptions = 0, others = 0;
    QSet<QString> otherwindows;
    for (const CatalogueEntry& e : catalogue()) {
        const QString w = windowof(e);
        if (w == u"TForm1")
            ++mainwindow;
        else if (w == u"TForm57")
            ++boundaryoptions;
        else if (w != u"current_project_path") {
            // The project path belongs to no window and is counted nowhere: 253 + 226 + 187 makes
            // 666, and the path is the 667th entry.
            ++others;
            otherwindows << w;
        }
    }
    EXPECT_EQ(mainwindow, 253);
    EXPECT_EQ(boundaryoptions, 226);
    EXPECT_EQ(others, 187);
    EXPECT_EQ(otherwindows.size(), 32);
}

TEST(Catalogue, IrregularTagsAreBoundToTheirControls)
{
    // Neither the slot nor the kind can be worked out from a tag. HV_PARSING_EDIT_33 belongs to
    // TForm40 while TForm1.Edit33 has the tag ending in X3, F1_COMBO_6 is a check box, and the two
    // F46 spin edits are kept as text, not as numbers. A change that makes the tags regular would
    // break the binding to the file.
    const struct {
        const char* tag;
        const char* slot;
        Kind kind;
    } cases[] = {
        {"HV_PARSING_CHEKK_39", "TForm1.CheckBox39", Kind::flag},
        {"HV_PARSIN1_CHE24_1", "TForm24.CheckBox1", Kind::flag},
        {"HV_PARSIN1_CHE24_6", "TForm24.CheckBox6", Kind::flag},
        {"HV_PARSING_EDIT_X3", "TForm1.Edit33", Kind::text},
        {"HV_PARSING_EDIT_33", "TForm40.Edit33", Kind::text},
        {"HV_PARSING_CHECK_W", "TForm1.CheckBox8", Kind::flag},
        {"HV_PARSING_EDI_100", "TForm1.Edit100", Kind::text},
        {"HV_PARSING_EDI_114", "TForm1.Edit114", Kind::text},
        {"HV_PARSING_CHECK_2", "TForm1.CheckBox49", Kind::flag},
        {"HV_PARSING_CHECK_8", "TForm40.CheckBox8", Kind::flag},
        {"HV_PARSING_CHE40_24", "TForm40.CheckBox24", Kind::flag},
        {"HV_PARSING_EDIT_F24_2", "TForm1.Edit2", Kind::text},
        {"F1_COMBO_6", "TForm1.CheckBox94", Kind::flag},
        {"F1_M_4", "TForm84.Memo1", Kind::lines},
        {"F09_E_2", "TForm9.Edit2", Kind::text},
        {"F9_M_2", "TForm9.Memo2", Kind::lines},
        {"F46_SE_1", "TForm46.SpinEdit1", Kind::text},
        {"F46_SE_2", "TForm46.SpinEdit2", Kind::text},
        {"HV_PARSING_FORM_CA", "current_project_path", Kind::path},
        {"HV_PARSING_ACTIVEPG", "TForm1.PageControl1", Kind::page},
        {"F48_LB_2", "TForm48.ListBox2", Kind::list},
        {"F57_CB_106", "TForm57.CheckBox106", Kind::flag},
        {"HV_PARSING_EDIT_GR_64", "TForm1.Edit64", Kind::text},
    };
    for (const auto& c : cases) {
        const CatalogueEntry* e = bytag(c.tag);
        // Leaves the test before a missing tag's null pointer is read.
        ASSERT_TRUE(e) << c.tag;
        EXPECT_EQ(QLatin1StringView(e->slot), QLatin1StringView(c.slot)) << c.tag;
        EXPECT_EQ(e->kind, c.kind) << c.tag;
    }
    EXPECT_EQ(bytag("F48_LB_2")->no, 224);
    // Index 222 is entry 223, just before the list entry 224 checked above. Index 223 is that list
    // itself, so scannerqueueslot must name TForm48.ListBox2, and its switch must come directly
    // before it.
    EXPECT_EQ(QLatin1StringView(catalogue()[222].slot), QLatin1StringView(scannerqueueswitch));
    EXPECT_EQ(QLatin1StringView(catalogue()[223].slot), QLatin1StringView(scannerqueueslot));
}

TEST(Catalogue, EveryRadioEntryHasItsGroupAndEveryNumberItsBounds)
{
    int groups = 0;
    for (const CatalogueEntry& e : catalogue()) {
        const QString slot = slotof(e);
        if (e.kind == Kind::code || e.kind == Kind::pair) {
            const RadioGroup* g = findradiogroup(slot);
            ASSERT_TRUE(g) << e.tag;
            EXPECT_EQ(g->kind, e.kind) << e.tag;
            // A pair is a choice between exactly two buttons; a code group's size is not fixed
            // here.
            if (e.kind == Kind::pair) {
                EXPECT_EQ(g->count, 2) << e.tag;
            }
            // A group goes by its first button: the control named in the entry's slot must be
            // button 0 of the group found for it.
            EXPECT_EQ(slot.section(QLatin1Char('.'), 1), QLatin1StringView(g->buttons[0].name));
            ++groups;
        }
        if (e.kind == Kind::number) {
            EXPECT_TRUE(findnumberbounds(slot)) << e.tag;
        }
    }
    // With the kind counts above this is 10 + 6 = 16. A group added to the table without an entry
    // of its own makes the two sides differ.
    EXPECT_EQ(groups, int(radiogroups().size()));
    // More than the 31 entries of kind number, so the size is checked by itself and not against a
    // count of entries as the groups are.
    EXPECT_EQ(numberbounds().size(), 33u);
    EXPECT_EQ(findnumberbounds(u"TForm76.SpinEdit1")->max, 7777777);
    EXPECT_EQ(findnumberbounds(u"TForm82.SpinEdit1")->fallback, 30000);
    // A button's code is text of its own and not its position: the fifth button of this group has
    // the code "7".
    EXPECT_EQ(findradiogroup(u"TForm1.RadioButton7")->buttons[4].code, QStringView(u"7"));
}
