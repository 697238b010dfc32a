#pragma once
// For the helper programs that tests start: a word the test writes on the program's standard
// input, and what the program does when it comes.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

#include <unistd.h>

namespace hv::test {

// Calls `act` once the line `word` has come on standard input.
class ChildPrompt {
public:
    ChildPrompt(const QByteArray& word, std::function<void()> act)
        : word_(word + '\n'), act_(std::move(act)), notifier_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { take(); });
    }

private:
    void take()
    {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier_.setEnabled(false);
            return;
        }
        got_.append(buffer, n);
        if (!got_.contains(word_)) return;
        notifier_.setEnabled(false);
        act_();
    }
    QByteArray word_;
    std::function<void()> act_;
    QSocketNotifier notifier_;
    QByteArray got_;
};

} // namespace hv::test
