/*
 * Finds picture files on disk by extension and copies one into a folder without overwriting. Both
 * listings walk folderentries, test each name against the wanted types and pass the hits through a
 * Batcher, which calls the receiving function in the caller's own thread. The stop flag is read
 * between entries, and what was collected up to then is still handed over. The copy relies on an
 * exclusive create and a byte comparison to decide which path may stand for the picture.
 */
#include "workbench/picture_files.h"

#include "text/core/letter_case.h"
#include "text/files/file_helpers.h"
#include "text/files/folder_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hv::workbench {

namespace {

constexpr int kBatch = 256;

// Every entry of a folder, hidden ones too, read in name order as the Windows file system gives
// them.
constexpr QDir::Filters allentries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Collects found entries and hands them over in batches.
class Batcher {
public:
    // Keeps only a reference, so the function has to outlive the batcher.
    explicit Batcher(const FoundPictures& found) : found_(found) {}
    // Hands over the remainder, after an early stop too: 600 hits arrive as 256, 256 and 88.
    ~Batcher() { flush(); }
    void add(const QString& entry)
    {
        batch_ << entry;
        if (batch_.size() >= kBatch) flush();
    }
    void flush()
    {
        if (batch_.isEmpty()) return;
        found_(batch_);
        batch_.clear();
    }

private:
    const FoundPictures& found_;
    QStringList batch_;
};

QString withslash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void listdepthfirst(const QString& folder, const PictureTypes& types, const std::atomic<bool>& stop,
                    Batcher& out)
{
    for (const QFileInfo& info : folderentries(folder, allentries, &stop)) {
        if (stop.load()) return;
        // A symbolic link to a folder passes neither branch, so a link back to a parent cannot
        // make the recursion endless.
        if (info.isDir() && !info.isSymLink()) {
            listdepthfirst(withslash(info.filePath()), types, stop, out);
        } else if (!info.isDir() && picturetypematches(info.fileName(), types)) {
            out.add(info.filePath());
        }
    }
}

// Copies into a file that must not exist yet (created exclusively, so nothing is ever
// overwritten); a copy that fails half-way is removed.
bool copynew(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return false;
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    constexpr qint64 chunk = 1 << 18;
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        // An empty read before the end counts as a failure. An empty source never enters the loop
        // and gives an empty copy.
        ok = !bytes.isEmpty() && target.write(bytes) == bytes.size();
    }
    // Bytes may still sit in the write buffer; flushing lets a full disk show up before success is
    // reported.
    ok = ok && source.error() == QFileDevice::NoError && target.flush();
    target.close();
    // Only a file created by the exclusive open above gets here, so an older file of that name is
    // not removed.
    if (!ok) target.remove();
    return ok;
}

} // namespace

bool picturetypematches(const QString& name, const PictureTypes& types)
{
    // Only the last dot counts: "a.png.txt" gives ".txt" and fails, "a.b.JPG" gives ".jpg".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString ext = lowercasetext(name.mid(dot));
    if (ext == u".png") return types.png;
    if (ext == u".gif") return types.gif;
    if (ext == u".jpg" || ext == u".jpeg") return types.jpg;
    return false;
}

void findfile2(const QString& folder, const PictureTypes& types, const std::atomic<bool>& stop,
               const FoundPictures& found)
{
    if (folder.isEmpty()) return;
    Batcher out(found);
    listdepthfirst(withslash(folder), types, stop, out);
}

void scanfolderimages(const QString& folder, const PictureTypes& types,
                      const std::atomic<bool>& stop, const FoundPictures& found)
{
    if (folder.isEmpty()) return;
    Batcher out(found);
    for (const QFileInfo& info : folderentries(withslash(folder), allentries, &stop)) {
        if (info.isDir()) continue;
        if (picturetypematches(info.fileName(), types)) out.add(info.fileName());
        if (stop.load()) return;
    }
}

bool samefilecontent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // Missing files report size 0, so two of them pass this test; the opens below turn them down.
    if (fa.size() != fb.size()) return false;
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 chunk = 1 << 16;
    for (;;) {
        const QByteArray x = fa.read(chunk);
        const QByteArray y = fb.read(chunk);
        if (x != y) return false;
        // Both reads are empty here, which means the end of the files or failed reads, so the
        // error states decide.
        if (x.isEmpty())
            return fa.error() == QFileDevice::NoError && fb.error() == QFileDevice::NoError;
    }
}

QString copypictureinto(const QString& picture, const QString& folder)
{
    const QString target = withslash(folder) + filenamepart(picture);
    const QFileInfo source(picture);
    if (!source.isFile()) {
        // Nothing to copy; a file already at the target is not known to be this picture.
        return QString();
    }
    const QFileInfo existing(target);
    if (existing.exists()) {
        // Canonical paths agree when the picture already lies in this folder, even if it was
        // reached through a link.
        if (existing.canonicalFilePath() == source.canonicalFilePath()) return target;
        return existing.isFile() && samefilecontent(picture, target) ? target : QString();
    }
    if (copynew(picture, target)) return target;
    // Another writer may have put a file there meanwhile.
    return QFileInfo(target).isFile() && samefilecontent(picture, target) ? target : QString();
}

} // namespace hv::workbench
