// The static site over a plain tree: pagination, menu, page names, heads, encodings, the user's
// file macros only, refusals and failures; the written pages checked by tidy and linkchecker.

#include "export/site_generator.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/macros/user_marks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <memory>
#include <string>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

const QString simpletemplate =
    QStringLiteral("<META><HV_META!></META>\r\n<MENU><HV_MENU!></MENU>\r\n"
                   "<CONTENT><HV_CONTENT!></CONTENT>\r\n");

SiteOptions siteoptions(const QString& folder, const QString& templatetext = simpletemplate)
{
    SiteOptions o;
    o.folder = folder;
    o.templatetext = templatetext;
    return o;
}

QString readpage(const test::TempDir& dir, const QString& name)
{
    const QByteArray bytes = dir.read(QStringLiteral("site/") + name);
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    return decode1251(bytes);
}

QStringList sitefiles(const test::TempDir& dir)
{
    return QDir(dir.file(QStringLiteral("site"))).entryList(QDir::Files, QDir::Name);
}

SiteResult run(const test::FakeDocuments& f, const SiteOptions& o)
{
    std::atomic<bool> stop{false};
    return generatesite(f.docs, o, stop);
}

// Document file names that a page name or a link could trip over: markup and entity look-alikes,
// URL delimiters, names too long for the file system (two of them transliterating alike, one of
// many-byte characters, one of characters outside the basic plane), names that would make a
// hidden page. `shown` is what the link to the document reads.
struct HostileName {
    QString file;
    QString shown;
};
std::vector<HostileName> hostilenames()
{
    return {
        {QStringLiteral("say \"hi\".htm"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("Tom&amp;Jerry.htm"), QStringLiteral("Tom&amp;Jerry")},
        {QStringLiteral("a<b>"), QStringLiteral("a<b>")},
        {QStringLiteral("50% #1? a:b.htm"), QStringLiteral("50% #1? a:b")},
        {QStringLiteral("tab\there.htm"), QStringLiteral("tab\there")},
        {u(u"звезда ★.htm"), u(u"звезда ★")},
        {QString(125, QChar(0x0448)) + QStringLiteral(".htm"), QString(125, QChar(0x0448))},
        {QString(125, QChar(0x0449)) + QStringLiteral(".txt"), QString(125, QChar(0x0449))},
        {QString(252, u'x'), QString(252, u'x')},
        {QString(84, QChar(0x2605)) + QStringLiteral(".htm"), QString(84, QChar(0x2605))},
        {u(u"😀").repeated(63) + QStringLiteral(".htm"), u(u"😀").repeated(63)},
        {QStringLiteral(".htm"), QStringLiteral(".htm")},
        {QStringLiteral(".hidden.htm"), QStringLiteral(".hidden")},
    };
}

// A text as a browser reads an attribute or element text: its character references decoded.
QString entitydecoded(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        if (end < 0) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        if (name == u"amp")
            out += u'&';
        else if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else if (name == u"quot")
            out += u'"';
        else if (name.startsWith(u'#'))
            out += QString::fromUcs4(std::u32string(1, char32_t(name.mid(1).toUInt())).data(), 1);
        else
            out += u'&' + name + u';';
        i = end;
    }
    return out;
}

// Every link of a page: the file its address leads to, as a browser finds it (references
// decoded, then the percent-encoding), and the text it shows; a link whose text holds markup
// is not one.
std::vector<std::pair<QString, QString>> pagelinks(const QString& html)
{
    std::vector<std::pair<QString, QString>> links;
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">([^<]*)</a>"));
    for (const QRegularExpressionMatch& m : link.globalMatch(html))
        links.emplace_back(QUrl::fromPercentEncoding(entitydecoded(m.captured(1)).toUtf8()),
                           entitydecoded(m.captured(2)));
    return links;
}

} // namespace

TEST(SiteGenerator, PaginationTable)
{
    struct Case {
        int documents;
        QStringList pages;
        std::vector<int> entries;
        bool pager;
    };
    const std::vector<Case> cases = {
        {25, {"cat_3.htm", "cat_4.htm", "cat_5.htm"}, {10, 10, 5}, true},
        {10, {"cat_3.htm"}, {10}, false},
        {11, {"cat_3.htm", "cat_4.htm"}, {10, 1}, true},
    };
    for (const Case& c : cases) {
        test::FakeDocuments f;
        for (int g = 0; g < 3; ++g)
            f.document(QStringLiteral("/d/g%1.htm").arg(g), f.group(QStringLiteral("G%1").arg(g)),
                       QStringLiteral("x"));
        const int big = f.group(QStringLiteral("Big"));
        for (int d = 0; d < c.documents; ++d)
            f.document(QStringLiteral("/d/doc %1.htm").arg(d), big,
                       QStringLiteral("text %1").arg(d));
        test::TempDir dir;
        ASSERT_EQ(run(f, siteoptions(dir.file(QStringLiteral("site")))).failedfile, QString());
        QString pager = u(u"страницы: ");
        for (int p = 0; p < c.pages.size(); ++p)
            pager += QStringLiteral("<a href=\"%1\">%2</a> ").arg(c.pages[p]).arg(p + 1);
        for (int p = 0; p < c.pages.size(); ++p) {
            const QString page = readpage(dir, c.pages[p]);
            EXPECT_EQ(page.count(QStringLiteral("<p><h1><a href=\"doc_")), c.entries[size_t(p)])
                << c.documents << " " << c.pages[p].toStdString();
            EXPECT_TRUE(page.contains(u(u"<title>Статьи раздела: Big, cтраница: ") +
                                      QString::number(p + 1) +
                                      QStringLiteral(" | DU Zev ovid</title>")))
                << page.toStdString();
            EXPECT_EQ(page.contains(pager + QStringLiteral("\r\n</CONTENT>")), c.pager)
                << page.toStdString();
        }
        EXPECT_FALSE(
            QFileInfo::exists(dir.file(QStringLiteral("site/cat_%1.htm").arg(3 + c.pages.size()))));
    }
}

TEST(SiteGenerator, MenuIndexSitemapAndPageNames)
{
    test::FakeDocuments f;
    f.document(QStringLiteral("/d/Outside Doc.htm"), -1, QStringLiteral("outside"));
    const int news = f.group(u(u"Новости"));
    f.document(u(u"C:\\docs\\Статья Ёлка.v2.htm"), news, QStringLiteral("first"),
               {QStringLiteral("a, \"b\""), u(u"Заголовок <1>"), QStringLiteral("say \"hi\""), {}});
    const int sub = f.group(QStringLiteral("Sub"), news);
    f.document(QStringLiteral("/d/noext"), sub, QStringLiteral("second"));
    f.document(QStringLiteral("/other/noext.txt"), sub, QStringLiteral("later, numbered"));
    const int only = f.group(QStringLiteral("Only groups"));
    const int inner = f.group(QStringLiteral("Inner"), only);
    f.document(QStringLiteral("/d/inner.htm"), inner, QStringLiteral("inner"));
    test::TempDir dir;
    SiteOptions o = siteoptions(dir.file(QStringLiteral("site")),
                                simpletemplate + QStringLiteral("<HV_TITLE!>|<HV_TITLE!>\r\n"));
    const SiteResult result = run(f, o);
    ASSERT_EQ(result.failedfile, QString());
    EXPECT_EQ(result.indexfile, dir.file(QStringLiteral("site/index.htm")));
    EXPECT_EQ(sitefiles(dir), (QStringList{"Outside_Doc.htm", "cat_1.htm", "cat_2.htm", "cat_3.htm",
                                           "index.htm", "inner.htm", "noext-1.htm", "noext.htm",
                                           "sitemap.htm", "stat_a_elka.htm"}));
    EXPECT_EQ(result.written, 10);
    const QString index = readpage(dir, QStringLiteral("index.htm"));
    EXPECT_TRUE(index.contains(
        u(u"<MENU><p><a href=\"index.htm\" title=\"Новости\">Новости</a></p>\r\n"
          u"<p>&nbsp;&nbsp&nbsp;- <a href=\"cat_1.htm\" title=\"Sub\">Sub</a></p>\r\n"
          u"<p><a href=\"cat_2.htm\" title=\"Only groups\">Only groups</a></p>\r\n"
          u"<p>&nbsp;&nbsp&nbsp;- <a href=\"cat_3.htm\" title=\"Inner\">Inner</a></p>\r\n"
          u"<p><a href=\"sitemap.htm\">Карта сайта</a></p>\r\n</MENU>")))
        << index.toStdString();
    EXPECT_TRUE(
        index.contains(u(u"<p><h1><a href=\"stat_a_elka.htm\">Заголовок <1></a></h1>\r\n\r\n"
                         u"first\r\n\r\n<br>\r\n\r\n</p>")))
        << index.toStdString();
    EXPECT_FALSE(index.contains(QStringLiteral("Outside")));
    const QString onlypage = readpage(dir, QStringLiteral("cat_2.htm"));
    EXPECT_TRUE(onlypage.contains(u(u"<title>Статьи раздела: Only groups | DU Zev ovid</title>")));
    EXPECT_TRUE(onlypage.contains(QStringLiteral("<CONTENT></CONTENT>")));
    EXPECT_TRUE(readpage(dir, QStringLiteral("noext.htm")).contains(QStringLiteral("second")));
    EXPECT_TRUE(
        readpage(dir, QStringLiteral("noext-1.htm")).contains(QStringLiteral("later, numbered")));

    const QString doc = readpage(dir, QStringLiteral("stat_a_elka.htm"));
    EXPECT_TRUE(
        doc.contains(u(u"<META><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       u"charset=windows-1251\" />\r\n\r\n"
                       u"<title>Заголовок &lt;1> | DU Zev ovid</title>\r\n\r\n"
                       u"<meta name=\"keywords\" content=\"a, &quot;b&quot;\" />\r\n\r\n"
                       u"<meta name=\"description\" content=\"say &quot;hi&quot;\" /></META>")))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(u(u"Заголовок <1>|<HV_TITLE!>"))) << "a macro twice is filled once";
    const QString sitemap = readpage(dir, QStringLiteral("sitemap.htm"));
    EXPECT_TRUE(
        sitemap.contains(QStringLiteral("<p><a href=\"Outside_Doc.htm\">Outside Doc</a></p>")));
    EXPECT_TRUE(sitemap.contains(u(u"<title>Карта сайта | DU Zev ovid</title>")));

    // No group with children: no index, the menu holds the sitemap line alone.
    test::FakeDocuments flat;
    flat.document(QStringLiteral("/d/a.htm"), -1, QStringLiteral("a"));
    flat.group(QStringLiteral("empty"));
    test::TempDir dir2;
    SiteOptions o2 = siteoptions(dir2.file(QStringLiteral("site")));
    o2.language = QStringLiteral("deu");
    o2.php = true;
    const SiteResult r2 = run(flat, o2);
    EXPECT_EQ(sitefiles(dir2), (QStringList{"a.php", "sitemap.php"}));
    // What was written is what the result shows: the sitemap, there being no index.
    EXPECT_EQ(r2.indexfile, dir2.file(QStringLiteral("site/sitemap.php")));
    EXPECT_EQ(r2.written, 2);
    EXPECT_TRUE(readpage(dir2, QStringLiteral("a.php"))
                    .contains(QStringLiteral("<MENU><p><a href=\"sitemap.php</p>\r\n</MENU>")));
}

// Every document gets a page of its own: where two file names give one page name (the same
// name in two folders, letters that transliterate alike, letter case alone) or a document's
// name is a listing page's or the sitemap's, the later document takes the first free number,
// and the listing and the sitemap link each document to its own page.
TEST(SiteGenerator, DocumentsWhosePageNamesCoincideGetPagesOfTheirOwn)
{
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("G"));
    const struct {
        const char16_t* path;
        const char* page;
    } documents[] = {
        {u"/a/1.txt", "1.htm"},           {u"/b/1.txt", "1-1.htm"},
        {u"/c/1-1.txt", "1-1-1.htm"},     {u"/a/Ёлка.txt", "elka.htm"},
        {u"/b/Елка.txt", "elka-1.htm"},   {u"/c/ELKA.htm", "ELKA-2.htm"},
        {u"/d/index.htm", "index-1.htm"}, {u"/d/Sitemap.txt", "Sitemap-1.htm"},
        {u"/d/cat_1.htm", "cat_1.htm"},
    };
    for (const auto& d : documents)
        f.document(u(d.path), g, QStringLiteral("text of ") + u(d.path),
                   {{}, QStringLiteral("title of ") + u(d.path), {}, {}});
    test::TempDir dir;
    const SiteResult result = run(f, siteoptions(dir.file(QStringLiteral("site"))));
    ASSERT_EQ(result.failedfile, QString());
    const qsizetype count = sizeof(documents) / sizeof(documents[0]);
    // The documents' pages, one listing page and the sitemap: each written once.
    EXPECT_EQ(result.written, count + 2);
    EXPECT_EQ(sitefiles(dir).size(), count + 2);
    const QString index = readpage(dir, QStringLiteral("index.htm"));
    const QString sitemap = readpage(dir, QStringLiteral("sitemap.htm"));
    for (const auto& d : documents) {
        const QString page = QString::fromLatin1(d.page);
        EXPECT_TRUE(readpage(dir, page).contains(QStringLiteral("text of ") + u(d.path))) << d.page;
        const QString link = QStringLiteral("<a href=\"") + page + QStringLiteral("\">title of ") +
                             u(d.path) + QStringLiteral("</a>");
        EXPECT_TRUE(index.contains(link)) << d.page;
        EXPECT_TRUE(sitemap.contains(link)) << d.page;
    }
    EXPECT_TRUE(index.contains(QStringLiteral("<CONTENT>"))) << "the listing stays the index";

    // No documents at all: the sitemap is the one page written, and what the result names.
    test::FakeDocuments empty;
    empty.group(u(u"Новости"));
    test::TempDir dir2;
    const SiteResult none = run(empty, siteoptions(dir2.file(QStringLiteral("site"))));
    EXPECT_EQ(sitefiles(dir2), QStringList{QStringLiteral("sitemap.htm")});
    EXPECT_EQ(none.written, 1);
    EXPECT_EQ(none.indexfile, dir2.file(QStringLiteral("site/sitemap.htm")));
}

// Whatever a document's file is called, its page has a visible name the file system takes,
// and every link to it in the listings and the sitemap leads there and shows the name as text.
TEST(SiteGenerator, EveryPageNameIsLinkedAsTextAndFitsTheFileSystem)
{
    const std::vector<HostileName> names = hostilenames();
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("G"));
    for (size_t i = 0; i < names.size(); ++i)
        f.document(QStringLiteral("/docs/") + names[i].file, g,
                   u(u"Документ %1: ").arg(i) + u(u"слово ").repeated(150));
    for (const bool utf8 : {false, true}) {
        for (const bool php : {false, true}) {
            SCOPED_TRACE(std::string(utf8 ? "utf-8" : "ansi") + (php ? " php" : ""));
            test::TempDir dir;
            SiteOptions o = siteoptions(dir.file(QStringLiteral("site")));
            o.utf8 = utf8;
            o.php = php;
            const QString ext = php ? QStringLiteral(".php") : QStringLiteral(".htm");
            const SiteResult result = run(f, o);
            ASSERT_EQ(result.failedfile, QString());
            const QStringList files = sitefiles(dir);
            // Documents, two listing pages and the sitemap.
            EXPECT_EQ(files.size(), qsizetype(names.size()) + 3) << files.join(u'|').toStdString();
            for (const QString& file : files) {
                EXPECT_LE(QFile::encodeName(file).size(), 255) << file.toStdString();
                EXPECT_FALSE(file.startsWith(u'.')) << file.toStdString();
            }
            EXPECT_TRUE(files.contains(QStringLiteral("sh").repeated(125) + ext));
            // Which document's page a file is, by the text it holds.
            const auto documentof = [&](const QString& file) {
                const QString page = readpage(dir, file);
                for (size_t i = 0; i < names.size(); ++i)
                    if (page.contains(u(u"Документ %1: ").arg(i))) return int(i);
                return -1;
            };
            for (const QString& listing :
                 {QStringLiteral("index"), QStringLiteral("cat_1"), QStringLiteral("sitemap")}) {
                std::vector<int> linked(names.size(), 0);
                for (const auto& [target, text] : pagelinks(readpage(dir, listing + ext))) {
                    ASSERT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("site/") + target)))
                        << listing.toStdString() << " links " << target.toStdString();
                    // The menu, the pager and the read-more links lead to pages too.
                    if (target.startsWith(QStringLiteral("index.")) ||
                        target.startsWith(QStringLiteral("cat_")) ||
                        target.startsWith(QStringLiteral("sitemap.")))
                        continue;
                    const int d = documentof(target);
                    ASSERT_GE(d, 0) << target.toStdString();
                    if (text == u(u"читать далее >>")) continue;
                    EXPECT_EQ(text, names[size_t(d)].shown) << listing.toStdString();
                    ++linked[size_t(d)];
                }
                const qsizetype first = listing == u"cat_1" ? 10 : 0;
                const qsizetype end = listing == u"index" ? 10 : qsizetype(names.size());
                for (qsizetype i = 0; i < qsizetype(names.size()); ++i)
                    EXPECT_EQ(linked[size_t(i)], i >= first && i < end ? 1 : 0)
                        << listing.toStdString() << " " << names[size_t(i)].file.toStdString();
            }
        }
    }
}

// A document, its title, description and tags, or a group's name that holds every macro of
// the page template comes out on every page as it went in: the pages are what the same values
// give with the names made harmless, and the template's own macros are all filled.
TEST(SiteGenerator, ValuesNamingTheTemplatesMacrosComeOutAsTheyWentIn)
{
    test::TempDir dir;
    const QString lines = dir.write(QStringLiteral("lines.txt"), "L0\r\nL1\r\n");
    const QStringList macros = {"<HV_META!>",   "<HV_MENU!>",        "<HV_CONTENT!>",
                                "<HV_CUSTOM!>", "<HV_CUSTOM2!>",     "<HV_CUSTOM3!>",
                                "<HV_TITLE!>",  "<HV_DESCRIPTION!>", "<HV_TAGS!>"};
    QString templ;
    for (const QString& macro : macros)
        templ += QStringLiteral("<p>") + macro + QStringLiteral("</p>\r\n");
    templ += QStringLiteral("<p><FILE=") + lines + QStringLiteral("></p>\r\n");
    // The names, an own file macro of a document and the user mark: in the harmless form each
    // macro's "HV_" reads "XV_".
    const QString names = macros.join(u' ') + QStringLiteral(" <FILE=") + lines +
                          QStringLiteral("> <hv_title!> x") + user_mark;
    QString harmless = names;
    harmless.replace(QStringLiteral("<HV_"), QStringLiteral("<XV_"));
    const auto named = [&](const QString& page) {
        return QString(page)
            .replace(QStringLiteral("<HV_"), QStringLiteral("<XV_"))
            .replace(QStringLiteral("&lt;HV_"), QStringLiteral("&lt;XV_"));
    };
    enum Holder { text, title, description, tags, groupname, all };
    const struct {
        const char* what;
        Holder holder;
    } cases[] = {{"text", text}, {"title", title},          {"description", description},
                 {"tags", tags}, {"group name", groupname}, {"all of them", all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The site of one group with a document, and one outside, their values `v` where the
        // case says.
        const auto site = [&](const QString& v, const QString& folder) {
            const auto pick = [&](Holder h, const char* plain) {
                return c.holder == h || c.holder == all ? v : QString::fromUtf8(plain);
            };
            test::FakeDocuments f;
            const int g = f.group(pick(groupname, "Group"));
            f.document(QStringLiteral("/d/a.htm"), g, pick(text, "<b>text</b>"),
                       {pick(tags, "tag"), pick(title, "Title"), pick(description, "desc"), {}});
            f.document(QStringLiteral("/d/b.htm"), -1, QStringLiteral("b"),
                       {{}, pick(title, "B"), {}, {}});
            SiteOptions o = siteoptions(dir.file(folder), templ);
            o.utf8 = true;
            for (int k = 0; k < 3; ++k) o.custom[k] = QStringLiteral("custom %1").arg(k + 1);
            EXPECT_EQ(run(f, o).failedfile, QString());
        };
        site(names, QStringLiteral("named"));
        site(harmless, QStringLiteral("harmless"));
        const QStringList files = QDir(dir.file(QStringLiteral("named"))).entryList(QDir::Files);
        EXPECT_EQ(files, (QStringList{"a.htm", "b.htm", "index.htm", "sitemap.htm"}));
        for (const QString& file : files) {
            const QByteArray bytes = dir.read(QStringLiteral("named/") + file);
            const QString page = QString::fromUtf8(bytes);
            EXPECT_EQ(named(page), QString::fromUtf8(dir.read(QStringLiteral("harmless/") + file)))
                << file.toStdString();
            for (const QString& macro : macros)
                EXPECT_FALSE(page.contains(QStringLiteral("<p>") + macro + QStringLiteral("</p>")))
                    << file.toStdString() << " " << macro.toStdString();
        }
        // Where the document's own values stand, they are as written; its file macro is text,
        // the template's reads its line.
        const QString a = QString::fromUtf8(dir.read(QStringLiteral("named/a.htm")));
        if (c.holder == text || c.holder == all)
            EXPECT_TRUE(a.contains(QStringLiteral("</h1>\r\n") + names)) << a.toStdString();
        if (c.holder == title || c.holder == all)
            EXPECT_TRUE(a.contains(QStringLiteral("<p>") + names + QStringLiteral("</p>")));
        if (c.holder == groupname || c.holder == all)
            EXPECT_TRUE(a.contains(QStringLiteral("\">") + names + QStringLiteral("</a>")));
        EXPECT_TRUE(a.contains(QStringLiteral("<p>L0</p>")));
        EXPECT_TRUE(a.contains(QStringLiteral("<p>custom 1\r\n</p>"))) << a.toStdString();
    }
}

// The custom blocks are the user's own code: a macro in one is filled where the template does
// not hold it earlier, as the template's own would be.
TEST(SiteGenerator, TheCustomBlocksMacrosAreTheUsers)
{
    test::TempDir dir;
    test::FakeDocuments f;
    f.document(QStringLiteral("/d/a.htm"), f.group(QStringLiteral("g")), QStringLiteral("a"),
               {QStringLiteral("t1"), QStringLiteral("Title"), QStringLiteral("About"), {}});
    SiteOptions o = siteoptions(dir.file(QStringLiteral("site")),
                                QStringLiteral("<HV_CONTENT!>|<HV_CUSTOM!>|<HV_TITLE!>"));
    o.custom[0] = QStringLiteral("<meta name=\"d\" content=\"<HV_DESCRIPTION!>\">");
    ASSERT_EQ(run(f, o).failedfile, QString());
    EXPECT_TRUE(readpage(dir, QStringLiteral("a.htm"))
                    .endsWith(QStringLiteral("|<meta name=\"d\" content=\"About\">\r\n|Title\r\n")))
        << readpage(dir, QStringLiteral("a.htm")).toStdString();
}

TEST(SiteGenerator, AnnouncesHeadsAndHelpers)
{
    bool whole = false;
    const QString shorttext = QString(40, u'a') + QStringLiteral("<!--more-->") + QString(49, u'b');
    EXPECT_EQ(makeannounce(shorttext, QStringLiteral("587"), &whole), QString(40, u'a'));
    EXPECT_TRUE(whole);
    QString longtext;
    while (longtext.size() < 5000) longtext += QStringLiteral("<b>word</b> other, ");
    const QString announce = makeannounce(longtext, QStringLiteral("x"), &whole);
    EXPECT_FALSE(whole);
    QString outside = announce;
    outside.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    EXPECT_GE(outside.size(), 580);
    EXPECT_LE(outside.size(), 600);
    EXPECT_FALSE(announce.endsWith(u' ') || announce.endsWith(u','));
    EXPECT_EQ(translitpagename(u(u"Щука Ёж ЪЬ, x-Y")), QStringLiteral("shuka_ej___,_x-Y"));
    EXPECT_EQ(linktarget(QStringLiteral("a b#c%d?e.htm")), QStringLiteral("a%20b%23c%25d%3Fe.htm"));
    SitePageText page(QStringLiteral("x<M>y<M>"));
    page.put(QStringLiteral("<M>"), QStringLiteral("1\n\r2"));
    EXPECT_EQ(page.text(), QStringLiteral("x1\r\n\r\n2y<M>\r\n"));
    EXPECT_EQ(sitelanguage(QStringLiteral("ENG")).pagesuffix, QStringLiteral(", page: "));
}

TEST(SiteGenerator, EncodingsAndTheUsersOwnFileMacros)
{
    test::TempDir dir;
    const QString lines = dir.write(QStringLiteral("lines.txt"), "L0\r\nL1\r\n");
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    f.document(QStringLiteral("/d/a.htm"), g, u(u"звезда ★ <FILE=") + lines + u'>',
               {{}, QStringLiteral("A"), {}, {}});
    f.document(QStringLiteral("/d/b.htm"), g, QStringLiteral("b"),
               {{}, QStringLiteral("B"), {}, {}});
    SiteOptions o =
        siteoptions(dir.file(QStringLiteral("site")),
                    simpletemplate + QStringLiteral("<FILE=") + lines + QStringLiteral(">\r\n"));
    o.custom[0] = QStringLiteral("custom <FILE=") + lines + u'>';
    o.templatetext += QStringLiteral("<HV_CUSTOM!>\r\n");
    ASSERT_EQ(run(f, o).failedfile, QString());
    const QByteArray ansi = dir.read(QStringLiteral("site/a.htm"));
    EXPECT_FALSE(ansi.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(ansi.contains('\x98'));
    EXPECT_TRUE(ansi.contains(encode1251(u(u"звезда &#9733; <FILE=") + lines + u'>')))
        << "a document's own macro stays text";
    const QString a = decode1251(ansi);
    EXPECT_TRUE(a.contains(QStringLiteral("\r\nL0\r\n")));
    EXPECT_TRUE(a.contains(QStringLiteral("custom L0")));
    EXPECT_TRUE(readpage(dir, QStringLiteral("b.htm")).contains(QStringLiteral("\r\nL1\r\n")));
    EXPECT_TRUE(a.contains(QStringLiteral("charset=windows-1251")));

    o.utf8 = true;
    ASSERT_EQ(run(f, o).failedfile, QString());
    const QByteArray utf8 = dir.read(QStringLiteral("site/a.htm"));
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(utf8.contains(u(u"звезда ★").toUtf8()));
    EXPECT_TRUE(utf8.contains("charset=utf-8"));
    EXPECT_FALSE(utf8.contains("windows-1251"));
}

TEST(SiteGenerator, NoFolderStopAndWriteFailures)
{
    test::FakeDocuments f;
    f.document(QStringLiteral("/d/a.htm"), f.group(QStringLiteral("g")), QStringLiteral("a"));
    EXPECT_TRUE(run(f, siteoptions(QString())).refused);
    test::TempDir dir;
    std::atomic<bool> stop{true};
    const SiteResult stopped =
        generatesite(f.docs, siteoptions(dir.file(QStringLiteral("site"))), stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("site"))));
    dir.write(QStringLiteral("blocker"), "file");
    const SiteResult failed = run(f, siteoptions(dir.file(QStringLiteral("blocker"))));
    EXPECT_EQ(failed.failedfile, dir.file(QStringLiteral("blocker/a.htm")));
    EXPECT_EQ(failed.written, 0);
}

// The run held at known points by the documents' reads: a stop asked while the first pass
// reads the second document ends the run with nothing written, and the site's folder not even
// made; a stop asked once the first pass is over is not looked at. A folder standing where the
// third page must go ends the run there with that page's name, the two pages before it
// written and nothing after it.
TEST(SiteGenerator, AStopInTheFirstPassWritesNothingAndAnUnwritablePageEndsTheRun)
{
    test::TempDir dir;
    const QString site = dir.file(QStringLiteral("site"));
    std::atomic<bool> stop{false};
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    for (const char* name : {"a", "b", "c"})
        f.document(QStringLiteral("/d/%1.htm").arg(QLatin1String(name)), g,
                   QStringLiteral("text %1\r\n").arg(QLatin1String(name)));
    // The reads of each document, counted; the stop is asked at the read the case names.
    std::map<int, int> reads;
    int stopat = -1;
    int stopread = 0;
    const auto texts = f.docs.loadtext;
    f.docs.loadtext = [&](const ExportNode& node) {
        if (++reads[node.index] == stopread && node.index == stopat) stop = true;
        return texts(node);
    };
    std::vector<int> progress;
    const ExportProgress report = [&](int current, int end) {
        EXPECT_EQ(end, 4);
        progress.push_back(current);
    };

    // In the first pass, at the second document: stopped at the next node, nothing written.
    stopat = 2;
    stopread = 1;
    SiteResult result = generatesite(f.docs, siteoptions(site), stop, report);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(reads.count(3)) << "the run ended before the third document";
    EXPECT_FALSE(QFileInfo::exists(site));

    // At the second read of the first document, when its page is made: the run goes on.
    stop = false;
    reads.clear();
    progress.clear();
    stopat = 1;
    stopread = 2;
    result = generatesite(f.docs, siteoptions(site), stop, report);
    EXPECT_TRUE(stop);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.failedfile, QString());
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sitefiles(dir), (QStringList{"a.htm", "b.htm", "c.htm", "index.htm", "sitemap.htm"}));

    // A folder where c's page must go, for root too.
    QDir(site).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/c.htm/inside")));
    stop = false;
    stopat = -1;
    result = generatesite(f.docs, siteoptions(site), stop);
    EXPECT_EQ(result.failedfile, site + QStringLiteral("/c.htm"));
    EXPECT_EQ(result.written, 2);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(QDir(site).entryList(QDir::Files, QDir::Name), (QStringList{"a.htm", "b.htm"}));
    EXPECT_TRUE(readpage(dir, QStringLiteral("b.htm")).contains(QStringLiteral("text b")));
}

// A document whose file changes on disk while the run goes: its page shows the text read when
// the page was made, and its listing entry is the announce of that same text, so the listing
// never promises what the page does not hold.
TEST(SiteGenerator, ADocumentChangedDuringTheRunGetsAPageAndAnAnnounceThatAgree)
{
    test::TempDir dir;
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    f.document(QStringLiteral("/d/a.htm"), g, QStringLiteral("unused"));
    f.document(QStringLiteral("/d/b.htm"), g, QStringLiteral("b stays\r\n"));
    QString longtext;
    while (longtext.size() < 2000) longtext += QStringLiteral("later words ");
    std::map<int, int> reads;
    const auto texts = f.docs.loadtext;
    f.docs.loadtext = [&](const ExportNode& node) {
        if (node.index != 1) return texts(node);
        // The first read finds a short text; every later one a long text, changed since.
        return ++reads[node.index] == 1 ? QStringLiteral("early text\r\n")
                                        : QString(longtext + QStringLiteral("\r\n"));
    };
    ASSERT_EQ(run(f, siteoptions(dir.file(QStringLiteral("site")))).failedfile, QString());
    const QString page = readpage(dir, QStringLiteral("a.htm"));
    EXPECT_TRUE(page.contains(QStringLiteral("later words"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("early text")));
    const QString index = readpage(dir, QStringLiteral("index.htm"));
    EXPECT_FALSE(index.contains(QStringLiteral("early text"))) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("later words later")));
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"a.htm\">")));
    EXPECT_TRUE(index.contains(u(u"<a href=\"a.htm\">читать далее >></a>")));
    EXPECT_TRUE(index.contains(QStringLiteral("b stays")));
}

// A site written into the folder its documents' files lie in: a document whose file stands
// where an earlier document's page goes is shown with its own text, not with the page that took
// its file's place before its page was made; one whose file is where its own page goes, too.
// A site generated into the folder that holds the documents would replace them with its pages
// (a document's own page, the index page, another document's page): the run is refused, naming
// the document, and nothing is read or written.
TEST(SiteGenerator, ASiteWhosePageWouldReplaceADocumentIsRefusedAndWritesNothing)
{
    const struct {
        const char* name;
        QStringList documents;
        const char* replaced;
    } cases[] = {
        {"another document's page", {"elsewhere/x.htm", "site/x.htm", "site/y.htm"}, "site/x.htm"},
        {"the index page", {"elsewhere/a.htm", "site/index.htm"}, "site/index.htm"},
        {"the folder reached by another path", {"link/b.htm"}, "link/b.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("site")));
        ASSERT_TRUE(
            QFile::link(dir.file(QStringLiteral("site")), dir.file(QStringLiteral("link"))));
        ExportDocuments docs;
        ExportNode group;
        group.group = true;
        group.text = QStringLiteral("g");
        docs.nodes.push_back(group);
        for (const QString& path : c.documents) {
            ExportNode node;
            node.index = int(docs.nodes.size());
            node.id = node.index + 1;
            node.level = 1;
            node.parentindex = 0;
            node.text = dir.write(path, path.toUtf8() + " text");
            node.textfile = node.text;
            docs.nodes.push_back(node);
            ++docs.doc_count;
        }
        const QStringList before = sitefiles(dir);
        int reads = 0;
        docs.loadtext = [&reads](const ExportNode&) {
            ++reads;
            return QString();
        };
        std::atomic<bool> stop{false};
        const SiteResult result =
            generatesite(docs, siteoptions(dir.file(QStringLiteral("site"))), stop);
        EXPECT_EQ(result.replaceddocument, dir.file(QString::fromUtf8(c.replaced)));
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(reads, 0);
        EXPECT_EQ(sitefiles(dir), before);
        for (const QString& path : c.documents) {
            QFile file(dir.file(path));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), path.toUtf8() + " text");
        }
    }
}

TEST(SiteGenerator, PagesPassTidyAndLinkchecker)
{
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    const QString linkchecker = QStandardPaths::findExecutable(QStringLiteral("linkchecker"));
    if (tidy.isEmpty() || linkchecker.isEmpty()) GTEST_SKIP() << "tidy or linkchecker missing";
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("Group \"quoted\" <b>"));
    for (int d = 0; d < 12; ++d)
        f.document(
            QStringLiteral("/d/doc #%1 with blank.htm").arg(d), g,
            QStringLiteral("<p>Paragraph %1 with enough words to make an announce.</p>\r\n").arg(d),
            {QStringLiteral("tag \"one\", <two>"),
             QString(),
             QStringLiteral("desc \"q\" <x>"),
             {}});
    const int sub = f.group(QStringLiteral("Sub"), g);
    f.document(QStringLiteral("/d/sub doc.htm"), sub, QStringLiteral("<p>sub</p>"));
    const int named = f.group(QStringLiteral("Names"));
    for (const HostileName& name : hostilenames())
        f.document(QStringLiteral("/d/") + name.file, named,
                   QStringLiteral("<p>A document with a name to trip over.</p>"));
    const QString reference = QStringLiteral(
        "<!DOCTYPE html>\r\n<html lang=\"ru\">\r\n<head>\r\n<HV_META!>\r\n</head>\r\n<body>\r\n"
        "<div><HV_MENU!></div>\r\n<div><HV_CONTENT!></div>\r\n</body>\r\n</html>\r\n");
    // ANSI, UTF-8 and php sites; linkchecker is slow to start, so the three runs overlap.
    const struct {
        bool utf8;
        bool php;
    } kinds[] = {{false, false}, {true, false}, {false, true}};
    std::vector<std::unique_ptr<test::TempDir>> dirs;
    std::vector<std::unique_ptr<QProcess>> checks;
    for (const auto& kind : kinds) {
        auto& dir = *dirs.emplace_back(std::make_unique<test::TempDir>());
        // linkchecker run by root reads as an unprivileged user.
        QFile::setPermissions(dir.path().chopped(1),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        SiteOptions o = siteoptions(dir.file(QStringLiteral("site")), reference);
        o.utf8 = kind.utf8;
        o.php = kind.php;
        o.titleopen = QStringLiteral("<b>");
        o.titleclose = QStringLiteral("</b>");
        o.listopen = QStringLiteral("<div>");
        o.listclose = QStringLiteral("</div>");
        o.menuopen = QStringLiteral("<div>");
        o.menuclose = QStringLiteral("</div>");
        const SiteResult result = run(f, o);
        ASSERT_EQ(result.failedfile, QString());
        auto& links = *checks.emplace_back(std::make_unique<QProcess>());
        links.start(linkchecker, {QStringLiteral("--no-status"), QStringLiteral("--no-warnings"),
                                  result.indexfile});
        // A php site's pages are the same HTML under another ending.
        if (kind.php) continue;
        for (const QString& name : sitefiles(dir)) {
            QProcess check;
            check.start(tidy, {QStringLiteral("-q"), QStringLiteral("-e"),
                               dir.file(QStringLiteral("site/") + name)});
            ASSERT_TRUE(check.waitForFinished(30000));
            // Exit 2 means errors; warnings (1) are allowed.
            EXPECT_LT(check.exitCode(), 2) << name.toStdString() << "\n"
                                           << check.readAllStandardError().toStdString();
        }
    }
    for (size_t k = 0; k < checks.size(); ++k) {
        ASSERT_TRUE(checks[k]->waitForFinished(120000));
        EXPECT_EQ(checks[k]->exitCode(), 0) << checks[k]->readAllStandardOutput().toStdString();
    }
}
