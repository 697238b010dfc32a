#pragma once
// The change handlers that keep derived state in step with the controls that feed it:
// the cookie string, the custom header, the time-outs, the HTTP library choice, the request
// pause and the user-agent rotation, and the few rules that tie one control to another. They
// listen to the settings store, so they run on a user's edit, during a project load and during
// a reset alike. The request values land both in the store's own slots and in the request
// settings given at installation (net/request_settings.h).

#include <QString>
#include <QStringView>

#include <optional>

namespace hv {
class RequestSettings;
class UserAgentRotation;
} // namespace hv

namespace hv::project {

class SettingsStore;

// Where the handlers put the request values: the request settings and the user-agent rotation
// of the Session (or of a test) that owns the store.
struct RequestTargets {
    RequestSettings* requests = nullptr;
    UserAgentRotation* useragents = nullptr;
};

// Installs the handlers on store (once per store) and brings the derived state in step with
// the store as it is now.
void installstorelisteners(SettingsStore& store, RequestTargets targets);

// Copies the request values the store holds into the installed request settings.
void syncrequestsettings(SettingsStore& store);

// TForm1.loaduseragentstring: the installed user-agent rotation rebuilt from the list window's
// lines.
void loaduseragentstring(SettingsStore& store);

// proxy_timeout_ms from the proxy window's read time-out field: its integer, 20000 when the
// field does not hold one.
void loadproxytimeout(SettingsStore& store);

// A 32-bit signed decimal integer: leading blanks, an optional sign and digits, nothing after
// them; nullopt when the text is anything else or out of range.
std::optional<int> readint32(QStringView text);

// The one rule for a number typed into an edit field: readint32 of the text with the blanks
// around it trimmed.
std::optional<int> integerfield(const QString& text);

// request_pause_ms from the pause field (TForm1.Edit13): its integer, 0 when it holds none.
int requestpausems(const QString& fieldtext);

} // namespace hv::project
