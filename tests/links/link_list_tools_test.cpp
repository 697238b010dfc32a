// The list commands, the editor's line tools, the address generators and the sitemap scan,
// without windows.

#include "links/address_generators.h"
#include "links/link_list_editing.h"
#include "links/link_list_tools.h"
#include "links/link_tool_keys.h"
#include "links/sitemap_loader.h"
#include "project/settings_store.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QFile>

using namespace hv;
using namespace hv::links;
using hv::test::u;

// Walks the whole key table against a freshly built store, so a key whose slot is misspelt, or
// whose use disagrees with the kind of that slot, fails here under its own name.
TEST(LinkToolKeys, EveryKeyIsASlotOfItsKind)
{
    const project::SettingsStore store;
    for (const project::KeyInfo& k : keys::all) {
        const QString slot = QString::fromUtf16(k.slot);
        // Asserted rather than expected, because the kind comparison below means nothing for a
        // slot the store does not have.
        ASSERT_TRUE(store.contains(slot)) << k.name;
        const project::Kind kind = store.kind(slot);
        switch (k.use) {
        case project::KeyUse::flag:
            EXPECT_EQ(kind, project::Kind::flag) << k.name;
            break;
        case project::KeyUse::list:
            EXPECT_EQ(kind, project::Kind::list) << k.name;
            break;
        // Every use other than a flag or a list ends up here and may be backed by either a text or
        // a lines slot. A newly added use would be held to the same rule until it gets its own
        // case.
        default:
            EXPECT_TRUE(kind == project::Kind::text || kind == project::Kind::lines) << k.name;
        }
    }
}

// The three bytes EF BB BF at the start select UTF-8; without them each byte is read as one
// Windows-1251 character. Both CRLF and bare LF end a line, and blank lines never become entries.
TEST(LinkListFiles, ReadByMarkOrAsAnsiWithoutEmptyLines)
{
    hv::test::TempDir dir;
    // "ссылка" in UTF-8 with its mark and in Windows-1251.
    const QString utf8 = dir.write(QStringLiteral("u.txt"),
                                   "\xEF\xBB\xBFhttp://a.test/\xD1\x81\xD1\x81\xD1\x8B\xD0\xBB\xD0"
                                   "\xBA\xD0\xB0\r\n\r\nhttp://b.test/\r\n");
    const QString ansi =
        dir.write(QStringLiteral("a.txt"), "http://a.test/\xF1\xF1\xFB\xEB\xEA\xE0\n\nx\n");
    const QStringList expected = {u(u"http://a.test/ссылка"), QStringLiteral("http://b.test/")};
    EXPECT_EQ(readlinklistfile(utf8), expected);
    EXPECT_EQ(readlinklistfile(ansi), QStringList({u(u"http://a.test/ссылка"), "x"}));
    // An unreadable file yields no value rather than an empty list, which lets a caller tell a
    // failed read from a file without entries.
    EXPECT_FALSE(readlinklistfile(dir.file(QStringLiteral("missing.txt"))).has_value());
}

TEST(LinkListFiles, SavedAsAnsiWithCrLf)
{
    hv::test::TempDir dir;
    ASSERT_TRUE(savelinklistfile(dir.file(QStringLiteral("s.txt")),
                                 {u(u"http://a.test/ссылка"), QStringLiteral("b")}));
    // The file gets no mark, one byte per Cyrillic letter, and CRLF after the last entry as well
    // as between entries.
    EXPECT_EQ(dir.read(QStringLiteral("s.txt")), "http://a.test/\xF1\xF1\xFB\xEB\xEA\xE0\r\nb\r\n");
    // Missing folders are not created on the way; the save just reports false.
    EXPECT_FALSE(savelinklistfile(dir.file(QStringLiteral("no/such/folder/s.txt")), {"a"}));
}

// Entries are compared without regard to case, and only up to the "[PARAM]" bracket, so ":x", ":y"
// and ":z" play no part. The bracket itself does count: the bare address and the same address with
// a parameter are two different keys and both stay.
TEST(LinkListPasses, DuplicatesByKeyUpToTheParameterBracket)
{
    const struct {
        const char* name;
        QStringList in, out;
    } cases[] = {
        {"the same key in any letter case keeps the first with its parameter",
         {"http://a.test/1[PARAM]:x", "http://a.test/1[PARAM]:y", "HTTP://A.TEST/1[PARAM]:z"},
         {"http://a.test/1[PARAM]:x"}},
        {"with and without a parameter differ by the bracket",
         {"http://a.test/1", "http://a.test/1[PARAM]:x"},
         {"http://a.test/1", "http://a.test/1[PARAM]:x"}},
        {"whole entries without parameters, case ignored, order kept",
         {"b", "A", "a", "B", "c"},
         {"b", "A", "c"}},
    };
    for (const auto& c : cases) {
        ListPassProgress progress;
        const ListPassResult r = removeduplicatelinks(c.in, progress);
        EXPECT_EQ(r.items, c.out) << c.name;
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(progress.percent(), c.in.isEmpty() ? 0 : 100);
    }
    // Russian letters fold too.
    ListPassProgress progress;
    // The two entries differ only in the case of their letters, some of them Cyrillic, so folding
    // ASCII alone would keep both. The survivor is the first entry in its own spelling.
    EXPECT_EQ(removeduplicatelinks({u(u"http://а.test/Ё"), u(u"http://А.TEST/ё")}, progress).items,
              QStringList{u(u"http://а.test/Ё")});
}

TEST(LinkListPasses, TrimDropsEmptyEntries)
{
    ListPassProgress progress;
    // Entries are trimmed first and tested for emptiness afterwards, so "\t" goes just like "".
    // The result can therefore be shorter than the input, and row numbers shift.
    EXPECT_EQ(trimlinks({" a ", "\t", "b\t", ""}, progress).items, QStringList({"a", "b"}));
}

// A stop must not lose entries: the result is the filtered part followed by the untouched
// remainder, still 100 long.
TEST(LinkListPasses, FilterStoppedAfterTenLeavesTheRestUnchanged)
{
    LinkFilterSettings filters;
    filters.removewww = true;
    QStringList in;
    for (int i = 0; i < 100; ++i) in << QStringLiteral("http://www.a.test/%1").arg(i);
    std::atomic_bool stop{false};
    ListPassProgress progress;
    // The pass only gets a pointer to the flag, so the flag has to outlive it.
    progress.stop = &stop;
    // The step callback receives the number of entries finished, not an index. At 10 the entries 0
    // to 9 are done, which is why the checks below look at both 9 (changed) and 10 (unchanged).
    progress.onstep = [&stop](qint64 done) {
        if (done == 10) stop = true;
    };
    const ListPassResult r = filterlinklist(in, filters, QString(), progress);
    ASSERT_EQ(r.items.size(), 100);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.items.at(9), QStringLiteral("http://a.test/9"));
    EXPECT_EQ(r.items.at(10), QStringLiteral("http://www.a.test/10"));
    EXPECT_EQ(r.items.at(99), QStringLiteral("http://www.a.test/99"));
}

TEST(LinkListPasses, FilterRulesOnlyWithABarAndEmptiedEntriesDropped)
{
    LinkFilterSettings filters;
    filters.droptrailingslash = true;
    // The text left of the bar is replaced by the text right of it, here by nothing, and case is
    // ignored. "drop" thus becomes empty, and an emptied entry is removed from the list.
    filters.rules = QStringLiteral("DROP|\r\n");
    EXPECT_EQ(linklistrules(filters), filters.rules);
    ListPassProgress progress;
    EXPECT_EQ(filterlinklist({"http://a.test/", "http://a.test/x", "drop"}, filters,
                             linklistrules(filters), progress)
                  .items,
              QStringList{"http://a.test/x"});
    // Text without a bar holds no replacement, so it counts as no rules at all.
    filters.rules = QStringLiteral("no bar");
    EXPECT_TRUE(linklistrules(filters).isEmpty());
}

TEST(LinkListEditing, LineToolsAsATable)
{
    const QStringList lines = {"http://www.a.test/x?a=1&b=2", "www.b.test/Y", "Abc abc ABC"};
    EXPECT_EQ(removehttpprefix(lines),
              QStringList({"www.a.test/x?a=1&b=2", "www.b.test/Y", "Abc abc ABC"}));
    EXPECT_EQ(removehttpwwwprefix(lines),
              QStringList({"a.test/x?a=1&b=2", "b.test/Y", "Abc abc ABC"}));
    // The last argument picks the side: true puts the text in front of each line, false behind it.
    EXPECT_EQ(addtolines({"a", "b"}, "-", true), QStringList({"-a", "-b"}));
    EXPECT_EQ(addtolines({"a", "b"}, "-", false), QStringList({"a-", "b-"}));
    // Only lines holding the text in its exact case, but there every case variant.
    EXPECT_EQ(replaceinlines({"Abc abc ABC", "ABC only"}, "abc", "z"),
              QStringList({"z z z", "ABC only"}));
    // Unlike the duplicate pass over the link list, this tool compares in exact case, so "a" and
    // "A" both remain.
    EXPECT_EQ(removeduplicatelines({"a", "A", "a", "b"}), QStringList({"a", "A", "b"}));
    // The cut is made at the first occurrence of the marker, and the flag says whether the marker
    // goes too. A line without the marker is left whole.
    EXPECT_EQ(cutlinestarts({"x/y/z", "none"}, "/", false), QStringList({"/y/z", "none"}));
    EXPECT_EQ(cutlinestarts({"x/y/z"}, "/", true), QStringList{"y/z"});
    // Cutting ends also uses the first occurrence: "x/y/z" becomes "x/", where the last one would
    // have given "x/y/".
    EXPECT_EQ(cutlineends({"x/y/z", "none"}, "/", false), QStringList({"x/", "none"}));
    EXPECT_EQ(cutlineends({"x/y/z"}, "/", true), QStringList{"x"});
}

// The name must match in full, so "ab" survives the removal of "a". Only the first match goes, as
// "x?a=1&a=2" shows, and removing the sole parameter takes the question mark with it. Separators
// written as "&amp;" in any case come out as a plain "&".
TEST(LinkListEditing, ParameterRemoval)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"x?a=1&b=2", "x?b=2"},
        {"x?b=2&a=1", "x?b=2"},
        {"x?a=1", "x"},
        {"x?b=2&a=1&c=3", "x?b=2&c=3"},
        {"x?b=2&amp;a=1&AMP;c=3", "x?b=2&c=3"},
        {"x?ab=1&b=2", "x?ab=1&b=2"},
        {"x?a=1&a=2", "x?a=2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removelinkparameter({c.in}, "a"), QStringList{c.out}) << c.in;
}

TEST(AddressGenerators, RangesAsATable)
{
    // The numbers are given as text because parsing them is part of what is tested: bad input has
    // to come back as an error or a message.
    const struct {
        const char* name;
        const char* templ;
        const char* from;
        const char* to;
        const char* step;
        bool zeros;
        QStringList lines;
        QString error;
        QString message;
    } cases[] = {
        {"zeros to the width of to",
         "http://site.test/page{num}.html",
         "8",
         "10",
         "1",
         true,
         {"http://site.test/page08.html", "http://site.test/page09.html",
          "http://site.test/page10.html"},
         {},
         {}},
        {"a backward range makes nothing", "p{num}", "10", "1", "1", false, {}, {}, {}},
        {"step and any case of the macro",
         "p{NUM}",
         "1",
         "6",
         "2",
         false,
         {"p1", "p3", "p5"},
         {},
         {}},
        {"without the macro the same line per number",
         "p",
         "1",
         "2",
         "1",
         false,
         {"p", "p"},
         {},
         {}},
        {"a step of 0 is refused",
         "p{num}",
         "1",
         "2",
         "0",
         false,
         {},
         {},
         u(u"Шаг должен быть больше нуля")},
        {"a negative step is refused",
         "p{num}",
         "1",
         "2",
         "-1",
         false,
         {},
         {},
         u(u"Шаг должен быть больше нуля")},
        {"not a whole number",
         "p{num}",
         "1",
         "x2",
         "1",
         false,
         {},
         "'x2' is not a valid integer value",
         {}},
        {"{key} without keywords stays", "p{key}{num}", "1", "1", "1", false, {"p{key}1"}, {}, {}},
    };
    // All three outputs are compared in each case, so a refused input must produce no lines, and
    // must fill either the error (text that is not a number) or the message (a step below 1), not
    // both. A backward range fills neither.
    for (const auto& c : cases) {
        RangeGeneratorInput in;
        in.templ = c.templ;
        in.from = c.from;
        in.to = c.to;
        in.step = c.step;
        in.zeros = c.zeros;
        const GeneratorResult r = generaterange(in);
        EXPECT_EQ(r.lines, c.lines) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

TEST(AddressGenerators, KeywordsWithParametersAndThePlainE)
{
    RangeGeneratorInput in;
    in.templ = QStringLiteral("http://site.test/?q={key}&p={num}");
    in.from = QStringLiteral("1");
    in.to = QStringLiteral("2");
    in.step = QStringLiteral("1");
    // Keywords are trimmed and the blank line is skipped, leaving two. With two numbers that makes
    // four lines.
    in.keywords = u(u" кот \r\n\r\nпёс\r\n");
    in.addparam = true;
    const QStringList main = generaterange(in).lines;
    ASSERT_EQ(main.size(), 4);
    EXPECT_EQ(main.at(0), u(u"http://site.test/?q=кот&p=1[PARAM]:кот"));
    // The keyword is the outer loop and the number the inner one, so index 3 is the second keyword
    // with number 2.
    EXPECT_EQ(main.at(3), u(u"http://site.test/?q=пёс&p=2[PARAM]:пёс"));
    // The same input is run again with only this flag changed: "ё" turns into "е" in the address
    // and in the parameter alike.
    in.plaine = true;
    const QStringList queue = generaterange(in).lines;
    ASSERT_EQ(queue.size(), 4);
    EXPECT_EQ(queue.at(2), u(u"http://site.test/?q=пес&p=1[PARAM]:пес"));
    EXPECT_EQ(queue.at(3), u(u"http://site.test/?q=пес&p=2[PARAM]:пес"));
}

TEST(AddressGenerators, Alphabets)
{
    const QStringList capitals = generateletters("x{num}", Alphabet::RussianCapitals);
    // 33 letters, not 32: in Unicode "Ё" lies outside the run from "А" to "Я", so simply stepping
    // through that run would miss it. The checks at 5 and 6 pin its place right after "Е".
    ASSERT_EQ(capitals.size(), 33);
    EXPECT_EQ(capitals.at(5), u(u"xЕ"));
    EXPECT_EQ(capitals.at(6), u(u"xЁ"));
    EXPECT_EQ(capitals.at(32), u(u"xЯ"));
    const QStringList small = generateletters("{num}", Alphabet::RussianSmall);
    ASSERT_EQ(small.size(), 33);
    EXPECT_EQ(small.at(6), u(u"ё"));
    EXPECT_EQ(generateletters("{Num}", Alphabet::LatinCapitals).size(), 26);
    EXPECT_EQ(generateletters("{num}", Alphabet::LatinSmall).last(), QStringLiteral("z"));
}

TEST(SitemapScan, MarkedTextsAsATable)
{
    // The markers are matched as plain text and nothing is parsed as XML. That is why "&amp;"
    // stays as written, "<loc>" does not match inside "<sit:loc>", and a start with no end after
    // it yields nothing.
    const struct {
        const char* name;
        const char* text;
        const char* start;
        const char* end;
        QStringList found;
    } cases[] = {
        {"three entries in order",
         "<url><loc>a</loc></url><url><loc>b</loc></url><url><loc>c</loc></url>",
         "<loc>",
         "</loc>",
         {"a", "b", "c"}},
        {"entities kept, padding dropped",
         "<loc>\r\n  http://a.test/?x=1&amp;y=2\t\n</loc>",
         "<loc>",
         "</loc>",
         {"http://a.test/?x=1&amp;y=2"}},
        {"empty and blank values give nothing",
         "<loc></loc><loc> \n </loc><loc>x</loc>",
         "<loc>",
         "</loc>",
         {"x"}},
        {"a start without an end", "<loc>a</loc><loc>b", "<loc>", "</loc>", {"a"}},
        {"other markers", "<sit:loc>a</sit:loc><loc>b</loc>", "<sit:loc>", "</sit:loc>", {"a"}},
    };
    for (const auto& c : cases) {
        ListPassProgress progress;
        EXPECT_EQ(findmarkedtexts(QString::fromUtf8(c.text), c.start, c.end, progress), c.found)
            << c.name;
        // Progress has to reach 100 even when the text ends in an unclosed entry.
        EXPECT_EQ(progress.percent(), 100) << c.name;
    }
}

TEST(SitemapScan, DecodingAndAddress)
{
    // "карта" in UTF-8 without a mark, then in Windows-1251.
    EXPECT_EQ(decodesitemap("<loc>\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0</loc>"),
              u(u"<loc>карта</loc>"));
    // These bytes are not valid UTF-8 (EA would need two continuation bytes, and E0 is not one),
    // so the decoder falls back to Windows-1251.
    EXPECT_EQ(decodesitemap("<loc>\xEA\xE0\xF0\xF2\xE0</loc>"), u(u"<loc>карта</loc>"));
    EXPECT_EQ(decodesitemap("\xEF\xBB\xBFx"), QStringLiteral("x"));
    EXPECT_EQ(sitemapaddress("a.test/sitemap.xml"), QStringLiteral("http://a.test/sitemap.xml"));
    EXPECT_EQ(sitemapaddress("https://a.test/s"), QStringLiteral("https://a.test/s"));
}

TEST(SitemapScan, FiltersAndRulesOnlyWhenAsked)
{
    SitemapSettings settings;
    settings.filters.droptrailingslash = true;
    settings.rules = QStringLiteral("a.test|b.test");
    const QStringList texts = {"http://a.test/", "http://a.test/x"};
    ListPassProgress progress;
    // Both a filter and a rule are set by now, yet the texts come back unchanged, because
    // applyfilters is still off.
    EXPECT_EQ(filtersitemaptexts(texts, settings, progress), texts);
    settings.applyfilters = true;
    // The first text ends in a slash and is dropped; in the second the rule turns "a.test" into
    // "b.test".
    EXPECT_EQ(filtersitemaptexts(texts, settings, progress), QStringList{"http://b.test/x"});
}

TEST(SitemapScan, AStopEndsTheSearchAndTheFilters)
{
    // The flag is raised before either call, so each must notice it before delivering its first
    // item.
    const std::atomic_bool stopped{true};
    ListPassProgress progress;
    progress.stop = &stopped;
    EXPECT_TRUE(findmarkedtexts(QStringLiteral("<loc>a</loc><loc>b</loc>"), QStringLiteral("<loc>"),
                                QStringLiteral("</loc>"), progress)
                    .isEmpty());
    SitemapSettings settings;
    settings.applyfilters = true;
    // A stopped sitemap filter returns nothing, whereas filterlinklist hands back the unprocessed
    // entries as they were.
    EXPECT_TRUE(filtersitemaptexts({"http://a.test/x"}, settings, progress).isEmpty());
}
