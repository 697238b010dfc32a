// The main window's link list: its keys, pop-up menu, undo, copy and item count.

#include "app/main_window.h"

#include "app/main_window_internal.h"
#include "app/session.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/boundaries_tab.h"
#include "ui_main_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>

#include <algorithm>

namespace hv::app {

QStringList TForm1::linkentries() const
{
    return session_.store().list(u"TForm1.ListBox1")->items();
}

int TForm1::currentlink() const
{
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
    return ui->ListBox1->model() && ui->ListBox1->model()->rowCount() > 0;
}

bool TForm1::haslinkselected() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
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
    if (index < 0 || index >= items.size()) return;
    items.removeAt(index);
    list->setitems(items);
    showitemcount();
}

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
    connect(menu, &QMenu::aboutToShow, this, [this, undo] {
        undo->setEnabled(!store().text(project::keys::link_list_undo_text).isEmpty());
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}

void TForm1::Action5Execute()
{
    project::SettingsList* list = store().list(project::keys::link_list);
    store().settext(project::keys::link_list_undo_text, list->text());
    list->clear();
    showitemcount();
}

void TForm1::Action6Execute()
{
    if (ui->ListBox1->hasFocus()) ui->ListBox1->selectAll();
}

void TForm1::Action7Execute()
{
    if (ui->ListBox1->hasFocus()) copyselectedlinks();
}

void TForm1::copyselectedlinks()
{
    QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& i : selected) lines << i.data().toString();
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TForm1::undolinklist()
{
    store()
        .list(project::keys::link_list)
        ->settext(store().text(project::keys::link_list_undo_text));
    store().settext(project::keys::link_list_undo_text, QString());
    showitemcount();
}

} // namespace hv::app
