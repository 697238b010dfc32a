// The helper program's operations of the content workbench's windows and the export windows beside the CSV editor.

#include "window_work_child.h"

namespace hv::test::windowwork {

namespace {

[[maybe_unused]] const int workbenchoperations = registeroperations({});

} // namespace

} // namespace hv::test::windowwork
