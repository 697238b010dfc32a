// The main window's tabs, panels and layout: the setup windows, tab heights, zoom and panels.

#include "app/main_window.h"

#include "app/function_windows.h"
#include "app/main_window_internal.h"
#include "app/request_settings_windows.h"
#include "app/session.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundaries_tab.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/repeating_boundaries_window.h"
#include "ui_main_window.h"
#include "widgets/maker_addresses.h"
#include "widgets/modal_windows.h"
#include "widgets/settings_binder.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace hv::app {

namespace {

// Keeps a panel's close button at its right edge however wide the panel becomes.
class CloseButtonKeeper : public QObject {
public:
    // The panel becomes the keeper's parent and deletes it, so callers may drop the pointer that
    // new returns.
    CloseButtonKeeper(QWidget* panel, QWidget* button)
        : QObject(panel), panel_(panel), button_(button)
    {
        panel->installEventFilter(this);
    }
    // The position is counted from the panel's right edge and the height is left alone: a panel
    // 300 pixels wide puts the button at x = 279.
    void place() { button_->move(panel_->width() - 21, button_->y()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show is handled as well as Resize, so the button is also placed when the panel appears
        // without changing its size.
        if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // False lets the panel go on to handle the event itself; true would swallow its resizing.
        return false;
    }

private:
    QWidget* panel_;
    QWidget* button_;
};

// Shows the panel if it is not on the screen, otherwise hides it. The button is placed after the
// change, when the panel's width may be new.
void togglepanel(QWidget* panel, QWidget* closebutton)
{
    panel->setVisible(!panel->isVisible());
    closebutton->move(panel->width() - 21, closebutton->y());
}

} // namespace

// Sets both panels from the current page and the saved zoom. The heights are those at 100%, and
// halves round to the even number: page 1 at 125% is 186 * 1.25 = 232.5, which gives 232.
void TForm1::resizetabs()
{
    static const int pageheights[] = {274, 186, 572};
    // A tab control without a current page reports -1, which would read outside the table; the
    // clamp turns it into page 0.
    const int page = std::clamp(ui->PageControl1->currentIndex(), 0, 2);
    ui->Panel2->setFixedHeight(roundhalfeven(panel_zoom_percent_ * pageheights[page] / 100.0));
    ui->Panel1->setFixedHeight(roundhalfeven(panel_zoom_percent_ * 104 / 100.0));
}

void TForm1::setpanelzoom(int percent)
{
    // Saved before resizetabs(), which reads it, and kept for the later calls made when the page
    // or a panel changes.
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
    // This has to follow resizetabs(), which gives Panel1 its full height again. Height 0 folds
    // the generator away without hiding it, and N5Click() tests for that state.
    setlinkgeneratorheight(0);
}

void TForm1::setupwindows()
{
    // The boundaries tab on page 2 and the link boundary's row on page 1, bound under TForm1.
    auto* tab = new setup::BoundariesTab(ui->TabSheet3);
    (new QVBoxLayout(ui->TabSheet3))->addWidget(tab);
    new widgets::SettingsBinder(store(), tab, QStringLiteral("TForm1"));
    setuplinkstab();

    const setup::SetupContext context{store(),
                                      session_.requestsettings(),
                                      session_.useragents(),
                                      session_.messages(),
                                      setupstate_,
                                      *this};
    // TForm5 is made first because TForm57, TForm80 and the boundary setters are given it. The
    // context hands out references to the session's objects and to setupstate_, so the windows
    // share one state.
    form5_ = std::make_unique<setup::TForm5>(context, this);
    form57_ = std::make_unique<setup::TForm57>(context, form5_.get(), this);
    form84_ = std::make_unique<setup::TForm84>(context, this);
    form80_ = std::make_unique<setup::TForm80>(context, *form5_, this);
    setters_ = new setup::BoundarySetters(context, *form5_, this);
    setters_->wire();
    // The boundary editor's options button: TForm57 on the boundary's page, or TForm50 for a
    // repeating boundary. In cycle mode its gathered tags go into TForm50's template.
    form5_->onboundaryoptions = [this](int page) {
        // The page is chosen before the window opens, so that it comes up on the options of the
        // boundary being edited.
        form57_->PageControl1()->setCurrentIndex(page);
        form57_->openwindow();
    };
    form5_->onrepeatingoptions = [this] { FunctionWindows::openmodal(repeatingboundarywindow()); };
    form5_->cycletemplatetext = [this] {
        // The repeating boundary window is not created just to be read: until it exists the
        // template counts as empty.
        return repeatingwindow_ ? repeatingwindow_->editortext() : QString();
    };
    form5_->oncycleclose = [this] {
        repeatingboundarywindow().insertgatheredtags(setupstate_.cycle_gran_tags);
    };

    // Connects a button by its object name. A name that is not found is passed over silently, so
    // renaming a button in the form disconnects it without an error.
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
        // A reference to the map's own slot: the window made through it stays there, and the next
        // click opens the same one with its state.
        std::unique_ptr<QDialog>& window = macrowindows_[QStringLiteral("Button57")];
        if (!window) window = std::make_unique<TForm83>(store(), this);
        widgets::openmodal(*window);
    });
    clicked("Button45", [this] { widgets::openmodal(repeatingboundarywindow()); });
    connect(ui->ToolButton29, &QAction::triggered, this, [this] { form57_->openwindow(); });
    if (auto* hero = findChild<QLabel*>(QStringLiteral("HeroLabel"))) {
        widgets::showwhenaddressset(hero, widgets::MakerAddress::HelpSkipMacro);
        hero->installEventFilter(this);
    }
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
    // Holds until the next resizetabs(), which computes the height of Panel1 afresh.
    ui->Panel1->setFixedHeight(height);
}

bool TForm1::linkspage() const
{
    return ui->PageControl1->currentIndex() == 1;
}

void TForm1::setuppanelcommands()
{
    // The keepers follow size changes from any source, while togglepanel() places the button only
    // at a click.
    new CloseButtonKeeper(ui->Panel4, ui->Button26);
    new CloseButtonKeeper(ui->Panel5, ui->Button30);
    new CloseButtonKeeper(ui->Panel1, ui->Button3);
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

} // namespace hv::app
