// The workbench window's own settings files and layout, and the attribute panel: the tags,
// title and description fields with the tag suggestion list.

#include "workbench/workbench_window.h"

#include "platform/messages.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"
#include "widgets/memo_text.h"
#include "widgets/screen_reader.h"
#include "workbench/document_tags.h"
#include "workbench/window_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>

namespace hv::workbench {

using documents::nonode;

namespace {

// Each row carries its two counts under these roles. The painted row, the spoken row,
// tag_occurrences and tag_uses all read them from there, and an unset role reads as 0.
constexpr int OccurrencesRole = Qt::UserRole;
constexpr int UsesRole = Qt::UserRole + 1;
// Used both for the size of a row and in addtags for the height of the whole list, so the two stay
// in step.
constexpr int rowheight = 13;
const QString tagshint =
    QStringLiteral("ctrl+Q - добавить метки\r\nctrl+W - добавление выделенного текста статьи или "
                   "заголовка в поле метки");
const QString tagsonlyineditor =
    QStringLiteral("Работа с метками возможна только в режиме редактирования документов.");

// What a suggestion row shows, left to right: the count of the tag in the document when it
// occurs there, then the tag with " (n)" of the documents carrying it. `data` gives the row's
// value of a role.
struct SuggestionLine {
    QString count;
    QString tag;
};

// Takes a callable instead of an item, so the delegate (through a model index) and the screen
// reader text (through the item) build the same line. A tag "abc" with 3 occurrences and 2 uses
// gives "3" and "abc (2)"; zero counts give an empty count and a bare tag.
template <typename Data> SuggestionLine suggestionline(const Data& data)
{
    SuggestionLine line;
    if (const int occurrences = data(OccurrencesRole).toInt(); occurrences > 0)
        line.count = QString::number(occurrences);
    line.tag = data(Qt::DisplayRole).toString();
    if (const int uses = data(UsesRole).toInt(); uses > 0)
        line.tag += QStringLiteral(" (%1)").arg(uses);
    return line;
}

// A suggestion row, read by a screen reader as it shows.
class SuggestionItem : public QListWidgetItem {
public:
    SuggestionItem(const QString& tag, QListWidget* list) : QListWidgetItem(tag, list) {}
    QVariant data(int role) const override
    {
        if (role != Qt::AccessibleTextRole) return QListWidgetItem::data(role);
        const SuggestionLine line =
            suggestionline([this](int r) { return QListWidgetItem::data(r); });
        return widgets::spokenrow({line.count, line.tag});
    }
};

// A suggestion: the count in navy 2 pixels from the left when the tag occurs in the document,
// the tag and " (n)" of the documents carrying it 20 pixels from the left.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The base class paint is not called, so the background of the row has to be filled here,
        // selected or not.
        painter->fillRect(option.rect,
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const SuggestionLine line = suggestionline([&index](int role) { return index.data(role); });
        QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // The one pen set here draws the whole row: with a count present the tag is navy too, and
        // stays navy while the row is selected.
        if (!line.count.isEmpty()) colour = QColor(0, 0, 128);
        painter->setPen(colour);
        painter->setFont(option.font);
        const QRect r = option.rect;
        if (!line.count.isEmpty())
            painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.count);
        painter->drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.tag);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {10, rowheight};
    }
};

} // namespace

// Needs the generated ui in place and must run before the tag commands, which use ListBox1 without
// a check; resizeEvent alone tolerates its absence.
void TForm12::setupattributes()
{
    // The attribute panel is laid out by its own formulas (layoutattributepanel).
    {
        // layoutattributepanel places the fields in Panel3's own coordinates, so each must be its
        // direct child. Taking the items out of the layout deletes the items, not the widgets they
        // hold.
        const QList<QWidget*> fields{ui->Label1, ui->Label2,    ui->Edit2,  ui->Edit1,
                                     ui->Label4, ui->RichEdit3, ui->Label3, ui->Label5};
        while (QLayoutItem* item = ui->Panel3Layout->takeAt(0)) delete item;
        // A layout left on the panel would move the fields back to its own places at the next
        // resize.
        delete ui->Panel3Layout;
        ui->Panel3Layout = nullptr;
        for (QWidget* w : fields) w->setParent(ui->Panel3);
        // Fits the lowest row of labels, which layoutattributepanel puts at 121 with a height of
        // 16, ending at 137.
        ui->Panel3->setFixedHeight(140);
        // With a lower maximum left on the field, the fixed 58 pixels asked for by
        // layoutattributepanel could be cut short.
        ui->RichEdit3->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    ui->Panel3->installEventFilter(this);

    // A child of Panel2 and not of Panel3, since it rises above the attribute panel over the
    // editor area; placesuggestionlist therefore works in Panel2's coordinates.
    ListBox1 = new QListWidget(ui->Panel2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("метки проекта"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setItemDelegate(new SuggestionDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFrameShape(QFrame::Box);
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    ListBox1->hide();
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { addfromlist({ListBox1->row(item)}); });
    // A single click acts only on the lone placeholder. On rows with tags it merely selects, and a
    // double click or Enter adds them.
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (ListBox1->count() != 1 || item->text() != emptytagsentry) return;
        opentagswindowfromlist();
    });

    // Fires for setText from code as well as for typing, and addfromlist and addtagstotags rely on
    // that to store their result. The stored value is normalized while the field keeps what was
    // typed.
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->Edit1->setToolTip(text + QStringLiteral("\r\n") + tagshint);
        attributechanged(documents::TagsField, normalizecommalist(text));
    });
    connect(ui->Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->Edit2->setToolTip(text);
        attributechanged(documents::TitleField, text);
    });
    connect(ui->RichEdit3, &QPlainTextEdit::textChanged, this, [this] {
        QString text = widgets::memotext(ui->RichEdit3);
        // The description is stored with CR LF line ends, so "a", line feed, "b" becomes "a", CR,
        // LF, "b".
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        attributechanged(documents::DescriptionField, text);
    });
    connect(ui->addtags, &QAction::triggered, this, &TForm12::addtags);
    connect(ui->addtagstotags, &QAction::triggered, this, &TForm12::addtagstotags);
    wired_ << ui->addtags << ui->addtagstotags;
    ui->addtags->setEnabled(true);
    ui->addtagstotags->setEnabled(true);

    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm12::stripclick);
    // Qt sends this signal when the handle is moved, not for setSizes, so the correction inside
    // does not call itself again.
    connect(ui->Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (ui->tw1->isVisible()) {
            // The tree keeps 47 pixels at least, the splitter right after it.
            if (ui->tw1->width() < 47) {
                // Takes the missing pixels from the right side and keeps the sum: 30 and 570
                // become 47 and 553.
                const QList<int> sizes = ui->Splitter1->sizes();
                ui->Splitter1->setSizes({47, sizes.value(0) + sizes.value(1) - 47});
            }
            // Read after the correction, so a width below the limit is not what gets remembered.
            treewidth_ = ui->tw1->width();
        }
        layoutattributepanel();
    });
}

void TForm12::attributechanged(documents::AttributeField field, const QString& value)
{
    // The fields show the open document's values and belong to it, whatever the tree
    // highlights meanwhile.
    const int open = session_->editor_doc_node();
    // Comes before slot() is asked for the node: with no open document, one no longer in the
    // project, or a group, the change is dropped.
    if (open == nonode || !project_.contains(open) || project_.isgroup(open)) return;
    project_.setattribute(project_.slot(open), field, value);
    // The session hears of the change only once the project holds the new value.
    session_->editorchanged(open);
}

// ---- Settings files and layout ----

void TForm12::readwindowsettings()
{
    // Reset first, so that a show without settings does not keep folders from an earlier one. When
    // there is no geometry file the return below leaves all four at "none".
    last_folder_openfiles = last_folder_addfiles = last_folder_addimages = QStringLiteral("none");
    session_->setlast_folder_newfile(QStringLiteral("none"));
    const WindowSettings settings = workbench::readwindowsettings(programfolder_);
    if (!settings.geometryfile) return;
    const WindowGeometry& g = settings.geometry;
    // The number of records that were read. A record is used only if its index is below this
    // number, so a short file leaves the remaining values as the window has them.
    const int n = settings.geometrycount;
    if (n > MaximizedRecord) {
        if (g[MaximizedRecord] == 1)
            setWindowState(windowState() | Qt::WindowMaximized);
        else
            setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    // The position and size: of the window itself when it is normal, else the ones it returns
    // to (a desktop may ignore the position).
    QRect normal = isMaximized() ? normalGeometry() : geometry();
    // One test covers both coordinates, which relies on TopRecord standing before LeftRecord.
    if (n > LeftRecord) normal.moveTo(g[LeftRecord], g[TopRecord]);
    if (n > WidthRecord) normal.setWidth(std::max(g[WidthRecord], minimumWidth()));
    if (n > HeightRecord) normal.setHeight(std::max(g[HeightRecord], minimumHeight()));
    if (isMaximized()) {
        // Moving and resizing have to reach the normal geometry, so the maximized state is taken
        // off for them and put back afterwards.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        if (n > LeftRecord) move(normal.topLeft());
        resize(normal.size());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        if (n > LeftRecord) move(normal.topLeft());
        resize(normal.size());
    }
    if (n > TreeRecord) {
        // Remembered even when the tree is hidden; stripclick then applies it as the tree comes
        // back.
        treewidth_ = std::max(g[TreeRecord], ui->tw1->minimumWidth());
        const QList<int> sizes = ui->Splitter1->sizes();
        // Leaves the right side at least one pixel: with sizes still 0 and 0 and a tree of 201,
        // the splitter is given 201 and 1.
        const int total = std::max(sizes.value(0) + sizes.value(1), treewidth_ + 1);
        // isVisibleTo asks whether the tree would show along with the window, so the answer does
        // not depend on the window being on the screen yet.
        if (ui->tw1->isVisibleTo(this)) ui->Splitter1->setSizes({treewidth_, total - treewidth_});
    }
    last_folder_openfiles = settings.folders.last_folder_openfiles;
    last_folder_addfiles = settings.folders.last_folder_addfiles;
    last_folder_addimages = settings.folders.last_folder_addimages;
    session_->setlast_folder_newfile(settings.folders.last_folder_newfile);
    layoutattributepanel();
}

void TForm12::writewindowsettings()
{
    WindowGeometry g{};
    const bool maximized = isMaximized();
    // For a normal window pos() is the counterpart of the move() made on reading, both counting
    // the frame. A maximized window saves the geometry it would return to, not the full screen.
    const QRect normal = maximized ? normalGeometry() : QRect(pos(), size());
    g[MaximizedRecord] = maximized ? 1 : 0;
    g[TopRecord] = normal.y();
    g[LeftRecord] = normal.x();
    g[WidthRecord] = normal.width();
    g[HeightRecord] = normal.height();
    g[TreeRecord] = treewidth();
    WorkbenchFolders folders;
    folders.last_folder_newfile = session_->last_folder_newfile();
    folders.last_folder_openfiles = last_folder_openfiles;
    folders.last_folder_addfiles = last_folder_addfiles;
    folders.last_folder_addimages = last_folder_addimages;
    workbench::writewindowsettings(programfolder_, g, folders);
}

int TForm12::treewidth() const
{
    return ui->tw1->isVisible() ? ui->tw1->width() : treewidth_;
}

// Two columns over one full-width field. For a width of 400 the half is 200: the title takes 7 to
// 192, the tags 207 to 392, and the description 386 pixels from 7.
void TForm12::layoutattributepanel()
{
    const int w = ui->Panel3->width();
    // Under the default rounding mode halves go to the even number: 401 gives 200, 403 gives 202.
    const int h = int(std::nearbyint(w / 2.0));
    const int left = 7;
    ui->Label1->setGeometry(left, 2, std::max(0, h - 15), 15);
    ui->Edit2->setGeometry(left, 18, std::max(0, h - 15), 22);
    ui->Label2->setGeometry(h + 7, 2, std::max(0, w - h - 15), 15);
    ui->Edit1->setGeometry(h + 7, 18, std::max(0, w - h - 15), 22);
    ui->Label4->setGeometry(left, 43, std::max(0, w - 14), 15);
    ui->RichEdit3->setGeometry(left, 59, std::max(0, w - 14), 58);
    ui->Label3->setGeometry(left, 121, std::max(0, h - 15), 16);
    ui->Label5->setGeometry(h + 7, 121, std::max(0, w - h - 15), 16);
}

void TForm12::stripclick()
{
    const bool hide = ui->tw1->isVisible();
    if (hide) {
        // Taken before hiding, because from then on treewidth() and the next click depend on the
        // remembered value.
        treewidth_ = ui->tw1->width();
        ui->tw1->hide();
        ui->SpeedButton1->setText(QStringLiteral(">"));
        ui->SpeedButton1->setAccessibleName(QStringLiteral("показать дерево документов"));
    } else {
        ui->tw1->show();
        const QList<int> sizes = ui->Splitter1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        ui->Splitter1->setSizes({treewidth_, std::max(0, total - treewidth_)});
        ui->SpeedButton1->setText(QStringLiteral("<"));
        ui->SpeedButton1->setAccessibleName(QStringLiteral("скрыть дерево документов"));
    }
    // The panel takes its new width once the splitter has laid out.
    QMetaObject::invokeMethod(
        this, [this] { layoutattributepanel(); }, Qt::QueuedConnection);
    layoutattributepanel();
}

void TForm12::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resize events can arrive before setupattributes has made the list. An open list is closed,
    // not moved, as its place is worked out only in addtags.
    if (ListBox1) ListBox1->hide();
    layoutattributepanel();
}

// ---- Tags ----

void TForm12::cleartags()
{
    workbench::cleartags(project_);
    // Without the blocker, clearing the field would run its change handler and report the open
    // document as edited.
    const QSignalBlocker block(ui->Edit1);
    ui->Edit1->clear();
}

QString TForm12::suggestiontag(int row) const
{
    const QListWidgetItem* item = ListBox1->item(row);
    return item ? item->text() : QString();
}

int TForm12::tag_occurrences(int row) const
{
    const QListWidgetItem* item = ListBox1->item(row);
    return item ? item->data(OccurrencesRole).toInt() : 0;
}

int TForm12::tag_uses(int row) const
{
    const QListWidgetItem* item = ListBox1->item(row);
    return item ? item->data(UsesRole).toInt() : 0;
}

// The bottom edge stays 21 pixels below the top of Panel3 and the list grows upwards: with the
// panel at 400, a height of 70 spans 351 to 421.
void TForm12::placesuggestionlist(int height)
{
    const QPoint at = ui->Edit1->mapTo(ui->Panel2, QPoint(0, 0));
    const int bottom = ui->Panel3->mapTo(ui->Panel2, QPoint(0, 0)).y() + 21;
    ListBox1->setGeometry(at.x(), bottom - height, ui->Edit1->width(), height);
}

void TForm12::addtags()
{
    if (ListBox1->isVisible()) {
        ListBox1->hide();
        return;
    }
    if (!editor_->isenabled() || session_->previewshown()) {
        messages_.showmessage(tagsonlyineditor);
        return;
    }
    ListBox1->clear();
    // A notice row that stands in the list while the suggestions are gathered.
    new SuggestionItem(QStringLiteral("Обработка даных"), ListBox1);
    placesuggestionlist(18);
    ListBox1->show();
    ListBox1->raise();
    // Lets the notice be painted before the work blocks the event loop; user input is held back so
    // that no other command starts in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Counts in the editor's current text, so unsaved typing is included.
    const std::vector<TagSuggestion> tags =
        tagsuggestions(project_.tagstext(), editor_->text(), project_);
    ListBox1->clear();
    for (const TagSuggestion& t : tags) {
        auto* item = new SuggestionItem(t.tag, ListBox1);
        item->setData(OccurrencesRole, t.occurrences);
        item->setData(UsesRole, t.uses);
    }
    if (tags.empty()) {
        auto* item = new SuggestionItem(emptytagsentry, ListBox1);
        item->setData(OccurrencesRole, 0);
        item->setData(UsesRole, 0);
    }
    // Five tags give 5 * 13 + 5 = 70 pixels. The editor's height is the upper limit, but one row
    // (18) is kept even when the editor is lower than that.
    const int height = std::min(ListBox1->count() * rowheight + 5, ui->SynEdit1->height());
    placesuggestionlist(std::max(height, 18));
    // Makes the first row current without selecting it, so Enter pressed straight away adds
    // nothing.
    ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The keys reach the event filter only while the list has the focus, and losing it is what
    // closes the list.
    ListBox1->setFocus();
}

void TForm12::opentagswindowfromlist()
{
    ListBox1->hide();
    // An empty std::function would throw when called.
    if (showtagswindow) showtagswindow();
}

void TForm12::addfromlist(const QList<int>& rows)
{
    if (!ui->Edit1->text().isEmpty()) ui->Edit1->setText(normalizecommalist(ui->Edit1->text()));
    for (int row : rows) {
        QListWidgetItem* item = ListBox1->item(row);
        if (!item || item->text() == emptytagsentry) continue;
        bool added = false;
        // The field is read anew for each row, so a tag added by an earlier row is already taken
        // into account.
        const QString text = addtag(ui->Edit1->text(), item->text(), &added);
        if (!added) continue;
        ui->Edit1->setText(text);
        // Keeps the shown number current without gathering the suggestions again: "(2)" turns into
        // "(3)".
        item->setData(UsesRole, item->data(UsesRole).toInt() + 1);
    }
    ListBox1->viewport()->update();
}

void TForm12::addtagstotags()
{
    if (!editor_->isenabled() || session_->previewshown()) {
        messages_.showmessage(tagsonlyineditor);
        return;
    }
    QString selected;
    QWidget* focus = QApplication::focusWidget();
    // The focused widget decides the source; with the focus anywhere else the command does
    // nothing.
    if (focus == ui->Edit2)
        selected = ui->Edit2->selectedText();
    else if (focus == ui->SynEdit1)
        selected = editor_->text().mid(editor_->selectionstart(), editor_->selectionlength());
    else
        return;
    // " Дом " becomes "дом"; a selection of blanks alone ends up empty and is ignored.
    const QString tag = lowercasetext(trimtext(selected));
    if (tag.isEmpty()) return;
    bool added = false;
    const QString field = addtag(ui->Edit1->text(), tag, &added);
    if (added) ui->Edit1->setText(field);
    // The project's list is extended on its own, since it may lack a tag that the document already
    // has.
    const QString projecttags = addtag(project_.tagstext(), tag, &added);
    if (added) project_.settagstext(projecttags);
}

bool TForm12::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1) {
        if (event->type() == QEvent::FocusOut) {
            ListBox1->hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The lone placeholder leads to the project's tags from the keys as a click does.
                if (ListBox1->count() == 1 && ListBox1->item(0)->text() == emptytagsentry) {
                    opentagswindowfromlist();
                    return true;
                }
                // Walking the rows from the top gives list order, whatever order they were
                // selected in.
                QList<int> rows;
                for (int i = 0; i < ListBox1->count(); ++i)
                    if (ListBox1->item(i)->isSelected()) rows << i;
                addfromlist(rows);
                return true;
            }
        }
    } else if (watched == ui->Panel3 && event->type() == QEvent::MouseButtonPress) {
        ListBox1->hide();
    } else if (watched == ui->Edit3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key's character goes nowhere.
            newsearch();
            return true;
        }
    } else if ((watched == ui->ComboBox1 || watched == ui->ComboBox1->lineEdit()) &&
               event->type() == QEvent::FocusOut) {
        // The box accepts typed text, but only a text equal to one of its entries survives leaving
        // it. Both the box and its line edit are watched, as either may be the one losing the
        // focus.
        if (ui->ComboBox1->findText(ui->ComboBox1->currentText(), Qt::MatchExactly) < 0)
            ui->ComboBox1->setCurrentText(QStringLiteral("1 (8 пт)"));
    }
    // Events that were only observed, such as the focus loss that hides the list, still go on to
    // their widget.
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::workbench
