#pragma once
// One start of a helper program that is the program's Session and main window, over a program
// folder of the test's: what it prints is gathered line by line while the test waits on it.

#include "support/wait_until.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <string>

namespace hv::test {

class ChildProgram {
public:
    ChildProgram(const QString& program, const QString& home, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HARVELLA_HOME"), home);
        process_.setProcessEnvironment(env);
        process_.start(program, args);
    }
    ~ChildProgram()
    {
        if (process_.state() != QProcess::NotRunning) kill();
    }

    // True once the condition holds, what the program prints gathered meanwhile; false when
    // the program ended or the shared bound passed first.
    bool waitfor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(hv::test::kExpectMs);
        while (!condition() && !deadline.hasExpired()) {
            if (process_.state() == QProcess::NotRunning) {
                take();
                break;
            }
            process_.waitForReadyRead(5);
            take();
        }
        return condition();
    }
    bool waitline(const QByteArray& line)
    {
        return waitfor([&] { return lines_.contains(line); });
    }
    // Tells the program to do what it was started for.
    void act() { process_.write("act\n"); }
    // Writes the text on the program's standard input.
    void tell(const QByteArray& text) { process_.write(text); }
    qint64 pid() const { return process_.processId(); }
    // True when the program ended by itself with exit code 0.
    bool waitclean()
    {
        const bool ended = process_.waitForFinished(hv::test::kExpectMs);
        take();
        return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool kill()
    {
        ::kill(pid_t(process_.processId()), SIGKILL);
        return process_.waitForFinished(hv::test::kExpectMs) &&
               process_.exitStatus() == QProcess::CrashExit;
    }
    const QByteArrayList& lines() const { return lines_; }
    // What it said, for a failure's message.
    std::string told()
    {
        take();
        return QByteArray(lines_.join('\n') + "\nstderr: " + process_.readAllStandardError())
            .toStdString();
    }

private:
    void take()
    {
        pending_ += process_.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending_.indexOf('\n')) >= 0) {
            lines_.append(pending_.left(nl));
            pending_.remove(0, nl + 1);
        }
    }
    QProcess process_;
    QByteArray pending_;
    QByteArrayList lines_;
};

} // namespace hv::test
