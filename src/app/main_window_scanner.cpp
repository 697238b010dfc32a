// The site scanner as the main window reaches it: the toolbar opener, the scanner job of the
// scheduler, the project services of its window and the inline scanner panel.

#include "app/main_window.h"
#include "app/main_window_linklist.h"
#include "app/scheduler_window.h"
#include "app/session.h"
#include "links/link_filter_window.h"
#include "links/link_list_search_window.h"
#include "links/scanner_window.h"
#include "ui_main_window.h"
#include "widgets/settings_binder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>

namespace hv::app {

namespace {

// What a scanner job presses: the window shown, then its start button.
class ScannerJobControl : public SiteScannerControl {
public:
    explicit ScannerJobControl(links::TForm48& window) : window_(window) {}
    void showscanner() override
    {
        window_.show();
        window_.raise();
    }
    void pressscanstart() override
    {
        // Calling the handler directly passes by Qt's own check of a disabled button, so it is
        // made here: a job that comes while the button is off does nothing.
        if (window_.startbutton()->isEnabled()) window_.Button1Click();
    }

private:
    // Not owned: the window must outlive this object.
    links::TForm48& window_;
};

} // namespace

// Runs once the form, the link list commands and the scheduler window exist, since it uses them
// all. The order inside matters too: the scanner window needs its callbacks, while the search
// targets, the session and the scheduler need the scanner window.
void TForm1::setupscanner()
{
    links::TForm48::Windows windows;
    windows.showfilters = [this] {
        links::TForm9& filters = tform9();
        filters.setWindowModality(Qt::ApplicationModal);
        filters.open();
    };
    // The scanner shares the link list's search window. The mode is set before the window is
    // shown, so that it does not appear in the mode of its last use.
    windows.opensearch = [this](int mode) {
        links::TForm86& search = linklistcommands().tform86();
        search.setmode(mode);
        search.show();
        search.raise();
        search.activateWindow();
    };
    windows.closesearch = [this] {
        links::TForm86& search = linklistcommands().tform86();
        if (search.isVisible()) search.close();
    };
    scanner_ =
        new links::TForm48(links::LinkToolsContext{store(),
                                                   session_.messages(),
                                                   {&session_.requestsettings(),
                                                    &session_.useragents(), &session_.proxies()},
                                                   session_.programfolder(),
                                                   *this},
                           session_.scanner(), windows, this);
    // A widget with a parent is normally drawn inside it; this flag gives the scanner a window of
    // its own.
    scanner_->setWindowFlag(Qt::Window);
    links::TForm86& search = linklistcommands().tform86();
    // The two views belong to the scanner window, so they can be handed over only after it is
    // made.
    search.settarget(2, scanner_->foundview());
    search.settarget(3, scanner_->queueview());
    session_.setscannerservices(scanner_);
    scannercontrol_ = std::make_unique<ScannerJobControl>(*scanner_);
    // The scheduler gets a bare pointer and scannercontrol_ keeps the ownership, so the control
    // must stay alive as long as the scheduler may press it.
    scheduler_->setscanner(scannercontrol_.get());

    connect(ui->ToolButton16, &QAction::triggered, this, [this] {
        links::TForm86& search = linklistcommands().tform86();
        // A search window left open from the link list is closed before the scanner comes up.
        if (search.isVisible()) search.close();
        scanner_->show();
        scanner_->raise();
        scanner_->activateWindow();
    });

    // The inline scanner panel: its stored controls only; it starts no crawl of its own.
    auto* layout = new QGridLayout(ui->Panel4);
    layout->setContentsMargins(6, 6, 30, 6);
    auto* label = new QLabel(QStringLiteral("стартовый url:"), ui->Panel4);
    auto* edit25 = new QLineEdit(ui->Panel4);
    edit25->setObjectName(QStringLiteral("Edit25"));
    edit25->setToolTip(QStringLiteral("вводить с http:// и без www"));
    label->setBuddy(edit25);
    auto* cb6 =
        new QCheckBox(QStringLiteral("не добавлять в очередь ссылки, содержащие"), ui->Panel4);
    cb6->setObjectName(QStringLiteral("CheckBox6"));
    auto* cb19 = new QCheckBox(QStringLiteral("добавлять в очередь только ссылки с"), ui->Panel4);
    cb19->setObjectName(QStringLiteral("CheckBox19"));
    auto* memo1 = new QPlainTextEdit(ui->Panel4);
    // The name goes with the setting TForm1.Memo1, which FormCreate() fills from the exclusions
    // file and FormClose() writes back to it; a new name here would have to be matched there.
    memo1->setObjectName(QStringLiteral("Memo1"));
    // The box has no label of its own, so assistive tools are given the text of the check box
    // above it.
    memo1->setAccessibleName(cb6->text());
    // Tab moves on to the next field instead of putting a tab character into the list.
    memo1->setTabChangesFocus(true);
    auto* memo3 = new QPlainTextEdit(ui->Panel4);
    memo3->setObjectName(QStringLiteral("Memo3"));
    memo3->setAccessibleName(cb19->text());
    memo3->setTabChangesFocus(true);
    // Three columns: the address field spans the last two, and each check box stands directly
    // above the list it governs.
    layout->addWidget(label, 0, 0);
    layout->addWidget(edit25, 0, 1, 1, 2);
    layout->addWidget(cb6, 1, 1);
    layout->addWidget(cb19, 1, 2);
    layout->addWidget(memo1, 2, 1);
    layout->addWidget(memo3, 2, 2);
    // Made last, when the named fields are already in the panel. The prefix and an object name
    // together give a key such as TForm1.Memo1.
    new widgets::SettingsBinder(store(), ui->Panel4, QStringLiteral("TForm1"));
}

} // namespace hv::app
