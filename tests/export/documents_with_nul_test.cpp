// Workbench documents holding a NUL byte, read by every reader of documents: the workbench
// editor (shown, typed into and saved), each import-file writer and the static site. The NUL
// reads as U+FFFD, as in every text from outside, and nothing after it is lost.

#include "../workbench/workbench_fixture.h"
#include "export/line_tagged_writers.h"
#include "export/site_generator.h"
#include "export/template_export.h"
#include "export/wordpress_writers.h"
#include "export_test_support.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QXmlStreamReader>

using namespace hv;
using hv::test::u;

namespace {

const QChar replacement(0xFFFD);

struct NulDocument {
    const char* what;
    QByteArray bytes;
    // Pieces of the text as read, from the NUL on.
    QStringList pieces;
};

QByteArray ansi(const char16_t* text)
{
    return encode1251(u(text));
}

// A text as UTF-16 LE without a mark: read as Windows-1251, every other byte is a NUL.
QByteArray utf16withoutmark(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

QString spaced(const QString& text)
{
    QString out;
    for (QChar c : text) out += QString(c) + replacement;
    return out;
}

std::vector<NulDocument> nuldocuments()
{
    return {
        {"a NUL in the middle",
         ansi(u"до NUL") + '\0' + ansi(u"после NUL\r\nвторая\r\n"),
         {u(u"до NUL") + replacement + u(u"после NUL"), u(u"вторая")}},
        {"a NUL at the start",
         '\0' + ansi(u"начало текста\r\nвторая строка\r\n"),
         {replacement + u(u"начало текста"), u(u"вторая строка")}},
        {"a NUL at the end",
         ansi(u"текст документа\r\nконец") + '\0',
         {u(u"текст документа"), u(u"конец") + replacement}},
        {"UTF-16 without a mark",
         utf16withoutmark(QStringLiteral("first line\r\nsecond line\r\n")),
         {spaced(QStringLiteral("first")), spaced(QStringLiteral("second line"))}},
    };
}

// A file's text: UTF-8 after its mark, else Windows-1251; the references the "ANSI" writers
// put for characters the code page lacks read as the characters.
QString filetext(const QString& path)
{
    const QByteArray bytes = test::filebytes(path);
    QString text =
        bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : decode1251(bytes);
    return text.replace(QStringLiteral("&#65533;"), QString(replacement));
}

QString foldertext(const QString& folder)
{
    QString all;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        all += filetext(folder + u'/' + name) + u'\n';
    return all;
}

// The text an XML reader gives: every text and CDATA piece; an error fails the test.
QString xmltext(const QString& path)
{
    QXmlStreamReader xml(test::filebytes(path));
    QString all;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::Characters) all += xml.text();
        if (xml.tokenType() == QXmlStreamReader::EndElement) all += u'\n';
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return all;
}

class DocumentsWithNul : public test::WorkbenchFixture {
protected:
    std::vector<NulDocument> cases = nuldocuments();
    std::vector<int> ids;

    void SetUp() override
    {
        WorkbenchFixture::SetUp();
        for (size_t k = 0; k < cases.size(); ++k)
            ids.push_back(add(QStringLiteral("doc%1.htm").arg(k), cases[k].bytes));
    }

    void expectpieces(const QString& output, const char* where)
    {
        for (const NulDocument& c : cases) {
            for (const QString& piece : c.pieces)
                EXPECT_TRUE(output.contains(piece))
                    << where << ", " << c.what << ": " << piece.toStdString();
        }
    }
};

TEST_F(DocumentsWithNul, EveryExporterAndTheSiteKeepWhatFollowsTheNul)
{
    test::TempDir out;
    const exporting::ExportDocuments docs = exporting::takeexportdocuments(project);

    exporting::WordPressOptions wp;
    wp.minlength = 1;
    wp.output = out.file(QStringLiteral("wxr11.xml"));
    ASSERT_FALSE(exporting::writewxr11(docs, wp).failed);
    expectpieces(xmltext(wp.output), "WXR 1.1");
    wp.output = out.file(QStringLiteral("wxr10.xml"));
    ASSERT_FALSE(exporting::writewxr10(docs, wp).failed);
    expectpieces(xmltext(wp.output), "WXR 1.0");

    exporting::ZebrumOptions zebrum;
    zebrum.minlength = 1;
    zebrum.output = out.file(QStringLiteral("zebrum.txt"));
    ASSERT_FALSE(exporting::writezebrumlite(docs, zebrum).failed);
    expectpieces(filetext(zebrum.output), "Zebrum Lite");

    exporting::SatelliteOptions satellite;
    satellite.folder = out.file(QStringLiteral("satellite"));
    ASSERT_FALSE(exporting::writesatellitex(docs, satellite).failed);
    expectpieces(foldertext(satellite.folder), "Satellite-X");

    exporting::ZerberOptions zerber;
    zerber.folder = out.file(QStringLiteral("zerber"));
    ASSERT_FALSE(exporting::writezerber(docs, zerber).failed);
    expectpieces(foldertext(zerber.folder), "Zerber");

    exporting::TemplateOptions shablon;
    shablon.body = QStringLiteral("<doc>\r\n<HV_CONTENT!>\r\n</doc>\r\n");
    shablon.output = out.file(QStringLiteral("template.txt"));
    ASSERT_FALSE(exporting::writetemplateexport(docs, shablon).failed);
    expectpieces(filetext(shablon.output), "По шаблону");

    for (const bool utf8 : {false, true}) {
        exporting::SiteOptions site;
        site.templatetext = QStringLiteral("<html><body><HV_MENU!>\r\n<HV_CONTENT!></body></html>");
        site.utf8 = utf8;
        site.folder = out.file(utf8 ? QStringLiteral("site-utf8") : QStringLiteral("site"));
        std::atomic<bool> stop{false};
        const exporting::SiteResult result = exporting::generatesite(docs, site, stop);
        ASSERT_TRUE(result.failedfile.isEmpty() && !result.refused);
        expectpieces(foldertext(site.folder), utf8 ? "site, UTF-8" : "site, ANSI");
    }
}

// Shown, typed into and saved with "сохранить изменения в выделенном файле": the file holds the
// typed letter and the whole document as read, the NUL as U+FFFD.
TEST_F(DocumentsWithNul, TheEditorShowsAndSavesTheWholeDocument)
{
    for (size_t k = 0; k < cases.size(); ++k) {
        const NulDocument& c = cases[k];
        QString read = decode1251(c.bytes);
        read = asjoinedlines(read.replace(QChar(0), replacement));
        click(ids[k]);
        ASSERT_EQ(window->selectednode(), ids[k]) << c.what;
        EXPECT_EQ(editortext(), read) << c.what;
        window->editor().setselection(0, 0);
        ui().SynEdit1->setFocus();
        QTest::keyClicks(ui().SynEdit1, QStringLiteral("x"));
        ASSERT_EQ(project.state(ids[k]), documents::ChangedState) << c.what;
        QTest::mouseClick(ui().ToolBar1->widgetForAction(ui().ToolButton7), Qt::LeftButton);
        EXPECT_EQ(project.state(ids[k]), documents::SavedState) << c.what;
        bool ok = false;
        EXPECT_EQ(readsidefile(project.text(ids[k]), &ok), u'x' + read) << c.what;
        EXPECT_TRUE(ok) << c.what;
        EXPECT_TRUE(messages.calls().empty()) << c.what;
    }
}

} // namespace
