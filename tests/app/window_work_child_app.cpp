// The helper program's operations of the main window's runs and its own windows: the scheduler, the proxy checker, the site authorization, the update centre and the small windows.

#include "window_work_child.h"

namespace hv::test::windowwork {

namespace {

[[maybe_unused]] const int appoperations = registeroperations({});

} // namespace

} // namespace hv::test::windowwork
