/*
 * Expands two kinds of macro that bring text from further pages into a document: one cuts a single
 * piece, the other joins repeated blocks. expandeach finds each use and hands its body to
 * onegetmorecontent or onegetmorecyclecontent. These read the parts, take the page from the
 * document, the source part, the previous use or fetchpage, and cut it with cutgran or
 * getcyclevalue. Both kinds draw on the expansion count in the document object, nested uses
 * included, while the previous page is kept for one call of expandfurther only.
 */
#include "engine/further_content.h"

#include "engine/boundary_cutter.h"
#include "engine/cycle_boundaries.h"
#include "engine/item_stages.h"
#include "engine/item_text.h"
#include "engine/page_decoding.h"
#include "engine/run.h"
#include "engine/run_snapshot.h"
#include "net/http_client.h"
#include "net/macros/script_post_macros.h"
#include "net/request_settings.h"
#include "net/rotation.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/rules/regex_dialect.h"
#include "text/rules/rule_engine.h"
#include "text/url/url_encoding.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>

namespace hv::engine {

namespace {

// The URL of the previous macro of one call and the page it gave.
struct PreviousPage {
    // Unset until a first page is taken, so that no URL, not even an empty one, compares equal to
    // it.
    std::optional<QString> url;
    QString page;
};

// The calls run from the inside out, so each form is also expanded in what the earlier ones
// produced.
QString replacemacros(const QString& text)
{
    return expandreplacemacro(expandbeforeimgreplacemacro(expandfirstreplacemacro(text)));
}

// The four forms run in turn on one text, so the result of an earlier script may supply a use of a
// later form.
QString scriptmacros(QString text, const RunOptions& o, RunContext& run,
                     const RequestServices& services)
{
    text = expandphpscriptmacro(text, o.opt_php_line_break, o.opt_php_one_line, run, services);
    text = expandphpscript2macro(text, o.opt_php_line_break, o.opt_php_one_line, run, services);
    text = expandphpscript3macro(text, o.opt_php_line_break, o.opt_php_one_line, run, services);
    return expandphpscript4macro(text, o.opt_php_line_break, o.opt_php_one_line, run, services);
}

// The run's rules, when they apply everywhere.
QString everywhererules(const QString& text, const RunSnapshot& o)
{
    if (!o.opt_replace_enabled || !o.opt_replace_everywhere) return text;
    return applyreplacerules(o, text);
}

QString tocsv(const QString& text, const RunSnapshot& o)
{
    return trimtext(convertoneline(o, text));
}

struct Words {
    bool withgran = false, withfirstgran = false, htmtotxt = false, tocsv = false;
    QString decoding;
};

// The words are looked for anywhere in the lowercased text, so their order, case and separators do
// not matter. "withfirstgran" does not contain "withgran", so neither sets the other.
Words readwords(const QString& params)
{
    const QString p = lowercasetext(params);
    Words w;
    w.withgran = p.contains(QStringLiteral("withgran"));
    w.withfirstgran = p.contains(QStringLiteral("withfirstgran"));
    w.htmtotxt = p.contains(QStringLiteral("htmtotxt"));
    w.tocsv = p.contains(QStringLiteral("tocsv"));
    // There is no break, so the last word of this list that is present wins: a text with both
    // "koi" and "ansi" gives "ansi".
    for (const char* word : {"koi", "utf-8", "ansi"})
        if (p.contains(QLatin1String(word))) w.decoding = QLatin1String(word);
    return w;
}

// Text that is not a whole number, empty text included, gives 0; a negative number passes through
// unchanged.
int occurrence(const QString& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

// Every use of the form replaced by `expand`'s result, the scan going on one character into a
// result (so that the user's macros a result brings in are expanded in turn; a fetched page's
// own are text), or where an empty one stood. Uses beyond the document's budget are removed
// unexpanded.
QString expandeach(const QString& input, const MacroForm& form, FurtherContentDocument& doc,
                   const std::function<QString(const QString&)>& expand)
{
    QString text = input;
    qsizetype at = 0;
    for (;;) {
        const MacroMatch m = findmacrouse(text, form, at);
        if (!m.found()) break;
        QString replacement;
        if (doc.expansions < max_further_content_expansions) {
            // Counted before the expansion, so nested uses inside it see the higher count and a
            // use that fails is paid for too. The limit is also what ends a macro whose result
            // keeps bringing in new uses.
            ++doc.expansions;
            try {
                replacement = expand(m.use.text.toString());
            } catch (const RegexError&) {
                // A rule that does not compile gives no content.
                replacement.clear();
            }
        }
        text.replace(m.start, m.end - m.start, replacement);
        // After a result at 10 the search goes on at 11, so a macro opening exactly at the start
        // of the result is not taken again there, but a later one is. After an empty result the
        // following text has moved up to 10 and must be searched from there.
        at = replacement.isEmpty() ? m.start : m.start + 1;
    }
    return text;
}

// The value of each `<NAME="` part of a "<GETMORECONTENT>" body, in order; nothing when a part
// is missing.
std::optional<QStringList> getmorecontentparts(const QString& body)
{
    static const QStringList tags{QStringLiteral("<URL=\""),        QStringLiteral("<START=\""),
                                  QStringLiteral("<STARTCOUNT=\""), QStringLiteral("<END=\""),
                                  QStringLiteral("<ENDCOUNT=\""),   QStringLiteral("<PARAMS=\"")};
    QList<qsizetype> at;
    for (const QString& tag : tags) {
        // Each opening is searched for from the start of the body, so the order is not checked
        // here. Parts that stand in another order come out wrong or empty below, as each value
        // ends where the next opening begins.
        const qsizetype p = body.indexOf(tag);
        if (p < 0) return std::nullopt;
        at.append(p);
    }
    QStringList values;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const qsizetype from = at[i] + tags[i].size();
        // Leaves off the quote and the bracket that close the value. For a body that starts with
        // the URL part holding "a", the value begins at 6 and the next opening stands at 9, so
        // `to` is 7 and one character is taken.
        const qsizetype to = i + 1 < tags.size() ? at[i + 1] - 2 : body.size() - 2;
        values.append(to > from ? body.mid(from, to - from) : QString());
    }
    return values;
}

// A "[GETMORECYCLECONTENT]" part: between its first opening and first closing tag.
QString cyclepart(const QString& body, const QString& name)
{
    const QString open = u'[' + name + u']';
    const qsizetype from = body.indexOf(open);
    const qsizetype to = body.indexOf(QStringLiteral("[/") + name + u']');
    // A missing tag, or a first closing tag that stands before the opening, gives the same empty
    // text as an empty part.
    if (from < 0 || to < 0 || to < from + open.size()) return QString();
    return body.mid(from + open.size(), to - from - open.size());
}

QString onegetmorecontent(const QString& body, FurtherContentDocument& doc, Run& run,
                          PreviousPage& previous)
{
    const RunSnapshot& o = run.opt();
    const std::optional<QStringList> parts = getmorecontentparts(body);
    if (!parts) return QString();
    const QString tandz = QStringLiteral("{tandz}");
    // The semicolons are put in first, so the replace macros already work with them; scripts run
    // last, on the finished text of the URL.
    QString url = replacemacros(replaceall((*parts)[0], tandz, QStringLiteral(";")));
    url = scriptmacros(url, o, run.context, run.services);
    const auto marker = [&](const QString& value) {
        // A marker is looked for in page text, which holds no marks.
        return withoutmarks(
            replacemacros(replaceall(expandbreaks(value), tandz, QStringLiteral(";"))));
    };
    const QString start = marker((*parts)[1]);
    const QString end = marker((*parts)[3]);
    const int startcount = occurrence((*parts)[2]);
    const int endcount = occurrence((*parts)[4]);
    const Words w = readwords((*parts)[5]);

    QString page;
    if (!url.isEmpty()) {
        // The word "self", in any case, takes the document's own page without a request.
        if (lowercasetext(url) == QStringLiteral("self")) {
            page = doc.ownpage;
        } else if (previous.url == url) {
            // Only the page of the use just before is kept, so the URLs A, A, B, A make three
            // requests.
            page = previous.page;
        } else {
            page = fetchpage(run, url, doc.documentaddress, w.decoding);
        }
        // Stored before the check for an empty page, so a URL that gave nothing is not requested
        // again by the next use.
        previous = {url, page};
    }
    if (page.isEmpty()) return QString();

    QString result;
    // Without both markers there is nothing to cut between, so the whole page is the content and
    // the two counts play no part.
    if (start.isEmpty() || end.isEmpty()) {
        result = w.htmtotxt ? converttext(o, page) : page;
        result = trimtext(everywhererules(result, o));
        if (w.tocsv) result = tocsv(result, o);
        result = everywhererules(result, o);
    } else {
        CutOptions cut;
        cut.keep_markers = w.withgran;
        cut.htm_to_txt = w.htmtotxt;
        cut.converter = converteroptions(o);
        const QString piece = cutgran(page, start, end, startcount, endcount, cut);
        result = trimtext(everywhererules(piece, o));
        if (w.tocsv) result = tocsv(result, o);
    }
    if (result.isEmpty()) return QString();
    // The start marker is put back only in front of a non-empty result; an empty one has already
    // returned above.
    return w.withfirstgran ? start + result : result;
}

QString onegetmorecyclecontent(const QString& body, FurtherContentDocument& doc, Run& run,
                               PreviousPage& previous)
{
    const RunSnapshot& o = run.opt();
    // Lets the URL and the source hold uses of the other macro. That inner call starts with a
    // previous page of its own but spends the same document's expansions.
    const auto nested = [&](const QString& text) {
        return text.contains(QStringLiteral("<GETMORECONTENT>"))
                   ? expandgetmorecontentmacro(text, doc, run)
                   : text;
    };
    const auto brokenup = [&](const QString& name) {
        return replacemacros(expandbreaks(cyclepart(body, name)));
    };
    // The parts of the URL are expanded by replace macros, then scripts, and nested content last,
    // so a nested use may be built by either of the first two.
    const QString url = nested(scriptmacros(replacemacros(cyclepart(body, QStringLiteral("URL"))),
                                            o, run.context, run.services));
    const QString start = withoutmarks(brokenup(QStringLiteral("START")));
    const QString end = withoutmarks(brokenup(QStringLiteral("END")));
    const QString before = brokenup(QStringLiteral("TOSTART"));
    const QString after = brokenup(QStringLiteral("TOEND"));
    QString source =
        expandfirstreplacemacro(expandbreaks(cyclepart(body, QStringLiteral("SOURCE"))));
    source = expandreplacemacro(expandbeforeimgreplacemacro(nested(source)));
    const QString separator = expandbreaks(cyclepart(body, QStringLiteral("SEP")));
    const Words w = readwords(cyclepart(body, QStringLiteral("PARAMS")));

    // A given source needs no URL. Without one, the URL and both markers must be there, which is
    // checked before any request is made.
    if (source.isEmpty() && (url.isEmpty() || start.isEmpty() || end.isEmpty())) return QString();
    QString page;
    // The source takes precedence, so a URL given beside it is not fetched.
    if (!source.isEmpty())
        page = source;
    else if (previous.url == url)
        page = previous.page;
    else
        page = fetchpage(run, url, doc.documentaddress, QString());
    previous = {url, page};

    QString result;
    if (!page.isEmpty()) {
        result = getcyclevalue(run, page, start, end, before, after, separator, w.withgran);
        if (w.htmtotxt) result = converttext(o, result);
        result = trimtext(everywhererules(result, o));
        if (w.tocsv) result = tocsv(result, o);
    }
    return w.withfirstgran ? start + result : result;
}

using OneMacro = QString (*)(const QString&, FurtherContentDocument&, Run&, PreviousPage&);

// Every use between `open` and `close`, each expanded by `one`, with the previous page of this
// call shared by its uses.
QString expandfurther(const QString& text, const QString& open, const QString& close,
                      FurtherContentDocument& doc, Run& run, OneMacro one)
{
    const MacroForm form{open, close, MacroArgument::none, QString(), MacroContinuation::next};
    PreviousPage previous;
    // The lambda holds `previous` by reference, which is how one use finds the page of the use
    // before it within this call.
    return expandeach(text, form, doc,
                      [&](const QString& body) { return one(body, doc, run, previous); });
}

} // namespace

QString expandgetmorecontentmacro(const QString& text, FurtherContentDocument& doc, Run& run)
{
    return expandfurther(text, QStringLiteral("<GETMORECONTENT>"),
                         QStringLiteral("</GETMORECONTENT>"), doc, run, &onegetmorecontent);
}

QString expandgetmorecyclecontentmacro(const QString& text, FurtherContentDocument& doc, Run& run)
{
    return expandfurther(text, QStringLiteral("[GETMORECYCLECONTENT]"),
                         QStringLiteral("[/GETMORECYCLECONTENT]"), doc, run,
                         &onegetmorecyclecontent);
}

// Gets one page as text. Failure, a stop included, gives empty text, which the callers treat as no
// content.
QString fetchpage(Run& run, QString address, const QString& referrer, const QString& decoding)
{
    // Read anew for each request, so a pause changed during the run counts from the next page on.
    // The wait is given the stop flag, so a stop need not sit it out.
    const int pause = run.request_pause_ms.load();
    if (pause > 0) waitms(pause, run.context.run_stop_flag);
    RequestSettingsValues settings;
    HttpRequest get = run.services.newrequest(QString(), &run.context.run_stop_flag, &settings);
    // The fixed limits for further content apply only when the settings name no timeout of their
    // own.
    if (settings.http_timeout_ms <= 0) {
        get.connecttimeoutms = further_content_connect_timeout_ms;
        get.readtimeoutms = further_content_read_timeout_ms;
    }
    get.followredirects = true;
    get.referer = referrer;

    // The address is built from the user's macro: its marks are not part of it.
    removemarks(address);
    // An address without a scheme gets one; the test looks just at the first four letters, in any
    // case.
    if (!lowercasetext(address).startsWith(QStringLiteral("http")))
        address.prepend(QStringLiteral("http://"));
    // Spaces and the two quote entities, as they occur in addresses copied from HTML, are settled
    // before encodeurl sees the address.
    address.replace(QStringLiteral(" "), QStringLiteral("%20"));
    address.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
    address.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
    get.url = encodeurl(address);
    HttpResponse answer = httprequest(get);
    // A transfer cut short by a stop also ends as not ok, so the flag is checked before a second
    // request is made. The second attempt is made once, and only if retryaddress offers an
    // address.
    if (!answer.ok && !run.context.run_stop_flag.load()) {
        get.url = retryaddress(address);
        if (!get.url.isEmpty()) answer = httprequest(get);
    }
    if (!answer.ok) return QString();
    // An empty or unknown word leaves the encoding to detection; the cycle macro passes an empty
    // one.
    InputEncoding encoding = InputEncoding::Auto;
    if (decoding == QStringLiteral("koi"))
        encoding = InputEncoding::Koi;
    else if (decoding == QStringLiteral("utf-8"))
        encoding = InputEncoding::Utf8;
    else if (decoding == QStringLiteral("ansi"))
        encoding = InputEncoding::Ansi;
    // Read as the worker and the boundary editor read a page, CR LF line ends included, so a
    // "{br}" of a marker set in the editor matches here too.
    return pagetext(answer.body, encoding);
}

QString getcyclevalue(Run& run, const QString& page, const QString& startmarker,
                      const QString& endmarker, const QString& before, const QString& after,
                      const QString& separator, bool keepmarkers)
{
    const RunSnapshot& o = run.opt();
    const SplitMarker start = splitmarker(startmarker);
    const SplitMarker end = splitmarker(endmarker);
    if (start.head.isEmpty() || end.head.isEmpty()) return QString();

    const auto render = [&](QString block) -> QString {
        // Copies, because the file lines and the block differ each time while `before` and `after`
        // must stay as templates for the next block.
        QString b = before, a = after;
        if (b.contains(QStringLiteral("<FILE=")) || a.contains(QStringLiteral("<FILE="))) {
            // The block line counter is the run's; in the single-thread mode the template
            // stage already holds the lock.
            std::unique_lock lock(run.context.thread_lock, std::defer_lock);
            if (!o.opt_getmorecontent_single_thread) lock.lock();
            // The text before the block takes its file lines first, then the text after it, both
            // from the counter that the run's workers share.
            b = expandfilemacro(b, FileLineCounter::cycle, 0, run.context);
            a = expandfilemacro(a, FileLineCounter::cycle, 0, run.context);
        }
        block = everywhererules(block, o);
        if (o.opt_htm_to_txt) block = converttext(o, block);
        // Filled after the file macros, so one in the block's own text is not expanded. The block
        // also always stands between the two texts: with "[VALUE]: " before and the block "x", the
        // result is "x: x".
        b.replace(QStringLiteral("[VALUE]"), block);
        a.replace(QStringLiteral("[VALUE]"), block);
        return b + block + a;
    };

    // Overlapping blocks make the result grow with the square of the page: a fetched page of
    // many start markers and one far end would take the worker's memory. Past this size no
    // further block is joined.
    const qsizetype limit = std::max<qsizetype>(8 * page.size(), 4 * 1024 * 1024);
    QString result;
    bool started = false;
    // The next search begins one character behind this start marker, not behind the end, so blocks
    // may overlap: with the markers "X" and "Y", the page "aXbXcY" gives "bXc" and "c". The size
    // is checked before each block, so the last one joined may carry the result past the limit.
    for (qsizetype p = 0; result.size() <= limit; ++p) {
        const MarkerMatch s = findmarker(page, start, p);
        if (s.begin < 0) break;
        p = s.begin;
        const qsizetype startend = s.end;
        // No end after this start: none after a later one either.
        const MarkerMatch e = findmarker(page, end, startend);
        if (e.begin < 0) break;
        const qsizetype q = e.begin;
        const qsizetype endend = e.end;
        const QString block =
            trimtext(keepmarkers ? page.mid(p, endend - p) : page.mid(startend, q - startend));
        const QString rendering = block.isEmpty() ? QString() : render(block);
        if (!started) {
            // Empty blocks ahead of the first content leave nothing; later ones add their
            // separator alone.
            if (rendering.isEmpty()) continue;
            result = rendering;
            started = true;
        } else {
            result += separator + rendering;
        }
    }
    return result;
}

} // namespace hv::engine
