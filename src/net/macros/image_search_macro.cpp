/*
 * Turns search words in a document into picture addresses cut from a fetched result page. The
 * macro callback cleans the words and compares them with those of the use before. When they
 * differ, or ten uses are spent, searchimages pauses, sends the request and collects the
 * addresses, which the following uses take by index. The list, page and counters are locals of one
 * expansion, so nothing carries over to another document.
 */
#include "net/macros/image_search_macro.h"

#include "net/http_client.h"
#include "net/request_settings.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/user_marks.h"
#include "text/url/url_encoding.h"

#include <QStringList>

#include <algorithm>

namespace hv {

namespace {

// Has to agree with the literal "ndsp=20" in the query, since the start offset is the page times
// this number.
constexpr int results_per_page = 20;
constexpr int uses_per_request = 10;
constexpr qsizetype max_search_words = 177;

QString sizefilter(int sizecode)
{
    switch (sizecode) {
    case 3:
        return QStringLiteral("isch:1,isz:l");
    case 2:
        return QStringLiteral("isch:1,isz:m");
    case 1:
        return QStringLiteral("isch:1,isz:s");
    default:
        return sizecode > 3 ? QStringLiteral("isz:ex,iszw:") + QString::number(sizecode)
                            : QString();
    }
}

// Letters, digits and "()-.," stay; everything else separates words by one space.
QString cleanwords(QStringView text)
{
    // Runs of other characters shrink to one space: "red,  big/cat" becomes "red, big cat". The
    // result is also what uses are compared by, so texts differing only in such characters share
    // one search.
    QString words;
    for (const QChar c : text) {
        const bool keep = isletter(c) || isdigitchar(c) || QStringView(u"()-.,").contains(c);
        if (keep)
            words += c;
        else if (!words.endsWith(u' '))
            words += u' ';
    }
    return trimtext(words).left(max_search_words);
}

} // namespace

QString imagesearchpagetext(const HttpResponse& answer)
{
    if (answer.contenttype.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive))
        return inerttext(QString::fromUtf8(answer.body));
    return inerttext(decodebybom(answer.body));
}

QStringList imgurlvalues(const QString& pagetext, qsizetype max)
{
    const QString marker = QStringLiteral("?imgurl=");
    const QString end = QStringLiteral("&amp");
    QStringList found;
    // A max of 0 ends the loop before the first address; a negative one sets no limit.
    for (qsizetype at = pagetext.indexOf(marker); at >= 0 && (max < 0 || found.size() < max);
         at = pagetext.indexOf(marker, at + 1)) {
        const qsizetype from = at + marker.size();
        const qsizetype to = pagetext.indexOf(end, from);
        // With no end mark after this marker, no later marker can have one either.
        if (to < 0) break;
        found.append(pagetext.mid(from, to - from));
    }
    return found;
}

QString imagesearchaddress()
{
    const QString address = qEnvironmentVariable("HARVELLA_IMAGE_SEARCH_URL");
    return address.isEmpty() ? QString::fromLatin1(image_search_service_url) : address;
}

QString searchimages(const QString& words, int sizecode, int page, const RequestServices& services,
                     int pausems, const std::atomic<bool>* stop)
{
    static const std::atomic<bool> never{false};
    // Page 2 gives start=40; the product is taken in 64 bits, so a large page cannot overflow int.
    const QString query =
        QStringLiteral("?q=") + percentencodecyrillic(trimtext(words)) +
        QStringLiteral("&um=1&hl=ru&newwindow=1&tbs=") + sizefilter(sizecode) +
        QStringLiteral("&ei=") + QLatin1String(session_value) + QStringLiteral("&sa=N&start=") +
        QString::number(qint64(page) * results_per_page) + QStringLiteral("&ndsp=20");
    waitms(pausems, stop ? *stop : never);

    HttpRequest request;
    request.url = imagesearchaddress() + query;
    const int timeout = services.requests->http_timeout_ms();
    // A time-out of 0 or less leaves the request's own defaults in place.
    if (timeout > 0) request.connecttimeoutms = request.readtimeoutms = timeout;
    request.stop = stop;
    const HttpResponse answer = httprequest(request);
    // A failed request looks the same to the macro as a page without pictures: its uses become
    // empty text.
    if (!answer.ok) return QString();

    QString found;
    for (const QString& address : imgurlvalues(imagesearchpagetext(answer)))
        found += address + CRLF;
    return found;
}

QString expandgetgoogleimagemacro(const QString& document, const RequestServices& services,
                                  int pausems, const std::atomic<bool>* stop)
{
    static const MacroForm form{QStringLiteral("<GETGOOGLEIMAGE"),
                                QStringLiteral("</GETGOOGLEIMAGE>"), MacroArgument::inside,
                                QStringLiteral(">"), MacroContinuation::next};
    QStringList results;
    QString previous = QStringLiteral("NIL");
    int uses = 0;
    int page = 0;
    bool exhausted = false;
    return expandmacro(document, form, [&](const MacroUse& use) {
        // The head is "|size=" and the code: its characters from the seventh on.
        bool isnumber = false;
        // "|size=3" gives 3. The start is held to the argument's length, so a shorter head yields
        // an empty text, which is no number and falls back to 1.
        int sizecode =
            use.argument.mid(std::min<qsizetype>(6, use.argument.size())).toInt(&isnumber);
        if (!isnumber) sizecode = 1;
        const QString words = cleanwords(use.text);

        // Overwriting the remembered words makes the comparison below fail for repeated words,
        // which forces the next search. A list that ran out early blocks this: with four
        // addresses, the fifth use sets the flag and further uses of the same words stay empty
        // without another request.
        if (uses >= uses_per_request && !exhausted) {
            ++page;
            uses = 0;
            previous = QStringLiteral("NILLED");
        }
        if (words != previous) {
            if (!words.isEmpty())
                results = splitlines(searchimages(words, sizecode, page, services, pausems, stop));
            for (QString& r : results) {
                r.replace(u'\'', QStringLiteral("%27"));
                // Undoes one level of double escaping: "%2520" becomes "%20".
                r.replace(QStringLiteral("%25"), QStringLiteral("%"));
            }
            uses = 0;
            exhausted = false;
        }
        previous = words;

        QString address;
        if (uses < results.size())
            address = results[uses];
        else
            exhausted = true;
        ++uses;
        return address;
    });
}

} // namespace hv
