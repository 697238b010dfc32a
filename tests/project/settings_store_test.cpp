// The settings store: defaults, notification only on real changes, bounds, radio groups and
// the list slots that other threads read.

#include "platform/program_folder.h"
#include "project/settings_store.h"
#include "support/test_support.h"

#include <atomic>
#include <thread>

using namespace hv::project;

// The two loops prove that each catalogue and extra slot exists; the lines after them sample the
// defaults, with at least one slot read through each typed getter used here.
TEST(SettingsStore, HoldsEveryCatalogueControlAtItsDefault)
{
    SettingsStore store;
    for (const CatalogueEntry& e : catalogue())
        EXPECT_TRUE(store.contains(QString::fromLatin1(e.slot))) << e.tag;
    for (const ExtraSlot& x : extraslots())
        EXPECT_TRUE(store.contains(QString::fromLatin1(x.slot)));

    // Two boxes with opposite defaults show that the default comes from the slot and is not one
    // constant for all flags.
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox21"));
    EXPECT_FALSE(store.flag(u"TForm1.CheckBox11"));
    EXPECT_EQ(store.caption(u"TForm1.CheckBox44"), QStringLiteral("границы парсинга 11"));
    EXPECT_EQ(store.text(u"TForm1.Edit20"), QStringLiteral("<title>"));
    EXPECT_EQ(store.text(u"TForm67.ComboBox1"), QStringLiteral("отключено"));
    EXPECT_EQ(store.text(u"TForm92.Memo1"), QStringLiteral("-\r\n/"));
    EXPECT_EQ(store.text(u"TForm40.Memo1"), QStringLiteral("data=hello!"));
    EXPECT_EQ(store.text(u"current_project_path"), QString());
    EXPECT_EQ(store.number(u"TForm82.SpinEdit1"), 30000);
    EXPECT_EQ(store.number(u"http_timeout_ms"), 30000);
    EXPECT_EQ(store.number(u"TForm60.SpinEdit1"), 1);
    // A choice is a zero-based index into its group. The group is asked for by RadioButton1, and
    // index 1 is RadioButton2, as the next line confirms.
    EXPECT_EQ(store.choice(u"TForm1.RadioButton1"), 1); // "парсить весь документ"
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton2"));
    EXPECT_TRUE(store.buttonchecked(u"TForm82.RadioButton1"));
    EXPECT_TRUE(store.buttonchecked(u"TForm9.RadioButton3"));
    EXPECT_FALSE(store.buttonchecked(u"TForm9.RadioButton4"));
    EXPECT_EQ(store.choice(u"TForm1.PageControl1"), 0);
    EXPECT_EQ(store.list(u"TForm1.ListBox1")->count(), 0);
    // A caption is optional: this box has a state but no caption slot text of its own, while
    // CheckBox91 has one.
    EXPECT_FALSE(store.hascaption(u"TForm1.CheckBox21"));
    EXPECT_TRUE(store.hascaption(u"TForm1.CheckBox91"));
}

TEST(SettingsStore, WindowsDefaultPathsLandInTheProgramFolder)
{
    SettingsStore store;
    // The expected path is joined without a separator, so it relies on programfolder() ending in a
    // slash.
    EXPECT_EQ(store.text(u"TForm1.Edit7"),
              hv::platform::programfolder() + QStringLiteral("content/"));
    EXPECT_EQ(store.text(u"TForm1.Edit10"),
              hv::platform::programfolder() + QStringLiteral("links.txt"));
}

TEST(SettingsStore, NotifiesOnlyOnARealChange)
{
    SettingsStore store;
    int heard = 0, signalled = 0;
    store.listen(u"TForm1.Edit35", [&] { ++heard; });
    // listen is tied to one slot, but changed reports whichever slot changed, so the handler has
    // to filter by key.
    QObject::connect(&store, &SettingsStore::changed, [&](const QString& key) {
        if (key == u"TForm1.Edit35") ++signalled;
    });
    // The fresh store already holds "10", so this call changes nothing. Of the three calls only
    // the move to "5" counts, which is why both counters end at 1.
    EXPECT_FALSE(store.settext(u"TForm1.Edit35", QStringLiteral("10")));
    EXPECT_TRUE(store.settext(u"TForm1.Edit35", QStringLiteral("5")));
    EXPECT_FALSE(store.settext(u"TForm1.Edit35", QStringLiteral("5")));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(signalled, 1);

    // The state and the caption of an enable box are one slot: both changes are heard.
    int boxchanges = 0;
    store.listen(u"TForm1.CheckBox3", [&] { ++boxchanges; });
    // The box is off by default, so of the four calls two are real changes: the state going on and
    // the first setting of the caption.
    EXPECT_FALSE(store.setflag(u"TForm1.CheckBox3", false));
    EXPECT_TRUE(store.setflag(u"TForm1.CheckBox3", true));
    EXPECT_TRUE(store.setcaption(u"TForm1.CheckBox3", QStringLiteral("заголовок статьи")));
    EXPECT_FALSE(store.setcaption(u"TForm1.CheckBox3", QStringLiteral("заголовок статьи")));
    EXPECT_EQ(boxchanges, 2);
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox3"));
}

TEST(SettingsStore, ListenersRunOnChangesMadeByOtherListeners)
{
    // Two boxes that exclude each other, as the link filter window's handlers do.
    SettingsStore store;
    // The test of its own flag keeps a listener from answering when it is being cleared. Without
    // it, switching CheckBox5 on would clear CheckBox3, whose listener would then clear CheckBox5
    // again.
    store.listen(u"TForm9.CheckBox3", [&] {
        if (store.flag(u"TForm9.CheckBox3")) store.setflag(u"TForm9.CheckBox5", false);
    });
    store.listen(u"TForm9.CheckBox5", [&] {
        if (store.flag(u"TForm9.CheckBox5")) store.setflag(u"TForm9.CheckBox3", false);
    });
    store.setflag(u"TForm9.CheckBox3", true);
    // This one call runs both listeners: CheckBox5's clears CheckBox3 from inside the
    // notification, then CheckBox3's runs, finds its flag off and stops.
    store.setflag(u"TForm9.CheckBox5", true);
    EXPECT_FALSE(store.flag(u"TForm9.CheckBox3"));
    EXPECT_TRUE(store.flag(u"TForm9.CheckBox5"));

    int calls = 0;
    // CheckBox3 is off at this point, so the setflag below is a real change. The count stays 0
    // because of unlisten, not because there was nothing to tell.
    const int id = store.listen(u"TForm9.CheckBox3", [&] { ++calls; });
    store.unlisten(id);
    store.setflag(u"TForm9.CheckBox3", true);
    EXPECT_EQ(calls, 0);
}

TEST(SettingsStore, NumbersStayWithinTheirSpinEditBounds)
{
    SettingsStore store;
    // The value offered is 64 bits wide so that cases can go past the range of int, as 5000000000
    // does, and must be clamped, not wrapped. The lowest int is written -2147483647 - 1 because
    // 2147483648 is no int literal.
    const struct {
        const char16_t* key;
        qint64 set;
        int kept;
    } cases[] = {
        {u"TForm76.SpinEdit1", 7777777, 7777777},
        {u"TForm76.SpinEdit1", 7777778, 7777777},
        {u"TForm76.SpinEdit1", -1, 0},
        {u"TForm57.SpinEdit1", 150000, 99000},
        {u"TForm57.SpinEdit1", -5, 0},
        {u"TForm50.SpinEdit5", 10001, 10000},
        {u"TForm1.SpinEdit1", 77777777, 77777777},
        {u"TForm82.SpinEdit1", 20000000, 10000000},
        {u"TForm60.SpinEdit1", 0, 1},
        {u"TForm60.SpinEdit1", 100001, 100000},
        {u"TForm87.SpinEdit1", -2147483648LL, -2147483647 - 1},
        {u"TForm87.SpinEdit2", 5000000000LL, 2147483647},
    };
    // The cases share one store and run in order, so a case can start from a value already at the
    // bound: 7777778 is offered while 7777777 is held, and the slot stays as it is.
    for (const auto& c : cases) {
        store.setnumber(c.key, c.set);
        EXPECT_EQ(store.number(c.key), c.kept)
            << QString::fromUtf16(c.key).toStdString() << " " << c.set;
    }
    EXPECT_EQ(store.minimum(u"TForm60.SpinEdit1"), 1);
    EXPECT_EQ(store.maximum(u"TForm76.SpinEdit1"), 7777777);
}

TEST(SettingsStore, LinesAreKeptWithCrLf)
{
    SettingsStore store;
    // A lone LF, a lone CR and a CR LF pair each become one CR LF. The pair after c must not be
    // doubled, and the ending after d is kept.
    store.settext(u"TForm57.Memo1", QStringLiteral("a\nb\rc\r\nd\n"));
    EXPECT_EQ(store.text(u"TForm57.Memo1"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    // The comparison is made on the normalised text: this mix of line ends differs from the first
    // one but comes to the same stored lines, so it is no change.
    EXPECT_FALSE(store.settext(u"TForm57.Memo1", QStringLiteral("a\r\nb\nc\rd\r\n")));
    // A single-line field keeps what it is given.
    store.settext(u"TForm1.Edit5", QStringLiteral("<div>\n"));
    EXPECT_EQ(store.text(u"TForm1.Edit5"), QStringLiteral("<div>\n"));
}

TEST(SettingsStore, RadioButtonsOfAGroupExcludeEachOther)
{
    SettingsStore store;
    int heard = 0;
    store.listen(u"TForm82.RadioButton2", [&] { ++heard; }); // listens to the whole group
    // Checking one button moves the group's single choice, so the other is unchecked without a
    // call of its own. The repeat below leaves the choice where it is, and the listener is called
    // once in all.
    EXPECT_TRUE(store.checkbutton(u"TForm82.RadioButton2"));
    EXPECT_FALSE(store.buttonchecked(u"TForm82.RadioButton1"));
    EXPECT_TRUE(store.buttonchecked(u"TForm82.RadioButton2"));
    EXPECT_FALSE(store.checkbutton(u"TForm82.RadioButton2"));
    EXPECT_EQ(heard, 1);
    // The group goes by the name of RadioButton7, and the index is the place within the group. It
    // cannot be had from the button's number: 14 - 7 is 7, but the index is 4.
    EXPECT_EQ(store.groupof(u"TForm1.RadioButton14"), QStringLiteral("TForm1.RadioButton7"));
    EXPECT_EQ(store.buttonindex(u"TForm1.RadioButton14"), 4);
    // Index -1 means that no button is checked. It counts as a change here because RadioButton2
    // was checked before.
    EXPECT_TRUE(store.setchoice(u"TForm82.RadioButton1", -1));
    EXPECT_FALSE(store.buttonchecked(u"TForm82.RadioButton1"));
    EXPECT_FALSE(store.buttonchecked(u"TForm82.RadioButton2"));
    EXPECT_FALSE(store.isbutton(u"TForm82.SpinEdit1"));
}

TEST(SettingsStore, ListSlotsNotifyAndAreReadableFromOtherThreads)
{
    SettingsStore store;
    SettingsList* links = store.list(u"TForm1.ListBox1");
    int heard = 0;
    store.listen(u"TForm1.ListBox1", [&] { ++heard; });
    // The last CR LF ends line b and does not start an empty third line. text() puts an ending
    // after each item, so the same text comes back.
    EXPECT_TRUE(links->settext(QStringLiteral("a\r\nb\r\n")));
    EXPECT_EQ(links->items(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(links->setitems({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(links->text(), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(heard, 1);

    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        // items() and count() are separate calls, and the list may grow between them. Rows are
        // only added while this thread runs, and two exist before it starts, so n - 1 stays a
        // valid row.
        while (!done.load()) {
            const QStringList items = links->items();
            const int n = links->count();
            (void)links->at(n - 1);
            if (!items.isEmpty() && items.first() != u"a") seen = -1;
            seen = std::max(seen.load(), int(items.size()));
        }
    });
    for (int i = 0; i < 2000; ++i) links->append(QString::number(i));
    // The flag goes up only after the last append, and join comes before the checks: the reader
    // uses the list and locals of this test, which must outlive it.
    done = true;
    reader.join();
    EXPECT_EQ(links->count(), 2002);
    EXPECT_GE(seen.load(), 0);
    EXPECT_EQ(links->rowCount(), 2002);
    // Lines a and b hold rows 0 and 1, so the number i sits in row i + 2: 1999 is in row 2001, the
    // last of 2002.
    EXPECT_EQ(links->data(links->index(2001)).toString(), QStringLiteral("1999"));
}

TEST(SettingsStore, ListChangesReachViewsByRows)
{
    // A run takes lines from the front and puts failed ones back at the end; a view sees rows
    // removed and inserted, and only an unrelated list resets it.
    const struct {
        // removed and inserted count rows, resets counts signals. From a, b, c to c, a the tail c
        // stays: a and b go from the front, then a is added at the end, which makes 2 and 1. In
        // the last case b stays but c behind it does not, so the list is reset.
        QStringList before, after;
        int removed, inserted, resets;
    } cases[] = {
        {{"a", "b", "c"}, {"b", "c"}, 1, 0, 0},
        {{"a", "b", "c"}, {"c", "a"}, 2, 1, 0},
        {{"a", "b"}, {"a", "b", "x", "y"}, 0, 2, 0},
        {{"a", "b"}, {}, 2, 0, 0},
        {{}, {"a"}, 0, 1, 0},
        {{"a", "a", "b"}, {"a", "b"}, 1, 0, 0},
        {{"a", "b", "c"}, {"x", "y"}, 0, 0, 1},
        {{"a", "b", "c"}, {"b", "x"}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SettingsList list;
        // The starting lines are set before the handlers are connected, so their own signals are
        // not counted.
        list.setitems(c.before);
        int removed = 0, inserted = 0, resets = 0;
        // A model tells a range with both ends included, hence the + 1: rows 0 to 1 are two rows.
        QObject::connect(
            &list, &QAbstractItemModel::rowsRemoved,
            [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        QObject::connect(
            &list, &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
        EXPECT_TRUE(list.setitems(c.after));
        EXPECT_EQ(list.items(), c.after);
        EXPECT_EQ(list.rowCount(), c.after.size());
        EXPECT_EQ(removed, c.removed) << c.before.join(',').toStdString();
        EXPECT_EQ(inserted, c.inserted) << c.before.join(',').toStdString();
        EXPECT_EQ(resets, c.resets) << c.before.join(',').toStdString();
    }
}

TEST(SettingsListTest, RowRemovalsRemoveModelRowsOnly)
{
    // Removed ranges are told as row removals, never a reset, so a view keeps what it shows of
    // the rows that stay.
    const struct {
        // Rows may come unsorted, twice or out of range. 3, 1, 2, 2 merge into the one range 1 to
        // 3. Rows 1 and 3 are told from the back, {3, 3} first, so that row 1 keeps its index. Of
        // five rows, -1, 5 and 9 name none and are ignored.
        QList<int> rows;
        QStringList after;
        QList<QPair<int, int>> ranges; // as told, in order
    } cases[] = {
        {{0}, {"b", "c", "d", "e"}, {{0, 0}}},
        {{4}, {"a", "b", "c", "d"}, {{4, 4}}},
        {{1, 3}, {"a", "c", "e"}, {{3, 3}, {1, 1}}},
        {{3, 1, 2, 2}, {"a", "e"}, {{1, 3}}},
        {{0, 1, 2, 3, 4}, {}, {{0, 4}}},
        {{-1, 5, 9}, {"a", "b", "c", "d", "e"}, {}},
        {{}, {"a", "b", "c", "d", "e"}, {}},
    };
    for (const auto& c : cases) {
        SettingsList list;
        list.setitems({"a", "b", "c", "d", "e"});
        QList<QPair<int, int>> ranges;
        int resets = 0, changes = 0;
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex&, int first, int last) {
                             ranges.append({first, last});
                         });
        QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(&list, &SettingsList::listchanged, [&] { ++changes; });
        const bool changed = list.removerows(c.rows);
        // The result is true just when at least one range was told, so a call with no valid row
        // counts as no change.
        EXPECT_EQ(changed, !c.ranges.isEmpty());
        EXPECT_EQ(list.items(), c.after);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(resets, 0);
        // listchanged comes once for a whole call, even when the call removes two separate ranges.
        EXPECT_EQ(changes, changed ? 1 : 0);
    }
    SettingsList one;
    one.setitems({"x", "y"});
    // Two rows have the indexes 0 and 1, so 2 is the first index past the end and must leave the
    // list alone.
    EXPECT_FALSE(one.removeat(2));
    EXPECT_TRUE(one.removeat(1));
    EXPECT_EQ(one.items(), QStringList{"x"});
}
