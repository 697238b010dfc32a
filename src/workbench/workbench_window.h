#pragma once
// "Обработка и импорт контента" (TForm12): the content workbench, with its document tree, the
// editor of the open document, the preview and the project commands.

#include "documents/document_session.h"
#include "documents/workbench_project.h"
#include "text/tools/find_next.h"
#include "workbench/tag_commands.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QAction;

namespace Ui {
class TForm12;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class CodeEditAdapter;
class PageView;
} // namespace hv::widgets

namespace hv::exporting {
class TForm15;
class TForm31;
} // namespace hv::exporting

namespace hv::workbench {

class DocumentTreeModel;
class TForm17;
class TForm21;
class TForm23;
class TForm38;
class TForm26;
class TForm18;
class TForm35;
class TForm53;
class WorkbenchHost;

class TForm12 : public QDialog, public documents::DocumentSessionView {
    Q_OBJECT
public:
    TForm12(documents::WorkbenchProject& project, project::SettingsStore& store,
            platform::Messages& messages, const QString& programfolder, WorkbenchHost& host,
            QWidget* parent = nullptr);
    ~TForm12() override;

    std::unique_ptr<Ui::TForm12> ui;

    documents::DocumentSession& session() { return *session_; }
    DocumentTreeModel& treemodel() { return *model_; }
    widgets::CodeEditAdapter& editor() { return *editor_; }
    QMenu& treemenu() { return *treemenu_; }
    QMenu& editormenu() { return *editormenu_; }
    // The shown window: application-modal, as the main window opens it.
    void openwindow();

    // The node the commands work on (the tree's current node), and making a node current alone
    // (the window shows it once the event loop runs, or at the next command).
    int selectednode() const;
    void selectnode(int id);
    // tw1clicknew for the selected node, with the selection put back on the open document when
    // its text could not be parked (false then).
    bool switchtoselected();
    // The tree's current node shown as a click shows it, unless the window shows it already:
    // false when the open document's text could not be parked (it stays open and selected).
    bool opencurrent();

    // The commands.
    void savefileclick();
    void saveallclick();
    void revertclick();
    void revertallclick();
    void newprojectclick();
    void loadprojectclick();
    void saveprojectclick();
    void previewclick();
    void splitclick();
    void creategroupclick();
    void createsubgroupclick();
    void renamegroupclick();
    void newfileclick();
    void expandallclick();
    void highlightoffclick();
    void clearlistclick();
    void deleteselected();
    // Before the tree's context menu opens: the first node selected if none is, items enabled.
    void preparetreemenu();

    // The bulk processing window (TForm17), made on first use and kept.
    TForm17& bulkwindow();
    // The program ends on a signal. `then` runs once a bulk run, stopped as its window went, has
    // come to its end, from the event loop (at once when no run goes on): only then are the
    // documents' states and the editor as the run left them.
    void afterbulkrun(std::function<void()> then);
    // The open document's text parked in its cache file, as before any other reader, unless a
    // bulk run goes on (it parked the text at its start, and the editor is not the user's
    // while it runs). A failure is shown, or not where nobody may be there to read it.
    void parkopendocument(documents::DocumentSession::CacheFailure failure);
    // The project picture window (TForm26), made on first use and kept; showing it, or "Данное
    // окно уже открыто!" when it is on the screen already.
    TForm26& picturewindow();
    void showpicturewindow();

    // "массовая обработка файлов": the cache folder made, the open document parked, the bulk
    // window shown modally; the other two toolbar buttons first choose its tab.
    void bulkprocessingclick(QWidget* tab = nullptr);

    // "создать файл импорта": the open document parked, the count shown, the export window
    // (made on first use and kept) shown modally.
    exporting::TForm15& importwindow();
    void importfileclick();
    // "сгенерировать html сайт": the same for the site generator.
    exporting::TForm31& sitewindow();
    void siteclick();

    // What shows in status panel 0.
    QString statustext() const;

    // ---- Filling the project ----
    // "добавить файлы используя диалог системы".
    void addfilesdialogclick();
    // The add-files window (TForm18), made on first use and kept; Ctrl+O shows it.
    TForm18& addfileswindow();
    void addfilesclick();
    // The project tags window (TForm53), made on first use and kept; "управление метками
    // проекта" parks the open document and shows it.
    TForm53& tagswindow();
    void tagswindowclick();
    // The rubric list window (TForm35), made on first use and kept; "авторубрики" adds groups.
    TForm35& rubricwindow();
    void autorubricsclick();

    // ---- The window's own settings and layout ----
    // The folders the file dialogs start in ("none" until the settings files are read); the
    // new-document dialog's folder is the session's last_folder_newfile.
    QString last_folder_openfiles = QStringLiteral("none");
    QString last_folder_addfiles = QStringLiteral("none");
    // The folder the picture-adding window remembers.
    QString last_folder_addimages = QStringLiteral("none");
    // "options12_1.ini" and "options12_2.ini": read at every show, written at every close.
    void readwindowsettings();
    void writewindowsettings();
    // The attribute panel's fields placed for its width.
    void layoutattributepanel();
    // The "<" / ">" strip: the tree hidden or shown again at its width.
    void stripclick();
    // The tree's width as the settings keep it (also while it is hidden).
    int treewidth() const;

    // ---- Tags, title and description ----
    // Every document's tags emptied, and the tags field without its change handler.
    void cleartags();
    // Ctrl+Q: the suggestion list opened, or closed when shown.
    void addtags();
    // Ctrl+W: the selected text of the title field or the editor added as a tag.
    void addtagstotags();
    // The suggestion list (ListBox1); its rows' tags, tag_occurrences and tag_uses.
    QListWidget& suggestionlist() { return *ListBox1; }
    QString suggestiontag(int row) const;
    int tag_occurrences(int row) const;
    int tag_uses(int row) const;
    // The list's rows added to the tags field, in list order.
    void addfromlist(const QList<int>& rows);
    // The list goes and the project tags window comes (the placeholder's click or Enter).
    void opentagswindowfromlist();
    // Opens the project tags window (set by whoever owns it); the placeholder entry calls it.
    std::function<void()> showtagswindow;

    // ---- Search bar ----
    FindNextState search;
    // Ctrl+F, the toolbar button "поиск (ctrl+f)", "искать" and a change of the field.
    void searchshortcut();
    void searchbuttonclick();
    void newsearch();
    // TForm12.searchmore: "искать далее".
    void searchmore();

    // ---- Highlight, whole-text commands and tag actions ----
    TForm38& highlightwindow();
    TForm21& pictureoptions();
    TForm23& linkoptions();
    void synonymizeclick();
    void removelinebreaksclick();
    void html1click();
    void N17click();
    void N25click();
    void undoclick();
    // The text before the last command that records undo.
    QString editor_undo_text;
    int image_cycle_index = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // DocumentSessionView
    void showattributes(int selected) override;
    void checkenable() override;
    void setpreviewvisible(bool visible) override;
    void showpreviewfile(const QString& path) override;
    void showpreviewhtml(const QString& html, const QString& basefolder) override;
    void showbrowsertext(const QString& text) override;
    void showtextlength(int length) override;

    void setupcommands();
    // The tree's highlight or current row moved (a click: `clicked`): the window shows it.
    void followhighlight(bool clicked);
    // What every command that reads or writes documents does first: the highlighted node shown
    // and the open document's text parked in its cache file. false: the command stops.
    bool readydocuments();
    void checkenablefields();
    void setupattributes();
    void setupediting();
    void setupfilling();
    void enableediting();
    bool editingenabled() const;
    // A command that records undo: the editor focused, its text kept for undo, the edit made.
    void recordundo();
    void tagedit(const std::function<TextEdit(const QString& text, int start, int length)>& make);
    void wholetext(const QString& text, bool keeptop);
    void placesuggestionlist(int height);
    void attributechanged(documents::AttributeField field, const QString& value);
    void showcount();
    void setstatus(const QString& text);
    void showpage(const QString& html, const QUrl& base);
    void setbusy(bool busy);

    documents::WorkbenchProject& project_;
    project::SettingsStore& store_;
    platform::Messages& messages_;
    QString programfolder_;
    WorkbenchHost& host_;
    DocumentTreeModel* model_ = nullptr;
    widgets::CodeEditAdapter* editor_ = nullptr;
    std::unique_ptr<documents::DocumentSession> session_;
    QMenu* treemenu_ = nullptr;
    QMenu* editormenu_ = nullptr;
    QLabel* statuspanel0_ = nullptr;
    QLabel* statuspanel1_ = nullptr;
    // A page waiting for the browser view, made when its panel is first shown.
    std::function<void(widgets::PageView&)> pendingpage_;
    QList<QAction*> wired_;
    TForm17* bulk_ = nullptr;
    TForm21* pictureoptions_ = nullptr;
    TForm23* linkoptions_ = nullptr;
    TForm38* highlight_ = nullptr;
    QListWidget* ListBox1 = nullptr;
    int treewidth_ = 201;
    // The document the undo copy was taken in; undo is off for any other.
    int undonode_ = documents::nonode;
    bool settingsread_ = false;
    TForm26* pictures_ = nullptr;
    TForm18* addfiles_ = nullptr;
    TForm35* rubrics_ = nullptr;
    TForm53* tags_ = nullptr;
    exporting::TForm15* import_ = nullptr;
    exporting::TForm31* site_ = nullptr;
};

} // namespace hv::workbench
