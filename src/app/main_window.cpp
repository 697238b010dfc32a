#include "app/main_window.h"

#include "app/authorization_window.h"
#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/link_input_windows.h"
#include "app/macro_settings_windows.h"
#include "app/proxy_window.h"
#include "app/report_window.h"
#include "app/request_settings_windows.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "app/side_files.h"
#include "app/small_windows.h"
#include "app/update_centre.h"
#include "engine/output_files.h"
#include "links/link_filter_window.h"
#include "links/link_run.h"
#include "platform/messages.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundaries_tab.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/boundary_slots.h"
#include "setup/browser_window.h"
#include "setup/repeating_boundaries_window.h"
#include "setup/template_editor.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/rules/rule_engine.h"
#include "text/tools/synonymizer.h"
#include "ui_authorization_window.h"
#include "ui_main_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/settings_binder.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <type_traits>

namespace hv::app {

namespace {

const QString projectfilter = QStringLiteral("Harvella project (*.hvp)");
const QString producttitle = QStringLiteral("Harvella II");
const QString busytext = QStringLiteral("Пожалуйста, дождитесь завершения предыдущей операции.");
const QString itemcounttext = QStringLiteral(" элементов к обработке ");
// How long the close waits for the workers of a run to finish their items. Every transfer is
// aborted by the stop, so they end long before; the bound only keeps a stuck disk from holding
// the close for ever.
constexpr int closewaitms = 60000;

bool istitled(const QString& path)
{
    return !path.isEmpty() && path != project::untitledproject;
}

int roundhalfeven(double value)
{
    return int(std::nearbyint(value));
}

// Puts the current folder back when a command ends, however a dialog moved it.
class CurrentFolderKeeper {
public:
    CurrentFolderKeeper() : folder_(QDir::currentPath()) {}
    ~CurrentFolderKeeper() { QDir::setCurrent(folder_); }
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    QString folder_;
};

} // namespace

TForm1::TForm1(Session& session, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), session_(session)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form1"));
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
    FormCreate();
}

TForm1::~TForm1()
{
    session_.setreportservices(nullptr);
    session_.setmainwindowservices(nullptr);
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
    if (!authorizationwindow_) authorizationwindow_ = std::make_unique<TForm34>(session_, this);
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
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.open();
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

void TForm1::setupcommands()
{
    QStyle* s = style();
    const struct {
        QAction* action;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {ui->ToolButton1, QStyle::SP_FileDialogNewFolder},
        {ui->ToolButton3, QStyle::SP_FileDialogDetailedView},
        {ui->ToolButton27, QStyle::SP_BrowserReload},
        {ui->ToolButton10, QStyle::SP_DriveHDIcon},
        {ui->ToolButton2, QStyle::SP_MediaPlay},
        {ui->ToolButton5, QStyle::SP_MediaPause},
        {ui->ToolButton7, QStyle::SP_FileDialogContentsView},
        {ui->ToolButton14, QStyle::SP_ArrowDown},
        {ui->ToolButton16, QStyle::SP_DirLinkIcon},
        {ui->ToolButton20, QStyle::SP_ComputerIcon},
        {ui->ToolButton22, QStyle::SP_FileIcon},
        {ui->ToolButton33, QStyle::SP_FileDialogListView},
        {ui->ToolButton36, QStyle::SP_ArrowRight},
        {ui->ToolButton35, QStyle::SP_FileDialogInfoView},
        {ui->ToolButton31, QStyle::SP_DialogResetButton},
        {ui->ToolButton29, QStyle::SP_FileDialogStart},
        {ui->ToolButton30, QStyle::SP_FileDialogEnd},
    };
    for (const auto& i : icons) i.action->setIcon(s->standardIcon(i.icon));
    for (QToolButton* image : {ui->Image2, ui->Image3, ui->Image4, ui->Image5, ui->Image6,
                               ui->Image7, ui->Image8, ui->Image9})
        image->setIcon(s->standardIcon(image == ui->Image8 ? QStyle::SP_ArrowRight
                                                           : QStyle::SP_FileDialogDetailedView));
    setWindowIcon(s->standardIcon(QStyle::SP_ComputerIcon));

    // The start and pause buttons are off until the window has shown the last state of work.
    ui->ToolButton2->setEnabled(false);
    ui->ToolButton5->setEnabled(false);
    connect(ui->ToolButton2, &QAction::triggered, this, &TForm1::ToolButton2Click);
    connect(ui->ToolButton5, &QAction::triggered, this, &TForm1::ToolButton5Click);
    connect(ui->ToolButton7, &QAction::triggered, this, &TForm1::ToolButton7Click);
    connect(ui->ToolButton3, &QAction::triggered, this,
            [this] { ui->Panel2->setVisible(!ui->Panel2->isVisible()); });
    connect(ui->ToolButton36, &QAction::triggered, this, [this] {
        store().checkbutton(project::keys::parse_parts);
        Image8Click();
    });
    connect(ui->Button5, &QPushButton::clicked, ui->Panel2, &QWidget::hide);
    connect(ui->Button3, &QPushButton::clicked, ui->Panel1, &QWidget::hide);
    connect(ui->Button26, &QPushButton::clicked, ui->Panel4, &QWidget::hide);
    connect(ui->Button30, &QPushButton::clicked, ui->Panel5, &QWidget::hide);
    connect(ui->Image8, &QToolButton::clicked, this, &TForm1::Image8Click);
    connect(ui->Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(ui->Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(ui->Button50, &QPushButton::clicked, this, &TForm1::Button50Click);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] { resizetabs(); });
    connect(ui->ListBox1, &QAbstractItemView::doubleClicked, this, &TForm1::ListBox1DblClick);
    ui->ListBox1->setModel(store().list(project::keys::link_list));
    // The "X" of the settings panel sits at the right end of its tab row.
    ui->PageControl1->setCornerWidget(ui->Button5, Qt::TopRightCorner);

    // Commands whose windows come with other parts of the program stay off until then.
    for (QAction* a :
         {ui->ToolButton10, ui->ToolButton14, ui->ToolButton16, ui->ToolButton22, ui->ToolButton33})
        a->setEnabled(false);

    // The output template editor lives as long as this window; the boundary editor refreshes
    // its tree when it closes after being opened from it.
    templateeditor_ = std::make_unique<setup::TForm46>(store(), session_.messages(), this, this);
    connect(templateeditor_.get(), &setup::TForm46::openboundaryoptions, this, [this] {
        if (form57_) form57_->openwindow();
    });
    connect(templateeditor_.get(), &setup::TForm46::opencyclesettings, this,
            [this] { repeatingboundarywindow().open(); });
    // The further-content builder's "...": the page address first, whose "ok" opens the
    // boundary editor on that page; its "готово" writes the builder's slots, which the editor's
    // bound fields follow.
    connect(templateeditor_.get(), &setup::TForm46::openbuilderaddress, this, [this] {
        if (form80_) form80_->openwindow();
    });
    connect(ui->ToolButton35, &QAction::triggered, this, &TForm1::ToolButton35Click);
    connect(ui->Image6, &QToolButton::clicked, this, &TForm1::Image6Click);
    ui->Image6->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Image6, &QWidget::customContextMenuRequested, this, &TForm1::Image6ContextPopup);
    // The maker's pages, from the build configuration's address table; a command without its
    // address is hidden, and so is a menu left with nothing to show.
    using widgets::MakerAddress;
    const struct {
        QAction* item;
        MakerAddress address;
    } pages[] = {
        {ui->N27, MakerAddress::HelpMacros},
        {ui->N51, MakerAddress::SynonymBaseOrder},
        {ui->N55, MakerAddress::ForumReadyProjects},
        {ui->N58, MakerAddress::ForumOrderProject},
        {ui->N60, MakerAddress::Order},
        {ui->N70, MakerAddress::Site},
        {ui->Forum1, MakerAddress::Forum},
        {ui->N72, MakerAddress::ErrorReport},
        {ui->N73, MakerAddress::Wishes},
        {ui->N80, MakerAddress::Help},
        {ui->Video1, MakerAddress::HelpVideo},
        {ui->N82, MakerAddress::HelpFunctionOrder},
    };
    for (const auto& p : pages) {
        widgets::showwhenaddressset(p.item, p.address);
        connect(p.item, &QAction::triggered, this,
                [this, a = p.address] { session_.messages().shellopen(widgets::makeraddress(a)); });
    }
    for (QMenu* menu : {ui->Extra1, ui->Order1, ui->Web1}) {
        bool any = false;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) any = true;
        menu->menuAction()->setVisible(any);
    }

    // File menu.
    connect(ui->N67, &QAction::triggered, this, &TForm1::N67Click);
    connect(ui->N47, &QAction::triggered, this, &TForm1::N47Click);
    connect(ui->N35, &QAction::triggered, this, &TForm1::N35Click);
    connect(ui->Harvella1, &QAction::triggered, this, &TForm1::Harvella1Click);
    connect(ui->N39, &QAction::triggered, this, &TForm1::N39Click);
    ui->N39->setVisible(false);
    connect(ui->N36, &QAction::triggered, this, &TForm1::N36Click);
    connect(ui->N2, &QAction::triggered, this, &QWidget::close);
    const struct {
        QAction* item;
        int percent;
    } zooms[] = {{ui->N100, 100}, {ui->N125, 125}, {ui->N150, 150}, {ui->N165, 165}};
    for (const auto& z : zooms) {
        z.item->setCheckable(true);
        connect(z.item, &QAction::triggered, this, [this, p = z.percent] { setpanelzoom(p); });
    }
    connect(ui->File1, &QMenu::aboutToShow, this, [this, zooms] {
        for (const auto& z : zooms) z.item->setChecked(z.percent == panel_zoom_percent_);
    });

    // The macro settings windows, made on first use.
    // Each menu item (or button) keeps its window once made.
    const auto macro = [this](auto* item, auto make) {
        const auto signal = [] {
            if constexpr (std::is_same_v<decltype(item), QAction*>)
                return &QAction::triggered;
            else
                return &QAbstractButton::clicked;
        }();
        connect(item, signal, this, [this, item, make] {
            std::unique_ptr<QDialog>& window = macrowindows_[item->objectName()];
            if (!window) window = make();
            window->open();
        });
    };
    macro(ui->N20, [this] { return std::make_unique<TForm60>(store(), this); });
    macro(ui->N21, [this] { return std::make_unique<TForm62>(store(), this); });
    macro(ui->N22, [this] { return std::make_unique<TForm69>(store(), this); });
    macro(ui->N23, [this] { return std::make_unique<TForm68>(store(), this); });
    macro(ui->N24, [this] { return std::make_unique<TForm76>(store(), this); });
    macro(ui->N25, [this] { return std::make_unique<TForm87>(store(), this); });
    macro(ui->N26, [this] { return std::make_unique<TForm81>(store(), this); });
    // The request settings windows, made the same way.
    macro(ui->Button28, [this] {
        auto window = std::make_unique<TForm40>(store(), this);
        // Its hidden translator button opens the translator's window.
        connect(window.get(), &TForm40::translatorrequested, this,
                [this] { FunctionWindows::openmodal(functionwindows().tform63()); });
        return window;
    });
    macro(ui->N34, [this] { return std::make_unique<TForm82>(store(), this); });

    connectfunctionwindows();
    setuppanelcommands();
    setuptray();
    connect(ui->N40, &QAction::triggered, this, [this] { updatecentre().open(); });
    connect(ui->ToolButton30, &QAction::triggered, this,
            [this] { repeatingboundarywindow().open(); });
    connect(ui->Button21, &QPushButton::clicked, this, &TForm1::Button21Click);

    connect(ui->N41, &QAction::triggered, this, &TForm1::showreport);
    connect(ui->ToolButton27, &QAction::triggered, this, &TForm1::ToolButton27Click);
    connect(ui->N62, &QAction::triggered, this, &TForm1::N62Click);
    ui->Panel3->installEventFilter(this);
    ui->Label6->installEventFilter(this);

    // Keyboard commands; the menu items only name their keys.
    const auto key = [this](const char* name, const QKeySequence& keys, auto handler) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    key("Action10", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::Action10Execute);
    key("Action3", QKeySequence(Qt::Key_F6), &TForm1::N49Click);
    key("Action8", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Action8Execute);
    key("Action9", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::N47Click);
    key("Action2", QKeySequence(Qt::Key_F5), [this] {
        // F5 is the start command: beside a run it says so, like a start from anywhere else.
        if (shown_) ToolButton2Click();
    });
    key("GoToMainTab", QKeySequence(Qt::Key_Escape), [this] {
        ui->PageControl1->setCurrentIndex(0);
        resizetabs();
    });
    QAction* help = key("Action1", QKeySequence(Qt::Key_F1), [this] {
        session_.messages().shellopen(widgets::makeraddress(widgets::MakerAddress::Help));
    });
    help->setEnabled(!widgets::makeraddress(widgets::MakerAddress::Help).isEmpty());

    // Exit handlers run on what the user does: leaving the field or pressing Return.
    for (QLineEdit* edit : {ui->Edit35, ui->Edit13, ui->Edit7}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
            if (edit == ui->Edit35) Edit35Exit();
            if (edit == ui->Edit13) Edit13Exit();
            if (edit == ui->Edit7) Edit7Exit();
        });
    }
    const auto edit7hint = [this] {
        ui->Edit7->setToolTip(QStringLiteral("путь сохранения - ") + ui->Edit7->text());
    };
    connect(ui->Edit7, &QLineEdit::textChanged, this, edit7hint);
    edit7hint();

    ui->Panel1->hide();
    ui->Panel3->hide();
    ui->Panel4->hide();
    ui->Panel5->hide();
}

void TForm1::connectfunctionwindows()
{
    functionwindows_ = new FunctionWindows(session_, this);
    FunctionWindows& w = *functionwindows_;
    // Each opens modally without a nested loop; the windows close on their own buttons.
    const auto opens = [](auto* control, auto window) {
        using Control = std::remove_pointer_t<decltype(control)>;
        if constexpr (std::is_base_of_v<QAction, Control>)
            QObject::connect(control, &QAction::triggered, control,
                             [window] { FunctionWindows::openmodal(window()); });
        else
            QObject::connect(control, &QAbstractButton::clicked, control,
                             [window] { FunctionWindows::openmodal(window()); });
    };
    opens(ui->Image2, [&w]() -> QDialog& { return w.tform49(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ui->Image3, ui->Button27})
        opens(b, [&w]() -> QDialog& { return w.tform24(); });
    opens(ui->N30, [&w]() -> QDialog& { return w.tform24(); });
    opens(ui->Image4, [&w]() -> QDialog& { return w.tform51(); });
    opens(ui->Image5, [&w]() -> QDialog& { return w.tform39(); });
    opens(ui->N31, [&w]() -> QDialog& { return w.tform39(); });
    opens(ui->Image7, [&w]() -> QDialog& { return w.tform56(); });
    opens(ui->N32, [&w]() -> QDialog& { return w.tform56(); });
    opens(ui->Image9, [&w]() -> QDialog& { return w.tform61(); });
    opens(ui->N33, [&w]() -> QDialog& { return w.tform61(); });
    opens(ui->Button15, [&w]() -> QDialog& { return w.tform10(); });
    opens(ui->N50, [&w]() -> QDialog& { return w.tform6(); });
    opens(ui->N83, [&w]() -> QDialog& { return w.tform36(); });

    // The link input menu of ToolButton1; the link tools bring the commands of its other items.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [menu](const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    item("N5", QStringLiteral("по шаблону или карте сайта"))->setEnabled(false);
    connect(item("N49", QStringLiteral("через браузер (F6)")), &QAction::triggered, this,
            &TForm1::N49Click);
    opens(item("N6", QStringLiteral("ввести")), [&w]() -> QDialog& { return w.tform3(); });
    item("N7", QStringLiteral("загрузить из файла"))->setEnabled(false);
    opens(item("N65", QStringLiteral("добавить файлы с диска")),
          [&w]() -> QDialog& { return w.tform71(); });
    item("N10", QStringLiteral("очистить поле"))->setEnabled(false);
    ui->ToolButton1->setMenu(menu);
    if (auto* button = qobject_cast<QToolButton*>(ui->ToolBar1->widgetForAction(ui->ToolButton1)))
        button->setPopupMode(QToolButton::InstantPopup);
    // F8: links typed in.
    auto* f8 = new QAction(this);
    f8->setObjectName(QStringLiteral("Action4"));
    f8->setShortcut(QKeySequence(Qt::Key_F8));
    addAction(f8);
    opens(f8, [&w]() -> QDialog& { return w.tform3(); });

    // The built-in browser and the link filter window.
    connect(ui->ToolButton20, &QAction::triggered, this, &TForm1::ToolButton20Click);
    connect(ui->ToolButton31, &QAction::triggered, this, &TForm1::ToolButton31Click);
    connect(&w, &FunctionWindows::linklistchanged, this, &TForm1::showitemcount);
    // The ban notice restarts the run of the active tab as the start button does.
    w.setstartcommand([this] { ToolButton2Click(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        watched->objectName() == QStringLiteral("HeroLabel")) {
        HeroLabelClick();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // A focus that leaves the window altogether is no exit from the field.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::ActiveWindowFocusReason &&
            focus->reason() != Qt::PopupFocusReason) {
            if (watched == ui->Edit35) Edit35Exit();
            if (watched == ui->Edit13) Edit13Exit();
            if (watched == ui->Edit7) Edit7Exit();
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == ui->Panel3 || watched == ui->Label6))
        showreport();
    return QMainWindow::eventFilter(watched, event);
}

// Creation (FormCreate): what is read before the window is shown.
void TForm1::FormCreate()
{
    panel_zoom_percent_ = readzoom(sidefile(zoomfile));
    bool ok = false;
    const QString exclusions = readsidefile(sidefile(scannerexclusionsfile), &ok);
    store().settext(u"TForm1.Memo1", ok ? exclusions : QString());
    store().settext(u"TForm1.Memo3", QString());
    // A missing base is no error: the synonymizer starts empty. A base that is there but cannot
    // be read is reported.
    const QString base = sidefile("data.txt");
    if (QFileInfo::exists(base)) {
        session_.setsynonyms(loadsynonymbaseatstart(session_.messages(), base));
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// First showing (FormShow): the state of the last use comes back.
void TForm1::FormShow()
{
    // Before the auto-project, whose boundary names win over the table's.
    if (functionwindows_->localisation().hasentries())
        functionwindows_->localisation().localiseform(1);
    store().settext(u"TForm9.RichEdit1", QString());
    Ic(1, 0, QStringLiteral("Harvella II (идет загрузка списка ссылок)"));
    bool ok = false;
    const QString filters = readsidefile(sidefile(linkfilterfile), &ok);
    store().settext(u"TForm9.RichEdit2", ok ? filters : QString());
    // Before the first close there is no auto-project yet, and the defaults stay as they are.
    if (QFileInfo::exists(sidefile(autoprojectfile)))
        session_.loadproject(sidefile(autoprojectfile));
    resizetabs();
    ReportOptions options = report_->options();
    readprogramoptions(sidefile(programoptionsfile), options);
    report_->setoptions(options);
    checkprivilegies();
    showitemcount();
    Ic(3, 0, producttitle);
    ui->ToolButton2->setEnabled(true);
}

void TForm1::checkprivilegies()
{
    if (replacefile(sidefile(writetestfile), QByteArray())) return;
    session_.messages().showmessage(
        QStringLiteral("У программы нет прав на запись/создание файлов, из-за этого могут быть "
                       "сбои (или зависания) в работе программы!!!\n\nРазрешите запись в папку "
                       "программы (") +
        session_.programfolder() +
        QStringLiteral(") или укажите другую папку в переменной окружения HARVELLA_HOME."));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A second close while the first waits for the workers changes nothing.
    if (closing_) {
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    QMainWindow::closeEvent(event);
}

// Closing (FormClose). The workers of a run are stopped and waited for before the link list,
// the auto-project and the preview folder are written or removed, so that what is saved is what
// they left and nothing writes into a folder being removed.
bool TForm1::FormClose()
{
    closing_ = true;
    writesidelines(sidefile(zoomfile), {QString::number(panel_zoom_percent_)});
    if (!writesidefile(sidefile(scannerexclusionsfile), store().text(u"TForm1.Memo1")))
        session_.messages().showmessage(
            QStringLiteral("Программе не удалось сохранить файл настроек! Проверьте права на "
                           "запись в папку программы."));
    Ic(2, 0, QString());

    // No run that ends now may load the next job of a pass.
    stopzaplanirovanniyparsing();
    session_.engine().stop();
    if (linkrun_) linkrun_->stop();
    downloads_.abortall();
    if (!session_.canstartrun()) {
        setstatuspanel(1, QStringLiteral(" завершение потоков…"));
        QDeadlineTimer deadline(closewaitms);
        while (!session_.canstartrun() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // The run's end comes through the event loop once the last worker has gone.
        QCoreApplication::processEvents();
    }
    // A proxy check hands out no further line; its requests are cut short by the stop.
    session_.stopproxycheck(closewaitms);

    writesidefile(sidefile(linklistfile), store().list(project::keys::link_list)->text());
    writesidefile(sidefile(linkfilterfile), store().text(u"TForm9.RichEdit2"));
    project::saveproj(store(), sidefile(autoprojectfile), session_.messages());
    writeprogramoptions(sidefile(programoptionsfile), report_->options());
    deletefolder(sidefile(previewfolder));
    report_->close();
    scheduler_->close();
    proxywindow_->close();
    closing_ = false;
    return true;
}

void TForm1::Ic(int n, int, const QString& hint)
{
    // The tip holds at most 127 characters.
    const QString tip = hint.left(127);
    switch (n) {
    case 1:
        traytip_ = tip;
        tray_->setIcon(windowIcon());
        tray_->setToolTip(tip);
        tray_->show();
        trayshown_ = true;
        break;
    case 2:
        tray_->hide();
        trayshown_ = false;
        break;
    case 3:
        traytip_ = tip;
        tray_->setToolTip(tip);
        break;
    default:
        break;
    }
}

void TForm1::resizetabs()
{
    static const int pageheights[] = {274, 186, 572};
    const int page = std::clamp(ui->PageControl1->currentIndex(), 0, 2);
    ui->Panel2->setFixedHeight(roundhalfeven(panel_zoom_percent_ * pageheights[page] / 100.0));
    ui->Panel1->setFixedHeight(roundhalfeven(panel_zoom_percent_ * 104 / 100.0));
}

void TForm1::setpanelzoom(int percent)
{
    panel_zoom_percent_ = percent;
    resizetabs();
    if (percent == 125) ui->Panel1->setFixedHeight(130);
    if (percent == 150) ui->Panel1->setFixedHeight(156);
    if (percent == 165) ui->Panel1->setFixedHeight(172);
}

void TForm1::Image8Click()
{
    ui->PageControl1->setCurrentIndex(2);
    resizetabs();
    setlinkgeneratorheight(0);
}

void TForm1::setupwindows()
{
    // The boundaries tab on page 2 and the link boundary's row on page 1, bound under TForm1.
    auto* tab = new setup::BoundariesTab(ui->TabSheet3);
    (new QVBoxLayout(ui->TabSheet3))->addWidget(tab);
    auto* linkbox = new setup::LinkBoundaryBox(ui->TabSheet2);
    auto* linkpage = new QVBoxLayout(ui->TabSheet2);
    linkpage->addWidget(linkbox);
    linkpage->addStretch();
    new widgets::SettingsBinder(store(), tab, QStringLiteral("TForm1"));
    new widgets::SettingsBinder(store(), linkbox, QStringLiteral("TForm1"));

    const setup::SetupContext context{store(),
                                      session_.requestsettings(),
                                      session_.useragents(),
                                      session_.messages(),
                                      setupstate_,
                                      *this};
    form5_ = std::make_unique<setup::TForm5>(context, this);
    form57_ = std::make_unique<setup::TForm57>(context, form5_.get(), this);
    form84_ = std::make_unique<setup::TForm84>(context, this);
    form80_ = std::make_unique<setup::TForm80>(context, *form5_, this);
    setters_ = new setup::BoundarySetters(context, *form5_, this);
    setters_->wire();
    // The boundary editor's options button: TForm57 on the boundary's page, or TForm50 for a
    // repeating boundary. In cycle mode its gathered tags go into TForm50's template.
    form5_->onboundaryoptions = [this](int page) {
        form57_->PageControl1()->setCurrentIndex(page);
        form57_->openwindow();
    };
    form5_->onrepeatingoptions = [this] { FunctionWindows::openmodal(repeatingboundarywindow()); };
    form5_->cycletemplatetext = [this] {
        return repeatingwindow_ ? repeatingwindow_->editortext() : QString();
    };
    form5_->oncycleclose = [this] {
        repeatingboundarywindow().insertgatheredtags(setupstate_.cycle_gran_tags);
    };

    const auto clicked = [this](const char* name, auto fn) {
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, fn);
    };
    clicked("Button37", [this] { Image6Click(); });
    clicked("Button49", [this] { form57_->openwindow(); });
    clicked("Button58", [this] { form84_->openwindow(); });
    clicked("Button56", [this] { showkeywordfilter(); });
    // "условия": the conditions window, made on first use and kept like the other settings
    // windows.
    clicked("Button57", [this] {
        std::unique_ptr<QDialog>& window = macrowindows_[QStringLiteral("Button57")];
        if (!window) window = std::make_unique<TForm83>(store(), this);
        window->open();
    });
    clicked("Button45", [this] { repeatingboundarywindow().open(); });
    connect(ui->ToolButton29, &QAction::triggered, this, [this] { form57_->openwindow(); });
    if (auto* hero = findChild<QLabel*>(QStringLiteral("HeroLabel"))) {
        widgets::showwhenaddressset(hero, widgets::MakerAddress::HelpSkipMacro);
        hero->installEventFilter(this);
    }
}

void TForm1::HeroLabelClick()
{
    const QString address = widgets::makeraddress(widgets::MakerAddress::HelpSkipMacro);
    if (!address.isEmpty()) session_.messages().shellopen(address);
}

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

int TForm1::mainpage() const
{
    return ui->PageControl1->currentIndex();
}

void TForm1::setmainpage(int page)
{
    ui->PageControl1->setCurrentIndex(page);
}

void TForm1::setlinkgeneratorheight(int height)
{
    ui->Panel1->setFixedHeight(height);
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

// The link list's current entry, or the text already in the browser's address bar.
QString browseraddress(const QAbstractItemView& list, setup::TForm4& browser)
{
    const QModelIndex current = list.currentIndex();
    return current.isValid() ? current.data().toString() : browser.address();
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

void TForm1::showhtmtotxtoptions()
{
    FunctionWindows::openmodal(functionwindows_->tform39());
}

void TForm1::showitemcount()
{
    setstatuspanel0(itemcounttext +
                    QString::number(store().list(project::keys::link_list)->count()));
}

bool TForm1::linkspage() const
{
    return ui->PageControl1->currentIndex() == 1;
}

void TForm1::busy()
{
    session_.messages().showmessage(busytext);
}

// ---- Run commands ----

void TForm1::ToolButton2Click()
{
    // A start beside a run or its last workers changes nothing at all.
    if (!session_.canstartrun()) {
        busy();
        return;
    }
    project::SettingsList* list = store().list(project::keys::link_list);
    if (list->count() > 0) ui->ListBox1->setCurrentIndex(list->index(0));
    if (session_.scheduleractive() && list->count() == 0) {
        emit session_.loadnextproject();
        return;
    }
    if (list->count() == 0) {
        session_.messages().showmessage(
            QStringLiteral("Нет ни одной ссылки для парсинга!\n\rДобавьте хотя бы одну в список "
                           "ссылок для парсинга."));
        return;
    }
    if (!store().flag(project::keys::keep_run_report)) report_->clearrunreport();
    report_->setstatus(QStringLiteral(" сохранено: 0 из 0"));
    if (linkspage()) {
        content_run_flag_ = false;
        if (linkrun_) linkrun_->links();
        return;
    }
    session_.engine().websnew(engine::RunStart{});
}

void TForm1::ToolButton5Click()
{
    session_.engine().stop();
    if (linkrun_) linkrun_->stop();
    stopzaplanirovanniyparsing();
    ui->ToolButton5->setEnabled(false);
    setstatuspanel(1, QStringLiteral(" докачка элементов и завершение потоков"));
    Timer3.start();
}

void TForm1::Timer3Timer()
{
    ui->ToolButton2->setEnabled(true);
    Timer3.stop();
}

void TForm1::N36Click()
{
    ui->ToolButton2->setEnabled(true);
}

void TForm1::ToolButton7Click()
{
    ui->ToolButton7->setEnabled(false);
    ListBox1DblClick();
    ui->ToolButton7->setEnabled(true);
}

void TForm1::ListBox1DblClick()
{
    if (linkspage()) {
        content_run_flag_ = false;
        if (linkrun_) linkrun_->linkspreview();
        return;
    }
    webpreview();
}

void TForm1::ToolButton35Click()
{
    store().setflag(project::keys::use_template, true);
    if (store().buttonchecked(project::keys::parse_whole))
        session_.messages().showmessage(QStringLiteral(
            "Для того, чтобы шаблон вывода \"работал\", необходимо задать хотя бы одну границу "
            "парсинга (кнопка \"задать границы парсинга\" правее переключателя \"парсить "
            "заданные части документа\")"));
    templateeditor_->open();
}

void TForm1::Image6Click()
{
    templateeditor_->open();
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

bool TForm1::runactive() const
{
    return !ui->ToolButton2->isEnabled();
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

void TForm1::openmacrowindow(const QString& form)
{
    const std::pair<const char*, QAction*> items[] = {
        {"TForm60", ui->N20}, {"TForm62", ui->N21}, {"TForm69", ui->N22}, {"TForm68", ui->N23},
        {"TForm76", ui->N24}, {"TForm87", ui->N25}, {"TForm81", ui->N26}};
    for (const auto& [name, item] : items)
        if (form == QLatin1String(name)) item->trigger();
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

void TForm1::webpreview(bool templatepreview)
{
    const QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
    const QModelIndex current = ui->ListBox1->currentIndex();
    const bool hasselection = !selected.isEmpty() && current.isValid() &&
                              ui->ListBox1->selectionModel()->isSelected(current);
    if (!hasselection) {
        session_.messages().showmessage(
            QStringLiteral("Сперва выделите нужную ссылку для предпросмотра."));
        return;
    }
    preview_link_index_ = current.row();
    engine::RunStart start;
    start.preview = true;
    start.template_preview = templatepreview;
    start.preview_entry = current.data().toString();
    session_.engine().websnew(start);
}

void TForm1::StartTimer9()
{
    clock_.start();
    Timer9.start();
}

void TForm1::StopTimer9()
{
    Timer9.stop();
    setstatuspanel(2, QString());
}

void TForm1::Timer9Timer()
{
    qint64 done = 0, total = 0;
    if (content_run_flag_) {
        if (const auto run = session_.engine().currentrun()) {
            done = run->run_done_count.load();
            total = run->run_total.load();
        }
    } else if (linkrun_) {
        done = linkrun_->link_run_position();
        total = linkrun_->link_run_total();
    }
    setstatuspanel(2, clock_.tick(done, total));
}

void TForm1::Timer4Timer()
{
    schedulerblink_ = !schedulerblink_;
    ui->ToolButton27->setIcon(
        style()->standardIcon(schedulerblink_ ? QStyle::SP_BrowserStop : QStyle::SP_BrowserReload));
}

void TForm1::ToolButton27Click()
{
    scheduler_->show();
    scheduler_->raise();
    scheduler_->activateWindow();
}

void TForm1::N62Click()
{
    proxywindow_->show();
    proxywindow_->raise();
    proxywindow_->activateWindow();
}

void TForm1::stopzaplanirovanniyparsing()
{
    session_.setscheduleractive(false);
    Timer4.stop();
    schedulerblink_ = false;
    ui->ToolButton27->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
}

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

// ---- The run as the Session reports it ----

void TForm1::runstarted(const engine::RunStarted& started)
{
    content_run_flag_ = true;
    previewrunning_ = started.preview;
    ui->ToolButton5->setEnabled(true);
    ui->ToolButton2->setEnabled(false);
    Timer3.stop();
    setstatuspanel0(itemcounttext + QString::number(started.total));
    ui->ProgressBar1->setValue(0);
    ui->Panel3->show();
    setstatuspanel(1, QStringLiteral(" парсинг контента"));
    ui->Label6->setText(started.preview ? QStringLiteral("загрузка файлов для предпросмотра")
                                        : QStringLiteral("загружено элементов: 0 из ") +
                                              QString::number(started.total));
    if (!started.preview) StartTimer9();
}

void TForm1::runprogress(qint64 done, qint64 total)
{
    ui->ProgressBar1->setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    ui->ProgressBar1->setValue(int(std::min<qint64>(done, std::numeric_limits<int>::max())));
    if (previewrunning_) {
        ui->Label6->setText(QStringLiteral("загрузка файлов для предпросмотра"));
        return;
    }
    const int percent = total > 0 ? roundhalfeven(double(done) / double(total) * 100.0) : 0;
    Ic(3, 0,
       producttitle + QStringLiteral("\nпарсинг контента: ") + QString::number(done) + u'/' +
           QString::number(total) + QStringLiteral(" (") + QString::number(percent) +
           QStringLiteral("%)"));
    ui->Label6->setText(QStringLiteral("загружено элементов: ") + QString::number(done) +
                        QStringLiteral(" из ") + QString::number(total));
}

void TForm1::previewstep(const QString& step)
{
    ui->Label6->setText(QStringLiteral("загрузка файлов для предпросмотра: ") + step);
}

void TForm1::idlewindow(int remaining)
{
    ui->ToolButton5->setEnabled(false);
    ui->ToolButton2->setEnabled(true);
    setstatuspanel0(itemcounttext + QString::number(remaining));
    ui->ProgressBar1->setValue(0);
    ui->Panel3->hide();
    StopTimer9();
    setstatuspanel(1, QString());
    Ic(3, 0, producttitle);
}

void TForm1::runfinished(const engine::RunEnded& ended)
{
    idlewindow(ended.remaining);
    if (!ended.preview) session_.messages().beep();
}

void TForm1::previewfinished(int code, const QString& file, const QStringList& files, bool stopped)
{
    idlewindow(store().list(project::keys::link_list)->count());
    lastpreview_ = {code, file, files, stopped};
    previewrunning_ = false;
    if (!stopped) emit previewready();
}

// ---- File menu ----

void TForm1::N39Click()
{
    session_.resetproject();
}

void TForm1::N67Click()
{
    if (session_.messages().askyesno(QStringLiteral(
            "Вы уверены, что хотите сбросить все настройки и создать новый проект?")))
        N39Click();
}

void TForm1::Action10Execute()
{
    N67Click();
}

void TForm1::N47Click()
{
    openproject(&Session::loadproject);
}

void TForm1::Harvella1Click()
{
    openproject(&Session::loadoldproject);
}

void TForm1::openproject(ProjectLoader load)
{
    savedialogname_.clear();
    stopzaplanirovanniyparsing();
    const CurrentFolderKeeper keeper;
    const QString p =
        session_.messages().getopenfilename(QString(), last_project_folder_, projectfilter);
    if (p.isEmpty()) return;
    try {
        last_project_folder_ = folderpart(p);
        // A file that did not load leaves the window on the project it showed, so that the
        // next Ctrl+S cannot write these settings over the file the user tried to open.
        if (!(session_.*load)(p)) return;
        store().settext(project::keys::link_list_undo_text, QString());
        showitemcount();
        setmaincaption(project::projectcaption(p));
        store().settext(project::keys::current_project_path, p);
    } catch (const std::exception&) {
        session_.messages().showmessage(QStringLiteral("не удалось загрузить файл"));
    }
}

QString TForm1::proposedprojectname() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    if (!current.isValid()) return QString();
    QString name = current.data().toString();
    try {
        name = searchreplace(name, QStringLiteral("{skip}://|"), true);
        for (int i = 0; i < 11; ++i) name = searchreplace(name, QStringLiteral("/{skip}|"), true);
        if (lowercasetext(name).startsWith(QLatin1String("www."))) name.remove(0, 4);
        name.replace(u'.', u'_');
    } catch (const std::exception&) {
        // The name stays as far as it was built.
    }
    return name;
}

void TForm1::N35Click()
{
    stopzaplanirovanniyparsing();
    const CurrentFolderKeeper keeper;
    const QString proposed = proposedprojectname();
    if (savedialogname_.isEmpty()) savedialogname_ = proposed;
    if (istitled(current_project_path())) savedialogname_ = current_project_path();
    const QString suggested = QFileInfo(savedialogname_).isAbsolute() || savedialogname_.isEmpty()
                                  ? savedialogname_
                                  : last_project_folder_ + savedialogname_;
    QString p = session_.messages().getsavefilename(QString(), suggested, projectfilter);
    if (p.isEmpty()) return;
    if (QFileInfo(p).suffix().isEmpty()) p += QStringLiteral(".hvp");
    savedialogname_ = p;
    last_project_folder_ = folderpart(p);
    // The writer has shown its message; the window stays on the project it named.
    if (!project::saveproj(store(), p, session_.messages())) return;
    setmaincaption(project::projectcaption(p));
    store().settext(project::keys::current_project_path, p);
}

void TForm1::Action8Execute()
{
    const QString path = current_project_path();
    if (!istitled(path)) {
        N35Click();
        return;
    }
    if (!project::saveproj(store(), path, session_.messages())) return;
    setmaincaption(project::projectcaption(path));
    session_.messages().showmessage(QStringLiteral("сохранено: ") + path);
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

void TForm1::focuslinklist()
{
    ui->ListBox1->setFocus();
}

void TForm1::setlinklistenabled(bool enabled)
{
    ui->ListBox1->setEnabled(enabled);
}

// ---- The preview window's view of the link list ----

bool TForm1::webpreview(int index)
{
    QItemSelectionModel* selection = ui->ListBox1->selectionModel();
    const QModelIndex entry = ui->ListBox1->model()->index(index, 0);
    if (entry.isValid())
        selection->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
    const bool wasrunning = session_.engine().running();
    webpreview();
    return !wasrunning && session_.engine().running();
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

void TForm1::processevents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::clearsavedialogname()
{
    savedialogname_.clear();
}

} // namespace hv::app

// ---- Commands of the links tab, the link list, the tray and the content tab's menus ----

namespace hv::app {

namespace {

// Keeps a panel's close button at its right edge however wide the panel becomes.
class CloseButtonKeeper : public QObject {
public:
    CloseButtonKeeper(QWidget* panel, QWidget* button)
        : QObject(panel), panel_(panel), button_(button)
    {
        panel->installEventFilter(this);
    }
    void place() { button_->move(panel_->width() - 21, button_->y()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    QWidget* panel_;
    QWidget* button_;
};

void togglepanel(QWidget* panel, QWidget* closebutton)
{
    panel->setVisible(!panel->isVisible());
    closebutton->move(panel->width() - 21, closebutton->y());
}

} // namespace

void TForm1::setuppanelcommands()
{
    new CloseButtonKeeper(ui->Panel4, ui->Button26);
    new CloseButtonKeeper(ui->Panel5, ui->Button30);
    connect(ui->Button25, &QPushButton::clicked, this, &TForm1::Button25Click);
    connect(ui->Button18, &QPushButton::clicked, this, &TForm1::Button18Click);

    connect(ui->N68, &QAction::triggered, this, &TForm1::N68Click);
}

void TForm1::Button25Click()
{
    togglepanel(ui->Panel4, ui->Button26);
}

void TForm1::Button18Click()
{
    togglepanel(ui->Panel5, ui->Button30);
}

void TForm1::N68Click()
{
    if (!session_.messages().askyesno(QStringLiteral(
            "Вы уверены, что хотите сбросить все настройки и создать новый проект?")))
        return;
    N39Click();
    project::SettingsStore& s = store();
    namespace k = project::keys;
    s.setflag(k::image_absolute_paths, false);
    s.setflag(k::image_names_only, true);
    s.setflag(k::one_file, true);
    s.settext(k::documents_per_file, QStringLiteral("10000"));
    s.settext(k::extension, QStringLiteral("csv"));
    s.checkbutton(k::parse_parts);
    s.setflag(k::use_template, true);
    QStringList macros;
    for (int i = 1; i <= 12; ++i) macros << QStringLiteral("<HV_GRAN_%1!>").arg(i);
    s.settext(k::output_template, macros.join(u';'));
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

void TForm1::setuptray()
{
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { traymessagehandler(reason); });
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu4"));
    QAction* open = menu->addAction(QStringLiteral("открыть Harvella"));
    open->setObjectName(QStringLiteral("OpenHarvella1"));
    open->setVisible(false);
    connect(open, &QAction::triggered, this,
            [this] { traymessagehandler(QSystemTrayIcon::Trigger); });
    menu->addSeparator();
    tray_->setContextMenu(menu);
}

void TForm1::traymessagehandler(int reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // Without a tray nothing could bring a hidden window back: it minimises as usual.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    QTimer::singleShot(0, this, [this] {
        if (isMinimized()) hide();
    });
}

} // namespace hv::app
