/*
 * Checks regexreplaceall by giving it a text, a pattern and a replacement template and comparing
 * the whole result. One table holds rules of matching, another the rules of the template. The
 * remaining tests cover unpaired surrogates, patterns that raise RegexError and a search that
 * reaches the match limit. No state passes from one row or test to the next.
 */
#include "support/test_support.h"
#include "text/rules/regex_dialect.h"

using namespace hv;

using hv::test::u;

// Each row pins one choice of the "re:" dialect.
TEST(RegexDialect, DefaultsOfTheDialect)
{
    // The rows for empty matches show how the search moves on: x* on "abc" matches nothing before
    // each letter and once at the end, and each letter stepped over is copied, giving -a-b-c-.
    // With x*|b on "b" the empty match at 0 wins and the search steps past b without trying the
    // second alternative there.
    struct Case {
        const char* what;
        const char16_t *text, *pattern, *templ, *out;
    } cases[] = {
        {"letter case counts", u"aA", u"a", u"x", u"xA"},
        {"an inline (?i) still works", u"aA", u"(?i)a", u"x", u"xx"},
        {"dot matches line breaks", u"a\r\nb", u"a.*b", u"X", u"X"},
        {"$ is the very end, not before a final break", u"ab\nab\n", u"b$", u"X", u"ab\nab\n"},
        {"$ at the very end", u"ab\nab", u"b$", u"X", u"ab\naX"},
        {"^ only at the start", u"ab\nab", u"^a", u"X", u"Xb\nab"},
        {"inline (?m) gives line anchors", u"ab\nab", u"(?m)b$", u"X", u"aX\naX"},
        {"(?m:...) only inside its group", u"ba\nba", u"(?m:x$)|a$", u"X", u"ba\nbX"},
        {"an escaped $ is a dollar", u"a$b", u"\\$", u"S", u"aSb"},
        {"a $ in a class is a dollar", u"a$b", u"[$]", u"S", u"aSb"},
        {"quantifiers are greedy", u"<a><b>", u"<.+>", u"X", u"X"},
        {"a lazy quantifier when asked", u"<a><b>", u"<.+?>", u"X", u"XX"},
        {"[а-я] takes ё", u"ёжЁЖ", u"[а-я]+", u"x", u"xЁЖ"},
        {"[А-Я] takes Ё", u"ёжЁЖ", u"[А-Я]+", u"X", u"ёжX"},
        {"[^а-я] leaves ё out", u"ёa", u"[^а-я]", u"_", u"ё_"},
        {"other ranges stay as written", u"ёж", u"[а-е]", u"_", u"ёж"},
        {"a range in \\Q..\\E is text", u"[а-я]ё", u"\\Q[а-я]\\E", u"_", u"_ё"},
        {"a POSIX class inside a class", u"a1-", u"[[:digit:]-]", u"_", u"a__"},
        {"an empty match steps one character", u"abc", u"x*", u"-", u"-a-b-c-"},
        {"an empty match steps, never retries at the same place", u"b", u"x*|b", u"-", u"-b-"},
        {"an empty match steps over a surrogate pair whole", u"😀a", u"x*", u"-", u"-😀-a-"},
        {"no match leaves the text", u"abc", u"z", u"-", u"abc"},
        {"an empty text can match", u"", u"^", u"X", u"X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regexreplaceall(u(c.text), u(c.pattern), u(c.templ)), u(c.out)) << c.what;
}

TEST(RegexDialect, SubstitutionTemplate)
{
    // Without braces a group number is one digit: $10 is group 1 followed by the text 0, so group
    // 11 has to be written ${11}. A group that is absent or took no part gives nothing, while a $
    // that names no group stays as text.
    struct Case {
        const char16_t *text, *pattern, *templ, *out;
    } cases[] = {
        {u"ab", u"b", u"[$0$&]", u"a[bb]"},
        {u"Иванов Иван", u"(\\S+) (\\S+)", u"$2 $1", u"Иван Иванов"},
        {u"abcdefghijk", u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"${11}${1}0$10", u"ka0a0"},
        {u"ab", u"b", u"\\$1\\\\", u"a$1\\"},
        {u"ab", u"(b)", u"\\x$1", u"axb"},
        {u"ab", u"b", u"[$5]", u"a[]"},
        {u"ab", u"(x)?b", u"[$1]", u"a[]"},
        {u"ab", u"b", u"$x${}${a}$", u"a$x${}${a}$"},
        {u"ab", u"b", u"end\\", u"aend\\"},
        {u"2024-12-31", u"(\\d+)-(\\d+)-(\\d+)", u"$3.$2.$1", u"31.12.2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regexreplaceall(u(c.text), u(c.pattern), u(c.templ)), u(c.out))
            << ::testing::PrintToString(u(c.templ));
}

TEST(RegexDialect, LoneSurrogateInTheTextIsKept)
{
    const QString text = QString(QChar(0xD800)) + u(u"ab") + QChar(0xDC00);
    EXPECT_EQ(regexreplaceall(text, u(u"b"), u(u"$0$0")),
              QString(QChar(0xD800)) + u(u"abb") + QChar(0xDC00));
    // The dot must take the unpaired half as one character, so group 1 holds it and it comes back
    // inside the brackets.
    EXPECT_EQ(regexreplaceall(text, u(u"(.)a"), u(u"[$1]")),
              u(u"[") + QChar(0xD800) + u(u"]b") + QChar(0xDC00));
}

TEST(RegexDialect, PatternThatDoesNotCompile)
{
    // In turn: an unclosed group, an unclosed class, a minimum above its maximum, a quantifier
    // with nothing to repeat, and a group name used twice.
    for (const char16_t* bad : {u"(x", u"[a-", u"a{2,1}", u"*a", u"(?<n>a)(?<n>b)"}) {
        try {
            regexreplaceall(u(u"abc"), u(bad), u(u""));
            // Reached only when nothing was thrown; a non-fatal failure lets the remaining
            // patterns run.
            ADD_FAILURE() << "compiled: " << ::testing::PrintToString(u(bad));
        } catch (const RegexError& e) {
            EXPECT_EQ(e.pattern(), u(bad));
            EXPECT_GE(e.offset(), 0);
        }
    }
}

TEST(RegexDialect, MatchLimitMeansNoFurtherMatch)
{
    // The run of a can be divided among the nested repeats in a huge number of ways, and the final
    // b makes $ fail for each of them.
    const QString hostile = QString(50000, u'a') + u'b';
    EXPECT_EQ(regexreplaceall(hostile, u(u"(a+)+$"), u(u"X")), hostile);
    // matches before the hostile part stay replaced
    const QString mixed = u(u"c") + hostile;
    EXPECT_EQ(regexreplaceall(mixed, u(u"c|(a+)+$"), u(u"X")), u(u"X") + hostile);
}
