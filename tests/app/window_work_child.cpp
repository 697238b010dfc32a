// The helper program of the tests that quit the program during a window's work (see
// window_work_child.h).

#include "window_work_child.h"

#include "app/main_window.h"
#include "app/preview_wiring.h"
#include "app/session.h"
#include "child_prompt.h"
#include "main_window_child.h"
#include "platform/termination.h"
#include "setup/preview_window.h"
#include "widgets/qt_messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

using namespace hv;
namespace windowwork = hv::test::windowwork;

namespace hv::test::windowwork {

namespace {

std::map<std::string, std::function<bool(Context&)>>& operations()
{
    static std::map<std::string, std::function<bool(Context&)>> table;
    return table;
}

// The program's own boxes for questions, so that a signal meets one as it would; said first.
// Other messages are only said: nothing of the close-down may wait for them.
class DeskMessages : public widgets::QtMessages {
public:
    void showmessage(const QString& text) override { say("message: " + text.toUtf8()); }
    void showerror(const QString& text) override { say("message: " + text.toUtf8()); }
    bool askyesno(const QString& text, const QString& caption) override
    {
        say("asked: " + text.toUtf8());
        return QtMessages::askyesno(text, caption);
    }
};

// The test's lines for the way "desk": "no" presses "нет" in the waiting question, "close" is
// the main window's close button, any other goes to the operation.
class DeskPrompt {
public:
    explicit DeskPrompt(Context& context)
        : context_(context), lines_([this](const QByteArray& line) { take(line); })
    {
    }

private:
    void take(const QByteArray& line)
    {
        if (line == "no")
            answerno();
        else if (line == "close")
            QTimer::singleShot(0, &context_.form, [this] { context_.form.close(); });
        else if (context_.command)
            context_.command(line);
    }
    static void answerno()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr;
        if (!no) {
            say("no question");
            return;
        }
        say("answered no");
        no->click();
    }
    Context& context_;
    test::StdinLines lines_;
};

} // namespace

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int registeroperations(std::initializer_list<Operation> list)
{
    for (const Operation& o : list) operations()[o.name] = o.start;
    return int(list.size());
}

bool fail(const char* why)
{
    std::fprintf(stderr, "window_work_child: %s\n", why);
    return false;
}

} // namespace hv::test::windowwork

// Arguments: the operation, the way to quit ("menu", "close", "signal" when the test sends
// SIGTERM, or "desk"), the server's address.
int main(int argc, char** argv)
{
    // As main() does: a signal that comes from here on closes the main window.
    platform::catchinterruptions();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::MainWindowChild child("window_work_child");
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return child.fail("usage: operation way server");
    const auto found = windowwork::operations().find(args[0].toStdString());
    if (found == windowwork::operations().end()) return child.fail("no such operation");
    const QString way = args[1];
    const bool desk = way == u"desk";
    if (!child.start(desk ? std::make_shared<windowwork::DeskMessages>() : nullptr)) return 1;
    const auto form42 = app::makepreviewwindow(*child.session, *child.form);
    app::TForm1& form = *child.form;
    platform::oninterruption([&form] { form.interrupted(); });

    windowwork::Context context{*child.session, form, child.session->programfolder(), args[2], {}};
    if (!found->second(context)) return 1;
    windowwork::say("started");

    if (desk) {
        windowwork::DeskPrompt prompt(context);
        return app.exec();
    }
    test::ChildPrompt prompt("quit", [&] {
        windowwork::say("quitting");
        if (way == u"menu") {
            auto* exit = form.findChild<QAction*>(QStringLiteral("N2"));
            if (!exit) {
                child.fail("no menu item N2");
                std::exit(1);
            }
            exit->trigger();
        } else if (way == u"close") {
            form.close();
        }
    });
    return app.exec();
}
