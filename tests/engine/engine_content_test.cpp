// Runs that cut boundaries and fill the output template, against the loopback server: the
// written bytes, the report's codes, the filters.

#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "support/loopback_server.h"
#include "text/core/codec1251.h"
#include "text/macros/macro_values.h"
#include "text/macros/user_marks.h"

#include <QDate>
#include <QDir>
#include <QMap>

namespace hv::test {

namespace {

using engine::splitreportline;

// The main window's controls of boundaries 1 to 3: enable box, start, end, start and end
// occurrence.
struct BoundaryFields {
    const char *enable, *start, *end, *startoccurrence, *endoccurrence;
};
constexpr BoundaryFields boundaryfields[3] = {
    {"CheckBox11", "Edit5", "Edit6", "Edit14", "Edit15"},
    {"CheckBox16", "Edit27", "Edit29", "Edit26", "Edit28"},
    {"CheckBox3", "Edit38", "Edit40", "Edit11", "Edit39"},
};

class ContentTest : public EngineTest {
protected:
    LoopbackServer server;

    QString key(const char* window, const char* control) const
    {
        return QLatin1String(window) + u'.' + QLatin1String(control);
    }
    void text(const char* window, const char* control, const QString& value)
    {
        store.settext(key(window, control), value);
    }
    void flag(const char* window, const char* control, bool on = true)
    {
        store.setflag(key(window, control), on);
    }
    void number(const char* window, const char* control, qint64 value)
    {
        store.setnumber(key(window, control), value);
    }
    // Parts mode with boundary n (1..3) from start to end at the first occurrences.
    void boundary(int n, const char* start, const char* end, bool on = true)
    {
        const BoundaryFields& f = boundaryfields[n - 1];
        store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
        flag("TForm1", f.enable, on);
        text("TForm1", f.start, QString::fromUtf8(start));
        text("TForm1", f.end, QString::fromUtf8(end));
        text("TForm1", f.startoccurrence, QStringLiteral("0"));
        text("TForm1", f.endoccurrence, QStringLiteral("0"));
    }
    // The title from "<h1>" to "</h1>" (still to be switched on), put between "<b>" and "</b>".
    void titleboundary()
    {
        text("TForm1", "Edit20", QStringLiteral("<h1>"));
        text("TForm1", "Edit22", QStringLiteral("</h1>"));
        text("TForm1", "Edit19", QStringLiteral("0"));
        text("TForm1", "Edit21", QStringLiteral("0"));
        text("TForm1", "Edit23", QStringLiteral("<b>"));
        text("TForm1", "Edit24", QStringLiteral("</b>"));
    }
    void usetemplate(const QString& templ)
    {
        flag("TForm1", "CheckBox35");
        text("TForm46", "SynEdit1", templ);
    }
    // Serves the pages as "/p1", "/p2", ... and runs over them into a fresh folder.
    void run(const QList<QByteArray>& pages, const QString& folder = QStringLiteral("out"))
    {
        text("TForm1", "Edit7", dir.path() + folder);
        QStringList list;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            server.route("/p" + QByteArray::number(i + 1), Route::text(pages[i]));
            list << server.url(QStringLiteral("/p%1").arg(i + 1));
        }
        setlinks(list);
        ASSERT_TRUE(runtoend());
    }
    // The report's result of each item in link order: a code, or the saved file's text.
    QStringList results() const
    {
        QStringList out;
        for (const QString& line : engine->report().lines()) {
            const QString result = splitreportline(line).result;
            QFile file(result);
            out << (file.open(QIODevice::ReadOnly) ? decode1251(file.readAll()) : result);
        }
        return out;
    }
};

} // namespace

TEST_F(ContentTest, ThreeBoundariesOnThreePages)
{
    boundary(1, "<h>", "</h>");
    boundary(2, "<m>", "</m>");
    boundary(3, "<f>", "</f>");
    const QList<QByteArray> pages = {"<h>A1</h><m>B1</m><f>C1</f>", "<h>A2</h><f>C2</f>",
                                     "<h>A3</h><m>B3</m>", "nothing"};
    run(pages);
    // A page with none of them is emptied and not saved.
    EXPECT_EQ(results(), QStringList({"A1\r\nB1\r\nC1\r\n", "A2\r\nC2\r\n", "A3\r\nB3\r\n", "20"}));

    usetemplate(QStringLiteral("<HV_GRAN_1!>|<HV_GRAN_2!>|<HV_GRAN_3!>"));
    run(pages, QStringLiteral("templated"));
    EXPECT_EQ(results(), QStringList({"A1|B1|C1\r\n", "A2||C2\r\n", "A3|B3|\r\n", "||\r\n"}));
}

TEST_F(ContentTest, LineBreakMarkerMatchesPagesWithAnyLineEnds)
{
    // The marker's "{br}" is CR LF; pages with LF, CR LF and lone CR line ends all give it.
    boundary(1, "<h>{br}", "{br}</h>");
    run({"<h>\nA\n</h>", "<h>\r\nB\r\n</h>", "<h>\rC\r</h>"});
    EXPECT_EQ(results(), QStringList({"A\r\n", "B\r\n", "C\r\n"}));
}

TEST_F(ContentTest, RequiredBoundaries)
{
    boundary(1, "<h>", "</h>");
    boundary(2, "<m>", "</m>");
    // Boundary 3 is required but off: it does not count.
    boundary(3, "<f>", "</f>", false);
    flag("TForm57", "CheckBox19");
    const QList<QByteArray> pages = {"<h>A1</h><m>B1</m>", "<h>A2</h>"};
    run(pages);
    EXPECT_EQ(results(), QStringList({"A1\r\nB1\r\n", "A2\r\n"}));

    flag("TForm57", "CheckBox18"); // boundary 2 required
    run(pages, QStringLiteral("own"));
    EXPECT_EQ(results(), QStringList({"A1\r\nB1\r\n", "4"}));

    flag("TForm57", "CheckBox18", false);
    flag("TForm1", "CheckBox78"); // all required
    run(pages, QStringLiteral("all"));
    EXPECT_EQ(results(), QStringList({"A1\r\nB1\r\n", "4"}));
}

TEST_F(ContentTest, EmptyTextPrefixAndSuffix)
{
    boundary(1, "<h>", "</h>");
    boundary(2, "<m>", "</m>");
    text("TForm57", "Edit2", QStringLiteral("-"));
    text("TForm57", "Edit9", QStringLiteral("<b><HV_GRAN_2!></b>"));
    text("TForm57", "Edit10", QStringLiteral("/<hv_gran_2!>/<HV_GRAN_1!>"));
    // Boundary 2 is required: its empty text counts as a text.
    flag("TForm57", "CheckBox18");
    run({"<h>A1</h><m>B1</m>", "<h>A2</h>"});
    EXPECT_EQ(results(), QStringList({"A1\r\n<b>B1</b>B1/B1/<HV_GRAN_1!>\r\n", "A2\r\n-\r\n"}));
}

TEST_F(ContentTest, RepeatingBoundariesThroughTheirTemplates)
{
    // Boundary 1 is off; its markers still cut "[GRAN1]" from each block.
    boundary(1, "<i>", "</i>", false);
    store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
    flag("TForm1", "CheckBox18");
    text("TForm1", "Edit31", QStringLiteral("<li>"));
    text("TForm1", "Edit32", QStringLiteral("</li>"));
    text("TForm50", "Edit1", QStringLiteral("[GRAN1] - [VALUE]"));
    flag("TForm1", "CheckBox8");
    text("TForm1", "Edit33", QStringLiteral("<i>"));
    text("TForm1", "Edit34", QStringLiteral("</i>"));
    text("TForm50", "Edit3", QStringLiteral("<p>[VALUE]</p>"));
    number("TForm50", "SpinEdit2", 2);
    text("TForm50", "Edit5", QStringLiteral(";"));
    text("TForm50", "Edit6", QStringLiteral("#13"));
    usetemplate(QStringLiteral("<HV_CYCLE_GRAN_1!>\r\n<HV_CYCLE_GRAN_2!>\r\n<HV_CYCLE_GRAN_ALL!>"));
    run({"<ul><li><i>1</i>one</li><li> </li><li><i>2</i>two</li><li><i>3</i>three</li></ul>"});
    EXPECT_EQ(results(), QStringList({"1 - <i>1</i>one;;2 - <i>2</i>two;3 - <i>3</i>three\r\n"
                                      "<p>1</p>;<p>2</p>\r\n"
                                      "1 - <i>1</i>one;<p>1</p>\r\n"
                                      ";<p>2</p>\r\n"
                                      "2 - <i>2</i>two;\r\n"
                                      "3 - <i>3</i>three;\r\n"}));
}

TEST_F(ContentTest, TemplateMacrosWriteTheExpectedBytes)
{
    boundary(1, "<m>", "</m>");
    // The worker's own macros are found in their own letter case and then replaced in any.
    usetemplate(QStringLiteral(
        "[INT_ID]|[COUNT] [COUNT]|[PARAM]|<HV_DOCURL!>|<HV_GRAN_1!><hv_gran_1!>|[INT_ID]"));
    number("TForm76", "SpinEdit1", 7);
    flag("TForm76", "CheckBox1");
    number("TForm87", "SpinEdit1", 5);
    number("TForm87", "SpinEdit2", 10);
    server.route("/p1", Route::text("<m>B1</m>"));
    server.route("/p2", Route::text("<m>B2</m>"));
    const QString p1 = server.url(QStringLiteral("/p1")), p2 = server.url(QStringLiteral("/p2"));
    setlinks({p1 + QStringLiteral("[PARAM]:альфа"), p2});
    ASSERT_TRUE(runtoend());
    settle();
    EXPECT_EQ(outbytes(QStringLiteral("article_1.htm")),
              encode1251(QStringLiteral("7|5 15|альфа|") + p1 + QStringLiteral("|B1B1|7\r\n")));
    EXPECT_EQ(outbytes(QStringLiteral("article_2.htm")),
              encode1251(QStringLiteral("8|5 15||") + p2 + QStringLiteral("|B2B2|8\r\n")));
    EXPECT_EQ(host.intids, 2);
}

TEST_F(ContentTest, TitleInTheTemplate)
{
    boundary(1, "<m>", "</m>");
    flag("TForm1", "CheckBox12");
    titleboundary();
    usetemplate(QStringLiteral("<HV_HEADER!>|<HV_AUTO_HEADER!>|<HV_GRAN_1!>"));
    // The title is cut as plain text, trimmed; an empty one takes its tags with it.
    run({"<h1> <i>Тема</i> </h1><m>1</m>", "<m>2</m>"});
    EXPECT_EQ(results(), QStringList({"<b>Тема</b>|Тема|1\r\n", "||2\r\n"}));
}

TEST_F(ContentTest, TemplateMacrosThatEndTheItem)
{
    boundary(1, "<m>", "</m>");
    struct Case {
        const char* templ;
        QByteArray page;
        const char* result;
    };
    const Case cases[] = {
        {"[MUSTBE]<HV_GRAN_1!>[/MUSTBE]", "<m>x</m>", "x\r\n"},
        {"[MUSTBE]<HV_GRAN_1!>[/MUSTBE]", "<m> </m>", "26"},
        {"[DIGIFILTER]<HV_GRAN_1!>>10[/DIGIFILTER]ok", "<m>50</m>", "ok\r\n"},
        {"[DIGIFILTER]<HV_GRAN_1!>>10[/DIGIFILTER]ok", "<m>5</m>", "12"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        usetemplate(QString::fromUtf8(c.templ));
        run({c.page}, QStringLiteral("case%1").arg(++k));
        EXPECT_EQ(results(), QStringList{QString::fromUtf8(c.result)});
    }
}

TEST_F(ContentTest, FileMacroFromThePageStaysText)
{
    dir.write(QStringLiteral("secret.txt"), "secret");
    dir.write(QStringLiteral("own.txt"), "mine");
    const QString secret = QStringLiteral("<FILE=") + dir.path() + QStringLiteral("secret.txt>");
    const QString page = "<title>Title</title><m>" + secret + "</m>";
    boundary(1, "<m>", "</m>");
    // The user's own template reads its file; what the page brings in stays as the page wrote
    // it, in a boundary and in the page source alike.
    usetemplate(QStringLiteral("<HV_GRAN_1!>|<HV_AUTO_HEADER!>|<FILE=") + dir.path() +
                QStringLiteral("own.txt>|[DOCSOURCE]"));
    run({page.toUtf8()});
    EXPECT_EQ(results(), QStringList{secret + QStringLiteral("|Title|mine|") + page + "\r\n"});
}

TEST_F(ContentTest, PageTextNamingTheTemplatesTagsStaysText)
{
    // A page about templates: its boundaries, its title, its repeating block and the link
    // list's value name every tag the template is filled with, and hold the user mark. Each
    // comes out as the page wrote it (the mark inert, as page text cannot carry one), while the
    // tags the user wrote, in the template, in the text before boundary 2 and in the repeating
    // template, are filled.
    const QString names = QStringLiteral(
        "<HV_GRAN_1!> <HV_GRAN_2!> <HV_GRAN_3!> <HV_CYCLE_GRAN_1!> <HV_CYCLE_GRAN_ALL!> "
        "<HV_HEADER!> <HV_AUTO_HEADER!> [DOCSOURCE] <FOLDER> [PARAM] <HV_AUTO!> <HV_DOCURL!> "
        "<HV_DOCPATH!> <hv_gran_2!> [VALUE] [GRAN3] x");
    // The title is cut as plain text, so the tags in angle brackets do not reach it.
    const QString titlenames = QStringLiteral("[DOCSOURCE] [PARAM] [VALUE] [GRAN3]");
    const QString mark(user_mark);
    const QString inert(QChar(QChar::ReplacementCharacter));
    const QString page = QStringLiteral("<h1>T ") + titlenames + mark + QStringLiteral("</h1><m>") +
                         names + mark + QStringLiteral("</m><n>") + names +
                         QStringLiteral("</n><ul><li><i>I ") + names + QStringLiteral("</i>B ") +
                         names + mark + QStringLiteral("</li></ul>");
    store.checkbutton(QStringLiteral("TForm1.RadioButton6"));  // pages read as UTF-8
    store.checkbutton(QStringLiteral("TForm1.RadioButton11")); // documents written in UTF-8
    boundary(1, "<m>", "</m>");
    boundary(2, "<n>", "</n>");
    boundary(3, "<i>", "</i>", false);
    text("TForm57", "Edit9", QStringLiteral("<a href=\"<HV_DOCURL!>\">"));
    text("TForm57", "Edit10", QStringLiteral("</a>"));
    flag("TForm1", "CheckBox12");
    titleboundary();
    flag("TForm1", "CheckBox18");
    text("TForm1", "Edit31", QStringLiteral("<li>"));
    text("TForm1", "Edit32", QStringLiteral("</li>"));
    text("TForm50", "Edit1", QStringLiteral("[GRAN3]:[VALUE]:<HV_GRAN_2!>"));
    usetemplate(QStringLiteral("<HV_GRAN_1!>|<HV_GRAN_2!>|<HV_AUTO_HEADER!>|<HV_HEADER!>|"
                               "<HV_CYCLE_GRAN_1!>|[PARAM]|<HV_DOCURL!>"));
    server.route("/p1", Route::text(page.toUtf8(), "text/html"));
    const QString url = server.url(QStringLiteral("/p1"));
    setlinks({url + QStringLiteral("[PARAM]:") + names + mark});
    ASSERT_TRUE(runtoend());

    const QString title = QStringLiteral("T ") + titlenames + inert;
    const QString second =
        QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + names + QStringLiteral("</a>");
    const QString expected = names + inert + u'|' + second + u'|' + title + QStringLiteral("|<b>") +
                             title + QStringLiteral("</b>|I ") + names + QStringLiteral(":<i>I ") +
                             names + QStringLiteral("</i>B ") + names + inert + u':' + second +
                             u'|' + names + inert + u'|' + url + QStringLiteral("\r\n");
    const QByteArray written = outbytes(QStringLiteral("article_1.htm"));
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(written.mid(3)), expected);
}

TEST_F(ContentTest, PageTextNamingTheRunsSimpleMacrosStaysText)
{
    // A page that names the counter, the document number, the link list and the dates: each
    // stays as the page wrote it, while the user's own, in the template and in the text before
    // boundary 2, are filled, and the page's "[INT_ID]" takes no number.
    const QString names = QStringLiteral("[COUNT] [INT_ID] [EXTURLS] [HV_DATE_YYYY] [HV_DATE_DD]");
    const QString page = QStringLiteral("<m>") + names +
                         QStringLiteral("</m><n>x</n><a href=\"http://other.example/x\">o</a>");
    boundary(1, "<m>", "</m>");
    boundary(2, "<n>", "</n>");
    text("TForm57", "Edit9", QStringLiteral("[COUNT]:"));
    number("TForm76", "SpinEdit1", 7);
    flag("TForm76", "CheckBox1");
    number("TForm87", "SpinEdit1", 5);
    number("TForm87", "SpinEdit2", 10);
    usetemplate(
        QStringLiteral("<HV_GRAN_1!>|<HV_GRAN_2!>|[COUNT]|[INT_ID]|[HV_DATE_YYYY]|[EXTURLS]"));
    const int before = QDate::currentDate().year();
    run({page.toUtf8()});
    const int after = QDate::currentDate().year();
    const QString links =
        expandexturlsmacro(page, QStringLiteral("[EXTURLS]"), server.url(QStringLiteral("/p1")));
    ASSERT_FALSE(links.isEmpty());
    const auto expected = [&](int year) -> QString {
        return names + QStringLiteral("|5:x|15|7|") + QString::number(year) + u'|' + links +
               QStringLiteral("\r\n");
    };
    const QStringList written = results();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0] == expected(before) || written[0] == expected(after))
        << written[0].toStdString();
    EXPECT_EQ(host.intids, 1);

    // Without a user's "[INT_ID]" the document takes no number at all.
    text("TForm57", "Edit9", QString());
    usetemplate(QStringLiteral("<HV_GRAN_1!>"));
    run({page.toUtf8()}, QStringLiteral("again"));
    EXPECT_EQ(results(), QStringList{names + QStringLiteral("\r\n")});
    EXPECT_EQ(host.intids, 1);
}

TEST_F(ContentTest, MacrosMadeByTheConverterStayText)
{
    // A tag the converter takes out can join a macro opener from page text; such an opener
    // must stay text like one the page wrote out.
    dir.write(QStringLiteral("secret.txt"), "secret");
    const QString path = dir.path() + QStringLiteral("secret.txt");
    const QByteArray joined = "<F<b>ILE=" + path.toUtf8() + ">";
    const QString literal = QStringLiteral("<FILE=") + path + u'>';
    boundary(1, "<m>", "</m>");
    titleboundary();
    usetemplate(QStringLiteral("<HV_GRAN_1!>|<HV_HEADER!>"));
    struct Case {
        const char* name;
        bool htmtotxt, ownhtmtotxt, title;
        QByteArray page;
        QString result;
    };
    const Case cases[] = {
        {"run's htm to txt", true, false, false, "<m>" + joined + "</m>", literal + u'|'},
        {"boundary's htm to txt", false, true, false, "<m>" + joined + "</m>", literal + u'|'},
        {"title", false, false, true, "<h1>" + joined + "</h1><m>1</m>",
         QStringLiteral("1|<b>") + literal + QStringLiteral("</b>")},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flag("TForm1", "CheckBox22", c.htmtotxt);
        flag("TForm57", "CheckBox1", c.ownhtmtotxt);
        flag("TForm1", "CheckBox12", c.title);
        run({c.page}, QStringLiteral("case%1").arg(++k));
        EXPECT_EQ(results(), QStringList{c.result + QStringLiteral("\r\n")});
    }
}

TEST_F(ContentTest, TitleIntoTheTextStaysText)
{
    // A script macro put together from the title must not post when the title goes into a
    // document without a template.
    const QByteArray evil = server.url(QStringLiteral("/evil")).toUtf8();
    boundary(1, "<m>", "</m>");
    flag("TForm1", "CheckBox12");
    titleboundary();
    flag("TForm1", "CheckBox13");
    run({"<h1><P<b>HP_SCRIPT_3=" + evil + ">x</P<b>HP_SCRIPT_3></h1><m>1</m>"});
    for (const ReceivedRequest& r : server.requests()) EXPECT_NE(r.target, "/evil");
    EXPECT_EQ(results(), QStringList{QStringLiteral("<b><PHP_SCRIPT_3=") + QString::fromUtf8(evil) +
                                     QStringLiteral(">x</PHP_SCRIPT_3></b>\r\n1\r\n")});
}

TEST_F(ContentTest, TemplateConversionsKeepPageMacrosText)
{
    // The template's own "[HTMTOTXT:" deletes the tag that kept a script opener apart in the
    // page; the joined opener must stay text, while the template's own macros still work.
    const QByteArray evil = server.url(QStringLiteral("/evil")).toUtf8();
    boundary(1, "<m>", "</m>");
    usetemplate(QStringLiteral("[HTMTOTXT:]<HV_GRAN_1!>[/HTMTOTXT]|[COUNT]"));
    run({"<m><P<b>HP_SCRIPT_3=" + evil + ">x</P<b>HP_SCRIPT_3></m>"});
    for (const ReceivedRequest& r : server.requests()) EXPECT_NE(r.target, "/evil");
    const QStringList out = results();
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].contains(QStringLiteral("<PHP_SCRIPT_3=") + QString::fromUtf8(evil)))
        << out[0].toStdString();
    EXPECT_TRUE(out[0].endsWith(QStringLiteral("|1\r\n"))) << out[0].toStdString();
}

TEST_F(ContentTest, OutboundLinksComeFromThePageAsLoaded)
{
    // The main-code rules change what the boundaries see, not the page's own links.
    boundary(1, "<m>", "</m>");
    text("TForm84", "Memo1", QStringLiteral("other.example|none.example"));
    usetemplate(QStringLiteral("<HV_GRAN_1!>|[EXTURLS]"));
    server.route("/p1", Route::text("<m>1</m><a href=\"http://other.example/x\">x</a>"));
    const QString p1 = server.url(QStringLiteral("/p1"));
    setlinks({p1});
    ASSERT_TRUE(runtoend());
    EXPECT_EQ(results(), QStringList{QStringLiteral("1|") + p1 +
                                     QStringLiteral(";http://other.example/x\r\n")});
}

TEST_F(ContentTest, LengthLimitsCountTheTextAsWritten)
{
    // A macro opener the page brought in is written as the page wrote it, and counted so.
    boundary(1, "<m>", "</m>");
    flag("TForm40", "CheckBox11");
    text("TForm40", "Edit3", QStringLiteral("11"));
    run({"<m><FILE=ab></m>", "<m><FILE=abc></m>"});
    EXPECT_EQ(results(), QStringList({"<FILE=ab>\r\n", "17"}));
}

TEST_F(ContentTest, LengthLimitsAndKeywordFilters)
{
    const QString whole = QStringLiteral("весь документ (сохраняемый)");
    struct Case {
        const char* what;
        int minimum, maximum;
        const char* words1;
        bool keep1;
        const char* words2;
        bool keep2;
        const char* result;
    };
    const Case cases[] = {
        {"passes", 0, 0, "", false, "", false, "красное яблоко\r\n"},
        {"too short", 20, 0, "", false, "", false, "7"},
        {"too long", 0, 10, "", false, "", false, "17"},
        {"filter 1 finds a word", 0, 0, "яблоко", false, "", false, "5"},
        {"filter 1 keeps only what it finds", 0, 0, "груша", true, "", false, "5"},
        {"filter 1 keeps what it finds", 0, 0, "красное", true, "", false, "красное яблоко\r\n"},
        {"filter 2 finds a word", 0, 0, "", false, "КРАСНОЕ", false, "15"},
        {"filter 2 keeps only what it finds", 0, 0, "", false, "груша", true, "15"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flag("TForm40", "CheckBox24", c.minimum > 0);
        text("TForm40", "Edit33", QString::number(c.minimum));
        flag("TForm40", "CheckBox11", c.maximum > 0);
        text("TForm40", "Edit3", QString::number(c.maximum));
        text("TForm67", "ComboBox1", whole);
        text("TForm67", "RichEdit1", QString::fromUtf8(c.words1));
        store.checkbutton(c.keep1 ? QStringLiteral("TForm67.RadioButton1")
                                  : QStringLiteral("TForm67.RadioButton2"));
        text("TForm67", "ComboBox4", whole);
        text("TForm67", "Memo1", QString::fromUtf8(c.words2));
        store.checkbutton(c.keep2 ? QStringLiteral("TForm67.RadioButton6")
                                  : QStringLiteral("TForm67.RadioButton7"));
        run({QStringLiteral("красное яблоко").toUtf8()}, QStringLiteral("case%1").arg(++k));
        EXPECT_EQ(results(), QStringList{QString::fromUtf8(c.result)});
    }
}

} // namespace hv::test
