/*
 * Stands in for the user in tests: what the program shows, asks or hands to the desktop is
 * recorded under a kind, and a question takes its reply from a queue the test filled beforehand.
 * Yes/no replies, texts and file paths wait in three separate queues, and all file and folder
 * dialogs share the last one. Replies go out in the order they were queued, so a test must queue
 * them in the order the program will ask.
 */
#include "support/fake_messages.h"

namespace hv::platform {

void FakeMessages::record(const QString& kind, const QString& text, const QString& caption,
                          OpenPurpose purpose, const QString& filter)
{
    std::lock_guard lock(mutex_);
    Call call;
    call.kind = kind;
    call.text = text;
    call.caption = caption;
    call.purpose = purpose;
    call.filter = filter;
    calls_.push_back(call);
}

void FakeMessages::showmessage(const QString& text)
{
    record(QStringLiteral("message"), text);
}
void FakeMessages::showerror(const QString& text)
{
    record(QStringLiteral("error"), text);
}

bool FakeMessages::askyesno(const QString& text, const QString& caption)
{
    // A Cancel taken from the queue comes out as false, just as No does.
    return askyesnocancel(text, caption) == Answer::Yes;
}

Answer FakeMessages::askyesnocancel(const QString& text, const QString& caption)
{
    // record() takes the mutex itself, and std::mutex is not recursive: locking before this call
    // would deadlock. The other dialogs keep the same order.
    record(QStringLiteral("question"), text, caption);
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return Answer::No;
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> FakeMessages::asktext(const QString& prompt, const QString& value)
{
    // The proposed value is kept in the call's `caption`.
    record(QStringLiteral("text"), prompt, value);
    std::lock_guard lock(mutex_);
    // An empty queue and a queued std::nullopt look the same to the caller.
    if (textanswers_.empty()) return std::nullopt;
    auto a = textanswers_.front();
    textanswers_.pop_front();
    return a;
}

QStringList FakeMessages::getopenfilenames(const QString& caption, const QString& folder,
                                           const QString& filter)
{
    // The dialog's title becomes the call's `text` and the folder its `caption`, so texts("open")
    // lists titles.
    record(QStringLiteral("open"), caption, folder, OpenPurpose::command, filter);
    std::lock_guard lock(mutex_);
    if (fileanswers_.empty()) return {};
    QStringList a = fileanswers_.front();
    fileanswers_.pop_front();
    return a;
}

QString FakeMessages::getopenfilename(const QString& caption, const QString& folder,
                                      const QString& filter)
{
    // Uses up one whole queued list and keeps only its first path: answerfiles({a, b}) serves one
    // call here, not two.
    const QStringList a = getopenfilenames(caption, folder, filter);
    return a.isEmpty() ? QString() : a.first();
}

QString FakeMessages::getsavefilename(const QString& caption, const QString& suggested,
                                      const QString& filter)
{
    record(QStringLiteral("save"), caption, suggested, OpenPurpose::command, filter);
    std::lock_guard lock(mutex_);
    if (fileanswers_.empty()) return {};
    QStringList a = fileanswers_.front();
    fileanswers_.pop_front();
    return a.isEmpty() ? QString() : a.first();
}

QString FakeMessages::getexistingfolder(const QString& caption, const QString& folder)
{
    record(QStringLiteral("folder"), caption, folder);
    std::lock_guard lock(mutex_);
    if (fileanswers_.empty()) return {};
    QStringList a = fileanswers_.front();
    fileanswers_.pop_front();
    return a.isEmpty() ? QString() : a.first();
}

void FakeMessages::beep()
{
    // Beeps are only counted; they do not show up in calls().
    std::lock_guard lock(mutex_);
    ++beeps_;
}

bool FakeMessages::shellopen(const QString& target, OpenPurpose purpose)
{
    record(QStringLiteral("shellopen"), target, QString(), purpose);
    return true;
}

bool FakeMessages::showinfolder(const QString& file, OpenPurpose purpose)
{
    record(QStringLiteral("showinfolder"), file, QString(), purpose);
    return true;
}

void FakeMessages::answeryes(int times)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) answers_.push_back(Answer::Yes);
}

void FakeMessages::answerno(int times)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) answers_.push_back(Answer::No);
}

void FakeMessages::answer(Answer a)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(a);
}

void FakeMessages::answertext(const std::optional<QString>& text)
{
    std::lock_guard lock(mutex_);
    textanswers_.push_back(text);
}

void FakeMessages::answerfile(const QString& path)
{
    answerfiles(QStringList{path});
}

void FakeMessages::answerfiles(const QStringList& paths)
{
    std::lock_guard lock(mutex_);
    // An empty list is a reply too: it is used up by one dialog, which then returns nothing.
    fileanswers_.push_back(paths);
}

std::deque<FakeMessages::Call> FakeMessages::calls() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can go through it while other threads record.
    return calls_;
}

QStringList FakeMessages::texts(const QString& kind) const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const Call& c : calls_)
        if (c.kind == kind) out.append(c.text);
    return out;
}

QStringList FakeMessages::texts(const QString& kind, OpenPurpose purpose) const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    // Calls recorded without a purpose carry OpenPurpose::command, so asking for that purpose
    // matches them as well.
    for (const Call& c : calls_)
        if (c.kind == kind && c.purpose == purpose) out.append(c.text);
    return out;
}

int FakeMessages::beeps() const
{
    std::lock_guard lock(mutex_);
    return beeps_;
}

void FakeMessages::clear()
{
    // Replies not yet used go too, so a later question falls back to its default.
    std::lock_guard lock(mutex_);
    calls_.clear();
    answers_.clear();
    textanswers_.clear();
    fileanswers_.clear();
    beeps_ = 0;
}

} // namespace hv::platform
