// The template export through a template whose head promises XML: every value written for the
// place the template's own markup puts it in (element text, attributes in either quote,
// comments, CDATA sections opened anywhere before, processing instructions, after a document
// type with its internal subset), the head's mark and blanks before the declaration, and the
// encoding the declaration names. Each file is read by QXmlStreamReader and by xmllint.

#include "export/template_export.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/codec1251.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// What an XML reader finds, in document order: "@name=value" for each attribute, "name=text"
// for an element's text (its CDATA sections included, blanks between elements left out),
// "comment:" and the comment, "pi:" with the target, a blank and the data.
struct ReadBack {
    QStringList places;
    QString error;
};

ReadBack readplaces(QXmlStreamReader& xml)
{
    ReadBack r;
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            text.clear();
            for (const QXmlStreamAttribute& a : xml.attributes())
                r.places << u'@' + a.name().toString() + u'=' + a.value().toString();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA() || !xml.isWhitespace()) text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!text.isEmpty()) r.places << xml.name().toString() + u'=' + text;
            text.clear();
            break;
        case QXmlStreamReader::Comment:
            r.places << QStringLiteral("comment:") + xml.text().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            r.places << QStringLiteral("pi:") + xml.processingInstructionTarget().toString() +
                            u' ' + xml.processingInstructionData().toString();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) r.error = xml.errorString();
    return r;
}

struct Values {
    QString title;
    QString text;
    QString description;
    QString tags;
};

test::FakeDocuments tree(const std::vector<Values>& values, const QString& group)
{
    test::FakeDocuments f;
    const int g = f.group(group);
    int n = 0;
    for (const Values& v : values)
        f.document(QStringLiteral("/d/%1.htm").arg(++n), g, v.text,
                   {v.tags, v.title, v.description, {}});
    return f;
}

const QString utf8head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<items>");

struct PlaceCase {
    const char* what;
    QString head;
    QString body;
    QString tail;
    std::vector<Values> documents;
    QString group;
    QStringList places;
};

std::vector<PlaceCase> placecases()
{
    return {
        {"in a comment, with blanks only where dashes would meet",
         utf8head,
         QStringLiteral("<item><!-- <HV_TITLE!> --><!--<HV_TITLE!>--><t><HV_TITLE!></t></item>"),
         QStringLiteral("</items>"),
         {{u(u"тире -- двойное"), {}, {}, {}},
          {QStringLiteral("-a-"), {}, {}, {}},
          {QStringLiteral("---"), {}, {}, {}}},
         {},
         {u(u"comment: тире - - двойное "), u(u"comment:тире - - двойное"), u(u"t=тире -- двойное"),
          QStringLiteral("comment: -a- "), QStringLiteral("comment:-a- "), QStringLiteral("t=-a-"),
          QStringLiteral("comment: - - - "), QStringLiteral("comment:- - - "),
          QStringLiteral("t=---")}},
        {"after a comment that holds a CDATA opener",
         utf8head,
         QStringLiteral("<item><!-- code goes in <![CDATA[ sections --><t><HV_TITLE!></t></item>"),
         QStringLiteral("</items>"),
         {{QStringLiteral("A & B < C"), {}, {}, {}}},
         {},
         {QStringLiteral("comment: code goes in <![CDATA[ sections "),
          QStringLiteral("t=A & B < C")}},
        {"in CDATA opened by the head and by the item before",
         QStringLiteral("<?xml version=\"1.0\"?>\r\n<notes><note><![CDATA[intro|"),
         QStringLiteral("<HV_TITLE!>|]]></note>\r\n<note><![CDATA[<HV_CONTENT!>|"),
         QStringLiteral("]]></note></notes>"),
         {{QStringLiteral("A & B < C ]]> D"), QStringLiteral("<p>x]]></p>"), {}, {}},
          {QStringLiteral("&amp; ]]"), QStringLiteral("]]>"), {}, {}}},
         {},
         {QStringLiteral("note=intro|\nA & B < C ]]> D|"),
          QStringLiteral("note=<p>x]]></p>|\n&amp; ]]|"), QStringLiteral("note=]]>|\n")}},
        {"just before a '>' of the template, in CDATA and in text",
         utf8head,
         QStringLiteral("<a><![CDATA[<HV_TITLE!>>]]></a><b><HV_TITLE!>></b><c><HV_TITLE!>]></c>"),
         QStringLiteral("</items>"),
         {{QStringLiteral("x]]"), {}, {}, {}}, {QStringLiteral("]"), {}, {}, {}}},
         {},
         {QStringLiteral("a=x]]>"), QStringLiteral("b=x]]>"), QStringLiteral("c=x]]]>"),
          QStringLiteral("a=]>"), QStringLiteral("b=]>"), QStringLiteral("c=]]>")}},
        {"in processing instructions",
         utf8head,
         QStringLiteral("<item><?note <HV_TITLE!>?><t><HV_TITLE!></t></item>"),
         QStringLiteral("</items>"),
         {{QStringLiteral("a ?> b ?"), {}, {}, {}}, {QStringLiteral("?\?>>"), {}, {}, {}}},
         {},
         {QStringLiteral("pi:note a ? > b ?"), QStringLiteral("t=a ?> b ?"),
          QStringLiteral("pi:note ?? >>"), QStringLiteral("t=?\?>>")}},
        {"in attributes of either quote",
         utf8head,
         QStringLiteral("<item d=\"<HV_DESCRIPTION!>\" t='<HV_TITLE!>' g=\"<HV_CATNAME!>\" "
                        "k='<HV_TAGS!>'/>"),
         QStringLiteral("</items>"),
         {{QStringLiteral("'a' \"b\" & <c> ]]>"),
           {},
           u(u"строка1\r\nстрока2\tтаб\rконец\n"),
           QStringLiteral("x, \"y\"")}},
         u(u"Рубрика & <b>"),
         {u(u"@d=строка1\r\nстрока2\tтаб\rконец\n"), QStringLiteral("@t='a' \"b\" & <c> ]]>"),
          u(u"@g=Рубрика & <b>"), QStringLiteral("@k=x, \"y\"")}},
        {"after a document type whose subset holds quotes, brackets and a comment",
         QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE items [\r\n"
                        "<!ENTITY co \"Company's ]]> <name>\">\r\n"
                        "<!-- it's a ' quote [ -->\r\n<?setup don't ?>\r\n]>\r\n<items>"),
         QStringLiteral("<t><![CDATA[<HV_TITLE!>]]></t><u><HV_TITLE!></u>"),
         QStringLiteral("</items>"),
         {{QStringLiteral("A & B ]]> <C>"), {}, {}, {}}},
         {},
         {QStringLiteral("comment: it's a ' quote [ "), QStringLiteral("pi:setup don't "),
          QStringLiteral("t=A & B ]]> <C>"), QStringLiteral("u=A & B ]]> <C>")}},
        {"with characters XML 1.0 forbids left out",
         utf8head,
         QStringLiteral("<item t=\"<HV_TITLE!>\"><!--<HV_TITLE!>--><a><HV_TITLE!></a>"
                        "<b><![CDATA[<HV_TITLE!>]]></b></item>"),
         QStringLiteral("</items>"),
         {{u(u"до\u0001после\u000Cконец\uFFFF") + QChar(0xD800) + u'!', {}, {}, {}}},
         {},
         {u(u"@t=допослеконец!"), u(u"comment:допослеконец!"), u(u"a=допослеконец!"),
          u(u"b=допослеконец!")}},
    };
}

void expectxmllint(const QString& path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) return;
    EXPECT_EQ(test::xmllinterrors(path), QString());
}

} // namespace

TEST(TemplateExportXml, EveryValueReadsBackFromItsPlace)
{
    test::TempDir dir;
    int n = 0;
    for (const PlaceCase& c : placecases()) {
        SCOPED_TRACE(c.what);
        const test::FakeDocuments f = tree(c.documents, c.group);
        TemplateOptions o;
        o.head = c.head;
        o.body = c.body;
        o.tail = c.tail;
        o.output = dir.file(QStringLiteral("import%1.xml").arg(++n));
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        const QByteArray bytes = test::filebytes(o.output);
        QXmlStreamReader xml(bytes);
        const ReadBack r = readplaces(xml);
        EXPECT_EQ(r.error, QString()) << bytes.toStdString();
        EXPECT_EQ(r.places, c.places);
        expectxmllint(o.output);
    }
}

// One mark, the file's own, whatever stands before the declaration; a head that is not XML
// loses only a mark of its own.
TEST(TemplateExportXml, TheFileHasOneMarkAndStartsWithItsDeclaration)
{
    const struct {
        QString head;
        QByteArray start;
    } cases[] = {
        {QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<items>"),
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<items>\r\n<t>"},
        {QStringLiteral("\uFEFF \r\n\t<?xml version=\"1.0\"?><items>"),
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><items>\r\n<t>"},
        {QStringLiteral("\uFEFF<items>"), "\xEF\xBB\xBF<items>\r\n<t>"},
    };
    test::TempDir dir;
    const test::FakeDocuments f = tree({{QStringLiteral("A & B"), {}, {}, {}}}, {});
    for (const auto& c : cases) {
        TemplateOptions o;
        o.head = c.head;
        o.body = QStringLiteral("<t><HV_TITLE!></t>");
        o.tail = QStringLiteral("</items>");
        o.output = dir.file(QStringLiteral("import.xml"));
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        const QByteArray bytes = test::filebytes(o.output);
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.toStdString();
        if (!c.head.contains(u"<?xml")) continue;
        QXmlStreamReader xml(bytes);
        const ReadBack r = readplaces(xml);
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.places, QStringList{QStringLiteral("t=A & B")});
        expectxmllint(o.output);
    }
}

// The file is written in the encoding its head declares, with a reference for each character
// that encoding lacks (between a CDATA section closed and opened again where one is open; a
// comment shows the reference as it is); a declared encoding the program cannot write fails
// before anything is written.
TEST(TemplateExportXml, TheFileIsInTheEncodingItsHeadDeclares)
{
    const QString title = u(u"Имя ★ € 中 😀 & \u0098");
    const QString text = u(u"Текст И ★ 😀 ]]> <b>");
    const QString group = u(u"Рубрика Ёё");
    const test::FakeDocuments f = tree({{title, text, {}, {}}}, group);
    const QString body = QStringLiteral("<item t=\"<HV_TITLE!>\"><!-- <HV_CATNAME!> -->"
                                        "<a><HV_TITLE!></a><b><![CDATA[<HV_CONTENT!>]]></b>"
                                        "<c><![CDATA[★]]></c></item>");
    QString referenced;
    for (const QChar c : group)
        referenced += c.unicode() < 0x80 ? QString(c) : QStringLiteral("&#%1;").arg(c.unicode());
    const auto latin1 = [](const QByteArray& b) { return QString::fromLatin1(b); };
    const struct {
        const char* encoding;
        QByteArray mark;
        // The file's text as its encoding gives it.
        std::function<QString(const QByteArray&)> decode;
        QString comment;
    } cases[] = {
        {"windows-1251", {}, [](const QByteArray& b) { return decode1251(b); }, group},
        {"CP1251", {}, [](const QByteArray& b) { return decode1251(b); }, group},
        {"UTF-8", "\xEF\xBB\xBF", [](const QByteArray& b) { return QString::fromUtf8(b.mid(3)); },
         group},
        {"utf-16", "\xFF\xFE",
         [](const QByteArray& b) {
             QStringDecoder d(QStringDecoder::Utf16LE);
             return QString(d.decode(b.mid(2)));
         },
         group},
        {"ISO-8859-1", {}, latin1, referenced},
        {"US-ASCII", {}, latin1, referenced},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TemplateOptions o;
        o.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<items>")
                     .arg(QLatin1String(c.encoding));
        o.body = body;
        o.tail = QStringLiteral("</items>");
        o.output = dir.file(QStringLiteral("import-%1.xml").arg(QLatin1String(c.encoding)));
        EXPECT_EQ(templateencodingproblem(o.head), QString());
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        const QByteArray bytes = test::filebytes(o.output);
        EXPECT_TRUE(c.mark.isEmpty() ? !bytes.startsWith("\xEF\xBB\xBF")
                                     : bytes.startsWith(c.mark));
        const QString decoded = c.decode(bytes);
        EXPECT_TRUE(decoded.startsWith(o.head)) << decoded.toStdString();
        if (QByteArray(c.encoding).contains("1251")) {
            // Every byte stands for what any reader of Windows-1251 decodes it to.
            EXPECT_FALSE(bytes.contains('\x98'));
            EXPECT_TRUE(decoded.contains(u(u"Имя &#9733;")));
        }
        // The reader decodes the bytes by the declaration.
        QXmlStreamReader xml(bytes);
        const ReadBack r = readplaces(xml);
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(r.places, (QStringList{u(u"@t=") + title, u(u"comment: ") + c.comment + u' ',
                                         u(u"a=") + title, u(u"b=") + text, u(u"c=★")}));
        expectxmllint(o.output);
    }

    TemplateOptions o;
    o.head = QStringLiteral("<?xml version='1.0' encoding='KOI8-R'?><items>");
    o.body = body;
    o.output = dir.file(QStringLiteral("koi/import.xml"));
    EXPECT_TRUE(templateencodingproblem(o.head).contains(QStringLiteral("KOI8-R")));
    EXPECT_TRUE(writetemplateexport(f.docs, o).failed);
    EXPECT_FALSE(QFileInfo::exists(o.output));
    // The files of one document each carry no declaration and keep their own bytes.
    o.onefile = false;
    EXPECT_FALSE(writetemplateexport(f.docs, o).failed);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("koi/import-1.xml"))));
}
