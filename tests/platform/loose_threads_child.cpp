// A program that ends while a loose thread still works: the thread waits until the application
// has begun to go, then, a moment later, sorts names by the locale's collation and writes them
// into the file named by its argument. Its end must wait for that and exit with 0.

#include "platform/loose_threads.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> ending{false};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString out = QCoreApplication::arguments().value(1);
    hv::platform::startloosethread([out] {
        while (!ending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Later than the rest of the end would take without the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCollator collator;
        QStringList names{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
        std::sort(names.begin(), names.end(), collator);
        QFile file(out);
        if (file.open(QIODevice::WriteOnly)) file.write(names.join(u',').toUtf8());
    });
    // Post routines run last added first: this one tells the thread that the end has begun,
    // before the end's wait for loose threads.
    qAddPostRoutine([] { ending = true; });
    return 0;
}
