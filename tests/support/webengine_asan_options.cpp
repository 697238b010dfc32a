// Linked into every browser-engine test executable. In the sanitizer build the browser engine's
// own code (prebuilt, not instrumented) frees some of its objects with a size that differs from
// the one it allocated; that one check is off for these executables only, and every other check
// of our code stays on. Without the sanitizer the function is never called.

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
