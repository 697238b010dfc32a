/*
 * Runs the workbench window: a tree of groups and documents beside an editor, attribute fields and
 * a page preview. Three states must be kept apart: selectednode() is the tree's current row,
 * editor_doc_node() the document in the editor, and shown_node() what the window shows. Commands
 * that work on documents first bring these together through opencurrent() or readydocuments() and
 * stop when that fails. The constructor builds and wires the controls, showEvent() reads the saved
 * settings on opening and done() writes them on closing. The bulk, picture, import and site
 * windows are made on first use and then kept as children of this one.
 */
#include "workbench/workbench_window.h"

#include "export/import_export_window.h"
#include "export/site_window.h"
#include "project/settings_store.h"
#include "ui_bulk_window.h"
#include "workbench/bulk_window.h"
#include "workbench/list_file_windows.h"
#include "workbench/mass_values.h"
#include "workbench/picture_window.h"
#include "workbench/project_tags_window.h"

#include "platform/messages.h"
#include "setup/template_insertions.h"
#include "text/files/file_helpers.h"
#include "text/files/text_files.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"
#include "widgets/flow_layout.h"
#include "widgets/memo_text.h"
#include "widgets/page_view.h"
#include "widgets/toolbar_keys.h"
#include "workbench/document_tree_model.h"
#include "workbench/workbench_host.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace hv::workbench {

using documents::nonode;

namespace {

// The bare window title: a new project puts it back, and a loaded one adds its path in brackets
// after it.
const QString caption = QStringLiteral("Обработка и импорт контента");
const QString projectfilter = QStringLiteral("Файлы проекта обработки и импорта контента (*.ccp)");
// The browser engine takes pages up to this size as text; a larger one is opened as its file.
constexpr qsizetype maxhtmlsize = 2 * 1024 * 1024;

} // namespace

// Builds the parts in the order they need each other: the form, the tree's model, the editor
// adapter, then the session, which takes the adapter. The setup functions come after these because
// their connections reach into the model, the adapter and the session. The window starts with an
// empty, disabled editor.
TForm12::TForm12(documents::WorkbenchProject& project, project::SettingsStore& store,
                 platform::Messages& messages, const QString& programfolder, WorkbenchHost& host,
                 QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm12>()), project_(project), store_(store),
      messages_(messages), programfolder_(programfolder), host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    model_ = new DocumentTreeModel(project_, this);
    ui->tw1->setModel(model_);
    ui->tw1->expandAll();

    ui->SynEdit1->sethtmlhighlighting(true);
    ui->SynEdit1->setlinenumbers(true);
    ui->SynEdit1->setwordwrap(true);
    editor_ = new widgets::CodeEditAdapter(*ui->SynEdit1, this);
    session_ = std::make_unique<documents::DocumentSession>(project_, *editor_, *this, messages_);

    statuspanel0_ = new QLabel(this);
    statuspanel0_->setObjectName(QStringLiteral("StatusPanel0"));
    statuspanel0_->setMinimumWidth(157);
    statuspanel1_ = new QLabel(this);
    statuspanel1_->setObjectName(QStringLiteral("StatusPanel1"));
    statuspanel1_->setFixedWidth(50);
    ui->StatusBar1->addWidget(statuspanel0_);
    ui->StatusBar1->addWidget(statuspanel1_);
    ui->StatusBar1->setSizeGripEnabled(true);

    // The tag toolbar wraps onto a second line where the editor is narrow, rather than holding
    // the tree and the editor apart.
    {
        // takeAt() hands over the layout item but not the widget in it, so deleting the item
        // leaves the button alive as a child of the toolbar. Items without a widget, such as
        // spacers, are dropped. Taking from index 0 keeps the buttons' order, and the null
        // returned by an empty layout ends the loop.
        QList<QWidget*> controls;
        while (QLayoutItem* item = ui->ToolBar2Layout->takeAt(0)) {
            if (item->widget()) controls << item->widget();
            delete item;
        }
        // A widget accepts a new layout only when it has none, so the old one must be gone before
        // FlowLayout is built on the same toolbar. The form's pointer is cleared because it would
        // otherwise point at freed memory.
        delete ui->ToolBar2Layout;
        ui->ToolBar2Layout = nullptr;
        auto* flow = new widgets::FlowLayout(ui->ToolBar2);
        flow->setContentsMargins(2, 2, 2, 2);
        flow->sethorizontalspacing(1);
        flow->setverticalspacing(1);
        for (QWidget* w : controls) flow->addWidget(w);
    }
    // The window starts in editing mode: Panel6 holds the preview and is shown by
    // setpreviewvisible().
    ui->Panel6->hide();
    ui->Panel4->hide();
    // Pane 1 of the splitter gets a stretch factor, so extra width goes to it when the window
    // grows, while pane 0 keeps its own.
    ui->Splitter1->setStretchFactor(1, 1);

    // Hints whose lines the form file cannot carry (line feed, carriage return).
    ui->split->setToolTip(QStringLiteral("Разбить файл (F9):\n\rвырезает выделенную часть статьи "
                                         "в новый файл\n\rесли выделенной части нет, то вырежет "
                                         "все, что находится после курсора"));
    ui->ToolButton13->setToolTip(QStringLiteral("Вставка тега заголовка:\n\rh1 - shift+F1\n\rh2 - "
                                                "shift+F2\n\rh3 - shift+F3\n\rh4 - shift+F4"));
    // The same boxes as the template editor's.
    ui->ComboBox1->addItems(setup::sizeboxitems());
    ui->ColorBox1->addItems(setup::colourboxnames());
    ui->Label1->setBuddy(ui->Edit2);
    ui->Label2->setBuddy(ui->Edit1);
    ui->Label4->setBuddy(ui->RichEdit3);
    ui->tw1->setAccessibleName(QStringLiteral("документы проекта"));
    ui->Edit3->setAccessibleName(QStringLiteral("поиск"));

    setupcommands();
    setupattributes();
    setupediting();
    setupfilling();
    // The page view is created later than its holder. Pages asked for before that wait in
    // pendingpage_ and are shown from here.
    connect(ui->preview_web_view_holder, &widgets::PageViewHolder::created, this,
            [this](widgets::PageView* view) {
                view->setscriptdialogsshown(false);
                view->setAccessibleName(QStringLiteral("предпросмотр документа"));
                if (pendingpage_) {
                    // The waiting page is moved out and the member set to null before it runs: a
                    // moved-from function has no defined content, and the test above relies on
                    // null meaning that nothing waits.
                    auto page = std::move(pendingpage_);
                    pendingpage_ = nullptr;
                    page(*view);
                }
            });
    connect(model_, &DocumentTreeModel::countschanged, this, &TForm12::showcount);
    // update() has several overloads; qOverload<>() picks the one without arguments, which
    // repaints the whole viewport.
    connect(model_, &DocumentTreeModel::redraw, ui->tw1->viewport(), qOverload<>(&QWidget::update));

    editor_->settext(QString());
    editor_->setenabled(false);
    checkenable();
    showcount();
}

// Defined here because destroying the pointer to the generated form needs the complete
// Ui::TForm12, which this file includes.
TForm12::~TForm12() = default;

// Hangs the form's actions on the toolbars and context menus, greys those without work and
// connects the rest. A new command needs both an entry in wired_ and a connection below.
void TForm12::setupcommands()
{
    // Actions reached by their keys alone belong to the window too.
    for (QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) addAction(a);

    // The tag toolbar's buttons show the window's actions.
    const std::pair<QToolButton*, QAction*> buttons[] = {
        {ui->ToolButton14, ui->boring},    {ui->ToolButton16, ui->italic},
        {ui->ToolButton31, ui->underline}, {ui->ToolButton40, ui->table},
        {ui->ToolButton11, ui->paragraph}, {ui->ToolButton13, ui->h1},
        {ui->ToolButton15, ui->a_href},    {ui->ToolButton32, ui->image},
        {ui->ToolButton28, ui->more},      {ui->ToolButton29, ui->nextpage},
        {ui->ToolButton12, ui->undo},      {ui->ToolButton33, ui->insertpicture},
        {ui->ToolButton34, ui->split},     {ui->ToolButton35, ui->synonymize},
    };
    for (const auto& [button, action] : buttons) {
        // The buttons show a short text of their own; the action keeps its caption as its hint.
        action->setIconText(button->text());
        // setDefaultAction() replaces the button's text with the action's icon text, so the
        // button's own text has to be in the action by now; in the other order it would be lost.
        button->setDefaultAction(action);
    }
    // These four take their short texts from here instead of from the form. Setting them on the
    // action is enough, since a button follows the changes of its default action.
    const std::pair<QAction*, const char*> shorttexts[] = {{ui->undo, "отменить"},
                                                           {ui->insertpicture, "картинка"},
                                                           {ui->split, "разбить"},
                                                           {ui->synonymize, "синонимы"}};
    for (const auto& [action, text] : shorttexts) action->setIconText(QString::fromUtf8(text));
    ui->ToolButton13->setToolTip(
        QStringLiteral("Вставка тега заголовка:\n\rh1 - shift+F1\n\rh2 - shift+F2\n\rh3 - "
                       "shift+F3\n\rh4 - shift+F4"));
    // The main toolbar shows pictures; its captions are the hints.
    const std::pair<QAction*, QStyle::StandardPixmap> icons[] = {
        {ui->ToolButton1, QStyle::SP_DialogOpenButton},
        {ui->ToolButton2, QStyle::SP_FileDialogContentsView},
        {ui->ToolButton3, QStyle::SP_FileDialogListView},
        {ui->ToolButton4, QStyle::SP_FileIcon},
        {ui->ToolButton5, QStyle::SP_DirOpenIcon},
        {ui->ToolButton6, QStyle::SP_DialogSaveButton},
        {ui->ToolButton7, QStyle::SP_DriveFDIcon},
        {ui->ToolButton8, QStyle::SP_DriveHDIcon},
        {ui->ToolButton9, QStyle::SP_BrowserReload},
        {ui->ToolButton10, QStyle::SP_DialogResetButton},
        {ui->ToolButton17, QStyle::SP_FileDialogDetailedView},
        {ui->ToolButton18, QStyle::SP_ComputerIcon},
        {ui->ToolButton19, QStyle::SP_DialogApplyButton},
        {ui->ToolButton20, QStyle::SP_DesktopIcon},
        {ui->ToolButton21, QStyle::SP_DirLinkIcon},
        {ui->ToolButton22, QStyle::SP_DirIcon},
        {ui->ToolButton23, QStyle::SP_FileDialogInfoView},
        {ui->ToolButton24, QStyle::SP_MediaPlay},
    };
    for (const auto& [action, pixmap] : icons) action->setIcon(style()->standardIcon(pixmap));
    // With MenuButtonPopup a click on the button itself still runs its default action, and the
    // arrow beside it opens the menu with the one extra item.
    const auto dropdown = [this](QToolButton* button, QAction* item) {
        auto* menu = new QMenu(button);
        menu->addAction(item);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    };
    dropdown(ui->ToolButton11, ui->N17);
    dropdown(ui->ToolButton15, ui->N19);
    dropdown(ui->ToolButton32, ui->N27);
    auto* rubrics = new QMenu(this);
    rubrics->addAction(ui->N18);
    // ToolButton3 is an action of the main toolbar in spite of its name, as are the others in the
    // icon table above, while the likes of ToolButton11 are real buttons. The menu therefore hangs
    // on the action, and the button has to be looked up through the toolbar.
    ui->ToolButton3->setMenu(rubrics);
    // Its menu shows an arrow of its own beside the button (and opens by the keyboard), not
    // only on press-and-hold.
    if (auto* button = qobject_cast<QToolButton*>(ui->ToolBar1->widgetForAction(ui->ToolButton3)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // Each bar is one stop of Tab, walked with the arrows; Down opens a button's menu.
    widgets::keyboardtoolbar(*ui->ToolBar1);
    widgets::keyboardtoolbar(*ui->ToolBar2);

    treemenu_ = new QMenu(ui->tw1);
    treemenu_->setObjectName(QStringLiteral("PopupMenu1"));
    // A null entry stands for a separator. The cast is needed because a braced list must have one
    // element type, and a bare nullptr has a type of its own. The editor's menu below is built the
    // same way.
    for (QAction* a :
         {ui->N1, ui->N2, ui->N3, ui->N4, static_cast<QAction*>(nullptr), ui->N5, ui->N6,
          static_cast<QAction*>(nullptr), ui->N7, static_cast<QAction*>(nullptr), ui->N8, ui->N9,
          static_cast<QAction*>(nullptr), ui->N10}) {
        if (a)
            treemenu_->addAction(a);
        else
            treemenu_->addSeparator();
    }
    editormenu_ = new QMenu(ui->SynEdit1);
    editormenu_->setObjectName(QStringLiteral("PopupMenu2"));
    for (QAction* a : {ui->N20, ui->N21, ui->N22, ui->N23, static_cast<QAction*>(nullptr), ui->N24,
                       ui->N25, static_cast<QAction*>(nullptr), ui->html1, ui->N32,
                       static_cast<QAction*>(nullptr), ui->N26}) {
        if (a)
            editormenu_->addAction(a);
        else
            editormenu_->addSeparator();
    }
    connect(ui->SynEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { editormenu_->popup(ui->SynEdit1->mapToGlobal(at)); });
    // A tree view reports this point in the coordinates of its viewport, so the viewport maps it
    // to the screen. The menu is prepared before it pops up, because which items are enabled
    // depends on the current row, and preparing may change that row.
    connect(ui->tw1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        preparetreemenu();
        treemenu_->popup(ui->tw1->viewport()->mapToGlobal(at));
    });

    // The commands built so far; every other control waits for the part that gives it its work.
    wired_ = {ui->ToolButton4,  ui->ToolButton5,  ui->ToolButton6,  ui->ToolButton7,
              ui->ToolButton8,  ui->ToolButton9,  ui->ToolButton10, ui->ToolButton24,
              ui->split,        ui->N1,           ui->N2,           ui->N3,
              ui->N4,           ui->N5,           ui->N6,           ui->N7,
              ui->N9,           ui->N10,          ui->ToolButton17, ui->ToolButton21,
              ui->ToolButton22, ui->ToolButton20, ui->insertpicture};
    wired_ << ui->ToolButton19 << ui->ToolButton18;
    // This search is recursive, so it also reaches actions that belong to menus. A disabled action
    // does not emit triggered, hence a command connected below but left out of wired_ would do
    // nothing.
    for (QAction* a : findChildren<QAction*>()) {
        if (!wired_.contains(a)) a->setEnabled(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ComboBox1, ui->ColorBox1})
        w->setEnabled(false);

    connect(ui->ToolButton4, &QAction::triggered, this, &TForm12::newprojectclick);
    connect(ui->ToolButton5, &QAction::triggered, this, &TForm12::loadprojectclick);
    connect(ui->ToolButton6, &QAction::triggered, this, &TForm12::saveprojectclick);
    connect(ui->ToolButton7, &QAction::triggered, this, &TForm12::savefileclick);
    connect(ui->ToolButton8, &QAction::triggered, this, &TForm12::saveallclick);
    connect(ui->ToolButton9, &QAction::triggered, this, &TForm12::revertclick);
    connect(ui->ToolButton10, &QAction::triggered, this, &TForm12::revertallclick);
    connect(ui->ToolButton17, &QAction::triggered, this, [this] { bulkprocessingclick(); });
    // The argument is worked out first, so the bulk window is built here, if need be, before
    // bulkprocessingclick() checks the open document.
    connect(ui->ToolButton21, &QAction::triggered, this,
            [this] { bulkprocessingclick(bulkwindow().ui->TabSheet11); });
    connect(ui->ToolButton22, &QAction::triggered, this,
            [this] { bulkprocessingclick(bulkwindow().ui->TabSheet7); });
    connect(ui->ToolButton19, &QAction::triggered, this, &TForm12::importfileclick);
    connect(ui->ToolButton18, &QAction::triggered, this, &TForm12::siteclick);
    connect(ui->ToolButton24, &QAction::triggered, this, &TForm12::previewclick);
    connect(ui->ToolButton20, &QAction::triggered, this, &TForm12::showpicturewindow);
    connect(ui->insertpicture, &QAction::triggered, this, &TForm12::showpicturewindow);
    connect(ui->split, &QAction::triggered, this, &TForm12::splitclick);
    connect(ui->N1, &QAction::triggered, this, &TForm12::creategroupclick);
    connect(ui->N2, &QAction::triggered, this, &TForm12::createsubgroupclick);
    connect(ui->N3, &QAction::triggered, this, &TForm12::renamegroupclick);
    connect(ui->N4, &QAction::triggered, this, &TForm12::newfileclick);
    connect(ui->N5, &QAction::triggered, this, &TForm12::savefileclick);
    connect(ui->N6, &QAction::triggered, this, &TForm12::saveallclick);
    connect(ui->N7, &QAction::triggered, this, &TForm12::expandallclick);
    connect(ui->N9, &QAction::triggered, this, &TForm12::highlightoffclick);
    connect(ui->N10, &QAction::triggered, this, &TForm12::clearlistclick);

    connect(ui->tw1, &QAbstractItemView::clicked, this, [this] { followhighlight(true); });
    connect(ui->tw1, &DocumentTreeView::highlightmoved, this, [this] { followhighlight(false); });
    connect(ui->tw1, &DocumentTreeView::deleterequested, this, &TForm12::deleteselected);
    // The question and the move below take the same two things, the selected ids and the current
    // row, so that what is allowed is what is then moved.
    ui->tw1->canmoveto = [this](int target) {
        const QList<int> ids = ui->tw1->selectedids();
        return project_.canmove(std::vector<int>(ids.begin(), ids.end()), ui->tw1->currentid(),
                                target);
    };
    // Nothing moves unless the open document's edits could be stored. The current row is kept as
    // an id, not as a model index, because its position changes with the move. The target is
    // opened so that the moved row can be seen, and selectnode() then highlights that row alone.
    ui->tw1->moveto = [this](int target) {
        if (!readydocuments()) return;
        const QList<int> ids = ui->tw1->selectedids();
        const int current = ui->tw1->currentid();
        project_.movenodes(std::vector<int>(ids.begin(), ids.end()), current, target);
        ui->tw1->expand(model_->indexof(target));
        selectnode(current);
    };

    // The editor holds the open document, whatever the tree highlights meanwhile.
    connect(editor_, &widgets::CodeEditAdapter::edited, this, [this] {
        session_->editorchanged(session_->editor_doc_node());
        showtextlength(editor_->textlength());
    });
    connect(editor_, &widgets::CodeEditAdapter::scrolled, this,
            [this](int line) { session_->editorscrolled(session_->editor_doc_node(), line); });
    // The length is given as a number while the editor is enabled; without an open document to
    // work on, the label shows its caption alone.
    connect(editor_, &widgets::CodeEditAdapter::selectionmoved, this, [this] {
        ui->Label5->setText(
            editor_->isenabled()
                ? QStringLiteral("длина выделения: %1").arg(editor_->selectionlength())
                : QStringLiteral("длина выделения:"));
    });
}

// Application-modal, yet it returns at once, since the window is shown rather than run with
// exec(). Modality is set first because Qt does not apply a change of it to a window already
// visible. The saved settings are read during showMaximized(), from showEvent().
void TForm12::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    showMaximized();
    raise();
    activateWindow();
}

// The tree's current row, which can differ both from the highlighted set and from the document in
// the editor until opencurrent() has run.
int TForm12::selectednode() const
{
    return ui->tw1->currentid();
}

// Highlights the row alone and scrolls to it. An id the model cannot find leaves the tree with
// neither a selection nor a current row, so callers need not test for it.
void TForm12::selectnode(int id)
{
    const QModelIndex index = model_->indexof(id);
    if (!index.isValid()) {
        ui->tw1->selectionModel()->clear();
        return;
    }
    ui->tw1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    ui->tw1->scrollTo(index);
}

// Asks the session to show the current row. On refusal the highlight and the fields go back to the
// document still in the editor, and a caller that gets false must stop, since selectednode() is no
// longer the row its command was meant for.
bool TForm12::switchtoselected()
{
    const int selected = selectednode();
    if (session_->tw1clicknew(selected)) return true;
    // The open document's edits could not be parked: it stays open and selected.
    const int open = session_->editor_doc_node();
    selectnode(open);
    showattributes(open);
    return false;
}

// Handles a click on the tree or a move of its highlight: first it makes sure that the current row
// is among the highlighted ones, then it has the session show that row.
void TForm12::followhighlight(bool clicked)
{
    // The current row was taken out of a highlight of several (Ctrl with a click or with the
    // space bar): the current row goes back to a highlighted one, the open document when it is
    // one of them, so that what the window shows and what the commands work on is highlighted.
    QItemSelectionModel* selection = ui->tw1->selectionModel();
    const QModelIndex current = ui->tw1->currentIndex();
    if (current.isValid() && !selection->isSelected(current) && selection->hasSelection()) {
        const QList<int> ids = ui->tw1->selectedids();
        int next = session_->editor_doc_node();
        if (!ids.contains(next)) {
            next = ids.first();
            // Picks the topmost of the highlighted rows. With ids at absolute positions 7, 3 and
            // 5, next starts at 7, moves to 3, and 5 does not replace it.
            for (int id : ids)
                if (project_.absoluteindex(id) < project_.absoluteindex(next)) next = id;
        }
        // NoUpdate moves the current row and leaves the highlight of several as the user made it.
        // From here on the current row is a highlighted one, so a nested call would skip this
        // block.
        selection->setCurrentIndex(model_->indexof(next), QItemSelectionModel::NoUpdate);
    }
    // A click on what is shown writes the open document back; a move to it does nothing.
    if (!clicked && selectednode() == session_->shown_node()) return;
    switchtoselected();
}

// Makes the window show the current row. When it already does, the session is not called and the
// editor's text is not stored; a command that needs the text stored uses readydocuments().
bool TForm12::opencurrent()
{
    if (selectednode() == session_->shown_node()) return true;
    return switchtoselected();
}

// For commands that work on the documents' stored texts, such as saving, moving, bulk runs and
// import. It shows the current row and then stores the editor's text. If the row could not be
// shown, nothing is stored and the result is false.
bool TForm12::readydocuments()
{
    return opencurrent() && session_->savecache(session_->editor_doc_node());
}

// Fills the three attribute fields from a document and enables them. A group, nonode or an id no
// longer in the project gives empty, disabled fields; contains() is asked before isgroup() so that
// a stale id is not looked up.
void TForm12::showattributes(int selected)
{
    const bool document =
        selected != nonode && project_.contains(selected) && !project_.isgroup(selected);
    const documents::DocumentAttributes a =
        document ? project_.attributes(project_.slot(selected)) : documents::DocumentAttributes{};
    // The fields are filled with their signals off, otherwise this text would be reported as the
    // user's own change. Signals come back on once the new text is in.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->RichEdit3})
        w->blockSignals(true);
    ui->Edit1->setText(a.tags);
    ui->Edit2->setText(a.title);
    widgets::setmemotext(ui->RichEdit3, a.description);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->RichEdit3}) {
        w->setEnabled(document);
        w->blockSignals(false);
    }
}

void TForm12::checkenable()
{
    checkenablefields();
    enableediting();
}

// Sets the editor, the split command, the attribute fields and the length labels to fit what is
// shown. Nothing shown, a group, or a session not yet made all count as no document, and then
// everything here is greyed.
void TForm12::checkenablefields()
{
    // For what the window shows: the fields and the editor are the open document's alone.
    const int shown = session_ ? session_->shown_node() : nonode;
    const bool document = shown != nonode && project_.contains(shown) && !project_.isgroup(shown);
    const bool preview = session_ && session_->previewshown();
    // A document can be shown without being the one in the editor, and editing is allowed when
    // both are the same and the preview is off.
    const bool open = document && session_->editor_doc_node() == shown;
    if (!document) {
        for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->RichEdit3})
            w->setEnabled(false);
        editor_->setenabled(false);
        ui->split->setEnabled(false);
        ui->Label3->setText(QStringLiteral("символов:"));
        ui->Label5->setText(QStringLiteral("длина выделения:"));
        ui->Panel4->hide();
        return;
    }
    editor_->setenabled(open && !preview);
    ui->split->setEnabled(open && !preview);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit1, ui->Edit2, ui->RichEdit3})
        w->setEnabled(open && !preview);
    // In preview the labels keep their text; setpreviewvisible() has put a dash in place of the
    // selection's length.
    if (!preview) {
        ui->Label3->setText(QStringLiteral("символов: %1").arg(editor_->textlength()));
        ui->Label5->setText(QStringLiteral("длина выделения: %1").arg(editor_->selectionlength()));
    }
}

// Swaps the preview panel with the editor and its tag toolbar. Leaving the preview also stops a
// page still loading, if a view exists by then. Panel4 is hidden on entering the preview and is
// not brought back here on leaving it.
void TForm12::setpreviewvisible(bool visible)
{
    if (!visible && ui->preview_web_view_holder->view())
        ui->preview_web_view_holder->view()->stop();
    ui->Panel6->setVisible(visible);
    ui->SynEdit1->setVisible(!visible);
    ui->ToolBar2->setVisible(!visible);
    if (visible) ui->Panel4->hide();
    if (visible) ui->Label5->setText(QStringLiteral("длина выделения: -"));
}

// The page is captured by value because it may be shown long after this call, once the view
// exists. There is one waiting place, so a later page replaces an earlier one that was not shown
// yet.
void TForm12::showpage(const QString& html, const QUrl& base)
{
    auto page = [html, base](widgets::PageView& view) { view.setHtml(html, base); };
    if (widgets::PageView* view = ui->preview_web_view_holder->view())
        page(*view);
    else
        pendingpage_ = page;
}

// The file's folder is the base address, so relative pictures and styles of the page are found
// beside it. The limit is compared with the number of UTF-16 units, not bytes: a text of 2097152
// units still goes as text, and one unit more makes the view load the file by its path.
void TForm12::showpreviewfile(const QString& path)
{
    const QString html = readtextfile(path);
    const QUrl base = QUrl::fromLocalFile(folderpart(path));
    if (html.size() <= maxhtmlsize) {
        showpage(html, base);
        return;
    }
    auto page = [path](widgets::PageView& view) { view.load(QUrl::fromLocalFile(path)); };
    if (widgets::PageView* view = ui->preview_web_view_holder->view())
        page(*view);
    else
        pendingpage_ = page;
}

// The folder must come with its trailing "/". Relative addresses are resolved from the last slash
// of the base, so with "D:/site/cache" a picture "a.png" would be looked for in "D:/site/".
void TForm12::showpreviewhtml(const QString& html, const QString& basefolder)
{
    showpage(html, QUrl::fromLocalFile(basefolder));
}

// An empty base address is passed, so relative links in this text have nothing to be resolved
// against.
void TForm12::showbrowsertext(const QString& text)
{
    showpage(text, QUrl());
}

void TForm12::showtextlength(int length)
{
    ui->Label3->setText(QStringLiteral("символов: %1").arg(length));
}

void TForm12::showcount()
{
    setstatus(QStringLiteral(" всего документов: %1").arg(project_.doc_count()));
}

void TForm12::setstatus(const QString& text)
{
    statuspanel0_->setText(text);
}

QString TForm12::statustext() const
{
    return statuspanel0_->text();
}

// Switching off enables the listed actions whatever they were before; N5 gets its proper state
// when the tree's menu is next prepared. The tree is disabled so that the open document cannot be
// changed from it during the save, while the editor is read-only and can still be scrolled.
void TForm12::setbusy(bool busy)
{
    // Saving runs in a worker; what would start it again or change the tree waits meanwhile.
    for (QAction* a :
         {ui->ToolButton4, ui->ToolButton5, ui->ToolButton6, ui->ToolButton7, ui->ToolButton8,
          ui->ToolButton9, ui->ToolButton10, ui->ToolButton24, ui->N5, ui->N6, ui->N10})
        a->setEnabled(!busy);
    ui->tw1->setEnabled(!busy);
    ui->SynEdit1->setReadOnly(busy);
}

void TForm12::savefileclick()
{
    if (!readydocuments()) return;
    session_->savefile(selectednode());
}

// The window is locked before the save starts, so that a run finishing within the call cannot
// leave it locked afterwards. When saveall() returns false, the unlocking is done here instead of
// being left to the callback.
void TForm12::saveallclick()
{
    if (!readydocuments()) return;
    setbusy(true);
    if (!session_->saveall(selectednode(), true, [this](const auto&) { setbusy(false); }))
        setbusy(false);
}

// Uses opencurrent() and not readydocuments(), so the editor's text is not stored as an extra step
// just before the revert.
void TForm12::revertclick()
{
    if (!opencurrent()) return;
    session_->revert(selectednode());
}

void TForm12::revertallclick()
{
    if (!opencurrent()) return;
    session_->revertall(selectednode());
}

// When the session answers false, the title, the tree and the count stay as they are.
void TForm12::newprojectclick()
{
    if (!session_->newproject()) return;
    setWindowTitle(caption);
    ui->tw1->scrollToTop();
    showcount();
}

void TForm12::loadprojectclick()
{
    QString path;
    // The empty path goes in, and the path of the loaded project comes back through the last
    // argument for the title. In the progress text "%1%" the first part is the placeholder, so 45
    // gives "45%".
    const bool loaded = session_->loadproject(
        QString(),
        [this](int percent) { setstatus(QStringLiteral(" загрузка проекта %1%").arg(percent)); },
        &path);
    if (loaded) {
        ui->tw1->expandAll();
        ui->tw1->selectionModel()->clear();
        ui->tw1->setCurrentIndex(QModelIndex());
        setWindowTitle(caption + QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    // Needed after a failed load too: the progress text may have taken the status panel, and the
    // count has to replace it.
    showcount();
}

// The file name is asked before the open document is stored, so a cancelled dialog changes
// nothing. The saving reports back later, and the window stays locked until then.
void TForm12::saveprojectclick()
{
    QString path = messages_.getsavefilename(QString(), QString(), projectfilter);
    if (path.isEmpty()) return;
    // The extension is added when the name itself has no dot: "draft" becomes "draft.ccp", while
    // "draft.v2" stays as typed. Looking at the name part alone keeps a dot in a folder's name
    // from counting.
    if (!filenamepart(path).contains(QLatin1Char('.'))) path += QStringLiteral(".ccp");
    if (!readydocuments()) return;
    setbusy(true);
    session_->saveproject(
        selectednode(), path,
        [this](int percent) { setstatus(QStringLiteral(" сохранение проекта %1%").arg(percent)); },
        [this](bool) {
            setbusy(false);
            showcount();
        });
}

void TForm12::previewclick()
{
    if (!opencurrent()) return;
    session_->togglepreview(selectednode());
}

void TForm12::splitclick()
{
    if (!opencurrent()) return;
    if (project_.highlight_on()) project_.resetpodsvetka();
    // checkenablefields() disables the editor for a group and in preview, so there the command
    // ends here with nothing cut.
    if (!editor_->isenabled()) return;
    if (session_->split(selectednode()) != nonode) showcount();
}

// opencurrent() runs twice: first for the row highlighted before, so that a refusal stops the
// command before a group is added, then for the new group. If the second fails, the group stays
// under its default name and the highlight is back on the open document.
void TForm12::creategroupclick()
{
    if (!opencurrent()) return;
    const int group = project_.addgroup(QStringLiteral("Новая группа"));
    selectnode(group);
    // The new group is shown as a click on it shows it (the open document parked), before its
    // name is edited in place.
    if (!opencurrent()) return;
    ui->tw1->edit(model_->indexof(group));
    checkenable();
}

void TForm12::createsubgroupclick()
{
    if (!opencurrent()) return;
    const int parent = selectednode();
    if (!project_.isgroup(parent)) return;
    const int group = project_.insertsubgroup(parent, QStringLiteral("Новая группа"));
    // The parent is opened first, since a row inside a closed one is not visible and could not be
    // edited in place.
    ui->tw1->expand(model_->indexof(parent));
    selectnode(group);
    if (!opencurrent()) return;
    ui->tw1->edit(model_->indexof(group));
    checkenable();
}

void TForm12::renamegroupclick()
{
    if (!opencurrent()) return;
    const int group = selectednode();
    if (project_.isgroup(group)) ui->tw1->edit(model_->indexof(group));
}

// Makes a document in the current group, then highlights it and puts the cursor in the editor so
// that typing goes straight into it. When the session returns nonode, no document was made and the
// tree and the count are left alone.
void TForm12::newfileclick()
{
    if (!opencurrent()) return;
    const int group = selectednode();
    const int doc = session_->newdocument(group);
    if (doc == nonode) return;
    ui->tw1->expand(model_->indexof(group));
    selectnode(doc);
    checkenable();
    ui->SynEdit1->setFocus();
    showcount();
}

void TForm12::expandallclick()
{
    ui->tw1->expandAll();
    ui->tw1->scrollToTop();
}

void TForm12::highlightoffclick()
{
    project_.resetpodsvetka();
}

void TForm12::clearlistclick()
{
    if (!session_->clearlist()) return;
    ui->tw1->scrollToTop();
    showcount();
}

// Deletes the highlighted nodes through the session, which also names the node to show next. With
// nonode as the next one the tree stays without a highlight, and checkenable() then greys the
// fields and the editor if nothing is shown.
void TForm12::deleteselected()
{
    // The open document's edits are kept unless it goes with the deleted nodes.
    const documents::DocumentSession::Deletion deletion =
        session_->deletenodes(ui->tw1->selectedids());
    if (!deletion.done) return;
    ui->tw1->selectionModel()->clear();
    if (deletion.next != nonode) {
        selectnode(deletion.next);
        session_->tw1clicknew(deletion.next);
    }
    checkenable();
    showcount();
}

void TForm12::preparetreemenu()
{
    // The menu can be opened with no current row; the first node then stands in, so that the items
    // below have something to refer to.
    if (selectednode() == nonode && project_.nodecount() > 0) selectnode(project_.nodeat(0));
    // The row the menu was opened on is shown, as a click shows it.
    opencurrent();
    // Read after opencurrent(), because a refused switch moves the highlight back to the open
    // document and the items must fit that row.
    const int selected = selectednode();
    const bool group = project_.isgroup(selected);
    ui->N2->setEnabled(group);
    ui->N3->setEnabled(group);
    ui->N4->setEnabled(group);
    // Saving one file is offered for a changed document, not for a group, and not while a save of
    // all files is still running.
    ui->N5->setEnabled(!group && project_.state(selected) == documents::ChangedState &&
                       !session_->saveallrunning());
    ui->N9->setEnabled(project_.highlight_on());
}

// Reads the settings on each showing made by the program, so a value has to reach the files in
// done() to last from one opening to the next.
void TForm12::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system's own show event (the window restored from an icon) reads nothing
    // again: the settings changed since the window was opened stay.
    if (event->spontaneous()) return;
    readwindowsettings();
    layoutattributepanel();
    // The tool windows' settings, after the window's own.
    loadmassvalues(store_, programfolder_);
}

// QDialog closes itself on Esc; accepting the key here keeps it from getting there. Esc together
// with a modifier and other keys take the usual way.
void TForm12::keyPressEvent(QKeyEvent* event)
{
    // The window of the user's work stays on a stray Esc; its tool windows close on it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm12::closeEvent(QCloseEvent* event)
{
    // Closing goes through done (the dialog's reject), which writes the settings.
    QDialog::closeEvent(event);
}

// The one place where closing the window saves its state. The settings are written before
// QDialog::done(), which hides the window. The result of opencurrent() is not used: closing goes
// on even if the switch is refused, with the highlight then back on the open document.
void TForm12::done(int result)
{
    ListBox1->hide();
    // A move of the highlight still waiting for its event is shown now: the window opens again
    // with the tree and the editor agreeing.
    opencurrent();
    writewindowsettings();
    session_->delprevfile();
    savemassvalues(store_, programfolder_);
    QDialog::done(result);
}

// Builds the bulk window on first use and hands it its ways back into this window as functions.
// They are run when called, so this window's state and the host's services are read at that
// moment.
TForm17& TForm12::bulkwindow()
{
    if (!bulk_) {
        BulkWindowLinks links;
        links.selectednode = [this] { return selectednode(); };
        links.session = session_.get();
        links.editor = editor_;
        links.showtextlength = [this](int length) { showtextlength(length); };
        // Unlike showattributes(), this leaves the fields' signals on, so whatever listens to a
        // field hears the new value.
        links.showfield = [this](documents::AttributeField field, const QString& value) {
            if (field == documents::TitleField)
                ui->Edit2->setText(value);
            else if (field == documents::TagsField)
                ui->Edit1->setText(value);
            else if (field == documents::DescriptionField)
                widgets::setmemotext(ui->RichEdit3, value);
        };
        links.synonyms = [this] { return host_.synonyms(); };
        links.showhtmtotxtsettings = [this] { host_.showhtmtotxtsettings(); };
        links.showlinkfilters = [this] { host_.showlinkfilters(); };
        links.showprojectpictures = [this] { showpicturewindow(); };
        // The tags window is reached inside the function, so building the bulk window does not
        // build it as well.
        links.showinvalidtags = [this] { tagswindow().tform33().openwindow(); };
        bulk_ = new TForm17(store_, project_, messages_, programfolder_, std::move(links), this);
    }
    return *bulk_;
}

// Runs then at once when no bulk run is going on, otherwise once after the present run has
// finished.
void TForm12::afterbulkrun(std::function<void()> then)
{
    if (!bulk_ || !bulk_->frame().running()) {
        then();
        return;
    }
    // The function has to disconnect itself, but its connection is known only after connect()
    // returns. The shared holder is captured empty and filled by the assignment. The queued
    // connection makes the function run from the event loop, after the holder is filled and the
    // code that emitted finished has returned.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(
        &bulk_->frame(), &BulkFrame::finished, this,
        [once, then = std::move(then)] {
            QObject::disconnect(*once);
            then();
        },
        Qt::QueuedConnection);
}

// Stores the editor's text, except during a bulk run, when it does nothing. The failure argument
// is passed on to the session, and the result of the storing is not reported to the caller.
void TForm12::parkopendocument(documents::DocumentSession::CacheFailure failure)
{
    if (bulk_ && bulk_->frame().running()) return;
    session_->savecache(session_->editor_doc_node(), failure);
}

TForm26& TForm12::picturewindow()
{
    if (!pictures_) {
        PictureWindowLinks links;
        links.editor = editor_;
        links.focuseditor = [this] { ui->SynEdit1->setFocus(); };
        // This and the bulk window's link to the pictures lead to each other; because both look up
        // the other window when called, either can be built first. A bulk window already open is
        // reported and left on its page.
        links.showbulkpictures = [this] {
            if (bulk_ && bulk_->isVisible()) {
                messages_.showmessage(QStringLiteral("Данное окно уже открыто!"));
                return;
            }
            bulkprocessingclick(bulkwindow().ui->TabSheet11);
        };
        links.showimagesearch = [this] { host_.showimagesearch(); };
        links.askfoldername = [this](std::function<void(bool, const QString&)> done) {
            host_.askfoldername(std::move(done));
        };
        // The address is passed, not a copy, so both windows work on the same last folder.
        links.last_folder_addimages = &last_folder_addimages;
        pictures_ =
            new TForm26(store_, project_, messages_, programfolder_, std::move(links), this);
    }
    return *pictures_;
}

void TForm12::showpicturewindow()
{
    // The picture window writes its tags into the open document, and its tools read documents.
    if (!readydocuments()) return;
    TForm26& window = picturewindow();
    if (window.isVisible()) {
        messages_.showmessage(QStringLiteral("Данное окно уже открыто!"));
        return;
    }
    window.openwindow();
}

void TForm12::bulkprocessingclick(QWidget* tab)
{
    // The bulk window may be the first to need the cache folder.
    ensurefolder(programfolder_ + QStringLiteral("cache/"));
    if (!readydocuments()) return;
    TForm17& window = bulkwindow();
    // A null tab leaves the window on the page it stands on.
    if (tab) window.ui->PageControl1->setCurrentWidget(tab);
    window.openwindow();
}

exporting::TForm15& TForm12::importwindow()
{
    if (!import_)
        import_ = new exporting::TForm15(project_, store_, messages_, programfolder_, this);
    return *import_;
}

void TForm12::importfileclick()
{
    ensurefolder(programfolder_ + QStringLiteral("cache/"));
    if (!readydocuments()) return;
    exporting::TForm15& window = importwindow();
    // The window is kept between openings while documents come and go, so it gets the present
    // count each time.
    window.showcount(project_.doc_count());
    window.openwindow();
}

exporting::TForm31& TForm12::sitewindow()
{
    if (!site_)
        site_ = new exporting::TForm31(project_, messages_, programfolder_, QString(), this);
    return *site_;
}

// Takes the same steps as importfileclick(): the cache folder exists and the open document is
// stored before the site window gets the count and opens.
void TForm12::siteclick()
{
    ensurefolder(programfolder_ + QStringLiteral("cache/"));
    if (!readydocuments()) return;
    exporting::TForm31& window = sitewindow();
    window.showcount(project_.doc_count());
    window.openwindow();
}

} // namespace hv::workbench

#include "moc_workbench_window.cpp"
