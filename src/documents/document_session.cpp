/*
 * Keeps one shared editor in step with a project's documents and carries out their preview,
 * saving, reverting, splitting and deletion. A changed text lives in the editor while its document
 * is open there, and otherwise in the node's cache file. savecache therefore has to run before the
 * editor passes to another document, and the saves choose their source by the same rule.
 * editor_doc_node_ names the open document, and previewshown_ says that the cache, not the editor,
 * is to be read. Saving all documents runs on a worker thread, and its results return to the
 * session's thread, where saveproject goes on to write the project file.
 */
#include "documents/document_session.h"

#include "documents/node_text.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace hv::documents {

namespace {

const QString previewname = QStringLiteral("preview(id87)");
// Kept in lower case, because splitpartname looks for it in a lowered path.
const QString splitmark = QStringLiteral("_часть_");
const QString loadingtext = QStringLiteral("Загрузка документа...");

// Every line followed by CR LF, as the program writes its text files.
QString filetext(const QString& text)
{
    return asjoinedlines(text);
}

// A copy of all that the worker needs for one document, taken on the session's thread, so that the
// worker reads neither the project nor the editor.
struct SaveItem {
    int id = nonode;
    // Where the text comes from: the editor's copy taken at the start, or the cache file.
    bool fromeditor = false;
    QString editortext;
    QString cachepath;
    QString target;
};

// The two failures are kept apart because saveproject treats them differently: an unwritten
// document stops the project file from being written, an unreadable one does not.
enum class SaveOutcome : char { saved, unreadable, unwritten };

// What a save of all documents tells of the documents it passed over.
QString savefailures(const DocumentSession::SaveAllResult& r)
{
    // The unreadable and the unwritten documents each get a paragraph, worded for one file or for
    // several, with a blank line between them; with no failures the text is empty.
    QStringList parts;
    if (r.unreadable.size() == 1)
        parts << QStringLiteral("Не удалось прочитать изменения документа из файла кэша (файл "
                                "удален или не читается), документ не сохранен:\n") +
                     r.unreadable.first();
    else if (!r.unreadable.isEmpty())
        parts << QStringLiteral("Не удалось прочитать изменения документов из файлов кэша (файлы "
                                "удалены или не читаются), документы не сохранены:\n") +
                     r.unreadable.join(QLatin1Char('\n'));
    if (r.unwritten.size() == 1)
        parts << QStringLiteral("Не удалось сохранить документ:\n") + r.unwritten.first();
    else if (!r.unwritten.isEmpty())
        parts << QStringLiteral("Не удалось сохранить документы:\n") +
                     r.unwritten.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

QString filelink(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/'))) p.prepend(QLatin1Char('/'));
    return QStringLiteral("file://") + p;
}

QByteArray morepicture()
{
    // A small picture of our own drawing: "MORE" in a box over a dashed line.
    static const char bytes[] =
        "\x47\x49\x46\x38\x39\x61\x40\x00\x10\x00\x81\x00\x00\xff\xff\xff\x28\x28\xa0\x96\x96\x96"
        "\x00\x00"
        "\x00\x2c\x00\x00\x00\x00\x40\x00\x10\x00\x00\x02\x64\x84\x8f\xa9\xcb\xed\x0f\xa3\x9c\xd4"
        "\x85\x8b"
        "\xb3\xde\xbb\x7a\x13\x7c\x4a\x28\x52\x21\x09\x90\x18\xb8\xa6\x59\x5a\x9a\xee\x8c\x9e\x87"
        "\x8d\xa0"
        "\x31\x64\xf7\x37\x0c\x02\xfe\x76\x11\x1f\x0e\xf6\x72\x5d\x82\x1e\x81\xf3\xe0\x14\x40\x9f"
        "\xc1\x9a"
        "\xd0\xc7\x1c\x02\xa2\x53\xa9\x81\xeb\x39\x8a\x81\xaa\x84\x8e\xd8\x18\x2b\xb3\xa7\xd7\x19"
        "\xbd\x78"
        "\x7f\xe4\xf0\x1c\x9a\x5e\x67\x71\xf6\x7c\x7c\xfe\x0f\x18\x28\x52\x00\x00\x3b";
    // The length is given because the data holds zero bytes, at which a plain C string would end;
    // the 1 taken off is the literal's own closing zero.
    return QByteArray(bytes, int(sizeof(bytes) - 1));
}

DocumentSession::DocumentSession(WorkbenchProject& project, DocumentEditor& editor,
                                 DocumentSessionView& view, platform::Messages& messages,
                                 QObject* parent)
    : QObject(parent), project_(project), editor_(editor), view_(view), messages_(messages)
{
}

// Destroying a std::thread that is still joinable ends the program, so a save under way is waited
// for. Its queued end is not delivered to a destroyed object: neither done nor saveallfinished
// comes for it.
DocumentSession::~DocumentSession()
{
    if (saveworker_.joinable()) saveworker_.join();
}

bool DocumentSession::hasunsaved() const
{
    return hasunsaveddocuments(project_);
}

// True means that the editor may be given to another document: there was nothing to keep, or it
// has been written. False means that the write failed, and the callers here then stop, leaving the
// text where it is.
bool DocumentSession::savecache(int node, CacheFailure failure)
{
    // While the preview is shown the editor is not the source: togglepreview wrote the cache
    // before switching, and writing the editor's text again could put it under the wrong node.
    if (previewshown_ || node == nonode || node != editor_doc_node_) return true;
    if (project_.state(node) != ChangedState) return true;
    const QString path = project_.cachefilename(node);
    ensurefolder(folderpart(path));
    if (writesidefile(path, filetext(editor_.text()))) return true;
    if (failure == CacheFailure::report)
        messages_.showmessage(
            QStringLiteral("Не удалось сохранить изменения документа в файл кэша:\n") + path);
    return false;
}

// The editor is disabled while the text comes in, so that the loading notice cannot be edited.
// When the load fails it stays disabled and empty, and the caller has to drop the node as the open
// document.
bool DocumentSession::loadintoeditor(int node)
{
    editor_.setenabled(false);
    editor_.settext(loadingtext);
    bool ok = false;
    const QString text = project_.documenttext(node, &ok);
    if (!ok) {
        editor_.settext(QString());
        // Names the file that was actually tried: the cache for a changed document, its own file
        // otherwise.
        const QString path = project_.state(node) == ChangedState ? project_.cachefilename(node)
                                                                  : project_.text(node);
        messages_.showmessage(QStringLiteral("Не удалось загрузить документ:\n") + path);
        return false;
    }
    editor_.settext(text);
    editor_.setenabled(true);
    const QString top = project_.attributes(project_.slot(node)).topline;
    if (!top.isEmpty()) {
        bool number = false;
        const int line = top.toInt(&number);
        editor_.setfirstvisibleline(number ? line : 1);
    }
    return true;
}

// Makes the selected node the current one, in the editor or in the preview. False is returned only
// when the open document's changes could not be cached, and then nothing has moved. A document
// that cannot be loaded still gives true, with no document open.
bool DocumentSession::tw1clicknew(int selected)
{
    if (selected == nonode || !project_.contains(selected)) return true;
    if (!previewshown_ && editor_doc_node_ != nonode && !savecache(editor_doc_node_)) return false;
    shown_node_ = selected;
    view_.showattributes(selected);
    if (project_.isgroup(selected)) {
        editor_.settext(QString());
        if (previewshown_)
            view_.showbrowsertext(QStringLiteral("Выберите нужный элемент для предпросмотра."));
    } else if (previewshown_) {
        delprevfile();
        ensuremorepicture();
        const QString html = previewhtml(selected);
        // The page is written beside the document, so that its relative links lead to the same
        // files. When that folder cannot be written, the view gets the HTML itself along with the
        // folder.
        const QString folder = folderpart(project_.text(selected));
        const QString file = folder + previewname;
        view_.showtextlength(int(project_.documenttext(selected).size()));
        if (writesidefile(file, html)) {
            preview_files_.append(file);
            view_.showpreviewfile(file);
        } else {
            view_.showpreviewhtml(html, folder);
        }
    } else if (selected != editor_doc_node_) {
        // The editor is the new document's from here on: what it tells while its text comes in
        // (the scroll to the kept top line) is that document's.
        editor_doc_node_ = selected;
        if (!loadintoeditor(selected)) {
            editor_doc_node_ = nonode;
            view_.checkenable();
            return true;
        }
    }
    // Selecting the document that is already open skips the load above and so keeps its text and
    // caret. Groups and previewed documents are recorded here too, although the editor does not
    // hold their text; other methods therefore also check isgroup and previewshown_.
    editor_doc_node_ = selected;
    view_.checkenable();
    return true;
}

// The text comes from documenttext, not from the editor, so the open document's changes must be in
// the cache by now. Each more comment, in any letter case, becomes a picture, since a browser
// would show nothing for it.
QString DocumentSession::previewhtml(int node) const
{
    QString text = QStringLiteral("<html>") + CRLF + project_.documenttext(node) +
                   QStringLiteral("</html>") + CRLF;
    const QString tag = QStringLiteral("<img title=\"тут находится тег more\" src=\"") +
                        filelink(project_.programfolder() + QStringLiteral("bitmaps/more.gif")) +
                        QStringLiteral("\">");
    static const QRegularExpression more(QStringLiteral("<!--more-->"),
                                         QRegularExpression::CaseInsensitiveOption);
    text.replace(more, tag);
    return text;
}

void DocumentSession::ensuremorepicture() const
{
    const QString path = project_.programfolder() + QStringLiteral("bitmaps/more.gif");
    // A picture that is already there is kept, even if it is not ours. A failed write is passed
    // over: the page is still shown, only without the picture.
    if (QFileInfo::exists(path)) return;
    ensurefolder(folderpart(path));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(morepicture());
}

void DocumentSession::delprevfile()
{
    // The list holds only paths that tw1clicknew wrote itself, so no other file is removed.
    for (const QString& file : std::as_const(preview_files_)) QFile::remove(file);
    preview_files_.clear();
}

void DocumentSession::togglepreview(int selected)
{
    if (!previewshown_) {
        // From here on the preview and the saves read the cache file, so the switch is given up
        // when the cache cannot be written.
        if (!savecache(editor_doc_node_)) return;
        previewshown_ = true;
        view_.setpreviewvisible(true);
    } else {
        previewshown_ = false;
        view_.setpreviewvisible(false);
        delprevfile();
        // While previewing, this id followed the selection without the editor being loaded.
        // Clearing it makes tw1clicknew load the text even when the same document is selected.
        editor_doc_node_ = nonode;
    }
    tw1clicknew(selected);
}

void DocumentSession::editorchanged(int open)
{
    // A change reported for another node than the open one is ignored, so loading or emptying the
    // editor does not mark the wrong document. The state is set only on the first change, not
    // again at each keystroke.
    if (open == nonode || open != editor_doc_node_ || project_.isgroup(open)) return;
    if (project_.state(open) != ChangedState) project_.setstate(open, ChangedState);
}

void DocumentSession::editorscrolled(int open, int firstline)
{
    if (open == nonode || !project_.contains(open) || project_.isgroup(open)) return;
    const int slot = project_.slot(open);
    if (slot < 0) return;
    // Kept as text in the node's attributes, from where loadintoeditor takes it when the document
    // is opened again.
    project_.setattribute(slot, TopLineField, QString::number(firstline));
}

// Saves one changed document on the calling thread. The state becomes SavedState only after the
// write has succeeded; on a failure the document stays changed and can be saved again.
bool DocumentSession::savefile(int selected)
{
    if (selected == nonode) return false;
    if (project_.isgroup(selected) || project_.state(selected) != ChangedState) {
        messages_.showmessage(QStringLiteral("Сначала необходимо выделить измененный файл!"));
        return false;
    }
    QString text;
    // The editor holds the wanted text only when this document is open in it and no preview is
    // shown; otherwise the latest changes are in the cache file.
    if (previewshown_ || selected != editor_doc_node_) {
        bool ok = false;
        text = readsidefile(project_.cachefilename(selected), &ok);
        if (!ok) {
            messages_.showerror(QStringLiteral("Не удалось прочитать файл кэша:\n") +
                                project_.cachefilename(selected));
            return false;
        }
    } else {
        text = editor_.text();
    }
    // Saved as "сохранить все" saves, which also clears the spares a killed save left there.
    ReplacingRun run;
    if (!writesidefile(project_.text(selected), filetext(text), &run)) {
        messages_.showerror(QStringLiteral("Не удалось сохранить документ:\n") +
                            project_.text(selected));
        return false;
    }
    project_.setstate(selected, SavedState);
    return true;
}

// Works in three steps: the texts and paths are collected here, a worker writes the files, and
// finished reports on the session's thread. False means that an earlier save has not finished;
// nothing is started then and done is not called. With no changed documents the worker still runs,
// and done gets an ok result.
bool DocumentSession::saveall(int selected, bool report,
                              std::function<void(const SaveAllResult&)> done)
{
    if (saveworker_.joinable()) return false;
    auto items = std::make_shared<std::vector<SaveItem>>();
    const auto take = [this, items](int id) {
        SaveItem item{id, false, QString(), project_.cachefilename(id), project_.text(id)};
        // The open document's text is the editor's, whatever the tree highlights.
        if (!previewshown_ && id == editor_doc_node_) {
            item.fromeditor = true;
            item.editortext = editor_.text();
        }
        items->push_back(item);
    };
    // The selected document is put first in the queue, and the loop below then passes over it, so
    // that it is not written twice.
    const bool selectedfirst = selected != nonode && project_.contains(selected) &&
                               !project_.isgroup(selected) &&
                               project_.state(selected) == ChangedState;
    if (selectedfirst) take(selected);
    for (int i = 0; i < project_.nodecount(); ++i) {
        const int id = project_.nodeat(i);
        if ((selectedfirst && id == selected) || project_.state(id) != ChangedState) continue;
        take(id);
    }
    // The worker adds one outcome for each item, in the order of the items, so index i means the
    // same document in both lists. The lambdas share ownership of the lists, which therefore
    // outlive this call.
    auto outcomes = std::make_shared<std::vector<SaveOutcome>>();
    const auto finished = [this, items, outcomes, report, done] {
        // The join comes first: after it the worker no longer touches outcomes, and saveworker_ is
        // free, so that done may start another save.
        saveworker_.join();
        SaveAllResult result;
        for (size_t i = 0; i < items->size(); ++i) {
            const SaveItem& item = (*items)[i];
            switch ((*outcomes)[i]) {
            case SaveOutcome::saved:
                // A node that was deleted or reverted while the worker ran is left as it is.
                if (project_.contains(item.id) && project_.state(item.id) == ChangedState)
                    project_.setstate(item.id, SavedState);
                break;
            case SaveOutcome::unreadable:
                result.unreadable << item.target;
                break;
            case SaveOutcome::unwritten:
                result.unwritten << item.target;
                break;
            }
        }
        result.ok = result.unreadable.isEmpty() && result.unwritten.isEmpty();
        if (report && !result.ok) messages_.showmessage(savefailures(result));
        // The states are settled before done is called, and done has returned before the signal
        // goes out, so both see the project after the save.
        if (done) done(result);
        emit saveallfinished();
    };
    saveworker_ = std::thread([this, items, outcomes, finished] {
        ReplacingRun run;
        outcomes->reserve(items->size());
        for (const SaveItem& item : *items) {
            QString text = item.editortext;
            if (!item.fromeditor) {
                bool ok = false;
                text = readsidefile(item.cachepath, &ok);
                if (!ok) {
                    outcomes->push_back(SaveOutcome::unreadable);
                    // One lost cache file does not stop the others: its outcome is noted and the
                    // loop goes on.
                    continue;
                }
            }
            outcomes->push_back(writesidefile(item.target, filetext(text), &run)
                                    ? SaveOutcome::saved
                                    : SaveOutcome::unwritten);
        }
        // The states follow on the session's thread, once it has joined this one.
        QMetaObject::invokeMethod(this, finished, Qt::QueuedConnection);
    });
    return true;
}

void DocumentSession::reverttext(int node)
{
    // Read before the text is replaced and set again at the end, so that the user keeps their
    // place in the document.
    const int top = editor_.firstvisibleline();
    bool ok = false;
    // The node is described as unchanged whatever its state is now, so that its own file is asked
    // for and not the cache with the changes being dropped.
    const QString text = loadnodetext({UnchangedState, project_.slot(node), project_.text(node)},
                                      project_.programfolder(), &ok);
    if (node == editor_doc_node_ && !previewshown_) {
        editor_.settext(text);
        view_.showtextlength(int(text.size()));
    }
    project_.setstate(node, UnchangedState);
    if (node == editor_doc_node_ && !previewshown_) editor_.setfirstvisibleline(top);
}

void DocumentSession::revert(int selected)
{
    if (selected == nonode || project_.isgroup(selected) ||
        project_.state(selected) != ChangedState) {
        messages_.showmessage(QStringLiteral(
            "Несохраненный документ не выделен!\n\rВыделите несохраненный документ."));
        return;
    }
    if (!messages_.askyesno(QStringLiteral("Вы действительно хотите отменить все изменения и "
                                           "вернуться к сохраненной версии статьи?")))
        return;
    reverttext(selected);
    // The page on screen still shows the dropped changes, so it is built again from the reverted
    // text.
    if (previewshown_) tw1clicknew(selected);
}

void DocumentSession::revertall(int selected)
{
    if (!messages_.askyesno(QStringLiteral("Вы действительно хотите отменить все изменения всех "
                                           "статей и вернуться к их сохраненным версиям?")))
        return;
    // Only the selected document goes through reverttext, which also refreshes the editor. For the
    // others the loop changes just the state, after which their cached text is no longer what is
    // loaded for them. The selected one is unchanged by then and is passed over.
    if (selected != nonode && !project_.isgroup(selected) &&
        project_.state(selected) == ChangedState)
        reverttext(selected);
    for (int i = 0; i < project_.nodecount(); ++i) {
        const int id = project_.nodeat(i);
        if (project_.state(id) == ChangedState) project_.setstate(id, UnchangedState);
    }
    if (previewshown_) tw1clicknew(selected);
}

// Returns the new node, or nonode when the user cancels or a step fails; the project gains a node
// only at the end. The text open so far is cached before the editor is emptied for the new
// document.
int DocumentSession::newdocument(int selectedgroup)
{
    if (previewshown_) {
        messages_.showmessage(QStringLiteral("Нельзя создавать файл в режиме предпросмотра."));
        return nonode;
    }
    if (!project_.isgroup(selectedgroup)) return nonode;
    // The word "none" marks that no folder has been used yet, and the dialog then gets an empty
    // start folder.
    const QString start =
        last_folder_newfile_ == QStringLiteral("none") ? QString() : last_folder_newfile_;
    QString path = messages_.getsavefilename(QString(), start, QStringLiteral("htm файлы (*.htm)"));
    if (path.isEmpty()) return nonode;
    // Only the file name is looked at, so a dot in a folder does not count: "/my.site/page"
    // becomes "/my.site/page.htm", while "page.txt" stays as it is.
    if (!filenamepart(path).contains(QLatin1Char('.'))) path += QStringLiteral(".htm");
    last_folder_newfile_ = folderpart(path);
    if (!savecache(editor_doc_node_)) return nonode;
    // The file first: a node is added only for a file that exists.
    if (!writesidefile(path, QString())) {
        messages_.showerror(QStringLiteral("Не удалось создать файл:\n") + path);
        return nonode;
    }
    const int node = project_.adddocument(selectedgroup, path);
    editor_.settext(QString());
    editor_.setenabled(true);
    editor_doc_node_ = node;
    shown_node_ = node;
    view_.showattributes(node);
    view_.checkenable();
    return node;
}

// Finds a free name for the next part. "text.htm" gives "text_часть_2.htm", and "text_часть_2.htm"
// gives "text_часть_3.htm", not a second mark after the first. Numbers whose files exist are
// skipped. The result is empty when no number up to 99999999 is free.
QString DocumentSession::splitpartname(const QString& path)
{
    const QString name = filenamepart(path);
    QString base = path;
    QString extension;
    bool hasextension = false;
    if (name.contains(QLatin1Char('.'))) {
        // The name is known to hold a dot, so the last dot of the whole path is in the name and
        // not in a folder.
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        base = path.left(dot);
        extension = path.mid(dot + 1);
        hasextension = true;
    }
    qint64 n = 2;
    const QString lowered = lowercasetext(base);
    if (lowered.contains(splitmark)) {
        qsizetype last = -1;
        // Walks back to the last character that occurs in the mark; what follows it should be the
        // number. For "text_часть_12" it stops at the second underscore and leaves "12".
        for (qsizetype i = lowered.size() - 1; i >= 0; --i) {
            if (splitmark.contains(lowered[i])) {
                last = i;
                break;
            }
        }
        bool ok = false;
        const qint64 number = lowered.mid(last + 1).toLongLong(&ok, 10);
        // When the tail is not a number the name is taken whole: "text_часть_2b" gives
        // "text_часть_2b_часть_2". The position found in the lowered text is used on base, so
        // lowering must not change the length.
        if (ok) {
            base = base.left(lowered.indexOf(splitmark));
            n = number + 1;
        }
    }
    const auto candidate = [&](qint64 k) -> QString {
        return base + splitmark + QString::number(k) +
               (hasextension ? QStringLiteral(".") + extension : QString());
    };
    for (qint64 k = n; k <= 99999999; ++k) {
        if (!QFileInfo::exists(candidate(k))) return candidate(k);
    }
    return QString();
}

// Moves the selection, or everything after the caret, into a new file and a new node placed after
// this one. It needs the document open and enabled in the editor, outside the preview; otherwise
// it returns nonode and changes nothing.
int DocumentSession::split(int selected)
{
    if (selected == nonode || selected != editor_doc_node_ || project_.isgroup(selected) ||
        !editor_.isenabled() || previewshown_)
        return nonode;
    const QString target = splitpartname(project_.text(selected));
    if (target.isEmpty()) return nonode;
    const QString text = editor_.text();
    int start = editor_.selectionstart();
    int length = editor_.selectionlength();
    // With 100 characters and the caret at 60, nothing selected, the length is 40 and the tail
    // from offset 60 moves. The editor counts a line break as two, as its CR LF text does, so the
    // offsets fit both.
    if (length == 0) length = int(text.size()) - start;
    // The new part is written before anything leaves the editor.
    if (!writesidefile(target, filetext(text.mid(start, length)))) {
        messages_.showerror(QStringLiteral("Не удалось создать файл:\n") + target);
        return nonode;
    }
    // The range is set again because the length may have been extended to the end of the text;
    // replacing it with nothing then removes exactly what was written to the file.
    editor_.setselection(start, length);
    editor_.replaceselection(QString());
    project_.setstate(selected, ChangedState);
    view_.showtextlength(int(editor_.text().size()));
    return project_.insertdocumentafter(selected, target);
}

void DocumentSession::leaveeditor()
{
    // The ids go before the text, so that a change reported while the editor is being emptied
    // belongs to no document. Nothing is cached here: a caller that wants to keep the text runs
    // savecache first.
    editor_doc_node_ = nonode;
    shown_node_ = nonode;
    editor_.settext(QString());
    editor_.setenabled(false);
}

DocumentSession::Deletion DocumentSession::deletenodes(const QList<int>& selected)
{
    int first = -1;
    std::vector<int> ids;
    for (int id : selected) {
        const int index = project_.absoluteindex(id);
        // Ids that the project does not hold are skipped. When none is left, the empty result says
        // that nothing was deleted.
        if (index < 0) continue;
        ids.push_back(id);
        if (first < 0 || index < first) first = index;
    }
    if (ids.empty()) return {};
    // The open document goes with the nodes when it or a group above it is among them: its
    // editor text is dropped. Otherwise its edits are kept in its cache file before the editor
    // is emptied.
    bool opengoes = false;
    // Climbs from the open document through its parent groups, so deleting a group two levels up
    // counts as deleting the document too.
    for (int node = editor_doc_node_; node != nonode && !opengoes; node = project_.parent(node))
        opengoes = std::find(ids.begin(), ids.end(), node) != ids.end();
    if (!opengoes && !savecache(editor_doc_node_)) return {};
    // Taken before the deletion, which shifts the positions. When the nodes at 4 and 7 are
    // deleted, first is 4 and the node at 3 is returned as the neighbour; deleting from position 0
    // leaves none.
    const int before = first > 0 ? project_.nodeat(first - 1) : nonode;
    editor_doc_node_ = nonode;
    project_.deletenodes(ids);
    leaveeditor();
    return {true, before};
}

bool DocumentSession::clearlist()
{
    if (!messages_.askyesno(
            QStringLiteral("Вы действительно хотите удалить все файлы из проекта?")))
        return false;
    // The editor is left without savecache, since the user has just agreed to lose everything; it
    // comes before the list is cleared, so that the editor never refers to a node that is gone.
    leaveeditor();
    project_.clearlist();
    view_.checkenable();
    return true;
}

bool DocumentSession::newproject()
{
    // Asked every time, whereas loadproject asks only when something is unsaved.
    if (!messages_.askyesno(QStringLiteral("При создании нового проекта вы потеряете все "
                                           "несохраненные данные. Продолжить?")))
        return false;
    leaveeditor();
    project_.newproject();
    view_.checkenable();
    return true;
}

// Until the chosen file has been read in full, each way out returns false with the open project,
// the editor and the preview untouched. loadedpath is set only on success, and tells the caller
// which file the user picked.
bool DocumentSession::loadproject(QString path, const ProjectProgress& progress,
                                  QString* loadedpath)
{
    if (hasunsaved() &&
        !messages_.askyesno(QStringLiteral("При загрузке проекта вы потеряете все несохраненные "
                                           "данные. Продолжить?")))
        return false;
    if (path.isEmpty()) {
        path = messages_.getopenfilename(
            QString(), QString(),
            QStringLiteral("Файлы проекта обработки и импорта контента (*.ccp)"));
        if (path.isEmpty()) return false;
    }
    // Read whole before anything of the open project is given up, over the project as it
    // stands: what the file lacks (the counter, the picture list, the tags text) stays.
    WorkbenchProject probe(project_.programfolder());
    if (readprojectfile(path, project_, probe, progress) != ProjectLoad::Loaded) {
        messages_.showmessage(QStringLiteral("Не удалось загрузить файл проекта!"));
        return false;
    }
    if (previewshown_) {
        // Switched off directly and not through togglepreview, which would cache and reopen a
        // document of the project being replaced.
        previewshown_ = false;
        view_.setpreviewvisible(false);
    }
    delprevfile();
    leaveeditor();
    project_.replacewith(probe);
    view_.showattributes(nonode);
    view_.checkenable();
    if (loadedpath) *loadedpath = path;
    return true;
}

void DocumentSession::saveproject(int selected, const QString& path,
                                  const ProjectProgress& progress,
                                  std::function<void(bool saved)> done)
{
    // Refused before anything is written, the documents included: the user mends the text and
    // saves again.
    if (!projectfitsfile(project_)) {
        messages_.showmessage(
            QStringLiteral("Метки проекта содержат текст \"</HVTAGS>\", который нельзя записать в "
                           "файл проекта. Уберите его в окне \"управление метками проекта\".\n"
                           "Файл проекта не сохранен."));
        if (done) done(false);
        return;
    }
    // The documents go first, because saveall marks them as saved before it calls back, and the
    // project file is then written with those states. Its own report is off, since the messages
    // here also say what became of the project file.
    const bool started =
        saveall(selected, false, [this, path, progress, done](const SaveAllResult& r) {
            // A document whose file was not written would come back from the project file as
            // saved, its changes lost: the user frees the file and saves again.
            if (!r.unwritten.isEmpty()) {
                messages_.showmessage(savefailures(r) +
                                      QStringLiteral("\nФайл проекта не сохранен."));
                if (done) done(false);
                return;
            }
            // A changed text no cache file holds any more is lost already; the rest of the
            // project is saved, so that one such document never stops every later save.
            const bool saved = SaveElevateProj(project_, path, progress);
            if (!r.unreadable.isEmpty())
                messages_.showmessage(savefailures(r) +
                                      (saved ? QStringLiteral("\nОстальные документы и файл "
                                                              "проекта сохранены.")
                                             : QString()));
            if (!saved) messages_.showmessage(QStringLiteral("Не удалось сохранить файл проекта!"));
            if (done) done(saved);
        });
    // When another save is still under way saveall never calls back, so the refusal is passed on
    // here; done thus hears of either result.
    if (!started && done) done(false);
}

} // namespace hv::documents

#include "moc_document_session.cpp"
