#pragma once
// The text scans take a wider or narrower way by what the processor runs; a machine with the
// widest would otherwise never run the others. Tests of the scans run their cases once per way.

#include "text/core/wide_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace hv::test {

struct ScanLevelCase {
    ScanLevel level;
    const char* name;
};

// Every way this machine can run, widest first; one place at a time always.
inline std::vector<ScanLevelCase> scanlevels()
{
    const ScanLevelCase all[] = {{ScanLevel::wide, "AVX2, 32 places a step"},
                                 {ScanLevel::sixteen, "SSE2/SSSE3, 16 places a step"},
                                 {ScanLevel::scalar, "one place a step"}};
    std::vector<ScanLevelCase> levels;
    for (const ScanLevelCase& c : all)
        if (c.level <= text::detail::machinescanlevel()) levels.push_back(c);
    return levels;
}

// Runs `body` once for each way, its failures named by the way; stops at the first fatal one.
template <class Body> void foreachscanlevel(Body&& body)
{
    for (const ScanLevelCase& c : scanlevels()) {
        SCOPED_TRACE(c.name);
        const text::detail::ScopedScanLevel held(c.level);
        body();
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace hv::test
