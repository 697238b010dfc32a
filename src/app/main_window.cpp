#include "app/main_window.h"

#include "app/authorization_window.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/main_window_internal.h"
#include "app/main_window_linklist.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "app/update_centre.h"
#include "engine/output_files.h"
#include "links/link_filter_window.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundaries_tab.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/boundary_slots.h"
#include "setup/browser_window.h"
#include "setup/repeating_boundaries_window.h"
#include "setup/template_editor.h"
#include "text/files/file_helpers.h"
#include "ui_authorization_window.h"
#include "ui_main_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/modal_windows.h"
#include "widgets/screen_reader.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>

namespace hv::app {

TForm1::TForm1(Session& session, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), session_(session)
{
    // Before the windows made with this one, so that each is announced as a window.
    widgets::speakablewindows();
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
    // The settings panels may need more height than a small screen has (a large panel zoom):
    // they scroll inside a window that fits.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("CentralScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No stop of its own for Tab: it follows the focus of the controls inside.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);
    new widgets::SettingsBinder(store(), this, QStringLiteral("TForm1"));

    for (int i = 0; i < 3; ++i) {
        statuspanels_[i] = new QLabel(ui->StatusBar1);
        statuspanels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    }
    statuspanels_[0]->setMinimumWidth(200);
    statuspanels_[1]->setMinimumWidth(260);
    ui->StatusBar1->addWidget(statuspanels_[0]);
    ui->StatusBar1->addWidget(statuspanels_[1]);
    ui->StatusBar1->addWidget(statuspanels_[2], 1);

    report_ =
        std::make_unique<TForm70>(session_.engine().report(), store(), session_.messages(), this);
    session_.setmainwindowservices(this);
    session_.setreportservices(report_.get());
    scheduler_ = std::make_unique<TForm74>(session_, this);
    proxywindow_ = std::make_unique<TForm54>(session_, this);

    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(33300);
    Timer4.setObjectName(QStringLiteral("Timer4"));
    Timer4.setInterval(777);
    Timer9.setObjectName(QStringLiteral("Timer9"));
    Timer9.setInterval(1000);
    connect(&Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    connect(&Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);
    connect(&Timer9, &QTimer::timeout, this, &TForm1::Timer9Timer);

    connect(&session_, &Session::runstarted, this, &TForm1::runstarted);
    connect(&session_, &Session::progress, this, &TForm1::runprogress);
    connect(&session_, &Session::linkcount, this,
            [this](int count) { setstatuspanel0(itemcounttext + QString::number(count)); });
    // A preview started from the template editor shows its steps in the editor's status panel.
    connect(&session_, &Session::previewstep, this,
            [this](const QString& step, bool templatepreview) {
                if (templatepreview && templateeditor_ && templateeditor_->templatepreviewflag())
                    templateeditor_->previewstep(step);
                else
                    previewstep(step);
            });
    connect(&session_, &Session::runfinished, this, &TForm1::runfinished);
    connect(&session_, &Session::previewfinished, this, [this] {
        if (templateeditor_) templateeditor_->previewfinished();
    });
    connect(&session_, &Session::previewfinished, this, &TForm1::previewfinished);
    connect(&session_, &Session::statustext, this, &TForm1::setstatuspanel);

    // Each job of a scheduled pass starts as the start button does; the scheduler button
    // blinks while the scheduler is busy and shows its idle image when it is not.
    scheduler_->setstartcommand([this] { ToolButton2Click(); });
    connect(scheduler_.get(), &TForm74::busychanged, this, [this](bool busy) {
        if (busy) {
            Timer4.start();
            return;
        }
        Timer4.stop();
        schedulerblink_ = false;
        ui->ToolButton27->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    });

    tray_ = new QSystemTrayIcon(this);
    tray_->setObjectName(QStringLiteral("TrayIcon1"));
    // The link list's menu holds boundary setters, which the boundary windows wire by name.
    setuplinklistcommands();
    setupwindows();
    setupcommands();
    linklistcommands_ = std::make_unique<LinkListCommands>(*this);
    setupscanner();
    FormCreate();
}

TForm1::~TForm1()
{
    session_.setreportservices(nullptr);
    session_.setmainwindowservices(nullptr);
    session_.setscannerservices(nullptr);
    scheduler_->setscanner(nullptr);
}

setup::TForm50& TForm1::repeatingboundarywindow()
{
    if (!repeatingwindow_) {
        setup::RepeatingBoundaryHooks hooks;
        hooks.currentlink = [this] { return currentlink(); };
        // "задать": the boundary editor shows one block of the repeating boundary; on closing
        // the tags it gathered go into the template being edited.
        hooks.openeditor = [this](const setup::CycleEditorRequest& r) {
            setupstate_.boundaryslot = r.boundaryslot;
            setupstate_.cycle_number = r.cycle_number;
            setupstate_.cycle_start = r.cycle_start;
            setupstate_.cycle_end = r.cycle_end;
            setupstate_.cycle_mode_flag = true;
            form5_->fillfields(r.startnumber, r.start, r.endnumber, r.end);
            form5_->openeditor();
        };
        // Closing it reloads the template editor's repeating template when that panel shows,
        // without taking the focus.
        hooks.loadopenedcyclegranwindow = [this] {
            const QWidget* panel =
                templateeditor_ ? templateeditor_->findChild<QWidget*>(QStringLiteral("SynEdit2"))
                                : nullptr;
            if (panel && panel->isVisible()) templateeditor_->loadopenedcyclegranwindow(false);
        };
        repeatingwindow_ =
            std::make_unique<setup::TForm50>(store(), session_.messages(), std::move(hooks), this);
    }
    return *repeatingwindow_;
}

TForm43& TForm1::updatecentre()
{
    if (!updatecentre_) {
        updatecentre_ = std::make_unique<TForm43>(downloads_, session_.messages(),
                                                  session_.programfolder(), this);
        connect(updatecentre_.get(), &TForm43::closeprogram, this, [this] {
            updatecentre_->close();
            close();
        });
    }
    return *updatecentre_;
}

TForm34& TForm1::authorizationwindow()
{
    if (!authorizationwindow_)
        authorizationwindow_ = std::make_unique<TForm34>(session_, downloads_, this);
    return *authorizationwindow_;
}

void TForm1::Button21Click()
{
    TForm34& window = authorizationwindow();
    QAbstractItemModel* links = ui->ListBox1->model();
    if (links && links->rowCount() > 0) {
        if (!ui->ListBox1->currentIndex().isValid())
            ui->ListBox1->setCurrentIndex(links->index(0, 0));
        window.ui->Edit2->setText(ui->ListBox1->currentIndex().data().toString());
    }
    widgets::openmodal(window, true);
}

project::SettingsStore& TForm1::store()
{
    return session_.store();
}

QString TForm1::sidefile(const char* name) const
{
    return session_.programfolder() + QString::fromLatin1(name);
}

QString TForm1::current_project_path() const
{
    return session_.store().text(project::keys::current_project_path);
}

void TForm1::HeroLabelClick()
{
    const QString address = widgets::makeraddress(widgets::MakerAddress::HelpSkipMacro);
    if (!address.isEmpty()) session_.messages().shellopen(address);
}

void TForm1::showhtmtotxtsettings()
{
    FunctionWindows::openmodal(functionwindows().tform39());
}

void TForm1::showtranslatorsettings()
{
    FunctionWindows::openmodal(functionwindows().tform63());
}

void TForm1::showkeywordfilter()
{
    FunctionWindows::openmodal(functionwindows().tform67());
}

void TForm1::showreport()
{
    report_->show();
    report_->raise();
}

QString TForm1::statuspanel(int panel) const
{
    return panel >= 0 && panel < 3 ? statuspanels_[panel]->text() : QString();
}

void TForm1::setstatuspanel(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3) statuspanels_[panel]->setText(text);
}

HttpResponse TForm1::download(const HttpRequest& request, DownloadStyle style)
{
    return downloads_.download(request, style,
                               [this](const QString& text) { setstatuspanel(1, text); });
}

setup::TForm4& TForm1::browser()
{
    if (!browser_)
        browser_ = new setup::TForm4(store(), session_.messages(), *this, session_.programfolder(),
                                     RequestServices{&session_.requestsettings(),
                                                     &session_.useragents(), &session_.proxies()},
                                     this);
    return *browser_;
}

links::TForm9& TForm1::tform9()
{
    if (!tform9_) tform9_ = new links::TForm9(store(), session_.messages(), this);
    return *tform9_;
}

namespace {

// The link list's current entry, or the text already in the browser's address bar. A bar that
// holds nothing but its start "http://" is no address: with no entry to open (an empty link
// list on a fresh start) the browser opens a blank page, not a load of a page nobody asked for.
QString browseraddress(const QAbstractItemView& list, setup::TForm4& browser)
{
    const QModelIndex current = list.currentIndex();
    if (current.isValid()) return current.data().toString();
    const QString bar = browser.address();
    return bar.trimmed() == u"http://" ? QString() : bar;
}

} // namespace

void TForm1::ToolButton20Click()
{
    setup::TForm4& b = browser();
    b.openin(setup::TForm4::Mode::SemiAutomatic, browseraddress(*ui->ListBox1, b));
}

void TForm1::N49Click()
{
    setup::TForm4& b = browser();
    b.openin(setup::TForm4::Mode::LinkCollection, browseraddress(*ui->ListBox1, b));
}

void TForm1::ToolButton31Click()
{
    FunctionWindows::openmodal(tform9());
}

void TForm1::N62Click()
{
    proxywindow_->show();
    proxywindow_->raise();
    proxywindow_->activateWindow();
}

void TForm1::showhtmtotxtoptions()
{
    FunctionWindows::openmodal(functionwindows_->tform39());
}

// ---- The output template editor and the boundary editor opened from it ----

void TForm1::ToolButton35Click()
{
    store().setflag(project::keys::use_template, true);
    if (store().buttonchecked(project::keys::parse_whole))
        session_.messages().showmessage(QStringLiteral(
            "Для того, чтобы шаблон вывода \"работал\", необходимо задать хотя бы одну границу "
            "парсинга (кнопка \"задать границы парсинга\" правее переключателя \"парсить "
            "заданные части документа\")"));
    widgets::openmodal(*templateeditor_, true);
}

void TForm1::Image6Click()
{
    widgets::openmodal(*templateeditor_, true);
}

void TForm1::Image6ContextPopup(const QPoint& at)
{
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral(
                "автоматически настроить шаблон вывода для CSV (с перезаписью текущего)")),
            &QAction::triggered, this, [this] {
                if (session_.messages().askyesno(
                        QStringLiteral("Вы уверены, что хотите создать новый шаблон вывода?")))
                    templateeditor_->autotemplate(true);
            });
    connect(menu.addAction(QStringLiteral(
                "автоматически настроить шаблон вывода для CSV (без перезаписи, только "
                "добавление макросов новых границ парсинга)")),
            &QAction::triggered, this, [this] { templateeditor_->autotemplate(false); });
    menu.exec(ui->Image6->mapToGlobal(at));
}

void TForm1::openboundaryeditor(int slotcode)
{
    if (!form5_ || !setters_) return;
    form5_->ontemplateeditorclose = [this] {
        if (templateeditor_) templateeditor_->rechecknodes();
    };
    setupstate_.opened_from_template_editor = true;
    // A macro other than a boundary's: the editor edits whichever boundary it edited last.
    if (setup::findboundaryslot(slotcode))
        setters_->setboundary(slotcode, false);
    else
        setters_->N12Click();
}

// ---- The content settings' fields ----

void TForm1::Edit35Exit()
{
    QLineEdit* edit = ui->Edit35;
    bool ok = false;
    const int n = edit->text().toInt(&ok);
    if (!ok) {
        edit->setText(QStringLiteral("10"));
        return;
    }
    QString message, value;
    if (n <= 0) {
        message = QStringLiteral("Количество потоков должно быть больше 0.");
        value = QStringLiteral("1");
    } else if (n > 50) {
        message = QStringLiteral("Нельзя использовать больше 50 потоков.");
        value = QStringLiteral("50");
    } else {
        return;
    }
    session_.messages().showmessage(message);
    edit->setText(value);
    // The focus goes back once the focus change that left the field is over.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

void TForm1::Edit13Exit()
{
    if (ui->Edit13->text().isEmpty()) ui->Edit13->setText(QStringLiteral("0"));
}

void TForm1::Edit7Exit()
{
    // An empty field stays empty: the run then saves into the program's "content" folder.
    const QString text = ui->Edit7->text();
    if (text.isEmpty() || text.endsWith(u'/') || text.endsWith(u'\\')) return;
    ui->Edit7->setText(text + u'/');
}

void TForm1::Button17Click()
{
    // The folder the run would save into, created when missing.
    const QString folder = engine::validatesavefolder(ui->Edit7->text(), session_.programfolder());
    if (!QFileInfo(folder).isDir()) ensurefolder(folder);
    session_.messages().shellopen(folder);
}

void TForm1::Button9Click()
{
    engine::validatesavefolder(ui->Edit7->text(), session_.programfolder());
}

void TForm1::Button50Click()
{
    const QString path = session_.messages().getopenfilename(QString(), QString(), QString());
    if (!path.isEmpty()) ui->Edit95->setText(path);
}

// ---- project::MainWindowServices ----

void TForm1::setmaincaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TForm1::setstatuspanel0(const QString& text)
{
    setstatuspanel(0, text);
}

// ---- The preview window's view of the link list ----

void TForm1::processevents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace hv::app

#include "moc_main_window.cpp"
