#pragma once
// Message boxes, questions and file dialogs go through this one interface, so that windows
// and services never call a modal dialog directly and tests can script every answer. The
// Session owns the one in use and passes it to whoever asks; the Qt dialogs live with the
// widgets, the scripted fake with the tests.

#include <QString>
#include <QStringList>

#include <optional>

namespace hv::platform {

enum class Answer { Yes, No, Cancel };

// Why a target is handed to the desktop, which says how a desktop that cannot open it is told.
enum class OpenPurpose {
    // The user's own command to open it ("открыть проводник", "открыть файл на диске"): the
    // failure is said in a message that waits for the user.
    command,
    // A courtesy at the end of work the user asked for (a run's output, an export's file): the
    // failure is said in a notice that waits for nobody and closes by itself, so that whatever
    // follows the work (a collected-links window, the next run of a chain, a scheduled job, the
    // window's own buttons) goes on at once.
    courtesy,
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual void showmessage(const QString& text) = 0;
    virtual void showerror(const QString& text) = 0;
    // Yes/No question with an optional caption; true on Yes.
    virtual bool askyesno(const QString& text, const QString& caption = QString()) = 0;
    virtual Answer askyesnocancel(const QString& text, const QString& caption = QString()) = 0;
    // A text asked of the user; nullopt when cancelled.
    virtual std::optional<QString> asktext(const QString& prompt, const QString& value) = 0;
    // File dialogs: the empty text when cancelled. filter is a Qt name filter.
    virtual QString getopenfilename(const QString& caption, const QString& folder,
                                    const QString& filter) = 0;
    virtual QStringList getopenfilenames(const QString& caption, const QString& folder,
                                         const QString& filter) = 0;
    virtual QString getsavefilename(const QString& caption, const QString& suggested,
                                    const QString& filter) = 0;
    virtual QString getexistingfolder(const QString& caption, const QString& folder) = 0;
    virtual void beep() = 0;
    // Opens a file, a folder or a web address with the desktop's default program.
    virtual bool shellopen(const QString& target, OpenPurpose purpose = OpenPurpose::command) = 0;
    // Shows a file in its folder: the desktop's file manager with the file selected where it
    // offers that, else the folder opened.
    // Both return false when the desktop could not; the user has then been told which file,
    // folder or address it was (as purpose says), so a caller needs no message of its own.
    virtual bool showinfolder(const QString& file, OpenPurpose purpose = OpenPurpose::command) = 0;
};

} // namespace hv::platform
