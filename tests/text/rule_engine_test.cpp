/*
 * Checks searchreplace, which applies a list of rules to a text, each rule working on what the one
 * before it left. A rule has a part to find and a part to put in, divided by a bar; {get}, {skip}
 * or a leading re: in the first part selects capture, wildcard or expression, and other rules are
 * literal. Tables of rows go through expectrules, while the tests for errors, the match limit and
 * threads call searchreplace directly.
 */
#include "support/test_support.h"
#include "text/rules/rule_engine.h"

#include <thread>
#include <vector>

using namespace hv;

namespace {

using hv::test::u;

// One call and its expected result. The rules field holds a whole list, so a single row can show
// how several rules follow one another.
struct RuleCase {
    const char16_t* text;
    const char16_t* rules;
    bool ignorecase;
    const char16_t* out;
};

// Uses a non-fatal check, so one failing row does not hide the others. The message repeats the
// row's input because the reported place is in this helper, not at the row.
void expectrules(const std::vector<RuleCase>& cases)
{
    for (const RuleCase& c : cases)
        EXPECT_EQ(searchreplace(u(c.text), u(c.rules), c.ignorecase), u(c.out))
            << "rules " << ::testing::PrintToString(u(c.rules)) << " on "
            << ::testing::PrintToString(u(c.text)) << (c.ignorecase ? " ignoring case" : "");
}

} // namespace

TEST(SearchReplace, RuleListAndSeparators)
{
    // Only the first bar divides a rule: a|b|c puts in "b|c". A literal bar is written {sep}, in
    // either part. The order of rules shows in a|b followed by b|c: aXb becomes bXb, then cXc. A
    // line with no bar or with nothing before it changes nothing.
    expectrules({
        {u"abc", u"", false, u"abc"},
        {u"abc", u"\r\n\n\r", false, u"abc"},
        {u"aXb", u"a|b{break}b|c", false, u"cXc"},
        {u"aXb", u"a|b{BrEaK}b|c", false, u"cXc"},
        {u"aXb", u"a|b\nb|c", false, u"cXc"},
        {u"aa", u"a|b|c", false, u"b|cb|c"},
        {u"a|bxa|b", u"a{sep}b|c", false, u"cxc"},
        {u"a|b", u"a{SEP}b|c", false, u"c"},
        {u"x", u"x|a{sep}b", false, u"a|b"},
        {u"xax", u"x|", false, u"a"},
        {u"xax", u"|x", false, u"xax"},
        {u"xax", u"x", false, u"xax"},
        // a bad line does not stop the ones after it
        {u"xax", u"|x\r\nnobar\r\na|b", false, u"xbx"},
    });
}

TEST(SearchReplace, LineBreakMarker)
{
    // The marker stands for CR LF, not a lone LF. In a{br}b{BR}c the lower-case marker makes the
    // other one a break too, while a part with {BR} alone keeps it as text.
    expectrules({
        {u"a\r\nb", u"a{br}b|c", false, u"c"},
        {u"c", u"c|a{br}b", false, u"a\r\nb"},
        // only a lower-case {br} turns a part's markers into line breaks
        {u"x{BR}y", u"{BR}|-", false, u"x-y"},
        {u"a\r\nb\r\nc", u"a{br}b{BR}c|X", false, u"X"},
        {u"ab", u"a|{BR}", false, u"{BR}b"},
    });
}

TEST(SearchReplace, CaseFlagOnLiteralRulesUsesFullCaseMapping)
{
    // The word σας ends in the final form ς, which differs from σ, so matching ΣΑΣ needs both
    // small forms to equal Σ.
    expectrules({
        {u"ABC Abc abc", u"abc|x", true, u"x x x"},
        {u"ABC Abc abc", u"abc|x", false, u"ABC Abc x"},
        {u"ПРИВЕТ привет", u"Привет|x", true, u"x x"},
        {u"ΣΑΣ σας", u"σας|x", true, u"x x"},
        {u"ΣΑΣ σας", u"σας|x", false, u"ΣΑΣ x"},
        {u"ÄÖÜ äöü", u"äöü|x", true, u"x x"},
        // the with part keeps its own case
        {u"abc", u"B|Yz", true, u"aYzc"},
    });
}

TEST(SearchReplace, WildcardAndCaptureFoldOnlyRussianAndLatin)
{
    // Greek letters and umlauts are compared exactly here, unlike in literal rules. The two
    // failing rows end differently: a wildcard that finds nothing leaves the text, a capture that
    // finds nothing empties it.
    expectrules({
        {u"x<b>Bold</b>", u"<B>{skip}</B>|{skip}", true, u"xBold"},
        {u"x<b>Bold</b>", u"<B>{skip}</B>|{skip}", false, u"x<b>Bold</b>"},
        {u"<Ж>Да</Ж>", u"<ж>{skip}</ж>|{skip}", true, u"Да"},
        {u"<Σ>1</Σ>", u"<σ>{skip}</σ>|{skip}", true, u"<Σ>1</Σ>"},
        {u"[ABC]", u"[a{get}c]|{get}", true, u"B"},
        {u"[ÄbÖ]", u"[ä{get}ö]|{get}", true, u""},
    });
}

TEST(SearchReplace, CaptureRules)
{
    // A capture rule replaces the whole text, not just the matched stretch, and {get} stands for
    // the last capture: A{get}B{get}C on A1B2C gives 2. A trailing marker takes what follows the
    // last B, so x1B2Bz gives z. A leading marker takes from the start of the text: {get}B{get}C
    // on x1B2C3C gives x1B2.
    expectrules({
        {u"abc", u"{get}|[{get}]", false, u"[abc]"},
        {u"abc", u"{get}|[{get}{get}]", false, u"[abcabc]"},
        {u"xxAA12BByyAA34BB", u"AA{get}BB|({get})", false, u"(12)"},
        {u"xxBB", u"AA{get}BB|({get})", false, u""},
        {u"xxAA1", u"AA{get}BB|({get})", false, u""},
        {u"xxBBAA1", u"AA{get}BB|({get})", false, u""},
        {u"AABB", u"AA{get}BB|({get})", false, u"()"},
        {u"A1B2C", u"A{get}B{get}C|{get}", false, u"2"},
        {u"x1B2B", u"{get}B|{get}", false, u"x1"},
        {u"x1B2B", u"B{get}|{get}", false, u""},
        {u"x1B2B", u"B{get}|[{get}]", false, u"[]"},
        {u"x1B2Bz", u"B{get}|[{get}]", false, u"[z]"},
        {u"x1B2C3C", u"{get}B{get}C|{get}", false, u"x1B2"},
        {u"AA12BB", u"AA{get}BB|kept", false, u"kept"},
        // a capture that finds nothing empties the text; later rules work on the empty text
        {u"abc", u"Q{get}R|{get}\r\n{get}|[{get}]", false, u"[]"},
        // markers of another letter case are text
        {u"a{GET}b", u"{GET}|-", false, u"a-b"},
        // with both markers the capture runs first, and "B{skip}" is one of its literal pieces
        {u"A1B2", u"A{get}B{skip}|x", false, u""},
        {u"A1B{skip}", u"A{get}B{skip}|[{get}]", false, u"[1]"},
    });
}

TEST(SearchReplace, WildcardRules)
{
    // With literals at both ends, each stretch found is replaced and the text between them stays.
    // A leading marker reaches back to the start of the text, so {skip}BB acts once: aBBbBB loses
    // aBB and keeps bBB. A trailing marker starts from the last BB instead. A lone {skip} is plain
    // text, whereas a lone {get} captures everything.
    expectrules({
        {u"xAA1BBy AA2BBz", u"AA{skip}BB|", false, u"xy z"},
        {u"xAA1BBy AA2BBz", u"AA{skip}BB|<{skip}>", false, u"x<1>y <2>z"},
        {u"AABB", u"AA{skip}BB|", false, u""},
        {u"xAA1", u"AA{skip}BB|", false, u"xAA1"},
        {u"aBBbBB", u"{skip}BB|", false, u"bBB"},
        {u"aBBbBB", u"BB{skip}|", false, u"aBBb"},
        {u"aBBbBB", u"BB{skip}|[{skip}]", false, u"aBBb[]"},
        {u"aBBbBBc", u"BB{skip}|[{skip}]", false, u"aBBb[c]"},
        {u"aBBbBB", u"{skip}BB|<{skip}>", false, u"<a>bBB"},
        {u"xA1B2Cy", u"A{skip}B{skip}C|<{skip}>", false, u"x<2>y"},
        {u"x{skip}y", u"{skip}|-", false, u"x-y"},
        {u"x{SKIP}y", u"{SKIP}|-", false, u"x-y"},
        {u"<p>a</p><p>b</p>", u"<p>{skip}</p>|{skip}{br}", false, u"a\r\nb\r\n"},
    });
}

TEST(SearchReplace, RulesThatCouldLoopEnd)
{
    // What a rule puts in is not searched again by that rule. For "aaa" the first two letters
    // match with an empty {skip}, become aaaa, and the third a is left over, giving five.
    expectrules({
        {u"xAA1BByAA2BB", u"AA{skip}BB|AA{skip}BB", false, u"xAA1BByAA2BB"},
        {u"AABB", u"AA{skip}BB|AAAA{skip}BBBB", false, u"AAAABBBB"},
        {u"aaa", u"a{skip}a|a{skip}aa{skip}a", false, u"aaaaa"},
        {u"abc", u"{skip}{skip}|x", false, u"abcx"},
        {u"abc", u"a{skip}{skip}c|x", false, u"x"},
        {u"aaa", u"a|aa", false, u"aaaaaa"},
    });
}

// Two markers side by side leave an empty piece, which matches right where the search stands;
// after a trailing marker an empty remaining part is found at the end of the text.
TEST(SearchReplace, EmptyPiecesMatchWhereTheSearchStands)
{
    // For a{get}{get}b on a1b2c, a is found at 0, the empty piece at 1 and b at 2, so the last
    // capture is the 1 between them.
    expectrules({
        // empty middle piece
        {u"a1b2c", u"a{get}{get}b|<{get}>", false, u"<1>"},
        {u"A1B2C", u"a{get}{get}b|<{get}>", true, u"<1>"},
        {u"A1B2C", u"a{get}{get}b|<{get}>", false, u""},
        {u"abc", u"a{get}{get}c|x", false, u"x"},
        {u"a1b2c", u"a{skip}{skip}b|<{skip}>", false, u"<1>2c"},
        {u"xa1bya2bz", u"a{skip}{skip}b|<{skip}>", false, u"x<1>y<2>z"},
        {u"A1B2C", u"a{skip}{skip}b|<{skip}>", true, u"<1>2C"},
        {u"A1B2C", u"a{skip}{skip}b|<{skip}>", false, u"A1B2C"},
        {u"ab", u"a{skip}{skip}b|<{skip}>", false, u"<>"},
        // empty first piece, after the leading marker
        {u"a1b2c", u"{get}{get}b|<{get}>", false, u"<a1>"},
        {u"A1B2C", u"{get}{get}b|<{get}>", true, u"<A1>"},
        {u"a1b2c", u"{skip}{skip}b|<{skip}>", false, u"<a1>2c"},
        {u"A1B2C", u"{skip}{skip}b|<{skip}>", true, u"<A1>2C"},
        {u"A1B2C", u"{skip}{skip}b|<{skip}>", false, u"A1B2C"},
        // empty last part, before the trailing marker: found at the end of the text
        {u"a1b2c", u"{get}{get}|<{get}>", false, u"<>"},
        {u"A1B2C", u"{get}{get}|<{get}>", true, u"<>"},
        {u"abc", u"{get}{get}|x", false, u"x"},
        {u"", u"{get}{get}|[{get}]", false, u"[]"},
        {u"a1b2c", u"{skip}{skip}|<{skip}>", false, u"a1b2c<>"},
        {u"A1B2C", u"{skip}{skip}|<{skip}>", true, u"A1B2C<>"},
        {u"", u"{skip}{skip}|x", false, u"x"},
        // a non-empty last part stays a literal search from the end
        {u"a1b2c", u"{get}b{get}|<{get}>", false, u"<2c>"},
        {u"a1b2c", u"{skip}b{skip}|<{skip}>", false, u"a1<2c>"},
    });
}

TEST(SearchReplace, RegularExpressionRules)
{
    // As the first bar ends the pattern, an alternation has to be written with {sep}: a{sep}b
    // becomes a|b and matches both letters of "ab". The prefix counts only in lower case; RE:x is
    // a literal rule.
    expectrules({
        {u"a1b22", u"re:[0-9]+|#", false, u"a#b#"},
        {u"A1b22", u"re:[0-9]+|#", true, u"A#b#"},
        {u"RE:x re:x", u"RE:x|y", false, u"y re:x"},
        {u"ab", u"re:a{sep}b|X", false, u"XX"},
        {u"Иванов Иван", u"re:(\\S+) (\\S+)|$2 $1", false, u"Иван Иванов"},
        {u"ёжик Ёлка", u"re:[а-я]+|x", false, u"x Ёx"},
        {u"ёжик Ёлка", u"re:[А-Я][а-я]+|x", false, u"ёжик x"},
        {u"a\r\nb", u"re:a{br}b|x", false, u"x"},
        {u"tel 12-34", u"re:(\\d+)-(\\d+)|$2{sep}$1", false, u"tel 34|12"},
    });
}

TEST(SearchReplace, BadExpressionRaisesTheOneErrorType)
{
    try {
        // The bar inside the bracket divides the rule as it would anywhere, so the pattern
        // compiled is the unclosed "(x". The exception means no text is returned, although the
        // rule before it is good.
        searchreplace(u(u"abc"), u(u"a|b\r\nre:(x|y\r\nc|d"), false);
        FAIL() << "no error";
    } catch (const RegexError& e) {
        EXPECT_EQ(e.pattern(), u(u"(x"));
        EXPECT_FALSE(e.reason().isEmpty());
        EXPECT_NE(std::string(e.what()).find("(x"), std::string::npos);
    }
}

TEST(SearchReplace, CatastrophicBacktrackingEndsTheRuleOnly)
{
    // A hostile page against a nested quantifier: the match limit ends the search, the text is
    // left as it is and the next rule still runs.
    const QString page = QString(50000, u'a') + u'b';
    // The second rule changes only the last letter, so the final c proves that it ran after the
    // first one gave up.
    const QString out = searchreplace(page, u(u"re:(a+)+$|X\r\nb|c"), false);
    EXPECT_EQ(out, QString(50000, u'a') + u'c');
}

TEST(SearchReplace, WorkersCallItAtTheSameTime)
{
    // Expression, wildcard and literal rules are mixed so that the threads run all three at once.
    const QString rules = u(u"re:([а-я]+)|<$1>\r\nA{skip}B|[{skip}]\r\nx|y");
    const QString text = u(u"xA ёж B ").repeated(200);
    const QString expected = searchreplace(text, rules, true);
    std::vector<std::thread> threads;
    // Sized before the threads start, and each worker writes only its own element, so the counts
    // need no lock; they are read after the joins.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                if (searchreplace(text, rules, true) != expected) ++mismatches[t];
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    // Guards against results that agree but are wrong: "xA ёж B" becomes "xA <ёж> B", then "x[
    // <ёж> ]", then "y[ <ёж> ]".
    EXPECT_TRUE(expected.startsWith(u(u"y[ <ёж> ]")));
}
