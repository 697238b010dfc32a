// Every HTML routine on large, broken pages: they must return, and keep what they promise about
// the shape of their result. Real pages from the shared test data join when present.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/html/html_page_analysis.h"
#include "text/html/html_rewriting.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <thread>
#include <vector>

using namespace hv;

namespace {

// A page of about `size` characters drawn from the given pieces by a fixed pseudo-random walk.
QString soup(qsizetype size, const QStringList& pieces, uint32_t seed)
{
    QString s;
    // The loop stops only after the size is reached, so the page may run over by part of the last
    // piece; the spare room covers short pieces.
    s.reserve(size + 64);
    uint32_t x = seed;
    while (s.size() < size) {
        // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same page on
        // every platform and a failure can be repeated.
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the choice. For the stray brackets (seed 2, six pieces) x is first 1017233273, x
        // >> 8 is 3973567, and the remainder by 6 is 1: the second piece. The list must not be
        // empty, and some piece must have characters, or the loop cannot end.
        s += pieces[qsizetype((x >> 8) % uint32_t(pieces.size()))];
    }
    return s;
}

// Gives a page and a name for failure messages. Each index has its own seed, so changing one page
// leaves the others as they were.
std::pair<const char*, QString> hostilepage(int index)
{
    // Built from a character, since a zero inside a plain literal would end the string and leave
    // an empty piece.
    const QString nul(QChar(0));
    const QStringList broken = {
        "<div class=\"post\">",
        "</div>",
        "<div>",
        "<img src=a.jpg>",
        "<img src=\"\">",
        "<IMG SRC='x\\y.png' data-src=z>",
        "<a href=/x>",
        "<a href=\"\">",
        "</a>",
        "text ",
        "Текст статьи ",
        "&amp;",
        "&nbsp;",
        "&lt;b&gt;",
        "<script>",
        "</script>",
        "\"<script",
        "<style>",
        "</style>",
        "<",
        ">",
        "<!--",
        "-->",
        nul,
        "\r\n",
        "\n",
        "\r",
        "<p></p>",
        "<td>",
        "</td>",
        "<table>",
        "</table>",
        "<title>",
        "</title>",
        "<h1>",
        "</h2>",
        "<h2>",
        "<br>",
        "<li>",
        "{cbr}",
        "<input>",
        "<option>",
        "<body>",
        "</body>",
        "'",
        "\"",
        "  ",
        "\t",
        ";",
        ". ",
        "<!--noindex-->",
        "file:///tmp/x.jpg",
        "<img src=file:///no/such.jpg>",
        "<img src=../../etc/passwd>",
        "<p\nclass=a   id=b>",
    };
    switch (index) {
    case 0:
        return {"broken markup", soup(250000, broken, 1)};
    case 1:
        return {"stray brackets", soup(150000, {"<", "<", "x", " ", "<<", ">"}, 2)};
    case 2:
        return {"quoted script openings",
                soup(150000, {"\"<script", "x", "<SCRIPT", "</scrip"}, 3)};
    case 3:
        return {"unclosed style openings", soup(150000, {"<style", "x", " ", "</styl"}, 4)};
    case 4:
        // None of these pieces has a closing bracket, so a search for the end of a tag runs on
        // from one opening to the next. Their lengths are 1187, 1301 and 1109 characters, on both
        // sides of the limit.
        return {"open tags near the scan limit",
                soup(150000,
                     {"<" + QString(1186, u'a'), "<" + QString(1300, u'b'),
                      "<img src=" + QString(1100, u'c')},
                     5)};
    case 5:
        return {"deep divs",
                soup(150000,
                     {"<div>", "<div><img src=p.jpg></div>", "x", "<div id=a>", "</div>", "<a "},
                     6)};
    case 6:
        return {"empty paragraphs", soup(150000, {"<p>", "</p>", "<P></P>", "\r\n"}, 7)};
    default:
        // No piece contains "-->", so the comment stays open to the end of the page.
        return {"unclosed comment",
                "<html><body><!-- " + soup(150000, {"a", "<", "b", "<div>"}, 8)};
    }
}

QString readpage(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string, which RealPages treats as a page that is
    // not there.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Calls without an expectation are there only to show that the routine returns on this page. The
// others check a property that holds for any input, since no exact result is known for these
// pages.
void runeveryroutine(const QString& page, const test::TempDir& dir)
{
    const QString doc = dir.file(QStringLiteral("docs/page.html"));

    EXPECT_LE(deletescriptblocks(page).size(), page.size());
    EXPECT_LE(deletestyleblocks(page).size(), page.size());
    // Two runs: all four switches off, then all on.
    for (const char* flags : {"", "ktjd"}) {
        const QString f = QString::fromLatin1(flags);
        const QString text = htmltotext(page, QStringLiteral("img\r\np\r\na"), f.contains(u'k'),
                                        f.contains(u'j'), f.contains(u't'), f.contains(u'd'));
        // The broken page has "{cbr}" among its own pieces, so the string must be gone even when
        // it came in with the page.
        EXPECT_FALSE(text.contains(QStringLiteral("{cbr}"), Qt::CaseInsensitive));
    }
    htmltotext(page, HtmlToTextOptions{QStringLiteral("img"), true, true, true, true});
    getpagetitle(page);
    const QString article = detectarticletext(page, QStringLiteral(" class=\"post\""), true);
    EXPECT_LE(article.size(), page.size());
    detectarticletext(page, QString(), false);
    dropleadingheading(page);
    // The mask {i} is as long as div, so positions in the masked page still fit the original.
    EXPECT_EQ(protectimageblocks(page).size(), page.size());
    findsampleblock(page, QStringLiteral("id=a"));
    for (const char* n : {"div", "td", "table"}) bestblockoftag(page, QString::fromLatin1(n));

    DocumentValues run;
    const QString srcs = getimgsrcs(page, &run);
    EXPECT_TRUE(srcs.isEmpty() || srcs.endsWith(CRLF));
    extracthrefs(page);
    EXPECT_LE(deletetags(page, QStringLiteral("div")).size(), page.size());
    // Removing an empty paragraph can bring an outer pair together, as in "<p><p></p></p>", so one
    // pass over the text would not be enough for this.
    EXPECT_FALSE(linebreakstohtml(page, QStringLiteral("<p>"), QStringLiteral(","), true, true)
                     .contains(QStringLiteral("<p></p>"), Qt::CaseInsensitive));
    linebreakstohtml(page, QString(), QString(), false, false);
    linebreakstobr(page);
    cuttosentenceend(page, 100);

    rebaseimgsrcs(page, QStringLiteral("/img/"), true);
    rebaseimgsrcs(page, QStringLiteral("/img/"), false);
    // EveryRoutineReturns looks into this "out" folder afterwards, so both must use the same name.
    copylocalimages(page, dir.file(QStringLiteral("out")), doc);
    listlocalimages(page, {});
    deletemissingimgtags(page, doc);
    simplifyimgtags(page);
    collapsetagwhitespace(page);
    addtagattribute(page, QStringLiteral("div"), QStringLiteral("x=1"));
    wrapparagraphs(page);
    remaphrefs(page, QStringLiteral("/x|/y\r\n|z"), QStringLiteral("|"));
    inserttextattag(page, QStringLiteral("img"), QStringLiteral("<!--more-->"), 1000, true);
}

} // namespace

class HostilePage : public ::testing::TestWithParam<int> {};

TEST_P(HostilePage, EveryRoutineReturns)
{
    const auto [name, page] = hostilepage(GetParam());
    SCOPED_TRACE(name);
    test::TempDir dir;
    // The folder is made first, so that a missing folder cannot be the reason why nothing was
    // copied.
    QDir().mkpath(dir.file(QStringLiteral("out")));
    runeveryroutine(page, dir);
    // Nothing reached the export folder: the one existing file the pages name is no picture
    // and lies outside the document's folder.
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("out"))).isEmpty());
}

// The upper bound is left out: the indices are 0 to 7, and 7 reaches the default branch of
// hostilepage. A further page needs its own case and a larger bound.
INSTANTIATE_TEST_SUITE_P(HtmlRobustness, HostilePage, ::testing::Range(0, 8));

TEST(HtmlRobustness, RealPages)
{
    const QString folder = test::testdata(QStringLiteral("pages"));
    HV_REQUIRE_TESTDATA(folder);
    test::TempDir dir;
    int seen = 0;
    for (const char* name : {"qq", "mozilla-1"}) {
        const QString page = readpage(folder + "/" + name + "/source.html");
        // One page may be absent, but the count after the loop makes the test fail if none could
        // be read.
        if (page.isEmpty()) continue;
        SCOPED_TRACE(name);
        ++seen;
        runeveryroutine(page, dir);
        EXPECT_FALSE(getpagetitle(page).isEmpty());
        EXPECT_FALSE(getimgsrcs(page).isEmpty() && extracthrefs(page).isEmpty());
    }
    EXPECT_GT(seen, 0);
}

TEST(HtmlRobustness, WorkersShareNothing)
{
    // Workers of a run convert their own pages at the same time; each must get what it would
    // get alone, and its picture flag speaks of its own page only.
    QStringList pages;
    // Pages 1 and 3 end with an empty src, the only thing here that sets the picture flag; pages 0
    // and 2 must leave it unset. A flag shared between threads would therefore show up as a wrong
    // value.
    for (int k = 0; k < 4; ++k)
        pages.append(soup(20000,
                          {"<div class=x>", "</div>", "<img src=a.jpg>", "text &amp; more ", "<br>",
                           "<li>", "<b>"},
                          10 + k) +
                     (k % 2 ? QStringLiteral("<img src=\"\">") : QString()));
    struct Result {
        QString text, srcs;
        bool dropped = false;
    };
    // Pages are only read here, and the DocumentValues is local to the call, so the threads have
    // nothing in common to write to.
    auto work = [&](int k) {
        Result r;
        DocumentValues run;
        r.text = htmltotext(pages[k], QStringLiteral("b"), true, false, true, true);
        r.srcs = getimgsrcs(pages[k], &run);
        r.dropped = run.image_dropped;
        return r;
    };
    // One list grows by push_back, while the other has its full size from the start: each thread
    // writes to its own element, and no growth can move the elements meanwhile.
    std::vector<Result> alone, together(pages.size());
    for (int k = 0; k < pages.size(); ++k) alone.push_back(work(k));
    // These checks stand before the threads start, because a failing ASSERT returns at once, and
    // destroying a thread that was not joined ends the program.
    ASSERT_FALSE(alone[0].dropped);
    ASSERT_TRUE(alone[1].dropped);
    std::vector<std::thread> threads;
    for (int k = 0; k < pages.size(); ++k)
        threads.emplace_back([&, k] {
            // Repeating the work makes it more likely that the threads overlap; the last round is
            // the one compared.
            for (int round = 0; round < 3; ++round) together[k] = work(k);
        });
    // All threads must be finished before their results are read below.
    for (auto& t : threads) t.join();
    for (int k = 0; k < pages.size(); ++k) {
        EXPECT_EQ(together[k].text, alone[k].text);
        EXPECT_EQ(together[k].srcs, alone[k].srcs);
        EXPECT_EQ(together[k].dropped, alone[k].dropped);
    }
}
