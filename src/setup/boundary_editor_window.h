#pragma once
// TForm5, the boundary editor: the code of one real page, loaded for the boundary that
// boundaryslot names, with the main list's links beside it.

#include "engine/run_snapshot.h"
#include "setup/boundary_write_back.h"
#include "setup/editor_page_load.h"
#include "setup/marker_model.h"
#include "setup/setup_context.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace Ui {
class TForm5;
}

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
    QTimer Timer1, Timer2;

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

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LoadKind { first, reload, encoding };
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

} // namespace hv::setup
