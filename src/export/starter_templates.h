#pragma once
// The two template files a program folder starts with, so that the template export and the site
// generator work at their first showing: "shablon_export.hve" with a head, a body holding the
// document's title and text, and a tail; "gen_template.hvc" with a page holding the site's title,
// the menu of listing links and the page's content (a document's title and text, a listing, the
// sitemap).

#include "export/template_export.h"

#include <QString>
#include <QStringList>

namespace hv::exporting {

// The template file's content: the three texts; the check boxes as the windows start, the text
// fields left empty, so that reading the file keeps the fields' own values.
Shablon startershablon();
// The page template, with CR LF after every line.
QString startersitetemplate();

// Puts each starter file into the program folder (with its trailing "/") where nothing stands
// at its name: a file that is there, whatever it holds, is never replaced, even one made while
// the starter is written. Returns the names written.
QStringList placestartertemplates(const QString& programfolder);

} // namespace hv::exporting
