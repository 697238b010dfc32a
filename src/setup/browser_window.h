#pragma once
// The built-in browser: tabs of web views, link collection into the main link list, and the
// semi-automatic saving of articles.

#include "setup/article_saver.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TForm4;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class PageView;
}
namespace hv::links {
class TForm9;
}
class QLabel;

namespace hv::setup {

class BrowserHost;

// The go-to menu's search engines; the first one's home page is also the start page of a new
// tab. Kept here alone so that they can be changed in one place (tests point them at
// about:blank).
struct SearchEngine {
    QString caption;
    QString address;
};
std::array<SearchEngine, 2>& searchengines();

// The caption of a tab showing an address: its first 37 characters and "..." when it has 37
// or more.
QString browsertabcaption(const QString& address);
// What a screen reader calls a tab: the page's title, its address when it has none, and
// "пустая страница" for a blank page.
QString browsertabname(const QString& address, const QString& title);

// "Браузер": opened by the main window in one of its two modes, always after the main list's
// selected entry was put into the address bar.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // programfolder ends in "/": "browser_x.hvp" is kept there and the save path defaults to
    // its "content/".
    // services: what the article saver requests pictures with.
    TForm4(project::SettingsStore& store, platform::Messages& messages, BrowserHost& host,
           const QString& programfolder, const RequestServices& services = {},
           QWidget* parent = nullptr);
    ~TForm4() override;

    enum class Mode { LinkCollection, SemiAutomatic };
    // Puts the address into the address bar, sets the mode and opens the window (not blocking).
    void openin(Mode mode, const QString& address);
    // The address bar's text.
    QString address() const;
    // The mode the window had last (link collection at first).
    Mode mode() const;

    // A new tab, made the active one, opening the address (the start page for "" or "http://").
    void Createnewtab(const QString& address);
    // Opens the address bar's address in the active tab (in a new tab when there is none).
    void DynamicNavigate();
    // The active tab's view; null when no tab is open.
    widgets::PageView* activeview() const;
    // Names the web view after what the window is open for.
    void nameview(widgets::PageView* view);

    void saveproj4();
    void loadproj4();

    QList<QWidget*> browser_tabs;
    QList<QPointer<widgets::PageView>> browser_views;
    std::unique_ptr<Ui::TForm4> ui;

signals:
    // A selection was taken and handled (found list, title or article field updated).
    void selectiontaken();
    // A save thread ended, with the written file (empty when nothing was written).
    void articlesaved(const QString& articlepath);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The saving options as the window shows them.
    BrowserSaveSettings savesettings() const;
    widgets::PageView* addtab();
    void relayout();
    void expandpanel4(bool expanded);
    void takeselection(std::function<void(const QString& html, const QString& page)> use);
    void showstatus();

    // Link collection.
    void Button1Click(); // F1: take the selection (title in semi-automatic mode)
    void Button6Click(); // F2: take and add all (article text in semi-automatic mode)
    void Button4Click(); // F3: add all (save in semi-automatic mode)
    void Button2Click(); // F4: add the selected (clear the fields in semi-automatic mode)
    void Button7Click(); // F6: select the whole page
    void collectlinks(const QString& html, const QString& page);
    void addtomainlist(const QStringList& entries);
    // Semi-automatic parsing.
    void Button8Click(); // the article text
    void Button9Click(); // "загрузить"
    void Button11Click();
    void cleararticle();
    // The window's close: the tabs stop loading, the saves under way stop requesting.
    void stopwork();

    project::SettingsStore& store_;
    platform::Messages& messages_;
    BrowserHost& host_;
    QString programfolder_;
    QPointer<links::TForm9> tform9_;
    QLabel* statuspanels_[2] = {};
    std::shared_ptr<ArticleSaver> saver_;
    QList<QPointer<loadx>> saves_; // the saves started here that have not ended yet
    QString article_page_url;
    int next_link_index = 1;
    int links_added_count = 0;
    int add_operations_count = 0;
    QString hoveredlink_;
    QString loadstate_;
};

} // namespace hv::setup
