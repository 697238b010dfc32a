#pragma once
// Message boxes, questions and file dialogs go through this one interface, so that windows
// and services never call a modal dialog directly and tests can script every answer.

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace hv::platform {

enum class Answer { Yes, No, Cancel };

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
    // Opens a file or a web address with the desktop's default program.
    virtual bool shellopen(const QString& target) = 0;
    // Shows a file in its folder: the desktop's file manager with the file selected where it
    // offers that, else the folder opened.
    virtual bool showinfolder(const QString& file) = 0;
};

// The implementation in use; the program installs the Qt one at start, tests a fake.
Messages& messages();
void setmessages(std::shared_ptr<Messages> impl);

// Short forms used throughout the windows.
inline void showmessage(const QString& text)
{
    messages().showmessage(text);
}
inline bool askyesno(const QString& text, const QString& caption = QString())
{
    return messages().askyesno(text, caption);
}

// Records every call and answers from scripted queues; an unscripted question answers
// No / Cancel / the empty text, so a test never blocks.
class FakeMessages : public Messages {
public:
    struct Call {
        QString kind; // "message", "error", "question", "text", "open", "save", "folder",
                      // "shellopen", "showinfolder"
        QString text;
        QString caption;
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
    bool shellopen(const QString& target) override;
    bool showinfolder(const QString& file) override;

    void answeryes(int times = 1);
    void answerno(int times = 1);
    void answer(Answer a);
    void answertext(const std::optional<QString>& text);
    void answerfile(const QString& path);
    void answerfiles(const QStringList& paths);

    std::deque<Call> calls() const;
    // Texts of the calls of one kind, in order.
    QStringList texts(const QString& kind) const;
    int beeps() const;
    void clear();

private:
    void record(const QString& kind, const QString& text, const QString& caption = QString());
    mutable std::mutex mutex_;
    std::deque<Call> calls_;
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> textanswers_;
    std::deque<QStringList> fileanswers_;
    int beeps_ = 0;
};

} // namespace hv::platform
