#pragma once
// What the helper program scanner_kill_child does and prints, shared with the test that kills it.

namespace hv::test::scannerkill {

// The scan's threads and its automatic backup interval (a backup every other loop pass, the
// most often the interval allows).
inline constexpr int threads = 3;
inline constexpr int backupinterval = 1;
// Printed on standard output, followed by the number of pages loaded, each time that grows.
inline constexpr const char* loadedline = "loaded ";

} // namespace hv::test::scannerkill
