// The main window's link list: its keys, pop-up menu, undo, copy and item count; the links tab
// with the link run and its windows.

#include "app/main_window.h"

#include "app/function_windows.h"
#include "app/interface_localisation.h"
#include "app/main_window_internal.h"
#include "app/report_window.h"
#include "app/session.h"
#include "links/collected_links_window.h"
#include "links/link_pages.h"
#include "links/link_preview_window.h"
#include "platform/messages.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/boundaries_tab.h"
#include "ui_links_tab.h"
#include "ui_main_window.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv::app {

// The entries come from the settings store, not from the view, and are returned by value: changing
// the result leaves the list as it was until something hands it back with setitems, as deletelink
// does.
QStringList TForm1::linkentries() const
{
    return session_.store().list(u"TForm1.ListBox1")->items();
}

int TForm1::currentlink() const
{
    // Gives the row of the current entry, or -1 when there is none; deletelink ignores -1, so the
    // result can be passed straight to it.
    const QModelIndex current = ui->ListBox1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TForm1::setcurrentlink(int index)
{
    ui->ListBox1->setCurrentIndex(ui->ListBox1->model()->index(index, 0));
}

QStringList TForm1::linklistentries() const
{
    return session_.store().list(project::keys::link_list)->items();
}

void TForm1::addlinks(const QStringList& links)
{
    project::SettingsList* list = store().list(project::keys::link_list);
    // setitems takes the whole list, so the old entries are read and put in front. Duplicates are
    // kept: 2 links added to 3 entries become rows 3 and 4, even if they repeat earlier ones.
    list->setitems(list->items() + links);
    showitemcount();
}

void TForm1::showitemcount()
{
    setstatuspanel0(itemcounttext +
                    QString::number(store().list(project::keys::link_list)->count()));
}

bool TForm1::haslinks() const
{
    // The model is tested first because the view may not have one yet, and rowCount would then be
    // called through a null pointer.
    return ui->ListBox1->model() && ui->ListBox1->model()->rowCount() > 0;
}

bool TForm1::haslinkselected() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    // Current and selected are separate states in Qt: Ctrl+click can deselect a row that stays
    // current. Both are required here.
    return current.isValid() && ui->ListBox1->selectionModel()->isSelected(current);
}

void TForm1::focuslinklist()
{
    ui->ListBox1->setFocus();
}

void TForm1::setlinklistenabled(bool enabled)
{
    ui->ListBox1->setEnabled(enabled);
}

void TForm1::deletelink(int index)
{
    project::SettingsList* list = store().list(u"TForm1.ListBox1");
    QStringList items = list->items();
    // Valid rows run from 0 to size - 1: with 3 entries, -1 and 3 both return here, before the
    // stored list or the shown count is touched.
    if (index < 0 || index >= items.size()) return;
    items.removeAt(index);
    list->setitems(items);
    showitemcount();
}

// Makes the selection follow the current entry. With rows 1, 2 and 5 selected and 5 current, only
// 5 stays selected; with no current entry nothing does.
void TForm1::updateselected()
{
    QItemSelectionModel* selection = ui->ListBox1->selectionModel();
    const QModelIndex current = ui->ListBox1->currentIndex();
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

void TForm1::setuplinklistcommands()
{
    QListView* list = ui->ListBox1;
    auto* f7 = new QAction(this);
    f7->setObjectName(QStringLiteral("Action5"));
    f7->setShortcut(QKeySequence(Qt::Key_F7));
    connect(f7, &QAction::triggered, this, &TForm1::Action5Execute);
    // An action's shortcut works only once the action belongs to a widget. Added to the window, F7
    // clears the list from whichever field has the focus.
    addAction(f7);
    auto* all = new QAction(this);
    all->setObjectName(QStringLiteral("Action6"));
    connect(all, &QAction::triggered, this, &TForm1::Action6Execute);
    addAction(all);
    // Ctrl+C belongs to the list alone: the fields keep their own copy.
    auto* copy = new QAction(list);
    copy->setObjectName(QStringLiteral("Action7"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TForm1::Action7Execute);
    list->addAction(copy);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* copyitem = menu->addAction(QStringLiteral("скопировать выделенное в буфер"));
    copyitem->setObjectName(QStringLiteral("N59"));
    // The menu is opened from the list itself, so the copy needs no focus test.
    connect(copyitem, &QAction::triggered, this, &TForm1::copyselectedlinks);
    QAction* undo = menu->addAction(QStringLiteral("отменить последнее действие"));
    undo->setObjectName(QStringLiteral("UndoLinkList1"));
    connect(undo, &QAction::triggered, this, &TForm1::undolinklist);
    menu->addSeparator();
    setup::addsettermenuitems(*menu);
    // The undo item's state is worked out at each opening of the menu. An empty undo text means
    // that there is nothing to bring back.
    connect(menu, &QMenu::aboutToShow, this, [this, undo] {
        undo->setEnabled(!store().text(project::keys::link_list_undo_text).isEmpty());
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area such as QListView reports the position in its viewport's coordinates, so the
    // viewport does the mapping; mapping from the list itself would shift the menu by the frame.
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}

void TForm1::Action5Execute()
{
    project::SettingsList* list = store().list(project::keys::link_list);
    // The copy has to be taken before clear(). There is one undo level: each clearing overwrites
    // the copy left by the one before.
    store().settext(project::keys::link_list_undo_text, list->text());
    list->clear();
    showitemcount();
}

void TForm1::Action6Execute()
{
    // The action belongs to the whole window, so it can fire while another control has the focus;
    // the list's selection is then left alone.
    if (ui->ListBox1->hasFocus()) ui->ListBox1->selectAll();
}

void TForm1::Action7Execute()
{
    if (ui->ListBox1->hasFocus()) copyselectedlinks();
}

void TForm1::copyselectedlinks()
{
    QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    // Without a selection the clipboard keeps what it already holds instead of being emptied.
    if (selected.isEmpty()) return;
    // selectedIndexes promises no order. Sorting by row gives list order: rows 4, 1 and 2 are
    // copied as 1, 2, 4, with a line break between them and none after the last.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& i : selected) lines << i.data().toString();
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

// Replaces the whole list with the saved text, so entries added since the copy was taken are
// dropped. The text is read before it is emptied, and emptying it disables the menu item at its
// next opening. An empty copy is not tested for here; the menu's disabled item keeps that case
// away.
void TForm1::undolinklist()
{
    store()
        .list(project::keys::link_list)
        ->settext(store().text(project::keys::link_list_undo_text));
    store().settext(project::keys::link_list_undo_text, QString());
    showitemcount();
}

// ---- The links tab ----

void TForm1::setuplinkstab()
{
    // Page 1 in one layout: group " Общее " with the link boundary's row at its top, and the
    // scanner and search-engine buttons beside it.
    auto* tab = new QWidget(ui->TabSheet2);
    // This object only holds pointers and ends with the function. The widgets live on as children
    // of the tab, which is why the lambdas below capture the field pointers and not the form.
    Ui::LinksTab form;
    form.setupUi(tab);
    form.LinkBoundaryPlace->addWidget(new setup::LinkBoundaryBox(tab));
    form.ToolsColumn->addWidget(ui->Button25);
    form.ToolsColumn->addWidget(ui->Button18);
    form.ToolsColumn->addStretch();
    auto* page = new QVBoxLayout(ui->TabSheet2);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(tab);
    new widgets::SettingsBinder(store(), tab, QStringLiteral("TForm1"));

    // The output field's hint repeats its text; the field and the pause never stay empty.
    QLineEdit* output = form.Edit10;
    // textChanged reports only later changes, so the text already in the field is copied by hand
    // once.
    output->setToolTip(output->text());
    connect(output, &QLineEdit::textChanged, output, &QWidget::setToolTip);
    // editingFinished comes on Enter or loss of focus, not at each key, so the user can empty the
    // field and type a new path without the default jumping in.
    connect(output, &QLineEdit::editingFinished, this, [this, output] {
        if (output->text().isEmpty())
            store().settext(project::keys::link_output_path, links::default_link_output);
    });
    QLineEdit* pause = form.Edit18;
    connect(pause, &QLineEdit::editingFinished, this, [this, pause] {
        if (pause->text().isEmpty())
            store().settext(project::keys::link_request_pause, QStringLiteral("0"));
    });
    connect(form.Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(form.Button14, &QPushButton::clicked, this, &TForm1::ToolButton31Click);

    linkharvest_ = std::make_unique<links::LinkHarvestRun>(links::LinkToolsContext{
        store(),
        session_.messages(),
        {&session_.requestsettings(), &session_.useragents(), &session_.proxies()},
        session_.programfolder(),
        *this});
    // Ownership stays with linkharvest_; only a bare pointer is passed on, so the run must live as
    // long as that pointer is in use.
    setlinkrun(linkharvest_.get());
    // The auto-project keeps the entries whose links are not written yet.
    session_.setlinkrunheld(this,
                            [this] { return linkrun_ ? linkrun_->heldentries() : QStringList(); });
}

void TForm1::Button6Click()
{
    QString field = store().text(project::keys::link_output_path);
    if (field.isEmpty()) field = links::default_link_output;
    const QString folder =
        links::linkoutputfolder(links::linktoolpath(field, session_.programfolder()));
    const QString chosen =
        session_.messages().getsavefilename(QString(), folder, QStringLiteral("txt (*.txt)"));
    // An empty answer from the dialog leaves the stored path unchanged.
    if (!chosen.isEmpty()) store().settext(project::keys::link_output_path, chosen);
}

void TForm1::showrunpanel(bool shown)
{
    ui->Panel3->setVisible(shown);
}

void TForm1::setrunlabel(const QString& text)
{
    ui->Label6->setText(text);
}

void TForm1::setrunprogress(int value, int maximum)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: going from a
    // maximum of 10 to 50 of 200, the 50 would be lost if set first. A maximum of 0 shows the
    // moving busy bar.
    ui->ProgressBar1->setMaximum(maximum);
    ui->ProgressBar1->setValue(value);
}

void TForm1::setstartenabled(bool enabled)
{
    ui->ToolButton2->setEnabled(enabled);
    // A link run that ends gives the start button back, and one that starts has its own pause:
    // the last pause's timer has nothing left to do either way.
    Timer3.stop();
}

void TForm1::setpauseenabled(bool enabled)
{
    ui->ToolButton5->setEnabled(enabled);
}

bool TForm1::startenabled() const
{
    // The button itself is the record of the state that setstartenabled sets. Qt also reports it
    // as disabled while a parent widget is disabled.
    return ui->ToolButton2->isEnabled();
}

bool TForm1::websnew()
{
    return session_.engine().websnew(engine::RunStart{});
}

bool TForm1::scheduleractive() const
{
    return session_.scheduleractive();
}

void TForm1::loadnextproject()
{
    emit session_.loadnextproject();
}

QStringList TForm1::selectedlinks() const
{
    QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    // Sorted by row as in copyselectedlinks, since the selection model gives no order. No
    // selection gives an empty list.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList entries;
    for (const QModelIndex& i : selected) entries << i.data().toString();
    return entries;
}

void TForm1::clearrunreport()
{
    report_->clearrunreport();
}

void TForm1::processwindowevents()
{
    // Pending clicks, timers and repaints are handled inside this call, so other handlers of the
    // window may change its state before it returns. Callers should read again whatever they rely
    // on.
    QCoreApplication::processEvents();
}

void TForm1::localiseform(int form)
{
    const InterfaceLocalisation& table = functionwindows_->localisation();
    // With no entries in the table the window keeps the texts it has.
    if (table.hasentries()) table.localiseform(form);
}

links::TForm85& TForm1::tform85()
{
    // Made at the first call and reused after that, so what was set in the window lasts from one
    // call to the next.
    if (!tform85_) tform85_ = new links::TForm85(this);
    return *tform85_;
}

links::TForm75& TForm1::tform75()
{
    if (!tform75_) tform75_ = new links::TForm75(session_.messages(), this);
    return *tform75_;
}

void TForm1::showcollectedlinks(const QString& text)
{
    links::TForm85& window = tform85();
    // The text goes in before the window opens, so the links of an earlier call are not shown.
    window.settext(text);
    window.openmodal();
}

void TForm1::setpreviewtext(const QString& text)
{
    // tform75() makes the window if needed but does not show it, so text, status and caption can
    // be set in any order before showpreview.
    tform75().settext(text);
}

void TForm1::setpreviewstatus(const QString& text)
{
    tform75().setstatus(text);
}

void TForm1::setpreviewcaption(const QString& caption)
{
    tform75().setWindowTitle(caption);
}

void TForm1::showpreview()
{
    links::TForm75& window = tform75();
    window.show();
    // show() does nothing for a window that is already visible; raise() brings it in front of the
    // others.
    window.raise();
}

} // namespace hv::app
