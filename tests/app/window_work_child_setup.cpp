// The helper program's operations of the boundary and template editors, the preview and the built-in browser.

#include "window_work_child.h"

namespace hv::test::windowwork {

namespace {

[[maybe_unused]] const int setupoperations = registeroperations({});

} // namespace

} // namespace hv::test::windowwork
