#pragma once
// A real HTTP proxy for tests: Debian's tinyproxy, started on 127.0.0.1 with a temporary
// configuration and stopped with the object.

#include "support/temp_dir.h"

#include <QProcess>
#include <QString>

namespace hv::test {

// A port on 127.0.0.1 that was free a moment ago: bound, read back and closed again, so it
// refuses connections until something else takes it (tinyproxy cannot pick one itself).
quint16 freeloopbackport();

class TinyproxyRunner {
public:
    TinyproxyRunner() = default;
    ~TinyproxyRunner();
    TinyproxyRunner(const TinyproxyRunner&) = delete;
    TinyproxyRunner& operator=(const TinyproxyRunner&) = delete;

    // The tinyproxy program, or the empty text when it is not installed.
    static QString program();
    // Starts the proxy and waits until it accepts connections; false with a reason otherwise.
    bool start(QString* error);
    quint16 port() const { return port_; }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    TempDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace hv::test
