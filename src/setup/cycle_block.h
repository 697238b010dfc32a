#pragma once
// The boundary editor's block view in cycle mode: one block of a repeating boundary, cut as the
// run cuts it, or the message that stands in the code view in its place.

#include <QString>

namespace hv::project {
class SettingsStore;
}

namespace hv::setup {

struct CycleBlock {
    QString text;  // the block, a message, or empty when a marker has nothing to search for
    int count = 0; // `cycle_block_count`: blocks counted up to block n, or all of them
};

// `getcycleblock`: block n (from 1) between the stored markers of repeating boundary
// `cyclenumber` ("{br}" and "{skip}" as stored). Ask for block 1000000 to count all blocks.
CycleBlock getcycleblock(const QString& page, const QString& start, const QString& end,
                         bool keepmarkers, int cyclenumber, int n);

// The "с границами" box of repeating boundary `cyclenumber` (1..5); off for other numbers.
bool cyclekeepmarkers(const project::SettingsStore& store, int cyclenumber);

} // namespace hv::setup
