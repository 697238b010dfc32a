#pragma once
// A content run of the Session over addresses, waited for in the event loop, for tests that
// check what the run's requests carry.

#include "app/session.h"
#include "engine/result_codes.h"
#include "engine/run_report.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace hv::test {

// Runs over the links with one worker, saving into the program folder's "out/"; the result
// column of the run's report lines.
inline QStringList runcontent(app::Session& session, const QStringList& links)
{
    session.store().settext(u"TForm1.Edit7", session.programfolder() + QStringLiteral("out"));
    session.store().settext(u"TForm1.Edit35", QStringLiteral("1"));
    session.store().list(u"TForm1.ListBox1")->setitems(links);
    session.engine().report().clear();
    bool ended = false;
    const auto c = QObject::connect(&session, &app::Session::runfinished, [&] { ended = true; });
    EXPECT_TRUE(session.engine().websnew());
    EXPECT_TRUE(waituntil([&] { return ended && session.canstartrun(); }));
    QObject::disconnect(c);
    QStringList results;
    for (const QString& line : session.engine().report().lines())
        results << engine::splitreportline(line).result;
    return results;
}

} // namespace hv::test
