/*
 * Loads the current link's page into the code view, sets the editor's controls up for the boundary
 * being edited and ends the work on closing. showEvent shows a placeholder and starts Timer2;
 * Timer2Timer prepares the controls from SetupState and the store, startload hands a request to
 * the loader, and pageloaded shows the answer. Another link or encoding goes through the same last
 * two steps, with loadkind_ telling the cases apart. The state must hold the slot code before the
 * window is shown, because the address, the visible controls and the name depend on it.
 */
#include "setup/boundary_editor_window.h"

#include "net/request_settings.h"
#include "net/rotation.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "setup/boundary_write_back.h"
#include "setup/cycle_block.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/url/url_links.h"
#include "ui_boundary_editor_window.h"
#include "widgets/window_work.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace hv::setup {

namespace {

const QString loadingpage = QStringLiteral("Загрузка кода страницы...");
const QString loadingdocument = QStringLiteral("Загрузка кода web-документа...");

// The links list draws the shown link on a light green background, the text 3 pixels from the
// item's left edge, in gray while the list is disabled.
class LinkDelegate : public QStyledItemDelegate {
public:
    // The state is kept by reference, so it has to outlive the list that owns the delegate.
    LinkDelegate(const SetupState& state, QObject* parent)
        : QStyledItemDelegate(parent), state_(state)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        const bool enabled = option.state & QStyle::State_Enabled;
        // The index is read at each painting, so a change shows after a mere repaint. The shown
        // link's green wins over the selection colour when both fall on one row.
        if (index.row() == state_.editor_link_index)
            painter->fillRect(option.rect, QColor(0xC0, 0xDC, 0xC0));
        else if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        QColor pen = option.palette.color(QPalette::Text);
        if (!enabled)
            pen = Qt::gray;
        else if (option.state & QStyle::State_Selected && index.row() != state_.editor_link_index)
            pen = option.palette.color(QPalette::HighlightedText);
        painter->setPen(pen);
        painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
        painter->restore();
    }

private:
    const SetupState& state_;
};

// The twenty ordinary boundaries have codes 1 to 8 and 11 to 22; 9 and 10 between them are the
// links boundary and the title.
bool isordinary(int code)
{
    return (code >= 1 && code <= 8) || (code >= 11 && code <= 22);
}

// The boundary list's item of a slot code, -1 when the code leaves it unchanged.
int listitemofcode(int code)
{
    // The list has no items for 9 and 10, which closes the gap: 8 gives item 7, 11 gives 8, 22
    // gives 19, and the repeating boundaries 23 to 27 give 20 to 24.
    if (code >= 1 && code <= 8) return code - 1;
    if (code >= 11 && code <= 22) return code - 3;
    if (code >= 23 && code <= 27) return code - 3;
    return -1;
}

bool editorisinteger(const QString& s)
{
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

} // namespace

// True for http and https addresses in either letter case, and for an absolute path to an existing
// file that is not executable. A folder, a relative path or another scheme gives false.
bool canopenindesktop(const QString& address)
{
    const QString lower = lowercasetext(address);
    if (lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://")))
        return true;
    if (!isabsolutepath(address)) return false;
    const QFileInfo file(address);
    return file.isFile() && !file.isExecutable();
}

TForm5::TForm5(const SetupContext& context, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm5>()), c_(context)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    ui->ComboBox1->setEditable(false);
    ui->RichEdit1->setReadOnly(true);
    ui->RichEdit1->sethtmlhighlighting(true);
    ui->Label5->hide();
    ui->Splitter2->setStretchFactor(0, 4);
    ui->Splitter2->setStretchFactor(1, 1);
    ui->ListBox1->setItemDelegate(new LinkDelegate(c_.state, ui->ListBox1));
    ui->ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->ListBox1->installEventFilter(this);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    // One shot per showing: the load begins from the event loop 187 ms later, after showEvent has
    // returned.
    Timer2.setSingleShot(true);
    Timer2.setInterval(187);
    connect(&Timer2, &QTimer::timeout, this, &TForm5::Timer2Timer);
    connect(&loader_, &EditorPageLoader::loaded, this, &TForm5::pageloaded);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TForm5::linkchosen);
    connect(ui->ListBox1, &QWidget::customContextMenuRequested, this, &TForm5::linksmenu);
    connect(ui->Button10, &QPushButton::clicked, this, &TForm5::Button10Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &QDialog::reject);
    // The position in this array is the box number that encodingclicked and fillboxes use, so both
    // arrays must keep the same order.
    const QAbstractButton* boxes[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                                      ui->CheckBox1, ui->CheckBox5};
    for (int i = 0; i < 5; ++i)
        connect(boxes[i], &QAbstractButton::clicked, this, [this, i] { encodingclicked(i); });
    setupmarking();
    setupcycle();
    setupbrowsertools();
    // However the window goes (its buttons, Esc, the window manager, or the program's
    // close-down, which hides it without done()), what it started ends with it.
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
}

// Defined here because the unique_ptr's delete needs Ui::TForm5 as a complete type.
TForm5::~TForm5() = default;

// Returns at once; the load follows from showEvent. Modality is set before showing, as a change
// has no effect on a visible window.
void TForm5::openeditor()
{
    setWindowModality(Qt::ApplicationModal);
    showMaximized();
}

// Mind the order: each number comes before its marker. setText causes no key release, so nothing
// is located until drawafterskip runs.
void TForm5::fillfields(const QString& startnumber, const QString& start, const QString& endnumber,
                        const QString& end)
{
    ui->Edit3->setText(startnumber);
    ui->Edit1->setText(start);
    ui->Edit5->setText(endnumber);
    ui->Edit2->setText(end);
}

void TForm5::showEvent(QShowEvent* event)
{
    // Until the first load starts, the window shows neither the last page nor the last
    // boundary's name.
    ui->RichEdit1->clearcolours();
    // Written to the view alone, not through setviewtext: the placeholder is not a page to seek
    // markers in.
    ui->RichEdit1->setPlainText(loadingpage);
    ui->Edit7->clear();
    setWindowTitle(QStringLiteral("Задание границ парсинга - ") + editoraddress());
    QDialog::showEvent(event);
    Timer2.start();
}

// Gives an empty string when no link is current or the index lies past the end of the entries.
QString TForm5::currententry() const
{
    const int i = c_.host.currentlink();
    const QStringList entries = c_.host.linkentries();
    return i >= 0 && i < entries.size() ? entries[i] : QString();
}

// Code 777 has its address in a stored field; the other codes read the current link's entry.
QString TForm5::editoraddress() const
{
    if (c_.state.boundaryslot == 777) return trimtext(c_.store.text(u"TForm80.Edit1"));
    return currententry();
}

// Switches the input widgets at all depths of the window. The code view is none of the listed
// types, so its state is left to the callers.
void TForm5::setinput(bool on)
{
    // While a page loads the window keeps painting but takes no input; "отмена" stays, and
    // closing aborts the load.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == ui->Button4) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QSpinBox*>(w))
            w->setEnabled(on);
    }
    // The loop has just enabled the encoding boxes as well; for code 777 they must go off again.
    if (on) setboxesenabled(c_.state.boundaryslot != 777);
}

void TForm5::setboxesenabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->CheckBox1, ui->CheckBox5})
        w->setEnabled(on);
}

// Ticks one box and clears the other four, which makes check boxes and radio buttons act as one
// group.
void TForm5::fillboxes(int box)
{
    QAbstractButton* boxes[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->CheckBox1,
                                ui->CheckBox5};
    for (int i = 0; i < 5; ++i) boxes[i]->setChecked(i == box);
}

// Takes the encoding over from the main window's buttons. On its page 1 only two of them count;
// elsewhere a later match overrides an earlier one, and with no match the boxes stay as they were.
void TForm5::checkrb()
{
    const auto on = [this](const char* button) {
        return c_.store.buttonchecked(QString(QStringLiteral("TForm1.") + QLatin1String(button)));
    };
    if (c_.host.mainpage() == 1) {
        if (on("RadioButton9")) fillboxes(0);
        if (on("RadioButton10")) fillboxes(1);
        return;
    }
    if (on("RadioButton7")) fillboxes(3);
    if (on("RadioButton5")) fillboxes(0);
    if (on("RadioButton6")) fillboxes(1);
    if (on("RadioButton3")) fillboxes(2);
    if (on("RadioButton14")) fillboxes(4);
}

// CheckBox1 is not tested: it falls through to Auto, the same as no tick.
engine::InputEncoding TForm5::checkedencoding() const
{
    if (ui->RadioButton1->isChecked()) return engine::InputEncoding::Ansi;
    if (ui->RadioButton2->isChecked()) return engine::InputEncoding::Utf8;
    if (ui->RadioButton3->isChecked()) return engine::InputEncoding::Koi;
    if (ui->CheckBox5->isChecked()) return engine::InputEncoding::Iso;
    return engine::InputEncoding::Auto;
}

// The list holds the entries from the first one on without gaps, so row i is entry i. linkchosen
// and editor_link_index rely on that, in the short list as in the full one.
void TForm5::copylinks(bool all)
{
    const QStringList entries = c_.host.linkentries();
    ui->Button10->hide();
    ui->ListBox1->clear();
    if (all || entries.size() < long_list)
        ui->ListBox1->addItems(entries);
    else {
        ui->ListBox1->addItems(entries.mid(0, shown_links));
        ui->Button10->show();
        ui->Button10->setToolTip(
            QStringLiteral("Показано только 7000 элементов, загрузить остальные ") +
            QString::number(entries.size() - shown_links) + u'?');
    }
}

// Prepares the window for the boundary in the state and starts the first load. It runs again at
// each showing, so what the last session left behind is reset here.
void TForm5::Timer2Timer()
{
    SetupState& s = c_.state;
    Timer2.stop();
    ui->ListBox1->clear();
    ui->RichEdit1->setPlainText(loadingpage);
    ui->RichEdit1->setEnabled(true);
    if (s.cycle_mode_flag) {
        ui->Panel7->show();
        writecyclelabels();
    }
    // Tags gathered and a whole-page view left pending in an earlier session must not carry over
    // into this one.
    s.cycle_gran_tags.clear();
    s.cycle_view_pending = false;

    const int code = s.boundaryslot;
    const BoundarySlot* row = findboundaryslot(code);
    const bool wide = !(code == 9 || code == 10 || code == 777);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ComboBox1, ui->Button11, ui->Button12,
                                                      ui->Button14, ui->CheckBox3})
        w->setVisible(wide);
    ui->CheckBox4->setVisible(wide && isordinary(code));
    if (wide && row && row->keepmarkers)
        ui->CheckBox3->setChecked(c_.store.flag(QString::fromLatin1(row->keepmarkers)));
    if (isordinary(code) && row && row->htmtotxt)
        ui->CheckBox4->setChecked(c_.store.flag(QString::fromLatin1(row->htmtotxt)));

    for (int n = 1; n <= 20; ++n)
        ui->ComboBox1->setItemText(n - 1,
                                   c_.store.caption(QString::fromLatin1(ordinaryslot(n).enable)));
    // The item is chosen before Edit7 is filled below, because a change of that field renames the
    // current item.
    if (const int item = listitemofcode(code); item >= 0) ui->ComboBox1->setCurrentIndex(item);

    copylinks(false);
    s.editor_link_index = c_.host.currentlink();
    // In a shortened list the current link may lie past the last row. No row is selected then, but
    // the index is kept and Button10Click selects it once the rest is loaded.
    if (s.editor_link_index >= 0 && s.editor_link_index < ui->ListBox1->count())
        ui->ListBox1->setCurrentRow(s.editor_link_index);
    ui->RichEdit1->setFocus();
    ui->Label5->hide();

    address_ = editoraddress();
    ui->Edit7->setEnabled(true);
    // Code 8 gives index 7 and code 11 gives 8. Other codes leave the index alone, so Image1Click
    // still knows the ordinary boundary edited last.
    if (isordinary(code)) s.editor_boundary_index = code <= 8 ? code - 1 : code - 3;
    setboxesenabled(code != 777);
    ui->Image1->setVisible(code != 9 && code != 10);

    QString name;
    if (isordinary(code) && row)
        name = c_.store.caption(QString::fromLatin1(row->enable));
    else if (code == 9)
        name = QStringLiteral("граница парсинга ссылок");
    else if (code == 10)
        name = QStringLiteral("заголовок");
    else if (code >= 23 && code <= 27)
        name = QStringLiteral("повторяющиеся границы ") + QString::number(code - 22);
    else if (code == 777)
        name = QStringLiteral("GETMORECONTENT");
    ui->Edit7->setText(name);
    ui->Edit7->setReadOnly(!isordinary(code));

    // Until pageloaded sets it again, encodingclicked ignores clicks.
    s.editor_ready = false;
    checkrb();
    setWindowTitle(QStringLiteral("Задание границ парсинга - ") + address_);
    ui->Button6->setToolTip(address_ +
                            QStringLiteral(" (нажмите любую клавишу для помещения "
                                           "выделенного фрагмента браузера в поле поиска)"));
    ui->Button2->setEnabled(true);
    ui->ListBox1->setEnabled(false);

    // No current link (an opener that did not check): nothing to read.
    if (code != 777 && c_.host.currentlink() < 0) {
        EditorPage failed;
        failed.text = editorfailuretext();
        failed.failed = true;
        // The failure takes the normal way through pageloaded, which gives the list and the inputs
        // back; it reads loadkind_, so that is set first.
        loadkind_ = LoadKind::first;
        pageloaded(failed);
        return;
    }
    // The address of code 777 is not treated as a file path and goes to the loader without
    // prepareeditoraddress.
    const bool local = code != 777 && isabsolutepath(address_);
    const QString prepared = code == 777 ? address_ : prepareeditoraddress(address_);
    followloadinbrowser(prepared);
    startload(LoadKind::first, prepared, local);
}

void TForm5::startload(LoadKind kind, const QString& address, bool local)
{
    // pageloaded ends in locating the markers, which reads these numbers, so text that is no
    // integer becomes "0" first.
    for (QLineEdit* e : {ui->Edit3, ui->Edit5})
        if (!editorisinteger(e->text())) e->setText(QStringLiteral("0"));
    EditorPageRequest r;
    r.address = address;
    r.local = local;
    // Only the first load can use the alternative way; a reload or a change of encoding does not.
    r.alternative = kind == LoadKind::first && c_.requests.use_clever_http();
    r.encoding = checkedencoding();
    r.useragent = c_.useragents.defaultuseragent();
    r.settings = c_.requests.values();
    // A null pointer tells the loader to work without the shared cookies.
    r.cookies = r.settings.use_cookie_manager ? &c_.requests.cookies() : nullptr;
    r.rules = c_.store.text(u"TForm84.Memo1");
    // The kind, the flag and the disabled inputs are in place before start(), since pageloaded
    // relies on the kind and undoes the other two.
    loadkind_ = kind;
    c_.state.editor_ready = false;
    setinput(false);
    loader_.start(r);
}

// Shows the loaded text, or the failure text, which comes the same way. In cycle mode the whole
// page is kept in the state and only one block is shown.
void TForm5::pageloaded(const EditorPage& page)
{
    SetupState& s = c_.state;
    QString text = page.text;
    if (page.ruled && loadkind_ != LoadKind::encoding) {
        ui->Label5->setText(QStringLiteral("функцией поиск-замены для основного кода вырезано ") +
                            QString::number(page.removed) + QStringLiteral(" символа(ов)"));
        ui->Label5->show();
    }
    if (s.cycle_mode_flag) {
        // The first load starts at block 1; a reload keeps the block the panel shows.
        if (loadkind_ == LoadKind::first) {
            // Unblocked, setValue could run SpinEdit1Change, which would cut a block from the page
            // still held from the previous load.
            const QSignalBlocker quiet(ui->SpinEdit1);
            ui->SpinEdit1->setValue(1);
            s.editor_cycle_index = 1;
        } else
            s.editor_cycle_index = ui->SpinEdit1->value();
        s.cycle_full_page = text;
        const bool keep = cyclekeepmarkers(c_.store, s.cycle_number);
        text = getcycleblock(s.cycle_full_page, s.cycle_start, s.cycle_end, keep, s.cycle_number,
                             s.editor_cycle_index)
                   .text;
        // The second call is there for its count: the very high block number takes it through the
        // page, as in cycleblock.
        s.cycle_block_count = getcycleblock(s.cycle_full_page, s.cycle_start, s.cycle_end, keep,
                                            s.cycle_number, 1000000)
                                  .count;
        ui->Label11->setText(QStringLiteral("всего циклов: ") +
                             QString::number(s.cycle_block_count));
    }
    showpagetext(text);
    ui->RichEdit1->setEnabled(true);
    setinput(true);
    s.editor_ready = true;
    ui->ListBox1->setEnabled(true);
    ui->Edit1->setToolTip(ui->Edit1->text());
    ui->Edit2->setToolTip(ui->Edit2->text());
    ui->ListBox1->setFocus();
    // The repaint moves the green background to the link now shown.
    ui->ListBox1->viewport()->update();
    // Emitted last, when the text is in view and the controls take input again.
    emit pageshown();
}

void TForm5::SHOWmustGoON()
{
    // Loads the newly current link. The marker fields are not refilled, so the same boundary is
    // sought in the new page, while checkrb sets the encoding back to the main window's choice.
    ui->RichEdit1->setPlainText(loadingdocument);
    ui->Label5->hide();
    address_ = editoraddress();
    checkrb();
    setWindowTitle(QStringLiteral("Задание границ парсинга - ") + address_);
    ui->Button2->setEnabled(true);
    const int code = c_.state.boundaryslot;
    const bool local = code != 777 && isabsolutepath(address_);
    const QString prepared = code == 777 ? address_ : prepareeditoraddress(address_);
    followloadinbrowser(prepared);
    startload(LoadKind::reload, prepared, local);
}

void TForm5::encodingclicked(int box)
{
    if (!c_.state.editor_ready) {
        // A click during a load changes nothing: the boxes show the load's choice.
        return;
    }
    c_.state.editor_ready = false;
    // Has to come before startload, which reads the encoding from the boxes. It also ticks a box
    // again that the click has just cleared.
    fillboxes(box);
    c_.state.editor_ready = true;
    ui->RichEdit1->setEnabled(false);
    const QString entry = currententry();
    if (entry.isEmpty()) return;
    startload(LoadKind::encoding, entry, isabsolutepath(entry));
}

void TForm5::linkchosen()
{
    const int row = ui->ListBox1->currentRow();
    // A choice made while a load is running is dropped, not queued.
    if (row < 0 || loader_.busy()) return;
    // The host must know the new link first, as SHOWmustGoON gets its address from there.
    c_.host.setcurrentlink(row);
    c_.state.editor_link_index = row;
    ui->ListBox1->setEnabled(false);
    SHOWmustGoON();
}

void TForm5::Button10Click()
{
    ui->Button10->hide();
    ui->ListBox1->setEnabled(false);
    copylinks(true);
    ui->ListBox1->setEnabled(true);
    // Refilling the list cleared its selection, so the shown link is selected again, now also if
    // it lay past the shortened list.
    if (c_.state.editor_link_index >= 0) ui->ListBox1->setCurrentRow(c_.state.editor_link_index);
}

// Works on the current item, not on the one under `at`. The address is copied into the actions.
void TForm5::linksmenu(const QPoint& at)
{
    QListWidgetItem* item = ui->ListBox1->currentItem();
    if (!item) return;
    const QString url = getentryurl(item->text());
    QMenu menu(this);
    menu.addAction(QStringLiteral("скопировать ссылку в буфер"), this,
                   [url] { QApplication::clipboard()->setText(url); });
    menu.addAction(QStringLiteral("просмотреть в браузере"), this, [this, url] {
        if (canopenindesktop(url)) c_.messages.shellopen(url);
    });
    menu.exec(ui->ListBox1->viewport()->mapToGlobal(at));
}

bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyRelease) {
        // Left, Right and Enter load the selected link; Up and Down only move the selection. The
        // event then goes on to the base class.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Return ||
            key == Qt::Key_Enter)
            linkchosen();
    }
    return QDialog::eventFilter(watched, event);
}

// Runs however the window closes, also without done(), so it holds only the ending of work under
// way.
void TForm5::stopwork()
{
    // A first load not begun yet never begins; one in flight is aborted and shows nothing.
    Timer2.stop();
    loader_.abort();
    if (c_.state.browser_opened && onbrowserclose) onbrowserclose();
}

void TForm5::done(int result)
{
    SetupState& s = c_.state;
    // The callback runs while the flag is still set and the gathered tags are in the state; the
    // flag is cleared afterwards, or the next opening would start in cycle mode.
    if (s.cycle_mode_flag) {
        ui->Panel7->hide();
        if (oncycleclose) oncycleclose();
    }
    s.cycle_mode_flag = false;
    s.editor_ready = true;
    c_.host.updateselected();
    if (s.opened_from_template_editor) {
        if (ontemplateeditorclose) ontemplateeditorclose();
        s.opened_from_template_editor = false;
    }
    // Comes last: it hides the window and reports the result, when the shared state is already
    // back to normal.
    QDialog::done(result);
}

} // namespace hv::setup

#include "moc_boundary_editor_window.cpp"
