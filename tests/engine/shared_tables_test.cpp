// Workers share tables of strings whose data they do not own (literals, raw data): the fill of
// the output template, the text search, the replacing, the tag names and the Windows-1251
// encoder run on them from many threads at once. Reading such a string must never write to it
// (a literal made "its own" by one worker while another reads it is a data race); the
// ThreadSanitizer build (scripts/test.sh --tsan) watches the same run for races.

#include "engine/item_record.h"
#include "engine/run_snapshot.h"
#include "engine/template_stages.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/html/html_to_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace hv::test {

namespace {

using namespace hv::engine;

constexpr char16_t rawpage[] = u"<p>Один</p><div class=\"x\">два <b>three</b></div><P>четыре</p>";

// What one worker got from each routine.
struct Results {
    QString filled, stepwise;
    qsizetype found = 0, anyof = 0;
    QString replaced, replacedci;
    QByteArray encoded;
    bool named = false, notnamed = true;
    QString noscripts;

    bool operator==(const Results&) const = default;
};

// The shared tables: literals and raw data, never owned by the strings that show them.
struct Tables {
    const QString templ = QStringLiteral(
        "<h1><HV_HEADER!></h1><HV_GRAN_1!>|<hv_gran_2!>|<HV_CYCLE_GRAN_ALL!>|[DOCSOURCE]"
        "<FOLDER>[PARAM]<HV_AUTO!><HV_DOCURL!><HV_DOCPATH!><HV_AUTO_HEADER!><HV_CYCLE_GRAN_1!>");
    const QString page = QString::fromRawData(reinterpret_cast<const QChar*>(rawpage),
                                              qsizetype(std::size(rawpage) - 1));
    const QString needle = QStringLiteral("</div>");
    const QString anyof = QStringLiteral("<[");
    const QString what = QStringLiteral("</p>");
    const QString whatci = QStringLiteral("<p>");
    const QString with = QStringLiteral("<br>");
    const QString tagtext = QStringLiteral("div class=\"x\"");
    const QString tagname = QStringLiteral("div");
    const QString othername = QStringLiteral("class");
    const QString script = QStringLiteral("a<script>x()</script>b<style>p{}</style>c");

    std::vector<const QString*> all() const
    {
        return {&templ,  &page,    &needle,    &anyof,     &what,  &whatci,
                &with,   &tagtext, &tagname,   &othername, &script};
    }
};

ItemRecord item()
{
    ItemRecord it;
    it.boundarytexts[0] = QStringLiteral("first");
    it.boundarytexts[1] = QStringLiteral("second");
    it.cycletexts[0] = QStringLiteral("cycle");
    it.allcyclestext = QStringLiteral("all cycles");
    it.titletext = QStringLiteral("Title");
    it.sourcetext = QStringLiteral("<html>source</html>");
    it.parametervalue = QStringLiteral("param");
    it.folderparameter = QStringLiteral("folder");
    it.autotext = QStringLiteral("auto");
    it.documentaddress = QStringLiteral("http://h.test/a/b.htm");
    it.requestaddress = QStringLiteral("http://h.test/a/b.htm?x=1");
    return it;
}

Results runall(const Tables& t, const RunSnapshot& o, const ItemRecord& it)
{
    Results r;
    r.filled = t.templ;
    fillitemtexts(r.filled, o, it);
    r.stepwise = t.templ;
    fillitemtextsstepwise(r.stepwise, o, it);
    r.found = findtext(t.page, t.needle);
    r.anyof = findanyof(t.page, 1, t.anyof);
    r.replaced = replaceall(t.page, t.what, t.with);
    r.replacedci = replaceallci(t.page, t.whatci, t.with);
    r.encoded = encode1251(t.page);
    append1251(r.encoded, t.templ);
    r.named = istagnamed(t.tagtext, t.tagname);
    r.notnamed = istagnamed(t.tagtext, t.othername);
    r.noscripts = deletestyleblocks(deletescriptblocks(t.script));
    return r;
}

} // namespace

TEST(SharedTables, ManyWorkersReadLiteralTablesWithoutWritingThem)
{
    const Tables tables;
    std::vector<const QChar*> data;
    for (const QString* s : tables.all()) {
        ASSERT_FALSE(s->data_ptr().isMutable()); // the strings do not own their data
        data.push_back(s->constData());
    }
    RunSnapshot o;
    o.opt_title_open_tag = QStringLiteral("<h1>");
    o.opt_title_close_tag = QStringLiteral("</h1>");
    const ItemRecord it = item();

    // The workers start together so that their first calls meet; nothing else orders them.
    constexpr int workers = 16, rounds = 20;
    std::vector<std::vector<Results>> got(workers);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            ready.fetch_add(1);
            while (ready.load() < workers) std::this_thread::yield();
            for (int r = 0; r < rounds; ++r) got[size_t(w)].push_back(runall(tables, o, it));
        });
    for (std::thread& t : threads) t.join();

    const Results expected = runall(tables, o, it);
    EXPECT_EQ(expected.filled, expected.stepwise);
    EXPECT_TRUE(expected.filled.startsWith(QStringLiteral("<h1><h1>Title</h1></h1>first|")));
    EXPECT_EQ(expected.found, tables.page.indexOf(tables.needle));
    EXPECT_TRUE(expected.named);
    EXPECT_FALSE(expected.notnamed);
    EXPECT_EQ(expected.noscripts, QStringLiteral("abc"));
    for (int w = 0; w < workers; ++w)
        for (const Results& r : got[size_t(w)]) ASSERT_EQ(r, expected) << "worker " << w;

    // Still literals, at the same place: nobody wrote to the shared strings.
    const std::vector<const QString*> all = tables.all();
    for (size_t n = 0; n < all.size(); ++n) {
        EXPECT_FALSE(all[n]->data_ptr().isMutable()) << "string " << n;
        EXPECT_EQ(all[n]->constData(), data[n]) << "string " << n;
    }
}

} // namespace hv::test
