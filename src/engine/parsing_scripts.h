#pragma once
// The before- and after-parsing scripts: web addresses the user lists, one a line, each sent
// one POST with an empty form body so that server-side scripts can prepare for a run or follow
// it up. Answers and failures are ignored. The posts run one after another in the calling
// thread, each bounded in time, since the main thread waits for them.

#include "net/request_services.h"

#include <QString>

#include <atomic>

namespace hv::engine {

inline constexpr int script_connect_timeout_ms = 10000;
inline constexpr int script_read_timeout_ms = 30000;

// TForm1.doscripts: every line, trimmed, that is longer than six characters is posted with the
// request settings' cookies and header line; every line, posted or not, takes the next user
// agent of the rotation.
void doscripts(const QString& text, const RequestServices& services,
               const std::atomic<bool>* stop = nullptr);

} // namespace hv::engine
