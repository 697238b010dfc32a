#pragma once
// The pictures and files of a document: its picture folder, chosen with its output name; the
// files of "<DOWNLOADFILE>"; the pictures found in the output text, downloaded beside the
// document, with every reference rewritten to the local file. A picture never replaces a file:
// renamed ones take a free numbered name; one whose name is kept takes it when it is free or
// already holds the same picture, else the next such "name_2", "name_3", ...

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

namespace hv::engine {

struct ItemContext;

// The kept picture names the run found taken, each with its numbered names; under thread_lock.
// A site's "1.jpg" can stand on thousands of pages: the next picture of such a name starts
// where the last one stopped instead of looking at every numbered file again.
struct KeptPictureNames {
    struct Taken {
        qint64 next = 1;                    // the first number not looked at yet
        QMultiHash<qint64, QString> bysize; // the files under the numbers before it, by size
    };
    QHash<QString, Taken> names; // by the path the kept name gives
    // The pictures that only items still under way point at, with the number of those items:
    // the stop takes such a picture away with the last of them, unless one of them is done
    // first, which keeps it for good.
    QHash<QString, int> unfinished;
};

// The document's own "IMAGESPATH_" value (its line deleted outside a preview).
QString takeimagespath(ItemContext& c);
// Under thread_lock, right before the output name is chosen: a new numbered picture folder
// once the current one has passed its limit.
void beginpicturefolder(ItemContext& c);
// Under thread_lock, once the document's folder is known: the item's picture folder name and
// path, the "IMAGESPATH_" value kept inside the document's folder.
void setpicturefolder(ItemContext& c, const QString& imagespath);

// "DOWNLOADFILENAMES_": the name for the document's files taken from the first line that holds
// it, which is deleted from `text`.
void takedownloadfilename(ItemContext& c, QString& text);
// Every "<DOWNLOADFILE>" of `text` fetched beside the document and replaced by its path; a
// download the stop cut short cuts the item short.
QString expanddocumentfiles(ItemContext& c, const QString& text);
// At the end of an item, however it ended: a done item keeps its pictures and files for good;
// one cut short takes them away again, but no picture another document still points at.
void letgoownfiles(ItemContext& c);

// Every reference in `text` to one of `sources` replaced by the matching entry of
// `replacements`, in one left-to-right pass: at each place the longest source that stands
// there wins, and nothing inserted is looked at again. With Qt::CaseInsensitive a source is
// found in any letter case.
QString replacesources(const QString& text, const QStringList& sources,
                       const QStringList& replacements,
                       Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

} // namespace hv::engine
