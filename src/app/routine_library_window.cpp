#include "app/routine_library_window.h"

#include "net/rotation.h"

namespace hv::app {

Tfunctionsx::Tfunctionsx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("functionsx"));
    FormCreate();
}

void Tfunctionsx::FormCreate()
{
    // The rotation owns proxy_list; the window only starts it empty.
    proxyrotation().loadproxylist({});
}

} // namespace hv::app
