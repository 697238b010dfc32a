#pragma once
// TForm50: the settings of the five repeating boundaries (per-cycle templates, cycle limits,
// separators) and the editor panel that edits one template and opens the boundary editor on one
// block of the repeating boundary.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QPlainTextEdit;

namespace hv::project {
class SettingsStore;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class SettingsBinder;
}

namespace Ui {
class TForm50;
}

namespace hv::setup {

// What "задать" hands to the boundary editor: the repeating boundary whose blocks it shows and
// the ordinary boundary to mark inside one block, as it stands on the main window.
struct CycleEditorRequest {
    int cycle_number = 1;
    QString cycle_start, cycle_end;
    int boundaryslot = 0;
    QString startnumber, start, endnumber, end;
};

// The window's ties to the rest of the program; an empty function is simply not called.
struct RepeatingBoundaryHooks {
    // The main link list's current entry, -1 when none.
    std::function<int()> currentlink;
    // Opens the boundary editor in cycle mode (modal); it inserts its gathered tags through
    // insertgatheredtags before it returns.
    std::function<void(const CycleEditorRequest&)> openeditor;
    // TForm46.loadopenedcyclegranwindow: the template editor reloads its repeating-template
    // panel from this window when that panel is visible.
    std::function<void()> loadopenedcyclegranwindow;
};

class TForm50 : public QDialog {
    Q_OBJECT
public:
    TForm50(project::SettingsStore& store, platform::Messages& messages,
            RepeatingBoundaryHooks hooks = {}, QWidget* parent = nullptr);
    ~TForm50() override;

    Ui::TForm50* form() const { return ui.get(); }
    int cyclenumber() const { return cycle_number; }
    bool editorshown() const;

    // Label1..Label8: opens template k (1..5) in the editor panel.
    void opentemplate(int k);
    // "закончить редактирование": the panel's text goes into template cycle_number.
    void Button8Click();
    // "задать": marks an ordinary boundary inside one block of repeating boundary cycle_number.
    void Button9Click();
    // TForm50.update_50_cb_1: both lists refilled from the boundary names, selections kept.
    void update_50_cb_1();
    // The editor panel's template text (what the boundary editor checks its tags against).
    QString editortext() const;
    // Closing the boundary editor in cycle mode: tags go in at the caret, selected.
    void insertgatheredtags(const QString& tags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void insertvalue(QObject* field);
    void showtemplatemenu(QPlainTextEdit* field, const QPoint& at, bool clipboard);
    void showeditormenu(const QPoint& at);
    void beforeimgreplace(bool wrap);
    QString templatekey(int k) const;

    std::unique_ptr<Ui::TForm50> ui;
    project::SettingsStore& store_;
    platform::Messages& messages_;
    RepeatingBoundaryHooks hooks_;
    widgets::SettingsBinder* binder_ = nullptr;
    int cycle_number = 1;
    int cycle_set_boundary_index = 0;
    int cycle_insert_boundary_index = 0;
};

} // namespace hv::setup
