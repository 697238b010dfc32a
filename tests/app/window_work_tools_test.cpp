// Quitting the program while the work of the link tools, the downloaders, the site scanner and the main window's own tool windows goes on.

#include "window_work_test.h"
