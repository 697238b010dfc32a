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
    const QString memo = store.text(u"TForm40.Memo2");
    QString cleaned = replaceallci(memo, QStringLiteral("Set-Cookie:"), QString());
    cleaned = replaceallci(cleaned, QStringLiteral("Cookie:"), QString());
    if (cleaned != memo) store.settext(u"TForm40.Memo2", cleaned);
    store.settext(u"cookie_string", trimtext(cleaned));
}

// The scanner's depth fields: a "0" in one switches the range off in the other as well, and
// a field that is not a number puts both back to "0".
void depthfieldchanged(SettingsStore& store, QStringView own, QStringView other)
{
    if (store.text(own) == zero) store.settext(other, zero);
    if (!readint32(store.text(own)) || !readint32(store.text(other))) {
        store.settext(own, zero);
        store.settext(other, zero);
    }
}

void excludeeachother(SettingsStore& store, QStringView own, QStringView other)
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
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// The slots the handlers copy into the request settings.
constexpr const char16_t* requestvalueslots[] = {u"cookie_string", u"extra_header_string",
                                                 u"http_timeout_ms", u"use_clever_http",
                                                 u"proxy_timeout_ms"};

void syncrequestsettings(SettingsStore& store)
{
    for (const char16_t* key : requestvalueslots) store.runlisteners(QStringView(key));
}

void loaduseragentstring(SettingsStore& store)
{
    store.runlisteners(u"TForm40.edit2");
}

void loadproxytimeout(SettingsStore& store)
{
    store.runlisteners(u"TForm54.Edit1");
}

void installstorelisteners(SettingsStore& store, RequestTargets targets)
{
    Q_ASSERT(targets.requests && targets.useragents);
    SettingsStore* s = &store;
    RequestSettings* r = targets.requests;
    UserAgentRotation* agents = targets.useragents;
    // Controls that feed the request values; each also runs once now.
    const std::pair<const char16_t*, std::function<void()>> feeders[] = {
        {u"TForm40.Memo2", [s] { cookiememochanged(*s); }},
        {u"TForm40.Memo5",
         [s] { s->settext(u"extra_header_string", trimtext(s->text(u"TForm40.Memo5"))); }},
        {u"TForm54.Edit1",
         [s, r] {
             s->setnumber(u"proxy_timeout_ms",
                          readint32(s->text(u"TForm54.Edit1")).value_or(20000));
             r->set_proxy_timeout_ms(s->number(u"proxy_timeout_ms"));
         }},
        {u"TForm82.RadioButton1",
         [s] { s->setflag(u"use_clever_http", !s->buttonchecked(u"TForm82.RadioButton1")); }},
        {u"TForm82.SpinEdit1",
         [s] { s->setnumber(u"http_timeout_ms", s->number(u"TForm82.SpinEdit1")); }},
        {u"TForm1.Edit13",
         [s] {
             s->setnumber(u"request_pause_ms",
                          readint32(trimtext(s->text(u"TForm1.Edit13"))).value_or(0));
         }},
        {u"TForm40.edit2", [s, agents] { agents->loaduseragentstring(s->text(u"TForm40.edit2")); }},
    };
    for (const auto& [key, fn] : feeders) store.listen(QStringView(key), fn);

    // The values on to the requesters.
    store.listen(u"cookie_string", [s, r] { r->set_cookie_string(s->text(u"cookie_string")); });
    store.listen(u"extra_header_string",
                 [s, r] { r->set_extra_header_string(s->text(u"extra_header_string")); });
    store.listen(u"http_timeout_ms",
                 [s, r] { r->set_http_timeout_ms(s->number(u"http_timeout_ms")); });
    store.listen(u"use_clever_http",
                 [s, r] { r->set_use_clever_http(s->flag(u"use_clever_http")); });
    store.listen(u"proxy_timeout_ms",
                 [s, r] { r->set_proxy_timeout_ms(s->number(u"proxy_timeout_ms")); });

    // Controls tied to one another.
    store.listen(u"TForm9.CheckBox3",
                 [s] { excludeeachother(*s, u"TForm9.CheckBox3", u"TForm9.CheckBox5"); });
    store.listen(u"TForm9.CheckBox5",
                 [s] { excludeeachother(*s, u"TForm9.CheckBox5", u"TForm9.CheckBox3"); });
    store.listen(u"TForm48.Edit3",
                 [s] { depthfieldchanged(*s, u"TForm48.Edit3", u"TForm48.Edit4"); });
    store.listen(u"TForm48.Edit4",
                 [s] { depthfieldchanged(*s, u"TForm48.Edit4", u"TForm48.Edit3"); });

    for (const auto& feeder : feeders) feeder.second();
    syncrequestsettings(store);
}

} // namespace hv::project
