#pragma once
// The working values of one item of a content run, reset for every item.

#include "text/run_context.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace hv::engine {

struct ItemRecord {
    // The link-list line as taken (t_item); recorded as loaded as it stands.
    QString item;
    // The line as the request sends it: "[PARAM]:" cut off, repaired; shown in the report.
    QString requestaddress;
    // The line before its first "[PARAM]:".
    QString documentaddress;
    QString parametervalue;
    // The parameter value when documents go into folders by parameter, else empty.
    QString folderparameter;

    QString templ;
    QString fallbacktext;
    // The answer as it arrived; every attempt starts from an empty buffer. Released once the
    // page is decoded.
    QByteArray pagebytes;
    // The item's share of the run's memory budget (answer and decoded text).
    qint64 heldbytes = 0;
    // The page, later the output document; lines end with CR LF where the page had breaks.
    QString pagetext;
    // The worker's buffer from an earlier page, which this page's text may be decoded into.
    QString textroom;
    QString sourcetext;
    QString pagecode;
    QString titletext;
    std::array<QString, 20> boundarytexts;
    std::array<bool, 20> emptytextflags{};
    std::array<QString, 5> cycletexts;
    QString allcyclestext;
    QString autotext;

    QString useragent;
    QString proxy;
    int resultcode = 0;
    bool downloadfailed = false;
    // The stop cut the item short before its document was written (its page, a picture, a file
    // of "<DOWNLOADFILE>", a page of the further content, a script's answer): the document
    // would not be whole, so the line goes back to the list in its place for the next run,
    // neither done nor reported, and what the item put on disk is taken away again.
    bool cutshort = false;
    // Numbers the take of the line from the list (later takes greater), for the put-back order.
    qint64 ticket = 0;
    bool lengthrejected = false;

    // The document's subfolder ("name/" or empty) and folder, both per item.
    QString docsubfolder;
    QString contentfolder;
    QString outputpath;
    // Pictures of the item, for the preview window.
    QStringList previewfiles;
    // The document's picture folder as the document refers to it, and on disk.
    QString picturefoldername;
    QString picturefolderpath;
    // The name "DOWNLOADFILENAMES_" gave the document's files, empty for none.
    QString downloadfilename;
    // The picture step found a missing or empty picture, left a reference out, or processed
    // at least one picture.
    // A stopped preview left the item while its pictures were being fetched: no end of item.
    bool abandoned = false;
    bool picturesbroken = false;
    bool picturesdropped = false;
    bool pictureshandled = false;
    // The addresses of the pictures and of the files ("<DOWNLOADFILE>") that could not be
    // fetched or written: the report line names them.
    QStringList missingpictures;
    QStringList missingfiles;
    // The pictures and files the item has saved under names of their own, which no other
    // document points at: removed again when the item is cut short.
    QStringList ownfiles;
    // The kept-name pictures the item points at that no finished item pointed at yet when it
    // took them (KeptPictureNames::unfinished): removed with the last of their items that is
    // cut short, unless one of them was done first.
    QStringList unfinishedpictures;
    // What routines leave about this document.
    DocumentValues document;
    // The line number of the file-line macros for this document.
    qint64 documentlinenumber = 0;
    // The document as the template table's steps last looked at it and which of their triggers
    // stand in it, so that the next part of the table looks again only at a changed document.
    // Held, so that a change in place copies it first.
    QString scannedtext;
    std::vector<char> scannedtriggers;
    // The page as decoded: it holds no user mark and no NUL (page text is made inert as it is
    // decoded), and its lines are joined (every break a CR LF). Held, so that a change in
    // place copies the page text first: while the page text is still this very string, the
    // stages spare it their searches for a marked opener, for marks to remove and for breaks
    // to mend.
    QString decodedtext;

    bool pagetextasdecoded() const
    {
        return !decodedtext.isNull() && pagetext.constData() == decodedtext.constData() &&
               pagetext.size() == decodedtext.size();
    }
};

} // namespace hv::engine
