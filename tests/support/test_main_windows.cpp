// The main of every test executable that shows windows: an offscreen application object with
// Qt's Russian standard texts, then GoogleTest.

#include "platform/allocator.h"
#include "widgets/standard_texts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    hv::platform::tuneallocator(); // the program's own allocator settings
    // All must be set before the application object exists.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // No GPU offscreen; the flags are the engine's own, kept when the caller gave some.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    hv::widgets::loadrussianstandardtexts(app);
    return RUN_ALL_TESTS();
}
