#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/program_instance.h"
#include "app/session.h"
#include "platform/allocator.h"
#include "platform/program_folder.h"
#include "platform/program_folder_lock.h"
#include "platform/termination.h"
#include "setup/preview_window.h"
#include "widgets/qt_messages.h"
#include "widgets/standard_texts.h"

#include <QApplication>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    hv::platform::catchinterruptions();
    hv::platform::tuneallocator();
    // The browser engine refuses to start as root inside its sandbox; only then is it switched off.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // web views need it before the app
    QApplication app(argc, argv);
    hv::widgets::loadrussianstandardtexts(app);
    QApplication::setApplicationName(QStringLiteral("Harvella II"));
    QApplication::setOrganizationName(QStringLiteral("Harvella"));

    // One program per program folder, checked before anything in it changes: a second one would
    // write its settings and lists over this one's at its close. Held until the process ends.
    const QString folder = hv::platform::programfolder();
    hv::platform::ProgramFolderLock lock(folder);
    if (lock.take() == hv::platform::ProgramFolderLock::State::heldelsewhere)
        return hv::app::handoverstart(folder);
    hv::platform::ProgramFolderServer server(folder);

    hv::platform::enterprogramfolder();
    hv::app::Session session(folder, std::make_shared<hv::widgets::QtMessages>());

    hv::app::TForm1 form1(session);
    const auto form42 = hv::app::makepreviewwindow(session, form1);
    form1.show();
    hv::app::showonrequest(server, form1);
    hv::platform::oninterruption([&form1] { form1.interrupted(); });
    return app.exec();
}
