/*
 * Checks the conversion of HTML to plain text, from its parts up to the whole. Finding a tag's
 * end, matching a tag's name and deleting script and style blocks are tried alone, at their length
 * limits and on odd quoting; whole conversions follow under various options. Most tests walk a
 * table of inputs and exact outputs, and conversions go through one helper that turns a short flag
 * word into the converter's four switches.
 */
#include "support/test_support.h"
#include "text/html/html_to_text.h"

using namespace hv;

namespace {

using hv::test::u;

// Options as a short word: k = keep listed tags, j = join lines, t = trim, d = delete blanks.
QString convert(const QString& html, const char* flags = "", const QString& kept = QString())
{
    // Letters are looked up one by one, so their order does not matter and a letter left out means
    // false.
    const QString f = QString::fromLatin1(flags);
    return htmltotext(html, kept, f.contains(u'k'), f.contains(u'j'), f.contains(u't'),
                      f.contains(u'd'));
}

} // namespace

TEST(TagScan, ATagEndsWithin1188Characters)
{
    struct Case {
        QString text;
        // An index from the start of the text: with 1187 fillers between the brackets it is 1 +
        // 1187 = 1188, the last one accepted.
        qsizetype close; // -1: the "<" is text
    } cases[] = {
        {u(u"<b>"), 2},
        {u(u"<>"), 1},
        {u(u"<<b>"), -1},
        {u(u"< b"), -1},
        {QStringLiteral("<") + QString(1187, u'x') + QStringLiteral(">"), 1188},
        {QStringLiteral("<") + QString(1188, u'x') + QStringLiteral(">"), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(tagclose(c.text, 0), c.close) << c.text.size();

    // What the converter makes of it: the longer one stays as text, ">" included.
    const QString fits = QStringLiteral("a<") + QString(1187, u'x') + QStringLiteral(">b");
    EXPECT_EQ(convert(fits), u(u"ab"));
    const QString over = QStringLiteral("a<") + QString(1188, u'x') + QStringLiteral(">b");
    EXPECT_EQ(convert(over), over);
}

TEST(TagName, MatchesBlankSeparatedWordsOutsideDoubleQuotes)
{
    struct Case {
        const char16_t* tag;
        const char16_t* name;
        // The two differ over a slash in the tag: istagnamed looks past it, so "/div" and "br/"
        // count as div and br, while istagnamedraw compares it as written.
        bool named, raw;
    } cases[] = {
        {u"div", u"div", true, true},
        {u"DIV class=x", u"div", true, true},
        {u"/div", u"div", true, false},
        {u"span div", u"div", true, true},
        {u"div\tclass=x", u"div", false, false}, // a tab is no separator
        {u"div\r\nclass=x", u"div", true, true},
        {u"span class=\"a div b\"", u"div", false, false},
        {u"span title='a div b'", u"div", true, true}, // single quotes are plain text
        {u"span title=\"x\" div", u"div", true, true},
        {u"span title=\"x div", u"div", false, false}, // an unclosed quote hides the rest
        {u"br/", u"br", true, false},
        {u"a li", u"li", true, true},
        {u"alt=li", u"li", false, false},
        {u"/p", u"/p", false, true},
        {u"p", u"/p", false, false},
        {u"IMG SRC=x", u"Img", true, true},
        {u"ДИВ", u"див", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(istagnamed(u(c.tag), u(c.name)), c.named) << u(c.tag).toStdString();
        EXPECT_EQ(istagnamedraw(u(c.tag), u(c.name)), c.raw) << u(c.tag).toStdString();
    }
}

TEST(ScriptBlocks, RemovedUpTo55001CharactersAfterTheirStart)
{
    // "<script>" plus filler puts "</script>" at 55001 characters after "<script" (removed)
    // or 55002 (kept).
    const QString near =
        QStringLiteral("a<script>") + QString(55001 - 8, u'x') + QStringLiteral("</script>b");
    // The distance counts from the opening's first bracket: 8 characters of the script tag plus
    // 54993 fillers make 55001. For styles below it is 7 plus 26994, or 27001.
    EXPECT_EQ(deletescriptblocks(near), u(u"ab"));
    const QString far =
        QStringLiteral("a<script>") + QString(55002 - 8, u'x') + QStringLiteral("</script>b");
    EXPECT_EQ(deletescriptblocks(far), far);

    const QString stylenear =
        QStringLiteral("a<style>") + QString(27001 - 7, u'x') + QStringLiteral("</style>b");
    EXPECT_EQ(deletestyleblocks(stylenear), u(u"ab"));
    const QString stylefar =
        QStringLiteral("a<style>") + QString(27002 - 7, u'x') + QStringLiteral("</style>b");
    EXPECT_EQ(deletestyleblocks(stylefar), stylefar);
}

TEST(ScriptBlocks, Cases)
{
    struct Case {
        const char16_t* in;
        // Null means the function is not run on that row. An opening is matched by its first
        // letters, so "scripts" opens a script block too. In the nested row the remainder is a
        // whole block again but stays, as the output is not scanned a second time. The quote
        // exception holds for scripts only.
        const char16_t* scripts;
        const char16_t* styles;
    } cases[] = {
        {u"a<SCRIPT>x</SCRIPT>b", u"ab", u"a<SCRIPT>x</SCRIPT>b"},
        {u"<script>1</script><script>2</script>c", u"c", u"<script>1</script><script>2</script>c"},
        // An unquoted inner opening abandons the outer block; the inner one goes later.
        {u"<script>a<script>b</script>c</script>", u"<script>ac</script>", nullptr},
        // A quoted one (as script code writes it) does not.
        {u"<script>d.write(\"<script>x\")</script>z", u"z", nullptr},
        {u"<style>a\"<style>b</style>c", u"<style>a\"<style>b</style>c", u"<style>a\"c"},
        {u"<scripts>x</script>y", u"y", nullptr},
        {u"<script>no end", u"<script>no end", nullptr},
        {u"x</script>y", u"x</script>y", nullptr},
        {u"<style>p{}</style><styles>q</style>r", nullptr, u"r"},
    };
    for (const Case& c : cases) {
        if (c.scripts)
            EXPECT_EQ(deletescriptblocks(u(c.in)), u(c.scripts)) << u(c.in).toStdString();
        if (c.styles) EXPECT_EQ(deletestyleblocks(u(c.in)), u(c.styles)) << u(c.in).toStdString();
    }
}

TEST(HtmlToText, Conversions)
{
    // The results depend on the order of the steps. Script blocks go before entities are decoded,
    // so an entity-coded script tag appears too late to take "alert(1)" with it. Entities are
    // decoded before tags are removed, and "&amp;" before "&lt;", so "&amp;lt;b&amp;gt;" becomes a
    // b tag and then nothing. Joining replaces the source's own breaks before tags add theirs, so
    // the break from a div survives "j".
    struct Case {
        const char16_t* in;
        const char* flags;
        // A br gives "\n\r", which trimming reads as two breaks, hence "\r\n\r\n" under "t". An
        // HTML comment is treated as a tag and ends at its first closing bracket.
        const char16_t* out;
    } cases[] = {
        {u"", "ktjd", u""},
        {u"a<br>b", "", u"a\n\rb"},
        {u"a<br>b", "t", u"a\r\n\r\nb"},
        {u"<p>one</p><p>two</p>", "", u"one\ntwo\n"},
        {u"<p>one</p><p>two</p>", "t", u"one\r\ntwo"},
        {u"&amp;lt;b&amp;gt;x", "", u"x"},
        {u"&lt;script&gt;alert(1)&lt;/script&gt;", "", u"alert(1)"},
        {u"x < y > z", "", u"x  z"},
        {u"a < b", "", u"a < b"},
        {u"<<b>x", "", u"<x"},
        {u"{CBR}x{cpx}", "", u"\n\rx\n"},
        {u"<div>a</div><ul><li>b<td>c</ul>", "", u"\na\n\nbc"},
        {u"<span>a</span><h1>b</h1><!-- c -->d", "", u"abd"},
        {u"<!-- a > b -->c", "", u" b -->c"},
        {u"one\r\ntwo\nthree<div>x", "j", u"one two three\nx"},
        {u"a\r\n\r\n b \r\n\t\r\nc", "td", u"a\r\nb\r\nc"},
        {u"a\r\n \r\nb\r\n", "d", u"a\r\nb"},
        {u"<script>var x = '<b>';</script>text", "", u"text"},
        {u"<style>p { color: red }</style>text", "", u"text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(u(c.in), c.flags), u(c.out)) << u(c.in).toStdString() << " " << c.flags;
}

TEST(HtmlToText, KeptTags)
{
    struct Case {
        const char16_t* in;
        const char16_t* kept;
        // Without "k" the list of names is ignored. A kept tag loses its class and style
        // attributes, even where "class=" is the tail of a longer name, and runs of blanks shrink
        // to one.
        const char* flags;
        const char16_t* out;
    } cases[] = {
        {u"<IMG class=a SRC=x.jpg>t</img>", u"img", "k", u"<IMG SRC=x.jpg>t</img>"},
        {u"<IMG class=a SRC=x.jpg>t</img>", u"img", "", u"t"},
        {u"a<br>b<br/>c<BR />d", u"br", "k", u"a<br>b<br/>c<BR />d"},
        {u"<p style=\"color:red\" id=x>a</p>", u"p", "k", u"<p id=x>a</p>"},
        // A quoted value ends at the first quote of either kind, so a font name cuts it.
        {u"<p style=\"font-family:'Arial'\">a</p>", u"p", "k", u"<p Arial'\">a</p>"},
        {u"<b data-class=x  id=y>z</b>", u"b", "k", u"<b data- id=y>z</b>"},
        {u"<b class=>z</b>", u"b", "k", u"<b class=>z</b>"},
        {u"<b      id=y>z</b>", u"b", "k", u"<b id=y>z</b>"},
        // Several names, empty lines ignored, a line with a leading blank needs two blanks.
        {u"<i>a</i><u>b</u>", u"\r\ni\r\n\r\nu", "k", u"<i>a</i><u>b</u>"},
        {u"<i>a</i>", u" i", "k", u"a"},
        {u"<div>a</div>", u"div", "k", u"<div>a</div>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(u(c.in), c.flags, u(c.kept)), u(c.out)) << u(c.in).toStdString();
}

TEST(HtmlToText, EntityTableAsStored)
{
    struct Case {
        const char16_t* in;
        // Named and numeric forms are separate rows and may differ: "&lsquo;" gives a curly quote,
        // "&#8216;" a straight one. An entity the table does not list passes through unchanged.
        const char16_t* out;
    } cases[] = {
        {u"&Dagger;", u"‡"},
        {u"&dagger;", u"†"},
        {u"&DAGGER;", u"†"},
        {u"&NBSP;", u" "},
        {u"&eacute;", u" "},
        {u"&pound;", u"f"},
        {u"&#65279;", u"e"},
        {u"&times;", u"-"},
        {u"&rarr;", u"-"},
        {u"&iexcl;", u"?"},
        {u"&lsquo;", u"‘"},
        {u"&#8216;", u"'"},
        {u"&frac34;", u"3/4"},
        {u"a&#8203;b", u"ab"},
        {u"&#322;", u"1"},
        {u"&quot;&laquo;&raquo;", u"\"«»"},
        {u"&hellip;&euro;&deg;", u"…€°"},
        {u"&unknown; &#169;", u"&unknown; &#169;"},
        {u"&amp;amp;", u"&amp;"}, // each row is one pass that never rescans what it wrote
    };
    for (const Case& c : cases) EXPECT_EQ(convert(u(c.in)), u(c.out)) << u(c.in).toStdString();
}

// The options window's state as a record, read at the call.
TEST(HtmlToText, WithAnOptionsRecord)
{
    HtmlToTextOptions now;
    now.kept_tags = QStringLiteral("b");
    now.keep_listed_tags = true;
    EXPECT_EQ(htmltotext(u(u"<b>x</b><i>y</i>"), now), u(u"<b>x</b>y"));
    // The list still names "b", but with the switch off it has no effect.
    now.keep_listed_tags = false;
    now.trim_lines = true;
    EXPECT_EQ(htmltotext(u(u"<b>x</b><br> y "), now), u(u"x\r\n\r\ny"));
}
