// Built into every test executable of a headless area: the libraries it loaded hold no Qt Gui
// or Widgets, so a headless library that starts to depend on them fails here.

#include "support/test_support.h"

#include <QFile>

TEST(HeadlessLink, NoQtGuiOrWidgetsLibraryIsLoaded)
{
    // Every shared library mapped into this process, by path.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray all = maps.readAll();
    ASSERT_TRUE(all.contains("libQt6Core")) << "the check would see nothing";
    for (const QByteArray& line : all.split('\n')) {
        EXPECT_FALSE(line.contains("libQt6Gui")) << line.constData();
        EXPECT_FALSE(line.contains("libQt6Widgets")) << line.constData();
    }
}
