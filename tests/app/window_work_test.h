#pragma once
// Quitting the program while a window's work goes on: the helper program (window_work_child.h)
// starts the operation through its window against the test's loopback server; once the server
// holds one of its requests, the program is quit ("Файл → выход", the main window's close button
// or SIGTERM). The program must end by itself with exit code 0 while the answer is still held,
// and ask nothing after the quit.

#include "child_program.h"
#include "support/answer_gate.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

namespace hv::test::windowwork {

enum class Way { menu, close, signal };

inline const char* wayname(Way way)
{
    switch (way) {
    case Way::menu:
        return "menu";
    case Way::close:
        return "close";
    case Way::signal:
        break;
    }
    return "signal";
}

struct QuitOutcome {
    bool clean = false;      // the program ended by itself with exit code 0
    qsizetype atquit = 0;    // requests the server had when the program was told to quit
    qsizetype after = 0;     // requests the server had once the program had ended
    bool answerwent = false; // a held answer went out before the program ended
    std::string told;        // what the program said, for failure messages
};

// Starts `operation` in the helper program over `home`; once `held` holds (the server's gate
// has the request the test waits for), quits the program `way`, waits for its end and opens the
// gate.
inline QuitOutcome quitduring(const char* operation, Way way, const TempDir& home,
                              LoopbackServer& server, AnswerGate& gate,
                              const std::function<bool()>& held)
{
    QuitOutcome outcome;
    ChildProgram child(
        QStringLiteral(HV_WINDOW_WORK_CHILD), home.path(),
        {QString::fromLatin1(operation), QString::fromLatin1(wayname(way)), server.url()});
    if (!child.waitline("started") || !child.waitfor(held)) {
        outcome.told = child.told();
        return outcome;
    }
    outcome.atquit = server.requests().size();
    if (way == Way::signal)
        ::kill(pid_t(child.pid()), SIGTERM);
    else
        child.tell("quit\n");
    outcome.clean = child.waitclean();
    // Read before the gate opens: an answer let go now went to a program that is gone.
    outcome.answerwent = gate.letgo() > 0;
    outcome.told = child.told();
    gate.open();
    server.waitidle();
    outcome.after = server.requests().size();
    return outcome;
}

// A document a bulk run is still inside when the test acts: 200,000 lines, every other one
// holding "extra".
inline QByteArray longdocument()
{
    QByteArray text;
    text.reserve(200000 * 20);
    for (int i = 0; i < 200000; ++i)
        text += "line " + QByteArray::number(i) + (i % 2 ? " extra\r\n" : "\r\n");
    return text;
}

// The checks every quit shares.
inline void expectquitclean(const QuitOutcome& o)
{
    EXPECT_TRUE(o.clean) << o.told;
    EXPECT_FALSE(o.answerwent) << "the program waited for the held answer\n" << o.told;
    EXPECT_EQ(o.after, o.atquit) << "requests after the quit\n" << o.told;
}

// A case of a table of quits: its name, the helper program's operation, the way to quit, and
// (where a table needs it) the answers the server gives before it holds the one the quit comes
// during.
struct QuitCase {
    const char* name;
    const char* operation;
    Way way;
    int answered = 0;
};

inline void PrintTo(const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The case's name as the test's.
inline std::string quitcasename(const ::testing::TestParamInfo<QuitCase>& info)
{
    return info.param.name;
}

} // namespace hv::test::windowwork
