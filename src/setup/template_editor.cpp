/*
 * Runs the dialog in which the user writes an output template: a header line, the main template
 * and, in a second editor, one of five templates for repeating boundaries. A macro tree, two
 * toolbar rows and several menus insert text or tags by replacing or wrapping an editor's
 * selection. active_ holds the editor that follows the focus, and openedcycle_ says which
 * repeating template the second editor shows. That editor's text is moved to and from the settings
 * store by explicit calls, so it has to be saved before openedcycle_ changes or the editor is
 * hidden.
 */
#include "setup/template_editor.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/macro_catalogue.h"
#include "setup/template_builders.h"
#include "setup/template_editor_host.h"
#include "setup/template_insertions.h"
#include "ui_template_editor.h"
#include "widgets/code_edit.h"
#include "widgets/maker_addresses.h"
#include "widgets/memo_text.h"
#include "widgets/settings_binder.h"
#include "widgets/toolbar_keys.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace hv::setup {

namespace {

// The macro's catalogue code; -1 marks a group, which can be opened but not inserted.
constexpr int kCodeRole = Qt::UserRole;
// The number of the picture the item shows now, kept so that setimage() can tell whether a redraw
// is needed.
constexpr int kImageRole = Qt::UserRole + 1;
// What a tree item carries when it is dragged.
const QString kTreeDragFormat = QStringLiteral("application/x-qabstractitemmodeldatalist");

// The tree's three pictures: a group, a macro, a boundary that is set up.
QIcon treeicon(int image)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case 0: // a folder
        p.setPen(QColor(0x9a, 0x7b, 0x1c));
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 3);
        break;
    case 3: // a ticked boundary
        p.setPen(QPen(QColor(0x1e, 0x8c, 0x2e), 2.5));
        p.drawLine(3, 8, 7, 12);
        p.drawLine(7, 12, 13, 3);
        break;
    default: // a macro
        p.setPen(QColor(0x2a, 0x55, 0x9a));
        p.setBrush(QColor(0x7f, 0xa8, 0xe0));
        p.drawEllipse(4, 4, 8, 8);
        break;
    }
    return QIcon(pixmap);
}

// Repainting is skipped when the item already has this picture, which matters because
// rechecknodes() goes over many items at a time. The null-icon test is needed for new items: an
// unset role reads as 0, the number of the group picture, so without the test a new group would be
// taken as done and get no icon.
void setimage(QTreeWidgetItem* item, int image)
{
    if (item->data(0, kImageRole).toInt() == image && !item->icon(0).isNull()) return;
    item->setData(0, kImageRole, image);
    item->setIcon(0, treeicon(image));
}

// A null item gives -1, the same as a group, so callers can pass currentItem() straight in and
// test for both cases at once.
int codeof(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kCodeRole).toInt() : -1;
}

} // namespace

// Gives the store key of repeating template r. The keys follow no single pattern, hence the table.
// r is counted from 1 and clamped: 3 gives "TForm50.RichEdit1", 0 gives the first key and 9 the
// fifth, so the index stays inside the array.
QString cycletemplatekey(int r)
{
    static const char* const keys[] = {"TForm50.Edit1", "TForm50.Edit3", "TForm50.RichEdit1",
                                       "TForm50.RichEdit3", "TForm50.RichEdit5"};
    return QString::fromLatin1(keys[std::clamp(r, 1, 5) - 1]);
}

// Builds the macro text from the builder panel's values. The field texts go between the quotes
// just as they were given.
QString getmorecontentmacro(const GetMoreContentFields& f)
{
    QString params;
    if (f.htmtotxt) params += QStringLiteral(",htmtotxt");
    if (f.withgran) params += QStringLiteral(",withgran");
    if (f.withfirstgran) params += QStringLiteral(",withfirstgran");
    if (f.tocsv) params += QStringLiteral(",tocsv");
    // Each option was added with a comma in front, so the first character is cut off. With
    // htmtotxt and tocsv set, ",htmtotxt,tocsv" becomes "htmtotxt,tocsv"; with no option set the
    // string is empty and stays so.
    params = params.mid(1);
    const QChar q = u'"';
    return QStringLiteral("<GETMORECONTENT><URL=") + q + f.address + q +
           QStringLiteral("><START=") + q + f.start + q + QStringLiteral("><STARTCOUNT=") + q +
           QString::number(f.startcount) + q + QStringLiteral("><END=") + q + f.end + q +
           QStringLiteral("><ENDCOUNT=") + q + QString::number(f.endcount) + q +
           QStringLiteral("><PARAMS=") + q + params + q + QStringLiteral("></GETMORECONTENT>");
}

// The host may be null, so the code tests it before each use. Widgets come first, then the tree,
// toolbars and menus, and last the starting selection, which needs the filled tree.
TForm46::TForm46(project::SettingsStore& store, platform::Messages& messages,
                 TemplateEditorHost* host, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm46>()), store_(store), messages_(messages),
      host_(host)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // With factor 0 the left pane keeps its width when the window is resized, and the right pane
    // takes up the difference.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({300, 900});

    for (widgets::CodeEdit* editor : {ui->SynEdit1, ui->SynEdit2}) {
        editor->sethtmlhighlighting(true);
        editor->setlinenumbers(true);
        editor->setwordwrap(true);
        editor->settabwidth(2);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setAcceptDrops(true);
        editor->viewport()->setAcceptDrops(true);
        // Two filters are needed for each editor: focus events arrive at the editor itself, while
        // drag and drop events arrive at its viewport. eventFilter() handles the two apart.
        editor->installEventFilter(this);
        editor->viewport()->installEventFilter(this);
    }
    ui->Edit1->installEventFilter(this);

    // The builder's edits show their whole text as their hint.
    for (QLineEdit* edit : {ui->Edit4, ui->Edit2, ui->Edit3})
        connect(edit, &QLineEdit::textChanged, edit, &QLineEdit::setToolTip);

    binder_ = new widgets::SettingsBinder(store_, this);

    // The tree is filled before its signals are connected below, so building it does not run
    // getmacrosinfo() for half-made items.
    buildtree();
    buildtoolbar();
    buildmenus();

    // A click on the item that is already current does not emit currentItemChanged, so both
    // signals are connected to refresh the description.
    connect(ui->TW_46_1, &QTreeWidget::itemClicked, this, [this] { getmacrosinfo(); });
    connect(ui->TW_46_1, &QTreeWidget::currentItemChanged, this, [this] { getmacrosinfo(); });
    // For a group this does nothing, because insertmacro() returns on code -1, and the double
    // click is left to the tree's own opening and closing.
    connect(ui->TW_46_1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { insertmacro(item, activeeditor(), true, false); });
    ui->TW_46_1->installEventFilter(this);

    connect(ui->Button45, &QPushButton::clicked, this, &TForm46::insertbuiltmacro);
    connect(ui->Button46, &QPushButton::clicked, ui->Panel2, &QWidget::hide);
    connect(ui->Button47, &QPushButton::clicked, this, &TForm46::openbuilderaddress);
    ui->Panel11->installEventFilter(this);
    ui->Label21->installEventFilter(this);

    // The options links open their macro's settings window.
    const std::pair<QLabel*, const char*> links[] = {
        {ui->Label11, "TForm68"}, {ui->Label12, "TForm69"}, {ui->Label14, "TForm62"},
        {ui->Label17, "TForm76"}, {ui->Label18, "TForm87"}, {ui->Label19, "TForm60"},
        {ui->Label20, "TForm81"}};
    // getmacrosinfo() decides which of these labels is visible by comparing its object name with
    // the macro's options_link. A label added here must be added to the list there too, or its
    // visibility will not follow the selected macro.
    for (const auto& [label, form] : links) {
        const QString name = QString::fromLatin1(form);
        connect(label, &QLabel::linkActivated, this, [this, name] {
            if (host_) host_->openmacrowindow(name);
        });
    }
    connect(ui->Label15, &QLabel::linkActivated, this, [this] {
        messages_.shellopen(widgets::makeraddress(widgets::MakerAddress::HelpMacros));
    });
    connect(ui->Label16, &QLabel::linkActivated, this, [this] {
        messages_.shellopen(widgets::makeraddress(widgets::MakerAddress::HelpFunctionOrder));
    });
    widgets::showwhenaddressset(ui->Label15, widgets::MakerAddress::HelpMacros);
    widgets::showwhenaddressset(ui->Label16, widgets::MakerAddress::HelpFunctionOrder);

    // The shortcut takes Esc before QDialog can answer it with reject(), so the key goes through
    // close().
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &TForm46::close);
    // Every way out (Esc, the close box, the window manager, the program's close-down, which
    // hides the window) closes it alike.
    widgets::stopwhenclosed(*this, [this] { closing(); });

    // Creation: boundary 1 selected, the two boundary groups open, the template active.
    QTreeWidgetItem* first = ui->TW_46_1->topLevelItem(0);
    // The catalogue must supply at least two top-level nodes, since both are used here without a
    // null test.
    first->setExpanded(true);
    ui->TW_46_1->setCurrentItem(first->child(0));
    getmacrosinfo();
    ui->TW_46_1->topLevelItem(1)->setExpanded(true);
    // Set before the user can give any command, because activeeditor() returns this pointer
    // whenever the second editor is open.
    active_ = ui->SynEdit1;
    openedcycle_ = 1;
}

// Defined here, where Ui::TForm46 is a complete type; the unique_ptr needs that in order to delete
// it.
TForm46::~TForm46() = default;

// Turns the flat list from macrotree() into a tree. The list must be in display order, with every
// group ahead of its children, because a node's parent is looked up among the groups already met.
void TForm46::buildtree()
{
    QTreeWidget* tree = ui->TW_46_1;
    tree->clear();
    QList<QTreeWidgetItem*> parents;
    // parents[d] is the latest group at depth d, so a node at depth 2 is attached to parents[1].
    // Macros are not put in this list and so cannot have children.
    for (const MacroTreeNode& node : macrotree()) {
        auto* item = node.depth == 0 ? new QTreeWidgetItem(tree)
                                     : new QTreeWidgetItem(parents.at(node.depth - 1));
        item->setText(0, node.caption);
        item->setData(0, kCodeRole, node.code);
        setimage(item, node.code == -1 ? 0 : 1);
        if (node.code == -1) {
            // Drops the groups of branches that are finished. When a group at depth 1 arrives
            // while parents holds three entries, the list is cut to one and the new group becomes
            // parents[1].
            parents.resize(node.depth);
            parents.append(item);
            // A group has no text to insert, so it cannot be dragged into an editor.
            item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
        }
    }
}

// Searches the whole tree in display order and gives the first item with this code, or null if
// there is none. It is meant for macro codes: -1 would simply find the first group.
QTreeWidgetItem* TForm46::nodeofcode(int code) const
{
    for (QTreeWidgetItemIterator it(ui->TW_46_1); *it; ++it)
        if (codeof(*it) == code) return *it;
    return nullptr;
}

// Gives the editor that insertions go to. Once the second editor is closed, active_ is set back to
// the main template and stays there until focus, a drop or opening a repeating template changes
// it. isHidden() looks at the editor's own state, so the answer does not depend on whether the
// dialog is on screen.
widgets::CodeEdit* TForm46::activeeditor()
{
    if (ui->SynEdit2->isHidden()) active_ = ui->SynEdit1;
    return active_;
}

// The single way in for double click, Enter and drop. focus moves the keyboard to the target
// afterwards; drop tells the CSV column code which way the macro came. A group, a null node or a
// null target is ignored.
void TForm46::insertmacro(QTreeWidgetItem* node, widgets::CodeEdit* target, bool focus, bool drop)
{
    const int code = codeof(node);
    if (code == -1 || !target) return;
    // This code inserts nothing: it shows or hides the builder panel, whose own button later calls
    // insertbuiltmacro(). It is tested before the catalogue lookup, so it needs no entry there.
    if (code == 34) {
        ui->Panel2->setVisible(ui->Panel2->isHidden());
        return;
    }
    const MacroEntry* macro = findmacro(code);
    if (!macro) return;
    if (code == 102) {
        // The dialog may change the current folder; relative paths elsewhere rely on it.
        const QString folder = QDir::currentPath();
        const QString file = messages_.getopenfilename(
            QString(), folder, QStringLiteral("txt файлы (*.txt);;все файлы (*)"));
        QDir::setCurrent(folder);
        // A cancelled dialog leaves the editor and its selection as they were.
        if (file.isEmpty()) return;
        target->replaceselection(macrotext(*macro, QDir::toNativeSeparators(file)));
    } else if (offerscsvcolumn(code) && ui->CheckBox5->isChecked()) {
        const CsvColumnInsertion insertion = csvcolumninsertion(
            ui->Edit1->text(), target->toPlainText(), target->selectionstart(),
            drop ? InsertVia::drop : InsertVia::command, node->text(0), macrotext(*macro, {}));
        ui->Edit1->setText(insertion.header);
        // The caret is moved before the text goes in, because the returned position was worked out
        // from the text as it stood before the insertion.
        target->setcaret(insertion.caret);
        target->replaceselection(insertion.text);
    } else {
        // The selected text is handed to macrotext() before it is replaced, so the macro can be
        // built around it.
        target->replaceselection(macrotext(*macro, target->selectedtext()));
    }
    // Enter in the tree passes false, which keeps the keyboard there so that several macros can be
    // inserted in a row.
    if (focus) target->setFocus();
}

// Fills the description panel for the current tree item. For a group, for no item or for a code
// that is not in the catalogue, the labels return to their general captions and the links and the
// CSV box are hidden.
void TForm46::getmacrosinfo()
{
    const QTreeWidgetItem* node = ui->TW_46_1->currentItem();
    const MacroEntry* macro = findmacro(codeof(node));
    // options_link is the object name of a label and may be null, which is tested before the
    // comparison. Renaming one of these labels in the form would break the match.
    for (QLabel* link : {ui->Label11, ui->Label12, ui->Label14, ui->Label17, ui->Label18,
                         ui->Label19, ui->Label20})
        link->setVisible(macro && macro->options_link &&
                         link->objectName() == QLatin1String(macro->options_link));
    ui->CheckBox5->setVisible(macro && offerscsvcolumn(macro->code));
    if (!macro) {
        ui->Label3->setText(QStringLiteral("макрос"));
        ui->Label8->setText(QStringLiteral("метод вставки"));
        ui->Label10->setText(QStringLiteral("назначение"));
        return;
    }
    ui->Label3->setText(QString::fromUtf16(macro->written));
    ui->Label8->setText(insertionmethod(macro->kind));
    ui->Label10->setText(QString::fromUtf16(macro->purpose));
}

// Brings the tree's captions and pictures in line with the stored boundaries. It only reads the
// store, so it can be called whenever the settings may have changed.
void TForm46::rechecknodes()
{
    const TemplateBoundaries b = readtemplateboundaries(store_);
    // A boundary counts as set up only when it is enabled and has both a start and an end text; a
    // start alone leaves the plain macro picture.
    const auto setup = [](const BoundaryState& s) {
        return s.enabled && !s.start.isEmpty() && !s.end.isEmpty();
    };
    // Codes 1 to 20 are the ordinary boundaries, held at index code - 1. A boundary without a name
    // leaves the item's caption untouched.
    for (int n = 1; n <= 20; ++n) {
        QTreeWidgetItem* item = nodeofcode(n);
        if (!item) continue;
        if (!b.ordinary[n - 1].name.isEmpty()) item->setText(0, b.ordinary[n - 1].name);
        setimage(item, setup(b.ordinary[n - 1]) ? 3 : 1);
    }
    bool anycycle = false;
    for (int r = 1; r <= 5; ++r) {
        const bool on = setup(b.repeating[r - 1]);
        anycycle = anycycle || on;
        // Repeating boundaries 1 to 5 have the codes 21 to 25, so r = 3 is looked up as code 23.
        if (QTreeWidgetItem* item = nodeofcode(20 + r)) setimage(item, on ? 3 : 1);
    }
    // This item gets the tick as soon as at least one repeating boundary is set up.
    if (QTreeWidgetItem* all = nodeofcode(27)) setimage(all, anycycle ? 3 : 1);
}

// Writes the second editor's text under the key of openedcycle_, so it has to run before that
// number changes.
void TForm46::saveopenedcyclegranwindow()
{
    // A closed second editor holds no current text, and saving it could overwrite the stored
    // template. isHidden() is used because isVisible() would also be false when the whole dialog
    // has been hidden, and closing() would then lose the text.
    if (ui->SynEdit2->isHidden()) return;
    store_.settext(cycletemplatekey(openedcycle_), widgets::memotext(ui->SynEdit2));
}

// Shows the template of openedcycle_ in place of whatever the second editor held. Unsaved text is
// lost, so cycleitem() saves first.
void TForm46::loadopenedcyclegranwindow(bool activatefocus)
{
    ui->SynEdit2->show();
    widgets::setmemotext(ui->SynEdit2, store_.text(cycletemplatekey(openedcycle_)));
    // Focus and active_ move only when asked for and when the dialog is on screen.
    if (activatefocus && isVisible()) {
        ui->SynEdit2->setFocus();
        active_ = ui->SynEdit2;
    }
}

// Carries out an entry of the drop-down menu: 1 to 5 open that template, 6 asks for the common
// settings window and 7 closes the second editor. Other numbers do nothing.
void TForm46::cycleitem(int item)
{
    if (item >= 1 && item <= 5) {
        // The old text must be stored while openedcycle_ still names it. Going from 1 to 3 saves
        // under "TForm50.Edit1", then loads "TForm50.RichEdit1"; with the order reversed, text 1
        // would overwrite template 3.
        saveopenedcyclegranwindow();
        openedcycle_ = item;
        loadopenedcyclegranwindow(true);
    } else if (item == 6) {
        saveopenedcyclegranwindow();
        emit opencyclesettings();
    } else if (item == 7) {
        // Saving comes before hiding, since saveopenedcyclegranwindow() skips a hidden editor and
        // the latest typing would be dropped.
        saveopenedcyclegranwindow();
        ui->SynEdit2->hide();
    }
}

// Builds a CSV template from the present template, header and boundaries. Both results are ready
// before either field is written, because both fields are also inputs.
void TForm46::autotemplate(bool replace)
{
    const CsvTemplate result = AUTOouttemplate(
        {widgets::memotext(ui->SynEdit1), ui->Edit1->text()}, readtemplateboundaries(store_),
        replace ? AutoTemplateMode::replace : AutoTemplateMode::extend);
    ui->SynEdit1->selectAll();
    ui->SynEdit1->replaceselection(result.body);
    ui->Edit1->setText(result.header);
}

// Selects in the main template the part that belongs to the header column at the caret. If
// headercolumn() finds no match, the template's selection stays as it is.
void TForm46::selectheadercolumn()
{
    // With a selection the cursor may stand at its far end, perhaps in another column, so the
    // start of the selection is used instead.
    const int caret =
        ui->Edit1->hasSelectedText() ? ui->Edit1->selectionStart() : ui->Edit1->cursorPosition();
    const auto selection = headercolumn(ui->Edit1->text(), caret, ui->SynEdit1->toPlainText());
    if (selection) ui->SynEdit1->setselection(selection->start, selection->length);
}

// Copies the builder panel's fields into the macro and puts it over the active editor's selection.
// The panel stays open, so the values can be used again.
void TForm46::insertbuiltmacro()
{
    GetMoreContentFields f;
    f.address = ui->Edit4->text();
    f.start = ui->Edit2->text();
    f.end = ui->Edit3->text();
    f.startcount = ui->SpinEdit1->value();
    f.endcount = ui->SpinEdit2->value();
    f.htmtotxt = ui->CheckBox1->isChecked();
    f.withgran = ui->CheckBox2->isChecked();
    f.withfirstgran = ui->CheckBox3->isChecked();
    f.tocsv = ui->CheckBox4->isChecked();
    activeeditor()->replaceselection(getmorecontentmacro(f));
}

// Starts a parsing preview through the host. A run in progress is tested first, then the need for
// a selected link; without a host the second message appears.
void TForm46::preview()
{
    if (host_ && host_->runactive()) {
        messages_.showmessage(
            QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции парсинга."));
        return;
    }
    if (!host_ || !host_->haslinkselected()) {
        messages_.showmessage(
            QStringLiteral("В главном окне программы нет ссылок или не выделена ни одна из них."));
        return;
    }
    // The preview should see the repeating template as typed, so it goes to the store before the
    // host starts.
    saveopenedcyclegranwindow();
    ui->Panel11->show();
    // Set before the host is called, because previewstep() and previewfinished() ignore reports
    // while it is false, and the host could report before its call returns.
    templatepreview_ = true;
    host_->templatepreview();
}

// Steps are shown only for a preview started from this window; reports that come at other times,
// or after closing() cleared the flag, are dropped.
void TForm46::previewstep(const QString& step)
{
    if (!templatepreview_) return;
    ui->Label21->setText(step);
}

// Ends the preview's display. A second call, or one for a run not started here, finds the flag
// false and does nothing.
void TForm46::previewfinished()
{
    if (!templatepreview_) return;
    ui->Panel11->hide();
    templatepreview_ = false;
}

// Opens the boundary editor for the current tree item, after checking for links, for a selected
// link and for an item that is not a group. The first check that fails gives its message and ends
// the call.
void TForm46::setboundaryfromtree()
{
    if (!host_ || !host_->haslinks()) {
        messages_.showmessage(
            QStringLiteral("В главном окне программы нет ссылок. Добавьте хотя бы одну."));
        return;
    }
    // The boundary editor works on the current link: with none it would have no page.
    if (!host_->haslinkselected()) {
        messages_.showmessage(QStringLiteral("пожалуйста выделите нужный url из списка"));
        return;
    }
    const int code = codeof(ui->TW_46_1->currentItem());
    if (code == -1) {
        messages_.showmessage(
            QStringLiteral("Сначала выберите нужную границу парсинга (в дереве слева)."));
        return;
    }
    // The editor's slots do not run level with the tree codes. Codes 1 to 8 keep their number,
    // while 9 to 25 move up by two: 9 becomes 11, 20 becomes 22 and 25 becomes 27. Slots 9 and 10
    // are therefore not reached from here, and any other macro opens slot 0.
    int slot = 0;
    if (code >= 1 && code <= 8)
        slot = code;
    else if (code >= 9 && code <= 25)
        slot = code + 2;
    host_->openboundaryeditor(slot);
    rechecknodes();
}

// Selects the first place where the current boundary's macro stands in the main template. Codes 21
// to 25 become repeating numbers 1 to 5. Other codes, or a macro that does not occur, leave the
// selection alone.
void TForm46::showintemplate()
{
    const int code = codeof(ui->TW_46_1->currentItem());
    QString macro;
    if (code >= 1 && code <= 20)
        macro = granmacro(code);
    else if (code >= 21 && code <= 25)
        macro = cyclegranmacro(code - 20);
    if (macro.isEmpty()) return;
    const int at = int(ui->SynEdit1->toPlainText().indexOf(macro));
    if (at >= 0) ui->SynEdit1->setselection(at, int(macro.size()));
}

// Lists all twenty ordinary macros with their stored names; a boundary without a name still gets
// its line, ending after the dash.
void TForm46::boundarynames()
{
    const TemplateBoundaries b = readtemplateboundaries(store_);
    QStringList lines;
    for (int n = 1; n <= 20; ++n)
        lines << granmacro(n) + QStringLiteral(" - ") + b.ordinary[n - 1].name;
    messages_.showmessage(lines.join(QStringLiteral("\r\n")));
}

// Finds a toolbar command by its button text or its tip and gives the first match in the order of
// adding, or null. Menu entries and the F1 and F2 keys are not in commands_, so they cannot be
// found here.
QAction* TForm46::command(const QString& caption) const
{
    for (QAction* a : commands_)
        if (a->text() == caption || a->toolTip() == caption) return a;
    return nullptr;
}

void TForm46::buildtoolbar()
{
    auto* row1 = new QToolBar(ui->ToolBarHost);
    row1->setObjectName(QStringLiteral("ToolBar1"));
    row1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->ToolBarLayout->addWidget(row1);
    // Commands added here are also recorded in commands_, which is what command() searches. The
    // action is returned so that a shortcut or a menu can be attached to it.
    const auto add = [this, row1](const QString& text, const QString& tip, auto slot) {
        QAction* a = row1->addAction(text);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        commands_.append(a);
        return a;
    };
    QAction* clear =
        add(QStringLiteral("очистить"),
            QStringLiteral("Очистить шаблон вывода и строку заголовка (Ctrl+N)"), [this] {
                if (!messages_.askyesno(
                        QStringLiteral("Вы уверены, что хотите очистить весь шаблон вывода?")))
                    return;
                ui->Edit1->clear();
                ui->SynEdit1->selectAll();
                ui->SynEdit1->replaceselection(QString());
            });
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    clear->setShortcutContext(Qt::WindowShortcut);
    add(QStringLiteral("CSV"),
        QStringLiteral("автоматически настроить шаблон вывода для CSV (с перезаписью текущего)"),
        [this] {
            // The question is asked only if there is something to lose: with an empty header and
            // an empty template the new one is built at once.
            if (!ui->Edit1->text().isEmpty() || !ui->SynEdit1->toPlainText().isEmpty())
                if (!messages_.askyesno(
                        QStringLiteral("Вы уверены, что хотите создать новый шаблон вывода?")))
                    return;
            autotemplate(true);
        });
    add(QStringLiteral("CSV+"),
        QStringLiteral("автоматически настроить шаблон вывода для CSV (без перезаписи, только "
                       "добавление макросов новых границ парсинга)"),
        [this] { autotemplate(false); });
    row1->addSeparator();
    add(QStringLiteral("предпросмотр"), QStringLiteral("предпросмотр результата парсинга контента"),
        [this] { preview(); });
    add(QStringLiteral("границы"), QStringLiteral("задать границы парсинга"),
        [this] { setboundaryfromtree(); });
    add(QStringLiteral("опции границ"), QStringLiteral("дополнительные настройки границ парсинга"),
        [this] { emit openboundaryoptions(); });
    QAction* cycle = add(QStringLiteral("повторяющиеся"),
                         QStringLiteral("настройка повторяющихся границ"), [this] {
                             // The typed text is stored first, so whoever answers the signal finds
                             // the current version in the store.
                             saveopenedcyclegranwindow();
                             emit opencyclesettings();
                         });
    add(QStringLiteral("список соответствия"), QStringLiteral("список соответствия"),
        [this] { boundarynames(); });

    // The cycle-template drop-down on the repeating-boundaries button.
    cyclemenu_ = new QMenu(this);
    for (int n = 1; n <= 5; ++n) {
        QAction* item = cyclemenu_->addAction(
            QStringLiteral("открыть окно настройки повторяющихся границ %1").arg(n));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, n] { cycleitem(n); });
    }
    connect(
        cyclemenu_->addAction(QStringLiteral("открыть общее окно настройки повторяющихся границ")),
        &QAction::triggered, this, [this] { cycleitem(6); });
    QAction* closeitem =
        cyclemenu_->addAction(QStringLiteral("закрыть окно настройки повторяющихся границ"));
    connect(closeitem, &QAction::triggered, this, [this] { cycleitem(7); });
    // The tick and the state of the closing entry are worked out each time the menu opens. This
    // relies on the five templates being the first five actions; an entry added ahead of them
    // would shift the ticks.
    connect(cyclemenu_, &QMenu::aboutToShow, this, [this, closeitem] {
        const QList<QAction*> items = cyclemenu_->actions();
        for (int n = 1; n <= 5; ++n)
            items[n - 1]->setChecked(!ui->SynEdit2->isHidden() && n == openedcycle_);
        closeitem->setEnabled(!ui->SynEdit2->isHidden());
    });
    // With MenuButtonPopup a click on the button still runs its own command, and only the arrow
    // beside it opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(row1->widgetForAction(cycle))) {
        button->setMenu(cyclemenu_);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto* row2 = new QToolBar(ui->ToolBarHost);
    row2->setObjectName(QStringLiteral("ToolBar2"));
    row2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->ToolBarLayout->addWidget(row2);
    buildinsertions(row2);
    // The rows are made after the form: Tab meets them where the eye does, between the header
    // line and the panels above the template. Qt orders only widgets that take the focus, so the
    // buttons take it while they are put in their places.
    QList<std::pair<QWidget*, Qt::FocusPolicy>> placed{{ui->Edit1, ui->Edit1->focusPolicy()}};
    for (QToolBar* row : {row1, row2}) {
        for (QAction* a : row->actions()) {
            QWidget* w = row->widgetForAction(a);
            // Separators cannot take focus and are left out of the chain, as is any action without
            // a widget.
            if (!w || a->isSeparator()) continue;
            placed.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::TabFocus);
            // The widget just added is the last entry, so size() - 2 is the one before it. For the
            // first button that is index 0, the header line, and each later button follows its
            // neighbour, from the first row into the second.
            QWidget::setTabOrder(placed[placed.size() - 2].first, w);
        }
    }
    // The focus policies were changed only for the ordering; each widget now gets back the one it
    // had.
    for (const auto& [w, policy] : placed) w->setFocusPolicy(policy);
    // Each row is one stop of Tab, walked with the arrows; Down opens a button's menu.
    widgets::keyboardtoolbar(*row1);
    widgets::keyboardtoolbar(*row2);
}

void TForm46::wrapin(widgets::CodeEdit* editor, const QString& opening, const QString& closing,
                     int caretfromend)
{
    editor->wrapselection(opening, closing, caretfromend);
}

// With nothing selected, the word at the caret is selected first, so that the tag goes around it.
// If there is no word there either, the tag pair is put in at the caret.
void TForm46::colourtagcommand()
{
    widgets::CodeEdit* editor = activeeditor();
    if (editor->selectionlength() == 0)
        if (const auto word = wordatcaret(editor->toPlainText(), editor->selectionstart()))
            editor->setselection(word->start, word->length);
    const TagWrap tag = colourtag(ui->ColorBox1->currentText());
    wrapin(editor, tag.opening, tag.closing);
    // Picking from the box leaves the keyboard in the toolbar, so it is given back to the editor
    // for further typing.
    editor->setFocus();
}

// Treats the selection as colourtagcommand() does, but takes the tag from the size box.
void TForm46::sizetagcommand()
{
    widgets::CodeEdit* editor = activeeditor();
    if (editor->selectionlength() == 0)
        if (const auto word = wordatcaret(editor->toPlainText(), editor->selectionstart()))
            editor->setselection(word->start, word->length);
    const TagWrap tag = sizetag(ui->ComboBox1->currentText());
    wrapin(editor, tag.opening, tag.closing);
    editor->setFocus();
}

// Jumps to the header macro if the main template has it, and otherwise offers to insert it. An
// existing macro is only selected, so the command does not add a second one. The main template is
// used even when the second editor is active.
void TForm46::headermacrocommand()
{
    widgets::CodeEdit* editor = ui->SynEdit1;
    const int at = int(editor->toPlainText().indexOf(headermacro));
    if (at >= 0) {
        editor->setselection(at, int(headermacro.size()));
    } else if (messages_.askyesno(QStringLiteral("Тег <HV_HEADER!> не найден в шаблоне. "
                                                 "Вставить его на место курсора/выделенного "
                                                 "кода?"))) {
        editor->replaceselection(headermacro);
    }
    editor->viewport()->update();
}

// Runs each time the menu is about to open, so the captions show the boundary names as they are
// stored at that moment. clear() deletes the actions the menu owns and their connections with
// them, so refilling does not leave old handlers behind.
void TForm46::fillboundarymenu()
{
    boundarymenu_->clear();
    const TemplateBoundaries b = readtemplateboundaries(store_);
    // The text is captured by value because the action outlives this call. The editor is looked up
    // on choosing, so the macro goes to the one active then.
    const auto add = [this](const QString& caption, const QString& text) {
        connect(boundarymenu_->addAction(caption), &QAction::triggered, this,
                [this, text] { activeeditor()->replaceselection(text); });
    };
    for (int n = 1; n <= 20; ++n) add(boundarymenucaption(n, b.ordinary[n - 1].name), granmacro(n));
    boundarymenu_->addSeparator();
    for (int r = 1; r <= 5; ++r) add(cyclegranmacro(r), cyclegranmacro(r));
    add(cycleallmacro, cycleallmacro);
    boundarymenu_->addSeparator();
    // Has no handler: choosing it just closes the menu.
    boundarymenu_->addAction(QStringLiteral("отмена"));
}

// Fills the second toolbar row and creates the boundary and additional-macro menus. It also sets
// up shortcuts that have no button of their own.
void TForm46::buildinsertions(QToolBar* row)
{
    // The colour and size boxes live in the form; the toolbar takes them.
    ui->ColorBox1->addItems(colourboxnames());
    ui->ColorBox1->setToolTip(QStringLiteral("вставка тега цвета шрифта (F1)"));
    ui->ComboBox1->addItems(sizeboxitems());
    ui->ComboBox1->setToolTip(QStringLiteral("вставка тега размера шрифта (F2)"));
    row->addWidget(ui->ColorBox1);
    row->addWidget(ui->ComboBox1);
    // activated comes only from the user's choice, and also when the same entry is picked again.
    // Filling the box from code does not set it off, and the same colour can be applied twice
    // running.
    connect(ui->ColorBox1, &QComboBox::activated, this, [this] { colourtagcommand(); });
    connect(ui->ComboBox1, &QComboBox::activated, this, [this] { sizetagcommand(); });
    // Makes a shortcut without a button. The action has to be added to the dialog, since a QAction
    // that belongs to no widget does not react to its keys.
    const auto key = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    key(QKeySequence(Qt::Key_F1), [this] { colourtagcommand(); });
    key(QKeySequence(Qt::Key_F2), [this] { sizetagcommand(); });

    const auto add = [this, row](const QString& text, const QString& tip, const QKeySequence& keys,
                                 auto slot) {
        QAction* a = row->addAction(text);
        a->setToolTip(tip);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WindowShortcut);
            // The action is added to the dialog as well as to the row, so its shortcut belongs to
            // the window too.
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        commands_.append(a);
        return a;
    };
    // Makes a handler that wraps the selection of the editor active at the moment of the click. It
    // keeps bare pointers, so it must be given string literals, which last as long as the program.
    const auto wrapactive = [this](const char16_t* open, const char16_t* close) {
        return [this, open, close] {
            wrapin(activeeditor(), QString::fromUtf16(open), QString::fromUtf16(close));
        };
    };
    add(QStringLiteral("b"), QStringLiteral("жирный - вставка тега <b> (F3)"),
        QKeySequence(Qt::Key_F3), wrapactive(u"<b>", u"</b>"));
    add(QStringLiteral("i"), QStringLiteral("курсив - вставка тега <i> (F4)"),
        QKeySequence(Qt::Key_F4), wrapactive(u"<i>", u"</i>"));
    add(QStringLiteral("u"), QStringLiteral("подчеркнутый - вставка тега <u> (F5)"),
        QKeySequence(Qt::Key_F5), wrapactive(u"<u>", u"</u>"));
    add(QStringLiteral("table"), QStringLiteral("вставить тег таблицы"), {},
        wrapactive(u"<table><tr><td>", u"</td></tr></table>"));
    add(QStringLiteral("p"), QStringLiteral("вставить тег <p>...</p> (F6)"),
        QKeySequence(Qt::Key_F6), wrapactive(u"<p>", u"</p>"));
    add(QStringLiteral("h1"), QStringLiteral("вставить тег h1"), {}, wrapactive(u"<h1>", u"</h1>"));
    add(QStringLiteral("a"), QStringLiteral("вставка тега гиперссылки (F7)"),
        QKeySequence(Qt::Key_F7), [this] {
            widgets::CodeEdit* editor = activeeditor();
            // The 2 is the length of the opening's last two characters, the quote and the angle
            // bracket. Counting back over them leads to the place between the quotes, where the
            // address is typed.
            const TagWrap tag =
                caretinopening(QStringLiteral("<a href=\"\">"), QStringLiteral("</a>"),
                               editor->selectionlength(), 2);
            wrapin(editor, tag.opening, tag.closing, tag.caretfromend);
        });
    add(QStringLiteral("img"), QStringLiteral("вставить тег картинки (F8)"),
        QKeySequence(Qt::Key_F8), [this] {
            // Selected text ends up as the picture's address. The closing part is two characters
            // long, so a caret 2 from the end stands just inside the closing quote.
            wrapin(activeeditor(), QStringLiteral("<img src=\""), QStringLiteral("\">"), 2);
        });
    add(QStringLiteral("more"), QStringLiteral("вставить <!--more-->"), {},
        [this] { activeeditor()->replaceselection(QStringLiteral("<!--more-->")); });
    add(QStringLiteral("nextpage"), QStringLiteral("вставить <!--nextpage-->"), {},
        [this] { activeeditor()->replaceselection(QStringLiteral("<!--nextpage-->")); });

    boundarymenu_ = new QMenu(this);
    connect(boundarymenu_, &QMenu::aboutToShow, this, &TForm46::fillboundarymenu);
    fillboundarymenu();
    add(QStringLiteral("<HV_GRAN>"), QStringLiteral("вставка макросов границ парсинга (Ctrl+1)"),
        QKeySequence(Qt::CTRL | Qt::Key_1), [this] { boundarymenu_->popup(QCursor::pos()); });

    // The additional-macros menu: its own texts, apart from the catalogue's.
    extramenu_ = new QMenu(this);
    // A submenu is created when its name first turns up, and later entries with that name join it.
    // Submenus therefore appear in the order of the table, and an empty name puts the entry in the
    // main menu.
    QHash<QString, QMenu*> submenus;
    for (const ExtraMacro& m : extramacros()) {
        const QString sub = QString::fromUtf16(m.submenu);
        QMenu* menu = extramenu_;
        if (!sub.isEmpty()) {
            if (!submenus.contains(sub)) submenus.insert(sub, extramenu_->addMenu(sub));
            menu = submenus.value(sub);
        }
        // Separators are dealt with before an action is made, otherwise each would leave an entry
        // with an empty caption.
        if (m.action == ExtraAction::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(QString::fromUtf16(m.caption));
        const QString opening = QString::fromUtf16(m.opening);
        const QString closing = QString::fromUtf16(m.closing);
        const int back = m.back;
        switch (m.action) {
        // Entries of this menu that insert or wrap work on the main template, whichever editor is
        // active, unlike the toolbar buttons.
        case ExtraAction::insert:
            connect(item, &QAction::triggered, this,
                    [this, opening] { ui->SynEdit1->replaceselection(opening); });
            break;
        case ExtraAction::wrap:
            // The selection's length is read when the entry is chosen, since caretinopening() uses
            // it to settle where the caret goes.
            connect(item, &QAction::triggered, this, [this, opening, closing, back] {
                const TagWrap tag =
                    caretinopening(opening, closing, ui->SynEdit1->selectionlength(), back);
                wrapin(ui->SynEdit1, tag.opening, tag.closing, tag.caretfromend);
            });
            break;
        case ExtraAction::wrapatend:
            connect(item, &QAction::triggered, this,
                    [this, opening, closing] { wrapin(ui->SynEdit1, opening, closing); });
            break;
        case ExtraAction::builderpanel:
            connect(item, &QAction::triggered, this,
                    [this] { ui->Panel2->setVisible(ui->Panel2->isHidden()); });
            break;
        case ExtraAction::settingswindow:
            // For this kind of entry, opening holds the name of the window to open, not text to
            // insert.
            connect(item, &QAction::triggered, this, [this, opening] {
                if (host_) host_->openmacrowindow(opening);
            });
            break;
        case ExtraAction::headermacro:
            connect(item, &QAction::triggered, this, &TForm46::headermacrocommand);
            break;
        case ExtraAction::help:
            connect(item, &QAction::triggered, this, [this] {
                messages_.shellopen(widgets::makeraddress(widgets::MakerAddress::HelpMacros));
            });
            break;
        case ExtraAction::separator:
            break;
        }
    }
    extramenu_->addAction(QStringLiteral("отмена"));
    key(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { extramenu_->popup(QCursor::pos()); });
}

// Gives both editors, the header line and the tree their context menus. Each menu is built anew on
// request and lives on the stack; exec() waits for the choice, so the menu still exists while a
// handler runs.
void TForm46::buildmenus()
{
    ui->SynEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->SynEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral(
                    "автоматически настроить шаблон вывода для CSV (с перезаписью текущего)")),
                &QAction::triggered, this, [this] {
                    if (messages_.askyesno(
                            QStringLiteral("Вы уверены, что хотите создать новый шаблон вывода?")))
                        autotemplate(true);
                });
        connect(menu.addAction(QStringLiteral(
                    "автоматически настроить шаблон вывода для CSV (без перезаписи, только "
                    "добавление макросов новых границ парсинга)")),
                &QAction::triggered, this, [this] { autotemplate(false); });
        connect(menu.addAction(QStringLiteral("выстроить макросы для вывода в CSV")),
                &QAction::triggered, this, [this] {
                    // This command starts from the stored template, while the one after it reads
                    // the editor itself. Its result is therefore only as recent as the text in the
                    // store.
                    const QString body = onecsvline(store_.text(u"TForm46.SynEdit1"));
                    ui->SynEdit1->selectAll();
                    ui->SynEdit1->replaceselection(body);
                });
        connect(menu.addAction(QStringLiteral("удалить неиспользуемые макросы")),
                &QAction::triggered, this, [this] {
                    const QString body = removeunusedmacros(widgets::memotext(ui->SynEdit1),
                                                            readtemplateboundaries(store_));
                    ui->SynEdit1->selectAll();
                    ui->SynEdit1->replaceselection(body);
                });
        menu.addSeparator();
        connect(
            menu.addAction(QStringLiteral("<NIMG>...</NIMG>")), &QAction::triggered, this,
            [this] { wrapin(ui->SynEdit1, QStringLiteral("<NIMG>"), QStringLiteral("</NIMG>")); });
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("дополнительные настройки границ парсинга")),
                &QAction::triggered, this, [this] { emit openboundaryoptions(); });
        connect(menu.addAction(QStringLiteral("настройка повторяющихся границ")),
                &QAction::triggered, this, [this] {
                    saveopenedcyclegranwindow();
                    emit opencyclesettings();
                });
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("выделить все")), &QAction::triggered, ui->SynEdit1,
                &QPlainTextEdit::selectAll);
        connect(menu.addAction(QStringLiteral("вырезать")), &QAction::triggered, ui->SynEdit1,
                &QPlainTextEdit::cut);
        connect(menu.addAction(QStringLiteral("копировать")), &QAction::triggered, ui->SynEdit1,
                &QPlainTextEdit::copy);
        connect(menu.addAction(QStringLiteral("вставить")), &QAction::triggered, ui->SynEdit1,
                &QPlainTextEdit::paste);
        menu.exec(ui->SynEdit1->mapToGlobal(at));
    });

    ui->SynEdit2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->SynEdit2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("вырезать")), &QAction::triggered, ui->SynEdit2,
                &QPlainTextEdit::cut);
        connect(menu.addAction(QStringLiteral("копировать")), &QAction::triggered, ui->SynEdit2,
                &QPlainTextEdit::copy);
        connect(menu.addAction(QStringLiteral("вставить")), &QAction::triggered, ui->SynEdit2,
                &QPlainTextEdit::paste);
        menu.addSeparator();
        // These entries name the second editor directly, so they act on the editor that was
        // clicked even if active_ points to the other one.
        connect(menu.addAction(QStringLiteral(
                    "вставить [VALUE] (выводит текст повторяющейся границы парсинга)")),
                &QAction::triggered, this,
                [this] { ui->SynEdit2->replaceselection(QStringLiteral("[VALUE]")); });
        connect(
            menu.addAction(QStringLiteral("<NIMG>...</NIMG>")), &QAction::triggered, this,
            [this] { wrapin(ui->SynEdit2, QStringLiteral("<NIMG>"), QStringLiteral("</NIMG>")); });
        menu.addSeparator();
        // Goes through cycleitem(), so the text is saved before the editor disappears.
        connect(menu.addAction(QStringLiteral("закрыть это окно")), &QAction::triggered, this,
                [this] { cycleitem(7); });
        menu.exec(ui->SynEdit2->mapToGlobal(at));
    });

    ui->Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Edit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("вырезать")), &QAction::triggered, ui->Edit1,
                &QLineEdit::cut);
        connect(menu.addAction(QStringLiteral("копировать")), &QAction::triggered, ui->Edit1,
                &QLineEdit::copy);
        connect(menu.addAction(QStringLiteral("вставить")), &QAction::triggered, ui->Edit1,
                &QLineEdit::paste);
        connect(menu.addAction(QStringLiteral("выделить все")), &QAction::triggered, ui->Edit1,
                &QLineEdit::selectAll);
        connect(menu.addAction(QStringLiteral("очистить")), &QAction::triggered, ui->Edit1,
                &QLineEdit::clear);
        menu.exec(ui->Edit1->mapToGlobal(at));
    });

    QTreeWidget* tree = ui->TW_46_1;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        QMenu menu(this);
        // Opening or closing every group can leave the view somewhere in the middle, so it returns
        // to the top and the description is read again. The handlers hold their own copy of this
        // lambda.
        const auto refresh = [this, tree] {
            tree->scrollToTop();
            getmacrosinfo();
        };
        connect(menu.addAction(QStringLiteral("развернуть все")), &QAction::triggered, this,
                [tree, refresh] {
                    tree->expandAll();
                    refresh();
                });
        connect(menu.addAction(QStringLiteral("свернуть все")), &QAction::triggered, this,
                [tree, refresh] {
                    tree->collapseAll();
                    refresh();
                });
        // The extra entries depend on the tree's current item, because showintemplate() and
        // setboundaryfromtree() read the same item when they run. Only the codes of ordinary and
        // repeating boundaries, 1 to 25, get them.
        const int code = codeof(tree->currentItem());
        if (code >= 1 && code <= 25) {
            menu.addSeparator();
            QAction* show = menu.addAction(QStringLiteral("показать в шаблоне вывода"));
            const QString macro = code <= 20 ? granmacro(code) : cyclegranmacro(code - 20);
            // Greyed out when the macro does not occur in the template, as showintemplate() would
            // then have nothing to select.
            show->setEnabled(ui->SynEdit1->toPlainText().contains(macro));
            connect(show, &QAction::triggered, this, &TForm46::showintemplate);
            connect(menu.addAction(QStringLiteral("задать границы парсинга")), &QAction::triggered,
                    this, &TForm46::setboundaryfromtree);
        }
        menu.exec(tree->viewport()->mapToGlobal(at));
    });
}

void TForm46::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    store_.setflag(u"TForm1.CheckBox35", true);
    // Boundaries may have been changed elsewhere while this window was hidden, so names and ticks
    // are read again at each showing.
    rechecknodes();
    // Passing false refreshes the text without pulling the focus or active_ over to the second
    // editor.
    if (!ui->SynEdit2->isHidden()) loadopenedcyclegranwindow(false);
}

// Runs for every way of closing the window, possibly after it has already been hidden.
void TForm46::closing()
{
    // A preview started here ends with the window, as the main window's stop ends it: its
    // result would open over a window the user has left.
    if (templatepreview_) emit stoppreview();
    // Cleared only after the signal. If the stop leads straight back to previewfinished(), the
    // flag is still true there and the progress panel gets hidden.
    templatepreview_ = false;
    saveopenedcyclegranwindow();
}

// Handles events for the editors, their viewports, the header line, the preview panel and the
// tree. Returning true ends an event here; false lets the widget deal with it as usual.
bool TForm46::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->SynEdit1 || watched == ui->SynEdit2) {
        // active_ follows the focus and stays put when the user moves on to the tree or a toolbar,
        // which is how their commands know the last editor used.
        if (type == QEvent::FocusIn) active_ = static_cast<widgets::CodeEdit*>(watched);
        return false;
    }
    for (widgets::CodeEdit* editor : {ui->SynEdit1, ui->SynEdit2}) {
        if (watched != editor->viewport()) continue;
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        // The enter and move events both derive from QDropEvent, so one cast serves all three
        // types.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasFormat(kTreeDragFormat)) return false; // the editor's own
        // The caret follows the pointer, and the editor under it becomes the active one.
        editor->setTextCursor(editor->cursorForPosition(drop->position().toPoint()));
        editor->setFocus();
        active_ = editor;
        // With a move, the source view could remove the dragged row after the drop; a copy leaves
        // the macro in the tree.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The dragged data is not decoded: the macro is taken from the tree's current item, which
        // relies on a drag starting from that item. The focus argument is false because the editor
        // already received the focus above.
        if (type == QEvent::Drop) insertmacro(ui->TW_46_1->currentItem(), editor, false, true);
        return true;
    }
    if (watched == ui->Edit1) {
        // The filter sees an event before the widget does. By the time of a release, the press has
        // already moved the caret, so the column is read from its new place.
        if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) selectheadercolumn();
        return false;
    }
    if (watched == ui->Panel11 || watched == ui->Label21) {
        // A click only puts the panel away. The preview goes on and templatepreview_ stays true,
        // so its end is still noticed.
        if (type == QEvent::MouseButtonRelease) ui->Panel11->hide();
        return false;
    }
    if (watched == ui->TW_46_1 && type == QEvent::KeyRelease) {
        getmacrosinfo();
    } else if (watched == ui->TW_46_1 && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QTreeWidgetItem* node = ui->TW_46_1->currentItem();
            // A group opens or closes, as a double click does; a macro goes into the editor.
            if (node && codeof(node) == -1)
                node->setExpanded(!node->isExpanded());
            else
                insertmacro(node, activeeditor(), false, false);
            // The key ends here; passed on, it could reach the dialog and press its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::setup

#include "moc_template_editor.cpp"
