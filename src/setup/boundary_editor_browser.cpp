// The boundary editor's browser view and code tools: the browser panel under the code view with
// its status strip, the navigation lock, the click and the key that carry the page into the code
// search, the case-blind code search, the see-through button and the browser options.

#include "setup/boundary_editor_window.h"

#include "net/rotation.h"
#include "setup/setup_state.h"
#include "text/core/line_routines.h"
#include "text/url/url_links.h"
#include "ui_boundary_editor_window.h"
#include "widgets/page_view.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextDocument>

#include <cmath>

namespace hv::setup {

// "о_о": while a mouse button other than the right one holds it down, the window is fully
// transparent, so the main window's boundary fields behind it can be read.
class TForm5::SeeThroughFilter : public QObject {
public:
    explicit SeeThroughFilter(TForm5* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
                form_->setWindowOpacity(0.0);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            form_->setWindowOpacity(1.0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm5* form_;
};

void TForm5::setupbrowsertools()
{
    // Enter in a field of this window never presses a button (the search field's Enter searches).
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    ui->Button14->setToolTip(
        QStringLiteral("просмотреть границы парсинга (удерживать левую кнопку мыши)"));
    ui->Button14->installEventFilter(new SeeThroughFilter(this));

    connect(ui->Button6, &QPushButton::clicked, this, &TForm5::Button6Click);
    connect(ui->PageView1_holder, &widgets::PageViewHolder::created, this, &TForm5::setupview);
    onbrowserclose = [this] { blankbrowser(); };

    connect(ui->Edit6, &QLineEdit::textChanged, this, &TForm5::searchfromstart);
    connect(ui->Edit6, &QLineEdit::returnPressed, this, &TForm5::searchfromstart);
    connect(ui->Button7, &QPushButton::clicked, this, &TForm5::Button7Click);
    // The code search works on the code text of what the view shows now.
    connect(ui->RichEdit1->document(), &QTextDocument::contentsChanged, this,
            [this] { codestale_ = true; });

    Action1 = new QAction(this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Action1->setShortcutContext(Qt::WindowShortcut);
    connect(Action1, &QAction::triggered, this, &TForm5::Action1Execute);
    addAction(Action1);

    browseroptions_ = new QMenu(this);
    browseroptions_->setObjectName(QStringLiteral("browseroptions"));
    scriptsitem_ = browseroptions_->addAction(QStringLiteral("включить скрипты"));
    scriptsitem_->setObjectName(QStringLiteral("scriptsitem"));
    scriptsitem_->setCheckable(true);
    connect(scriptsitem_, &QAction::triggered, this, &TForm5::scriptsclicked);
    connect(ui->Image6, &QToolButton::clicked, this,
            [this] { browseroptions_->popup(QCursor::pos() + QPoint(0, 10)); });
}

widgets::PageView* TForm5::PageView1() const
{
    return ui->PageView1_holder->view();
}

void TForm5::setupview(widgets::PageView* view)
{
    view->setObjectName(QStringLiteral("PageView1"));
    view->setAccessibleName(QStringLiteral("страница для разметки границ"));
    view->setuseragent(c_.useragents.defaultuseragent());
    // Pictures, but no scripts until the browser options switch them on; no dialogs of the
    // page's own; pop-ups open in this view (no other view is given for them).
    view->setpicturesenabled(true);
    view->setscriptsenabled(scriptsitem_->isChecked());
    view->setscriptdialogsshown(false);
    // A key in the view takes the page's selection into the code search; the page never sees it.
    view->setswallowkeys(true);
    view->setnavigationallowed(c_.state.browser_navigation_allowed);
    connect(view, &widgets::PageView::clicked, this, &TForm5::pageviewclick);
    connect(view, &widgets::PageView::keypressed, this, [this] { pageviewkeydown(); });
    connect(view, &widgets::PageView::hoveredlink, ui->Label2, &QLabel::setText);
    if (!pendingbrowseraddress_.isEmpty()) {
        const QString address = pendingbrowseraddress_;
        pendingbrowseraddress_.clear();
        browsernavigate(address);
    }
}

void TForm5::setbrowsernavigation(bool allowed)
{
    c_.state.browser_navigation_allowed = allowed;
    if (widgets::PageView* view = PageView1()) view->setnavigationallowed(allowed);
}

void TForm5::browsernavigate(const QString& address)
{
    setbrowsernavigation(true);
    widgets::PageView* view = PageView1();
    if (!view) {
        // The view comes with the panel's first show; it opens the address then.
        pendingbrowseraddress_ = address;
        return;
    }
    // The user-agent list may have changed since the last navigation.
    view->setuseragent(c_.useragents.defaultuseragent());
    if (address.isEmpty())
        view->blank();
    else
        view->navigate(address);
}

void TForm5::blankbrowser()
{
    pendingbrowseraddress_.clear();
    ui->Label2->clear();
    if (widgets::PageView* view = PageView1()) {
        setbrowsernavigation(true);
        view->blank();
    }
}

void TForm5::Button6Click()
{
    SetupState& s = c_.state;
    if (ui->Panel3->isHidden()) {
        ui->Panel3->show();
        applybrowserheight();
        browsernavigate(getentryurl(editoraddress()));
        s.browser_opened = true;
    } else {
        blankbrowser();
        ui->Panel3->hide();
        s.browser_opened = false;
    }
}

void TForm5::followloadinbrowser(const QString& address)
{
    if (ui->Panel3->isHidden() || address.isEmpty()) return;
    browsernavigate(getentryurl(address));
}

void TForm5::applybrowserheight()
{
    if (ui->Panel3->isHidden()) return;
    // The browser panel takes half of what the top panel and the centre share: (window height −
    // bottom height − 1) / 2, the bottom being everything under the centre.
    const int bottom = height() - (ui->Splitter2->geometry().bottom() + 1);
    const int panel = int(std::nearbyint((height() - bottom - 1) / 2.0));
    const int room = ui->Splitter1->contentsRect().height() - ui->Splitter1->handleWidth();
    if (room <= 0) return;
    const int browser = qBound(0, panel, room);
    ui->Splitter1->setSizes({room - browser, browser});
}

void TForm5::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applybrowserheight();
}

void TForm5::pageviewclick(const QPoint& pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton) return;
    widgets::PageView* view = PageView1();
    if (!view) return;
    // The click finds the element in the code; it does not follow the link.
    setbrowsernavigation(false);
    view->elementat(pos, [this](const QString& value) { clicktocode(value); });
}

void TForm5::clicktocode(const QString& clicked)
{
    if (clicked.isEmpty()) return;
    refreshcodetext();
    const QString value = clickedvalueincode(clicked, codesearch_);
    // The same element again: its next place in the code. A new text searches from the start.
    if (value == ui->Edit6->text())
        Button7Click();
    else
        ui->Edit6->setText(value);
}

void TForm5::pageviewkeydown()
{
    widgets::PageView* view = PageView1();
    if (!view) return;
    QString text = view->selectedtext();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text = trimtext(text);
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0) text.truncate(cr);
    ui->Edit6->setText(text);
}

void TForm5::scriptsclicked(bool checked)
{
    widgets::PageView* view = PageView1();
    if (!view) return;
    view->setscriptsenabled(checked);
    // The refresh opens the page the view shows again. (A reload of the engine's would repeat a
    // navigation that the lock refused, if there was one.)
    if (!ui->Panel3->isHidden()) browsernavigate(view->url().toString());
}

void TForm5::refreshcodetext()
{
    if (!codestale_) return;
    // The view's text with every line break as CR LF: the code text the page was shown from.
    QString code = ui->RichEdit1->document()->toRawText();
    code.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    codesearch_.setcode(code);
    codestale_ = false;
}

void TForm5::selectincode(const std::optional<CodeViewSelection>& hit)
{
    // Nothing found leaves the selection as it was.
    if (hit) ui->RichEdit1->setselection(hit->start, hit->length);
}

void TForm5::searchfromstart()
{
    refreshcodetext();
    selectincode(codesearch_.searchfromstart(ui->Edit6->text()));
}

void TForm5::Button7Click()
{
    refreshcodetext();
    selectincode(codesearch_.findnext(ui->Edit6->text()));
}

void TForm5::Action1Execute()
{
    if (ui->Edit6->text().isEmpty())
        ui->Edit6->setFocus();
    else
        Button7Click();
}

} // namespace hv::setup
