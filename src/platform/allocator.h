#pragma once
// The C library allocator's settings for a program whose many workers each build and drop
// texts of a few hundred kilobytes per page.

namespace hv::platform {

// Keeps blocks below 4 MiB on the workers' heaps and lets a heap keep up to 32 MiB it no longer
// uses, instead of mapping and unmapping every page-sized text and trimming the heaps after
// each page: with the defaults a run spends half or more of its CPU on fresh pages from the
// kernel. Larger blocks (pages near the answer limit) still come and go as mappings, so
// the run's memory bound holds. Call first thing in main().
void tuneallocator();

} // namespace hv::platform
