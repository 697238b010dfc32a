// The pictures of a document.

#include "engine/item_stages.h"

namespace hv::engine {

// Until the picture stage is built, documents go on without pictures.
StageEnd loadpictures(ItemContext&)
{
    return StageEnd::next;
}

} // namespace hv::engine
