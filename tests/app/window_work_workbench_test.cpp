// Quitting the program while the work of the content workbench's windows and the export windows beside the CSV editor goes on.

#include "window_work_test.h"
