#pragma once
// The main window: the link list, the run commands and most project settings live here.

#include <QMainWindow>

namespace hv::app {

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

} // namespace hv::app
