#include "platform/allocator.h"

#include <benchmark/benchmark.h>

// The program's allocator settings, so that the figures are the program's.
int main(int argc, char** argv)
{
    hv::platform::tuneallocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
