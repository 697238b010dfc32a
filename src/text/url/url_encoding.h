#pragma once
// Making addresses fit for a request: the ".рф" zone in its IDN form, Russian letters and
// spaces percent-encoded; and the query-string encoder for free search words.

#include <QByteArray>
#include <QString>

namespace hv {

// The address with a ".рф" host in IDN form, every Russian letter as the percent form of its
// UTF-8 bytes and every space as "%20"; nothing else changes.
QString encodeurl(const QString& address);

// The address with a host of the ".рф" zone in ASCII form (zone written ".xn--p1ai", always
// followed by "/"), or the address unchanged.
QString makehostascii(const QString& address);

// Each label of the host (zone already removed) that holds a non-ASCII character in ACE form.
QString encodeidnhost(const QString& host);

// One label as it is (all ASCII, or empty) or as "xn--" + Punycode; "." appended when flagged.
QString encodeidnlabel(const QString& label, bool dotfollows);

enum PunycodeStatus { punycode_success = 0, punycode_big_output = 2, punycode_overflow = 3 };

// RFC 3492 encoder over UTF-16 units, without case flags. `outputlength` is the capacity on
// entry and the length written (or needed) on return; with a null `output` it only counts.
PunycodeStatus punycodeencode(const QString& input, qsizetype& outputlength, char* output);

// Free text for a query string: Russian letters and all ASCII punctuation but "%" as percent
// forms, spaces as "+".
QString percentencodecyrillic(const QString& text);

} // namespace hv
