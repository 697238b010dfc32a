#pragma once
// Finding a page's title and its main article without any marked boundary. Both return HTML.

#include <QString>

#include <optional>

namespace hv {

// The text of the title element (cut before its first "|"), else of the first h1, else of the
// last h2 that starts in the first half of the page; as it stands in the page, or empty.
QString getpagetitle(const QString& html);

// The article's HTML, trimmed: the div carrying one of the attribute lines when useAttributes
// is on and one is found, else the div, td or table block with the most running text among
// the blocks dense enough in text; empty when none qualifies.
QString detectarticletext(const QString& html, const QString& attributeList, bool useAttributes);

// The text without everything up to the end of a leading h1 or h2 heading.
QString dropleadingheading(const QString& text);
// Masks the innermost divs that hold little more than a picture or a flash player, so that they
// do not split the text around them ("div" becomes "{i}" in their tags).
QString protectimageblocks(const QString& html);
// The content of the first div whose tag holds one of the attribute lines, or empty.
QString findsampleblock(const QString& html, const QString& attributeList);

struct ArticleBlock {
    qsizetype score = 0; // characters of running text
    qsizetype start = 0; // 1-based, the first character after the tag that opened it
    qsizetype end = 0;   // 1-based position of the tag that ended it
    QString text;
};
// The best block between two successive tags of the name ("div", "td" or "table").
std::optional<ArticleBlock> bestblockoftag(const QString& html, const QString& name);

} // namespace hv
