// A helper program for the test that kills the site scanner: the scanner's crawl with its
// automatic backup, as the scanner window starts it, writing its backups into the program folder
// named by the first argument and starting at the address of the second, with the threads and
// the backup interval of scanner_kill_child.h. It prints a line each time the count of loaded
// pages grows and runs until it is killed. Without its two arguments it ends with exit code 1.

#include "scanner_kill_child.h"
#include "links/scan_engine.h"
#include "net/request_settings.h"
#include "net/rotation.h"

#include <QCoreApplication>

#include <cstdio>

using namespace hv;
namespace kill = hv::test::scannerkill;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "scanner_kill_child: a folder and a start address, please\n");
        return 1;
    }
    RequestSettings requests;
    requests.set_http_timeout_ms(20000);
    UserAgentRotation useragents;
    ProxyRotation proxies;
    links::ScanEngine engine(RequestServices{&requests, &useragents, &proxies});
    engine.setbackupfolder(args.at(1));
    engine.setbackupinterval(kill::backupinterval);

    qint64 told = 0;
    QObject::connect(&engine, &links::ScanEngine::countschanged, &engine, [&] {
        const qint64 loaded = engine.loadedcount();
        if (loaded <= told) return;
        told = loaded;
        std::printf("%s%lld\n", kill::loadedline, static_cast<long long>(loaded));
        std::fflush(stdout);
    });
    engine.start(args.at(2), kill::threads, {});
    return app.exec();
}
