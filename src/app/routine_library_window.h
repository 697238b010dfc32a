#pragma once
// Tfunctionsx: the routine library's own window, created once at start-up and never shown; its
// creation creates the shared proxy list.

#include <QStringList>
#include <QWidget>

namespace hv::app {

class Tfunctionsx : public QWidget {
    Q_OBJECT
public:
    explicit Tfunctionsx(QWidget* parent = nullptr);

    // The proxy servers of the proxy rotation, one "host:port" a line; empty until loaded.
    QStringList proxy_list;

private:
    void FormCreate();
};

} // namespace hv::app
