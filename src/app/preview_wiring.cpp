#include "app/preview_wiring.h"

#include "app/main_window.h"
#include "app/session.h"
#include "engine/run_snapshot.h"
#include "setup/preview_window.h"

#include <QFileInfo>

namespace hv::app {

std::unique_ptr<setup::TForm42> makepreviewwindow(Session& session, TForm1& form1)
{
    auto form42 = std::make_unique<setup::TForm42>(session.store(), session.messages(), form1,
                                                   session.engine(), session.programfolder());
    setup::TForm42* window = form42.get();
    QObject::connect(
        &session, &Session::previewfinished, window,
        [&session, window](int code, const QString& file, const QStringList& files, bool stopped) {
            // The page of a new result follows the output extension of the run that wrote it.
            QString extension;
            if (const auto run = session.engine().currentrun())
                extension = run->opt().opt_extension;
            else
                extension = u'.' + QFileInfo(file).suffix();
            window->finishpreview(code, file, files, stopped, extension);
        });
    // The end of a preview drops what the project's picture list knew of its files.
    QObject::connect(&session, &Session::previewfinished, &form1, &TForm1::resetimageinfocache);
    QObject::connect(&session, &Session::previewstep, window,
                     [window](const QString& step, bool) { window->previewstep(step); });
    session.setpreviewservices(window);
    QObject::connect(window, &QObject::destroyed, &session,
                     [&session] { session.setpreviewservices(nullptr); });
    return form42;
}

} // namespace hv::app
