// The main of every test executable of a headless area: a core application object (an event
// loop for queued signals, no display), then GoogleTest.

#include "platform/allocator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    hv::platform::tuneallocator(); // the program's own allocator settings
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
