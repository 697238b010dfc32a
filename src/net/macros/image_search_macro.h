#pragma once
// The image-search macro: "<GETGOOGLEIMAGE|size=N>" + search words + "</GETGOOGLEIMAGE>" is
// replaced by the address of a picture that an outside image search finds for the words.
// Uses with the same words in one document take the found addresses in turn; one request
// serves ten of them, the eleventh asks for the next result page.
//
// The content run calls the macro under its `thread_lock`, so the searches of a run go out
// one at a time, each after a pause of about a second.

#include "net/request_services.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace hv {

struct HttpResponse;

// The service's address (scheme, host and path); the environment variable
// HARVELLA_IMAGE_SEARCH_URL, when set, takes its place.
inline constexpr char image_search_service_url[] = "http://images.google.com/images";
QString imagesearchaddress();

// The session value every result-page request carries ("&ei="): the service wants one, and any
// fixed one of 22 letters and digits will do.
inline constexpr char session_value[] = "Wq7hTz3KpL9mXc2RvN5bYd";
static_assert(sizeof(session_value) - 1 == 22);

// A result page's text: UTF-8 when its type says so, else by its byte-order mark, made inert.
QString imagesearchpagetext(const HttpResponse& answer);
// The picture addresses of a result page, in order: every text between "?imgurl=" and the
// next "&amp", as it stands; at most `max` of them when max is 0 or more.
QStringList imgurlvalues(const QString& pagetext, qsizetype max = -1);

// The pause before each search.
inline constexpr int image_search_pause_ms = 1000;

// One search: the picture addresses found, each followed by CR LF; the empty text when the
// request fails. Size code 0 all sizes, 1 small, 2 medium, 3 large, above 3 that exact width;
// page from 0, twenty results a page. The pause ends early when `stop` is set.
// The request has the client's own defaults, bounded by the run's HTTP time-out.
QString searchimages(const QString& words, int sizecode, int page, const RequestServices& services,
                     int pausems = image_search_pause_ms, const std::atomic<bool>* stop = nullptr);

// The document with every complete "<GETGOOGLEIMAGE" macro replaced.
QString expandgetgoogleimagemacro(const QString& document, const RequestServices& services,
                                  int pausems = image_search_pause_ms,
                                  const std::atomic<bool>* stop = nullptr);

} // namespace hv
