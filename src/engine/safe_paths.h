#pragma once
// Names and folders that come from document text ("DOCSNAMES_", "IMAGESPATH_", "[PARAM]",
// first lines) must stay inside the save folder, whatever the page says.

#include <QString>

namespace hv::engine {

// The relative path the text names, its parts joined with "/": split on "/" and "\", the
// parts "", "." and ".." dropped. The empty text (take the default name or folder) when the
// text is an absolute form (a leading separator, a drive "c:") or holds a control character,
// or when no part is left.
QString safesubpath(const QString& text);

} // namespace hv::engine
