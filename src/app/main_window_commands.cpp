// The main window's command wiring: toolbar, menus, keys and the function windows.

#include "app/main_window.h"

#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/function_windows.h"
#include "app/link_input_windows.h"
#include "app/macro_settings_windows.h"
#include "app/request_settings_windows.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "app/update_centre.h"
#include "export/csv_editor_window.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_options_window.h"
#include "setup/repeating_boundaries_window.h"
#include "setup/template_editor.h"
#include "ui_main_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/modal_windows.h"
#include "widgets/toolbar_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <type_traits>

namespace hv::app {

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
    setupdownloadtools();
    connect(ui->ToolButton10, &QAction::triggered, this, &TForm1::ToolButton10Click);
    // The CSV editor is made once and keeps its table while the program runs.
    auto* csveditor = new exporting::TForm78(session_.messages(), session_.requestsettings(),
                                             session_.programfolder(), this);
    connect(ui->ToolButton33, &QAction::triggered, csveditor, &exporting::TForm78::openwindow);

    // The output template editor lives as long as this window; the boundary editor refreshes
    // its tree when it closes after being opened from it.
    templateeditor_ = std::make_unique<setup::TForm46>(store(), session_.messages(), this, this);
    // A preview started from the editor ends with it: its result would open over a window the
    // user has left.
    connect(templateeditor_.get(), &setup::TForm46::stoppreview, this,
            [this] { session_.engine().stop(); });
    connect(templateeditor_.get(), &setup::TForm46::openboundaryoptions, this, [this] {
        if (form57_) form57_->openwindow();
    });
    connect(templateeditor_.get(), &setup::TForm46::opencyclesettings, this,
            [this] { widgets::openmodal(repeatingboundarywindow()); });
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
            widgets::openmodal(*window);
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
    connect(ui->N40, &QAction::triggered, this, [this] { widgets::openmodal(updatecentre()); });
    connect(ui->ToolButton30, &QAction::triggered, this,
            [this] { widgets::openmodal(repeatingboundarywindow()); });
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
    // The pause has a key of its own beside the start's F5, so a run started from the keyboard
    // can be stopped from it.
    ui->ToolButton5->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    // The tool bar is one stop of Tab, walked with the arrows; F10 opens the menu bar.
    widgets::keyboardtoolbar(*ui->ToolBar1);
    widgets::installdesktopkeys(*this);
    // Enter on a link previews it, as a double click does.
    ui->ListBox1->installEventFilter(this);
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
    if (event->type() == QEvent::KeyPress && watched == ui->ListBox1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ListBox1DblClick();
            return true;
        }
    }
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

void TForm1::openmacrowindow(const QString& form)
{
    const std::pair<const char*, QAction*> items[] = {
        {"TForm60", ui->N20}, {"TForm62", ui->N21}, {"TForm69", ui->N22}, {"TForm68", ui->N23},
        {"TForm76", ui->N24}, {"TForm87", ui->N25}, {"TForm81", ui->N26}};
    for (const auto& [name, item] : items)
        if (form == QLatin1String(name)) item->trigger();
}

} // namespace hv::app
