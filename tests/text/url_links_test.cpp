/*
 * Checks how references found in a page become full addresses, and the text rules used around link
 * lists: local paths, entry addresses, masks and the removal of query parameters. Images, page
 * links and downloads each have their own resolver, and the same reference can give a different
 * answer in each: "../" is folded for images and page links but kept for downloads. Most expected
 * values are built from one sample page. Two of the resolvers are also run against RFC 3986 rows,
 * limited to those where their rules agree with it.
 */
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/url/url_links.h"

#include <QFile>

using namespace hv;

namespace {
using hv::test::u;
const QString S = QStringLiteral("http://site.example");
const QString H = QStringLiteral("site.example");
// Two folders deep, so "../" lands in "/a/", "../../" at the site root, and a third "../" has
// nothing left to climb.
const QString page = S + QStringLiteral("/a/b/page.html");
} // namespace

TEST(MakeImageUrlsAbsolute, AutomaticModePairsEachAddressWithItsReference)
{
    const QStringList refs = {u(u"img/1.jpg"),      u(u"/img/2.png"),
                              u(u"../3.gif"),       u(u"../../4.jpg"),
                              u(u"./5.jpg"),        u(u"img/1.jpg"),
                              u(u"mailto:x"),       u(u"img/6.jpg?v=2"),
                              u(u"img/7.php?id=3"), u(u"www.") + H + u(u"/8.jpg"),
                              u(u"img/10.JPEG")};
    const ImageUrls r = makeimageurlsabsolute(refs, page, u(u"http://"), true, false);
    // "./5.jpg" resolves against the site root, not against "/a/b/". The "?v=2" after an image
    // name is cut from the address.
    EXPECT_EQ(r.urls, (QStringList{S + u(u"/a/b/img/1.jpg"), S + u(u"/img/2.png"),
                                   S + u(u"/a/3.gif"), S + u(u"/4.jpg"), S + u(u"/5.jpg"),
                                   S + u(u"/a/b/img/6.jpg"), S + u(u"/a/b/img/10.JPEG")}));
    // The sources keep the text as it stood in the page, query included, so the same index in both
    // lists speaks of the same reference.
    EXPECT_EQ(r.sources,
              (QStringList{u(u"img/1.jpg"), u(u"/img/2.png"), u(u"../3.gif"), u(u"../../4.jpg"),
                           u(u"./5.jpg"), u(u"img/6.jpg?v=2"), u(u"img/10.JPEG")}));
    EXPECT_TRUE(r.dropped);
    ASSERT_EQ(r.urls.size(), r.sources.size());

    const ImageUrls fixed = makeimageurlsabsolute(refs, page, S + u(u"/"), false, false);
    // With the automatic mode off, the given prefix is put in front as it is. No slashes are
    // merged, hence the "//" in the next line.
    EXPECT_EQ(fixed.urls.value(0), S + u(u"/img/1.jpg"));
    EXPECT_EQ(fixed.urls.value(1), S + u(u"//img/2.png"));
}

TEST(MakeImageUrlsAbsolute, Cases)
{
    struct Case {
        QStringList refs;
        // Lets php addresses through, and they keep their query, unlike "img/6.jpg?v=2" above.
        bool php;
        QStringList urls;
        // Set for "p.txt", but not for repeats, an empty reference or a host without a scheme,
        // although those add no address either.
        bool dropped;
    } cases[] = {
        {{u(u"img/7.php?id=3")}, true, {S + u(u"/a/b/img/7.php?id=3")}, false},
        {{u(u"x.jpg"), u(u"x.jpg"), u(u"x.jpg")}, false, {S + u(u"/a/b/x.jpg")}, false},
        {{u(u"HTTP://other.example/p.jpg")},
         false,
         {S + u(u"/a/b/HTTP://other.example/p.jpg")},
         false},
        {{u(u"../../../11.jpg")}, false, {S + u(u"/../11.jpg")}, false},
        {{u(u"https://cdn.example/z.gif"), u(u"")},
         false,
         {u(u"https://cdn.example/z.gif")},
         false},
        // A reference naming a host without a scheme stays as it is and is left out.
        {{u(u"cdn.ru/p.jpg")}, false, {}, false},
        {{u(u"p.txt")}, false, {}, true},
    };
    for (const Case& c : cases) {
        const ImageUrls r = makeimageurlsabsolute(c.refs, page, QString(), true, c.php);
        EXPECT_EQ(r.urls, c.urls) << ::testing::PrintToString(c.refs);
        EXPECT_EQ(r.dropped, c.dropped) << ::testing::PrintToString(c.refs);
    }
}

TEST(ExtractPageLinks, Cases)
{
    struct Case {
        // With an empty prefix the page address is the base. A given prefix takes the place of the
        // page's site and folder, and exactly one slash joins it to "a.html" as well as to
        // "/b.html".
        QString page, prefix, ref;
        QStringList out;
    } cases[] = {
        {page, {}, u(u"a.html"), {S + u(u"/a/b/a.html")}},
        {page, {}, u(u"/b/c.html"), {S + u(u"/b/c.html")}},
        {page, {}, u(u"../d.html"), {H + u(u"/a/d.html")}},
        {page, {}, u(u"../../../e.html"), {H + u(u"/e.html")}},
        {page, {}, u(u"#top"), {}},
        {page, {}, u(u"f/g"), {S + u(u"/a/b/f/g")}},
        {page, {}, u(u"other.example/x"), {u(u"other.example/x")}},
        {page, {}, S + u(u"/a/#x"), {S + u(u"/a/")}},
        {page, {}, u(u"mailto:m"), {}},
        {page, {}, u(u"javascript:void(0)"), {}},
        {page, {}, u(u"./h.html"), {S + u(u"/h.html")}},
        {page, {}, u(u"q.php?x=1&amp;y=2"), {S + u(u"/a/b/q.php?x=1&y=2")}},
        {page, {}, u(u"http://"), {}},
        {u(u"https://") + H + u(u"/a/b/page.html"),
         {},
         u(u"../d.html"),
         {u(u"https://") + H + u(u"/a/d.html")}},
        {u(u"http:\\\\") + H + u(u"\\a\\p.html"), {}, u(u"x.html"), {S + u(u"/a/x.html")}},
        {page, u(u"http://p.example"), u(u"a.html"), {u(u"http://p.example/a.html")}},
        {page, u(u"http://p.example"), u(u"/b.html"), {u(u"http://p.example/b.html")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractpagelinks({c.ref}, c.page, c.prefix), c.out) << c.ref.toStdString();

    // Repeats are judged after the fragment is cut: "a.html#1" and "a.html#2" both become "a.html"
    // and count once.
    EXPECT_EQ(extractpagelinks({u(u"a.html#1"), u(u"a.html#2"), u(u"b.html")}, page, {}),
              (QStringList{S + u(u"/a/b/a.html"), S + u(u"/a/b/b.html")}));
}

TEST(ResolveDownloadUrl, Cases)
{
    struct Case {
        QString page, ref, out;
    } cases[] = {
        {page, u(u"files/x.zip"), S + u(u"/a/b/files/x.zip")},
        {page, u(u"../x.zip"), S + u(u"/a/b/../x.zip")},
        {page, u(u"get.php?f=x.ru"), u(u"get.php?f=x.ru")},
        {page, u(u"get.php?f=x.RU"), u(u"get.php?f=x.RU")},
        {page, u(u"files\\y.zip?a=1&amp;b=2"), S + u(u"/a/b/files/y.zip?a=1&b=2")},
        {u(u"HTTP://WWW.") + H + u(u"/a/p.html"), u(u"/x.zip"),
         u(u"http://www.") + H + u(u"/x.zip")},
        {S, u(u"f.zip"), S + u(u"/f.zip")},
        {page, u(u"HTTPS://cdn.example/f.zip"), u(u"HTTPS://cdn.example/f.zip")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvedownloadurl(c.ref, c.page), c.out) << c.ref.toStdString();
}

// RFC 3986 resolution rows whose answer the two resolvers share (they cut no dot segments and
// do not resolve "../" as RFC 3986 does, so only these rows apply).
TEST(AbsoluteLinks, AgreeWithRfc3986WhereTheirRulesDo)
{
    const QString path = test::testdata(QStringLiteral("rfc3986-resolve.tsv"));
    HV_REQUIRE_TESTDATA(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList pagelinkrows = {u(u"g"), u(u"g/"), u(u"/g"), u(u"g?y"), u(u";x"), u(u"g;x")};
    // Rows with a fragment appear only here, because extractpagelinks cuts "#s" and the RFC answer
    // keeps it.
    const QStringList downloadrows =
        pagelinkrows + QStringList{u(u"g#s"),      u(u"g?y#s"),   u(u"g;x?y#s"), u(u"g."),
                                   u(u".g"),       u(u"g.."),     u(u"..g"),     u(u"g?y/./x"),
                                   u(u"g?y/../x"), u(u"g#s/./x"), u(u"g#s/../x")};
    int checked = 0;
    for (const QString& line : splitlines(QString::fromUtf8(f.readAll())).mid(1)) {
        const QStringList c = line.split(u'\t');
        // Passes over short lines, such as an empty one at the end of the file, before c[2] is
        // read.
        if (c.size() < 3) continue;
        if (pagelinkrows.contains(c[1])) {
            EXPECT_EQ(extractpagelinks({c[1]}, c[0], {}), QStringList{c[2]}) << c[1].toStdString();
            ++checked;
        }
        // Not an "else": the page link rows are also download rows and count twice.
        if (downloadrows.contains(c[1])) {
            EXPECT_EQ(resolvedownloadurl(c[1], c[0]), c[2]) << c[1].toStdString();
            ++checked;
        }
    }
    // 6 + 17 = 23 checks. A listed row that the table lacks would otherwise be skipped in silence.
    EXPECT_EQ(checked, pagelinkrows.size() + downloadrows.size());
}

TEST(LinkListEntries, LocalPathsAndEntryAddresses)
{
    // A drive letter with either slash or a leading "/" makes a path absolute; a "\\server" path
    // does not.
    struct Case {
        QString text;
        bool absolute;
    } paths[] = {
        {u(u"C:\\x.html"), true}, {u(u"c:/x.html"), true},      {u(u"/home/u/x.html"), true},
        {S + u(u"/x"), false},    {u(u"\\\\server\\x"), false}, {u(u""), false},
    };
    for (const Case& c : paths)
        EXPECT_EQ(isabsolutepath(c.text), c.absolute) << c.text.toStdString();

    EXPECT_EQ(getentryurl(S + u(u"/x[PARAM]:red")), S + u(u"/x"));
    // The cut is at the first "[PARAM]", so later parameters go with it. The marker is matched by
    // case.
    EXPECT_EQ(getentryurl(S + u(u"/x[PARAM]:a[PARAM]:b")), S + u(u"/x"));
    EXPECT_EQ(getentryurl(S + u(u"/x[param]:red")), S + u(u"/x[param]:red"));
    EXPECT_EQ(getentryurl(u(u"[PARAM]:red")), u(u""));
}

TEST(MatchMask, Cases)
{
    // The pieces between the stars must occur in order, anywhere in the text, without sharing
    // characters: in "abc" the piece "ab" uses up the "b", so "ab*bc" finds no "bc", while "abbc"
    // has one for each. A mask with no piece at all, such as "*" or "", matches nothing.
    struct Case {
        QString text, mask;
        bool match;
    } cases[] = {
        {u(u"a/news/b"), u(u"news"), true}, {u(u"a/news/b"), u(u"*news*"), true},
        {u(u"abc"), u(u"a*c"), true},       {u(u"cba"), u(u"a*c"), false},
        {u(u"abc"), u(u"*"), false},        {u(u"abc"), u(u""), false},
        {u(u"a/NEWS"), u(u"news"), false},  {u(u"xaybzc"), u(u"a*b*c"), true},
        {u(u"abc"), u(u"ab*bc"), false},    {u(u"abbc"), u(u"ab*bc"), true},
        {u(u"xab"), u(u"a*b*"), true},      {u(u"xa"), u(u"a*b*"), false},
        {u(u"ab"), u(u"a**b"), true},       {u(u"abc"), u(u"**"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchmask(c.text, c.mask), c.match)
            << c.text.toStdString() << " / " << c.mask.toStdString();
}

TEST(DeleteUrlParams, Cases)
{
    struct Case {
        // The names come one per line, trimmed, with blank lines ignored, and "&sid=" means the
        // same as "sid". One name removes one parameter, so "sid=3" survives after "sid=2" is
        // gone. The "?" goes too when nothing is left behind it.
        QString address, names, out;
    } cases[] = {
        {S + u(u"/p?sid=1&x=2"), u(u"sid"), S + u(u"/p?x=2")},
        {S + u(u"/p?x=2&sid=1"), u(u"sid"), S + u(u"/p?x=2")},
        {S + u(u"/p?sid=1"), u(u"sid"), S + u(u"/p")},
        {S + u(u"/p?x=1&amp;sid=2&y=3"), u(u"sid"), S + u(u"/p?x=1&y=3")},
        {S + u(u"/p?x=1&AMP;sid=2"), u(u"sid"), S + u(u"/p?x=1")},
        {S + u(u"/p?x=1&sid=2&y=3"), u(u"&sid="), S + u(u"/p?x=1&y=3")},
        {S + u(u"/p?sid=1&"), u(u"sid"), S + u(u"/p")},
        {S + u(u"/p?SID=1&x=2"), u(u"sid"), S + u(u"/p?SID=1&x=2")},
        {S + u(u"/p?sid=1&x=2&y=3"), u(u"  sid \r\n\r\n y\r\n"), S + u(u"/p?x=2")},
        {S + u(u"/p?a=1&sid=2&sid=3"), u(u"sid"), S + u(u"/p?a=1&sid=3")},
        {S + u(u"/p?x=1"), u(u""), S + u(u"/p?x=1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deleteurlparams(c.address, c.names), c.out) << c.address.toStdString();
}
