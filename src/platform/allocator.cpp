#include "platform/allocator.h"

#include <cstdlib> // defines __GLIBC__ with the C library's other names

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hv::platform {

void tuneallocator()
{
#if defined(__GLIBC__)
    // Setting either turns off the allocator's own moving thresholds, so both are set.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace hv::platform
