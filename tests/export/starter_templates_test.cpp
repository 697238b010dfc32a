// The template files a fresh program folder starts with: written only where nothing stands,
// read back by the programs' own readers, and making a well-formed import file and a site whose
// pages hold the documents.

#include "export/site_generator.h"
#include "export/starter_templates.h"
#include "export/template_export.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"
#include "text/files/text_files.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

const QStringList starternames = {shablonfile, sitetemplatefile};

} // namespace

TEST(StarterTemplates, AFreshFolderGetsBothFilesInTheirOwnFormats)
{
    test::TempDir dir;
    EXPECT_EQ(placestartertemplates(dir.path()), starternames);

    // The template file reads back into the three texts and leaves every text field as the
    // window has it.
    Shablon loaded;
    loaded.edit17 = QStringLiteral("/out/import.xml");
    loaded.find = QStringLiteral("x");
    loaded.number = QStringLiteral("7");
    loaded.f45format = QStringLiteral("день");
    ASSERT_TRUE(loadshablon(dir.file(shablonfile), loaded));
    const Shablon starter = startershablon();
    EXPECT_EQ(loaded.head, starter.head);
    EXPECT_EQ(loaded.body, starter.body);
    EXPECT_EQ(loaded.tail, starter.tail);
    EXPECT_EQ(loaded.edit17, QStringLiteral("/out/import.xml"));
    EXPECT_EQ(loaded.find, QStringLiteral("x"));
    EXPECT_EQ(loaded.number, QStringLiteral("7"));
    EXPECT_EQ(loaded.f45format, u(u"день"));
    const Shablon windowstart;
    EXPECT_EQ(loaded.onefile, windowstart.onefile);
    EXPECT_EQ(loaded.scheduled, windowstart.scheduled);
    EXPECT_EQ(loaded.f45backwards, windowstart.f45backwards);
    EXPECT_TRUE(starter.body.contains(QStringLiteral("<HV_TITLE!>")));
    EXPECT_TRUE(starter.body.contains(QStringLiteral("<HV_CONTENT!>")));
    // Written as the template editor writes it: saving what a fresh read gives makes the same
    // bytes.
    Shablon fresh;
    ASSERT_TRUE(loadshablon(dir.file(shablonfile), fresh));
    EXPECT_EQ(encodesidetext(shablontext(fresh)), dir.read(shablonfile));

    // The page template, as the site window reads it.
    EXPECT_EQ(readtextfile(dir.file(sitetemplatefile)), startersitetemplate());
    for (const char* macro : {"<HV_META!>", "<HV_MENU!>", "<HV_CONTENT!>"})
        EXPECT_TRUE(startersitetemplate().contains(QLatin1String(macro))) << macro;
}

TEST(StarterTemplates, WhatStandsAtTheirNamesIsLeftAsItWas)
{
    const struct {
        const char* what;
        std::function<void(const test::TempDir&, const QString&)> make;
    } cases[] = {
        {"a file of the user's",
         [](const test::TempDir& d, const QString& n) { d.write(n, "<p>mine</p>\r\n"); }},
        {"an empty file", [](const test::TempDir& d, const QString& n) { d.write(n, ""); }},
        {"a link to nowhere",
         [](const test::TempDir& d, const QString& n) {
             QFile::link(d.file(QStringLiteral("gone")), d.file(n));
         }},
        {"a folder", [](const test::TempDir& d, const QString& n) { QDir().mkpath(d.file(n)); }},
    };
    for (const auto& c : cases) {
        for (const QString& name : starternames) {
            test::TempDir dir;
            c.make(dir, name);
            const QFileInfo before(dir.file(name));
            const QByteArray bytes = dir.read(name);
            const QStringList written = placestartertemplates(dir.path());
            EXPECT_FALSE(written.contains(name)) << c.what;
            EXPECT_EQ(written.size(), 1) << c.what << ": the other one is still written";
            const QFileInfo after(dir.file(name));
            EXPECT_EQ(dir.read(name), bytes) << c.what;
            EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.what;
            EXPECT_EQ(after.isDir(), before.isDir()) << c.what;
        }
    }
    // A second start writes nothing over the first one's files.
    test::TempDir dir;
    placestartertemplates(dir.path());
    dir.write(sitetemplatefile, "edited");
    EXPECT_TRUE(placestartertemplates(dir.path()).isEmpty());
    EXPECT_EQ(dir.read(sitetemplatefile), QByteArray("edited"));
}

TEST(StarterTemplates, TheyMakeAWellFormedImportFileAndASiteOfTheDocuments)
{
    test::FakeDocuments f;
    const int news = f.group(u(u"Новости"));
    f.document(QStringLiteral("/docs/first.htm"), news,
               u(u"<p>Текст первой новости & <b>важное</b>.</p>\r\n"),
               {{}, u(u"Первая новость"), {}, {}});
    f.document(QStringLiteral("/docs/second_story.htm"), news,
               u(u"<p>Вторая история, подлиннее.</p>\r\n"));
    test::TempDir dir;

    const Shablon shablon = startershablon();
    TemplateOptions t;
    t.head = shablon.head;
    t.body = shablon.body;
    t.tail = shablon.tail;
    t.output = dir.file(QStringLiteral("import.xml"));
    ASSERT_FALSE(writetemplateexport(f.docs, t).failed);
    EXPECT_EQ(test::xmllinterrors(t.output), QString());
    const QString xml = QString::fromUtf8(dir.read(QStringLiteral("import.xml")).mid(3));
    for (const char16_t* part :
         {u"<title><![CDATA[Первая новость]]></title>",
          u"<content><![CDATA[<p>Текст первой новости & <b>важное</b>.</p>]]></content>",
          u"<title><![CDATA[second story]]></title>"})
        EXPECT_TRUE(xml.contains(u(part))) << xml.toStdString();

    SiteOptions o;
    o.folder = dir.file(QStringLiteral("site"));
    o.templatetext = startersitetemplate();
    std::atomic<bool> stop{false};
    const SiteResult result = generatesite(f.docs, o, stop);
    ASSERT_EQ(result.failedfile, QString());
    const QStringList pages =
        QDir(o.folder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    EXPECT_EQ(pages.size(), 4) << pages.join(u' ').toStdString();
    const struct {
        const char16_t* title;
        const char16_t* text;
    } documents[] = {{u"Первая новость", u"Текст первой новости"},
                     {u"second_story", u"Вторая история, подлиннее."}};
    int found = 0;
    for (const QString& page : pages) {
        const QString html = decode1251(dir.read(QStringLiteral("site/") + page));
        // Every page: the site's name in its title and the menu's link to the listing.
        EXPECT_TRUE(html.contains(u(u" | DU Zev ovid</title>"))) << page.toStdString();
        EXPECT_TRUE(html.contains(u(u"<a href=\"index.htm\" title=\"Новости\">Новости</a>")))
            << page.toStdString();
        for (const auto& d : documents)
            if (html.contains(u(u"<h1>") + u(d.title) + u(u"</h1>\r\n<p>") + u(d.text))) ++found;
    }
    EXPECT_EQ(found, 2) << "each document's page holds its title line and its text";

    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) GTEST_SKIP() << "tidy missing";
    for (const QString& page : pages) {
        QProcess check;
        check.start(tidy, {QStringLiteral("-q"), QStringLiteral("-e"), o.folder + u'/' + page});
        ASSERT_TRUE(check.waitForFinished(30000));
        // Exit 2 means errors; warnings (1) are allowed.
        EXPECT_LT(check.exitCode(), 2) << page.toStdString() << "\n"
                                       << check.readAllStandardError().toStdString();
    }
}

// The starter template promises XML: whatever a document holds ("]]>" alone or closing a
// script's CDATA block, markup, characters XML 1.0 forbids), the import file is well-formed and
// an XML reader gives back every title and text but the forbidden characters.
TEST(StarterTemplates, TheImportFileIsXmlWhateverTheDocumentsHold)
{
    const QString forbidden = QStringLiteral("\u0001\u000C\uFFFF");
    const struct {
        const char16_t* path;
        QString title;
        QString text;
        // The title the export takes when the document has none.
        const char16_t* named;
    } documents[] = {
        {u"/docs/script.htm", u(u"А ]]> & <b>"),
         u(u"<script>//<![CDATA[\r\nvar a = 1 < 2 && b;\r\n//]]></script>\r\n"
           u"<p>Текст ]]> и ]]]]> и ]]</p>"),
         nullptr},
        {u"/docs/controls.htm", u(u"до\u0001после\u000Cконец\uFFFF"),
         u(u"строка\u0001раз\r\nстрока\u000Cдва\uFFFF & <i>три</i> ]]"), nullptr},
        {u"/docs/Tom_&_<Jerry>.htm", QString(), u(u"<![CDATA[ открыт и не закрыт"),
         u"Tom & <Jerry>"},
        {u"/docs/plain.htm", u(u"Обычный заголовок"), u(u"Простой текст."), nullptr},
    };
    test::FakeDocuments f;
    const int g = f.group(u(u"Рубрика"));
    for (const auto& d : documents) f.document(u(d.path), g, d.text, {{}, d.title, {}, {}});
    test::TempDir dir;
    const Shablon shablon = startershablon();
    TemplateOptions t;
    t.head = shablon.head;
    t.body = shablon.body;
    t.tail = shablon.tail;
    t.output = dir.file(QStringLiteral("import.xml"));
    ASSERT_FALSE(writetemplateexport(f.docs, t).failed);

    const auto withoutforbidden = [&](QString text) {
        for (QChar c : forbidden) text.remove(c);
        return test::asread(text);
    };
    QStringList titles;
    QStringList texts;
    QXmlStreamReader xml(dir.read(QStringLiteral("import.xml")));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"title")
            titles << xml.readElementText();
        else if (xml.name() == u"content")
            texts << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(titles.size(), 4);
    ASSERT_EQ(texts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& d = documents[i];
        EXPECT_EQ(titles[i], d.named ? u(d.named) : withoutforbidden(d.title)) << i;
        EXPECT_EQ(texts[i], withoutforbidden(d.text)) << i;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(test::xmllinterrors(t.output), QString());
}
