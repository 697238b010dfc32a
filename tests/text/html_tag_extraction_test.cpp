/*
 * Checks the routines that pull addresses out of HTML, remove tags, turn line breaks into markup
 * and shorten a text to a sentence end. The cases are tables of input and exact output. Address
 * lists are single strings in which each entry ends with CRLF, so an empty entry is still visible
 * as a bare line break. The picture search also reports through a flag in a DocumentValues that
 * the caller owns, and the tests check that flag along with the list.
 */
#include "support/test_support.h"
#include "text/html/html_tag_extraction.h"

using namespace hv;

using hv::test::u;

TEST(GetImgSrcs, Cases)
{
    struct Case {
        const char16_t* html;
        const char16_t* list;
        // Set when some img has an empty src. An img with no src at all is neither listed nor
        // reported, and one empty src does not stop the search: the pictures around it are still
        // listed, duplicates included.
        bool dropped;
    } cases[] = {
        {u"<img src=a.jpg><IMG SRC=B.PNG alt=b><img alt=x>", u"a.jpg\r\nB.PNG\r\n", false},
        {u"<img src=\"\">", u"", true},
        {u"<img src=>", u"", true},
        {u"<p>no pictures</p>", u"", false},
        {u"<img src=images\\a.jpg>", u"images/a.jpg\r\n", false},
        {u"<img src=\"it's.jpg\">", u"it\r\n", false},
        {u"<img data-src=x.jpg src=y.jpg>", u"x.jpg\r\n", false},
        {u"<img src='a b.jpg' alt=c>", u"a b.jpg\r\n", false},
        {u"<img src=a.jpg><img src=''><img src=a.jpg>", u"a.jpg\r\na.jpg\r\n", true},
        {u"<span img src=s.gif>", u"s.gif\r\n", false},
        {u"<img alt=\"src=q\">", u"q\r\n", false}, // the first "src=" anywhere in the tag
        {u"</img>", u"", false},
    };
    for (const Case& c : cases) {
        // A new object for each case, because the search sets the flag but does not clear it.
        DocumentValues run;
        EXPECT_EQ(getimgsrcs(u(c.html), &run), u(c.list)) << u(c.html).toStdString();
        EXPECT_EQ(run.image_dropped, c.dropped) << u(c.html).toStdString();
    }
}

TEST(GetImgSrcs, NeverClearsTheFlagAndSkipsOverlongTags)
{
    DocumentValues run;
    run.image_dropped = true;
    EXPECT_EQ(getimgsrcs(u(u"<img src=a.jpg>"), &run), u(u"a.jpg\r\n"));
    EXPECT_TRUE(run.image_dropped);

    // The opening "<img src=a.jpg " has 15 characters, 14 of them before the final space; with
    // 1174 x and the bracket the tag comes to 1190.
    const QString longtag = QStringLiteral("<img src=a.jpg ") + QString(1188 - 14, u'x') + u'>';
    ASSERT_EQ(longtag.size(), 1188 + 2);
    EXPECT_EQ(getimgsrcs(longtag), QString());
    // Cutting off the last two characters and adding the bracket again leaves 1189, one less than
    // the refused tag, and the address is found.
    EXPECT_EQ(getimgsrcs(longtag.left(longtag.size() - 2) + u'>'), u(u"a.jpg\r\n"));
}

TEST(ExtractHrefs, Cases)
{
    struct Case {
        const char16_t* html;
        // An empty href gives an empty line, while an anchor without href gives none. Line breaks
        // and tabs inside a value are removed and backslashes turned, and a link tag is not
        // searched.
        const char16_t* list;
    } cases[] = {
        {u"<a href=/x>A</a><a name=top>", u"/x\r\n"},
        {u"<a href=\"\">e</a>", u"\r\n"},
        {u"<a href=\"it's.html\">", u"it's.html\r\n"},
        {u"<a href='q.html\"'>", u"q.html\r\n"},
        {u"<A HREF=\"a\\b.html\">", u"a/b.html\r\n"},
        {u"<a href=\"x\r\n\ty.html\">", u"xy.html\r\n"},
        {u"<link href=s.css>", u""},
        {u"<a href=1><a href=2>", u"1\r\n2\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extracthrefs(u(c.html)), u(c.list)) << u(c.html).toStdString();
}

TEST(DeleteTags, Cases)
{
    struct Case {
        const char16_t* html;
        const char16_t* name;
        const char16_t* out;
    } cases[] = {
        {u"x<b>y</b>z<br>", u"b", u"xyz<br>"},
        {u"<a href=x>see p > q</a>", u"p", u"<a href=x>see p > q</a>"},
        {u"<P>a</p><p class=\"x\">b", u"p", u"ab"},
        {u"<div title=\"p\">a</div>", u"p", u"<div title=\"p\">a</div>"},
        {u"a < b <i>c</i>", u"i", u"a < b c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deletetags(u(c.html), u(c.name)), u(c.out)) << u(c.html).toStdString();
}

TEST(LineBreaksToHtml, Options)
{
    struct Case {
        const char16_t* text;
        // The tag <p>, in either letter case, is special: it wraps the lines in pairs instead of
        // standing between them, and a text without a break stays unwrapped. Other values are put
        // in place of each break as they are.
        const char16_t* br;
        const char16_t* semi;
        // The first switch decides whether the semi text is used at all. The second removes empty
        // paragraphs, nested ones and those already in the input included, but a paragraph holding
        // one space is kept.
        bool replacesemi, dropempty;
        const char16_t* out;
    } cases[] = {
        {u"a\r\nb", u"<br>", u"", false, false, u"a<br>b"},
        {u"a\r\nb", u"<P>", u"", false, false, u"<p>a</p><p>b</p>"},
        {u"a", u"<p>", u"", false, false, u"a"},
        {u"a\r\nb", u"", u"", false, false, u"ab"},
        {u"a\r\n\r\nb", u"", u"", false, false, u"ab"},
        {u"a\r\n\r\nb", u"<p>", u"", false, true, u"<p>a</p><p>b</p>"},
        {u"a\r\n\r\nb", u"<p>", u"", false, false, u"<p>a</p><p></p><p>b</p>"},
        {u"  a;b \n c\r", u"<br>", u",", true, false, u"a,b<br>c"},
        {u"a;b", u"<br>", u",", false, false, u"a;b"},
        {u"a\n\n\nb", u"<br />", u"", false, false, u"a<br /><br /><br />b"},
        {u"x<P></P>y", u"<br>", u"", false, true, u"xy"},
        {u"<p><p></p></p>z", u"<br>", u"", false, true, u"z"},
        {u"a\r\n \r\nb", u"<p>", u"", false, true, u"<p>a</p><p> </p><p>b</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linebreakstohtml(u(c.text), u(c.br), u(c.semi), c.replacesemi, c.dropempty),
                  u(c.out))
            << u(c.text).toStdString() << " / " << u(c.br).toStdString();
}

TEST(LineBreaksToBr, TrimsThenBreaks)
{
    // The break at the end is trimmed away, and CRLF counts as one break, so the blank line gives
    // two <br>, not four.
    EXPECT_EQ(linebreakstobr(u(u"  a  \r\n\r\nb\r\n")), u(u"a<br><br>b"));
    EXPECT_EQ(linebreakstobr(u(u"a\rb\nc")), u(u"a<br>b<br>c"));
    EXPECT_EQ(linebreakstobr(QString()), QString());
}

TEST(CutToSentenceEnd, Cases)
{
    struct Case {
        const char16_t* text;
        // The search for a stop begins at this position, itself included: in "One. Two. Three" 3
        // is the first stop, while 5 moves on to the one at 8. A stop followed by a letter does
        // not count, so "A.b. c" is cut after "b.". With no stop found, or a start past the end,
        // the text comes back whole.
        int start;
        const char16_t* out;
    } cases[] = {
        {u"One. Two. Three", 3, u"One."}, {u"One. Two. Three", 5, u"One. Two."},
        {u"No stop", 1, u"No stop"},      {u"End.", 1, u"End."},
        {u"A.\r\nB", 1, u"A."},           {u"A.<br>B", 0, u"A."},
        {u"A.b. c", 1, u"A.b."},          {u"One. Two", 99, u"One. Two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cuttosentenceend(u(c.text), c.start), u(c.out))
            << u(c.text).toStdString() << c.start;
}
