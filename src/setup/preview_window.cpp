/*
 * Shows the result of one preview run as a web page, as highlighted text or as a cell table,
 * beside the link list and the document's pictures. A run ends in finishpreview, which stores the
 * code, file and pictures; f42show then settles the page and loadpreview42 fills the open one, or
 * puts a failure message on page 1. Moving to another entry goes through the host, and the list
 * stays locked until finishpreview unlocks it. The showing_ flag marks page switches made by the
 * code, so the page-change handler does not load too. The web view may not exist yet when a result
 * arrives; setupview then opens it later. Closing ends in stopwork.
 */
#include "setup/preview_window.h"

#include "engine/content_engine.h"
#include "engine/result_codes.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/preview_host.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/tools/find_next.h"
#include "text/url/url_links.h"
#include "widgets/code_edit.h"
#include "widgets/page_view.h"
#include "widgets/settings_binder.h"
#include "widgets/window_work.h"

#include "ui_preview_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWindow>

#include <cmath>

namespace hv::setup {

namespace {

const QString kCaption = QStringLiteral("Предпросмотр элемента");
// Both counts include the fixed row 0 and column 0, so 77 rows and 77 columns are there for data
// before loadcsvws has to grow the table.
constexpr int kGridSize = 78;
constexpr int kNumberColumnWidth = 37;
// A list of 32999 entries is still shown whole; from 33000 on it is cut to kCutListLength. The
// button hint in FormShow spells out the 7000 as text, so the two must be changed together.
constexpr int kWholeListLimit = 33000;
constexpr int kCutListLength = 7000;
// Text shown in the view itself is handed over in one piece; the engine takes at most 2 MB so.
constexpr qint64 kInlineTextLimit = 1500 * 1024;

bool istextsuffix(const QString& path)
{
    // Only the part after the last dot counts, in any letter case: "list.CSV" matches,
    // "a.txt.html" does not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"txt" || suffix == u"csv";
}

} // namespace

// An empty string means the code has no text of its own here, not that the run succeeded;
// previewfailuremessage makes that distinction.
QString previewresultmessage(int code)
{
    using namespace engine::code;
    switch (code) {
    case notloaded:
        return QStringLiteral("Программе не удалось загрузить страницу.\n"
                              "Возможные причины:\n"
                              " - Некорректный адрес;\n"
                              " - Программа не может получить доступ в интернет;\n"
                              " - Сайт блокирует ваши запросы.");
    case allempty:
        return QStringLiteral(
            "Указанные вами границы парсинга не содержат текста на запрашиваемой странице.");
    case noarticle:
        return QStringLiteral(
            "Программе не удалось автоматически найти текст статьи на данной web-странице.");
    case requiredempty:
        return QStringLiteral(
            "Включен чекбокс \"обязательна\" (в дополнительных настройках границ парсинга) или не "
            "найдена одна (или несколько) заданных границ парсинга (при включенном параметре \"не "
            "сохранять при отсутствии одной из границ\"). Документ не будет сохранен.");
    case filter1:
        return QStringLiteral("Включена функция фильтрации документов по списку ключевиков. Эта "
                              "страница отфильтрована (фильтр 1)!");
    case filenotloaded:
        return QStringLiteral("Программе не удалось загрузить указанный файл.");
    case tooshort:
        return QStringLiteral("Сработал фильтр \"минимальная длина статей\".");
    case noimages:
        return QStringLiteral("Сработал фильтр \"не сохранять документы без картинок\".");
    case brokenimages:
        return QStringLiteral("Сработал фильтр \"не сохранять документы с битыми картинками\".");
    case 12:
        return QStringLiteral("Сработал макрос шаблона вывода DIGIFILTER.");
    case filter2:
        return QStringLiteral("Включена функция фильтрации документов по списку ключевиков. Эта "
                              "страница отфильтрована (фильтр 2)!");
    case toolong:
        return QStringLiteral("Сработал фильтр \"максимальная длина статей\".");
    case emptydocument:
        return QStringLiteral("Результирующий документ оказался пустым.");
    case 26:
        return QStringLiteral("Сработал макрос шаблона вывода [MUSTBE]");
    default:
        return QString();
    }
}

// An empty result is the window's sign that there is a document to show: f42show's callers and
// loadpreview42 branch on it. A code unknown to previewresultmessage falls back to the engine's
// general text unless it is `saved`.
QString previewfailuremessage(int code)
{
    const QString message = previewresultmessage(code);
    // A document that could not be written is a failure too, never an empty page.
    if (message.isEmpty() && code != engine::code::saved) return engine::resultmessage(code);
    return message;
}

// The extension must carry its dot: ".HTM" gives page 0 and ".csv" page 2, while "csv" or an empty
// string ends on the text page, 1.
int previewpageforextension(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == u".htm" || e == u".html") return 0;
    if (e == u".csv") return 2;
    return 1;
}

// ---- Delegates ----

// The link list: the previewed entry on money green, grey text while the list is disabled, the
// text 3 pixels from the left edge, 13-pixel rows.
class TForm42::LinkDelegate : public QStyledItemDelegate {
public:
    // The form is the delegate's parent and so deletes it; the view does not take ownership of a
    // delegate.
    explicit LinkDelegate(TForm42* form) : QStyledItemDelegate(form), form_(form) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), 13);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        QColor background = option.palette.color(QPalette::Base);
        // The position is read from the host at each paint, so a change there shows only after a
        // repaint; deleteentry asks for one itself.
        if (index.row() == form_->host_.previewlinkindex()) background = QColor(0xC0, 0xDC, 0xC0);
        // Later assignments win: the selection colour covers the green of the previewed entry, and
        // below, grey covers both text colours when the list is disabled.
        if (selected) background = option.palette.color(QPalette::Highlight);
        p->fillRect(option.rect, background);
        QColor text = selected ? option.palette.color(QPalette::HighlightedText)
                               : option.palette.color(QPalette::Text);
        if (!enabled) text = Qt::gray;
        p->setPen(text);
        QFont font = option.font;
        font.setPixelSize(11);
        p->setFont(font);
        p->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
    }

private:
    TForm42* form_;
};

// ---- The window ----

TForm42::TForm42(project::SettingsStore& store, platform::Messages& messages, PreviewHost& host,
                 engine::ContentEngine& engine, const QString& programfolder, QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::TForm42>()), store_(store),
      messages_(messages), host_(host), engine_(engine)
{
    // This has to come first, since everything below reaches its widgets through ui.
    ui->setupUi(this);
    binder_ = new widgets::SettingsBinder(store_, this);

    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 0);
    ui->Splitter1->setSizes({800, 300});
    ui->Splitter2->setSizes({400, 120});

    ui->RichEdit1->sethtmlhighlighting(true);
    ui->RichEdit1->setlinenumbers(false);
    ui->RichEdit1->setwordwrap(true);
    ui->RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->RichEdit1->clear();
    ui->SynEdit1->sethtmlhighlighting(true);
    ui->SynEdit1->setlinenumbers(false);

    QTableWidget* grid = ui->StringGrid1;
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->horizontalHeader()->setDefaultSectionSize(100);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setRowCount(kGridSize);
    grid->setColumnCount(kGridSize);
    grid->setColumnWidth(0, kNumberColumnWidth);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < kGridSize; ++c) grid->setItem(0, c, new QTableWidgetItem);
    // Starts at 1 because the loop before it has already made the corner cell; setItem hands the
    // items to the table.
    for (int r = 1; r < kGridSize; ++r) grid->setItem(r, 0, new QTableWidgetItem);
    for (int c = 0; c < kGridSize; ++c) grid->item(0, c)->setFlags(Qt::ItemIsEnabled);
    for (int r = 1; r < kGridSize; ++r) grid->item(r, 0)->setFlags(Qt::ItemIsEnabled);
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int c = 0; c < kGridSize; ++c) grid->item(0, c)->setBackground(fixed);
    for (int r = 1; r < kGridSize; ++r) grid->item(r, 0)->setBackground(fixed);

    links_ = new QStringListModel(this);
    ui->ListBox1->setModel(links_);
    ui->ListBox1->setItemDelegate(new LinkDelegate(this));
    ui->ListBox2->setup(widgets::previewthumbstyle(), widgets::thumbplaceholder(programfolder));
    ui->Panel4->hide();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TForm42::Timer1Timer);
    // This signal both starts and ends the pointer check: a shown address starts Timer1, a cleared
    // bar stops it.
    connect(ui->StatusBar1, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            Timer1.stop();
        else
            followhoveredlink();
    });

    // Actions and menus.
    addAction(ui->Action1);
    addAction(ui->FClose);
    connect(ui->Action1, &QAction::triggered, this, [this] {
        if (ui->Edit1->text().isEmpty())
            ui->Edit1->setFocus();
        else
            searchmore42();
    });
    connect(ui->FClose, &QAction::triggered, this, &QWidget::close);
    connect(ui->N1, &QAction::triggered, this, &TForm42::N1Click);
    connect(ui->N2, &QAction::triggered, this, &TForm42::N2Click);
    // With no current entry the row is -1, which deleteentry turns away.
    connect(ui->Del1, &QAction::triggered, this,
            [this] { deleteentry(ui->ListBox1->currentIndex().row()); });
    connect(ui->N3, &QAction::triggered, this, &TForm42::N3Click);
    connect(ui->ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenu1"));
        menu.addAction(ui->N1);
        menu.addAction(ui->N2);
        menu.addSeparator();
        menu.addAction(ui->Del1);
        menu.exec(ui->ListBox1->viewport()->mapToGlobal(pos));
    });
    connect(ui->ListBox2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenu2"));
        menu.addAction(ui->N3);
        menu.exec(ui->ListBox2->viewport()->mapToGlobal(pos));
    });

    // Pages, search, grid.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Reacts to the user's own tab changes; code that switches pages sets showing_ first and
        // does its loading itself.
        if (!showing_) loadpreview42();
    });
    connect(ui->Button1, &QPushButton::clicked, this, [this] {
        ui->Button1->setFocus(); // as a click on a button takes the focus
        newsearch();
    });
    connect(ui->Button2, &QPushButton::clicked, this, [this] {
        ui->Button2->setFocus();
        searchmore42();
    });
    // textEdited comes from typing and not from setText, so filling the field in code starts no
    // search.
    connect(ui->Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        ui->Edit1->setToolTip(text);
        newsearch();
    });
    connect(ui->StringGrid1, &QTableWidget::currentCellChanged, this, [this] { showcell(); });
    // A click on the cell that is already current changes no current cell, so the signal above
    // stays silent and this one refreshes the text.
    connect(ui->StringGrid1, &QTableWidget::cellClicked, this, [this] { showcell(); });
    // The filter gives Enter a meaning in both fields and handles the list's keys; see
    // eventFilter.
    ui->Edit1->installEventFilter(this);
    ui->Edit2->installEventFilter(this);
    ui->ListBox1->installEventFilter(this);
    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { previewentry(index.row()); });
    connect(ui->ListBox2, &QAbstractItemView::doubleClicked, this, &TForm42::ListBox2DblClick);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm42::Button3Click);
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TForm42::CheckBoxClick);
    connect(ui->CheckBox3, &QCheckBox::clicked, this, &TForm42::CheckBoxClick);
    connect(ui->preview_web_view_holder, &widgets::PageViewHolder::created, this,
            &TForm42::setupview);
    // Every way out, the program's close-down too (it hides the window), ends what the window
    // has going.
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
}

// Defined here, where the generated Ui::TForm42 is complete, because the unique_ptr must be able
// to delete it.
TForm42::~TForm42() = default;

// May be null: the holder makes the view late, so callers test the result before use.
widgets::PageView* TForm42::preview_web_view() const
{
    return ui->preview_web_view_holder->view();
}

void TForm42::setupview(widgets::PageView* view)
{
    view->setObjectName(QStringLiteral("preview_web_view"));
    view->setAccessibleName(QStringLiteral("предпросмотр элемента"));
    // The checkboxes are applied before anything is loaded, so the first page already follows
    // them. CheckBoxClick can therefore skip its work while there is no view.
    view->setpicturesenabled(ui->CheckBox2->isChecked());
    view->setscriptsenabled(ui->CheckBox3->isChecked());
    connect(view, &widgets::PageView::hoveredlink, ui->StatusBar1,
            [this](const QString& url) { ui->StatusBar1->showMessage(url); });
    // The signal belongs to the profile, not to this view, so downloads of other pages on the same
    // profile arrive here too; viewdownload sorts them out by page.
    connect(view->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* request) { viewdownload(request); });
    // The view comes with the first show of page 0: a result waiting for it is shown now.
    if (isVisible() && preview_result_code_ == 0 && ui->PageControl1->currentIndex() == 0 &&
        previewfailuremessage(preview_result_code_).isEmpty())
        openpage0();
}

// ---- Showing and results ----

void TForm42::finishpreview(int resultcode, const QString& resultfile, const QStringList& files,
                            bool stopped, const QString& outputextension)
{
    // A stopped run changes nothing: the stored code, file and pictures of the result before it
    // stay in place.
    if (stopped) return;
    preview_result_code_ = resultcode;
    preview_result_file_ = resultfile;
    preview_file_list_ = files;
    if (isVisible()) {
        // -1 tells f42show to keep the page that is open, so a user going through entries on the
        // table page stays there rather than being moved by the file type.
        preview_page_index_ = -1;
        f42show();
    } else {
        preview_page_index_ = previewpageforextension(outputextension);
        // The page is chosen before the window shows, so the web view (and the browser engine
        // with it) is made only when the page view is what opens.
        showing_ = true;
        // A failed run opens on page 1, where loadpreview42 writes its message.
        ui->PageControl1->setCurrentIndex(
            previewfailuremessage(resultcode).isEmpty() ? preview_page_index_ : 1);
        showing_ = false;
        // Application-modal as the original's modal window, but without a loop of its own: the
        // engine's end call returns at once and previews started here refresh the window.
        setWindowModality(Qt::ApplicationModal);
        // A preview started from a modal window (the template editor) stands over that window,
        // so the window manager keeps it above it; one started from the main window stands on
        // its own, never over an editor closed since.
        QWidget* over = QApplication::activeModalWidget();
        // Asking for the id forces the native window into being; before that windowHandle() may be
        // null and there would be nothing to set the parent on.
        winId();
        windowHandle()->setTransientParent(over && over != this ? over->windowHandle() : nullptr);
        // Showing leads through showEvent and FormShow to f42show, so this branch does not call
        // f42show itself.
        showMaximized();
    }
    // Undoes the lock previewentry put on the list when the run started. The focus has to follow,
    // since a disabled widget cannot take it.
    ui->ListBox1->setEnabled(true);
    if (isVisible()) ui->ListBox1->setFocus();
    fillpictures(preview_file_list_);
    // Drops the step that previewstep added to the caption while the run was going.
    setWindowTitle(kCaption);
}

// The caption is built from kCaption each time, so a new step replaces the last one instead of
// being appended to it.
void TForm42::previewstep(const QString& step)
{
    setWindowTitle(kCaption + QStringLiteral(" - ") + step);
}

void TForm42::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not reload the lists and the document.
    if (!event->spontaneous()) FormShow();
}

void TForm42::FormShow()
{
    ui->Panel4->hide();
    const QStringList entries = host_.linkentries();
    if (entries.size() < kWholeListLimit) {
        links_->setStringList(entries);
    } else {
        // With 40000 entries, the first 7000 are listed and the button's hint offers the other
        // 33000. Positions still agree with the main list, as the cut takes a leading part.
        links_->setStringList(entries.mid(0, kCutListLength));
        ui->Panel4->show();
        ui->Button3->setToolTip(
            QStringLiteral("Показано только 7000 элементов, загрузить остальные ") +
            QString::number(entries.size() - kCutListLength) + u'?');
    }
    const int current = host_.currentlink();
    // The main list's current entry can lie beyond a cut list, and it is -1 when there is none; in
    // both cases no row is made current.
    if (current >= 0 && current < links_->rowCount())
        ui->ListBox1->setCurrentIndex(links_->index(current));
    fillpictures(preview_file_list_);
    setWindowTitle(kCaption);
    f42show();
    ui->ListBox1->setFocus();
}

void TForm42::f42show()
{
    // Tabs and the panel make sense only with a document; on a failure they are hidden and page 1
    // holds just the message.
    const bool saved = preview_result_code_ == 0;
    ui->PageControl1->tabBar()->setVisible(saved);
    // Without its tab bar the page control would take the focus for a hidden bar and hold Tab.
    ui->PageControl1->setFocusPolicy(saved ? Qt::TabFocus : Qt::NoFocus);
    ui->Panel1->setVisible(saved);
    if (preview_page_index_ != -1) {
        showing_ = true;
        ui->PageControl1->setCurrentIndex(preview_page_index_);
        // Without the flag the page change would run loadpreview42, and the call below would load
        // the same document a second time.
        showing_ = false;
    }
    loadpreview42();
    // stopwork clears this flag, so it has to be set again each time the window is shown. An
    // address may already be in the bar, hence the call that follows.
    followinghover_ = true;
    followhoveredlink();
}

void TForm42::followhoveredlink()
{
    // Starts the timer only while it is idle: start() on a running timer begins its interval anew,
    // and a quick series of addresses would keep putting off the check.
    if (followinghover_ && !ui->StatusBar1->currentMessage().isEmpty() && !Timer1.isActive())
        Timer1.start();
}

void TForm42::loadpreview42()
{
    // The message is decided before the page: a run with one never reaches the file loading below,
    // whichever page was open.
    const QString message = previewfailuremessage(preview_result_code_);
    if (!message.isEmpty()) {
        showing_ = true;
        ui->PageControl1->setCurrentIndex(1);
        showing_ = false;
        ui->RichEdit1->showpage(message);
        return;
    }
    switch (ui->PageControl1->currentIndex()) {
    case 0:
        openpage0();
        break;
    case 1:
        if (preview_view_loaded_) {
            // The page left behind is blanked so that its scripts and media do not go on under the
            // text. Clearing the flag keeps this to once per loaded page.
            if (widgets::PageView* view = preview_web_view()) view->blank();
            preview_view_loaded_ = false;
        }
        showtextfile(preview_result_file_);
        break;
    case 2:
        loadcsvws(preview_result_file_);
        break;
    }
}

void TForm42::openpage0()
{
    widgets::PageView* view = preview_web_view();
    if (!view) return; // made when page 0 is first shown; setupview opens the result then
    const QFileInfo info(preview_result_file_);
    // An empty path or a vanished file gives a blank page, so the document of an earlier run does
    // not stay in view.
    if (preview_result_file_.isEmpty() || !info.isFile()) {
        view->blank();
        return;
    }
    // Set for both ways of showing below; CheckBoxClick uses it to choose between opening the
    // result again and a plain reload.
    preview_view_loaded_ = true;
    // Text and tables are shown as text: a file the engine would rather save is never handed to
    // its download path.
    if (istextsuffix(preview_result_file_) && info.size() <= kInlineTextLimit) {
        bool ok = false;
        const QString text = readtextfile(preview_result_file_, &ok);
        view->setContent(text.toUtf8(), QStringLiteral("text/plain;charset=utf-8"),
                         QUrl::fromLocalFile(preview_result_file_));
        return;
    }
    // A text or table file above kInlineTextLimit comes this way too. If the engine turns it into
    // a download, viewdownload catches it and shows its text.
    view->navigate(info.absoluteFilePath());
}

void TForm42::viewdownload(QObject* object)
{
    auto* request = qobject_cast<QWebEngineDownloadRequest*>(object);
    widgets::PageView* view = preview_web_view();
    // Requests of other pages on the shared profile are left untouched, neither cancelled nor
    // shown.
    if (!request || !view || request->page() != view->page()) return;
    // Cancelled before the file is read, so that nothing is saved to disk; the text is then put
    // into the view instead.
    request->cancel();
    // toLocalFile is empty for an address that is not a file, which leaves ok false and ends in a
    // blank page.
    const QString path = request->url().toLocalFile();
    bool ok = false;
    const QString text = path.isEmpty() ? QString() : readtextfile(path, &ok);
    if (!ok) {
        view->blank();
        return;
    }
    view->setContent(text.left(int(kInlineTextLimit)).toUtf8(),
                     QStringLiteral("text/plain;charset=utf-8"), request->url());
}

// A file that cannot be read clears the text, so what an earlier document left there is not taken
// for this one.
void TForm42::showtextfile(const QString& path)
{
    bool ok = false;
    const QString text = path.isEmpty() ? QString() : readtextfile(path, &ok);
    if (ok)
        ui->RichEdit1->showpage(text);
    else
        ui->RichEdit1->clear();
}

// ---- Search ----

void TForm42::newsearch()
{
    // Position 1 with no continuation is the state of a first search. It is used for each edit of
    // the pattern, for Button1 and for Enter in the search field.
    preview_search_pos_ = 1;
    preview_search_continued_ = false;
    searchmore42();
}

void TForm42::searchmore42()
{
    // findnext works on a local copy of the state; the two fields are written back below even when
    // nothing is found, so the next call goes on from what it left.
    FindNextState state{preview_search_pos_, preview_search_continued_};
    const FindNextHooks hooks = findnexthooks(messages_, ui->Edit1->hasFocus());
    const QString pattern = ui->Edit1->text();
    const int found =
        findnext(ui->RichEdit1->toPlainText(), pattern, ui->CheckBox1->isChecked(), state, hooks);
    preview_search_pos_ = state.search_pos;
    preview_search_continued_ = state.search_continued;
    if (found < 0) return;
    // While the user is typing in the search field the focus stays there, otherwise the next
    // letter would go to the text.
    if (!ui->Edit1->hasFocus()) ui->RichEdit1->setFocus();
    ui->RichEdit1->setselection(found, int(pattern.size()));
}

// ---- Cell table ----

QString TForm42::getcsvpart(const QString& line) const
{
    // Together with cutcsvpart this splits a line step by step: with ";" the line "a;b;c" gives
    // "a" here and "b;c" there. A line without the separator is one cell.
    const int p = line.indexOf(preview_csv_separator_);
    return p < 0 ? line : line.left(p);
}

// Skips the whole separator, which may be longer than one character. An empty result means nothing
// is left, and that ends the loop in loadcsvws.
QString TForm42::cutcsvpart(const QString& line) const
{
    const int p = line.indexOf(preview_csv_separator_);
    return p < 0 ? QString() : line.mid(p + preview_csv_separator_.size());
}

// Empties the data cells but keeps the table's size and items for reuse, so rows and columns added
// for a bigger file remain. It also writes the row numbers, which the constructor left blank.
void TForm42::cleargrid()
{
    QTableWidget* grid = ui->StringGrid1;
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int r = 1; r < grid->rowCount(); ++r) {
        for (int c = 1; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) item->setText(QString());
        QTableWidgetItem* number = grid->item(r, 0);
        if (!number) {
            number = new QTableWidgetItem;
            number->setFlags(Qt::ItemIsEnabled);
            number->setBackground(fixed);
            grid->setItem(r, 0, number);
        }
        number->setText(QString::number(r));
    }
}

void TForm42::loadcsvws(const QString& path)
{
    ui->SynEdit1->clear();
    // An empty separator must not get through: it would be found at position 0 and cut nothing
    // off, so the loop over a non-empty line would never end.
    preview_csv_separator_ = ui->Edit2->text().isEmpty() ? QStringLiteral(";") : ui->Edit2->text();
    bool ok = false;
    const QString text = path.isEmpty() ? QString() : readtextfile(path, &ok);
    if (!ok) {
        messages_.showmessage(QStringLiteral("Программе не удалось загрузить файл ") + path);
        return;
    }
    const QStringList lines = splitlines(text);
    QTableWidget* grid = ui->StringGrid1;
    // Repainting is held back while the cells are filled one by one; every path from here on
    // reaches the call that turns it on again.
    grid->setUpdatesEnabled(false);
    cleargrid();
    const QBrush fixed = palette().brush(QPalette::Button);
    int widest = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString rest = lines[i];
        int column = 1;
        // The body runs at least once, so an empty line still takes its row. "a;;b" fills columns
        // 1 to 3 with an empty middle cell; "a;" stops after column 1.
        do {
            const QString cell = getcsvpart(rest);
            rest = cutcsvpart(rest);
            // Line i goes to row i + 1, below the fixed row. With 78 rows, line index 77 needs row
            // 78, so the count becomes 79 and the new row is numbered 78.
            if (i + 1 >= grid->rowCount()) {
                grid->setRowCount(i + 2);
                auto* number = new QTableWidgetItem(QString::number(i + 1));
                number->setFlags(Qt::ItemIsEnabled);
                number->setBackground(fixed);
                grid->setItem(i + 1, 0, number);
            }
            // A new column needs its fixed cell in row 0 as well; the constructor made those for
            // the first 78 columns only.
            if (column >= grid->columnCount()) {
                grid->setColumnCount(column + 1);
                auto* head = new QTableWidgetItem;
                head->setFlags(Qt::ItemIsEnabled);
                head->setBackground(fixed);
                grid->setItem(0, column, head);
            }
            if (QTableWidgetItem* item = grid->item(i + 1, column))
                item->setText(cell);
            else
                grid->setItem(i + 1, column, new QTableWidgetItem(cell));
            widest = std::max(widest, column);
            ++column;
        } while (!rest.isEmpty());
    }
    grid->setUpdatesEnabled(true);
    // The first visible row and column stay in what the file fills.
    QScrollBar* rows = grid->verticalScrollBar();
    // The bars count whole rows and columns here, because the constructor set scrolling per item,
    // so their values compare directly with the line count and the widest column.
    if (rows->value() > lines.size()) rows->setValue(int(lines.size()));
    QScrollBar* columns = grid->horizontalScrollBar();
    if (columns->value() > widest) columns->setValue(widest);
    // The current cell may hold new text without having changed its place, in which case no signal
    // would refresh the editor.
    showcell();
}

void TForm42::showcell()
{
    const QTableWidgetItem* item = ui->StringGrid1->currentItem();
    ui->SynEdit1->showpage(item ? item->text() : QString());
}

void TForm42::scrollpreviewtostart()
{
    // Value 1, not 0, since scrolling goes by item: the first data row and column come to the
    // edge, past the fixed cells.
    ui->StringGrid1->verticalScrollBar()->setValue(1);
    ui->StringGrid1->horizontalScrollBar()->setValue(1);
}

// ---- Link list ----

void TForm42::previewentry(int position)
{
    if (position >= 0) host_.setpreviewlinkindex(position);
    // If no run started, the list stays usable. Once one has, it is locked until finishpreview,
    // and the pictures of the old document are taken away at once.
    if (!host_.webpreview(position)) return;
    ui->ListBox1->setEnabled(false);
    ui->ListBox2->setentries({});
}

void TForm42::deleteentry(int position)
{
    if (position < 0 || position >= links_->rowCount()) return;
    // Both lists lose the same position, in step; a list cut by FormShow is a leading part of the
    // main one, so its row numbers hold there too.
    links_->removeRows(position, 1);
    host_.deletelink(position);
    const int previewed = host_.previewlinkindex();
    if (position == previewed) {
        if (links_->rowCount() == 0) {
            close();
            return;
        }
        // The last entry gone, its new last one takes its place.
        const int next = std::min(previewed, links_->rowCount() - 1);
        ui->ListBox1->setCurrentIndex(links_->index(next));
        previewentry(next);
    } else if (position < previewed) {
        // Keeps the mark on the same entry: with 6 previewed, deleting 2 moves that entry to 5. A
        // deletion below it needs no change.
        host_.setpreviewlinkindex(previewed - 1);
    }
    ui->ListBox1->setCurrentIndex(links_->index(std::min(position, links_->rowCount() - 1)));
    // The green row depends on the host's index, of which the view knows nothing, so it has to be
    // told to repaint.
    ui->ListBox1->viewport()->update();
}

void TForm42::N1Click()
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    if (!current.isValid()) return;
    QApplication::clipboard()->setText(getentryurl(current.data().toString()));
}

void TForm42::N2Click()
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    if (!current.isValid()) return;
    const QString address = getentryurl(current.data().toString());
    if (openabletarget(address)) messages_.shellopen(address);
}

bool TForm42::openabletarget(const QString& target) const
{
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) return true;
    const QFileInfo info(target);
    return info.isAbsolute() && info.isFile() && !info.isExecutable();
}

void TForm42::Button3Click()
{
    ui->Panel4->hide();
    ui->ListBox1->setEnabled(false);
    // Lets the hidden panel and the greyed list be drawn before the long list is loaded, which
    // holds up the window.
    QApplication::processEvents();
    links_->setStringList(host_.linkentries());
    ui->ListBox1->setEnabled(true);
    // Replacing the strings resets the model and loses the current row, so it is set again, to the
    // previewed entry.
    const int previewed = host_.previewlinkindex();
    if (previewed >= 0 && previewed < links_->rowCount())
        ui->ListBox1->setCurrentIndex(links_->index(previewed));
}

// ---- Picture list ----

void TForm42::fillpictures(const QStringList& files)
{
    ui->ListBox2->setentries(files);
}

const ThumbRecord& TForm42::thumbrecord(int n)
{
    return ui->ListBox2->thumbrecord(n);
}

QString TForm42::thumbtext(int n) const
{
    return ui->ListBox2->thumbtext(n);
}

bool TForm42::preview_thumbs_waiting() const
{
    return ui->ListBox2->waiting();
}

const std::vector<ThumbRecord>& TForm42::preview_thumb_cache() const
{
    return ui->ListBox2->store().records();
}

QImage TForm42::placeholder() const
{
    return ui->ListBox2->placeholder();
}

void TForm42::ListBox2DblClick()
{
    const QModelIndex current = ui->ListBox2->currentIndex();
    if (!current.isValid()) return;
    const QString file = current.data().toString();
    // A desktop that cannot open it says so itself, naming the file.
    if (!openabletarget(file))
        messages_.showmessage(QStringLiteral("Не удалось открыть изображение!"));
    else
        messages_.shellopen(file);
}

void TForm42::N3Click()
{
    const QModelIndex current = ui->ListBox2->currentIndex();
    // A desktop without a file manager says so itself ("Не удалось открыть проводник
    // системы!"), naming the file.
    if (current.isValid()) messages_.showinfolder(current.data().toString());
}

// ---- Web view ----

void TForm42::CheckBoxClick()
{
    widgets::PageView* view = preview_web_view();
    // Nothing is lost without a view: setupview reads both checkboxes when it is made.
    if (!view) return;
    view->setpicturesenabled(ui->CheckBox2->isChecked());
    view->setscriptsenabled(ui->CheckBox3->isChecked());
    // The result is opened again rather than reloaded: text shown in the view has no address
    // the engine could load a second time.
    if (ui->PageControl1->currentIndex() == 0 && isVisible()) {
        if (preview_view_loaded_)
            openpage0();
        else
            view->reload();
    }
}

void TForm42::Timer1Timer()
{
    // The link under the pointer comes from the view; once the pointer leaves the view the
    // panel is cleared.
    widgets::PageView* view = preview_web_view();
    // Ends the timer by itself when there is nothing left to watch, so it does not tick while the
    // bar is empty.
    if (!view || ui->StatusBar1->currentMessage().isEmpty()) {
        Timer1.stop();
        return;
    }
    // The pointer is compared in the view's own coordinates. Clearing the message sends
    // messageChanged with an empty text, and that handler stops the timer.
    if (!view->rect().contains(view->mapFromGlobal(QCursor::pos()))) ui->StatusBar1->clearMessage();
}

// ---- Keys and closing ----

bool TForm42::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == ui->Edit1 && type == QEvent::KeyPress && enter) {
            newsearch();
            // Returning true keeps Enter from going on to the field itself.
            return true;
        }
        if (watched == ui->Edit2 && type == QEvent::KeyPress && enter) {
            // Loads the file again because loadcsvws reads the separator from this field at its
            // start.
            loadcsvws(preview_result_file_);
            return true;
        }
        // Auto-repeat is ignored and the work is done on release, so holding Delete removes one
        // entry and holding Enter starts one preview.
        if (watched == ui->ListBox1 && !key->isAutoRepeat()) {
            if (type == QEvent::KeyPress) {
                // Delete acts on the entry that was current when the key went down, even if the
                // current row has changed by the release; the other keys use the row as it is on
                // release.
                preview_key_index_ = ui->ListBox1->currentIndex().row();
            } else if (enter || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
                previewentry(ui->ListBox1->currentIndex().row());
            } else if (key->key() == Qt::Key_Delete) {
                deleteentry(preview_key_index_);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm42::stopwork()
{
    // A preview started here stops at once (its transfer aborted), and its end opens nothing.
    engine_.stop();
    // Cleared before the timer is stopped, so an address still arriving from the view cannot start
    // it again through followhoveredlink.
    followinghover_ = false;
    Timer1.stop();
    if (widgets::PageView* view = preview_web_view()) view->blank();
    // The view is blank now, so the flag must not claim a loaded result; the next show opens the
    // file afresh.
    preview_view_loaded_ = false;
}

void TForm42::closeEvent(QCloseEvent* event)
{
    // Runs on a close event only; stopping the run and the view is left to stopwork, which the
    // constructor registered for the other ways out as well.
    host_.updateselected();
    QWidget::closeEvent(event);
}

} // namespace hv::setup

#include "moc_preview_window.cpp"
