// The further-content macros against the loopback server: requests made, pieces cut, blocks
// joined, the expansion budget of a document.

#include "engine/further_content.h"
#include "engine/run.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "support/loopback_server.h"
#include "support/recording_run_host.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/user_marks.h"

#include <memory>

namespace hv::test {

namespace {

using engine::FurtherContentDocument;

QString gm(const QString& url, const QString& start, const QString& end,
           const QString& params = QString(), const QString& startcount = QStringLiteral("0"))
{
    return QStringLiteral(
               "<GETMORECONTENT><URL=\"%1\"><START=\"%2\"><STARTCOUNT=\"%3\"><END=\"%4\">"
               "<ENDCOUNT=\"0\"><PARAMS=\"%5\"></GETMORECONTENT>")
        .arg(url, start, startcount, end, params);
}

QString gmc(const QString& url, const QString& source, const QString& start, const QString& end,
            const QString& before, const QString& after, const QString& sep,
            const QString& params = QString())
{
    return QStringLiteral("[GETMORECYCLECONTENT][URL]%1[/URL][SOURCE]%2[/SOURCE][START]%3[/START]"
                          "[END]%4[/END][TOSTART]%5[/TOSTART][TOEND]%6[/TOEND][PARAMS]%7[/PARAMS]"
                          "[SEP]%8[/SEP][/GETMORECYCLECONTENT]")
        .arg(url, source, start, end, before, after, params, sep);
}

class FurtherContentTest : public ::testing::Test {
protected:
    LoopbackServer server;
    RequestSettings requests;
    UserAgentRotation agents;
    ProxyRotation proxies;
    engine::LinkQueue links;
    engine::RunReport report;
    engine::RecordingRunHost host;
    engine::RunSnapshot options;
    std::unique_ptr<engine::Run> run;
    FurtherContentDocument doc;

    void SetUp() override
    {
        agents.loaduseragentstring(QStringLiteral("UA-1"));
        doc.documentaddress = QStringLiteral("http://site.example/doc");
        doc.ownpage = QStringLiteral("<h1>Own</h1><b>self piece</b>");
    }
    engine::Run& makerun()
    {
        run = std::make_unique<engine::Run>(std::make_shared<const engine::RunSnapshot>(options),
                                            links, report, host,
                                            engine::RunServices{&requests, &agents, &proxies});
        return *run;
    }
    QString more(const QString& text)
    {
        return engine::expandgetmorecontentmacro(text, doc, makerun());
    }
    QString cycle(const QString& text)
    {
        return engine::expandgetmorecyclecontentmacro(text, doc, makerun());
    }
    QString url(const char* path) const { return server.url(QString::fromLatin1(path)); }
};

} // namespace

TEST_F(FurtherContentTest, SameAddressTwiceMakesOneRequestAndSelfMakesNone)
{
    server.route("/a", Route::text("<b>A</b><i>I</i>"));
    server.route("/b", Route::text("<b>B</b>"));
    const QString a = url("/a"), b = url("/b");
    struct Case {
        QString text, expected;
        int requests;
    };
    const Case cases[] = {
        {gm(a, "<b>", "</b>") + u'|' + gm(a, "<i>", "</i>"), QStringLiteral("A|I"), 1},
        {gm(a, "<b>", "</b>") + gm(b, "<b>", "</b>") + gm(a, "<i>", "</i>"), QStringLiteral("ABI"),
         3},
        {gm(QStringLiteral("self"), "<b>", "</b>"), QStringLiteral("self piece"), 0},
        {gm(QStringLiteral("SELF"), "<h1>", "</h1>", QStringLiteral("withFirstGran")),
         QStringLiteral("<h1>Own"), 0},
        {gm(a, "<b>", "</b>", QStringLiteral("ANSI withGran")), QStringLiteral("<b>A</b>"), 1},
        {gm(a, "<i>", "</i>", QString(), QStringLiteral("x")), QStringLiteral("I"), 1},
        // No piece: the macro goes, with its "withfirstgran" start.
        {u'[' + gm(a, "<u>", "</u>", QStringLiteral("withfirstgran")) + u']', QStringLiteral("[]"),
         1},
        // Without its closing text the macro stays as it is.
        {QStringLiteral("<GETMORECONTENT><URL=\"self\">"),
         QStringLiteral("<GETMORECONTENT><URL=\"self\">"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const qsizetype before = server.requests().size();
        EXPECT_EQ(more(c.text), c.expected);
        EXPECT_EQ(server.requests().size() - before, c.requests);
    }
    const ReceivedRequest last = server.lastrequest();
    EXPECT_EQ(last.header("Referer"), "http://site.example/doc");
    EXPECT_EQ(last.header("User-Agent"), "UA-1");
}

TEST_F(FurtherContentTest, WholePageConvertedAndFailedPageRemoved)
{
    server.route("/page", Route::text("<b>one</b><br>two"));
    options.opt_oneline_newline_text = QStringLiteral("<br>");
    options.opt_drop_empty_lines = true;
    EXPECT_EQ(more(gm(url("/page"), "", "", QStringLiteral("htmtotxt tocsv"))),
              QStringLiteral("one<br>two"));
    EXPECT_EQ(more(QStringLiteral("a") + gm(url("/gone"), "<b>", "</b>") + QStringLiteral("b")),
              QStringLiteral("ab"));
}

TEST_F(FurtherContentTest, ConvertedPiecesBringInNoLiveMacros)
{
    // The converter deletes the tag between an opener's characters: what it joins is page text.
    server.route("/joined", Route::text("<m><F<b>ILE=/etc/hostname></m>"));
    const QString literal = QStringLiteral("<FILE=/etc/hostname>");
    for (const QString& text :
         {gm(url("/joined"), "<m>", "</m>", QStringLiteral("htmtotxt")),
          gmc(url("/joined"), QString(), QStringLiteral("<m>"), QStringLiteral("</m>"), QString(),
              QString(), QString(), QStringLiteral("htmtotxt"))}) {
        SCOPED_TRACE(text.toStdString());
        const QString expanded = text.startsWith(u'<') ? more(text) : cycle(text);
        // The piece is the page's text as the converter left it, and no macro of a run.
        EXPECT_EQ(expanded, literal);
        const MarkedOpeners useronly(true);
        EXPECT_EQ(expandfilemacro(expanded, FileLineCounter::output_template, 0, run->context),
                  literal);
    }
}

TEST_F(FurtherContentTest, DecodingWordChoosesHowThePageIsRead)
{
    const QString word = QStringLiteral("<b>Слово</b>");
    server.route("/utf8", Route::text(word.toUtf8()));
    server.route("/ansi", Route::text(encode1251(word)));
    EXPECT_EQ(more(gm(url("/utf8"), "<b>", "</b>")), QStringLiteral("Слово"));
    EXPECT_EQ(more(gm(url("/ansi"), "<b>", "</b>")), QStringLiteral("Слово"));
    EXPECT_EQ(more(gm(url("/utf8"), "<b>", "</b>", QStringLiteral("utf-8 ansi"))),
              decode1251(QStringLiteral("Слово").toUtf8()));
}

// Markers set in the boundary editor hold "{br}" for the CR LF the editor shows; a fetched page
// is read the same way, whatever its own line ends.
TEST_F(FurtherContentTest, LineBreakMarkersMatchPagesOfAnyLineEnds)
{
    struct Case {
        const char* path;
        QByteArray body;
    };
    const Case cases[] = {
        {"/lf", "<html>\n<div>\nline 1\nline 2\n</div>\n</html>\n"},
        {"/cr", "<html>\r<div>\rline 1\rline 2\r</div>\r</html>"},
        {"/crlf", "<html>\r\n<div>\r\nline 1\r\nline 2\r\n</div>\r\n</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.route(c.path, Route::text(c.body));
        EXPECT_EQ(more(gm(url(c.path), "<div>{br}", "{br}</div>")),
                  QStringLiteral("line 1\r\nline 2"));
        EXPECT_EQ(
            cycle(gmc(url(c.path), QString(), QStringLiteral("{br}line"), QStringLiteral("{br}"),
                      QStringLiteral("["), QStringLiteral("]"), QStringLiteral(","))),
            QStringLiteral("[1],[2]"));
    }
}

TEST_F(FurtherContentTest, CycleMacroAssemblesItsRows)
{
    server.route("/rows", Route::text("<tr>1</tr><tr>2</tr><tr></tr><tr>3</tr>"));
    const QString li = QStringLiteral("<li>a</li><li>b</li>");
    const QString none;
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {gmc(none, li, "<li>", "</li>", "[", "]", ","), QStringLiteral("[a],[b]")},
        {gmc(none, li, "<li>", "</li>", "[VALUE]:", none, ","), QStringLiteral("a:a,b:b")},
        // The inner start marker begins a second block that overlaps the first.
        {gmc(none, QStringLiteral("<li>a<li>b</li>"), "<li>", "</li>", none, none, ","),
         QStringLiteral("a<li>b,b")},
        // A wildcard start matches the tag with and without attributes.
        {gmc(none, QStringLiteral("<li class=x>a</li><li>b</li>"), "<li{skip}>", "</li>", none,
             none, ","),
         QStringLiteral("a,b")},
        {gmc(none, li, "{skip}", "</li>", none, none, ","), QString()},
        {gmc(none, li, "<li>", "</li>", none, none, "", QStringLiteral("withgran")),
         QStringLiteral("<li>a</li><li>b</li>")},
        {gmc(none, QStringLiteral("<p>x</p>"), "<li>", "</li>", none, none, ",",
             QStringLiteral("withfirstgran")),
         QStringLiteral("<li>")},
        // An empty row in the middle keeps its separator.
        {gmc(url("/rows"), none, "<tr>", "</tr>", "<p>", "</p>", "{br}"),
         QStringLiteral("<p>1</p>\r\n<p>2</p>\r\n\r\n<p>3</p>")},
        // The address comes from a nested macro cut from the document's own page.
        {gmc(gm(QStringLiteral("self"), "<a>", "</a>"), none, "<tr>", "</tr>", none, none, ";"),
         QStringLiteral("1;2;;3")},
    };
    doc.ownpage = QStringLiteral("<a>") + url("/rows") + QStringLiteral("</a>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cycle(c.text), c.expected);
    }
}

// A page that answers with its own macro: the document gets at most 100 expansions, the rest
// of the macros are removed, and the page is fetched once.
TEST_F(FurtherContentTest, ExpansionsOfADocumentAreCapped)
{
    const QString self = gm(url("/loop"), "", "");
    server.route("/loop", Route::text(QStringLiteral("x%1").arg(self).toUtf8()));
    EXPECT_EQ(more(self + self), QString(engine::max_further_content_expansions, u'x'));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(doc.expansions, engine::max_further_content_expansions);

    // The two macros share the budget.
    doc.expansions = engine::max_further_content_expansions - 1;
    const QString li = gmc(QString(), QStringLiteral("<li>a</li>"), "<li>", "</li>", "", "", "");
    EXPECT_EQ(cycle(li + li), QStringLiteral("a"));
}

// Many starts and one far end: every start begins a block that runs to the end. The joined
// result stops growing at a bound instead of taking the square of the page.
TEST_F(FurtherContentTest, OverlappingBlocksOfAHostilePageAreBounded)
{
    QString page;
    for (int i = 0; i < 20000; ++i) page += QStringLiteral("<li>x");
    page += QStringLiteral("</li>");
    const QString result =
        engine::getcyclevalue(makerun(), page, QStringLiteral("<li>"), QStringLiteral("</li>"),
                              QString(), QString(), QStringLiteral(","), false);
    EXPECT_TRUE(result.startsWith(QStringLiteral("x<li>x")));
    EXPECT_GT(result.size(), 4 * 1024 * 1024);
    EXPECT_LE(result.size(), 4 * 1024 * 1024 + page.size() + 1);
}

} // namespace hv::test
