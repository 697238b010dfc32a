// The main of every test executable that shows windows: an offscreen application object with
// Qt's Russian standard texts, then GoogleTest.

#include "platform/allocator.h"
#include "widgets/standard_texts.h"

#include <QApplication>

#ifdef HV_TEST_SCREEN
#include <QDir>
#include <QTemporaryFile>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    hv::platform::tuneallocator(); // the program's own allocator settings
    // All must be set before the application object exists.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef HV_TEST_SCREEN
    // This executable's windows meet a screen of the given size ("WxH"), as on a desktop.
    const QList<QByteArray> size = QByteArray(HV_TEST_SCREEN).split('x');
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/hv-screen-XXXXXX.json"));
    if (size.size() != 2 || !screens.open()) return 2;
    screens.write(R"({"screens": [{"name": "Screen1", "x": 0, "y": 0, "width": )" + size[0] +
                  R"(, "height": )" + size[1] +
                  R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    const QByteArray platform = "offscreen:configfile=" + screens.fileName().toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
#endif
    // For a look at the windows on a real display (Xvfb with a window manager): HV_TEST_PLATFORM
    // names the platform instead, e.g. "xcb".
    if (const char* look = getenv("HV_TEST_PLATFORM"); look && *look)
        setenv("QT_QPA_PLATFORM", look, 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // No GPU offscreen; the flags are the engine's own, kept when the caller gave some.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    hv::widgets::loadrussianstandardtexts(app);
    return RUN_ALL_TESTS();
}
