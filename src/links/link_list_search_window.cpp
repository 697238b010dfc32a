/*
 * Searches the list view registered for the current mode and selects the line it finds. Both
 * buttons end in search, which gathers the view's rows as texts, lets findnextlistitem pick one
 * and moves the selection there; they differ only in the starting position. That position goes
 * back to 0 whenever the search text changes or the window is shown, so a new search does not
 * begin in the middle of the list.
 */
#include "links/link_list_search_window.h"

#include "platform/messages.h"
#include "project/settings_list.h"
#include "text/tools/list_search.h"
#include "ui_link_list_search_window.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace hv::links {

TForm86::TForm86(platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm86>()), messages_(messages)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(false);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm86::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm86::Button2Click);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm86::Button1Click);
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->Edit1->setToolTip(text);
        list_search_position = 0;
    });
}

TForm86::~TForm86() = default;

void TForm86::settarget(int mode, QAbstractItemView* view)
{
    // Registering a mode again replaces its view. The map holds a QPointer, which turns null once
    // the view is destroyed, so search finds no dangling pointer here.
    targets_[mode] = view;
}

void TForm86::showEvent(QShowEvent* event)
{
    list_search_position = 0;
    QDialog::showEvent(event);
}

void TForm86::Button1Click()
{
    search(0);
}

void TForm86::Button2Click()
{
    search(list_search_position);
}

void TForm86::search(int start)
{
    const auto target = targets_.find(list_search_mode);
    QAbstractItemView* view = target == targets_.end() ? nullptr : target->second.data();
    // A mode without a registered view, or a view that has no model yet, ends the search without a
    // message.
    if (!view || !view->model()) return;
    QAbstractItemModel* model = view->model();
    QStringList items;
    // A SettingsList hands over its items directly; other models are read row by row from column
    // 0. Either way, item i must belong to row i, because the hit is used as a row number below.
    if (auto* list = qobject_cast<project::SettingsList*>(model)) {
        items = list->items();
    } else {
        items.reserve(model->rowCount());
        for (int row = 0; row < model->rowCount(); ++row)
            items << model->index(row, 0).data().toString();
    }
    const QString text = ui->Edit1->text();
    const ListSearchResult found =
        findnextlistitem(text, items, ui->RadioButton1->isChecked(), start, messages_);
    if (found.hit >= 0) {
        const QModelIndex hit = model->index(found.hit, 0);
        // ClearAndSelect drops the earlier selection, so the hit is the one selected line.
        view->selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(hit, QAbstractItemView::PositionAtTop);
        return;
    }
    if (!found.done) {
        // Only the copy for the message has its spaces changed: "a b" is shown as "a_b", while the
        // search used the text as typed.
        QString shown = text;
        shown.replace(u' ', u'_');
        messages_.showmessage(QStringLiteral("По запросу ") + shown +
                              QStringLiteral(" Ничего не найдено!"));
    }
}

} // namespace hv::links

#include "moc_link_list_search_window.cpp"
