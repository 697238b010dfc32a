#pragma once
// Reading text files the way the program always has: by byte-order mark (UTF-8, UTF-16 LE or
// BE), otherwise as Windows-1251.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

namespace hv {

enum class TextEncoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

// The encoding its mark names, and how many bytes the mark takes.
TextEncoding detectbom(const QByteArray& bytes, int* bomlength = nullptr);

// Decodes by the mark; the mark itself is not part of the text.
QString decodebybom(const QByteArray& bytes);

// Reads a whole file by its mark. A missing or unreadable file gives the empty text and
// *ok = false.
QString readtextfile(const QString& path, bool* ok = nullptr);

// The program's own text files (lists, settings, documents) are Windows-1251 as they always
// were; a text holding a character that code page lacks, or whose Windows-1251 bytes would
// begin as a byte-order mark ("яю", "юя", "п»ї"), is written as UTF-8 with its mark instead,
// so every reader, which goes by the mark, reads back the text written.
QByteArray encodesidetext(const QString& text);

class ReplacingRun;

// Writes the text through a temporary file renamed over the old one, so a failed write never
// leaves a truncated file; false when it could not be written. A run writing many files passes
// its ReplacingRun, which makes each write much cheaper with the same guarantee.
bool writesidefile(const QString& path, const QString& text, ReplacingRun* run = nullptr);
// The lines, each followed by CR LF.
bool writesidelines(const QString& path, const QStringList& lines);
// The text by its mark (UTF-8, UTF-16) or as Windows-1251, every NUL read as U+FFFD (as text
// from outside is), so that no line after a NUL is lost; ok is false when the file cannot be
// read.
QString readsidefile(const QString& path, bool* ok = nullptr);

// Every line break of the text is a CR LF and it holds no U+0000: joinlines(splitlines(text))
// is the text itself with a CR LF after its last line when that has none.
bool crlfbreaksonly(QStringView text);

// joinlines(splitlines(text)): the text itself (no copy) when it is that already, the text and a
// CR LF when only that is missing.
QString asjoinedlines(const QString& text);

// Files replaced one after another by one run (saving every document, a bulk run). Replacing a
// file by renaming a new one over it makes the file system make a new file and delete the old
// one every time, which costs most of the time of writing a small file. A run instead writes
// into a spare file of the folder and trades it with the old file in one step, so the old file
// becomes the next spare: nothing is made or deleted per file. A spare (".hv-spare-" + process
// id + "-" + serial) that a run killed before its end left in a folder is removed by the next
// run's first write there (removedeadleftovers). A failed write still leaves the
// old file whole. The spares are removed when the run ends. Where trading is not possible (a
// missing target, a link, another file system) a write goes the ordinary way. One thread at a
// time.
class ReplacingRun {
public:
    ReplacingRun();
    ~ReplacingRun();
    ReplacingRun(const ReplacingRun&) = delete;
    ReplacingRun& operator=(const ReplacingRun&) = delete;

    // The file's whole content replaced; false (and the old file untouched) on failure.
    bool replacefile(const QString& path, QByteArrayView bytes);

private:
    struct Spares;
    std::unique_ptr<Spares> spares_;
};

} // namespace hv
