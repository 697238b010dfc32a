#pragma once
// The search-and-replace rule engine: a list of user rules, one a line, applied in turn.
//
// A line is "what|with"; "{break}" ends a rule like a line break, "{sep}" stands for "|",
// "{br}" for a line break; a what part starting "re:" is a regular expression (see
// regex_dialect.h), one holding "{get}" keeps the captured text, one holding "{skip}" is a
// wildcard; anything else is replaced literally. The engine keeps no state: worker threads call
// it at the same time on their own texts.

#include "text/rules/regex_dialect.h"

#include <QString>

namespace hv {

// Applies every rule of `rules` to `text` in order. With `ignorecase`, literal rules compare
// with the platform's full case mapping and wildcard and capture rules fold only Russian and
// Latin letters; regular expressions ignore the flag.
// Throws RegexError when a "re:" rule does not compile (the rules after it are not applied).
QString searchreplace(const QString& text, const QString& rules, bool ignorecase);

// The capture step: the with part with every "{get}" replaced by the captured text; the empty
// text when the what part's pieces are not found.
QString replacewithget(const QString& text, const QString& what, const QString& with,
                       bool ignorecase);

// The wildcard step: the text with the span(s) the what part matches replaced by the with part,
// whose "{skip}" stands for the skipped text; unchanged when nothing matches.
QString replacewithskip(const QString& text, const QString& what, const QString& with,
                        bool ignorecase);

} // namespace hv
