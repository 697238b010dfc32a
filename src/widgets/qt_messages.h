#pragma once
// Message boxes and file dialogs as real Qt dialogs, parented to the active window.

#include "platform/messages.h"

class QUrl;

namespace hv::widgets {

class QtMessages : public platform::Messages {
public:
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
    // a message names the folder, file or address instead, so the user still learns where it
    // is; false is returned then.
    bool shellopen(const QString& target) override;
    bool showinfolder(const QString& file) override;

protected:
    // The desktop's own calls: a target handed to its default program, and a file shown
    // selected by a file manager that answers the freedesktop interface.
    virtual bool desktopopen(const QUrl& url);
    virtual bool filemanagerselect(const QString& file);
};

} // namespace hv::widgets
