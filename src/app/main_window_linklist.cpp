/*
 * Carries out the commands on the main window's link list: the menus, the keys in the list, the
 * generator panel and the sitemap loader. The list lives in the settings store, and commands read
 * it there and write the changed list back. Long passes and the sitemap load run in one worker
 * thread on data of their own, and busy_ keeps a second one from starting. The worker reports
 * through shared progress objects that a timer polls, and its finished signal brings the result
 * back to the window's thread, where the store is changed. One stop flag, set by the progress
 * window, reaches all these stages.
 */
#include "app/main_window_linklist.h"

#include "app/function_windows.h"
#include "app/interface_localisation.h"
#include "app/main_window.h"
#include "app/main_window_internal.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "links/link_generation_settings_window.h"
#include "links/link_list_editor.h"
#include "links/link_list_search_window.h"
#include "links/link_tool_keys.h"
#include "links/scanner_window.h"
#include "links/sitemap_loader.h"
#include "net/http_client.h"
#include "net/main_thread_download.h"
#include "platform/messages.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/browser_window.h"
#include "text/core/line_routines.h"
#include "text/url/url_links.h"
#include "ui_link_generator_panel.h"
#include "ui_main_window.h"
#include "widgets/settings_binder.h"
#include "widgets/window_work.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hv::app {

namespace {

using project::keys::link_list;
using project::keys::link_list_undo_text;

// How often the gauge and the status panel follow a worker.
constexpr int progressinterval_ms = 50;
// The rows the main list's view lays out in one turn of the event loop.
constexpr int listlayoutbatch = 20000;

// The menu owns the action but does not show it yet: the caller inserts it where it belongs. The
// object name is what findChild() looks for.
QAction* newitem(QMenu* menu, const char* name, const QString& text)
{
    auto* a = new QAction(text, menu);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The range generator's fields as the panel holds them.
links::RangeGeneratorInput rangeinput(const project::SettingsStore& store)
{
    // Read from the settings store, not from the widgets. Either of the two keyword flags turns
    // addparam on, and plaine keeps its default unless the caller sets it.
    links::RangeGeneratorInput in;
    in.templ = store.text(links::keys::generator_template);
    in.from = store.text(links::keys::generator_from);
    in.to = store.text(links::keys::generator_to);
    in.step = store.text(links::keys::generator_step);
    in.zeros = store.flag(links::keys::generator_zeros);
    in.keywords = store.text(links::keys::generator_keywords);
    in.addparam = store.flag(links::keys::generator_keyword_param) ||
                  store.flag(links::keys::generator_keyword_folders);
    return in;
}

} // namespace

LinkListCommands::LinkListCommands(TForm1& form) : form_(form)
{
    progresstimer_ = new QTimer(this);
    progresstimer_->setObjectName(QStringLiteral("LinkListProgressTimer"));
    progresstimer_->setInterval(progressinterval_ms);
    connect(progresstimer_, &QTimer::timeout, this, [this] {
        // showprogress_ is empty between two runs, and calling an empty std::function would throw.
        if (showprogress_) showprogress_();
    });
    setupmenus();
    setuppanel();
    // The list view lays its rows out a batch at a time, in turns of the event loop: after
    // every change to a list of a million entries (a sitemap, a range) the whole layout would
    // otherwise keep the window waiting.
    form_.ui->ListBox1->setLayoutMode(QListView::Batched);
    form_.ui->ListBox1->setBatchSize(listlayoutbatch);
}

LinkListCommands::~LinkListCommands()
{
    // A pass still going is told to stop and waited for: it holds no window, only its copy.
    if (worker_) {
        // The flag goes up before the wait, or closing would last as long as the whole pass. The
        // worker holds a reference to this flag, so the function windows must still exist here.
        form_.functionwindows().progress_stop_flag = true;
        worker_->wait();
    }
}

void LinkListCommands::setupmenus()
{
    Ui::TForm1& ui = *form_.ui;
    // The input menu's placed items.
    auto* input = form_.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    // The names must belong to items of PopupMenu1, since the action found is used without a null
    // test.
    const auto placed = [input](const char* name) {
        QAction* a = input->findChild<QAction*>(QString::fromLatin1(name));
        a->setEnabled(true);
        return a;
    };
    connect(placed("N5"), &QAction::triggered, this, &LinkListCommands::N5Click);
    connect(placed("N7"), &QAction::triggered, this, &LinkListCommands::N7Click);
    connect(placed("N10"), &QAction::triggered, this, &LinkListCommands::N10Click);

    // The list menu, in the order of its items; the copy and undo items are already there.
    auto* menu = form_.findChild<QMenu*>(QStringLiteral("PopupMenu2"));
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("N59"));
    QAction* undo = menu->findChild<QAction*>(QStringLiteral("UndoLinkList1"));
    // From here on the item is found as N58; a search for its earlier name returns null.
    undo->setObjectName(QStringLiteral("N58"));
    // removeAction() takes an item out of the menu without deleting it, so both can be inserted
    // again below at their places in the new order.
    menu->removeAction(copy);
    menu->removeAction(undo);
    QAction* f8 = form_.findChild<QAction*>(QStringLiteral("Action4"));
    const auto item = [this, menu](const char* name, const QString& text, auto handler) {
        QAction* a = newitem(menu, name, text);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction* search =
        item("N86", QStringLiteral("поиск по списку ссылок (Ctrl+F)"), &LinkListCommands::N86Click);
    const QList<QAction*> items = {
        item("N8", QStringLiteral("очистить список (F7)"), [this] { form_.Action5Execute(); }),
        item("N37", QStringLiteral("добавить ссылки (F8)"), [f8] { f8->trigger(); }),
        undo,
        item("N22", QStringLiteral("удалить дубли"), &LinkListCommands::N22Click),
        item("N96", QStringLiteral("удалить пробелы в начале и в конце каждой ссылки"),
             &LinkListCommands::N96Click),
        item("N84", QStringLiteral("отсортировать по алфавиту"), &LinkListCommands::N84Click),
        item("N21", QStringLiteral("редактировать список"), &LinkListCommands::N21Click),
        item("N48", QStringLiteral("применить фильтры к списку ссылок"),
             &LinkListCommands::N48Click),
        item("N64", QStringLiteral("настроить фильтры"), [this] { form_.ToolButton31Click(); }),
        item("N23", QStringLiteral("сохранить в файл"), &LinkListCommands::N23Click),
        copy,
        item("N26", QStringLiteral("просмотреть страничку в интернете"),
             &LinkListCommands::N26Click),
        item("N50", QStringLiteral("добавить ссылки через браузер"), &LinkListCommands::N50Click),
        search,
    };
    // Taken after the removal, so it is the top item of those that stay. The new items go above it
    // with a separator between; in an empty menu it is null, and Qt then appends.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, items);
    menu->insertSeparator(first);

    // Ctrl+F anywhere in the main window.
    auto* find = new QAction(&form_);
    find->setObjectName(QStringLiteral("FindInLinkList"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, &LinkListCommands::N86Click);
    // A shortcut works through the widgets its action has been added to; being a child of the form
    // would not be enough.
    form_.addAction(find);

    // Delete and Backspace in the list.
    ui.ListBox1->installEventFilter(this);
}

void LinkListCommands::setuppanel()
{
    Ui::TForm1& ui = *form_.ui;
    auto* panel = new QWidget(ui.Panel1);
    panel_ = std::make_unique<Ui::LinkGeneratorPanel>();
    panel_->setupUi(panel);
    auto* layout = new QVBoxLayout(ui.Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The panel made above is a later sibling and would cover the close button, so the button is
    // raised over it.
    ui.Button3->raise();
    // The generator and the sitemap loader read their input from the store, so they depend on this
    // binder to carry the fields' contents there.
    new widgets::SettingsBinder(form_.store(), panel, QStringLiteral("TForm1"));

    Ui::LinkGeneratorPanel& p = *panel_;
    connect(p.Button24, &QPushButton::clicked, this, &LinkListCommands::Button24Click);
    connect(p.Edit30, &QLineEdit::returnPressed, this, &LinkListCommands::Button24Click);
    connect(p.Button1, &QPushButton::clicked, this, &LinkListCommands::Button1Click);
    connect(p.Button55, &QPushButton::clicked, this, &LinkListCommands::Button55Click);
    // The tooltip repeats the field's whole text, which may be longer than the field shows, and
    // adds the key help. It is called once below because textChanged comes only with a later
    // change.
    const auto hint = [this] {
        panel_->Edit1->setToolTip(panel_->Edit1->text() +
                                  QStringLiteral(" (F2 - вставить {num}, F3 - вставить {key})"));
    };
    connect(p.Edit1, &QLineEdit::textChanged, this, hint);
    hint();
    p.Edit1->installEventFilter(this);

    popupmenu3_ = new QMenu(&form_);
    popupmenu3_->setObjectName(QStringLiteral("PopupMenu3"));
    QMenu* menu = popupmenu3_;
    // Items of the submenus too have popupmenu3_ as their parent, while the first argument decides
    // which menu shows them.
    const auto item = [this](QMenu* in, const char* name, const QString& text, auto handler) {
        QAction* a = newitem(popupmenu3_, name, text);
        in->addAction(a);
        connect(a, &QAction::triggered, this, handler);
    };
    item(menu, "N27", QStringLiteral("используя диапазон"), &LinkListCommands::N27Click);
    item(menu, "N77", QStringLiteral("используя диапазон (в список очереди сканера сайтов)"),
         &LinkListCommands::N77Click);
    QMenu* capitals = menu->addMenu(QStringLiteral("с использованием прописных букв"));
    capitals->setObjectName(QStringLiteral("N30"));
    item(capitals, "N28", QStringLiteral("латинского алфавита"),
         [this] { lettersClick(links::Alphabet::LatinCapitals); });
    item(capitals, "N29", QStringLiteral("русского алфавита"),
         [this] { lettersClick(links::Alphabet::RussianCapitals); });
    QMenu* small = menu->addMenu(QStringLiteral("с использованием строчных букв"));
    small->setObjectName(QStringLiteral("N31"));
    item(small, "N32", QStringLiteral("латинского алфавита"),
         [this] { lettersClick(links::Alphabet::LatinSmall); });
    item(small, "N33", QStringLiteral("русского алфавита"),
         [this] { lettersClick(links::Alphabet::RussianSmall); });
}

// Serves two widgets: F2 and F3 insert placeholders into the template field, and Delete and
// Backspace remove entries from the list. Other events go on to their widget.
bool LinkListCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // panel_ is tested because the list's filter is installed in setupmenus(), before setuppanel()
    // makes the panel.
    if (panel_ && watched == panel_->Edit1 &&
        (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3)) {
        panel_->Edit1->insert(key->key() == Qt::Key_F2 ? QStringLiteral("{num}")
                                                       : QStringLiteral("{key}"));
        return true;
    }
    if (watched == form_.ui->ListBox1) {
        QListView* list = form_.ui->ListBox1;
        // Without a current entry the key is left to the list view, and no undo copy is taken.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
            list->currentIndex().isValid()) {
            takeundocopy();
            // The row numbers are gathered first and removed in one call, since removing rows one
            // at a time would shift those still to come.
            QList<int> rows;
            for (const QModelIndex& i : list->selectionModel()->selectedIndexes())
                rows.append(i.row());
            form_.store().list(link_list)->removerows(rows);
            showcount();
            return true;
        }
        // After any key the count is shown again.
        QTimer::singleShot(0, this, &LinkListCommands::showcount);
    }
    return QObject::eventFilter(watched, event);
}

void LinkListCommands::showcount()
{
    form_.setstatuspanel0(itemcounttext + QString::number(form_.store().list(link_list)->count()));
}

void LinkListCommands::takeundocopy()
{
    // There is one level of undo: the whole list is stored as text over the previous copy. Call
    // this before changing the list, otherwise the copy already holds the change.
    form_.store().settext(link_list_undo_text, form_.store().list(link_list)->text());
}

QStringList LinkListCommands::selectedentries() const
{
    // The selection model gives no promise of row order, so the indexes are sorted; first() of the
    // result is then the topmost selected entry.
    QModelIndexList selected = form_.ui->ListBox1->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList entries;
    for (const QModelIndex& i : selected) entries << i.data().toString();
    return entries;
}

// ---- The input menu ----

void LinkListCommands::N5Click()
{
    QWidget* panel = form_.ui->Panel1;
    // A generator folded to height 0 by the main window is not hidden for Qt, so the height is
    // tested too. resizetabs() gives it a height before it is shown.
    if (panel->isHidden() || panel->height() == 0) {
        form_.resizetabs();
        panel->show();
    } else {
        panel->hide();
    }
}

void LinkListCommands::N7Click()
{
    takeundocopy();
    platform::Messages& messages = form_.session().messages();
    const QString path =
        messages.getopenfilename(QString(), link_file_folder, QStringLiteral("Все файлы (*)"));
    if (!path.isEmpty()) {
        // The folder is remembered even if reading then fails, so the next dialog opens where the
        // user was looking. The slash is added because absolutePath() leaves it off.
        link_file_folder = QFileInfo(path).absolutePath() + u'/';
        // An empty optional means the file could not be read, and the list stays as it was; a file
        // that was read replaces the list.
        const std::optional<QStringList> lines = links::readlinklistfile(path);
        if (lines)
            form_.store().list(link_list)->setitems(*lines);
        else
            messages.showmessage(QStringLiteral("Программе не удалось загрузить файл ") + path);
    }
    showcount();
}

void LinkListCommands::N10Click()
{
    takeundocopy();
    form_.store().list(link_list)->clear();
}

// ---- The list menu ----

void LinkListCommands::runpass(
    std::function<links::ListPassResult(const QStringList&, links::ListPassProgress&)> pass,
    std::function<void(const links::ListPassResult&)> done)
{
    // A command given while a pass or a sitemap load is running is dropped without a message.
    if (busy_) return;
    busy_ = true;
    std::atomic_bool& stop = form_.functionwindows().progress_stop_flag;
    // Cleared before the worker starts: a stop left from the previous run would end this one at
    // once.
    stop = false;
    // The progress and the result are shared by the worker, the timer's function and the finished
    // handler, so they live until the last of these lets go.
    auto progress = std::make_shared<links::ListPassProgress>();
    progress->stop = &stop;
    progress->onstep = observer_;
    auto result = std::make_shared<links::ListPassResult>();
    // The worker gets its own copy because the list stays open to changes meanwhile. A QStringList
    // shares its data until one side is changed, so taking it is cheap.
    const QStringList copy = form_.store().list(link_list)->items();

    TForm65& window = progresswindow();
    window.setpercent(0);
    window.show();
    followprogress([&window, progress] { window.setpercent(progress->percent()); });

    // The worker touches its copy, the progress and the result, but no widget and no store.
    worker_ = QThread::create([pass, progress, result, copy] { *result = pass(copy, *progress); });
    // With this object as the context, the handler runs in the window's thread after the worker's
    // function has returned, so the result can be read without a lock. busy_ is released before
    // done(), which may therefore start another pass.
    connect(worker_, &QThread::finished, this, [this, &window, result, done] {
        endprogress();
        worker_->deleteLater();
        // Set to null at once, because deleteLater() acts later and the destructor would otherwise
        // wait on a thread object that is gone.
        worker_ = nullptr;
        busy_ = false;
        window.hide();
        done(*result);
    });
    worker_->start();
}

TForm65& LinkListCommands::progresswindow()
{
    TForm65& window = form_.functionwindows().tform65();
    // The stop hook is installed once for a given window, however many runs use it, and again
    // should tform65() return a different one.
    if (watchedprogress_ != &window) {
        watchedprogress_ = &window;
        // Hidden by the program's close-down as well as closed by the user, the window stops
        // what it follows.
        std::atomic_bool& stop = form_.functionwindows().progress_stop_flag;
        widgets::stopwhenclosed(window, [&stop] { stop = true; });
    }
    return window;
}

void LinkListCommands::followprogress(std::function<void()> show)
{
    // The function is in place before the timer starts; its first call comes one interval, 50 ms,
    // later.
    showprogress_ = std::move(show);
    progresstimer_->start();
}

void LinkListCommands::endprogress()
{
    // Stopped at once: a tick already due when the worker ended would otherwise come after
    // the end has cleared the window, and put the search's last percentage back.
    progresstimer_->stop();
    // Emptying the function also releases the progress objects it captured.
    showprogress_ = nullptr;
}

void LinkListCommands::takepass(const links::ListPassResult& r)
{
    // A stopped pass changes nothing.
    if (r.stopped) return;
    // The undo copy is taken at the end of the pass, so it includes what was changed while the
    // worker ran, and a stopped pass leaves the earlier copy in place.
    takeundocopy();
    form_.store().list(link_list)->setitems(r.items);
    form_.session().messages().showmessage(QStringLiteral("Готово!"));
    showcount();
}

void LinkListCommands::N22Click()
{
    runpass(links::removeduplicatelinks, [this](const links::ListPassResult& r) { takepass(r); });
}

void LinkListCommands::N96Click()
{
    runpass(links::trimlinks, [this](const links::ListPassResult& r) { takepass(r); });
}

void LinkListCommands::N48Click()
{
    // runpass() makes the same test, but here it has to come before takeundocopy(): a click during
    // another pass would otherwise replace the undo copy.
    if (busy_) return;
    // The filters are read from the store here, in the window's thread, and go to the worker by
    // value.
    const links::LinkFilterSettings filters = links::readlinkfilters(form_.store());
    const QString rules = links::linklistrules(filters);
    takeundocopy();
    runpass(
        [filters, rules](const QStringList& items, links::ListPassProgress& p) {
            return links::filterlinklist(items, filters, rules, p);
        },
        [this](const links::ListPassResult& r) {
            form_.store().list(link_list)->setitems(r.items);
            showcount();
        });
}

void LinkListCommands::N84Click()
{
    takeundocopy();
    // Works on the list as one text, directly in the window's thread, without the progress window
    // or the stop flag.
    project::SettingsList* list = form_.store().list(link_list);
    list->settext(sortuniquelines(list->text()));
}

void LinkListCommands::N21Click()
{
    FunctionWindows::openmodal(tform7());
}

void LinkListCommands::N23Click()
{
    platform::Messages& messages = form_.session().messages();
    QString path = messages.getsavefilename(QString(), QString(), QStringLiteral("txt (*.txt)"));
    if (path.isEmpty()) return;
    // A name typed without an extension gets one: "links" becomes "links.txt", while "links.csv"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
    if (!links::savelinklistfile(path, form_.store().list(link_list)->items()))
        messages.showmessage(QStringLiteral("Не удалось сохранить файл ") + path);
}

void LinkListCommands::N26Click()
{
    const QStringList selected = selectedentries();
    platform::Messages& messages = form_.session().messages();
    if (selected.isEmpty()) {
        messages.showmessage(QStringLiteral("пожалуйста выделите нужный элемент"));
        return;
    }
    // With several entries selected, the topmost one is opened.
    messages.shellopen(getentryurl(selected.first()));
}

void LinkListCommands::N50Click()
{
    setup::TForm4& browser = form_.browser();
    const QStringList selected = selectedentries();
    // With nothing selected the browser opens at the address it already has; its mode is kept in
    // both cases.
    browser.openin(browser.mode(), selected.isEmpty() ? browser.address() : selected.first());
}

void LinkListCommands::N86Click()
{
    links::TForm86& search = tform86();
    // The number must match the one given to settarget() in tform86(), which ties mode 1 to the
    // main list.
    search.setmode(1);
    search.show();
    search.raise();
    search.activateWindow();
}

links::TForm7& LinkListCommands::tform7()
{
    if (!tform7_) {
        // Made on first use as a child of the main window, which deletes it, and kept for later
        // openings.
        tform7_ = new links::TForm7(form_.store(), &form_);
        tform7_->setlocaliser([this] {
            const InterfaceLocalisation& l = form_.functionwindows().localisation();
            if (l.hasentries()) l.localiseform(7);
        });
        connect(tform7_, &links::TForm7::linklistchanged, this, &LinkListCommands::showcount);
    }
    return *tform7_;
}

links::TForm64& LinkListCommands::tform64()
{
    if (!tform64_) tform64_ = new links::TForm64(form_.store(), &form_);
    return *tform64_;
}

links::TForm86& LinkListCommands::tform86()
{
    if (!tform86_) {
        tform86_ = new links::TForm86(form_.session().messages(), &form_);
        tform86_->settarget(1, form_.ui->ListBox1);
    }
    return *tform86_;
}

// ---- The generator panel ----

void LinkListCommands::Button1Click()
{
    QPushButton* button = panel_->Button1;
    // The menu's top left corner goes 5 pixels above the button's, so the menu opens over the
    // button.
    popupmenu3_->popup(button->mapToGlobal(QPoint(0, -5)));
}

void LinkListCommands::Button55Click()
{
    FunctionWindows::openmodal(tform64());
}

// Takes the outcome of any generator. An error or a message ends it before either list is touched;
// otherwise the lines go to the scanner's queue or to the end of the main list.
void LinkListCommands::generate(const links::GeneratorResult& result, bool toscannerqueue)
{
    platform::Messages& messages = form_.session().messages();
    if (!result.error.isEmpty()) {
        messages.showerror(result.error);
        return;
    }
    if (!result.message.isEmpty()) {
        messages.showmessage(result.message);
        return;
    }
    if (toscannerqueue) {
        // The scanner's queue belongs to its crawl, which may be running: appended there.
        form_.session().scanner().appendqueue(result.lines);
        // The queue was changed behind the scanner window's views, so they are brought up to date
        // here.
        form_.scannerwindow().syncviews();
        showcount();
        return;
    }
    form_.store().list(link_list)->appendandtake(result.lines, 0);
    showcount();
}

void LinkListCommands::N27Click()
{
    generate(links::generaterange(rangeinput(form_.store())), false);
}

void LinkListCommands::N77Click()
{
    links::RangeGeneratorInput in = rangeinput(form_.store());
    // Set for the scanner's queue alone; N27Click() leaves the default.
    in.plaine = true;
    generate(links::generaterange(in), true);
}

void LinkListCommands::lettersClick(links::Alphabet alphabet)
{
    // The error and the message stay empty here, so generate() goes straight on to adding the
    // lines.
    links::GeneratorResult result;
    result.lines =
        links::generateletters(form_.store().text(links::keys::generator_template), alphabet);
    generate(result, false);
}

// ---- The sitemap loader ----

namespace {

// How long one turn of the event loop adds found addresses to the list at most.
constexpr qint64 addslice_ms = 15;
// The addresses added between two looks at the clock.
constexpr qsizetype addbatch = 4096;

int sharepercent(qint64 done, qint64 total)
{
    // The added 1 keeps a total of 0 from dividing by zero. For 4096 of 10000 the share is 40.96,
    // shown as 41; for 99 of 99 it is 99.
    return int(std::nearbyint(double(done) / double(total + 1) * 100.0));
}

} // namespace

void LinkListCommands::Button24Click()
{
    if (busy_) return;
    project::SettingsStore& store = form_.store();
    const links::SitemapSettings settings = links::readsitemapsettings(store);
    const QString address = links::sitemapaddress(store.text(links::keys::sitemap_address));
    // The address is stored in the form in which it will be requested, so the settings agree with
    // what is loaded.
    store.settext(links::keys::sitemap_address, address);
    // Held through the download, the search and the adding of the addresses; endsitemap() releases
    // it together with the button.
    busy_ = true;
    panel_->Button24->setEnabled(false);
    // The progress window's "остановить", or its closing in any way (the program's close-down
    // too), stops the load at whatever stage it is: the download, the search, or the adding of
    // the addresses.
    std::atomic_bool& stop = form_.functionwindows().progress_stop_flag;
    stop = false;
    TForm65& window = progresswindow();
    window.setpercent(0);
    window.show();

    // The download, the search and the filters run in a worker; the panel and the gauge follow
    // them. The request is made here, where the rotations and the settings live.
    Session& session = form_.session();
    const RequestServices services{&session.requestsettings(), &session.useragents(),
                                   &session.proxies()};
    // The request gets the address of the stop flag, so a stop can reach the download itself and
    // not just the stages after it.
    HttpRequest request = links::sitemaprequest(address, services, &stop);
    // Written by the download and read by the timer in another thread, hence the atomics. The
    // sizes are stored before reported is set, so a tick that sees reported also finds them.
    struct Download {
        std::atomic<bool> reported{false}, done{false};
        std::atomic<qint64> received{0}, announced{0};
    };
    auto download = std::make_shared<Download>();
    request.progress = [download](qint64 received, qint64 announced) {
        download->received = received;
        download->announced = announced;
        download->reported = true;
    };
    // The search and the filters have separate progress objects, so the gauge can tell the stages
    // apart: a filter total above 0 means the filters have begun.
    auto scan = std::make_shared<links::ListPassProgress>();
    auto filter = std::make_shared<links::ListPassProgress>();
    scan->stop = filter->stop = &stop;
    scan->onstep = filter->onstep = observer_;
    auto found = std::make_shared<QStringList>();
    followprogress([this, download, scan, filter, &window] {
        if (!download->done) {
            // Until the first report there is nothing to show, and the status panel keeps its
            // text.
            if (!download->reported) return;
            const qint64 announced = download->announced;
            form_.setstatuspanel(
                1, downloadprogresstext(download->received, announced, DownloadStyle::first));
            // Without an announced size there is no share to compute: the text still follows the
            // bytes received, but the gauge stays put.
            if (announced > 0) window.setpercent(sharepercent(download->received, announced));
            return;
        }
        form_.setstatuspanel(1, QStringLiteral(" поиск элементов ") +
                                    QString::number(scan->percent()) + u'%');
        window.setpercent(filter->total > 0 ? filter->percent() : scan->percent());
    });
    // The lambda is mutable because it moves the request on to the fetch; it runs once, so the
    // request is not needed again.
    worker_ = QThread::create([request = std::move(request), address, settings, download, scan,
                               filter, found, &stop]() mutable {
        HttpResponse answer = links::fetchsitemap(
            std::move(request), address, [](const HttpRequest& r) { return httprequest(r); });
        // Set after a failed download too, as it marks the end of the stage and not its success.
        // The timer turns to the search percentage from here.
        download->done = true;
        // After a stop, found stays empty and the finished handler still runs, so the window is
        // restored in the usual way.
        if (stop) return;
        // Each stage lets go of what it no longer needs: a sitemap of a million addresses is
        // held as bytes, as text and as the list of its addresses, never all three at once.
        QString text = links::decodesitemap(answer.ok ? answer.body : QByteArray());
        // The bytes are released once decoded. A failed answer was decoded from an empty array, so
        // the search below has no downloaded text to look through.
        answer = HttpResponse();
        QStringList marked =
            links::findmarkedtexts(text, settings.startmarker, settings.endmarker, *scan);
        text = QString();
        *found = links::filtersitemaptexts(std::move(marked), settings, *filter);
    });
    // busy_ stays set here, unlike in runpass(), because the adding of the addresses still
    // follows.
    connect(worker_, &QThread::finished, this, [this, found] {
        endprogress();
        worker_->deleteLater();
        worker_ = nullptr;
        // After a stop nothing is added.
        addsitemaplinks(found, 0);
    });
    worker_->start();
}

void LinkListCommands::addsitemaplinks(const std::shared_ptr<QStringList>& found, qsizetype from)
{
    // The addresses go into the list a slice at a time, each turn of the event loop as many as
    // take a few milliseconds, so that the window answers and the stop is seen in between.
    const qsizetype count = found->size();
    project::SettingsList* list = form_.store().list(link_list);
    QElapsedTimer slice;
    slice.start();
    // The stop is looked at before every batch. Addresses added before it stay in the list.
    while (from < count && !form_.functionwindows().progress_stop_flag) {
        const int percent = sharepercent(from, count);
        form_.setstatuspanel(1, QStringLiteral(" добавление ссылок ") + QString::number(percent) +
                                    u'%');
        form_.functionwindows().tform65().setpercent(percent);
        // The last batch takes what is left: 10000 addresses go in as 4096, 4096 and 1808.
        const qsizetype n = std::min(addbatch, count - from);
        list->appendandtake(found->mid(from, n), 0);
        from += n;
        // The clock is read after a batch, so each turn adds at least one and the load moves on
        // however slow the list is. After the last batch no further turn is asked for.
        if (from < count && slice.elapsed() >= addslice_ms) {
            // The next call starts from the new position and shares the same list of addresses.
            // With this object as the context, it is dropped if the object is destroyed first.
            QTimer::singleShot(0, this, [this, found, from] { addsitemaplinks(found, from); });
            return;
        }
    }
    // Reached when all the addresses are in, after a stop and when nothing was found, so each way
    // of ending restores the window.
    endsitemap();
}

// Undoes what Button24Click() set up. A path that ended the load without coming here would leave
// the button disabled and busy_ set, and later passes would be refused.
void LinkListCommands::endsitemap()
{
    form_.setstatuspanel0(QStringLiteral("элементов к обработке ") +
                          QString::number(form_.store().list(link_list)->count()));
    form_.setstatuspanel(1, QString());
    form_.functionwindows().tform65().hide();
    panel_->Button24->setEnabled(true);
    busy_ = false;
}

} // namespace hv::app

#include "moc_main_window_linklist.cpp"
