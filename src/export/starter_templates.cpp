#include "export/starter_templates.h"

#include "export/site_generator.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"

namespace hv::exporting {

Shablon startershablon()
{
    Shablon s;
    // The window's output file is "import.xml", written as UTF-8 with its mark: an XML file
    // whose values sit in CDATA sections, so titles and texts with markup keep it well-formed.
    // The head's XML declaration makes the export split a "]]>" of a value and leave out the
    // characters XML forbids.
    s.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<documents>");
    s.body = QStringLiteral("<document>\r\n"
                            "<title><![CDATA[<HV_TITLE!>]]></title>\r\n"
                            "<content><![CDATA[<HV_CONTENT!>]]></content>\r\n"
                            "</document>");
    s.tail = QStringLiteral("</documents>");
    return s;
}

QString startersitetemplate()
{
    // "<HV_META!>" brings the page's title with the site's name; "<HV_MENU!>" the links to the
    // listing pages and the sitemap; "<HV_CONTENT!>" a document with its title line, a listing
    // or the sitemap.
    return QStringLiteral("<!DOCTYPE html>\r\n"
                          "<html>\r\n"
                          "<head>\r\n"
                          "<HV_META!>\r\n"
                          "</head>\r\n"
                          "<body>\r\n"
                          "<div class=\"menu\">\r\n"
                          "<HV_MENU!>\r\n"
                          "</div>\r\n"
                          "<div class=\"content\">\r\n"
                          "<HV_CONTENT!>\r\n"
                          "</div>\r\n"
                          "</body>\r\n"
                          "</html>\r\n");
}

QStringList placestartertemplates(const QString& programfolder)
{
    const std::pair<QString, QString> files[] = {
        {shablonfile, shablontext(startershablon())},
        {sitetemplatefile, startersitetemplate()},
    };
    // Linked in only where nothing stands at the name, in one step: never over a file of the
    // user's.
    const NextPath nowhere = [](const QString&) { return QString(); };
    QStringList written;
    for (const auto& [name, text] : files)
        if (replacefile(programfolder + name, encodesidetext(text), nowhere)) written << name;
    return written;
}

} // namespace hv::exporting
