#pragma once
// Tfunctionsx: the routine library's own window, created once at start-up and never shown; its
// creation starts the Session's proxy rotation with an empty list.

#include <QWidget>

namespace hv {
class ProxyRotation;
}

namespace hv::app {

class Tfunctionsx : public QWidget {
    Q_OBJECT
public:
    explicit Tfunctionsx(ProxyRotation& proxies, QWidget* parent = nullptr);

private:
    void FormCreate();
    ProxyRotation& proxies_;
};

} // namespace hv::app
