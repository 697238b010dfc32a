#pragma once
// Turning the references of a page into addresses that can be requested, and the small
// questions the link tools ask about a link. Each routine has its own resolution rules; none
// parses addresses the way a URL library does, and the differences are intended.

#include <QString>
#include <QStringList>

namespace hv {

struct ImageUrls {
    QStringList urls;     // absolute picture addresses
    QStringList sources;  // found_image_sources: each address's reference as it stood in the page
    bool dropped = false; // image_dropped: a reference was left out for lack of a picture ending
};

// The picture references of a document (src values) made absolute. `prefix` is used when
// `automatic` is off; `phpimages` keeps script-generated pictures (query and all).
ImageUrls makeimageurlsabsolute(const QStringList& references, const QString& pageaddress,
                                const QString& prefix, bool automatic, bool phpimages);

// Scheme ("http://" or "https://", lower case only), "www." and host, no trailing "/".
QString getsiteroot(const QString& address);

// The href values of a scanned page made into link addresses; an empty prefix resolves
// against the page itself.
QStringList extractpagelinks(const QStringList& references, const QString& pageaddress,
                             const QString& prefix);

// The address of a file that a page links to.
QString resolvedownloadurl(const QString& reference, const QString& pageaddress);

// A link-list entry that names a local file: a drive path ("C:\", "c:/") or a path from "/".
bool isabsolutepath(const QString& text);

// The address part of a link-list entry: the text before the first "[PARAM]:".
QString getentryurl(const QString& entry);

// A "*" mask of the link filters: parts found in order anywhere in the text, case-sensitive.
bool matchmask(const QString& text, const QString& mask);

// The address without the named query parameters (names one a line, one occurrence each).
QString deleteurlparams(const QString& address, const QString& names);

} // namespace hv
