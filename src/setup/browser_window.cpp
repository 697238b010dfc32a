/*
 * Runs a tabbed browser window that serves two jobs: collecting links from selected page parts
 * into the main list, and assembling an article that a background thread saves. Panel1 being
 * visible means link collection, and the same buttons and function keys branch on that. Selections
 * arrive through callbacks from the active page view, so follow-up work sits inside the callback.
 * Tab pages, their views and the tab indexes run in parallel, which is why closed tabs are hidden
 * and not removed. Showing the window loads the save settings and resets the counters; hiding it
 * stores the settings.
 */
#include "setup/browser_window.h"

#include "links/link_filter_window.h"
#include "links/link_filters.h"
#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "setup/browser_host.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/html/html_rewriting.h"
#include "text/html/html_tag_extraction.h"
#include "text/html/html_to_text.h"
#include "text/url/url_links.h"
#include "ui_browser_window.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"
#include "widgets/page_view.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace hv::setup {

namespace {

constexpr int kPanel4Expanded = 282;
// Just tall enough for Button8, which relayout places at y 6 with height 28, so it ends at 34.
constexpr int kPanel4Collapsed = 40;
// How long the window, when it goes, waits for the saves it stopped: each ends as soon as its
// aborted picture does and its article is written.
constexpr int kSaveEndMs = 1500;

QString lftocrlf(QString text)
{
    // Existing pairs are reduced to a single newline first; without this step "\r\n" would come
    // out as "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

} // namespace

std::array<SearchEngine, 2>& searchengines()
{
    // The one shared table, handed out by reference, so a caller can change the entries for the
    // whole program.
    static std::array<SearchEngine, 2> engines{{
        {QStringLiteral("Яндекс"), QStringLiteral("https://yandex.ru/")},
        {QStringLiteral("Google"), QStringLiteral("https://www.google.com/")},
    }};
    return engines;
}

QString browsertabcaption(const QString& address)
{
    // The limit is inclusive: 36 characters stay whole, while 37 already gain the dots and come
    // out 40 long.
    return address.size() >= 37 ? address.left(37) + QStringLiteral("...") : address;
}

QString browsertabname(const QString& address, const QString& title)
{
    if (address.isEmpty() || address == u"about:blank") return QStringLiteral("пустая страница");
    // A title that merely repeats the address counts as no title, so the shortened address is used
    // for it as well.
    return title.trimmed().isEmpty() || title == address ? browsertabcaption(address)
                                                         : title.trimmed();
}

TForm4::TForm4(project::SettingsStore& store, platform::Messages& messages, BrowserHost& host,
               const QString& programfolder, const RequestServices& services, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm4>()), store_(store), messages_(messages),
      host_(host), programfolder_(programfolder), saver_(std::make_shared<ArticleSaver>(services))
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Page 0 is never a browser page, so the view of tab k is browser_views[k - 1] throughout this
    // class.
    ui->PageControl1->setTabVisible(0, false);
    ui->Edit2->setText(programfolder_ + QStringLiteral("content/"));
    ui->Panel4->setFixedHeight(kPanel4Collapsed);
    for (int i = 0; i < 2; ++i) {
        statuspanels_[i] = new QLabel(ui->StatusBar1);
        statuspanels_[i]->setMinimumWidth(i == 0 ? 180 : 300);
        ui->StatusBar1->addWidget(statuspanels_[i], i == 0 ? 0 : 1);
    }

    const struct {
        QToolButton* button;
        QStyle::StandardPixmap icon;
    } icons[] = {{ui->ToolButton8, QStyle::SP_FileDialogNewFolder},
                 {ui->ToolButton9, QStyle::SP_DialogCloseButton},
                 {ui->ToolButton1, QStyle::SP_ArrowBack},
                 {ui->ToolButton2, QStyle::SP_ArrowForward},
                 {ui->ToolButton3, QStyle::SP_BrowserStop},
                 {ui->ToolButton4, QStyle::SP_CommandLink}};
    for (const auto& i : icons) i.button->setIcon(style()->standardIcon(i.icon));

    // The go-to menu and the tool bar's menu.
    auto* gotomenu = new QMenu(this);
    gotomenu->setObjectName(QStringLiteral("PopupMenu2"));
    for (int i = 0; i < 2; ++i)
        connect(gotomenu->addAction(searchengines()[i].caption), &QAction::triggered, this,
                [this, i] {
                    // The address is read when the entry is chosen, so a later change in
                    // searchengines() takes effect, whereas the caption was fixed when the menu
                    // was built.
                    ui->Edit1->setText(searchengines()[i].address);
                    DynamicNavigate();
                });
    ui->ToolButton4->setMenu(gotomenu);
    auto* n2 = new QAction(QStringLiteral("отключить картинки и скрипты в браузере"), this);
    n2->setObjectName(QStringLiteral("N2"));
    connect(n2, &QAction::triggered, this, [this] {
        if (auto* v = activeview()) {
            v->setpicturesenabled(false);
            v->setscriptsenabled(false);
        }
    });
    ui->ToolBar1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->ToolBar1->addAction(n2);

    connect(ui->ToolButton8, &QToolButton::clicked, this, [this] { Createnewtab(QString()); });
    connect(ui->ToolButton9, &QToolButton::clicked, this, [this] {
        // The tab is hidden, not removed, so the indexes of the tabs after it still match
        // browser_views. The view itself is deleted later by the event loop, after which its
        // QPointer entry reads as null.
        const int k = ui->PageControl1->currentIndex();
        if (k < 1 || !activeview()) return;
        if (auto* v = browser_views[k - 1].data()) {
            v->stop();
            v->deleteLater();
        }
        ui->PageControl1->setTabVisible(k, false);
    });
    connect(ui->ToolButton1, &QToolButton::clicked, this, [this] {
        if (auto* v = activeview()) v->back();
    });
    connect(ui->ToolButton2, &QToolButton::clicked, this, [this] {
        if (auto* v = activeview()) v->forward();
    });
    connect(ui->ToolButton3, &QToolButton::clicked, this, [this] {
        if (auto* v = activeview()) v->stop();
    });
    connect(ui->ToolButton4, &QToolButton::clicked, this, &TForm4::DynamicNavigate);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm4::DynamicNavigate);
    ui->Edit1->installEventFilter(this);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        // The address bar follows the tab, and the hovered link is dropped because it belonged to
        // the page just left.
        if (auto* v = activeview()) ui->Edit1->setText(v->url().toString());
        hoveredlink_.clear();
        showstatus();
    });

    connect(ui->Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TForm4::Button6Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm4::Button4Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm4::Button7Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] {
        // Created on first use and then kept, with this window as its parent.
        if (!tform9_) tform9_ = new links::TForm9(store_, messages_, this);
        widgets::openmodal(*tform9_);
    });
    ui->ListBox1->installEventFilter(this);
    connect(ui->Button8, &QPushButton::clicked, this, &TForm4::Button8Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm4::Button9Click);
    connect(ui->Button11, &QToolButton::clicked, this, &TForm4::Button11Click);
    connect(ui->Button12, &QPushButton::clicked, this, [this] { expandpanel4(false); });
    connect(ui->Image2, &QToolButton::clicked, this, [this] { host_.showhtmtotxtoptions(); });
    connect(ui->Edit2, &QLineEdit::textEdited, this, [this](const QString& path) {
        ui->Edit2->setToolTip(QStringLiteral("путь сохранения - ") + path);
    });
    connect(ui->Edit3, &QLineEdit::textEdited, this, [this](const QString& title) {
        ui->Edit3->setToolTip(QStringLiteral("заголовок - <h1>") + title + QStringLiteral("</h1>"));
    });

    // ActionList1.
    const struct {
        QKeySequence key;
        void (TForm4::*handler)();
    } keys[] = {{Qt::Key_F1, &TForm4::Button1Click},
                {Qt::Key_F2, &TForm4::Button6Click},
                {Qt::Key_F3, &TForm4::Button4Click},
                {Qt::Key_F4, &TForm4::Button2Click},
                {Qt::Key_F6, &TForm4::Button7Click}};
    for (const auto& k : keys)
        connect(new QShortcut(k.key, this), &QShortcut::activated, this, k.handler);
    connect(new QShortcut(Qt::Key_F7, this), &QShortcut::activated, this,
            [this] { expandpanel4(false); });
    // Closing the window, or the program, stops what the window has going; its tabs stay.
    widgets::stopwhenclosed(*this, [this] { stopwork(); });
}

TForm4::~TForm4()
{
    stopwork();
    // One deadline covers all the saves together: if the first takes 1000 ms to end, the others
    // share the remaining 500 ms. This is why stopwork asks all of them to stop before the first
    // wait begins.
    QDeadlineTimer deadline(kSaveEndMs);
    for (const QPointer<loadx>& save : saves_)
        if (save) save->wait(deadline);
}

void TForm4::stopwork()
{
    // Every tab as its "остановить загрузку страницы" does.
    for (const QPointer<widgets::PageView>& view : browser_views)
        if (view) view->stop();
    // Only requests the stop and returns at once; the destructor does the waiting. Saves that are
    // already gone have null entries and are skipped.
    for (const QPointer<loadx>& save : saves_)
        if (save) save->stop();
}

void TForm4::openin(Mode mode, const QString& address)
{
    // Must be set before the window is shown, because showEvent opens this text in a new tab when
    // there is no active one.
    ui->Edit1->setText(address);
    const bool links = mode == Mode::LinkCollection;
    ui->Panel1->setVisible(links);
    ui->StatusBar1->setVisible(links);
    ui->Panel4->setVisible(!links);
    setWindowTitle(links ? QStringLiteral("Добавление ссылок через браузер")
                         : QStringLiteral("Полуавтоматический парсинг"));
    // Tabs survive from one opening to the next, so their accessible names are renewed for the
    // mode just chosen.
    for (const auto& view : browser_views)
        if (view) nameview(view);
    widgets::openmodal(*this, true);
}

QString TForm4::address() const
{
    return ui->Edit1->text();
}

TForm4::Mode TForm4::mode() const
{
    // isVisibleTo ignores whether the window itself is on screen, so the mode can also be asked
    // while the window is closed.
    return ui->Panel4->isVisibleTo(this) && !ui->Panel1->isVisibleTo(this) ? Mode::SemiAutomatic
                                                                           : Mode::LinkCollection;
}

widgets::PageView* TForm4::addtab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new widgets::PageView(page);
    layout->addWidget(view);
    // Both lists grow together with the tab widget, one entry per added tab. Adding to one alone
    // would shift the k - 1 lookup for the tabs that follow.
    browser_tabs << page;
    browser_views << view;
    const int index = ui->PageControl1->addTab(page, QStringLiteral("..."));
    // A screen reader says the tab's name, not its "..." or an address such as "about:blank".
    ui->PageControl1->tabBar()->setAccessibleTabName(index, QStringLiteral("новая вкладка"));
    nameview(view);
    view->setuseragent(QStringLiteral("MSIE 8.0"));
    // Pop-ups open as tabs.
    view->setnewwindowprovider([this](QWebEnginePage::WebWindowType) { return addtab(); });
    connect(view, &QWebEngineView::loadFinished, this, [this, page, view](bool ok) {
        const QString address = view->url().toString();
        const int at = ui->PageControl1->indexOf(page);
        // A background tab gets its new caption too, but only the active one may change the
        // address bar and the load state.
        if (at >= 0) {
            ui->PageControl1->setTabText(at, browsertabcaption(address));
            ui->PageControl1->tabBar()->setAccessibleTabName(
                at, browsertabname(address, view->title()));
        }
        if (activeview() == view) {
            ui->Edit1->setText(address);
            loadstate_ = ok ? QStringLiteral("готово") : QStringLiteral("ошибка загрузки страницы");
            showstatus();
        }
    });
    connect(view, &QWebEngineView::loadStarted, this, [this, view] {
        if (activeview() != view) return;
        loadstate_ = QStringLiteral("загрузка страницы...");
        showstatus();
    });
    connect(view, &QWebEngineView::loadProgress, this, [this, view](int percent) {
        // 100 percent is left to loadFinished, which knows whether the load succeeded and writes
        // the final text.
        if (activeview() != view || percent >= 100) return;
        loadstate_ = QStringLiteral("загрузка страницы: %1%").arg(percent);
        showstatus();
    });
    // The page takes the keys it gets, Esc included; the window's own keys hold there too.
    connect(view, &widgets::PageView::keypressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                // The keypad flag is masked out before the comparison, so Esc closes the window
                // only without Shift, Ctrl or the like.
                if (key == Qt::Key_Escape && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier)
                    reject();
            });
    connect(view, &widgets::PageView::hoveredlink, this, [this, view](const QString& url) {
        if (activeview() != view) return;
        hoveredlink_ = url;
        showstatus();
    });
    // Selecting the tab fires currentChanged, whose handler calls activeview(), so the view has to
    // be in browser_views by now.
    ui->PageControl1->setCurrentIndex(index);
    return view;
}

void TForm4::Createnewtab(const QString& address)
{
    widgets::PageView* view = addtab();
    // Nothing to open (an empty link list): a blank page, not a failed load.
    if (address.trimmed().isEmpty())
        view->blank();
    else if (address != u"http://")
        view->navigate(getentryurl(address));
    else
        view->navigate(searchengines()[0].address);
}

void TForm4::nameview(widgets::PageView* view)
{
    view->setAccessibleName(ui->Panel1->isVisibleTo(this)
                                ? QStringLiteral("страница для сбора ссылок")
                                : QStringLiteral("страница для полуавтоматического парсинга"));
}

widgets::PageView* TForm4::activeview() const
{
    // Null is a normal result here: the current page may be page 0, a closed and hidden tab, or
    // one whose view is already deleted. Callers have to test for it.
    const int k = ui->PageControl1->currentIndex();
    if (k < 1 || k > browser_views.size() || !ui->PageControl1->isTabVisible(k)) return nullptr;
    return browser_views[k - 1].data();
}

void TForm4::DynamicNavigate()
{
    // After the current tab has been closed there is no active view, so the address opens in a new
    // tab instead.
    if (auto* v = activeview()) {
        if (ui->Edit1->text().trimmed().isEmpty())
            v->blank();
        else
            v->navigate(getentryurl(ui->Edit1->text()));
    } else
        Createnewtab(ui->Edit1->text());
}

void TForm4::showstatus()
{
    // A hovered link covers the load state; once the pointer leaves it and the text is empty, the
    // load state shows again.
    ui->StatusBar2->showMessage(hoveredlink_.isEmpty() ? loadstate_ : hoveredlink_);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Entry 0 of the main list is passed over on the first round, so the first automatic step
    // after a saved article goes to entry 1.
    next_link_index = 1;
    ui->Edit1->setFocus();
    // An active tab from an earlier opening is kept with its page; the address bar text is loaded
    // only when there is none.
    if (!activeview()) Createnewtab(ui->Edit1->text());
    links_added_count = 0;
    add_operations_count = 0;
    statuspanels_[1]->clear();
    relayout();
    expandpanel4(false);
    loadproj4();
}

void TForm4::reject()
{
    // Esc from the page view may reach the window twice (reported by the view, then passed up
    // when the page leaves it alone): a closed window stays closed once.
    if (isVisible()) QDialog::reject();
}

void TForm4::hideEvent(QHideEvent* event)
{
    // Pairs with loadproj4 in showEvent, so the settings last from one opening to the next however
    // the window gets hidden.
    saveproj4();
    QDialog::hideEvent(event);
}

void TForm4::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    relayout();
}

void TForm4::relayout()
{
    // The rest of the row takes 217 pixels: a width of 1000 gives an address bar of 783, and
    // windows narrower than 267 get the minimum of 50.
    ui->Edit1->setFixedWidth(std::max(50, width() - 217));
    // Falls back to the window's width while the panel has none. With w = 1000 the title and
    // article fields span 7 to 763 and the group box starts at 770, leaving a gap of 7.
    const int w = ui->Panel4->width() > 0 ? ui->Panel4->width() : width();
    ui->Button8->setGeometry(7, 6, w - 14, 28);
    ui->Edit3->setGeometry(7, 40, w - 244, 24);
    ui->synedit1->setGeometry(7, 68, w - 244, kPanel4Expanded - 74);
    ui->GroupBox1->setGeometry(w - 230, 36, 229, kPanel4Expanded - 40);
}

void TForm4::expandpanel4(bool expanded)
{
    ui->Panel4->setFixedHeight(expanded ? kPanel4Expanded : kPanel4Collapsed);
    // Collapsed, only the button shows: the fields and the group below it lie past the panel's
    // edge, where Tab would reach controls no one sees.
    for (QWidget* below : {static_cast<QWidget*>(ui->Edit3), static_cast<QWidget*>(ui->synedit1),
                           static_cast<QWidget*>(ui->GroupBox1)})
        below->setVisible(expanded);
    relayout();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    // The zero timer lets the focus event finish first; a selection made right here could be
    // undone by the line edit's own handling of it.
    if (watched == ui->Edit1 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, ui->Edit1, &QLineEdit::selectAll);
    if (watched == ui->ListBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // selectedItems() returns a separate list, so deleting while looping does not disturb the
        // iteration; deleting an item also takes it out of the list box. Returning true keeps the
        // key from the list box itself.
        for (QListWidgetItem* item : ui->ListBox1->selectedItems()) delete item;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::takeselection(std::function<void(const QString&, const QString&)> use)
{
    widgets::PageView* view = activeview();
    if (!view) return;
    // Taken before the request, because the callback may run later, when the view could already be
    // on another page. Without an active view, neither the callback nor selectiontaken happens.
    const QString page = view->url().toString();
    view->selectedhtml([this, use = std::move(use), page](const QString& html) {
        use(html, page);
        emit selectiontaken();
    });
}

void TForm4::Button1Click()
{
    // In link collection the selection refills the list box; in the article mode it becomes the
    // article's title.
    if (ui->Panel1->isVisible()) {
        takeselection(
            [this](const QString& html, const QString& page) { collectlinks(html, page); });
        return;
    }
    takeselection([this](const QString& html, const QString& page) {
        HtmlToTextOptions options;
        options.trim_lines = true;
        options.delete_blank_lines = true;
        QStringList lines = splitlines(htmltotext(trimtext(html), options));
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // The title is a single-line field, so a heading selected over several lines is joined
        // with spaces: "First" and "Second" become "First Second".
        ui->Edit3->setText(lines.join(u' '));
        article_page_url = page;
        expandpanel4(true);
    });
}

void TForm4::collectlinks(const QString& html, const QString& page)
{
    QStringList found;
    if (ui->RadioButton1->isChecked()) {
        found = links::gethrefsfromtext(html, page, links::readlinkfilters(store_))
                    .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    } else {
        // The image branch resolves sources against the page address, as the links branch does by
        // passing the page to gethrefsfromtext.
        found = makeimageurlsabsolute(
                    getimgsrcs(html).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), page,
                    QString(), true, store_.flag(project::keys::php_images))
                    .urls;
    }
    const bool filters = ui->CheckBox1->isChecked();
    const links::LinkFilterSettings settings = links::readlinkfilters(store_);
    QStringList entries;
    for (QString e : found) {
        // Each entry is a copy, so it can be edited in place. Entities are decoded before the
        // filters run, so these see the plain address: "a b&amp;c" is filtered as "a%20b&c".
        e.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
        e.replace(u' ', QStringLiteral("%20"));
        e.replace(QStringLiteral("&#039;"), QStringLiteral("'"));
        e.replace(QStringLiteral("&#034;"), QStringLiteral("\""));
        // A filter can empty an entry, and the check below then drops it, so the total shown
        // counts only what is left.
        if (filters) e = links::performfilters(e, settings);
        if (!e.isEmpty()) entries << e;
    }
    // Each collection replaces the previous one; entries not yet added to the main list are lost
    // here.
    ui->ListBox1->clear();
    ui->ListBox1->addItems(entries);
    statuspanels_[0]->setText(QStringLiteral(" всего элементов: ") +
                              QString::number(entries.size()));
}

void TForm4::Button6Click()
{
    if (ui->Panel1->isVisible()) {
        // The adding step is inside the callback because the list box holds the new links only
        // after collectlinks has run; called after takeselection, it could send the old ones.
        takeselection([this](const QString& html, const QString& page) {
            collectlinks(html, page);
            Button4Click();
        });
        return;
    }
    Button8Click();
}

void TForm4::addtomainlist(const QStringList& entries)
{
    // The totals run from the last showEvent. Adding 3 links and then 5 shows operation 2 with 8
    // links, and an empty batch still counts as an operation.
    host_.addlinks(entries);
    links_added_count += entries.size();
    ++add_operations_count;
    statuspanels_[1]->setText(QString::number(add_operations_count) +
                              QStringLiteral(": всего добавлено ") +
                              QString::number(links_added_count) + QStringLiteral(" ссылок(лки)"));
}

void TForm4::Button4Click()
{
    // In the article mode this button and F3 save the article instead.
    if (!ui->Panel1->isVisible()) {
        Button9Click();
        return;
    }
    QStringList entries;
    for (int i = 0; i < ui->ListBox1->count(); ++i) entries << ui->ListBox1->item(i)->text();
    addtomainlist(entries);
}

void TForm4::Button2Click()
{
    // In the article mode this button and F4 empty the title and text without saving them.
    if (!ui->Panel1->isVisible()) {
        cleararticle();
        return;
    }
    QStringList entries;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        if (ui->ListBox1->item(i)->isSelected()) entries << ui->ListBox1->item(i)->text();
    addtomainlist(entries);
}

void TForm4::Button7Click()
{
    // The page selects only what has the focus: from the address bar it is given the focus first.
    if (auto* v = activeview()) {
        v->setFocus();
        v->triggerPageAction(QWebEnginePage::SelectAll);
    }
}

void TForm4::Button8Click()
{
    takeselection([this](const QString& html, const QString& page) {
        // Pieces are appended, each on a new line, so an article can be put together from several
        // selections. The page address is overwritten each time, so the job gets that of the
        // latest selection.
        const QString piece = trimtext(collapsetagwhitespace(html));
        const QString old = widgets::memotext(ui->synedit1);
        widgets::setmemotext(ui->synedit1, old.isEmpty() ? piece : old + u'\n' + piece);
        article_page_url = page;
        expandpanel4(true);
    });
}

void TForm4::cleararticle()
{
    ui->Edit3->clear();
    ui->synedit1->clear();
}

void TForm4::Button9Click()
{
    ArticleJob job;
    // All inputs are copied into the job, so the thread does not depend on the fields, which are
    // cleared and reused while it runs.
    job.article = lftocrlf(widgets::memotext(ui->synedit1));
    job.title = ui->Edit3->text();
    job.pageaddress = article_page_url;
    job.savepath = ui->Edit2->text();
    job.picturesfolder = ui->Edit4->text();
    job.htmtotxt = ui->CheckBox3->isChecked();
    job.loadpictures = ui->CheckBox4->isChecked();
    job.absolutepaths = ui->CheckBox5->isChecked();
    job.phpimages = store_.flag(project::keys::php_images);
    job.textoptions.kept_tags = store_.text(project::keys::kept_tags);
    job.textoptions.keep_listed_tags = store_.flag(project::keys::keep_listed_tags);
    job.textoptions.join_source_lines = store_.flag(project::keys::drop_extra_newlines);
    job.textoptions.trim_lines = store_.flag(project::keys::trim_line_spaces);
    job.textoptions.delete_blank_lines = store_.flag(project::keys::drop_empty_lines);
    // Must come after the job has been filled, since it empties the very fields the job reads.
    cleararticle();
    expandpanel4(false);
    // The thread is only created here; it starts after both signals are connected, so an early
    // failure or finish is not missed.
    loadx* thread = loadx::startsave(saver_, std::move(job));
    // Drops the entries of threads already deleted, so the list does not grow with each article
    // saved.
    saves_.removeIf([](const QPointer<loadx>& save) { return save.isNull(); });
    saves_ << thread;
    connect(thread, &loadx::failed, this, [this](const QString& path) {
        messages_.showerror(QStringLiteral("Не удалось сохранить статью: ") + path);
    });
    connect(thread, &loadx::savedone, this, &TForm4::articlesaved);
    thread->start();

    const QStringList entries = host_.linklistentries();
    if (ui->CheckBox6->isChecked() && entries.size() > 1) {
        // With 3 entries the saves go to entries 1 and 2; the next one finds index 3, shows the
        // message and starts again from entry 0. A list of one entry never advances.
        if (next_link_index >= entries.size()) {
            messages_.showmessage(
                QStringLiteral("Вы прошли весь список ссылок, отсчет начинается сначала"));
            next_link_index = 0;
        }
        if (auto* v = activeview())
            v->navigate(entries[next_link_index]);
        else
            Createnewtab(entries[next_link_index]);
        ++next_link_index;
    }
}

void TForm4::Button11Click()
{
    QString folder = ui->Edit2->text();
    // The path may have been typed with backslashes; it is brought to one form, and the folder is
    // ensured before the shell is asked to open it.
    folder.replace(u'\\', u'/');
    ensurefolder(folder);
    messages_.shellopen(folder);
}

BrowserSaveSettings TForm4::savesettings() const
{
    BrowserSaveSettings s;
    // Reads the widgets only, so hideEvent can store the result and loadproj4 can use it as its
    // defaults. A new setting has to be added both here and in loadproj4.
    s.titleinname = ui->CheckBox2->isChecked();
    s.htmtotxt = ui->CheckBox3->isChecked();
    s.loadpictures = ui->CheckBox4->isChecked();
    s.absolutepaths = ui->CheckBox5->isChecked();
    s.savepath = ui->Edit2->text();
    s.picturesfolder = ui->Edit4->text();
    return s;
}

void TForm4::saveproj4()
{
    savebrowsersettings(programfolder_ + QStringLiteral("browser_x.hvp"), savesettings());
}

void TForm4::loadproj4()
{
    // What the file does not hold keeps the window's current value.
    BrowserSaveSettings s = savesettings();
    // Fills s in place. On the first showing, the "content/" path set by the constructor therefore
    // stays unless the file holds another.
    loadbrowsersettings(programfolder_ + QStringLiteral("browser_x.hvp"), s);
    ui->CheckBox2->setChecked(s.titleinname);
    ui->CheckBox3->setChecked(s.htmtotxt);
    ui->CheckBox4->setChecked(s.loadpictures);
    ui->CheckBox5->setChecked(s.absolutepaths);
    ui->Edit2->setText(s.savepath);
    ui->Edit4->setText(s.picturesfolder);
}

} // namespace hv::setup

#include "moc_browser_window.cpp"
