/*
 * Runs the bracketed text macros on short literal inputs and compares the whole result, so text
 * left in place counts as much as text that was changed. Macros that take one string and return
 * one go straight into tables of function pointers. Those that need options or return an optional
 * are wrapped in adapters with the same signature. The option-dependent results, the dates, the
 * counter and the failing regular expression have tests of their own. The last test gives nearly
 * every macro the same text of near-misses and expects it back unchanged.
 */
#include "support/test_support.h"
#include "text/macros/macro_text_blocks.h"
#include "text/rules/regex_dialect.h"
#include "text/tools/synonymizer.h"

namespace {

using Expander = QString (*)(const QString&);

using hv::test::q;

// Both replacement texts and the semicolon switch are set whatever csv is, so two runs with true
// and false differ only in output_is_csv. A semicolon that survives the false run therefore shows
// that opt_oneline_replace_semicolon has no effect by itself.
hv::RunOptions csvoptions(bool csv)
{
    hv::RunOptions o;
    o.output_is_csv = csv;
    o.opt_oneline_newline_text = QStringLiteral("<br>");
    o.opt_oneline_semicolon_text = QStringLiteral("-");
    o.opt_oneline_replace_semicolon = true;
    return o;
}

// Gives the macro the one-argument signature of Expander so that it can stand in a table row. The
// default options leave CSV joining to the test that asks for it.
QString deltags(const QString& t)
{
    return hv::expanddeltagsmacro(t, hv::RunOptions());
}
QString htmtotxt(const QString& t)
{
    return hv::expandhtmtotxtmacro(t, hv::RunOptions());
}
// Folds the optional into a plain string for the table. An empty optional means that the whole
// text was refused, and the marker keeps that apart from an empty but accepted result.
QString mustbe(const QString& t)
{
    return hv::expandmustbemacro(t).value_or(QStringLiteral("<rejected>"));
}

// The rows also fix some less obvious results. FIRST_REPLACE turns xx into yy, so it is not
// limited to the first occurrence. DEL_NIL_STRINGS keeps a line of two spaces while
// DEL_EMPTY_STRINGS drops it, together with the empty piece after the last line break, so no break
// is left at the end. REGUPFIRST passes over spaces, digits and the ω, which is why ωa becomes ωA.
// One refused MUSTBE block rejects the text even when an earlier block was filled.
TEST(TextBlockMacros, EnclosedTextBecomesWhatTheMacroMakesOfIt)
{
    const struct {
        Expander expand;
        const char* text;
        const char* expected;
    } cases[] = {
        // Rule lists: letters compared without regard to case, several rules in turn.
        {hv::expandreplacemacro, "[REPLACE(a|b)]aaa[/REPLACE]", "bbb"},
        {hv::expandreplacemacro, "[REPLACE(A|b)]aaa[/REPLACE]", "bbb"},
        {hv::expandreplacemacro, "[REPLACE(a|b\r\nc|d)]ac[/REPLACE]", "bd"},
        {hv::expandreplacemacro, "[REPLACE(a|b]aaa[/REPLACE]", "a|b]aaa"}, // no ")]": no rule
        {hv::expandreplacemacro, "x[REPLACE(a|b)]a", "x[REPLACE(a|b)]a"},
        {hv::expandfirstreplacemacro, "[FIRST_REPLACE(x|y)]xx[/FIRST_REPLACE]", "yy"},
        {hv::expandbeforeimgreplacemacro,
         "[BEFORE_IMG_REPLACE(<img|<IMG)]<img src=a>[/BEFORE_IMG_REPLACE]", "<IMG src=a>"},
        // One line: trimmed, then the lines joined with the argument.
        {hv::expandonelinemacro, "[ONELINE:, ]  a\r\nb  [/ONELINE]", "a, b"},
        {hv::expandonelinemacro, "[ONELINE:a\r\nb[/ONELINE]", "ab"}, // no "]": nothing between
        {hv::expandonelinemacro, "[ONELINE:<br>]a\r\n\r\nb[/ONELINE][ONELINE:]c\r\nd[/ONELINE]",
         "a<br><br>bcd"},
        // Tags: names trimmed, empty names skipped.
        {deltags, "[DELTAGS: b , i]<b>x</b><i>y</i>[/DELTAGS]", "xy"},
        {deltags, "[DELTAGS:b,,]<b>x</b><i>y</i>[/DELTAGS]", "x<i>y</i>"},
        {deltags, "[DELTAGS:<b>x</b>[/DELTAGS]", "<b>x</b>"}, // no "]": no tag deleted
        // Lines.
        {hv::expanddelnilstringsmacro, "[DEL_NIL_STRINGS]a\r\n\r\n  \r\nb[/DEL_NIL_STRINGS]",
         "a\r\n  \r\nb"},
        {hv::expanddelemptystringsmacro,
         "[DEL_EMPTY_STRINGS]a\r\n\r\n  \r\n\tb\r\n[/DEL_EMPTY_STRINGS]", "a\r\n\tb"},
        {hv::expandallspacesclearmacro, "[ALLSPACESCLEAR]\r\n  a  \r\n\r\n[/ALLSPACESCLEAR]", "a"},
        // Letter case: the platform's full mapping; the first letter is one of the case table.
        {hv::expandregupfirstmacro, "[REGUPFIRST]  1. привет[/REGUPFIRST]", "  1. Привет"},
        {hv::expandregupfirstmacro, "[REGUPFIRST]ωa[/REGUPFIRST]", "ωA"},
        {hv::expandregupallmacro, "[REGUPALL]x[REGUPALL]y[/REGUPALL]z[/REGUPALL]", "XYZ"},
        {hv::expandregupallmacro, "[REGUPALL]ελλάδα ёж[/REGUPALL]", "ΕΛΛΆΔΑ ЁЖ"},
        {hv::expandregupallmacro, "[regupall]x[/regupall]", "[regupall]x[/regupall]"},
        // The required text.
        {mustbe, "a[MUSTBE] x [/MUSTBE]b", "axb"},
        {mustbe, "[MUSTBE]x[/MUSTBE][MUSTBE]  [/MUSTBE]", "<rejected>"},
        {mustbe, "[MUSTBE]\r\n\t[/MUSTBE]", "<rejected>"},
        {mustbe, "[MUSTBE]NIL[/MUSTBE]", "NIL"}, // a text that reads NIL is kept
        {mustbe, "NIL", "NIL"},
        {mustbe, "[MUSTBE]  ", "[MUSTBE]  "},
    };
    // A failed row does not stop the loop, and the streamed input tells which row it was.
    for (const auto& c : cases) EXPECT_EQ(c.expand(q(c.text)), q(c.expected)) << c.text;
}

// Spaces count as content here, so two spaces win over a later b. A hand-written {isifnbr} acts
// like a CRLF: alone it is empty and b is taken, before x it comes out as a line break. Three
// CRLFs in a row are no longer empty and are returned as they are.
TEST(TextBlockMacros, IfNilTakesTheFirstAlternativeThatIsNotEmpty)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[IFNIL][ELSE]  [ELSE]b[/IFNIL]", "  "},
        {"[IFNIL]\r\n[ELSE]b[/IFNIL]", "b"},     // one line break counts as empty
        {"[IFNIL]\r\n\r\n[ELSE]b[/IFNIL]", "b"}, // so do two
        {"[IFNIL]\r\n\r\n\r\n[ELSE]b[/IFNIL]", "\r\n\r\n\r\n"},
        {"[IFNIL][ELSE][/IFNIL]", ""},
        {"[IFNIL]x\r\ny[ELSE]b[/IFNIL]", "x\r\ny"}, // an alternative keeps its line breaks
        {"[IFNIL]{isifnbr}[ELSE]b[/IFNIL]", "b"},   // the marker written by hand
        {"[IFNIL]{isifnbr}x[ELSE]b[/IFNIL]", "\r\nx"},
        {"[IFNIL]\rb[/IFNIL]", "b"},  // a lone CR separates like [ELSE]
        {"[IFNIL]a\nb[/IFNIL]", "a"}, // so does a lone LF
        {"[IFNIL][ELSE]x[/IFNIL][IFNIL]y[/IFNIL]", "xy"},
        // after an empty result the scan passes over the next character
        {"[IFNIL][/IFNIL][IFNIL]y[/IFNIL]", "[IFNIL]y[/IFNIL]"},
        {"[IFNIL][/IFNIL] [IFNIL]y[/IFNIL]", " y"},
        {"[IFNIL]a[ELSE]b", "[IFNIL]a[ELSE]b"},
    };
    for (const auto& c : cases) EXPECT_EQ(hv::expandifnilmacro(q(c.text)), q(c.expected)) << c.text;
}

// The list after the colon names the tags to keep, the reverse of DELTAGS, and its names are taken
// with their spaces, where DELTAGS trims them.
TEST(TextBlockMacros, HtmlToTextKeepsTheListedTagsAsWritten)
{
    EXPECT_EQ(htmtotxt(q("[HTMTOTXT:b,i]<p>x <b>y</b> <u>z</u></p>[/HTMTOTXT]")),
              q("x <b>y</b> z"));
    // Names are not trimmed: " i" keeps no tag.
    EXPECT_EQ(htmtotxt(q("[HTMTOTXT:b, i]<b>y</b><i>w</i>[/HTMTOTXT]")), q("<b>y</b>w"));
    // Without "]" the whole enclosed part is the HTML and no tag is kept.
    EXPECT_EQ(htmtotxt(q("[HTMTOTXT:<b>y</b>[/HTMTOTXT]")), q("y"));
}

TEST(TextBlockMacros, CsvOutputJoinsTheLinesOfTagResultsOnly)
{
    // Deleting the b tags leaves a, a CRLF and b;c. With CSV output the break becomes <br> and the
    // semicolon becomes a dash, giving a<br>b-c.
    const QString deltext = q("[DELTAGS:b]<b>a</b>\r\nb;c[/DELTAGS]");
    EXPECT_EQ(hv::expanddeltagsmacro(deltext, csvoptions(true)), q("a<br>b-c"));
    EXPECT_EQ(hv::expanddeltagsmacro(deltext, csvoptions(false)), q("a\r\nb;c"));
    // An empty list keeps no tag. The two paragraphs come out as two lines, and it is this
    // generated break, absent from the source, that CSV output turns into <br>.
    const QString htmtext = q("[HTMTOTXT:]<p>a</p><p>b</p>[/HTMTOTXT]");
    EXPECT_EQ(hv::expandhtmtotxtmacro(htmtext, csvoptions(true)), q("a<br>b"));
    EXPECT_EQ(hv::expandhtmtotxtmacro(htmtext, csvoptions(false)), q("a\r\nb"));
    // The other text macros give no line treatment.
    EXPECT_EQ(hv::expandallspacesclearmacro(q("[ALLSPACESCLEAR]a\r\nb[/ALLSPACESCLEAR]")),
              q("a\r\nb"));
}

// The time is passed in, so the expected strings do not depend on when the test runs.
TEST(TextBlockMacros, DatesComeFromOneReadingOfTheClock)
{
    // Month, day, hour, minute and second all have one digit, so each shows the padding to two.
    // The lower-case tag stays as written because the names are case-sensitive.
    const QDateTime at(QDate(2014, 7, 3), QTime(9, 5, 7));
    EXPECT_EQ(hv::expanddatemacros(
                  q("[HV_DATE_MM] [HV_DATE_MMM] [HV_DATE_YY] [HV_DATE_YYYY] [HV_DATE_DD] "
                    "[HV_DATE_HH]:[HV_DATE_NN]:[HV_DATE_SS] [hv_date_mm] [HV_DATE_MM]"),
                  at),
              q("07 july 14 2014 03 09:05:07 [hv_date_mm] 07"));
    // Covers the last month name and a year whose last two digits need a zero in front: 2009 gives
    // 09.
    const QDateTime late(QDate(2009, 12, 31), QTime(23, 59, 58));
    EXPECT_EQ(hv::expanddatemacros(q("[HV_DATE_MMM]/[HV_DATE_YY]/[HV_DATE_HH]"), late),
              q("december/09/23"));
}

// Use number n, counted from zero, gets start + n * step: 5 and 10 give 5, 15, 25. A step of zero
// repeats the start value, and a negative one may go below zero, as 3 and -5 give 3 and -2.
TEST(TextBlockMacros, CountNumbersTheUsesInReadingOrder)
{
    const struct {
        const char* text;
        std::int64_t start;
        std::int64_t step;
        const char* expected;
    } cases[] = {
        {"[COUNT],[COUNT],[COUNT]", 5, 10, "5,15,25"},
        {"[COUNT][COUNT]", 1, 0, "11"},
        {"[COUNT] [COUNT]", 3, -5, "3 -2"},
        {"[COUNT] [COUNT]", 4000000000, 4000000000, "4000000000 8000000000"}, // past 32 bits
        {"[count] [COUNT", 1, 1, "[count] [COUNT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hv::expandcountmacro(q(c.text), c.start, c.step), q(c.expected)) << c.text;
    // Every call starts again at the start value.
    EXPECT_EQ(hv::expandcountmacro(q("[COUNT]"), 7, 1), q("7"));
    EXPECT_EQ(hv::expandcountmacro(q("[COUNT]"), 7, 1), q("7"));
}

TEST(TextBlockMacros, ARegularExpressionThatDoesNotCompileReachesTheCaller)
{
    // The pattern between re: and the bar is a lone opening parenthesis, an unclosed group. The
    // macro must let the RegexError out and not return the text unchanged.
    EXPECT_THROW(hv::expandreplacemacro(q("[REPLACE(re:(|x)]a[/REPLACE]")), hv::RegexError);
    // The greedy a+ takes both letters as one match, so baac becomes bxc and not bxxc.
    EXPECT_EQ(hv::expandreplacemacro(q("[REPLACE(re:a+|x)]baac[/REPLACE]")), q("bxc"));
}

TEST(TextBlockMacros, TextWithoutMacrosPassesUnchanged)
{
    // Holds closing tags without openings, openings without their ends, a separator and the IFNIL
    // marker outside any block, and ends in a line break and spaces that a stray trim would
    // remove.
    const QString text = q("<p>Текст [ELSE] {isifnbr} [/IFNIL] [COUNT [MUSTBE</p>\r\n  ");
    const hv::RunOptions csv = csvoptions(true);
    // The list needs one common element type. The unary plus turns the captureless lambda into a
    // plain function pointer like its neighbours; without it the type could not be deduced.
    for (Expander e :
         {hv::expandfirstreplacemacro, hv::expandbeforeimgreplacemacro, hv::expandreplacemacro,
          +[](const QString& t) { return hv::expandsynmacro(t, hv::SynonymBase()); },
          hv::expandonelinemacro, hv::expanddelnilstringsmacro, hv::expanddelemptystringsmacro,
          hv::expandallspacesclearmacro, hv::expandregupfirstmacro, hv::expandregupallmacro,
          hv::expandifnilmacro})
        EXPECT_EQ(e(text), text);
    // Called with CSV output on: the line break in the text must survive, because only the result
    // of a use is joined, not the text around it.
    EXPECT_EQ(hv::expanddeltagsmacro(text, csv), text);
    EXPECT_EQ(hv::expandhtmtotxtmacro(text, csv), text);
    EXPECT_EQ(hv::expandmustbemacro(text), text);
    // No time is given here, which does no harm: the text has no date tag, so the result cannot
    // depend on the clock.
    EXPECT_EQ(hv::expanddatemacros(text), text);
    EXPECT_EQ(hv::expandcountmacro(text, 1, 1), text);
}

} // namespace
