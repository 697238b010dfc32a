#pragma once
// For the helper programs that tests start: the lines the test writes on the program's standard
// input, and what the program does when they come.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

#include <unistd.h>

namespace hv::test {

// Calls `online` with each line that comes on standard input (without its end), until stopped.
class StdinLines {
public:
    explicit StdinLines(std::function<void(const QByteArray&)> online)
        : online_(std::move(online)), notifier_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { take(); });
    }
    void stop() { notifier_.setEnabled(false); }

private:
    void take()
    {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            stop();
            return;
        }
        got_.append(buffer, n);
        qsizetype nl;
        while (notifier_.isEnabled() && (nl = got_.indexOf('\n')) >= 0) {
            const QByteArray line = got_.left(nl);
            got_.remove(0, nl + 1);
            online_(line);
        }
    }
    std::function<void(const QByteArray&)> online_;
    QSocketNotifier notifier_;
    QByteArray got_;
};

// Calls `act` once the line `word` has come on standard input.
class ChildPrompt {
public:
    ChildPrompt(const QByteArray& word, std::function<void()> act)
        : lines_([this, word, act = std::move(act)](const QByteArray& line) {
              if (line != word) return;
              lines_.stop();
              act();
          })
    {
    }

private:
    StdinLines lines_;
};

} // namespace hv::test
