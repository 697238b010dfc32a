#pragma once
// Writers of the run's output files and of its loaded-links log. Every writer says whether it
// succeeded, so that a failed write is never reported as saved; a failed writer leaves no
// partly written file behind: new contents go through a temporary file renamed over the old,
// and a failed append is cut back to the file's former length.
//
// Writer mode: exactly "UTF8" writes UTF-8 without mark; any other text writes Windows-1251.
// Line breaks written are CR LF.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace hv {

class RunContext;

// Where a new file goes when something already stands at its path: the next path to try, in
// the same folder, or the empty text to give up. Asked from the writing thread.
using NextPath = std::function<QString(const QString& taken)>;

// A file's new content written piece by piece into a temporary file beside it, which `commit`
// renames over the file. Nothing is synced to disk per file: the rename keeps a crash or a
// failed write from leaving a half-written file, and a run writing thousands of files is not
// held to the disk's sync rate. An uncommitted writer removes its temporary file. Where the
// file system allows it, the temporary file has no name until it is complete, and a file that
// did not exist yet is then given its name in one step (threads writing into one folder wait
// for each other's changes to it, so each change counts). Elsewhere it has a hidden name of the
// program's own (temporary_files.h), which a process killed while it wrote leaves behind for the
// next run in that folder to remove. A disk that holds no modes or no hard links (FAT, exFAT)
// takes the file all the same.
class ReplacingFile {
public:
    // With `elsewhere` set, the file replaces nothing: it goes to the first path `elsewhere`
    // gives where nothing stands.
    explicit ReplacingFile(const QString& path, NextPath elsewhere = {});
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // The file now holds what was written; false (and the old file untouched) on failure.
    bool commit();
    // Where the file went (another path than the one given when `elsewhere` moved it).
    const QString& path() const { return path_; }

private:
    enum class Commit { done, failed, nolinks };
    Commit commitunnamed();
    bool commitnamed();
    QByteArray folder() const;
    QString path_;
    NextPath elsewhere_;
    // The file being written, with the system's calls alone: a document costs a handful of
    // them, and Qt's look at an opened file (its type, its position) would add two.
    int fd_ = -1;
    // Its name where the disk cannot make a file without one (".hv-" + process id + "-" +
    // serial); empty for an unnamed file.
    QByteArray temporary_;
    bool failed_ = false;
};

// The file's whole content replaced at once through a temporary file renamed over it; on
// failure the old file (or none) stays as it was. With `elsewhere` set it replaces no file.
bool replacefile(const QString& path, const QByteArray& bytes, const NextPath& elsewhere = {});

// The file made anew holding the text's lines, each followed by CR LF (a string list's own
// save), in UTF-8 with its mark or in Windows-1251; encoded piece by piece as it is written,
// without a copy of the whole text. `joined` says the caller knows every break of the text is
// a CR LF and it holds no NUL (its lines are joined already), so it is not looked through.
// With `elsewhere` set it replaces no file (see ReplacingFile).
bool writelinesfile(const QString& path, QStringView text, bool utf8, bool joined = false,
                    const NextPath& elsewhere = {});

// An empty file now stands at the path (an existing one is emptied).
bool reservefile(const QString& path);

// A new file holding nothing, or only the UTF-8 mark when utf8 is set.
bool createemptyfile(const QString& path, bool utf8);

// Puts the line and CR LF into an existing file that holds no line yet (a lone mark counts as
// empty), as UTF-8 with mark or as Windows-1251; false when the file is missing, holds a line,
// or cannot be written.
bool writefirstline(const QString& path, const QString& line, bool utf8);

// The file made anew holding the text with one final CR LF dropped ("а\r\nб\r\n" is saved
// as "а\r\nб"); an empty text (or a lone CR LF) leaves an empty file. With `elsewhere` set it
// replaces no file (see ReplacingFile).
bool writetextfile(const QString& text, const QString& path, const QString& mode,
                   const NextPath& elsewhere = {});

// The same, appended to an existing file; a missing file is a failure and is not created.
// When the file ends inside a line (as these writers leave it) and the text does not begin
// with a line break, a CR LF goes first, so the text starts a line of its own.
bool appendtextfile(const QString& text, const QString& path, const QString& mode);

// Appends as appendtextfile to an existing file that holds no line yet; true only when a
// non-empty text was written.
bool appendifempty(const QString& text, const QString& path, const QString& mode);

// Appends the link and CR LF, in Windows-1251, to the run's loaded-links log in folder (which
// ends with "/"). The first call of a run chooses the log's name from the project file name
// (its ".hvp" dropped; "loadedlinks" when there is none), numbered "_2", "_3", ... when the
// plain name is taken; later calls of the run reuse it.
bool logloadedlink(RunContext& run, const QString& link, const QString& projectpath,
                   const QString& folder);

} // namespace hv
