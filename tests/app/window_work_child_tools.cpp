// The helper program's operations of the link tools, the downloaders and the site scanner.

#include "window_work_child.h"

namespace hv::test::windowwork {

namespace {

[[maybe_unused]] const int toolsoperations = registeroperations({});

} // namespace

} // namespace hv::test::windowwork
