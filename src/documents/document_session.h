#pragma once
// The open document and its way in and out of the editor: which node the editor holds, parking
// a changed document's text in its cache copy when the user moves on, the preview files, saving
// over the document files, reverting, new files and splitting. The window drives it with the
// selected node and shows what it asks for through DocumentSessionView; it never opens a
// dialog itself (questions and messages go through the message service).

#include "documents/document_editor.h"
#include "documents/project_file.h"
#include "documents/workbench_project.h"
#include "platform/messages.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

namespace hv::documents {

// What the session asks of the window around the editor.
class DocumentSessionView {
public:
    virtual ~DocumentSessionView() = default;
    // Fill the attribute fields from the node's slot (or empty them for a group).
    virtual void showattributes(int selected) = 0;
    // Enable the editor, fields and buttons for the selection (the editor only when the selected
    // document is the one it holds, editor_doc_node).
    virtual void checkenable() = 0;
    // The browser panel in place of the editor (and the tag toolbar hidden), or back.
    virtual void setpreviewvisible(bool visible) = 0;
    // Show a written preview file; or, when it could not be written, the page itself with the
    // document's folder as the base of its relative addresses.
    virtual void showpreviewfile(const QString& path) = 0;
    virtual void showpreviewhtml(const QString& html, const QString& basefolder) = 0;
    virtual void showbrowsertext(const QString& text) = 0;
    // The character-count label after the session changed the editor's text.
    virtual void showtextlength(int length) { (void)length; }
};

class DocumentSession : public QObject {
    Q_OBJECT
public:
    DocumentSession(WorkbenchProject& project, DocumentEditor& editor, DocumentSessionView& view,
                    platform::Messages& messages, QObject* parent = nullptr);
    ~DocumentSession() override;

    WorkbenchProject& project() { return project_; }
    // The document the editor holds (its text, and the values of the attribute fields), or the
    // node the preview shows; every edit belongs to it.
    int editor_doc_node() const { return editor_doc_node_; }
    // The node the window shows: editor_doc_node, or a document that could not be loaded (the
    // editor then stays empty); nonode when it shows nothing.
    int shown_node() const { return shown_node_; }
    bool previewshown() const { return previewshown_; }
    QStringList preview_files() const { return preview_files_; }
    QString last_folder_newfile() const { return last_folder_newfile_; }
    void setlast_folder_newfile(const QString& folder) { last_folder_newfile_ = folder; }
    // Any document in state 2.
    bool hasunsaved() const;

    // Writes the editor's text to the node's cache copy when the node is the open document, in
    // state 2, and the preview is hidden. false (after showing why, unless told to keep quiet)
    // when that write failed: the asking command stops.
    enum class CacheFailure { report, quiet };
    bool savecache(int node, CacheFailure failure = CacheFailure::report);

    // tw1clicknew, the switch to the selected node. false when the open document's text could
    // not be parked: the window puts its selection back on editor_doc_node.
    bool tw1clicknew(int selected);

    // Editor events: an edit marks the open document changed; a scroll records the first
    // visible line in the document's slot. The window passes editor_doc_node.
    void editorchanged(int open);
    void editorscrolled(int open, int firstline);

    // savefile ("сохранить изменения в выделенном файле").
    bool savefile(int selected);
    struct SaveAllResult {
        bool ok = true;
        // The documents whose changed text could not be read from their cache files (removed on
        // disk, unreadable), and those whose files could not be written. Each stays changed.
        QStringList unreadable;
        QStringList unwritten;
    };
    // saveall: the documents are written by a worker over what was taken at the start; the
    // states follow on this thread and `done` runs last. The open document is saved from the
    // editor, the others from their cache files. A document that fails is passed over: the rest
    // are saved, and one that fails does not hold back every later save. When `report` is set,
    // the failures are shown with the documents' paths. Refused (false) while a run is going.
    bool saveall(int selected, bool report, std::function<void(const SaveAllResult&)> done = {});
    bool saveallrunning() const { return saveworker_.joinable(); }

    // Revert of the selected document and of all changed ones (each asks first).
    void revert(int selected);
    void revertall(int selected);

    // "создать файл" in the selected group; the new node, or nonode.
    int newdocument(int selectedgroup);

    // Splitting the open document at its selection or caret; the new node, or nonode.
    int split(int selected);
    // The name of the next part of a document file (the first that does not exist).
    static QString splitpartname(const QString& path);

    // F11: into the preview and out of it; the switch follows.
    void togglepreview(int selected);
    // delprevfile: the preview files written so far are deleted.
    void delprevfile();
    // The page shown for a document in the preview, from its current text.
    QString previewhtml(int node) const;

    // Deleting selected nodes. The open document is parked first when it stays in the tree (it
    // is dropped unsaved when it goes); when it cannot be parked nothing is deleted (`done`
    // false, the message shown), nor when no node is selected. `next`: the node to select next (the
    // one before the first selected, in tree order), or nonode.
    struct Deletion {
        bool done = false;
        int next = nonode;
    };
    Deletion deletenodes(const QList<int>& selected);
    // "очистить список" and a new project, each after its question; true when done.
    bool clearlist();
    bool newproject();

    // Loading a project: the question about changed documents, then the file, read whole over
    // the open project (readprojectfile: what the file lacks stays as it was) before anything is
    // replaced. `path` empty: the open dialog asks for it. true when loaded. loadedpath: the
    // file that was read.
    bool loadproject(QString path, const ProjectProgress& progress = {},
                     QString* loadedpath = nullptr);
    // Saving: refused with a message, before anything is written, when the project does not fit
    // a file (projectfitsfile); else every document first, then the file; `done` runs with the
    // outcome. A document whose file could not be written leaves the project file unwritten (a
    // load would take it as saved); one whose changed text is no longer in its cache file is
    // named in a message and the project is saved all the same.
    void saveproject(int selected, const QString& path, const ProjectProgress& progress,
                     std::function<void(bool saved)> done);

signals:
    void saveallfinished();

private:
    void leaveeditor();
    bool loadintoeditor(int node);
    void reverttext(int node);
    void ensuremorepicture() const;

    WorkbenchProject& project_;
    DocumentEditor& editor_;
    DocumentSessionView& view_;
    platform::Messages& messages_;
    int editor_doc_node_ = nonode;
    int shown_node_ = nonode;
    bool previewshown_ = false;
    QStringList preview_files_;
    QString last_folder_newfile_ = QStringLiteral("none");
    // A plain thread, joined before its results are read: the join orders everything it did
    // before what this thread does next (a QThread ends without a join any checker can see).
    std::thread saveworker_;
};

// The "file://" link of a local path: "\" turned into "/", a "/" before a drive path, no
// percent-encoding ("/pics/a.jpg" gives "file:///pics/a.jpg", "C:\pics\a.jpg" gives
// "file:///C:/pics/a.jpg").
QString filelink(const QString& path);

// The bytes of the more-marker picture "bitmaps/more.gif".
QByteArray morepicture();

} // namespace hv::documents
