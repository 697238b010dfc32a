#pragma once
// The hooks the template table of an item calls back into the engine with.

#include "text/macros/macro_expansion.h"

namespace hv::engine {

struct ItemContext;

// Every hook of the engine and of the request layer for one item's template steps: the
// "[INT_ID]" counter, the script posts, the picture search and the file download.
TemplateHooks maketemplatehooks(ItemContext& c);

} // namespace hv::engine
