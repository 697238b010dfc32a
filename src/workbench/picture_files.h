#pragma once
// Picture files on disk for the project's picture list: which names count as pictures, the
// listing of a folder (with or without its subfolders) and the copy of a picture into a folder.
// No windows; the callers run them off the GUI thread.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace hv::workbench {

// The picture types a listing takes.
struct PictureTypes {
    bool jpg = true; // ".jpg" and ".jpeg"
    bool png = true;
    bool gif = true;
};

// The type test: the name's part from its last "." on, lower-cased, against the types on. A name
// without "." never matches.
bool picturetypematches(const QString& name, const PictureTypes& types);

// Hands over what a listing found, a batch at a time.
using FoundPictures = std::function<void(const QStringList& batch)>;

// TForm22.FindFile2: the pictures below `folder`, depth first (a subfolder's pictures before the
// entries after it), as full paths, in name order as the Windows file system gives them; ends
// early when `stop` is set.
void findfile2(const QString& folder, const PictureTypes& types, const std::atomic<bool>& stop,
               const FoundPictures& found);

// scanfolderimages: the pictures of the folder itself, as bare file names in the same order.
void scanfolderimages(const QString& folder, const PictureTypes& types,
                      const std::atomic<bool>& stop, const FoundPictures& found);

// True when the two files hold the same bytes (sizes first).
bool samefilecontent(const QString& a, const QString& b);

// Copies the picture into the folder under its file name without overwriting anything. Gives the
// path the entry may point at afterwards: the new copy, the picture itself when the folder is its
// own, or a file that stood there already with the same content; empty when none of these holds
// (a different file of the same name is never taken for the picture).
QString copypictureinto(const QString& picture, const QString& folder);

} // namespace hv::workbench
