#pragma once
// Turning the bytes of a page into text by the input-encoding choice. The bytes are decoded
// once, as they arrived: a byte-order mark wins over the choice; "auto" takes UTF-8 when the
// bytes are well-formed UTF-8 and Windows-1251 otherwise; "utf-8" decodes UTF-8; "ansi",
// "koi" and "ISO" decode Windows-1251, and the last two then repair the Russian letters of a
// KOI8-R or ISO-8859-5 page.

#include "engine/run_snapshot.h"

#include <QByteArray>
#include <QString>

namespace hv::engine {

// True when the bytes hold at least one byte of 0x80 or above and are well-formed UTF-8 by
// RFC 3629 (a lead byte 0xED takes any two continuation bytes).
bool isutf8(const QByteArray& bytes);

QString decodepage(const QByteArray& bytes, InputEncoding encoding);

// The text of a page as the program works on it, in a run and in the boundary editor alike:
// the bytes decoded by the choice, then read as a list of lines and joined again, so that every
// line ends in CR LF whatever the page's own line ends were. A "{br}" of a marker (CR LF) thus
// matches the page's line breaks, as the user sees them in the editor.
// `room`, when it alone holds a buffer large enough, is written into instead of a new one.
QString pagetext(const QByteArray& bytes, InputEncoding encoding, QString room = QString());

} // namespace hv::engine
