/*
 * Shows the bulk dialog: a tree copied from the project on one side, the operation buttons with
 * their inputs on the other. A click on an operation button collects the ids of the selected
 * documents and passes them to BulkOperations, which runs the work through the frame. The window
 * is also the view given to that frame, which locks the controls and shows progress through it.
 * The tree is a snapshot: changes in the project appear only when the window is shown again or the
 * tree is copied anew. Each copy empties the selection, so the code copies first, then expands,
 * then selects.
 */
#include "workbench/bulk_window.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "ui_bulk_window.h"
#include "widgets/folder_tree.h"
#include "widgets/settings_binder.h"
#include "widgets/window_work.h"
#include "workbench/operations.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWheelEvent>

namespace hv::workbench {

using namespace documents;

namespace {

// Each tree item carries its project node's id under this role and a group mark under the next
// one. Everything that turns a selection back into documents relies on the two.
constexpr int noderole = Qt::UserRole + 1;
constexpr int grouprole = Qt::UserRole + 2;

// The node-state pictures: a folder for groups, a page for documents, changed ones marked red
// and saved ones green.
QIcon stateicon(int state)
{
    // Each picture is drawn on first use and kept for the rest of the program, so filling a large
    // tree does not paint one per node.
    static QIcon icons[4];
    // Keeps an unexpected state from indexing outside the four icons.
    if (state < 0 || state > 3) state = 1;
    if (!icons[state].isNull()) return icons[state];
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (state == GroupState) {
        g.setBrush(QColor(0xE8, 0xB8, 0x4A));
        g.setPen(QColor(0x9A, 0x72, 0x1C));
        g.drawRect(1, 4, 13, 10);
        g.drawRect(1, 2, 6, 3);
    } else {
        g.setBrush(Qt::white);
        g.setPen(QColor(0x55, 0x55, 0x55));
        g.drawRect(3, 1, 10, 14);
        if (state != UnchangedState) {
            g.setBrush(state == ChangedState ? QColor(0xD0, 0x30, 0x30) : QColor(0x30, 0xA0, 0x40));
            g.setPen(Qt::NoPen);
            g.drawEllipse(QPointF(11, 11), 3.5, 3.5);
        }
    }
    // The painter must let go of the pixmap before it is copied into the icon.
    g.end();
    icons[state] = QIcon(p);
    return icons[state];
}

// The operation buttons by object name, and the inputs the run leaves available.
const char* const operationbuttons[] = {
    "Button1",  "Button2",  "Button12", "Button14", "Button13", "Button29", "Button4",
    "Button3",  "Button9",  "Button18", "Button19", "Button20", "Button21", "Button37",
    "Button38", "Button5",  "Button25", "Button33", "Button22", "Button23", "Button6",
    "Button7",  "Button8",  "Button16", "Button30", "Button31", "Button32", "Button11",
    "Button35", "Button36", "Button15", "Button26", "Button27"};
const char* const keptavailable[] = {"Memo3",        "Edit14",       "Edit15",       "RadioButton4",
                                     "RadioButton5", "RadioButton6", "RadioButton7", "Image1",
                                     "Edit35",       "button998"};

// Text that is empty, has letters in it ("12a") or does not fit an int fails; a negative number
// such as "-5" passes.
bool iswholenumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

} // namespace

// The order of construction matters. The form's widgets must exist before anything is attached to
// them, and the frame before the operations, which keep a reference to it. The wheel filter comes
// last, so that it reaches every widget created here.
TForm17::TForm17(project::SettingsStore& store, WorkbenchProject& project,
                 platform::Messages& messages, const QString& programfolder, BulkWindowLinks links,
                 QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm17>()), store_(store), project_(project),
      messages_(messages), links_(std::move(links))
{
    ui->setupUi(this);
    new widgets::SettingsBinder(store_, this, QStringLiteral("TForm17"));
    ui->PageControl1->setCurrentWidget(ui->TabSheet5);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({260, 720});

    panel0_ = new QLabel(this);
    panel0_->setMinimumWidth(107);
    panel1_ = new QLabel(this);
    panel1_->setMinimumWidth(50);
    ui->StatusBar1->addWidget(panel0_);
    ui->StatusBar1->addWidget(panel1_, 1);
    ui->StatusBar1->setSizeGripEnabled(false);

    BulkView& view = *this;
    frame_ = std::make_unique<BulkFrame>(
        project_, messages_, view,
        BulkWorkbench{links_.selectednode, links_.session, links_.editor});
    // The folder tree does not exist yet at this point. The closure reads stwx_ only when a run
    // asks for the folder, and by then the constructor has finished.
    operations_ = std::make_unique<BulkOperations>(
        BulkEnvironment{store_, project_, messages_, *frame_, programfolder, links_.synonyms,
                        [this] { return stwx_->currentpath(); }});

    // The tree: its own view of the project, copied when the window is shown.
    model_ = new QStandardItemModel(this);
    ui->tw2->setModel(model_);
    model_->setHorizontalHeaderLabels({QStringLiteral("рубрики и документы")});
    ui->tw2->setHeaderHidden(true);
    ui->tw2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->tw2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Gives the selection its active colours also while the tree has no focus. Otherwise the
    // marked documents would fade as soon as the user clicks into a field or on a button.
    QPalette p = ui->tw2->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    ui->tw2->setPalette(p);
    ui->tw2->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    QAction* n1 = menu->addAction(QStringLiteral("выделить все элементы"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, [this] {
        copytree();
        ui->tw2->expandAll();
        selectdocuments();
    });
    connect(ui->tw2, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(ui->tw2->viewport()->mapToGlobal(at)); });
    // Opening or closing a branch drops the selection, so hidden rows cannot stay selected
    // unnoticed. Code that expands the tree therefore has to select afterwards.
    connect(ui->tw2, &QTreeView::expanded, this, [this] { ui->tw2->clearSelection(); });
    connect(ui->tw2, &QTreeView::collapsed, this, [this] { ui->tw2->clearSelection(); });

    connect(ui->ToolButton1, &QToolButton::clicked, this, &TForm17::selectall);
    connect(ui->ToolButton3, &QToolButton::clicked, this, &TForm17::expandall);
    connect(ui->ToolButton4, &QToolButton::clicked, this, &TForm17::collapseall);
    connect(ui->ToolButton5, &QToolButton::clicked, ui->tw2, &QTreeView::scrollToTop);
    connect(ui->ToolButton6, &QToolButton::clicked, ui->tw2, &QTreeView::scrollToBottom);
    connect(ui->ToolButton9, &QToolButton::clicked, this, [this] { frame_->requeststop(); });
    // There is nothing to stop yet; setrunning switches the button on for the length of a run.
    ui->ToolButton9->setEnabled(false);

    // The folder tree of the picture copy.
    stwx_ = new widgets::FolderTree(this);
    stwx_->setprogramfolder(programfolder);
    stwx_->setObjectName(QStringLiteral("stwx"));
    stwx_->setAccessibleName(QStringLiteral("папки"));
    stwx_->setMinimumHeight(160);
    ui->row_182->addWidget(stwx_);

    // Long values can be read in full in the hint.
    for (QLineEdit* e : {ui->Edit1, ui->Edit21, ui->Edit22}) {
        // The signal below comes only with a change, so the text already in the field has to be
        // set as the hint once by hand.
        e->setToolTip(e->text());
        connect(e, &QLineEdit::textChanged, e, &QLineEdit::setToolTip);
    }
    // Checked when editing ends, not at each keystroke, so the field may be empty for a moment
    // while a new number is typed.
    connect(ui->Edit6, &QLineEdit::editingFinished, this, [this] {
        if (!iswholenumber(ui->Edit6->text()))
            store_.settext(u"TForm17.Edit6", QStringLiteral("387"));
    });

    auto* fclose = new QAction(this);
    fclose->setObjectName(QStringLiteral("FClose"));
    fclose->setShortcut(Qt::Key_Escape);
    // Escape goes through close, the same way as the title bar, so the handling of a closed window
    // applies to it too.
    connect(fclose, &QAction::triggered, this, &QDialog::close);
    addAction(fclose);

    // Openers.
    const auto opener = [](QAbstractButton* b, const std::function<void()>& open) {
        b->setEnabled(bool(open));
        if (open) QObject::connect(b, &QAbstractButton::clicked, b, [open] { open(); });
    };
    opener(ui->Button17, links_.showhtmtotxtsettings);
    opener(ui->Image1, links_.showlinkfilters);
    opener(ui->Button10, links_.showinvalidtags);
    opener(ui->Button28, links_.showprojectpictures);
    connect(ui->Button24, &QPushButton::clicked, this, [this] {
        const QString file = messages_.getopenfilename(QString(), QString(), QString());
        // An empty name means that the dialog was cancelled; the earlier path is kept then.
        if (!file.isEmpty()) store_.settext(u"TForm17.Edit17", file);
    });
    connectoperations();

    // Closing the window (Esc, the title bar, the program's close-down) stops a run as the stop
    // button does.
    widgets::stopwhenclosed(*this, [this] {
        if (frame_->running()) frame_->stopunseen();
    });

    // The mouse wheel over the window scrolls the fields' tab while it is active.
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) w->installEventFilter(this);
}

// Defined here because deleting the form through its unique_ptr needs the complete type, which
// ui_bulk_window.h supplies.
TForm17::~TForm17() = default;

// Looks the buttons up by object name, so renaming one in the form breaks its link without a
// compile error: a name that is not found is skipped.
void TForm17::connectoperations()
{
    for (const char* name : operationbuttons) {
        auto* b = findChild<QPushButton*>(QLatin1String(name));
        if (!b) continue;
        const QString button = QLatin1String(name);
        // The selection is read at the moment of the click, so it is the current one and not the
        // one at connection time.
        connect(b, &QPushButton::clicked, this,
                [this, button] { operations_->run(button, selectedids()); });
    }
    connect(ui->button998, &QPushButton::clicked, this,
            [this] { operations_->addpartnerid(ui->Edit35->text()); });
}

void TForm17::openwindow()
{
    // Has to be set before show, as Qt does not apply a changed modality to a visible window.
    // Showing then fills the tree through showEvent.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TForm17::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system's own show event (as the window is mapped, or restored from an icon)
    // must not throw away the user's selection.
    if (event->spontaneous()) return;
    // FormShow: a fresh copy of the workbench's tree with every document selected.
    operations_->bulk_title_value.clear();
    copytree();
    if (!frame_->running()) frame_->requeststop();
    ui->tw2->expandAll();
    selectdocuments();
}

// Rebuilds the tree from the project's nodes in their stored order. Clearing the model deletes the
// old items together with the selection and the open branches, so callers expand and select again
// afterwards.
void TForm17::copytree()
{
    model_->clear();
    // The hidden header's name, which a screen reader reads (the clear took it).
    model_->setHorizontalHeaderLabels({QStringLiteral("рубрики и документы")});
    std::vector<QStandardItem*> items(size_t(project_.nodecount()), nullptr);
    QHash<int, QStandardItem*> byid;
    for (int i = 0; i < project_.nodecount(); ++i) {
        const int id = project_.nodeat(i);
        const WorkbenchProject::NodeData d = project_.nodedata(id);
        auto* item = new QStandardItem(stateicon(d.state), d.text);
        item->setData(id, noderole);
        item->setData(d.state == GroupState, grouprole);
        item->setEditable(false);
        // A group is never part of the selection, however the user selects: a click, Shift
        // and the arrows, Ctrl+Space, Ctrl+A.
        if (d.state == GroupState) item->setSelectable(false);
        byid.insert(id, item);
        // Finds only parents that were already added, so this relies on the project listing a
        // parent before its children. A node whose parent is not found goes to the top level.
        QStandardItem* parent = byid.value(project_.parent(id));
        if (parent)
            parent->appendRow(item);
        else
            model_->appendRow(item);
    }
}

// Gives 0 for an index that carries no id.
int TForm17::nodeid(const QModelIndex& index) const
{
    return index.data(noderole).toInt();
}

// The order is that of the selection model, which Qt does not promise to be the order on screen.
// The group test holds even if a group should get into the selection by some other way.
QList<int> TForm17::selectedids() const
{
    QList<int> ids;
    const QModelIndexList rows = ui->tw2->selectionModel()->selectedIndexes();
    for (const QModelIndex& i : rows)
        if (!i.data(grouprole).toBool()) ids << nodeid(i);
    return ids;
}

// Selects every document at any depth. Groups are walked through but not marked.
void TForm17::selectdocuments()
{
    QItemSelection selection;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model_->rowCount(parent); ++r) {
            const QModelIndex i = model_->index(r, 0, parent);
            if (!i.data(grouprole).toBool()) selection.select(i, i);
            walk(i);
        }
    };
    walk(QModelIndex());
    ui->tw2->setUpdatesEnabled(false);
    // The whole selection is applied in one step, replacing the old one, so listeners hear of one
    // change and not of one per document. Painting is held back around it for the same reason.
    ui->tw2->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    ui->tw2->setUpdatesEnabled(true);
    ui->tw2->scrollToTop();
}

// Copies the tree first, so it also brings in documents that were added to the project since the
// window was shown.
void TForm17::selectall()
{
    copytree();
    ui->tw2->expandAll();
    selectdocuments();
}

// Leaves nothing selected, unlike selectall; the user has to choose documents again before running
// an operation.
void TForm17::expandall()
{
    ui->tw2->expandAll();
    ui->tw2->scrollToTop();
    ui->tw2->clearSelection();
}

void TForm17::collapseall()
{
    ui->tw2->collapseAll();
    ui->tw2->scrollToTop();
    ui->tw2->clearSelection();
}

// Scrolls the fields' tab wherever the pointer is in the window. Returning true consumes the
// event, so a field under the pointer does not change its value by the same turn.
bool TForm17::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && ui->PageControl1->currentWidget() == ui->TabSheet5) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel notch is 120 units. A delta of -240 gives -2 and moves the bar down by 24; a
        // fine movement of 60 gives 0 and goes on to the normal handling.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0) {
            QScrollBar* bar = ui->ScrollBox1->verticalScrollBar();
            bar->setValue(bar->value() - notches * 12);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Lists the single controls on all tabs that a run locks. Containers are left out on purpose of
// the type test: disabling one would also disable the children named in keptavailable, which must
// stay usable.
QList<QWidget*> TForm17::operationcontrols() const
{
    QList<QWidget*> out;
    QSet<QString> kept;
    for (const char* k : keptavailable) kept.insert(QLatin1String(k));
    for (int t = 0; t < ui->PageControl1->count(); ++t) {
        for (QWidget* w : ui->PageControl1->widget(t)->findChildren<QWidget*>()) {
            if (kept.contains(w->objectName())) continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                qobject_cast<QLabel*>(w) || w == stwx_)
                out << w;
        }
    }
    return out;
}

// Locks the window for a run and opens it again afterwards. The stop button goes the opposite way,
// so it can be used exactly while the rest is locked.
void TForm17::setrunning(bool running)
{
    for (QWidget* w :
         {static_cast<QWidget*>(ui->ToolButton1), static_cast<QWidget*>(ui->ToolButton3),
          static_cast<QWidget*>(ui->ToolButton4), static_cast<QWidget*>(ui->ToolButton5),
          static_cast<QWidget*>(ui->ToolButton6), static_cast<QWidget*>(ui->tw2)})
        w->setEnabled(!running);
    for (QWidget* w : operationcontrols()) w->setEnabled(!running);
    if (!running) {
        // The group boxes are not among the types that operationcontrols picks, so they are
        // switched on separately.
        ui->GroupBox1->setEnabled(true);
        ui->GroupBox2->setEnabled(true);
        ui->GroupBox3->setEnabled(true);
        // Openers without a window to open stay unavailable.
        ui->Button17->setEnabled(bool(links_.showhtmtotxtsettings));
        ui->Button10->setEnabled(bool(links_.showinvalidtags));
        ui->Button28->setEnabled(bool(links_.showprojectpictures));
    }
    ui->ToolButton9->setEnabled(running);
}

void TForm17::showprogress(const QString& text)
{
    panel0_->setText(text);
}

// Takes the second panel, beside the overall progress in the first. An empty text clears it, which
// is how a finished document removes its step count.
void TForm17::showstepprogress(const QString& text)
{
    panel1_->setText(text);
}

// Passed on to whoever opened the window; without a receiver the call does nothing. The same holds
// for showselectedfield.
void TForm17::showtextlength(int length)
{
    if (links_.showtextlength) links_.showtextlength(length);
}

void TForm17::showselectedfield(AttributeField field, const QString& value)
{
    if (links_.showfield) links_.showfield(field, value);
}

} // namespace hv::workbench

#include "moc_bulk_window.cpp"
