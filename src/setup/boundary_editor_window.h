#pragma once
// TForm5, the boundary editor: the code of one real page, loaded for the boundary that
// boundaryslot names, with the main list's links beside it.

#include "engine/run_snapshot.h"
#include "setup/boundary_write_back.h"
#include "setup/code_search.h"
#include "setup/editor_page_load.h"
#include "setup/marker_model.h"
#include "setup/setup_context.h"
#include "widgets/code_edit.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class TForm5;
}
namespace hv::widgets {
class PageView;
}
class QAction;
class QMenu;

namespace hv::setup {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(const SetupContext& context, QWidget* parent = nullptr);
    ~TForm5() override;

    // Shows the window application-modal; the first load follows through Timer2.
    void openeditor();
    // What an opener copies in: the occurrence numbers and markers of the boundary (Edit3,
    // Edit1, Edit5, Edit2).
    void fillfields(const QString& startnumber, const QString& start, const QString& endnumber,
                    const QString& end);

    // The links list holds all entries below this many, else only the first shown_links.
    static constexpr int long_list = 33000;
    static constexpr int shown_links = 7000;

    // TForm5.Timer2Timer: the first load after the window is shown.
    void Timer2Timer();
    // Reload for the links list's entry `index` (also the main list's current entry now).
    void SHOWmustGoON();
    // The encoding boxes from the main window's decoding choice.
    void checkrb();
    // An encoding box clicked (0 ansi, 1 utf-8, 2 koi, 3 auto, 4 ISO).
    void encodingclicked(int box);
    // The "htm to txt" box from the option of the ordinary boundary the boundary list selects.
    void updatehtmtoxtonform5();
    // "загрузить все элементы".
    void Button10Click();

    // The checked encoding box as the run's encoding choice.
    engine::InputEncoding checkedencoding() const;
    // A load is running.
    bool loading() const { return loader_.busy(); }

    // Closing hooks for later parts: cycle mode, the browser panel, the template editor.
    std::function<void()> oncycleclose;
    std::function<void()> onbrowserclose;
    std::function<void()> ontemplateeditorclose;

    std::unique_ptr<Ui::TForm5> ui;
    QTimer Timer2{this};

    // --- Marking and saving boundaries (boundary_editor_marking.cpp)

    // TForm5.WIDE: the edited boundary is one of the boundary list's (not the link or title
    // boundary, not the further-content markers), so it can be saved without closing.
    bool WIDE() const;
    // Set start and set end from the code view's selection.
    void Button1Click();
    void Button2Click();
    // "{skip}" into the start (Image2) or the end (Image3) marker.
    void Image2Click();
    void Image3Click();
    // Show start, show end.
    void Image4Click();
    void Image5Click();
    // "сброс", after "Вы уверены?".
    void Button5Click();
    // Locate both markers from the fields and colour them.
    void drawafterskip(LocateFrom from = LocateFrom::other);
    // The boundary list: save the boundary being left, then edit the chosen one.
    void ComboBox1Select(int index);
    // TForm5.savegran: the edited boundary into the main window without closing.
    void savegran();
    // "задать", "задать и перейти к следующей".
    void Button11Click();
    void Button12Click();
    // "готово": write back and close; a missing start is refused and the window stays.
    void Button3Click();
    // Per-boundary options (Ctrl+O).
    void Image1Click();
    // The located markers and their colours.
    const MarkerModel& markers() const { return markers_; }

    // The per-boundary options window on a page, and the repeating-boundary window; both open
    // modal and return at once.
    std::function<void(int page)> onboundaryoptions;
    std::function<void()> onrepeatingoptions;

    // --- Cycle mode (boundary_editor_cycle.cpp)

    // The block number changed: that block of the page goes into the code view.
    void SpinEdit1Change();
    // The text of the repeating boundary's template being edited (TForm50.SynEdit1), so that
    // a tag it already holds is not gathered again.
    std::function<QString()> cycletemplatetext;

signals:
    // A page (or the failure text) has been put into the code view.
    void pageshown();

    // ---- Browser view and code tools (boundary_editor_browser.cpp) ----
public:
    // Button6 "браузер (открыть/закрыть)".
    void Button6Click();
    // The browser view in Panel3; null until the panel was first shown.
    widgets::PageView* PageView1() const;
    // A change of the search field and Enter in it: the first place in the code.
    void searchfromstart();
    // Button7 "v": the next place.
    void Button7Click();
    // Ctrl+F: find next, or with an empty search field the field takes the focus.
    void Action1Execute();
    // A page load for `address` (prepared): an open browser follows it.
    void followloadinbrowser(const QString& address);
    // The browser options menu of Image6 and its "включить скрипты".
    QMenu* browseroptionsmenu() const { return browseroptions_; }
    QAction* scriptsitem() const { return scriptsitem_; }
    const CodeSearch& codesearch() const { return codesearch_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class SeeThroughFilter;
    void setupbrowsertools();
    void setupview(widgets::PageView* view);
    void browsernavigate(const QString& address);
    void setbrowsernavigation(bool allowed);
    void applybrowserheight();
    void pageviewclick(const QPoint& pos, Qt::MouseButton button);
    void clicktocode(const QString& value);
    void pageviewkeydown();
    void scriptsclicked(bool checked);
    void refreshcodetext();
    void selectincode(const std::optional<CodeViewSelection>& hit);
    void blankbrowser();

    CodeSearch codesearch_;
    bool codestale_ = true;
    QString pendingbrowseraddress_;
    QMenu* browseroptions_ = nullptr;
    QAction* scriptsitem_ = nullptr;
    QAction* Action1 = nullptr;
    // ---- end of the browser view and code tools ----

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LoadKind { first, reload, encoding };
    // The window's close: the pending first load, the load in flight and the browser view's
    // page end.
    void stopwork();
    QString currententry() const;
    QString editoraddress() const;
    void fillboxes(int box);
    void startload(LoadKind kind, const QString& address, bool local);
    void pageloaded(const EditorPage& page);
    void copylinks(bool all);
    void linkchosen();
    void linksmenu(const QPoint& at);
    void setboxesenabled(bool on);
    void setinput(bool on);

    // Marking and saving.
    void setupmarking();
    void pullmarkers();
    void pushmarkers();
    void colourmarkers();
    void applycaret(const QList<int>& moves);
    void insertskip(MarkerSide side);
    void setviewtext(const QString& text);
    void showpagetext(const QString& text);
    bool markingevent(QObject* watched, QEvent* event);
    EditorFields editorfields() const;
    void showboundary(int code);
    MarkerModel markers_;
    // The marker and number fields' event filter; a member, so that it is gone before the
    // window's controls are destroyed.
    std::unique_ptr<QObject> fieldevents_;

    // Cycle mode.
    void setupcycle();
    void writecyclelabels();
    QString cycleblock(int n);
    void gathercycletag();
    void cycleboundaryswitched(int code);

    SetupContext c_;
    EditorPageLoader loader_;
    LoadKind loadkind_ = LoadKind::first;
    QString address_;
};

// "просмотреть в браузере": an entry goes to the desktop only when it is an http or https
// address or an existing local file that is not executable.
bool canopenindesktop(const QString& address);

// The code view's colours of the located markers: gray, red, fuchsia and black.
QList<widgets::CodeEdit::ColouredRange> codeviewcolours(const MarkerModel& model);

} // namespace hv::setup
