// Quitting the program while the work of the main window's runs and its own windows: the scheduler, the proxy checker, the site authorization, the update centre and the small windows goes on.

#include "window_work_test.h"
