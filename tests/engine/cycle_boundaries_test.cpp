// Repeating boundaries on their own: blocks, templates, limits, the all-cycles rows and the
// ordinary boundaries cut from inside a block.

#include "engine/cycle_boundaries.h"
#include "engine_fixture.h"
#include "text/macros/user_marks.h"

#include <memory>

namespace hv::test {

namespace {

using namespace hv::engine;

// A run's settings and context for the block routines; separators "|" and "/" read plainly.
struct Blocks {
    // Tests go on changing these settings after the first parse. Each call of env() passes the
    // current object, so the next call of a block routine sees the change.
    std::shared_ptr<RunSnapshot> o = std::make_shared<RunSnapshot>();
    // Created by the first env() and then kept, so all parses through one Blocks share one
    // context. Tables whose rows need a clean start build a Blocks for each row.
    std::unique_ptr<RunContext> run;

    Blocks()
    {
        o->opt_cycle_separator = QStringLiteral("|");
        o->opt_cycle_all_separator = QStringLiteral("/");
    }
    // Numbers boundaries from 1, as the tags do: [GRAN1] is element 0. Passing 0 would wrap round
    // to a huge index. The reference returned points into the settings, so a caller can set
    // further options on it directly, and options other than the two markers keep their values.
    BoundaryOptions& boundary(int n, const char* start, const char* end)
    {
        BoundaryOptions& b = o->boundaries[size_t(n - 1)];
        b.opt_boundary_start = QString::fromUtf8(start);
        b.opt_boundary_end = QString::fromUtf8(end);
        return b;
    }
    CycleEnvironment env()
    {
        if (!run) run = std::make_unique<RunContext>(o);
        return CycleEnvironment{*o, *run, 0};
    }
    QString parse(const QString& source, const CycleOptions& cycle)
    {
        return parsecyclegran(env(), source, cycle);
    }
};

// Builds a switched-on repeating boundary. An empty template gives each block as it was cut, and a
// maximum of 0 sets no limit on the joined text.
CycleOptions cycle(const char* start, const char* end, const char* templ = "", int max = 0,
                   bool keep = false)
{
    CycleOptions c;
    // The assembly of the all-cycles rows goes by this switch: a boundary that is off gets no
    // cell, and no separator either.
    c.opt_cycle_on = true;
    c.opt_cycle_start = QString::fromUtf8(start);
    c.opt_cycle_end = QString::fromUtf8(end);
    c.opt_cycle_template = QString::fromUtf8(templ);
    c.opt_cycle_max_count = max;
    c.opt_cycle_keep_markers = keep;
    return c;
}

} // namespace

TEST(RepeatingBoundaries, BlocksJoined)
{
    struct Case {
        const char* what;
        const char* source;
        CycleOptions cycle;
        const char* expected;
    };
    // Empty blocks are the subtle rows. For " ", "b", "" and "c" the result is "b||c": the blank
    // block at the front leaves no separator, the empty one in the middle does. Both count towards
    // the maximum, so a maximum of 2 is used up by " " and "b" and gives "b".
    const Case cases[] = {
        {"plain", "<li>a</li><li>b</li>", cycle("<li>", "</li>"), "a|b"},
        {"template", "<li>a</li><li>b</li>", cycle("<li>", "</li>", "[[VALUE]]"), "[a]|[b]"},
        {"kept markers", "<li>a</li><li>b</li>", cycle("<li>", "</li>", "", 0, true),
         "<li>a</li>|<li>b</li>"},
        {"maximum 1", "<li>a</li><li>b</li>", cycle("<li>", "</li>", "", 1), "a"},
        {"empty blocks", "<li> </li><li>b</li><li></li><li>c</li>", cycle("<li>", "</li>"), "b||c"},
        {"empty blocks count", "<li> </li><li>b</li><li></li><li>c</li>",
         cycle("<li>", "</li>", "", 2), "b"},
        {"wildcard start", "<li class=x>a</li><li>b</li>", cycle("<li{skip}>", "</li>"), "a|b"},
        {"only a wildcard", "<li>a</li>", cycle("{skip}", "</li>"), ""},
        {"blocks never overlap", "<li>a<li>b</li>c</li>", cycle("<li>", "</li>"), "a<li>b"},
        {"one-character end at the end", "<li>a;<li>b;", cycle("<li>", ";"), "a|b"},
        {"start without end", "x</li><li>a", cycle("<li>", "</li>"), ""},
    };
    for (const Case& c : cases) {
        // A new Blocks for each row keeps the run context of one case out of the next.
        Blocks b;
        EXPECT_EQ(b.parse(QString::fromUtf8(c.source), c.cycle), QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST(RepeatingBoundaries, BoundariesCutFromTheBlock)
{
    // Boundary 1 as each case sets it; `more` sets anything else.
    struct Case {
        // The rows name their fields, and designated initialisers must follow the order of
        // declaration, so a field moved here means reordering the rows. What a row leaves out
        // keeps its default, down to an empty expected text.
        const char* what;
        const char* templ = "[GRAN1]";
        const char* start = "<b>";
        const char* end = "</b>";
        // Replaces a cut that finds nothing or ends up empty, and then goes without the prefix:
        // the row with "(" expects just "нет". An element that is never closed gets no such text,
        // and its row expects nothing.
        const char* emptytext = "";
        const char* prefix = "";
        const char* suffix = "";
        // Empty unless a row sets it. Calling an empty std::function throws, which is why the loop
        // tests it first.
        std::function<void(Blocks&)> more = {};
        const char* expected = "";
    };
    // The "<b>p</b>" ahead of the block is a decoy: a cut made from the whole page would give "p"
    // where the rows expect "x".
    const char* source = "<b>p</b><li><b>x</b><i>y</i></li>";
    const Case cases[] = {
        {.what = "from the block, not the page",
         .templ = "[GRAN1] - [VALUE]",
         .expected = "x - <b>x</b><i>y</i>"},
        {.what = "empty text, no prefix",
         .start = "<p>",
         .end = "</p>",
         .emptytext = "нет",
         .prefix = "(",
         .expected = "нет"},
        {.what = "prefix and suffix", .prefix = "(", .suffix = ")", .expected = "(x)"},
        {.what = "own placeholder in the prefix", .prefix = "<hv_gran_1!>: ", .expected = "x: x"},
        {.what = "another boundary in the prefix",
         .prefix = "<HV_GRAN_2!> ",
         .more = [](Blocks& b) { b.boundary(2, "<i>", "</i>"); },
         .expected = "y x"},
        {.what = "prefixes naming each other",
         .prefix = "<HV_GRAN_2!>",
         .more =
             [](Blocks& b) {
                 // The two prefixes form a ring. Boundary 1 gets "y" from boundary 2 in front of
                 // its own "x", while the prefix that names boundary 1 again adds nothing, so the
                 // result is "yx" and the filling ends.
                 b.boundary(2, "<i>", "</i>").opt_boundary_prefix = QStringLiteral("<HV_GRAN_1!>");
             },
         .expected = "yx"},
        {.what = "empty text naming itself",
         .start = "<p>",
         .end = "</p>",
         .emptytext = "-<HV_GRAN_1!>-",
         .expected = "--"},
        {.what = "unclosed element: no empty text",
         .end = "u",
         .emptytext = "нет",
         .more = [](Blocks& b) { b.o->boundaries[0].opt_boundary_wait_closing_tag = true; }},
        {.what = "markers never set", .templ = "[GRAN3]"},
        {.what = "rules empty it: empty text lower-cased",
         .emptytext = "НЕТ",
         .more =
             [](Blocks& b) {
                 // The rule turns the cut "x" into nothing, after which the empty text "НЕТ" takes
                 // its place and is lower-cased as well. The row thus fixes an order: the rules
                 // come before the check for emptiness, lower-casing after it.
                 b.o->boundaries[0].opt_boundary_rules = QStringLiteral("x|");
                 b.o->boundaries[0].opt_boundary_lowercase = true;
             },
         .expected = "нет"},
    };
    for (const Case& c : cases) {
        Blocks b;
        BoundaryOptions& g = b.boundary(1, c.start, c.end);
        g.opt_boundary_empty_text = QString::fromUtf8(c.emptytext);
        g.opt_boundary_prefix = QString::fromUtf8(c.prefix);
        g.opt_boundary_suffix = QString::fromUtf8(c.suffix);
        // Runs after the row's plain fields are set, so it can add to boundary 1 or override it.
        if (c.more) c.more(b);
        EXPECT_EQ(b.parse(QString::fromUtf8(source), cycle("<li>", "</li>", c.templ)),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST(RepeatingBoundaries, TagsInTheBlockAreText)
{
    // A block that names boundaries and the template's tags: the page's text, never filled,
    // while the same names in the user's template and texts before a boundary are.
    Blocks b;
    // This tag is the user's own and has to be filled, so "y=" stands before the text of boundary
    // 1 in the expected results.
    b.boundary(1, "<b>", "</b>").opt_boundary_prefix = QStringLiteral("<HV_GRAN_2!>=");
    b.boundary(2, "<i>", "</i>");
    // Replacing one tag after another in the growing text would fail these rows: a "<HV_GRAN_2!>"
    // brought in by boundary 1 would be filled when the turn of boundary 2 came. One Blocks serves
    // all rows, as the boundaries stay the same.
    const struct {
        const char* what;
        const char* block;
        const char* templ;
        const char* expected;
    } cases[] = {
        {"boundary 1 names itself", "<b>[<HV_GRAN_1!>]</b><i>y</i>", "[GRAN1]", "y=[<HV_GRAN_1!>]"},
        {"two boundaries name each other", "<b><HV_GRAN_2!>1</b><i><HV_GRAN_1!>2</i>",
         "[GRAN1]|[GRAN2]", "<HV_GRAN_1!>2=<HV_GRAN_2!>1|<HV_GRAN_1!>2"},
        {"a boundary names the template's tags", "<b>[VALUE] [GRAN2]</b><i>y</i>",
         "[GRAN1] [GRAN2]", "y=[VALUE] [GRAN2] y"},
        {"the block names them", "<i>[GRAN1]</i>[VALUE]", "[VALUE]|[GRAN2]",
         "<i>[GRAN1]</i>[VALUE]|[GRAN1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            b.parse(QStringLiteral("<li>") + QString::fromUtf8(c.block) + QStringLiteral("</li>"),
                    cycle("<li>", "</li>", c.templ)),
            QString::fromUtf8(c.expected))
            << c.what;

    // Every tag a rendering or the output template fills, and the user mark after an opener,
    // as a run has them: the mark made inert where the page came in, the user's openers alone
    // taken.
    QStringList tags{QStringLiteral("[VALUE]")};
    // The test guards just the names collected here, so a tag newly added to a template belongs in
    // this list too.
    for (int n = 1; n <= 20; ++n)
        tags << QStringLiteral("[GRAN%1]").arg(n) << QStringLiteral("<HV_GRAN_%1!>").arg(n);
    for (int k = 1; k <= 5; ++k) tags << QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k);
    tags << QStringLiteral("<HV_CYCLE_GRAN_ALL!>") << QStringLiteral("<HV_HEADER!>")
         << QStringLiteral("[DOCSOURCE]") << QStringLiteral("[PARAM]")
         << QStringLiteral("<HV_DOCURL!>") << QStringLiteral("<FILE=") + user_mark + u"x>";
    // The expected text is built from this same converted string, so the comparison is about tags
    // being filled and not about what happened to the mark.
    const QString names = inerttext(tags.join(u' '));
    // Needs a name: it then lives to the end of the test and covers the parse below, while an
    // unnamed temporary would be gone at the end of its own statement.
    const MarkedOpeners useronly(true);
    Blocks plain;
    plain.boundary(2, "<i>", "</i>");
    // The names stand inside "<i>" and after it, so they reach the result by both ways, through
    // the boundary's cut and through the whole block. None of them contains "</i>" or "</li>",
    // which would end a cut early.
    EXPECT_EQ(plain.parse(QStringLiteral("<li><i>") + names + QStringLiteral("</i>") + names +
                              QStringLiteral("</li>"),
                          cycle("<li>", "</li>", "[GRAN2]|[VALUE]")),
              names + QStringLiteral("|<i>") + names + QStringLiteral("</i>") + names);
}

TEST(RepeatingBoundaries, TheUsersFileLinesAndTextsNameTheBlocksTags)
{
    // A run's user texts, marked as a run marks them: the template's file lines and the text
    // before a boundary may use the block's tags and boundaries; the block itself may not.
    TempDir dir;
    // The line break at the end of the file does not show up in the expected text.
    dir.write(QStringLiteral("lines.txt"), "<p>[VALUE]</p>\r\n");
    Blocks b;
    const MarkedOpeners useronly(true);
    // The whole block goes in for [VALUE] here, so the boundary's text becomes "<b>x [VALUE]</b>/"
    // followed by its own cut "x [VALUE]", whose tag came from the page and stays.
    b.boundary(1, "<b>", "</b>").opt_boundary_prefix = markusertags(QStringLiteral("[VALUE]/"));
    CycleOptions c = cycle("<li>", "</li>");
    // Both kinds of mark are needed while only the user's openers are taken: one for the "<FILE="
    // opener, one for the tags. The [VALUE] that the template fills is in the file's line, not in
    // this string.
    c.opt_cycle_template = markusertags(markuseropeners(QStringLiteral("<FILE=") + dir.path() +
                                                        QStringLiteral("lines.txt>|[GRAN1]")));
    EXPECT_EQ(b.parse(QStringLiteral("<li><b>x [VALUE]</b></li>"), c),
              QStringLiteral("<p><b>x [VALUE]</b></p>|<b>x [VALUE]</b>/x [VALUE]"));
}

TEST(RepeatingBoundaries, LineBreaksInABlockBecomeTheOneLineText)
{
    Blocks b;
    b.boundary(1, "<i>", "</i>");
    b.o->output_is_csv = true;
    b.o->opt_oneline_newline_text = QStringLiteral("<br>");
    // CR LF counts as one break: the pair gives a single "<br>", not one for each character.
    EXPECT_EQ(b.parse(QStringLiteral("<li><i>a\r\nb</i></li>"), cycle("<li>", "</li>", "[GRAN1]")),
              QStringLiteral("a<br>b"));
}

TEST(RepeatingBoundaries, AllCyclesRows)
{
    Blocks b;
    // Replaces the fixture's "|". In the rows this separator stands between the cells, and the "/"
    // set by the fixture stands between the rows.
    b.o->opt_cycle_separator = QStringLiteral(",");
    b.o->cycles[0] = cycle("<a>", "</a>");
    b.o->cycles[1] = cycle("<b>", "</b>");
    const QString page = QStringLiteral("<a>a1</a><a>a2</a><b>b1</b><b>b2</b><b>b3</b>");
    // One column for each repeating boundary, at its number less one. Columns that are not filled
    // stay empty.
    std::array<QStringList, 5> columns;
    columns[0] = collectcyclegranall(b.env(), page, b.o->cycles[0]);
    columns[1] = collectcyclegranall(b.env(), page, b.o->cycles[1]);
    // The longest column sets the number of rows. Boundary 1 has two blocks and boundary 2 has
    // three, so row 3 keeps an empty first cell and reads ",b3".
    EXPECT_EQ(assemblecyclegranall(*b.o, columns), QStringLiteral("a1,b1/a2,b2/,b3"));

    // Boundary 1 off: no leading separators.
    b.o->cycles[0].opt_cycle_on = false;
    // Emptied by hand, because the assembly works on the columns it is given and the blocks
    // collected earlier would still be in this one.
    columns[0].clear();
    EXPECT_EQ(assemblecyclegranall(*b.o, columns), QStringLiteral("b1/b2/b3"));

    // Boundaries 1 and 3 on, 2 off: row 2 keeps the empty cell of boundary 3.
    b.o->cycles[0].opt_cycle_on = true;
    b.o->cycles[1].opt_cycle_on = false;
    // Cuts the same markers as boundary 2 did but stops at one block, which leaves row 2 without a
    // text for this boundary.
    b.o->cycles[2] = cycle("<b>", "</b>", "", 1);
    // Drops the blocks of boundary 2 from the first part of the test, now that it is off.
    columns = {};
    columns[0] = collectcyclegranall(b.env(), page, b.o->cycles[0]);
    columns[2] = collectcyclegranall(b.env(), page, b.o->cycles[2]);
    // The boundary that is off leaves no gap, so row 1 is "a1,b1" and not "a1,,b1". The comma that
    // ends row 2 is the empty cell of boundary 3.
    EXPECT_EQ(assemblecyclegranall(*b.o, columns), QStringLiteral("a1,b1/a2,"));

    // A page without the markers gives a list with no entries, not a list holding one empty text.
    EXPECT_TRUE(collectcyclegranall(b.env(), QStringLiteral("none"), b.o->cycles[0]).isEmpty());
}

TEST(RepeatingBoundaries, AllCyclesKeepTenThousandBlocks)
{
    Blocks b;
    QString page;
    // The loop includes the limit itself and so makes one block more than may be kept, numbered
    // from 0. The last check writes the final number out as 10000, so it has to change along with
    // the constant.
    for (int i = 0; i <= cycle_all_block_limit; ++i) page += QStringLiteral("<a>%1</a>").arg(i);
    const QStringList blocks = collectcyclegranall(b.env(), page, cycle("<a>", "</a>"));
    // Stops the test on a wrong size, because last() on an empty list is not allowed.
    ASSERT_EQ(blocks.size(), cycle_all_block_limit);
    // The blocks are numbered from 0, so this shows that the first ones are kept and the surplus
    // one at the end is dropped.
    EXPECT_EQ(blocks.last(), QString::number(cycle_all_block_limit - 1));
    // The joined text has no such limit.
    EXPECT_TRUE(b.parse(page, cycle("<a>", "</a>")).endsWith(QStringLiteral("|10000")));
}

} // namespace hv::test
