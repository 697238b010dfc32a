#pragma once
// Tfunctionsx: the routine library's own window, created once at start-up and never shown; its
// creation starts the shared proxy rotation with an empty list.

#include <QWidget>

namespace hv::app {

class Tfunctionsx : public QWidget {
    Q_OBJECT
public:
    explicit Tfunctionsx(QWidget* parent = nullptr);

private:
    void FormCreate();
};

} // namespace hv::app
