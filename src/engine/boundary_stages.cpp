// The title, the ordinary and repeating boundaries, the article search and the boundary
// finishing of an item.

#include "engine/item_stages.h"

namespace hv::engine {

// Until the boundary cutter is built, the page goes on as it is.
StageEnd cuttitle(ItemContext&)
{
    return StageEnd::next;
}
StageEnd cutboundaries(ItemContext&)
{
    return StageEnd::next;
}
StageEnd cutcycles(ItemContext&)
{
    return StageEnd::next;
}
StageEnd choosearticle(ItemContext&)
{
    return StageEnd::next;
}
StageEnd finishboundaries(ItemContext&)
{
    return StageEnd::next;
}

} // namespace hv::engine
