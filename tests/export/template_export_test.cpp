// The template export over a plain tree and its template file.

#include "export/publication_dates.h"
#include "export/starter_templates.h"
#include "export/template_export.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <iterator>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

Shablon sample()
{
    Shablon s;
    s.head = u(u"<rss>\r\n<!-- голова -->");
    s.body = QStringLiteral("<item><HV_TITLE!></item>\r\n");
    s.tail = QStringLiteral("</rss>");
    s.edit17 = QStringLiteral("/tmp/out/import.xml");
    s.onefile = false;
    s.replacechars = true;
    s.scheduled = true;
    s.onelinecontent = true;
    s.find = QStringLiteral("'");
    s.with = QStringLiteral("\"");
    s.f45atonce = QStringLiteral("3");
    s.f45interval = QStringLiteral("2");
    s.f45lowest = QStringLiteral("4");
    s.f45highest = QStringLiteral("6");
    s.f45format = u(u"день.месяц.год");
    s.f45future = QStringLiteral("@f");
    s.f45publish = QStringLiteral("@p");
    s.f45dateforpublished = false;
    s.f45backwards = true;
    s.number = QStringLiteral("7");
    s.step = QStringLiteral("-1");
    return s;
}

} // namespace

TEST(TemplateFile, SaveLoadSaveGivesTheSameBytes)
{
    test::TempDir dir;
    const QString path = dir.file(shablonfile);
    ASSERT_TRUE(saveshablon(path, sample()));
    const QByteArray first = dir.read(shablonfile);
    EXPECT_TRUE(
        first.startsWith(encode1251(u(u"<rss>\r\n<!-- голова --><HV_EXPORT_LABEL_1>\r\n"))));
    EXPECT_TRUE(first.contains("<HV_EXPORT_RB_6>0</HV_EXPORT_RB_6>\r\n"));
    Shablon loaded;
    ASSERT_TRUE(loadshablon(path, loaded));
    EXPECT_EQ(loaded.head, sample().head);
    EXPECT_EQ(loaded.body, sample().body);
    EXPECT_EQ(loaded.tail, sample().tail);
    EXPECT_EQ(loaded.f45format, sample().f45format);
    EXPECT_FALSE(loaded.onefile);
    EXPECT_FALSE(loaded.f45dateforpublished);
    ASSERT_TRUE(saveshablon(path, loaded));
    EXPECT_EQ(dir.read(shablonfile), first);

    // A character Windows-1251 lacks keeps the file whole (UTF-8 with its mark).
    Shablon star = sample();
    star.body = u(u"★ <HV_TITLE!>");
    ASSERT_TRUE(saveshablon(path, star));
    ASSERT_TRUE(loadshablon(path, loaded));
    EXPECT_EQ(loaded.body, star.body);
}

TEST(TemplateFile, HandWrittenFilesLoadWithTheirBodiesAndSettings)
{
    struct Case {
        QByteArray bytes;
        QString head;
        QString body;
        QString tail;
    };
    const std::vector<Case> cases = {
        {"H<HV_EXPORT_LABEL_1>\nBody\nline<HV_EXPORT_LABEL_2>\nTail<HV_EXPORT_LABEL_3>\n", "H",
         "Body\nline", "Tail"},
        {"H<HV_EXPORT_LABEL_1>\rB<HV_EXPORT_LABEL_2>\r\nT<HV_EXPORT_LABEL_3>", "H", "B", "T"},
        {"no labels at all\r\n<HV_EXPORT_EDIT20>5</HV_EXPORT_EDIT20>\r\n", "", "", ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        dir.write(shablonfile, c.bytes);
        Shablon s = sample();
        ASSERT_TRUE(loadshablon(dir.file(shablonfile), s));
        EXPECT_EQ(s.head, c.head) << c.bytes.toStdString();
        EXPECT_EQ(s.body, c.body) << c.bytes.toStdString();
        EXPECT_EQ(s.tail, c.tail) << c.bytes.toStdString();
    }
    // The setting lines of the file without labels still apply; the rest stay.
    Shablon s = sample();
    applyshablontext(
        QStringLiteral(
            "<HV_EXPORT_EDIT20>5</HV_EXPORT_EDIT20>"
            "<HV_EXPORT_EDIT17></HV_EXPORT_EDIT17>"
            "<HV_EXPORT_RB_6>1</HV_EXPORT_RB_6><HV_EXPORT_F45_CB10>x</HV_EXPORT_F45_CB10>"),
        s);
    EXPECT_EQ(s.number, QStringLiteral("5"));
    EXPECT_EQ(s.edit17, sample().edit17) << "an empty value leaves the field";
    EXPECT_TRUE(s.onefile);
    EXPECT_FALSE(s.f45backwards);
    EXPECT_EQ(s.find, sample().find);

    Shablon missing = sample();
    EXPECT_FALSE(loadshablon(dir.file(QStringLiteral("none.hve")), missing));
    EXPECT_EQ(missing.body, QString());
    EXPECT_EQ(missing.number, sample().number);
}

namespace {

test::FakeDocuments templatetree(const QString& filemacro)
{
    test::FakeDocuments f;
    const int g = f.group(u(u"Новости дня"));
    f.document(QStringLiteral("/d/first_doc.htm"), g,
               QStringLiteral("  it's first\r\nsecond line  \r\n"),
               {QStringLiteral("a, b"), QString(), QStringLiteral("desc 'one'\r\nmore"), {}});
    f.document(QStringLiteral("/d/second.htm"), g,
               QStringLiteral("read ") + filemacro + QStringLiteral(" now\r\n"),
               {QString(), u(u"Второй"), QString(), {}});
    f.document(QStringLiteral("/d/top.htm"), -1, QStringLiteral("outside"),
               {QString(), QStringLiteral("Top"), QString(), {}});
    return f;
}

} // namespace

TEST(TemplateExport, OneFileWithEveryMacro)
{
    test::TempDir dir;
    const QString lines = dir.write(QStringLiteral("lines.txt"), "L0\r\nL1\r\n");
    const test::FakeDocuments f = templatetree(QStringLiteral("<FILE=") + lines + u'>');
    TemplateOptions o;
    o.head = QStringLiteral("HEAD\nline");
    o.body = QStringLiteral("[<HV_NUMBER!>|<HV_TITLE!>|<hv_title!>|<HV_TITLE_TRANSLIT!>|"
                            "<HV_CATNAME!>|<HV_CATNAME_TRANSLIT!>|<HV_TAGS!>|"
                            "<HV_DESCRIPTION!>|<FILE=") +
             lines + QStringLiteral(">|<HV_DATA!>]\r\n<HV_CONTENT!>");
    o.tail = QStringLiteral("TAIL");
    o.output = dir.file(QStringLiteral("out/import.xml"));
    o.number = QStringLiteral("10");
    o.step = QStringLiteral("-2");
    o.onelinecontent = true;
    o.replacechars = true;
    o.find = QStringLiteral("'");
    o.with = QStringLiteral("\"");
    o.schedule = QStringList{QStringLiteral("d1@future"), QStringLiteral("d2@publish")};
    const ExportOutcome outcome = writetemplateexport(f.docs, o);
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.writtenfile, o.output);
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") +
        u(u"HEAD\r\nline\r\n"
          u"[10|first doc|first doc|first doc|Новости дня|novosti dnja|a, b|desc "
          u"\"one\"<br>more|L0|d1@future]\r\n"
          u"it\"s first<br>second line\r\n"
          u"[8|Второй|Второй|vtoroj|Новости дня|novosti dnja|||L1|d2@publish]\r\n"
          u"read <FILE=")
            .toUtf8() +
        lines.toUtf8() +
        u(u"> now\r\n"
          u"[6|Top|Top|top|||||L0|]\r\n"
          u"outside\r\n"
          u"TAIL")
            .toUtf8();
    EXPECT_EQ(dir.read(QStringLiteral("out/import.xml")), expected)
        << "a document's own <FILE= stays text";
}

TEST(TemplateExport, OneFilePerDocumentSkipsTakenNamesAndWritesNoHeadOrTail)
{
    test::TempDir dir;
    const test::FakeDocuments f = templatetree(QStringLiteral("<FILE=/etc/hostname>"));
    dir.write(QStringLiteral("out/import-1.xml"), "taken");
    TemplateOptions o;
    o.head = QStringLiteral("HEAD");
    o.tail = QStringLiteral("TAIL");
    o.body = u(u"<HV_TITLE!> ★\r\n<HV_CONTENT!>\r\n<HV_DATA!>");
    o.output = dir.file(QStringLiteral("out/import.xml"));
    o.onefile = false;
    const ExportOutcome outcome = writetemplateexport(f.docs, o);
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.writtenfile, dir.file(QStringLiteral("out/")));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("out"))).entryList(QDir::Files),
              (QStringList{"import-1.xml", "import-2.xml", "import-3.xml", "import-4.xml"}));
    EXPECT_EQ(dir.read(QStringLiteral("out/import-1.xml")), QByteArray("taken"));
    EXPECT_EQ(dir.read(QStringLiteral("out/import-2.xml")),
              QByteArray("first doc &#9733;\r\nit's first\r\nsecond line\r\n"));
    EXPECT_EQ(dir.read(QStringLiteral("out/import-3.xml")),
              encode1251(u(u"Второй &#9733;\r\nread <FILE=/etc/hostname> now\r\n")));
    EXPECT_FALSE(QFileInfo::exists(o.output));

    dir.write(QStringLiteral("blocker"), "file");
    o.output = dir.file(QStringLiteral("blocker/import.xml"));
    EXPECT_TRUE(writetemplateexport(f.docs, o).failed);
    o.onefile = true;
    EXPECT_TRUE(writetemplateexport(f.docs, o).failed);
}

TEST(TemplateExport, FileLinesAdvanceAndWrapAndDatesComeFromASeededSchedule)
{
    test::TempDir dir;
    const QString lines = dir.write(QStringLiteral("l.txt"), "a\r\nb\r\n");
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    for (int i = 0; i < 5; ++i)
        f.document(QStringLiteral("/d/%1.htm").arg(i), g, QStringLiteral("x"));
    ScheduleParameters p;
    p.atonce = QStringLiteral("1");
    p.interval = QStringLiteral("1");
    p.lowest = QStringLiteral("5");
    p.highest = QStringLiteral("5");
    p.format = u(u"год-месяц-день");
    p.futuresuffix = QStringLiteral("@future");
    p.publishsuffix = QStringLiteral("@publish");
    p.start = QDateTime(QDate(2030, 3, 10), QTime(8, 0));
    RandomSource random(3);
    TemplateOptions o;
    o.body = QStringLiteral("<FILE=") + lines + QStringLiteral("> <HV_DATA!> <HV_NUMBER!>");
    o.output = dir.file(QStringLiteral("t.txt"));
    o.schedule = makepublicationdates(p, 4, random);
    ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
    const QStringList got = splitlines(QString::fromUtf8(dir.read(QStringLiteral("t.txt")).mid(3)));
    ASSERT_EQ(got.size(), 5);
    QStringList filelines;
    QStringList dates;
    for (const QString& line : got) {
        filelines << line.section(u' ', 0, 0);
        dates << line.section(u' ', 1, 1);
    }
    EXPECT_EQ(filelines, (QStringList{"a", "b", "a", "b", "a"}));
    EXPECT_EQ(dates.mid(0, 4), o.schedule->mid(0, 4));
    EXPECT_EQ(dates[4], QString()) << "no entry left";
    EXPECT_TRUE(o.schedule->contains(QStringLiteral("@publish")));
    EXPECT_TRUE(o.schedule->contains(QStringLiteral("2030-03-11@future")));
    EXPECT_EQ(got[4].section(u' ', 2), QStringLiteral("5"));
}

namespace {

// Documents whose titles and texts would break XML put in as they are.
struct Hostile {
    QString title;
    QString text;
};
const Hostile hostile[] = {
    {u(u"А ]]> & <b> \"q\" 'a'"),
     u(u"<script>//<![CDATA[\r\nvar a = 1 < 2 && b;\r\n//]]></script>\r\n<p>Текст ]]> конец</p>")},
    {u(u"до\u0001после\u000Cконец\uFFFF"),
     u(u"строка\u0001раз\r\nстрока\u000Cдва\uFFFF & <i>три</i>")},
};

test::FakeDocuments hostiletree()
{
    test::FakeDocuments f;
    const int g = f.group(u(u"Рубрика & <b>"));
    int n = 0;
    for (const Hostile& h : hostile)
        f.document(QStringLiteral("/d/%1.htm").arg(++n), g, h.text,
                   {u(u"метка & <i>"), h.title, {}, {}});
    return f;
}

} // namespace

// A template whose head is not an XML declaration gets every value as it is, byte for byte, even
// inside a CDATA section of its own.
TEST(TemplateExport, TemplatesThatAreNotXmlGetTheValuesAsTheyAre)
{
    const test::FakeDocuments f = hostiletree();
    test::TempDir dir;
    TemplateOptions o;
    o.head = QStringLiteral("<html>\r\n<body>");
    o.body = QStringLiteral("<h2 title=\"<HV_TITLE!>\"><HV_TITLE!></h2>\r\n"
                            "<div><![CDATA[<HV_CONTENT!>]]></div><HV_TAGS!>");
    o.tail = QStringLiteral("</body>\r\n</html>");
    o.output = dir.file(QStringLiteral("page.htm"));
    ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
    QString expected = QStringLiteral("<html>\r\n<body>\r\n");
    for (const Hostile& h : hostile)
        expected += QStringLiteral("<h2 title=\"") + h.title + QStringLiteral("\">") + h.title +
                    QStringLiteral("</h2>\r\n<div><![CDATA[") + h.text +
                    u(u"]]></div>метка & <i>\r\n");
    expected += QStringLiteral("</body>\r\n</html>");
    EXPECT_EQ(dir.read(QStringLiteral("page.htm")), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());
}

// A template of the user's that begins with an XML declaration: each value is written for the
// place it stands in (element text, an attribute in either quote, a CDATA section), and an XML
// reader gives every one back but the characters XML 1.0 forbids.
TEST(TemplateExport, AnXmlTemplateGetsEachValueWrittenForItsPlace)
{
    const test::FakeDocuments f = hostiletree();
    test::TempDir dir;
    TemplateOptions o;
    o.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<items>");
    o.body = QStringLiteral("<item title=\"<HV_TITLE!>\" alt='<hv_title!>' cat=\"<HV_CATNAME!>\">"
                            "<name><HV_TITLE!></name><tags><HV_TAGS!></tags>\r\n"
                            "<text><HV_CONTENT!></text><raw><![CDATA[<HV_CONTENT!>]]></raw>"
                            "<both><![CDATA[<HV_TITLE!>]]><HV_TITLE!></both></item>");
    o.tail = QStringLiteral("</items>");
    o.output = dir.file(QStringLiteral("import.xml"));
    ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
    const auto readback = [](QString text) {
        for (const char16_t c : {u'\u0001', u'\u000C', u'\uFFFF'}) text.remove(QChar(c));
        return test::asread(text);
    };
    QXmlStreamReader xml(dir.read(QStringLiteral("import.xml")));
    size_t item = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"item") continue;
        ASSERT_LT(item, std::size(hostile));
        const Hostile& h = hostile[item++];
        const QXmlStreamAttributes attributes = xml.attributes();
        EXPECT_EQ(attributes.value(QLatin1String("title")), readback(h.title));
        EXPECT_EQ(attributes.value(QLatin1String("alt")), readback(h.title));
        EXPECT_EQ(attributes.value(QLatin1String("cat")), u(u"Рубрика & <b>"));
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.readElementText(), readback(h.title));
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.readElementText(), u(u"метка & <i>"));
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(xml.readNextStartElement());
            EXPECT_EQ(xml.readElementText(), readback(h.text))
                << xml.name().toString().toStdString();
        }
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.readElementText(), readback(h.title) + readback(h.title));
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(item, std::size(hostile));
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(test::xmllinterrors(o.output), QString());
}

namespace {

// A document's values as the export takes them.
struct NamingDocument {
    QString text;
    QString title;
    QString description;
    QString tags;
};

// The fields of each body, read back from a file of the plain template: its lines between the
// separator lines.
std::vector<QStringList> plainrecords(QString text)
{
    std::vector<QStringList> records;
    for (const QString& chunk : text.split(QStringLiteral("=====\r\n"), Qt::SkipEmptyParts))
        records.push_back(chunk.split(QStringLiteral("\r\n")).mid(0, 8));
    return records;
}

// The fields of each "document" element as an XML reader gives them: its attributes "n" and
// "date" when it has them, then its children's texts in order.
std::vector<QStringList> xmlrecords(QXmlStreamReader& xml)
{
    std::vector<QStringList> records;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"document") continue;
        QStringList record;
        for (const char* name : {"n", "date"})
            if (xml.attributes().hasAttribute(QLatin1String(name)))
                record << xml.attributes().value(QLatin1String(name)).toString();
        while (xml.readNextStartElement()) record << xml.readElementText();
        records.push_back(record);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return records;
}

// A per-document file of a template that is not XML: Windows-1251 with references; the one
// reference these values need read back as its character.
QString perdocumenttext(const QByteArray& bytes)
{
    return decode1251(bytes).replace(QStringLiteral("&#65533;"), QStringLiteral("\uFFFD"));
}

} // namespace

// Documents, titles, descriptions, tags and group names that name every macro of this writer:
// each is written as it went in, in one file and in one file per document, through the starter
// template, an XML template holding every value and a plain one. The template's own number,
// file line and date still move once per document. A value that carries a user mark after an
// opener gets it made U+FFFD, as everything from outside does: it reads no file.
TEST(TemplateExport, ValuesThatNameMacrosAreWrittenAsTheyCame)
{
    test::TempDir dir;
    const QString lines = dir.write(QStringLiteral("lines.txt"), "L0\r\nL1\r\nL2\r\n");
    const QString names = QStringLiteral("<HV_DESCRIPTION!> <HV_TITLE!> <HV_TITLE_TRANSLIT!> "
                                         "<HV_CATNAME_TRANSLIT!> <HV_CATNAME!> <HV_TAGS!> "
                                         "<HV_CONTENT!> <HV_NUMBER!> <HV_DATA!> <hv_data!> "
                                         "<hv_title!> <FILE=") +
                          lines + u'>';
    const QString mark(QChar(0xFDD1));
    const NamingDocument documents[] = {
        {u(u"<p>Литералы <HV_NUMBER!> и <HV_DATA!></p>"), u(u"Заголовок ") + names,
         u(u"описание с <HV_CONTENT!> внутри"), names},
        {names, names, names, u(u"метки")},
        {QStringLiteral("<HV_TITLE!>") + mark, QStringLiteral("<FILE=") + mark + lines + u'>',
         QStringLiteral("<HV_NUMBER!>"), QStringLiteral("<HV_TAGS!>")},
    };
    const QString group = u(u"Рубрика ") + names;
    test::FakeDocuments f;
    const int g = f.group(group);
    int n = 0;
    for (const NamingDocument& d : documents)
        f.document(QStringLiteral("/d/%1.htm").arg(++n), g, d.text,
                   {d.tags, d.title, d.description, {}});
    const auto asread = [&](QString value) {
        return value.replace(mark, QStringLiteral("\uFFFD"));
    };

    const Shablon starter = startershablon();
    const QString allvalues = QStringLiteral("<HV_NUMBER!>\r\n<FILE=") + lines +
                              QStringLiteral(">\r\n<HV_DATA!>\r\n<HV_TITLE!>\r\n<HV_DESCRIPTION!>"
                                             "\r\n<HV_TAGS!>\r\n<HV_CATNAME!>\r\n<HV_CONTENT!>");
    const QString xmlvalues = QStringLiteral("<document n=\"<HV_NUMBER!>\" date='<HV_DATA!>'>"
                                             "<line><FILE=") +
                              lines +
                              QStringLiteral("></line><title><HV_TITLE!></title>"
                                             "<description><![CDATA[<HV_DESCRIPTION!>]]>"
                                             "</description><tags><HV_TAGS!></tags>"
                                             "<group><HV_CATNAME!></group>"
                                             "<content><![CDATA[<HV_CONTENT!>]]></content>"
                                             "</document>");
    const struct {
        const char* name;
        QString head;
        QString body;
        QString tail;
        bool xml;
        bool every;
    } templates[] = {
        {"starter", starter.head, starter.body, starter.tail, true, false},
        {"xml", starter.head, xmlvalues, starter.tail, true, true},
        {"plain", QStringLiteral("HEAD"), allvalues + QStringLiteral("\r\n====="),
         QStringLiteral("TAIL"), false, true},
    };
    for (const auto& t : templates) {
        for (const bool onefile : {true, false}) {
            SCOPED_TRACE(std::string(t.name) + (onefile ? " one file" : " per document"));
            const QString folder = QStringLiteral("%1-%2/").arg(QLatin1String(t.name)).arg(onefile);
            TemplateOptions o;
            o.head = t.head;
            o.body = t.body;
            o.tail = t.tail;
            o.onefile = onefile;
            o.output = dir.file(folder + QStringLiteral("import.xml"));
            ASSERT_FALSE(writetemplateexport(f.docs, o).failed);

            std::vector<QStringList> expected;
            int k = 0;
            for (const NamingDocument& d : documents) {
                const QString title = asread(d.title);
                const QString text = asread(d.text);
                if (t.every)
                    expected.push_back({QString::number(k + 1), QStringLiteral("L%1").arg(k),
                                        QString(), title, asread(d.description), asread(d.tags),
                                        group, text});
                else
                    expected.push_back({title, text});
                ++k;
            }
            if (t.xml && t.every)
                for (QStringList& r : expected) r.move(1, 2);

            std::vector<QStringList> got;
            if (onefile) {
                const QByteArray bytes = dir.read(folder + QStringLiteral("import.xml"));
                ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
                if (t.xml) {
                    QXmlStreamReader xml(bytes);
                    got = xmlrecords(xml);
                    EXPECT_EQ(test::xmllinterrors(o.output), QString());
                } else {
                    const QString text = QString::fromUtf8(bytes.mid(3));
                    ASSERT_TRUE(text.startsWith(QStringLiteral("HEAD\r\n")));
                    ASSERT_TRUE(text.endsWith(QStringLiteral("TAIL")));
                    got = plainrecords(text.mid(6).chopped(4));
                }
            } else {
                for (int i = 1; i <= int(std::size(documents)); ++i) {
                    const QString name = folder + QStringLiteral("import-%1.xml").arg(i);
                    const QByteArray bytes = dir.read(name);
                    if (t.xml) {
                        // The head's declaration, and the encoding it names.
                        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
                        QXmlStreamReader xml(bytes);
                        const std::vector<QStringList> one = xmlrecords(xml);
                        got.insert(got.end(), one.begin(), one.end());
                        EXPECT_EQ(test::xmllinterrors(dir.file(name)), QString());
                    } else {
                        const std::vector<QStringList> one = plainrecords(perdocumenttext(bytes));
                        got.insert(got.end(), one.begin(), one.end());
                    }
                }
            }
            EXPECT_EQ(got, expected);
        }
    }
}
