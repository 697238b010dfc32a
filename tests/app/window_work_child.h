#pragma once
// A helper program for the tests that quit the program while a window's work goes on: the
// program's Session and main window over HARVELLA_HOME, built as main() builds them (SIGTERM and
// SIGINT close the main window), in which an operation named on the command line is started
// through its window as a user starts it. It says "started" once the operation is under way; on
// the line "quit" it quits the way named on the command line ("menu": "Файл → выход"; "close":
// the main window's close button), says "quitting" and ends when the program ends. Any failure on
// the way ends it with a message and exit code 1.
//
// The way "desk" is a program someone may be sitting at, which the test ends with signals of its
// own: the questions are the program's real boxes, each said first ("asked: " and its text), the
// line "no" answers the waiting one "нет" ("answered no"), "close" is the main window's close
// button, other messages are only said ("message: " and the text), and any other line goes to
// the operation.
//
// The operations come from files of their own, one a window area, each registering a table.

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>

namespace hv::app {
class Session;
class TForm1;
} // namespace hv::app

namespace hv::test::windowwork {

struct Context {
    app::Session& session;
    app::TForm1& form;
    QString home;   // the program folder, with a trailing "/"
    QString server; // the test's loopback server, without a trailing "/"
    // The way "desk": what the operation does with a line of the test's.
    std::function<void(const QByteArray& line)> command;
};

// Says the line on standard output at once.
void say(const QByteArray& line);

struct Operation {
    const char* name;
    // Starts the operation through its window; false (after saying why on standard error) when
    // something on the way was not as expected.
    std::function<bool(Context&)> start;
};

// Adds the operations to the program's table; a file's registration runs before main().
int registeroperations(std::initializer_list<Operation> operations);

// Says why on standard error; false.
bool fail(const char* why);

} // namespace hv::test::windowwork
