// The link filters and the link extraction of the browser: anchors taken from HTML, resolved
// against the page, and corrected or rejected by the filter window's settings.

#include "links/link_filters.h"
#include "project/settings_store.h"
#include "support/test_support.h"

#include <functional>

using namespace hv::links;

namespace {

// Builds the expected text in the form gethrefsfromtext returns: each link is followed by CR LF,
// the last one too, and no links give an empty string.
QString lines(std::initializer_list<const char*> items)
{
    QString text;
    for (const char* item : items) text += QString::fromUtf8(item) + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST(GetHrefsFromText, ResolvesAndKeepsOnlyTheSite)
{
    // Each case is one HTML text and the address of the page it came from. The address decides how
    // relative links are completed and which host counts as the site.
    struct Case {
        const char* name;
        const char* html;
        const char* page;
        QString expected;
    };
    const Case cases[] = {
        {"single-quoted root link, upper-case tag", "<p><A HREF='/x.html'>x</A></p>",
         "http://www.a.test/dir/p.html", lines({"http://www.a.test/x.html"})},
        {"bare value ends at the blank", "<a href=page.html title=x>p</a>",
         "http://a.test/dir/p.html", lines({"http://a.test/dir/page.html"})},
        {"double-quoted value keeps its blank", "<a href=\"a b.html\">x</a>",
         "http://a.test/dir/p.html", lines({"http://a.test/dir/a b.html"})},
        {"the same value unquoted stops at the blank", "<a href=a b.html>x</a>",
         "http://a.test/dir/p.html", lines({"http://a.test/dir/a"})},
        {"mail, script and other hosts never come out",
         "<a href=\"mailto:me@a.test\">m</a><a href=\"MAILTO:you@a.test\">M</a>"
         "<a href='javascript:go(\"a.test\")'>j</a><a href=\"http://b.test/p\">o</a>"
         "<a href=\"/ok\">k</a>",
         "http://a.test/dir/p.html", lines({"http://a.test/ok"})},
        {"a zone text marks a site, which gets http:// in front", "<a href=\"news.ru.html\">n</a>",
         "http://news.ru/p.html", lines({"http://news.ru.html"})},
        {"one level up, and the current folder",
         "<a href=\"../x.html\">u</a><a href=\"./y.html\">c</a>", "http://a.test/d/e/p.html",
         lines({"http://a.test/d/x.html", "http://a.test/y.html"})},
        {"duplicates, empty values and bare http:// dropped",
         "<a href=\"/a\">1</a><a href=\"\">2</a><a href=\"http://\">3</a><a href=\"/a\">4</a>"
         "<a href=\"http://a.test/a\">5</a>",
         "http://a.test/p.html", lines({"http://a.test/a"})},
        {"a value still open at the end of the text is not taken", "<a href=\"/x.html",
         "http://a.test/p.html", QString()},
        {"href is looked for beyond the tag", "<a name=top></a><b href=\"/late\">",
         "http://a.test/p", lines({"http://a.test/late"})},
        {"the page's [PARAM]: part is no part of its address", "<a href=\"q.html\">",
         "http://a.test/d/p.html[PARAM]:x/y", lines({"http://a.test/d/q.html"})},
    };
    // With default settings the prefix is automatic, so relative links are completed from the
    // page's own address.
    const LinkFilterSettings automatic;
    for (const Case& c : cases)
        EXPECT_EQ(gethrefsfromtext(QString::fromUtf8(c.html), QString::fromUtf8(c.page), automatic),
                  c.expected)
            << c.name;
}

TEST(GetHrefsFromText, GivenPrefixReplacesThePageBase)
{
    LinkFilterSettings s;
    s.automaticprefix = false;
    s.prefix = QStringLiteral("http://a.test/pre");
    EXPECT_EQ(gethrefsfromtext(QStringLiteral("<a href=\"/x\">1</a> <a href=\"y.html\">2</a> "),
                               QStringLiteral("http://www.a.test/d/p.html"), s),
              lines({"http://a.test/pre/x", "http://a.test/pre/y.html"}));
}

TEST(CollectAnchorLinks, LineBreaksInsideValuesAreRemovedOnlyWhenAsked)
{
    // The first value is quoted and runs across a line break; the second is bare and ends at the
    // bracket. The x at the end is needed, because the last character of the text is not read and
    // the bracket must not be it.
    const QString html = QStringLiteral("<a href=\"/a\r\nb\">x</a><a href=/c>x");
    // The links come back as written in the HTML, not yet resolved against a page, and line breaks
    // are removed by default.
    EXPECT_EQ(collectanchorlinks(html), (QStringList{"/ab", "/c"}));
    EXPECT_EQ(collectanchorlinks(html, {.removelinebreaks = false}),
              (QStringList{"/a\r\nb", "/c"}));
    // The text's last character is never looked at, so a value it would end is not taken.
    EXPECT_EQ(collectanchorlinks(QStringLiteral("<a href=/c>")), QStringList());
}

TEST(ResolvePageLinks, FollowsThePageReferences)
{
    const PageReferences r = pagereferences(QStringLiteral("https://www.a.test/d/e/p.html"));
    EXPECT_EQ(r.folder, QStringLiteral("https://www.a.test/d/e"));
    EXPECT_EQ(r.parent, QStringLiteral("https://www.a.test/d"));
    EXPECT_EQ(r.host, QStringLiteral("a.test"));
    EXPECT_EQ(r.base, QStringLiteral("https://www.a.test"));

    // A page without a path has "http:/" for its folder: a bare name becomes a host.
    QStringList links{QStringLiteral("b.html"), QStringLiteral("www.c.test/x"),
                      QStringLiteral("x.info/y"), QStringLiteral("x.net/y")};
    resolvepagelinks(links, QStringLiteral("http://a.test"), browserzones(), LinkFilterSettings{});
    EXPECT_EQ(links, (QStringList{"http://b.html", "www.c.test/x", "x.info/y", "http://x.net/y"}));

    // The link run's zones go further.
    QStringList more{QStringLiteral("x.net/y")};
    resolvepagelinks(more, QStringLiteral("http://a.test/p"), linkrunzones(), LinkFilterSettings{});
    EXPECT_EQ(more, QStringList{"x.net/y"});
}

TEST(LinkDepth, CountsTheSlashesThatOpenALevel)
{
    const struct {
        const char* link;
        int count;
    } cases[] = {
        {"http://a.test/", 0},
        {"http://a.test/b", 0},
        {"http://a.test/x/", 1},
        {"http://a.test/page.html", 1},
        {"https://www.a.test/a/b/c.html", 3},
        {"/x/y", 2},
        {"ab", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linkdepthcount(QString::fromUtf8(c.link)), c.count) << c.link;
}

TEST(PerformFilters, CorrectsOrRejectsOneLink)
{
    using Setup = std::function<void(LinkFilterSettings&)>;
    // A rejected link comes back as an empty string. That cannot be mistaken for a kept one, since
    // links under three characters are rejected anyway.
    struct Case {
        const char* name;
        Setup setup;
        const char* link;
        const char* expected; // "" when rejected
    };
    const Setup none = [](LinkFilterSettings&) {};
    // Depth 1 to 1 admits links whose linkdepthcount is 0: the root and /b pass, while /x/ and
    // /page.html count 1 and are dropped.
    const Setup depth11 = [](LinkFilterSettings& s) {
        s.depth = true;
        s.depthfrom = QStringLiteral("1");
        s.depthto = QStringLiteral("1");
    };
    // One unreadable bound discards the readable one as well: 2 to x becomes 3 to 3, not 2 to 3.
    // So x/y.html with a count of 2 passes, and y.html with a count of 1, which the typed 2 would
    // have admitted, is dropped.
    const Setup depthunreadable = [](LinkFilterSettings& s) {
        s.depth = true;
        s.depthfrom = QStringLiteral("2");
        s.depthto = QStringLiteral("x");
    };
    // An upper bound below the lower one is lifted to it, so 2 to 1 means 2 to 2, and y.html with
    // its count of 1 is kept.
    const Setup depthtobelowfrom = [](LinkFilterSettings& s) {
        s.depth = true;
        s.depthfrom = QStringLiteral("2");
        s.depthto = QStringLiteral("1");
    };
    // No mask can match when there is none, so in this mode an empty list rejects the link instead
    // of leaving it unfiltered.
    const Setup anyofnomasks = [](LinkFilterSettings& s) {
        s.masktemplate = true;
        s.matchallmasks = false;
        s.masks.clear();
    };
    // Masks are separated by CR LF. matchallmasks keeps its default here, which is the any-of
    // mode.
    const Setup anyof = [](LinkFilterSettings& s) {
        s.masktemplate = true;
        s.masks = QStringLiteral("*.html\r\n*.php");
    };
    const Setup allof = [](LinkFilterSettings& s) {
        s.masktemplate = true;
        s.matchallmasks = true;
        s.masks = QStringLiteral("a.test\r\n*.html");
    };
    // One slash is cut first and the test for a final slash sees what is left. So x// becomes x/
    // and passes, while x/ becomes x and is dropped.
    const Setup slashes = [](LinkFilterSettings& s) {
        s.cuttrailingslash = true;
        s.onlytrailingslash = true;
    };
    // The same order with the opposite test: x/ has lost its slash by the time links ending in one
    // are dropped, so it is kept in its cut form.
    const Setup cutthendrop = [](LinkFilterSettings& s) {
        s.cuttrailingslash = true;
        s.droptrailingslash = true;
    };
    const Setup dropslash = [](LinkFilterSettings& s) { s.droptrailingslash = true; };
    const Setup www = [](LinkFilterSettings& s) { s.removewww = true; };
    // Names stand one to a line. Removing page=10, the first parameter, must leave the question
    // mark for key=t, and sid=5 at the end takes its ampersand with it.
    const Setup params = [](LinkFilterSettings& s) {
        s.removeparams = true;
        s.paramnames = QStringLiteral("page\r\nsid");
    };
    // One matching line is enough to reject a link. As with the masks, a line without a star, such
    // as print=, is searched for anywhere in it.
    const Setup exclusions = [](LinkFilterSettings& s) {
        s.exclude = true;
        s.exclusions = QStringLiteral("*login*\r\nprint=");
    };
    const Setup length10 = [](LinkFilterSettings& s) {
        s.length = true;
        s.lengthfrom = QStringLiteral("10");
        s.lengthto = QStringLiteral("5");
    };
    const Setup lengthunreadable = [](LinkFilterSettings& s) {
        s.length = true;
        s.lengthfrom = QStringLiteral("");
        s.lengthto = QStringLiteral("40");
    };
    // All-of mode is chosen because any-of mode with its empty mask list would reject every link
    // by itself, which would hide the minimum length this setup is used for.
    const Setup everything = [](LinkFilterSettings& s) {
        s.masktemplate = true;
        s.matchallmasks = true;
        s.removewww = s.removeparams = s.cuttrailingslash = s.exclude = true;
    };

    const Case cases[] = {
        {"two characters, filters off", none, "ab", ""},
        {"two characters, filters on", everything, "ab", ""},
        {"three characters pass", none, "abc", "abc"},
        {"depth 1-1 keeps the root", depth11, "http://a.test/", "http://a.test/"},
        {"depth 1-1 keeps a name without a final slash", depth11, "http://a.test/b",
         "http://a.test/b"},
        {"depth 1-1 drops a folder", depth11, "http://a.test/x/", ""},
        {"depth 1-1 drops a page", depth11, "http://a.test/page.html", ""},
        {"unreadable depth means 3 to 3: subfolder kept", depthunreadable, "http://a.test/x/y.html",
         "http://a.test/x/y.html"},
        {"unreadable depth means 3 to 3: root page dropped", depthunreadable,
         "http://a.test/y.html", ""},
        {"depth up to below from counts as from", depthtobelowfrom, "http://a.test/y.html",
         "http://a.test/y.html"},
        {"any-of mode with no masks drops everything", anyofnomasks, "http://a.test/x.html", ""},
        {"any-of: one mask matching is enough", anyof, "http://a.test/x.php",
         "http://a.test/x.php"},
        {"any-of: no mask matching", anyof, "http://a.test/x.asp", ""},
        {"all-of: every mask matches", allof, "http://a.test/x.html", "http://a.test/x.html"},
        {"all-of: one mask fails", allof, "http://b.test/x.html", ""},
        {"cut and only-slash: a double slash survives", slashes, "http://a.test/x//",
         "http://a.test/x/"},
        {"cut and only-slash: a single slash does not", slashes, "http://a.test/x/", ""},
        {"cut and only-slash: no slash does not", slashes, "http://a.test/x", ""},
        {"the slash is cut before links ending in it are dropped", cutthendrop, "http://a.test/x/",
         "http://a.test/x"},
        {"links ending in a slash dropped", dropslash, "http://a.test/x/", ""},
        {"every www. in any letter case", www, "http://WWW.a.test/www.x", "http://a.test/x"},
        {"named parameters removed", params, "http://a.test/p?page=10&key=t&sid=5",
         "http://a.test/p?key=t"},
        {"exclusion mask", exclusions, "http://a.test/login.php?x", ""},
        {"exclusion text", exclusions, "http://a.test/p?print=1", ""},
        {"no exclusion matches", exclusions, "http://a.test/p", "http://a.test/p"},
        {"length: to below from means exactly from", length10, "http://a.b", "http://a.b"},
        {"length: one longer", length10, "http://a.bc", ""},
        {"unreadable length means 12 to 12", lengthunreadable, "http://a.tes", "http://a.tes"},
        {"unreadable length means 12 to 12: longer dropped", lengthunreadable, "http://a.test", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so a setup names only what it changes and nothing
        // carries over from the case before.
        LinkFilterSettings s;
        c.setup(s);
        EXPECT_EQ(performfilters(QString::fromUtf8(c.link), s), QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(LinkFilterSettingsFromStore, ReadsTheFilterWindowAndResetSwitchesOnlyFiltersOff)
{
    hv::project::SettingsStore store;
    // A store nobody has written to already yields the window's defaults, with the numbers as text
    // and the filters off.
    LinkFilterSettings s = readlinkfilters(store);
    EXPECT_TRUE(s.automaticprefix);
    EXPECT_EQ(s.depthfrom, QStringLiteral("3"));
    EXPECT_EQ(s.depthto, QStringLiteral("3"));
    EXPECT_EQ(s.lengthfrom, QStringLiteral("12"));
    EXPECT_FALSE(s.masktemplate || s.exclude || s.depth || s.length);

    const char16_t* boxes[] = {u"TForm9.CheckBox1",  u"TForm9.CheckBox2", u"TForm9.CheckBox3",
                               u"TForm9.CheckBox4",  u"TForm9.CheckBox5", u"TForm9.CheckBox6",
                               u"TForm9.CheckBox7",  u"TForm9.CheckBox8", u"TForm9.CheckBox9",
                               u"TForm9.CheckBox10", u"TForm9.CheckBox11"};
    for (const char16_t* box : boxes) store.setflag(QStringView(box), true);
    // Choosing this button also takes the choice away from RadioButton3, which is what turns
    // automaticprefix off below.
    store.checkbutton(u"TForm9.RadioButton4");
    store.settext(u"TForm9.Edit18", QStringLiteral("http://b.test"));
    // The list goes in with a bare line feed and is read back with CR LF, the separator the
    // filters' mask lists use.
    store.settext(u"TForm9.RichEdit1", QStringLiteral("*.html\n*.php"));
    store.settext(u"TForm9.RichEdit2", QStringLiteral("login"));
    store.settext(u"TForm9.Memo1", QStringLiteral("sid"));
    store.settext(u"TForm9.Memo2", QStringLiteral("a|b"));
    store.settext(u"TForm9.Edit13", QStringLiteral("1"));
    store.settext(u"TForm9.Edit1", QStringLiteral("2"));
    store.settext(u"TForm9.Edit2", QStringLiteral("5"));
    store.settext(u"TForm9.Edit3", QStringLiteral("50"));

    s = readlinkfilters(store);
    EXPECT_TRUE(s.matchallmasks && s.onlythissite && s.droptrailingslash && s.exclude &&
                s.onlytrailingslash && s.depth && s.length && s.masktemplate && s.removewww &&
                s.removeparams && s.cuttrailingslash);
    EXPECT_FALSE(s.automaticprefix);
    EXPECT_EQ(s.prefix, QStringLiteral("http://b.test"));
    EXPECT_EQ(s.masks, QStringLiteral("*.html\r\n*.php"));
    EXPECT_EQ(s.exclusions, QStringLiteral("login"));
    EXPECT_EQ(s.paramnames, QStringLiteral("sid"));
    EXPECT_EQ(s.rules, QStringLiteral("a|b"));
    // Joins the four bounds 1, 2, 5 and 50 into one text, so a single comparison covers them all
    // and also catches swapped fields.
    EXPECT_EQ(s.depthfrom + s.depthto + s.lengthfrom + s.lengthto, QStringLiteral("12550"));

    // The reset works on the store. s was read before it and is a separate value, so it serves as
    // the record of what must survive.
    resetlinkfilters(store);
    for (const char16_t* box : boxes) EXPECT_FALSE(store.flag(QStringView(box)));
    const LinkFilterSettings after = readlinkfilters(store);
    EXPECT_TRUE(after.automaticprefix);
    EXPECT_EQ(after.prefix, s.prefix);
    EXPECT_EQ(after.masks, s.masks);
    EXPECT_EQ(after.exclusions, s.exclusions);
    EXPECT_EQ(after.paramnames, s.paramnames);
    EXPECT_EQ(after.rules, s.rules);
    EXPECT_EQ(after.depthfrom + after.depthto + after.lengthfrom + after.lengthto,
              QStringLiteral("12550"));
}

TEST(CutLinkBoundary, CutsBetweenTheNumberedMarkers)
{
    // n1 and n2 count from 0, so 0 means the first occurrence. The search for the end begins one
    // character after the place where the start marker was found. That is why <div and div> give
    // nothing: div> is found at position 1, before the start marker ends at 4. In the overlapping
    // case the second aa of aaaxb begins at position 1, so the cut starts at 3 and yields x.
    const struct {
        const char *page, *start, *end;
        int n1, n2;
        const char* cut;
    } cases[] = {
        {"<b>1</b><b>2</b>", "", "", 0, 0, ""},         // both markers empty
        {"abcabc", "", "c", 0, 0, "ab"},                // empty start: from the beginning
        {"abca", "", "a", 0, 0, "abc"},                 // ...and the end searched from the 2nd
        {"<b>1</b>", "<b>", "", 0, 0, ""},              // empty end marker
        {"<b>1</b><b>2</b>", "<b>", "</b>", 0, 0, "1"}, //
        {"<b>1</b><b>2</b>", "<b>", "</b>", 1, 0, "2"}, // second start marker
        {"<b>1</b><b>2</b>", "<b>", "</b>", 0, 1, "1</b><b>2"},
        {"<b>1</b><b>2</b>", "<b>", "</b>", 2, 0, ""},    // start occurrence past the last
        {"<b>1</b><b>2</b>", "<b>", "</b>", 1, 1, ""},    // end occurrence past the last
        {"<b>1</b><b>2</b>", "<b>", "</b>", -3, -1, "1"}, // negative numbers count as 0
        {"<div>x</div>", "<div", "div>", 0, 0, ""},       // the end found inside the start
        {"aaaxb", "aa", "b", 1, 0, "x"},                  // overlapping start markers count
        {"<B>1</b>", "<b>", "</b>", 0, 0, ""},            // letter case counts
        {"a\r\nx\r\nb", "\r\n", "\r\n", 0, 0, "x"},       // a "{br}" marker
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutlinkboundary(QString::fromUtf8(c.page), QString::fromUtf8(c.start),
                                  QString::fromUtf8(c.end), c.n1, c.n2),
                  QString::fromUtf8(c.cut))
            << c.page << " / " << c.start << " / " << c.end << " " << c.n1 << " " << c.n2;
}

TEST(FilterRunLinks, FiltersInTheirOrder)
{
    const struct {
        const char* name;
        std::function<void(LinkFilterSettings&)> set;
        // False stands for a page read from a local file, for which the host test is skipped even
        // when onlythissite is set.
        bool webpage;
        const char* rules;
        QStringList in, out;
    } cases[] = {
        {"host test on a web page",
         [](LinkFilterSettings& s) { s.onlythissite = true; },
         true,
         "",
         {"http://a.test/1", "http://b.test/2", "http://x.a.test/3"},
         {"http://a.test/1", "http://x.a.test/3"}},
        {"no host test for a local file",
         [](LinkFilterSettings& s) { s.onlythissite = true; },
         false,
         "",
         {"http://a.test/1", "http://b.test/2"},
         {"http://a.test/1", "http://b.test/2"}},
        {"links under 3 characters",
         [](LinkFilterSettings&) {},
         true,
         "",
         {"ab", "", "abc"},
         {"http://abc"}},
        {"http:// before links without http",
         [](LinkFilterSettings&) {},
         true,
         "",
         {"a.test/x", "https://b.test/", "xhttpy"},
         {"http://a.test/x", "https://b.test/", "xhttpy"}},
        {"exact duplicates, first kept",
         [](LinkFilterSettings&) {},
         true,
         "",
         {"http://a.test/x", "http://A.test/x", "http://a.test/x"},
         {"http://a.test/x", "http://A.test/x"}},
        {"duplicates made by the filters",
         [](LinkFilterSettings& s) { s.removewww = true; },
         true,
         "",
         {"http://www.a.test/", "http://WWW.a.test/", "http://a.test/"},
         {"http://a.test/"}},
        {"duplicates told before http:// is added",
         [](LinkFilterSettings&) {},
         true,
         "",
         {"a.test/x", "http://a.test/x"},
         {"http://a.test/x", "http://a.test/x"}},
        {"rules last, after http://",
         [](LinkFilterSettings&) {},
         true,
         "http://|https://",
         {"a.test/x"},
         {"https://a.test/x"}},
        {"a link the rules empty is dropped",
         [](LinkFilterSettings&) {},
         true,
         "http://a.test/x|",
         {"http://a.test/x", "http://a.test/y"},
         {"http://a.test/y"}},
        {"rules ignore letter case",
         [](LinkFilterSettings&) {},
         true,
         "X.HTML|y.html",
         {"http://a.test/x.html"},
         {"http://a.test/y.html"}},
        {"a rule that does not compile changes nothing",
         [](LinkFilterSettings&) {},
         true,
         "re:(|z",
         {"http://a.test/x"},
         {"http://a.test/x"}},
        {"masks: any line",
         [](LinkFilterSettings& s) {
             s.masktemplate = true;
             // Either line may match: the first takes 1.html by its ending, the second takes
             // news/2 by its middle, and 3.php fits neither.
             s.masks = QStringLiteral("*.html\r\n*news*");
         },
         true,
         "",
         {"http://a.test/1.html", "http://a.test/news/2", "http://a.test/3.php"},
         {"http://a.test/1.html", "http://a.test/news/2"}},
        {"the trailing slash cut before the length test",
         [](LinkFilterSettings& s) {
             s.cuttrailingslash = true;
             s.length = true;
             s.lengthfrom = QStringLiteral("12");
             s.lengthto = QStringLiteral("x");
         },
         true,
         "",
         {"http://a.te/", "http://a.tes/"},
         {"http://a.tes"}},
        {"exclusions",
         [](LinkFilterSettings& s) {
             s.exclude = true;
             // The first line has no star and matches anywhere in the link, while the second is a
             // mask for the ending.
             s.exclusions = QStringLiteral("login\r\n*.jpg");
         },
         true,
         "",
         {"http://a.test/login", "http://a.test/p.jpg", "http://a.test/p"},
         {"http://a.test/p"}},
        {"depth 1 to 1",
         [](LinkFilterSettings& s) {
             // Depth 1 admits a count of 0, which the root and /b have; page.html counts 1 and
             // goes.
             s.depth = true;
             s.depthfrom = QStringLiteral("1");
             s.depthto = QStringLiteral("1");
         },
         true,
         "",
         {"http://a.test/", "http://a.test/page.html", "http://a.test/b"},
         {"http://a.test/", "http://a.test/b"}},
    };
    for (const auto& c : cases) {
        LinkFilterSettings s;
        c.set(s);
        // filterrunlinks changes the list it is given, so it works on a copy and the case table
        // stays as it is.
        QStringList links = c.in;
        filterrunlinks(links, QStringLiteral("a.test"), c.webpage, QString::fromUtf8(c.rules), s);
        EXPECT_EQ(links, c.out) << c.name;
    }
}

TEST(FilterRunLinks, RuleTextNeedsABar)
{
    LinkFilterSettings s;
    // The bar separates what is searched for from its replacement. A text without one holds no
    // rule and comes back empty, which filterrunlinks takes as no rules at all.
    s.rules = QStringLiteral("no bar here");
    EXPECT_EQ(linkruletext(s), QString());
    s.rules = QStringLiteral("a|b");
    EXPECT_EQ(linkruletext(s), s.rules);
}

TEST(ValidateParsingLinks, PutsZeroIntoFieldsThatAreNoWholeNumber)
{
    // Start and end are judged as a pair: if either is no whole number, both become 0, so x and 2
    // give 0 and 0. The depth is judged alone. Negative numbers are whole numbers and stay, while
    // 1.5 and an empty field do not pass.
    const struct {
        const char *start, *end, *depth;
        const char *startafter, *endafter, *depthafter;
    } cases[] = {
        {"1", "2", "3", "1", "2", "3"},  {"x", "2", "3", "0", "0", "3"},
        {"1", "", "3", "0", "0", "3"},   {"1", "2", "abc", "1", "2", "0"},
        {"1.5", "2", "", "0", "0", "0"}, {"-1", "7", "-2", "-1", "7", "-2"},
    };
    for (const auto& c : cases) {
        hv::project::SettingsStore store;
        store.settext(u"TForm1.Edit16", QString::fromUtf8(c.start));
        store.settext(u"TForm1.Edit17", QString::fromUtf8(c.end));
        store.settext(u"TForm9.Edit13", QString::fromUtf8(c.depth));
        // The upper depth bound is not checked here, so even a word stays in it. performfilters
        // deals with such a value itself by falling back to 3 to 3.
        store.settext(u"TForm9.Edit1", QStringLiteral("keep"));
        validate_parsing_links(store);
        EXPECT_EQ(store.text(u"TForm1.Edit16"), QString::fromUtf8(c.startafter)) << c.start;
        EXPECT_EQ(store.text(u"TForm1.Edit17"), QString::fromUtf8(c.endafter)) << c.end;
        EXPECT_EQ(store.text(u"TForm9.Edit13"), QString::fromUtf8(c.depthafter)) << c.depth;
        EXPECT_EQ(store.text(u"TForm9.Edit1"), QStringLiteral("keep"));
    }
}
