#include "app/routine_library_window.h"

#include "net/rotation.h"

namespace hv::app {

Tfunctionsx::Tfunctionsx(ProxyRotation& proxies, QWidget* parent)
    : QWidget(parent), proxies_(proxies)
{
    setObjectName(QStringLiteral("functionsx"));
    FormCreate();
}

void Tfunctionsx::FormCreate()
{
    // The rotation owns proxy_list; the window only starts it empty.
    proxies_.loadproxylist({});
}

} // namespace hv::app

#include "moc_routine_library_window.cpp"
