#include "setup/code_search.h"

#include "text/core/letter_case.h"

#include <algorithm>

namespace hv::setup {

void CodeSearch::setcode(const QString& codetext)
{
    lowercode_ = lowercasetext(codetext);
}

bool CodeSearch::occurs(const QString& text) const
{
    return !text.isEmpty() && lowercode_.contains(lowercasetext(text));
}

std::optional<CodeViewSelection> CodeSearch::walk(const QString& text, int from)
{
    if (text.isEmpty() || from < 1) return std::nullopt;
    const QString needle = lowercasetext(text);
    const qsizetype at = lowercode_.indexOf(needle, from - 1);
    if (at < 0) return std::nullopt;
    const int p = int(at) + 1;
    // The line feeds passed on the way, counted in the code as it is now, so that a hit after a
    // reload is selected where it lies and not where the last page's count would put it.
    const int breaks = int(std::count(lowercode_.cbegin(), lowercode_.cbegin() + at, u'\n'));
    code_search_pos = p;
    code_search_breaks = breaks;
    // A line break inside the text is one position in the view.
    const int viewlength = int(needle.size() - needle.count(u'\n'));
    return CodeViewSelection{p - breaks - 1, viewlength};
}

std::optional<CodeViewSelection> CodeSearch::searchfromstart(const QString& text)
{
    code_search_pos = 0;
    code_search_breaks = 0;
    return walk(text, 1);
}

std::optional<CodeViewSelection> CodeSearch::findnext(const QString& text)
{
    if (auto hit = walk(text, code_search_pos + 1)) return hit;
    if (!occurs(text)) return std::nullopt;
    code_search_pos = 0;
    code_search_breaks = 0;
    return walk(text, 1);
}

QString clickedvalueincode(const QString& value, const CodeSearch& search)
{
    if (value.isEmpty()) return value;
    QString part = value;
    if (part.endsWith(u'\\') || part.endsWith(u'/')) part.chop(1);
    const QString slash = QStringLiteral("/");
    while (!search.occurs(part) && part.contains(u'/') && part != slash)
        part = part.mid(part.indexOf(u'/') + 1);
    return part.isEmpty() ? value : part;
}

} // namespace hv::setup
