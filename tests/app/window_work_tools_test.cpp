// Quitting the program while the work of the link tools, the downloaders and the site scanner goes on.

#include "window_work_test.h"
