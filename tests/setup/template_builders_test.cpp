// The template builders: the automatic CSV template, the removal of unused macros, the one-line
// join and the template column under the header line's caret, plus reading the boundaries from
// the settings store.

#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "setup/template_builders.h"
#include "support/test_support.h"

namespace hv::test {

namespace {

using namespace hv::setup;

// Boundaries by number: "n:Name" enables ordinary boundary n with both markers; "n:Name:noend"
// leaves its end marker empty; "c r" enables repeating boundary r.
TemplateBoundaries boundaries(std::initializer_list<const char16_t*> on)
{
    TemplateBoundaries t;
    // Gives all 20 ordinary boundaries a default name, the same wording the store reader yields
    // for a boundary without a caption.
    for (int n = 1; n <= 20; ++n)
        t.ordinary[n - 1].name = QStringLiteral("границы парсинга %1").arg(n);
    for (const char16_t* entry : on) {
        const QStringList parts = u(entry).split(u':');
        // The number is one-based and becomes an index unchecked: "3:Price" fills ordinary[2] and
        // "c2" fills repeating[1]. Entries must therefore carry a number within the array.
        BoundaryState* b = parts[0].startsWith(u'c') ? &t.repeating[parts[0].mid(1).toInt() - 1]
                                                     : &t.ordinary[parts[0].toInt() - 1];
        b->enabled = true;
        b->start = QStringLiteral("<a>");
        // The end is left empty only when "noend" is the third part, so a name must precede it;
        // "2:noend" would merely name the boundary noend. The boundary stays enabled either way.
        b->end = parts.size() > 2 && parts[2] == u"noend" ? QString() : QStringLiteral("</a>");
        if (parts.size() > 1) b->name = parts[1];
    }
    return t;
}

} // namespace

TEST(AutoTemplate, Cases)
{
    // The on lists point at arrays that live as long as the cases array they initialise, so run
    // the cases from there rather than copying them out.
    struct Case {
        const char* what;
        AutoTemplateMode mode;
        const char16_t* body;
        const char16_t* header;
        std::initializer_list<const char16_t*> on;
        const char16_t* expectedbody;
        const char16_t* expectedheader;
    };
    const auto replace = AutoTemplateMode::replace;
    const auto extend = AutoTemplateMode::extend;
    // In extend mode the existing columns stay in place, the shorter text is padded to the longer
    // one's column count, and missing boundaries are appended, ordinary before repeating. An empty
    // text counts as one column: body ";;" with an empty header first gives the header ";;", and
    // the new column then makes it ";;;Text". Replace mode discards both old texts.
    const Case cases[] = {
        {"new template from boundaries 1 and 3",
         replace,
         u"old",
         u"x;y",
         {u"1:Title", u"3:Price"},
         u"<HV_GRAN_1!>;<HV_GRAN_3!>",
         u"Title;Price"},
        {"a new column goes to the end",
         extend,
         u"<HV_GRAN_1!>;<HV_GRAN_3!>",
         u"Title;Price",
         {u"1:Title", u"2:Text", u"3:Price"},
         u"<HV_GRAN_1!>;<HV_GRAN_3!>;<HV_GRAN_2!>",
         u"Title;Price;Text"},
        {"separators only, empty header",
         extend,
         u";;",
         u"",
         {u"2:Text"},
         u";;;<HV_GRAN_2!>",
         u";;;Text"},
        {"header empty while the template has a column",
         extend,
         u"<HV_GRAN_1!>",
         u"",
         {u"1:Title", u"2:Text"},
         u"<HV_GRAN_1!>;<HV_GRAN_2!>",
         u";Text"},
        {"header with more columns than the template",
         extend,
         u"",
         u"a;b",
         {u"1:T"},
         u";;<HV_GRAN_1!>",
         u"a;b;T"},
        {"a boundary without its end marker gets no column",
         replace,
         u"",
         u"",
         {u"1:Title", u"2:Text:noend"},
         u"<HV_GRAN_1!>",
         u"Title"},
        {"repeating boundaries get fixed names",
         replace,
         u"",
         u"",
         {u"c2:whatever", u"5:Name"},
         u"<HV_GRAN_5!>;<HV_CYCLE_GRAN_2!>",
         u"Name;Повторяющиеся границы 2"},
        {"all repeating boundaries already out",
         extend,
         u"<HV_CYCLE_GRAN_ALL!>",
         u"All",
         {u"c1", u"c4"},
         u"<HV_CYCLE_GRAN_ALL!>",
         u"All"},
        {"a repeating column already there",
         extend,
         u"<HV_CYCLE_GRAN_1!>",
         u"R",
         {u"c1", u"c3"},
         u"<HV_CYCLE_GRAN_1!>;<HV_CYCLE_GRAN_3!>",
         u"R;Повторяющиеся границы 3"},
        {"boundary 1 is not taken for boundary 10",
         extend,
         u"<HV_GRAN_10!>",
         u"Ten",
         {u"1:One"},
         u"<HV_GRAN_10!>;<HV_GRAN_1!>",
         u"Ten;One"},
        {"nothing enabled keeps the aligned texts", extend, u"a;b;c", u"x", {}, u"a;b;c", u"x;;"},
        {"nothing enabled, replace gives empty texts", replace, u"a;b", u"x;y", {}, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No separator is passed, so these cases run with the default one, the semicolon.
        const CsvTemplate result =
            AUTOouttemplate({u(c.body), u(c.header)}, boundaries(c.on), c.mode);
        EXPECT_EQ(result.body, u(c.expectedbody));
        EXPECT_EQ(result.header, u(c.expectedheader));
    }
}

TEST(AutoTemplate, OtherSeparatorsAlignByTheirOwnPositions)
{
    // The two-character separator counts as one unit. "a^^b" has two columns, so the empty header
    // is padded to "^^", and the new column adds another "^^" before Four.
    const CsvTemplate result = AUTOouttemplate({u(u"a^^b"), u(u"")}, boundaries({u"4:Four"}),
                                               AutoTemplateMode::extend, QStringLiteral("^^"));
    EXPECT_EQ(result.body, u(u"a^^b^^<HV_GRAN_4!>"));
    EXPECT_EQ(result.header, u(u"^^^^Four"));
}

TEST(RemoveUnusedMacros, Cases)
{
    struct Case {
        const char* what;
        std::initializer_list<const char16_t*> on;
        bool header;
        const char16_t* body;
        const char16_t* expected;
    };
    // Removing a macro leaves the separators and line breaks around it, so the columns do not
    // shift. The ALL macro stays while at least one repeating boundary is enabled. Unlike the
    // automatic template, removal looks at the enabled flag alone, so boundary 2 without an end
    // marker keeps its macro.
    const Case cases[] = {
        {"boundary 1 off keeps boundary 10",
         {u"10"},
         true,
         u"<HV_GRAN_1!>;<HV_GRAN_10!>\r\n",
         u";<HV_GRAN_10!>\r\n"},
        {"only repeating boundary 4 on",
         {u"c4"},
         true,
         u"<HV_CYCLE_GRAN_1!><HV_CYCLE_GRAN_2!>|<HV_CYCLE_GRAN_3!><HV_CYCLE_GRAN_4!>"
         u"<HV_CYCLE_GRAN_5!>|<HV_CYCLE_GRAN_ALL!>",
         u"|<HV_CYCLE_GRAN_4!>|<HV_CYCLE_GRAN_ALL!>"},
        {"no repeating boundary on",
         {u"1"},
         true,
         u"<HV_GRAN_1!> <HV_CYCLE_GRAN_ALL!>",
         u"<HV_GRAN_1!> "},
        {"header off",
         {u"1"},
         false,
         u"<HV_HEADER!>\r\n<HV_GRAN_1!><HV_HEADER!>",
         u"\r\n<HV_GRAN_1!>"},
        {"markers do not count, the enable box does",
         {u"2:N:noend"},
         true,
         u"<HV_GRAN_2!><HV_GRAN_3!>",
         u"<HV_GRAN_2!>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateBoundaries t = boundaries(c.on);
        // The helper knows nothing of the header switch, so each case sets it here.
        t.header_on = c.header;
        EXPECT_EQ(removeunusedmacros(u(c.body), t), u(c.expected));
    }
}

TEST(OneCsvLine, JoinsLinesWithSeparators)
{
    // Each line break becomes a separator, including the last one, which is why the result ends in
    // a semicolon. Without a final break there is none.
    EXPECT_EQ(onecsvline(u(u"a\r\nb\r\nc\r\n")), u(u"a;b;c;"));
    EXPECT_EQ(onecsvline(u(u"a\r\nb\r\nc")), u(u"a;b;c"));
    EXPECT_EQ(onecsvline(u(u"")), u(u""));
}

TEST(HeaderColumn, Cases)
{
    // The caret is a character position in the header, and the number of separators before it
    // picks the template column. The expected selection is start and length within the template
    // body.
    struct Case {
        const char* what;
        const char16_t* header;
        int caret;
        const char16_t* body;
        std::optional<TemplateSelection> expected;
    };
    // In the first case one separator precedes caret 9, so the second column is meant; the first
    // macro takes 12 characters and its separator one more, giving start 13 and length 12. An
    // empty column between two separators selects both of them, while an empty first or last
    // column gives a zero length. The separator is judged by the header: "a^b" splits "x;1^y;2" at
    // the ^, so column two is "y;2".
    const Case cases[] = {
        {"middle macro", u"Title;Price;Link", 9, u"<HV_GRAN_1!>;<HV_GRAN_2!>;<HV_GRAN_3!>",
         TemplateSelection{13, 12}},
        {"last column", u"a;b;c", 5, u"x;;y", TemplateSelection{3, 1}},
        {"empty column selects both separators", u"a;b;c", 3, u"x;;y", TemplateSelection{1, 2}},
        {"template without separator", u"a;b", 2, u"<HV_GRAN_1!>", std::nullopt},
        {"more header columns than template", u"a;b;c;d", 7, u"x;y", std::nullopt},
        {"caret at the very start", u"Title;Price", 0, u"<HV_GRAN_1!>;<HV_GRAN_2!>",
         TemplateSelection{0, 12}},
        {"empty template", u"a;b", 1, u"", std::nullopt},
        {"^ when ; is only in the template", u"a^b", 2, u"x;1^y;2", TemplateSelection{4, 3}},
        {"first column empty", u"a;b", 0, u";y", TemplateSelection{0, 0}},
        {"template starting with a separator", u"a;b", 2, u";y;z", TemplateSelection{1, 1}},
        {"column closed by a final separator", u"a;b", 2, u"x;yy;", TemplateSelection{2, 2}},
        {"column at the very end of the template", u"a;b", 2, u"x;", TemplateSelection{2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares optionals, so "no such column" stays distinct from an empty selection at
        // position 0.
        EXPECT_EQ(headercolumn(u(c.header), c.caret, u(c.body)), c.expected);
    }
}

TEST(TemplateBoundaries, ReadFromTheStore)
{
    project::SettingsStore store;
    const BoundarySlot& b3 = ordinaryslot(3);
    // The flag and the caption share one key, and the caption later becomes the column's header
    // name.
    store.setflag(QString::fromLatin1(b3.enable), true);
    store.setcaption(QString::fromLatin1(b3.enable), u(u"Цена"));
    store.settext(QString::fromLatin1(b3.start), u(u"<b>"));
    store.settext(QString::fromLatin1(b3.end), u(u"</b>"));
    // Its end marker is left unset on purpose; the last check depends on that.
    const BoundarySlot& c2 = repeatingslot(2);
    store.setflag(QString::fromLatin1(c2.enable), true);
    store.settext(QString::fromLatin1(c2.start), u(u"<li>"));
    // This flag is what the reader returns as header_on.
    store.setflag(QStringLiteral("TForm1.CheckBox12"), true);

    const TemplateBoundaries t = readtemplateboundaries(store);
    EXPECT_TRUE(t.ordinary[2].enabled);
    EXPECT_EQ(t.ordinary[2].name, u(u"Цена"));
    EXPECT_EQ(t.ordinary[2].start, u(u"<b>"));
    EXPECT_EQ(t.ordinary[2].end, u(u"</b>"));
    // A boundary the store knows nothing about reads as disabled and still gets its default name.
    EXPECT_FALSE(t.ordinary[0].enabled);
    EXPECT_EQ(t.ordinary[0].name, u(u"границы парсинга 1"));
    EXPECT_TRUE(t.repeating[1].enabled);
    EXPECT_EQ(t.repeating[1].start, u(u"<li>"));
    EXPECT_TRUE(t.header_on);

    // The whole path: store to template. Repeating boundary 2 lacks its end marker.
    const CsvTemplate built = AUTOouttemplate({}, t, AutoTemplateMode::replace);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(built, (CsvTemplate{u(u"<HV_GRAN_3!>"), u(u"Цена")}));
}

} // namespace hv::test
