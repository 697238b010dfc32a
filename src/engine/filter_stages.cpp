// The keyword filters of an item.

#include "engine/item_stages.h"

namespace hv::engine {

// Until the keyword filters are built, every document passes.
StageEnd filterkeywords(ItemContext&)
{
    return StageEnd::next;
}

} // namespace hv::engine
