/*
 * A change in a control's slot runs a feeder, which writes a derived slot; that slot's own
 * listener then copies the value into the request settings. The user-agent feeder skips the middle
 * step and goes straight to the rotation. Because the store notifies only on a real change,
 * handlers that set each other's slots come to rest by themselves. Installation registers every
 * handler first and then runs the feeders and the copying listeners once by hand, since a value
 * that does not change would notify nobody.
 */
#include "project/store_listeners.h"

#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/settings_store.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <functional>
#include <limits>
#include <utility>

namespace hv::project {

namespace {

const QString zero = QStringLiteral("0");

// The cookie memo may hold headers pasted from a browser; only the cookie pairs are sent.
void cookiememochanged(SettingsStore& store)
{
    const QString memo = store.text(keys::cookie_memo);
    // The longer name goes first: taking out "Cookie:" first would leave a stray "Set-" in front
    // of the pairs.
    QString cleaned = replaceallci(memo, QStringLiteral("Set-Cookie:"), QString());
    cleaned = replaceallci(cleaned, QStringLiteral("Cookie:"), QString());
    // Writing the memo back runs this handler again from inside settext. Once no header name is
    // left, the nested pass finds cleaned equal to memo and writes nothing more to it.
    if (cleaned != memo) store.settext(keys::cookie_memo, cleaned);
    store.settext(keys::cookie_string, trimtext(cleaned));
}

// The scanner's depth fields: a "0" in one switches the range off in the other as well, and
// a field that is not a number puts both back to "0".
void depthfieldchanged(SettingsStore& store, TextKey own, TextKey other)
{
    // Setting the other field runs its handler in turn, which sets this one to the "0" it already
    // holds, so the exchange ends there. The match is on the text: "00" is a valid number but does
    // not switch the other field off.
    if (store.text(own) == zero) store.settext(other, zero);
    if (!readint32(store.text(own)) || !readint32(store.text(other))) {
        store.settext(own, zero);
        store.settext(other, zero);
    }
}

// Clearing the other flag runs its handler too, but that one finds its own flag off and stops.
// Both flags may be off; turning one off does not turn the other on.
void excludeeachother(SettingsStore& store, FlagKey own, FlagKey other)
{
    if (store.flag(own)) store.setflag(other, false);
}

} // namespace

std::optional<int> readint32(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // Empty text, blanks alone and a lone sign all end here, before a digit is needed.
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // The limit is one above the int maximum, so that "-2147483648" gets through as a
        // magnitude. Testing after each digit also keeps a long run of digits from overflowing the
        // 64-bit value.
        if (value > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Only an unsigned or plus-signed 2147483648 is caught here; with a minus it has become the
    // int minimum.
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// The slots the handlers copy into the request settings.
constexpr QStringView requestvalueslots[] = {
    keys::cookie_string.view(), keys::extra_header_string.view(), keys::http_timeout_ms.view(),
    keys::use_clever_http.view(), keys::proxy_timeout_ms.view()};

std::optional<int> integerfield(const QString& text)
{
    return readint32(trimtext(text));
}

// "250 " gives 250 and "abc" gives 0. A negative number passes through; the slot's own bounds
// apply when it is stored.
int requestpausems(const QString& fieldtext)
{
    return integerfield(fieldtext).value_or(0);
}

void syncrequestsettings(SettingsStore& store)
{
    for (const QStringView key : requestvalueslots) store.runlisteners(key);
}

void loaduseragentstring(SettingsStore& store)
{
    store.runlisteners(keys::user_agents);
}

void loadproxytimeout(SettingsStore& store)
{
    store.runlisteners(keys::proxy_timeout_field);
}

void installstorelisteners(SettingsStore& store, RequestTargets targets)
{
    Q_ASSERT(targets.requests && targets.useragents);
    SettingsStore* s = &store;
    RequestSettings* r = targets.requests;
    UserAgentRotation* agents = targets.useragents;
    // Controls that feed the request values; each also runs once now.
    const std::pair<QStringView, std::function<void()>> feeders[] = {
        {keys::cookie_memo.view(), [s] { cookiememochanged(*s); }},
        {keys::header_memo.view(),
         [s] { s->settext(keys::extra_header_string, trimtext(s->text(keys::header_memo))); }},
        {keys::proxy_timeout_field.view(),
         [s, r] {
             s->setnumber(keys::proxy_timeout_ms,
                          readint32(s->text(keys::proxy_timeout_field)).value_or(20000));
             // Set directly as well, because setnumber notifies nobody when the slot already holds
             // the value. Reading the slot back passes on the number after the spin edit's bounds.
             r->set_proxy_timeout_ms(s->number(keys::proxy_timeout_ms));
         }},
        {keys::indy_http.view(),
         [s] { s->setflag(keys::use_clever_http, !s->buttonchecked(keys::indy_http)); }},
        {keys::http_timeout.view(),
         [s] { s->setnumber(keys::http_timeout_ms, s->number(keys::http_timeout)); }},
        {keys::request_pause.view(),
         [s] {
             s->setnumber(keys::request_pause_ms, requestpausems(s->text(keys::request_pause)));
         }},
        {keys::user_agents.view(),
         [s, agents] { agents->loaduseragentstring(s->text(keys::user_agents)); }},
    };
    // The store gets its own copy of each function, so the local array can still be run below.
    for (const auto& [key, fn] : feeders) store.listen(key, fn);

    // The values on to the requesters.
    store.listen(keys::cookie_string,
                 [s, r] { r->set_cookie_string(s->text(keys::cookie_string)); });
    store.listen(keys::extra_header_string,
                 [s, r] { r->set_extra_header_string(s->text(keys::extra_header_string)); });
    store.listen(keys::http_timeout_ms,
                 [s, r] { r->set_http_timeout_ms(s->number(keys::http_timeout_ms)); });
    store.listen(keys::use_clever_http,
                 [s, r] { r->set_use_clever_http(s->flag(keys::use_clever_http)); });
    store.listen(keys::proxy_timeout_ms,
                 [s, r] { r->set_proxy_timeout_ms(s->number(keys::proxy_timeout_ms)); });

    // Controls tied to one another.
    store.listen(keys::drop_links_ending_in_slash, [s] {
        excludeeachother(*s, keys::drop_links_ending_in_slash,
                         keys::keep_only_links_ending_in_slash);
    });
    store.listen(keys::keep_only_links_ending_in_slash, [s] {
        excludeeachother(*s, keys::keep_only_links_ending_in_slash,
                         keys::drop_links_ending_in_slash);
    });
    store.listen(keys::scanner_depth_from,
                 [s] { depthfieldchanged(*s, keys::scanner_depth_from, keys::scanner_depth_to); });
    store.listen(keys::scanner_depth_to,
                 [s] { depthfieldchanged(*s, keys::scanner_depth_to, keys::scanner_depth_from); });

    // Runs after all listeners are in place, so that a derived slot changed here reaches the
    // request settings.
    for (const auto& feeder : feeders) feeder.second();
    // Covers derived slots the feeders left unchanged: an empty cookie memo leaves an empty cookie
    // string as it is, and without this call the request settings would not be told.
    syncrequestsettings(store);
}

} // namespace hv::project
