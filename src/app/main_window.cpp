#include "app/main_window.h"

namespace hv::app {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Harvella II"));
    resize(1000, 700);
}

} // namespace hv::app
