#pragma once
// The scripted message service of the tests.

#include "platform/messages.h"

#include <deque>
#include <mutex>

namespace hv::platform {

// Records every call and answers from scripted queues; an unscripted question answers
// No / Cancel / the empty text, so a test never blocks.
class FakeMessages : public Messages {
public:
    struct Call {
        QString kind; // "message", "error", "question", "text", "open", "save", "folder",
                      // "shellopen", "showinfolder"
        QString text;
        QString caption;
        // Of the calls that hand a target to the desktop ("shellopen", "showinfolder").
        OpenPurpose purpose = OpenPurpose::command;
        // Of the file dialogs ("open", "save"): the filter they were given.
        QString filter;
    };

    void showmessage(const QString& text) override;
    void showerror(const QString& text) override;
    bool askyesno(const QString& text, const QString& caption) override;
    Answer askyesnocancel(const QString& text, const QString& caption) override;
    std::optional<QString> asktext(const QString& prompt, const QString& value) override;
    QString getopenfilename(const QString& caption, const QString& folder,
                            const QString& filter) override;
    QStringList getopenfilenames(const QString& caption, const QString& folder,
                                 const QString& filter) override;
    QString getsavefilename(const QString& caption, const QString& suggested,
                            const QString& filter) override;
    QString getexistingfolder(const QString& caption, const QString& folder) override;
    void beep() override;
    bool shellopen(const QString& target, OpenPurpose purpose) override;
    bool showinfolder(const QString& file, OpenPurpose purpose) override;

    void answeryes(int times = 1);
    void answerno(int times = 1);
    void answer(Answer a);
    void answertext(const std::optional<QString>& text);
    void answerfile(const QString& path);
    void answerfiles(const QStringList& paths);

    std::deque<Call> calls() const;
    // Texts of the calls of one kind, in order.
    QStringList texts(const QString& kind) const;
    // Texts of the calls of one kind that handed a target to the desktop for that purpose.
    QStringList texts(const QString& kind, OpenPurpose purpose) const;
    int beeps() const;
    void clear();

private:
    void record(const QString& kind, const QString& text, const QString& caption = QString(),
                OpenPurpose purpose = OpenPurpose::command, const QString& filter = QString());
    mutable std::mutex mutex_;
    std::deque<Call> calls_;
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> textanswers_;
    std::deque<QStringList> fileanswers_;
    int beeps_ = 0;
};

} // namespace hv::platform
