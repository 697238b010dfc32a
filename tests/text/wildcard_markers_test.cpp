/*
 * Checks how resolveskipmarkers replaces the {skip} wildcard in a start and an end marker with the
 * text the page really has there. The result is the start text, "{SEP}" and the end text, and a
 * marker without a wildcard leaves its side empty. A {skip} at the edge of a marker gives an empty
 * string without "{SEP}".
 */
#include "support/test_support.h"
#include "text/rules/wildcard_markers.h"

using namespace hv;

using hv::test::u;

TEST(ResolveSkipMarkers, ConcreteTexts)
{
    struct Case {
        const char16_t *start, *end, *page;
        // Counted from 0: number 1 in "A1CxA2C" is "A2C", and -4 acts as 0. The end is counted
        // from behind the chosen start.
        int startocc, endocc;
        const char16_t* out;
    } cases[] = {
        {u"A{skip}C", u"X", u"zA1CzX", 0, 0, u"A1C{SEP}"},
        {u"A", u"<{skip}>", u"A..<b>..<i>", 0, 1, u"{SEP}<i>"},
        {u"A{skip}C", u"X", u"A1CxA2C", 1, 0, u"A2C{SEP}"},
        {u"A{skip}C", u"<{skip}>", u"A1C<b>A2C<i>", 1, 0, u"A2C{SEP}<i>"},
        {u"A{skip}C", u"X", u"zA1", 0, 0, u""},
        // a missing tail ends the scan even before the wanted occurrence
        {u"A{skip}C", u"X", u"A1CA2", 2, 0, u""},
        {u"{skip}A", u"X", u"xAx", 0, 0, u""},
        {u"A{skip}", u"X", u"xAx", 0, 0, u""},
        {u"A", u"{skip}X", u"AxX", 0, 0, u""},
        {u"A", u"X{skip}", u"AxX", 0, 0, u""},
        // occurrences past the last
        {u"A", u"B", u"xAyA", 3, 0, u"{SEP}"},
        {u"A{skip}C", u"X", u"A1CA2C", 2, 0, u"{SEP}"},
        {u"A", u"<{skip}>", u"A<b>", 0, 5, u"{SEP}"},
        {u"A{skip}C", u"<{skip}>", u"A1C<b", 0, 0, u"A1C{SEP}"},
        // the end search starts after the start marker, never on it
        {u"<div class=\"a\">", u"<div{skip}>", u"<div class=\"a\">x<div id=\"b\">", 0, 0,
         u"{SEP}<div id=\"b\">"},
        {u"<p{skip}>", u"<p{skip}>", u"<p a><p b>", 0, 0, u"<p a>{SEP}<p b>"},
        {u"a{skip}c", u"X", u"A1C", 0, 0, u"{SEP}"},
        {u"A{skip}C", u"X", u"A1CA2C", -4, 0, u"A1C{SEP}"},
        // only the first {skip} is a wildcard
        {u"A{skip}B{skip}C", u"X", u"A1B{skip}C", 0, 0, u"A1B{skip}C{SEP}"},
        {u"", u"X", u"abc", 0, 0, u"{SEP}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveskipmarkers(u(c.start), u(c.end), u(c.page), c.startocc, c.endocc),
                  u(c.out))
            << ::testing::PrintToString(u(c.start)) << " / " << ::testing::PrintToString(u(c.end))
            << " in " << ::testing::PrintToString(u(c.page));
}

TEST(ResolveSkipMarkers, ManyOccurrencesInALongPageStayLinear)
{
    const QString page = u(u"<a>1</a>").repeated(100000);
    // Start 99998 is the last but one, so one "<a>1</a>" follows it. In that rest, end 0 is "<a>"
    // and end 1 is "</a>".
    EXPECT_EQ(resolveskipmarkers(u(u"<a>{skip}</a>"), u(u"<{skip}>"), page, 99998, 1),
              u(u"<a>1</a>{SEP}</a>"));
}
