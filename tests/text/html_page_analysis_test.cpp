#include "support/test_support.h"
#include "text/html/html_page_analysis.h"

using namespace hv;

namespace {

using hv::test::u;
QString rep(char c, qsizetype n)
{
    return QString(n, QLatin1Char(c));
}

// A stretch with `score` characters of running text and enough markup after it that its length
// passes the density test by itself.
QString running(char c, qsizetype score)
{
    return rep(c, score) + "<span " + rep('y', 240) + ">";
}

// An outermost div whose one scored segment is `segment`.
QString divblock(const QString& segment)
{
    return "<div>" + segment + "<div></div></div>";
}

} // namespace

TEST(PageTitle, TitleThenH1ThenEarlyH2)
{
    struct Case {
        QString html, title;
    } cases[] = {
        {u(u"<title>Shop | Home</title>"), u(u"Shop ")},
        {u(u"<TITLE>Big Sale</TITLE>"), u(u"Big Sale")},
        {u(u"<title>A</title><h1>News</h1>"), u(u"News")},
        {u(u"<title>a &amp; b</title>"), u(u"a &amp; b")},
        {u(u"<title lang=ru>Но<b>вости</b></title>"), u(u"Но<b>вости</b>")},
        {u(u"<title>No end<h1 class=x>Head | line</h1>"), u(u"Head | line")},
        {u(u"<title></title><h1>X</h1>"), QString()},
        {u(u"<h1>ab</H1>"), u(u"ab")},
        // The h2 must start below half the length: 101 characters, position 50 qualifies.
        {rep('x', 49) + "<h2>Ab</h2>" + rep('x', 41), u(u"Ab")},
        {rep('x', 50) + "<h2>Ab</h2>" + rep('x', 40), QString()},
        // Only the last h2 of the first half is tried.
        {u(u"<h2>Good</h2><h2>x</h2>") + rep('z', 100), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(getpagetitle(c.html), c.title) << c.html.toStdString();
}

TEST(ArticleBlock, DensityTestAtItsBounds)
{
    struct Case {
        QString segment;
        bool passes;
    } cases[] = {
        {rep('x', 231), true},
        {rep('x', 230), false},
        // Shorter than the texts counted in it: no link, no field, still far too short.
        {rep('x', 2), false},
        {rep('x', 1), false},
        {"<a >" + rep('x', 461 - 4), true}, // one link: more than 460 characters
        {"<a >" + rep('x', 460 - 4), false},
        {"<input>" + rep('x', 300), true},
        {"<input><input>" + rep('x', 300), false},
        {"<INPUT><option>" + rep('x', 300), false},
    };
    for (const Case& c : cases) {
        const auto block = bestblockoftag(divblock(c.segment), u(u"div"));
        EXPECT_EQ(block.has_value(), c.passes) << c.segment.size();
        if (block) EXPECT_EQ(block->text, c.segment);
    }
}

TEST(ArticleBlock, ScoresRunningTextOnly)
{
    const QString seg = "ab<b>cd</b>" + rep('x', 240);
    const QString page = "pre<div>" + seg + "<div>next</div></div>post";
    const auto block = bestblockoftag(page, u(u"div"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->score, 244);
    EXPECT_EQ(block->text, seg);
    EXPECT_EQ(block->start, 9);
    // A td segment that holds a table never counts.
    EXPECT_FALSE(bestblockoftag("<td>" + rep('x', 300) + "<table></table></td>", u(u"td")));
    // Of two equal blocks the first wins.
    const auto first = bestblockoftag(divblock(rep('a', 300)) + divblock(rep('b', 300)), u(u"div"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->text.startsWith(u'a'));
}

TEST(ArticleDetection, ChoiceBetweenDivTdAndTable)
{
    struct Case {
        qsizetype div, td, table; // 0: no such block
        char chosen;              // the letter of the chosen block's text, 0 for none
    } cases[] = {
        {100, 171, 0, 't'}, {100, 169, 0, 'd'}, {0, 0, 0, 0},
        {100, 0, 201, 'b'}, {100, 0, 200, 'd'},
    };
    for (const Case& c : cases) {
        QString page = "<body>";
        if (c.div) page += divblock(running('d', c.div));
        if (c.td) page += "<table><tr><td>" + running('t', c.td) + "</td></tr></table>";
        if (c.table) page += "<table>" + running('b', c.table) + "</table>";
        page += "</body>";
        const QString article = detectarticletext(page, QString(), false);
        if (!c.chosen) {
            EXPECT_EQ(article, QString());
            continue;
        }
        EXPECT_TRUE(article.startsWith(rep(c.chosen, 3))) << c.div << "/" << c.td << "/" << c.table;
    }
}

TEST(ArticleDetection, OnlyTheBodyScriptsAndHeadingsLeftOut)
{
    const QString page = divblock(rep('h', 900)) + "<body><script>" + rep('s', 900) + "</script>" +
                         divblock("<h1>Title</h1>" + rep('a', 300) + "<index>i</index>") +
                         "</body>";
    EXPECT_EQ(detectarticletext(page, QString(), false), rep('a', 300) + "i");
}

TEST(ArticleDetection, MarkedDivByAttributes)
{
    const QString page =
        u(u"<div class=\"post\"><h2>T</h2><div>in</div>text</div>after") + divblock(rep('z', 500));
    EXPECT_EQ(detectarticletext(page, u(u"\r\n class=\"post\""), true), u(u"<div>in</div>text"));
    // Off, or a line found only in a span tag: the scoring path runs.
    EXPECT_EQ(detectarticletext(page, u(u" class=\"post\""), false), rep('z', 500));
    const QString spanonly = u(u"<span id=\"main\">x</span>") + divblock(rep('z', 500));
    EXPECT_EQ(findsampleblock(spanonly, u(u" id=\"main\"")), QString());
    EXPECT_EQ(detectarticletext(spanonly, u(u" id=\"main\""), true), rep('z', 500));
}

TEST(ArticleDetection, FindSampleBlockCases)
{
    struct Case {
        const char16_t* html;
        const char16_t* lines;
        const char16_t* out;
    } cases[] = {
        {u"<div id=a><div>x</div>y</div>z", u"id=a", u"<div>x</div>y"},
        {u"<div ID=a>x</div>", u"id=a", u""}, // letter case counts
        {u"<div id=a>x", u"id=a", u""},       // no end
        {u"<p id=b><div id=c>q</div>", u"id=b\r\nid=c", u"q"},
        {u"<div id=a>x</div>", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findsampleblock(u(c.html), u(c.lines)), u(c.out)) << u(c.html).toStdString();
}

TEST(ArticleDetection, LeadingHeadingEndsBefore787)
{
    EXPECT_EQ(dropleadingheading(rep('x', 780) + "</h1>rest"), u(u"rest")); // ">" at 785
    const QString kept = rep('x', 781) + "</h1>rest";                       // ">" at 786
    EXPECT_EQ(dropleadingheading(kept), kept);
    EXPECT_EQ(dropleadingheading(u(u"<h2>a</H2 >b<h1>c</h1>d")), u(u"b<h1>c</h1>d"));
    EXPECT_EQ(dropleadingheading(u(u"no heading")), u(u"no heading"));
}

TEST(ArticleDetection, ImageDivsAreMasked)
{
    struct Case {
        QString html;
        bool masked;
    } cases[] = {
        {"<div class=pic><img src=p.jpg>" + rep('x', 449 - 15) + "</div>", true},
        {"<div class=pic><img src=p.jpg>" + rep('x', 450 - 15) + "</div>", false},
        {"<div>flash player" + rep('x', 316 - 12) + "</div>", true},
        {"<div>flash player" + rep('x', 317 - 12) + "</div>", false},
        {u(u"<div><div>a</div><img src=x></div>"), false},
        {u(u"<DIV><img></DIV>"), false},
    };
    for (const Case& c : cases) {
        const QString out = protectimageblocks(c.html);
        EXPECT_EQ(out.size(), c.html.size());
        EXPECT_EQ(out.startsWith(u(u"<{i}")), c.masked) << c.html.left(40).toStdString();
    }
    EXPECT_EQ(protectimageblocks(u(u"<Div title=divx><img src=a></DIV>")),
              u(u"<{i} title={i}x><img src=a></{i}>"));

    // A picture div inside the article stays part of it and comes back as a div.
    const QString page = "<div>" + rep('a', 300) + "<div><img src=p.jpg></div>" + rep('b', 300) +
                         "<div></div></div>";
    EXPECT_EQ(detectarticletext(page, QString(), false),
              rep('a', 300) + "<div><img src=p.jpg></div>" + rep('b', 300));
}
