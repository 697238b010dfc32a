#pragma once
// Message boxes and file dialogs as real Qt dialogs, parented to the active window.

#include "platform/messages.h"

#include <QPointer>
#include <QWidget>

class QUrl;

namespace hv::widgets {

class QtMessages : public platform::Messages {
public:
    // A notice still up goes with the service that showed it.
    ~QtMessages() override;
    void showmessage(const QString& text) override;
    void showerror(const QString& text) override;
    bool askyesno(const QString& text, const QString& caption) override;
    platform::Answer askyesnocancel(const QString& text, const QString& caption) override;
    std::optional<QString> asktext(const QString& prompt, const QString& value) override;
    QString getopenfilename(const QString& caption, const QString& folder,
                            const QString& filter) override;
    QStringList getopenfilenames(const QString& caption, const QString& folder,
                                 const QString& filter) override;
    QString getsavefilename(const QString& caption, const QString& suggested,
                            const QString& filter) override;
    QString getexistingfolder(const QString& caption, const QString& folder) override;
    void beep() override;
    // When the desktop cannot open the target (no file manager, browser or program for it),
    // the folder, file or address is named instead, so the user still learns where it is, and
    // false is returned: for the user's own command in a message, for a courtesy at the end of
    // work in a notice beside the window that closes by itself and holds up nothing.
    bool shellopen(const QString& target, platform::OpenPurpose purpose) override;
    bool showinfolder(const QString& file, platform::OpenPurpose purpose) override;

protected:
    // The desktop's own calls: a target handed to its default program, and a file shown
    // selected by a file manager that answers the freedesktop interface.
    virtual bool desktopopen(const QUrl& url);
    virtual bool filemanagerselect(const QString& file);

    // How long a notice stays while the pointer is not on it.
    int noticems = 20000;

private:
    void tellwhere(platform::OpenPurpose purpose, const QString& failure, const QString& label,
                   const QString& where);
    void shownotice(const QString& text);

    // The one notice up: a newer one takes its place.
    QPointer<QWidget> notice_;
};

} // namespace hv::widgets
