// The site of a varied tree, compared byte for byte with the pages kept under
// tests/export/data/site: nested groups, groups without documents, a group of 25 documents
// over three listing pages, documents outside every group and page names that coincide, both
// encodings, the three custom blocks, the template's "<FILE=" macros with the line each page
// takes, and the sitemap with and without a place for the content. The kept pages are what the
// generator wrote when it built the whole site in memory before its first write; every later
// generator must write the same files with the same bytes. HV_UPDATE_GOLDEN=1 writes them anew.

#include "export/site_generator.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// A text of `words` words of Russian prose with markup, so that the announce has tags to count
// and a word end to look for.
QString prose(int seed, int words)
{
    static const char16_t* const vocabulary[] = {
        u"новость",     u"<b>город</b>", u"река,", u"мост",  u"«дом»",
        u"<i>лето</i>", u"ёж",           u"сад",   u"улица", u"<a href=\"x.htm\">ссылка</a>",
        u"школа",       u"год",          u"и",     u"в"};
    QString text;
    for (int w = 0; w < words; ++w) {
        if (w) text += (w % 17 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        text += QString::fromUtf16(vocabulary[(seed * 7 + w * 3) % 14]);
    }
    return text + QStringLiteral("\r\n");
}

// The tree: a document before every group, groups three deep with one left empty, a group whose
// children are groups alone, an empty top-level group, a group of 25, and documents whose
// names give one page name (two "1.txt", "index.htm", a name without an ending). Texts with CR
// LF, LF or CR breaks, a NUL, characters Windows-1251 lacks, a document's own macros, a
// "<!--more-->" marker; titles, tags and descriptions on some.
test::FakeDocuments varied()
{
    test::FakeDocuments f;
    f.document(u(u"/docs/Вступление.htm"), -1, u(u"Первая строка\rвторая строка\rтретья\r"),
               {u(u"начало"), {}, u(u"Вводный текст"), {}});
    const int news = f.group(u(u"Новости"));
    f.document(QStringLiteral("/docs/news/first.htm"), news, prose(1, 160),
               {u(u"город, река"), u(u"Первая новость"), u(u"Кратко о \"главном\""), {}});
    f.document(QStringLiteral("/docs/news/second.txt"), news,
               u(u"<p>Начало второй.</p>\r\n<!--more-->\r\n") + prose(2, 40), {});
    const int archive = f.group(u(u"Архив"), news);
    f.document(QStringLiteral("/docs/archive/1.txt"), archive,
               u(u"Короткая заметка, с запятой, ") + QChar(0) + u(u" и NUL.\r\n"),
               {{}, u(u"Заметка <один>"), {}, {}});
    f.document(QStringLiteral("/docs/archive2/1.txt"), archive, prose(3, 90), {});
    const int year = f.group(QStringLiteral("2020"), archive);
    f.document(u(u"/docs/archive/старая история.htm"), year,
               u(u"Звезда ★ и смайлик 😀\nстрока с LF\nещё одна\n") + prose(4, 120),
               {u(u"история, ★"), {}, {}, {}});
    f.group(u(u"Пустая подгруппа"), year);
    f.document(QStringLiteral("/docs/news/index.htm"), news, prose(5, 30),
               {{}, u(u"Не индекс"), {}, {}});
    const int onlygroups = f.group(u(u"Только группы"));
    f.group(u(u"Пустая"), onlygroups);
    f.group(u(u"Пустая верхняя"));
    const int big = f.group(u(u"Большая группа"));
    for (int d = 0; d < 25; ++d) {
        documents::DocumentAttributes a;
        if (d % 3 == 0) a.title = u(u"Документ номер %1").arg(d);
        if (d % 4 == 0) a.tags = u(u"метка%1, общая").arg(d);
        if (d % 5 == 0) a.description = u(u"Описание %1").arg(d);
        f.document(QStringLiteral("/docs/big/doc_%1.htm").arg(d, 2, 10, QLatin1Char('0')), big,
                   prose(10 + d, 20 + 9 * d), a);
    }
    f.document(QStringLiteral("/docs/noending"), big,
               QStringLiteral("<p>Names <HV_TITLE!> and <FILE=lines.txt> as text.</p>\r\n"),
               {{}, {}, {}, {}});
    f.document(QStringLiteral("/docs/after.htm"), -1, prose(40, 12),
               {{}, u(u"После всех"), {}, {}});
    return f;
}

QString fixturefolder(const QString& name)
{
    return QStringLiteral(HV_TESTS_DIR "/export/data/site/") + name;
}

// The written folder against the kept one: the same file names, each with the same bytes.
void expectsamesite(const QString& written, const QString& kept)
{
    const QStringList files = QDir(written).entryList(QDir::Files, QDir::Name);
    if (qEnvironmentVariableIntValue("HV_UPDATE_GOLDEN") == 1) {
        QDir(fixturefolder(kept)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(fixturefolder(kept)));
        for (const QString& file : files)
            ASSERT_TRUE(QFile::copy(written + u'/' + file, fixturefolder(kept) + u'/' + file));
        return;
    }
    const QStringList expected = QDir(fixturefolder(kept)).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(expected.isEmpty()) << kept.toStdString() << " is not kept";
    EXPECT_EQ(files, expected);
    for (const QString& file : files) {
        if (!expected.contains(file)) continue;
        EXPECT_EQ(test::filebytes(written + u'/' + file),
                  test::filebytes(fixturefolder(kept) + u'/' + file))
            << kept.toStdString() << "/" << file.toStdString();
    }
}

} // namespace

TEST(SiteFixture, AVariedTreeGivesTheKeptPagesByteForByte)
{
    test::TempDir dir;
    // The template's file macros: a page takes the line of the count of document pages before it.
    // Their files are named bare, found in the current folder, since a listing page shows the
    // macro as written.
    dir.write(QStringLiteral("lines.txt"), encode1251(u(u"строка 0\r\nстрока 1\r\nстрока 2\r\n")));
    dir.write(QStringLiteral("second.txt"), "one\r\ntwo\r\n");
    const QString lines = QStringLiteral("lines.txt");
    const QString second = QStringLiteral("second.txt");
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    const test::FakeDocuments f = varied();

    // ANSI pages from a template with a place for everything; the custom blocks hold a macro
    // and a file macro of their own.
    SiteOptions ansi;
    ansi.folder = dir.file(QStringLiteral("ansi"));
    ansi.templatetext =
        QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<HV_META!>\r\n"
                       "<HV_CUSTOM!>\r\n</head>\r\n<body>\r\n<nav><HV_MENU!></nav>\r\n"
                       "<h2><HV_TITLE!></h2>\r\n<main><HV_CONTENT!></main>\r\n") +
        u(u"<p>Описание: <HV_DESCRIPTION!></p>\r\n<p>Метки: <HV_TAGS!></p>\r\n") +
        QStringLiteral("<footer><HV_CUSTOM2!> <FILE=") + lines +
        QStringLiteral("></footer>\r\n<HV_CUSTOM3!>\r\n</body>\r\n</html>\r\n");
    ansi.custom[0] = QStringLiteral("<meta name=\"generator\" content=\"<HV_TITLE!>\">");
    ansi.custom[1] = QStringLiteral("<span><FILE=") + second + QStringLiteral("></span>");
    ansi.custom[2] = u(u"<script>счётчик()</script>\r\nвторая строка\n");

    // UTF-8 php pages from a template without a place for the content: the document pages hold
    // none, and the sitemap file holds its lines alone. Other frames, language and announce.
    SiteOptions utf8;
    utf8.folder = dir.file(QStringLiteral("utf8"));
    utf8.templatetext =
        QStringLiteral("<html><head><HV_META!></head><body>\r\n<ul><HV_MENU!></ul>\r\n"
                       "<HV_CUSTOM!>|<HV_TITLE!>|<HV_TAGS!>|<FILE=") +
        lines + QStringLiteral(">\r\n</body></html>");
    utf8.custom[0] = QStringLiteral("<!-- custom -->");
    utf8.utf8 = true;
    utf8.php = true;
    utf8.language = QStringLiteral("eng");
    utf8.titleatstart = false;
    utf8.announcelength = QStringLiteral("100");
    utf8.menuopen = QStringLiteral("<li>");
    utf8.menuclose = QStringLiteral("</li>");
    utf8.listopen = QStringLiteral("<div>");
    utf8.listclose = QStringLiteral("</div>");
    utf8.titleopen = QStringLiteral("<h3>");
    utf8.titleclose = QStringLiteral("</h3>");
    utf8.sitename = u(u"Сайт <тест>");

    // The same ANSI site with that template holding "<HV_CONTENT!>": its sitemap is a page.
    SiteOptions sitemappage = utf8;
    sitemappage.folder = dir.file(QStringLiteral("sitemappage"));
    sitemappage.utf8 = false;
    sitemappage.php = false;
    sitemappage.templatetext.replace(QStringLiteral("<HV_CUSTOM!>|"),
                                     QStringLiteral("<HV_CUSTOM!>|<HV_CONTENT!>|"));

    const struct {
        const SiteOptions* options;
        const char* kept;
        int pages;
    } sites[] = {{&ansi, "ansi", 42}, {&utf8, "utf8", 42}, {&sitemappage, "sitemappage", 42}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.kept);
        std::atomic<bool> stop{false};
        const SiteResult result = generatesite(f.docs, *site.options, stop);
        ASSERT_EQ(result.failedfile, QString());
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.indexfile,
                  site.options->folder + (site.options->php ? QStringLiteral("/index.php")
                                                            : QStringLiteral("/index.htm")));
        EXPECT_EQ(result.written, site.pages);
        expectsamesite(site.options->folder, QString::fromLatin1(site.kept));
    }
}
