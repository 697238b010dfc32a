// The template export through a template whose head promises XML: every value written for the
// place the template's own markup puts it in (element text, attributes in either quote,
// comments, CDATA sections opened anywhere before, processing instructions, after a document
// type with its internal subset, an entity's value), the head's mark and blanks before the
// declaration, and the encoding the declaration names; in one file and in one file per
// document. Each file is read by QXmlStreamReader and by xmllint.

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
        EXPECT_EQ(templateencodingproblem(o), QString());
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
    EXPECT_TRUE(templateencodingproblem(o).contains(QStringLiteral("KOI8-R")));
    EXPECT_TRUE(writetemplateexport(f.docs, o).failed);
    EXPECT_FALSE(QFileInfo::exists(o.output));
    // The files of one document each would carry that declaration: none is written either.
    o.onefile = false;
    EXPECT_TRUE(templateencodingproblem(o).contains(u(u"«KOI8-R»")));
    EXPECT_TRUE(templateencodingproblem(o).contains(u(u"Файлы импорта не созданы")));
    EXPECT_TRUE(writetemplateexport(f.docs, o).failed);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("koi/import-1.xml"))));
    // A body that begins with a declaration of its own speaks for its files.
    o.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + body;
    EXPECT_EQ(templateencodingproblem(o), QString());
    EXPECT_FALSE(writetemplateexport(f.docs, o).failed);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("koi/import-1.xml"))));
}

namespace {

// What xmllint gives of a file with its entities put in (the outside ones it names loaded);
// error holds its complaints.
struct Linted {
    QByteArray output;
    QString error;
};

Linted xmllintexpanded(const QString& path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noent"), QStringLiteral("--loaddtd"), path});
    if (!lint.waitForFinished(30000)) return {{}, QStringLiteral("xmllint did not finish")};
    Linted l{lint.readAllStandardOutput(), QString::fromUtf8(lint.readAllStandardError())};
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        l.error += QStringLiteral(" (exit %1)").arg(lint.exitCode());
    return l;
}

bool havexmllint()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

// A file's text as the encoding its declaration names gives it (a UTF-8 mark taken off).
QString filetext(const QByteArray& bytes, bool windows1251)
{
    if (windows1251) return decode1251(bytes);
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

} // namespace

// "сохранять каждый документ в отдельный файл" under a template that promises XML: each file
// begins with the declaration (the body's own, else the head's), is in the encoding it names,
// and gives back every value from element text, attributes and CDATA sections, characters that
// encoding lacks included. A head that promises nothing keeps the files' old bytes.
TEST(TemplateExportXml, EachDocumentsFileIsXmlInTheEncodingItsTemplateDeclares)
{
    const std::vector<Values> documents = {
        {u(u"Имя «日本» 😀 ß \uFEFF & <b> \"q\" 'a'"), u(u"Текст 日 😀 ß \uFEFF ]]> <p>a & b</p>"),
         u(u"Описание '中文' ★"), u(u"метки, 😀")},
        {u(u"Второй ★ ]]"), u(u"]]>Ещё ß<![CDATA[ 日"), {}, u(u"ß")},
    };
    const QString group = u(u"Рубрика Ёё");
    const test::FakeDocuments f = tree(documents, group);
    const QString body = QStringLiteral("<item t=\"<HV_TITLE!>\" d='<HV_DESCRIPTION!>'>"
                                        "<!-- <HV_CATNAME!> --><a><HV_TITLE!></a>"
                                        "<b><![CDATA[<HV_CONTENT!>]]></b>"
                                        "<c><![CDATA[<HV_TAGS!>]]></c></item>");
    const QString utf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const QString cp1251 = QStringLiteral("<?xml version='1.0' encoding='windows-1251'?>");
    const struct {
        const char* what;
        QString head;
        QString body;
        // The file's first characters, and its bytes: Windows-1251 or UTF-8 with its mark.
        QString start;
        bool windows1251;
    } cases[] = {
        {"a head declaring UTF-8", utf8 + QStringLiteral("\r\n<items>"), body,
         utf8 + QStringLiteral("\r\n<item "), false},
        {"a head declaring windows-1251 after a mark and blanks",
         u(u"\uFEFF \r\n") + cp1251 + u(u"\r\n<!-- экспорт --><items>"), body,
         cp1251 + QStringLiteral("\r\n<item "), true},
        {"a body's own windows-1251 declaration under a UTF-8 head",
         utf8 + QStringLiteral("\r\n<items>"), QStringLiteral("\r\n") + cp1251 + body,
         cp1251 + QStringLiteral("<item "), true},
        {"a body's own UTF-8 declaration under a head that is no XML", QStringLiteral("<items>"),
         utf8 + QStringLiteral("\r\n") + body, utf8 + QStringLiteral("\r\n<item "), false},
    };
    test::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemplateOptions o;
        o.head = c.head;
        o.body = c.body;
        o.tail = QStringLiteral("</items>");
        o.onefile = false;
        o.output = dir.file(QStringLiteral("case%1/import.xml").arg(++n));
        EXPECT_EQ(templateencodingproblem(o), QString());
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        EXPECT_EQ(test::filesbelow(dir.file(QStringLiteral("case%1").arg(n))),
                  (QStringList{"import-1.xml", "import-2.xml"}));
        for (size_t k = 0; k < documents.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const QString path = dir.file(QStringLiteral("case%1/import-%2.xml").arg(n).arg(k + 1));
            const QByteArray bytes = test::filebytes(path);
            EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), !c.windows1251);
            const QString text = filetext(bytes, c.windows1251);
            EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
            if (c.windows1251) {
                EXPECT_FALSE(bytes.contains('\x98'));
                // What the encoding lacks stands between a CDATA section closed and opened again.
                if (k == 0) {
                    EXPECT_TRUE(text.contains(u(u"<![CDATA[Текст ]]>&#26085;<![CDATA[ ")));
                }
            }
            const Values& v = documents[k];
            QStringList places{
                u(u"@t=") + v.title, u(u"@d=") + v.description, u(u"comment: ") + group + u' ',
                u(u"a=") + v.title,  u(u"b=") + v.text,         u(u"c=") + v.tags};
            QXmlStreamReader xml(bytes);
            const ReadBack r = readplaces(xml);
            EXPECT_EQ(r.error, QString()) << text.toStdString();
            EXPECT_EQ(r.places, places);
            expectxmllint(path);
        }
    }

    // A head that promises nothing: the values as they are, Windows-1251 with references.
    TemplateOptions o;
    o.head = QStringLiteral("<items>");
    o.body = body;
    o.onefile = false;
    o.output = dir.file(QStringLiteral("plain/import.xml"));
    ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
    for (size_t k = 0; k < documents.size(); ++k) {
        const Values& v = documents[k];
        const QString filled =
            QStringLiteral("<item t=\"") + v.title + QStringLiteral("\" d='") + v.description +
            QStringLiteral("'><!-- ") + group + QStringLiteral(" --><a>") + v.title +
            QStringLiteral("</a><b><![CDATA[") + v.text + QStringLiteral("]]></b><c><![CDATA[") +
            v.tags + QStringLiteral("]]></c></item>\r\n");
        EXPECT_EQ(dir.read(QStringLiteral("plain/import-%1.xml").arg(k + 1)),
                  encode1251withreferences(filled));
    }
}

// A value in an entity's value of the document type's internal subset, read where the entity is
// used (element text and an attribute): the one file read as it is, the files of one document
// each read as the outside subset of a document that uses their entities (by xmllint, which
// loads it, and by QXmlStreamReader with the file's declarations put inside).
TEST(TemplateExportXml, AnEntitysValueReadsBackWhereTheEntityIsUsed)
{
    const std::vector<Values> documents = {
        {QStringLiteral("A & B <c> \"q\" 'a' % 100 &amp; ]]> &#38;"),
         u(u"Текст 日 😀 & <p>"),
         {},
         {}},
        {u(u"Второй ß %e; &e1;"), QStringLiteral("x < y > z]]"), {}, {}},
    };
    const test::FakeDocuments f = tree(documents, {});
    const QString body = QStringLiteral("<!ENTITY e<HV_NUMBER!> \"<HV_TITLE!>\">\r\n"
                                        "<!ENTITY f<HV_NUMBER!> '<HV_CONTENT!>>'>");
    // The elements that use the entities of document k.
    const auto uses = [](size_t k) {
        return QStringLiteral("<t a=\"&e%1;\">&e%1;</t><c>&f%1;</c>").arg(k + 1);
    };
    const auto places = [&](size_t k) {
        const Values& v = documents[k];
        return QStringList{u(u"@a=") + v.title, u(u"t=") + v.title, u(u"c=") + v.text + u'>'};
    };
    test::TempDir dir;
    for (const char* encoding : {"UTF-8", "windows-1251"}) {
        SCOPED_TRACE(encoding);
        const bool windows1251 = QByteArray(encoding) == "windows-1251";
        const QString declaration =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding));
        TemplateOptions o;
        o.head = declaration + QStringLiteral("\r\n<!DOCTYPE items [");
        o.body = body;
        o.tail = QStringLiteral("]>\r\n<items>") + uses(0) + uses(1) + QStringLiteral("</items>");
        o.output = dir.file(QStringLiteral("%1/one.xml").arg(QLatin1String(encoding)));
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        const QByteArray bytes = test::filebytes(o.output);
        EXPECT_TRUE(filetext(bytes, windows1251).contains(QStringLiteral("A &amp; B &lt;c&gt;")));
        QStringList all = places(0) + places(1);
        QXmlStreamReader xml(bytes);
        ReadBack r = readplaces(xml);
        EXPECT_EQ(r.error, QString()) << bytes.toStdString();
        EXPECT_EQ(r.places, all);
        if (havexmllint()) {
            const Linted l = xmllintexpanded(o.output);
            EXPECT_EQ(l.error, QString());
            QXmlStreamReader expanded(l.output);
            r = readplaces(expanded);
            EXPECT_EQ(r.error, QString());
            EXPECT_EQ(r.places, all);
        }

        o.onefile = false;
        o.output = dir.file(QStringLiteral("%1/doc.xml").arg(QLatin1String(encoding)));
        ASSERT_FALSE(writetemplateexport(f.docs, o).failed);
        for (size_t k = 0; k < documents.size(); ++k) {
            SCOPED_TRACE(k + 1);
            const QString name = QStringLiteral("doc-%1.xml").arg(k + 1);
            const QString path =
                dir.file(QStringLiteral("%1/").arg(QLatin1String(encoding)) + name);
            const QString text = filetext(test::filebytes(path), windows1251);
            ASSERT_TRUE(text.startsWith(declaration + QStringLiteral("\r\n<!ENTITY e")))
                << text.toStdString();
            QXmlStreamReader inside(QStringLiteral("<!DOCTYPE items [") +
                                    text.mid(declaration.size()) + QStringLiteral("]><items>") +
                                    uses(k) + QStringLiteral("</items>"));
            r = readplaces(inside);
            EXPECT_EQ(r.error, QString()) << text.toStdString();
            EXPECT_EQ(r.places, places(k));
            if (!havexmllint()) continue;
            const QString user = dir.write(
                QStringLiteral("%1/use-%2.xml").arg(QLatin1String(encoding)).arg(k + 1),
                QStringLiteral("<?xml version=\"1.0\"?>\r\n<!DOCTYPE items SYSTEM \"%1\">\r\n"
                               "<items>%2</items>")
                    .arg(name, uses(k))
                    .toUtf8());
            const Linted l = xmllintexpanded(user);
            EXPECT_EQ(l.error, QString());
            QXmlStreamReader expanded(l.output);
            r = readplaces(expanded);
            EXPECT_EQ(r.error, QString());
            EXPECT_EQ(r.places, places(k));
        }
    }
}
