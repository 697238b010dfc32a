// Quitting the program while the work of the boundary and template editors, the preview and the built-in browser goes on.

#include "window_work_test.h"
