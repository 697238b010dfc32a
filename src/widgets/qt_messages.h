#pragma once
// Message boxes and file dialogs as real Qt dialogs, parented to the active window.

#include "platform/messages.h"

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
    bool shellopen(const QString& target) override;
};

} // namespace hv::widgets
