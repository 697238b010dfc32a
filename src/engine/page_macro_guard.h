#pragma once
// Text that comes from a downloaded page must not act as a macro of the output template: a page
// could otherwise copy local files into the published output, make the run post to its own
// servers or name the output files. The openers of those macros are disarmed where page text
// enters an item and armed again once every macro step of the document has run; the user's own
// template, rules and per-boundary texts keep their macros.

#include <QString>

namespace hv::engine {

// Every opener of a file-reading, request-sending or file-naming macro made inert.
QString disarmpagemacros(const QString& text);
// `after` with the openers disarmed of which it holds more than `before`: what a conversion of
// page text put together (an entity or a deleted tag between an opener's characters) stays text,
// while the openers of the user's own texts that the conversion kept still work.
QString disarmaddedpagemacros(const QString& before, const QString& after);
// The inert openers turned back into the page's own text.
QString rearmpagemacros(const QString& text);

} // namespace hv::engine
