#pragma once
// Teasers: '<SHORT len="250" end="?" //>text</SHORT>' cuts the text after about len visible
// characters of HTML, never inside a word, optionally at one of the end strings ("crop" in the
// head leaves the end string out); '<IMORE ...//>text</IMORE>' keeps the text whole and puts
// "<!--more-->" where the cut would be.

#include "text/run_context.h"

#include <QString>

namespace hv {

QString expandshortmacro(const QString& text, const RunOptions& opt);
QString expandimoremacro(const QString& text, const RunOptions& opt);

} // namespace hv
