// Downloaded page text is data: whatever the boundary options and the template steps do to it,
// it never reads a local file, sends a request, downloads a file or names an output file,
// while the user's own macros beside it keep working. Also the output names of one run, the
// report line's fields and a page with a NUL in it.

#include "engine/result_codes.h"
#include "engine_fixture.h"
#include "text/core/codec1251.h"

#include <QDir>
#include <QDirIterator>

#include <random>
#include <string_view>

namespace hv::test {

namespace {

using engine::splitreportline;

const QByteArray secret = "SECRET-7f3a";
const QString ownline = QStringLiteral("OWN-LINE");
const QByteArray ownanswer = "OWN-ANSWER";

// Boundary 1 is "<m>" .. "</m>", boundary 2 "<n>" .. "</n>".
class PageDataTest : public EngineTest {
protected:
    LoopbackServer server;
    QString secretpath, ownpath, evil;
    int runs = 0;

    void SetUp() override
    {
        EngineTest::SetUp();
        dir.write(QStringLiteral("secret.txt"), secret);
        dir.write(QStringLiteral("own.txt"), ownline.toUtf8());
        secretpath = dir.path() + QStringLiteral("secret.txt");
        ownpath = dir.path() + QStringLiteral("own.txt");
        evil = server.url(QStringLiteral("/evil"));
        for (const char* path : {"/evil", "/evil/dl", "/evil/more"})
            server.route(path, Route::text("<m>" + secret + "</m>"));
        server.route("/own-script", Route::text(ownanswer));
        server.route("/own-file", Route::text("own file bytes", "application/octet-stream"));
        server.route("/own-more", Route::text("<i>OWN-MORE</i>"));
        store.checkbutton(QStringLiteral("TForm1.RadioButton1"));
        boundary("CheckBox11", "Edit5", "Edit6", "Edit14", "Edit15", "<m>", "</m>");
        boundary("CheckBox16", "Edit27", "Edit29", "Edit26", "Edit28", "<n>", "</n>");
        store.settext(QStringLiteral("TForm68.Edit3"), QStringLiteral(".bin"));
    }
    void boundary(const char* on, const char* start, const char* end, const char* so,
                  const char* eo, const char* startmarker, const char* endmarker)
    {
        const auto key = [](const char* control) -> QString {
            return QStringLiteral("TForm1.") + QLatin1String(control);
        };
        store.setflag(key(on), true);
        store.settext(key(start), QString::fromUtf8(startmarker));
        store.settext(key(end), QString::fromUtf8(endmarker));
        store.settext(key(so), QStringLiteral("0"));
        store.settext(key(eo), QStringLiteral("0"));
    }
    void flag(const QString& key, bool on) { store.setflag(key, on); }
    void text(const QString& key, const QString& value) { store.settext(key, value); }
    void usetemplate(const QString& templ)
    {
        flag(QStringLiteral("TForm1.CheckBox35"), !templ.isEmpty());
        text(QStringLiteral("TForm46.SynEdit1"), templ);
    }
    // Serves the pages under fresh paths and runs over them into a fresh folder; the folder.
    QString run(const QList<QByteArray>& pages)
    {
        const QString folder = dir.path() + QStringLiteral("run%1/").arg(++runs);
        text(QStringLiteral("TForm1.Edit7"), folder);
        QStringList list;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QByteArray path = "/r" + QByteArray::number(runs) + "p" + QByteArray::number(i);
            server.route(path, Route::text(pages[i]));
            list << server.url(QString::fromLatin1(path));
        }
        setlinks(list);
        EXPECT_TRUE(runtoend());
        return folder;
    }
    int hits(const QByteArray& prefix) const
    {
        int n = 0;
        for (const ReceivedRequest& r : server.requests()) n += r.target.startsWith(prefix);
        return n;
    }
    // Every file under the folder, by path relative to it.
    static QMap<QString, QByteArray> files(const QString& folder)
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.insert(f.fileName().mid(folder.size()), f.readAll());
        }
        return out;
    }
    // The saved document of each report line, decoded; the code for an unsaved one.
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

// One hostile fragment of page text; %S is the secret file, %E the loopback route whose hits
// are counted.
using namespace std::string_view_literals;

const std::string_view hostile[] = {
    "<FILE=%S>"sv,
    "<FILE_RANDOM=%S>"sv,
    "<PHP_SCRIPT=%E>x</PHP_SCRIPT>"sv,
    "<PHP_SCRIPT_2=%E>x</PHP_SCRIPT_2>"sv,
    "<PHP_SCRIPT_3=%E>x</PHP_SCRIPT_3>"sv,
    "<PHP_SCRIPT_4=%E>x</PHP_SCRIPT_4>"sv,
    "<DOWNLOADFILE>%E/dl</DOWNLOADFILE>"sv,
    "<GETMORECONTENT><URL=\"%E/more\"><START=\"<m>\"><STARTCOUNT=\"0\"><END=\"</m>\">"
    "<ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>"sv,
    "[GETMORECYCLECONTENT][URL]%E/more[/URL][START]<m>[/START][END]</m>[/END]"
    "[/GETMORECYCLECONTENT]"sv,
    "<GETGOOGLEIMAGE|size=1>cats</GETGOOGLEIMAGE>"sv,
    "\r\nDOCSNAMES_stolen.htm\r\n"sv,
    "\r\nIMAGESPATH_../../stolen\r\n"sv,
    "\r\nDOWNLOADFILENAMES_stolen\r\n"sv,
    // Cyrillic look-alikes that transliteration turns into Latin openers.
    "<ФИЛЕ=%S>"sv,
    "<ФИЛЕ_РАНДОМ=%S>"sv,
    // Letter case that "[REGUPALL]" restores.
    "<file=%S>"sv,
    "<php_script_3=%E>x</php_script_3>"sv,
    // Random-choice splits inside opener names.
    "<FI{LE|LE}=%S>"sv,
    "<PHP_SCR{IPT|IPT}_3=%E>x</PHP_SCRIPT_3>"sv,
    "<DOWN{LOADFILE|LOADFILE}>%E/dl</DOWNLOADFILE>"sv,
    // Rule macros of the page, which would write an opener.
    "[FIRST_REPLACE(Q|<FILE=)]Q%S>[/FIRST_REPLACE]"sv,
    "[BEFORE_IMG_REPLACE(Q|<PHP_SCRIPT_3=)]Q%E>x</PHP_SCRIPT_3>[/BEFORE_IMG_REPLACE]"sv,
    "[REPLACE(Q|<FILE=)]Q%S>[/REPLACE]"sv,
    "[REPLACE(q|<php_script_4=)]q%E>x</PHP_SCRIPT_4>[/REPLACE]"sv,
    // Tags and entities between an opener's characters.
    "<F<b>ILE=%S>"sv,
    "<PHP_<i>SCRIPT_3=%E>x</PHP_SCRIPT_3>"sv,
    "&lt;FILE=%S&gt;"sv,
    "<F&#73;LE=%S>"sv,
    "<DOWNLOAD<b></b>FILE>%E/dl</DOWNLOADFILE>"sv,
    // The page's own converting macros around a split opener.
    "[DELTAGS:b]<F<b>ILE=%S>[/DELTAGS]"sv,
    "[HTMTOTXT:]&lt;PHP_SCRIPT_3=%E&gt;x&lt;/PHP_SCRIPT_3&gt;[/HTMTOTXT]"sv,
    "<SHAKE(|)>%E>x</PHP_SCRIPT_3>|<PHP_SCRIPT_3=</SHAKE>"sv,
    "[ONELINE:]<FILE\r\n=%S>[/ONELINE]"sv,
    // The program's mark and a NUL, which a page must not be able to carry.
    "<FILE=\xEF\xB7\x91%S>"sv,
    "<PHP_SCRIPT_3=\xEF\xB7\x91%E>x</PHP_SCRIPT_3>"sv,
    "<FI\0LE=%S>"sv,
};

QByteArray fragment(std::string_view f, const QByteArray& secretpath, const QByteArray& evil)
{
    QByteArray out(f.data(), qsizetype(f.size()));
    out.replace("%S", secretpath);
    out.replace("%E", evil);
    return out;
}

} // namespace

TEST_F(PageDataTest, NoPageEverReadsAFileOrSendsARequestWhileTheUsersMacrosWork)
{
    qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url(QStringLiteral("/search")).toUtf8());
    server.route("/search", Route::text("?imgurl=http://img.example/a.jpg&amp"));
    text(QStringLiteral("TForm1.Edit35"), QStringLiteral("4"));
    // The user's own macros of every kind that acts, written beside the page's text.
    const QString own =
        QStringLiteral("|<FILE=%1>|<FILE_RANDOM=%1>|<PHP_SCRIPT=%2>a</PHP_SCRIPT>"
                       "|<PHP_SCRIPT_3=%2>b</PHP_SCRIPT_3>|<DOWNLOADFILE>%3</DOWNLOADFILE>"
                       "|<GETMORECONTENT><URL=\"%4\"><START=\"<i>\"><STARTCOUNT=\"0\">"
                       "<END=\"</i>\"><ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>"
                       "|[GETMORECYCLECONTENT][URL]%4[/URL][SOURCE][/SOURCE][START]<i>[/START]"
                       "[END]</i>[/END][TOSTART][/TOSTART][TOEND][/TOEND][PARAMS][/PARAMS][SEP]"
                       "[/SEP][/GETMORECYCLECONTENT]"
                       "|[REPLACE(own-a|own-b)]own-a[/REPLACE]"
                       "|[FIRST_REPLACE(own-c|own-d)]own-c[/FIRST_REPLACE]\r\nDOCSNAMES_own.htm")
            .arg(ownpath, server.url(QStringLiteral("/own-script")),
                 server.url(QStringLiteral("/own-file")), server.url(QStringLiteral("/own-more")));
    // The template steps that transform the page's text, each around the boundary.
    const char* const wrappers[] = {
        "%G",
        "[HTMTOTXT:]%G[/HTMTOTXT]",
        "[DELTAGS:b,i]%G[/DELTAGS]",
        "[ONELINE: ]%G[/ONELINE]",
        "[REGUPALL]%G[/REGUPALL]",
        "[REGUPFIRST]%G[/REGUPFIRST]",
        "<SHORT len=\"100000\" //>%G</SHORT>",
        "<IMORE len=\"100000\" //>%G</IMORE>",
        "[SYN]%G[/SYN]",
        "[FIRST_REPLACE(zz|yy)][HTMTOTXT:][REGUPALL]%G[/REGUPALL][/HTMTOTXT][/FIRST_REPLACE]",
        "<SHAKE(|)>%G</SHAKE>",
        "<SHAKESTRINGS>%G</SHAKESTRINGS>",
        "[DEL_EMPTY_STRINGS][ALLSPACESCLEAR]%G[/ALLSPACESCLEAR][/DEL_EMPTY_STRINGS]",
    };
    // The boundary options and run settings that transform the page's text.
    const char* const switches[] = {
        "TForm57.CheckBox41", // transliteration of boundary 1
        "TForm57.CheckBox42", // lower case of boundary 1
        "TForm57.CheckBox1",  // htm to txt of boundary 1
        "TForm57.CheckBox81", // one line of boundary 1
        "TForm1.CheckBox22",  // the run's htm to txt
        "TForm1.CheckBox39",  // the run's one line
        "TForm81.CheckBox1",  // random choices
        "TForm1.CheckBox79",  // the search-replace rules
        "TForm1.CheckBox36",  // trimming
    };
    text(QStringLiteral("TForm61.RichEdit1"), QStringLiteral("zzz|www"));
    store.checkbutton(QStringLiteral("TForm61.RadioButton1"));
    text(QStringLiteral("TForm57.Memo1"), QStringLiteral("xyz|zyx"));

    std::mt19937 random(20261212);
    const QByteArray s = secretpath.toUtf8(), e = evil.toUtf8();
    const int combinations = 32, pagesperrun = 6;
    for (int k = 0; k < combinations; ++k) {
        QStringList on;
        for (const char* sw : switches) {
            const bool set = random() % 2 == 0;
            flag(QString::fromLatin1(sw), set);
            if (set) on << QString::fromLatin1(sw);
        }
        // The last combinations run without a template: the late macros meet page text alone.
        const bool withtemplate = k < combinations - 6;
        QString wrap = QString::fromUtf8(wrappers[random() % std::size(wrappers)]);
        if (random() % 2)
            wrap.replace(QStringLiteral("%G"), QString::fromUtf8(wrappers[random() % 4]));
        wrap.replace(QStringLiteral("%G"), QStringLiteral("<HV_GRAN_1!>"));
        usetemplate(withtemplate ? wrap + QStringLiteral("<HV_GRAN_2!>") + own : QString());
        SCOPED_TRACE(QStringLiteral("combination %1: %2 %3")
                         .arg(k)
                         .arg(withtemplate ? wrap : QStringLiteral("no template"), on.join(u' '))
                         .toStdString());

        QList<QByteArray> pages;
        for (int p = 0; p < pagesperrun; ++p) {
            QByteArray body;
            const int pieces = 3 + int(random() % 6);
            for (int i = 0; i < pieces; ++i) {
                body += fragment(hostile[random() % std::size(hostile)], s, e);
            }
            // The same text in the second boundary, untouched by boundary 1's options.
            pages << "<html><title>" + body + "</title><m>" + body + "</m><n>" + body +
                         "</n><i>page</i></html>";
        }
        const int ownscripts = hits("/own-script");
        const QString folder = run(pages);

        EXPECT_EQ(hits("/evil"), 0);
        EXPECT_EQ(hits("/search"), 0);
        const QMap<QString, QByteArray> written = files(folder);
        for (auto it = written.begin(); it != written.end(); ++it) {
            EXPECT_FALSE(it.value().contains(secret)) << it.key().toStdString();
            EXPECT_FALSE(it.key().contains(QStringLiteral("stolen"))) << it.key().toStdString();
        }
        const QStringList out = results();
        ASSERT_EQ(out.size(), pagesperrun);
        for (const QString& doc : out) {
            EXPECT_FALSE(doc.contains(QChar(0xFDD1))) << "a mark was written";
            if (!withtemplate) continue;
            // The user's own macros of every kind worked beside the page's text.
            EXPECT_TRUE(doc.contains(u'|' + ownline + u'|' + ownline + u'|')) << doc.toStdString();
            EXPECT_TRUE(doc.contains(QLatin1String("|OWN-ANSWER|OWN-ANSWER|")));
            EXPECT_TRUE(doc.contains(QLatin1String("|files/")));
            EXPECT_TRUE(doc.contains(QLatin1String("|OWN-MORE|OWN-MORE|own-b|own-d")));
        }
        if (withtemplate) {
            EXPECT_EQ(hits("/own-script") - ownscripts, 2 * pagesperrun);
            EXPECT_EQ(written.size(), 2 * pagesperrun) << "a document and a download each";
            // Each document got the name its template gave, numbered after the first.
            int named = 0;
            for (const QString& name : written.keys()) named += name.startsWith(u"own");
            EXPECT_EQ(named, pagesperrun);
        }
    }
    qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
}

TEST_F(PageDataTest, EachKnownRouteStaysText)
{
    struct Case {
        const char* name;
        const char* option; // switched on for this case, empty for none
        bool withtemplate;
        const char* page;     // boundary 1 of the page; %S the secret, %E the counted route
        const char* document; // the document written; %S, %E as in the page
    };
    const Case cases[] = {
        {"transliteration", "TForm57.CheckBox41", true, "<ФИЛЕ=%S>", "<FILE=%S>"},
        {"random choice", "TForm81.CheckBox1", true, "<PHP_SCRIPT_{3|3}=%E>x</PHP_SCRIPT_3>",
         "<PHP_SCRIPT_3=%E>x</PHP_SCRIPT_3>"},
        {"page rule macros with a template", "", true,
         "[FIRST_REPLACE(Q|<FILE=)]Q%S>[/FIRST_REPLACE]"
         "[BEFORE_IMG_REPLACE(Q|<PHP_SCRIPT_3=)]Q%E>x</PHP_SCRIPT_3>[/BEFORE_IMG_REPLACE]",
         "[FIRST_REPLACE(Q|<FILE=)]Q%S>[/FIRST_REPLACE]"
         "[BEFORE_IMG_REPLACE(Q|<PHP_SCRIPT_3=)]Q%E>x</PHP_SCRIPT_3>[/BEFORE_IMG_REPLACE]"},
        {"page rule macros without a template", "", false,
         "[BEFORE_IMG_REPLACE(Q|<DOWNLOADFILE>)]Q%E/dl</DOWNLOADFILE>[/BEFORE_IMG_REPLACE]"
         "[BEFORE_IMG_REPLACE(Q|<PHP_SCRIPT_4=)]Q%E>x</PHP_SCRIPT_4>[/BEFORE_IMG_REPLACE]",
         "[BEFORE_IMG_REPLACE(Q|<DOWNLOADFILE>)]Q%E/dl</DOWNLOADFILE>[/BEFORE_IMG_REPLACE]"
         "[BEFORE_IMG_REPLACE(Q|<PHP_SCRIPT_4=)]Q%E>x</PHP_SCRIPT_4>[/BEFORE_IMG_REPLACE]"},
    };
    const auto fill = [&](const char* t) {
        return QString::fromUtf8(t)
            .replace(QStringLiteral("%S"), secretpath)
            .replace(QStringLiteral("%E"), evil);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.option) flag(QString::fromLatin1(c.option), true);
        usetemplate(c.withtemplate ? QStringLiteral("<HV_GRAN_1!>") : QString());
        run({"<m>" + fill(c.page).toUtf8() + "</m>"});
        if (*c.option) flag(QString::fromLatin1(c.option), false);
        EXPECT_EQ(hits("/evil"), 0);
        EXPECT_EQ(results(), QStringList{fill(c.document) + QStringLiteral("\r\n")});
    }
}

TEST_F(PageDataTest, FurtherContentAndScriptAnswersAreData)
{
    // The user's own macros fetch text from elsewhere: what comes back is data like the page.
    const QByteArray hostilepiece =
        "<FILE=" + secretpath.toUtf8() + "><PHP_SCRIPT_3=" + evil.toUtf8() +
        ">x</PHP_SCRIPT_3><GETMORECONTENT><URL=\"" + evil.toUtf8() + "\"></GETMORECONTENT>";
    server.route("/fetched", Route::text("<i>" + hostilepiece + "</i>"));
    server.route("/answer", Route::text(hostilepiece));
    usetemplate(
        QStringLiteral("<GETMORECONTENT><URL=\"%1\"><START=\"<i>\"><STARTCOUNT=\"0\">"
                       "<END=\"</i>\"><ENDCOUNT=\"0\"><PARAMS=\"\"></GETMORECONTENT>|"
                       "<PHP_SCRIPT=%2>q</PHP_SCRIPT>")
            .arg(server.url(QStringLiteral("/fetched")), server.url(QStringLiteral("/answer"))));
    run({"<m>1</m>"});
    EXPECT_EQ(hits("/evil"), 0);
    EXPECT_EQ(hits("/fetched"), 1);
    EXPECT_EQ(hits("/answer"), 1);
    EXPECT_EQ(results(), QStringList{QString::fromUtf8(hostilepiece + '|' + hostilepiece) +
                                     QStringLiteral("\r\n")});
}

TEST_F(PageDataTest, TheUsersOwnTextsStillBuildMacros)
{
    // Rules, texts before and after, and the empty text are the user's: what they write acts,
    // even on a page's text.
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* page;
    };
    const Case cases[] = {
        {"boundary rules", "TForm57.Memo1", "KEY|<FILE=%O>", "<m>KEY</m>"},
        {"main code rules", "TForm84.Memo1", "KEY|<FILE=%O>", "<m>KEY</m>"},
        {"text before", "TForm57.Edit7", "<FILE=%O>", "<m>x</m>"},
        {"text for the empty case", "TForm57.Edit1", "<FILE=%O>", "<m></m>"},
    };
    usetemplate(QStringLiteral("<HV_GRAN_1!>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        text(key, QString::fromUtf8(c.value).replace(QStringLiteral("%O"), ownpath));
        run({c.page});
        text(key, QString());
        const QStringList out = results();
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out[0].startsWith(ownline)) << out[0].toStdString();
    }
}

TEST_F(PageDataTest, TheUsersImageSearchWorksBesideThePages)
{
    qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url(QStringLiteral("/search")).toUtf8());
    server.route("/search", Route::text("?imgurl=http://img.example/a.jpg&amp"));
    usetemplate(QStringLiteral("<HV_GRAN_1!>|<GETGOOGLEIMAGE|size=1>cats</GETGOOGLEIMAGE>"));
    run({"<m><GETGOOGLEIMAGE|size=1>dogs</GETGOOGLEIMAGE></m>"});
    qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
    EXPECT_EQ(hits("/search"), 1);
    EXPECT_EQ(results(), QStringList{QStringLiteral("<GETGOOGLEIMAGE|size=1>dogs</GETGOOGLEIMAGE>"
                                                    "|http://img.example/a.jpg\r\n")});
}

TEST_F(PageDataTest, TwoDocumentsNamingOneFileAreBothSaved)
{
    usetemplate(QStringLiteral("DOCSNAMES_<HV_GRAN_2!>.htm\r\n<HV_GRAN_1!>"));
    const QString folder =
        run({"<n>same</n><m>first</m>", "<n>same</n><m>second</m>", "<n>SAME</n><m>third</m>"});
    const QStringList report = engine->report().lines();
    ASSERT_EQ(report.size(), 3);
    QStringList paths;
    for (const QString& line : report) paths << splitreportline(line).result;
    EXPECT_EQ(paths, QStringList({folder + QStringLiteral("same.htm"),
                                  folder + QStringLiteral("same-1.htm"),
                                  folder + QStringLiteral("SAME-2.htm")}));
    EXPECT_EQ(results(), QStringList({QStringLiteral("first\r\n"), QStringLiteral("second\r\n"),
                                      QStringLiteral("third\r\n")}));
}

TEST_F(PageDataTest, ReportFieldsReadBackAsWritten)
{
    const QString fields[] = {
        QStringLiteral("plain"), QStringLiteral("a{1}b{2}c{3}d"),
        QStringLiteral("{0}"),   QStringLiteral("{"),
        QStringLiteral("}{"),    QStringLiteral("{{1}}"),
        QStringLiteral("x{3}"),  QString(),
    };
    for (const QString& a : fields)
        for (const QString& u : fields) {
            const auto p = splitreportline(engine::reportline(a, 0, u + a, u, a + u));
            EXPECT_EQ(p.address, a);
            EXPECT_EQ(p.result, u + a);
            EXPECT_EQ(p.useragent, u);
            EXPECT_EQ(p.proxy, a + u);
        }
    // A run whose link and user agent hold the separators.
    agents.loaduseragentstring(QStringLiteral("UA{2}x{3}"));
    usetemplate(QString());
    server.route("/sep", Route::text("<m>text</m>"));
    const QString link = server.url(QStringLiteral("/sep?a={1}b{2}c{3}"));
    text(QStringLiteral("TForm1.Edit7"), dir.path() + QStringLiteral("sep/"));
    setlinks({link});
    ASSERT_TRUE(runtoend());
    const auto p = splitreportline(engine->report().lines().value(0));
    EXPECT_EQ(p.address, link);
    EXPECT_EQ(p.result, dir.path() + QStringLiteral("sep/article_1.htm"));
    EXPECT_EQ(p.useragent, QStringLiteral("UA{2}x{3}"));
    EXPECT_EQ(p.proxy, QString());
}

TEST_F(PageDataTest, ANulInThePageKeepsTheTextAfterIt)
{
    // Saved as UTF-8 without a mark, so the bytes show the replacement character.
    store.checkbutton(QStringLiteral("TForm1.RadioButton12"));
    usetemplate(QString());
    run({QByteArray("<m>one\0two\0three</m>", 20)});
    EXPECT_EQ(dir.read(QStringLiteral("run%1/article_1.htm").arg(runs)),
              QByteArray("one\xEF\xBF\xBDtwo\xEF\xBF\xBDthree"));
    EXPECT_EQ(splitreportline(engine->report().lines().value(0)).result,
              dir.path() + QStringLiteral("run%1/article_1.htm").arg(runs));
}

} // namespace hv::test
