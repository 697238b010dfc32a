#include "app/routine_library_window.h"

namespace hv::app {

Tfunctionsx::Tfunctionsx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("functionsx"));
    FormCreate();
}

void Tfunctionsx::FormCreate()
{
    proxy_list.clear();
}

} // namespace hv::app
