#include "app/main_window.h"
#include "app/session.h"
#include "platform/program_folder.h"
#include "platform/termination.h"
#include "widgets/qt_messages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    hv::platform::catchinterruptions();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvella II"));
    QApplication::setOrganizationName(QStringLiteral("Harvella"));

    hv::platform::enterprogramfolder();
    hv::app::Session session(hv::platform::programfolder(),
                             std::make_shared<hv::widgets::QtMessages>());

    hv::app::TForm1 form1(session);
    form1.show();
    hv::platform::oninterruption([&form1] { form1.close(); });
    return app.exec();
}
