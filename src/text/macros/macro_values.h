#pragma once
// Macros that compute a value: the number filter "[DIGIFILTER]", prices "<TOPRICE", numeric IDs
// "<STRTOINTID>", shop picture names "[WEBASYSTIMG(" and the page's outbound links "[EXTURLS]".

#include "text/run_context.h"

#include <QString>

namespace hv {

// The text without its "[DIGIFILTER]" uses; values.digifilter_passed says whether the
// document passes their conditions ("15>10", "12,50<12,6", "5=6").
QString expanddigifiltermacro(const QString& text, DocumentValues& values);

// Every "<TOPRICE" content "</TOPRICE>" replaced by multiplyprice of the content.
QString expandtopricemacro(const QString& text);
// The content '*0,87>text 12.03 text' (factor part optional) as a price: the number in the
// text times the factor, to two decimals, written with "," and without trailing zeros,
// whatever the process locale.
QString multiplyprice(const QString& content);

// Every "<STRTOINTID>" text "</STRTOINTID>" replaced by texttodigits of the text.
QString expandstrtointidmacro(const QString& text);
// A decimal number made from the letters and digits of a text.
QString texttodigits(const QString& text);

// Every "[WEBASYSTIMG(" separator ")]" file name "[/WEBASYSTIMG]" replaced by the name, its
// "_thm" and its "_enl" variant, separated by the separator.
QString expandwebasystimgmacro(const QString& text);

// The text with every "[EXTURLS]" replaced by the page's links to other sites, one a line as
// page address, ";", link.
QString expandexturlsmacro(const QString& pagecode, const QString& text,
                           const QString& pageaddress);

} // namespace hv
