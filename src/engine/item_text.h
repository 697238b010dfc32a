#pragma once
// The text treatments the item stages share: the user's rules, the text conversion and the
// one-line conversion, each with the run's settings.

#include <QString>

namespace hv::engine {

struct RunSnapshot;

// The rules' result, or the text unchanged when a rule's expression is not valid.
QString applyrules(const QString& text, const QString& rules, bool ignorecase);
// The run's search-replace list.
QString applyreplacerules(const RunSnapshot& o, const QString& text);
// htmltotext with the run's converter settings.
QString converttext(const RunSnapshot& o, const QString& text);
// linebreakstohtml with the run's one-line settings.
QString convertoneline(const RunSnapshot& o, const QString& text);

} // namespace hv::engine
