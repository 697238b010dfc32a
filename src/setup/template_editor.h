#pragma once
// The output template editor: the template and the header line of the project, the cycle
// template of one repeating boundary, the macro catalogue tree with its information panel, the
// "<GETMORECONTENT>" builder and the preview status panel. Created once, shown modally by the
// main window; its template, header line and builder fields are project settings bound to the
// settings store.

#include <QDialog>

#include <memory>

class QTreeWidgetItem;
class QToolBar;
class QMenu;
class QAction;

namespace Ui {
class TForm46;
}

namespace hv::project {
class SettingsStore;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class CodeEdit;
class SettingsBinder;
} // namespace hv::widgets

namespace hv::setup {

class TemplateEditorHost;

class TForm46 : public QDialog {
    Q_OBJECT
public:
    // host may be null (then the commands that need the main window do nothing).
    TForm46(project::SettingsStore& store, platform::Messages& messages,
            TemplateEditorHost* host = nullptr, QWidget* parent = nullptr);
    ~TForm46() override;

    std::unique_ptr<Ui::TForm46> ui;

    // The editor the focus-following commands insert into: SynEdit1 whenever SynEdit2 is hidden.
    widgets::CodeEdit* activeeditor();

    // The catalogue.
    void insertmacro(QTreeWidgetItem* node, widgets::CodeEdit* target, bool focus, bool drop);
    void getmacrosinfo();
    void rechecknodes();
    // The tree node of a macro code (nullptr when none).
    QTreeWidgetItem* nodeofcode(int code) const;

    // The cycle template of repeating boundary `openedcyclewindow()` between SynEdit2 and its
    // TForm50 slot.
    void saveopenedcyclegranwindow();
    void loadopenedcyclegranwindow(bool activatefocus);
    int openedcyclewindow() const { return openedcycle_; }
    // The cycle-template drop-down's items: 1 to 5 open that template, 6 the general window
    // (written back first), 7 closes SynEdit2.
    void cycleitem(int item);

    // "автоматически настроить шаблон вывода для CSV ...".
    void autotemplate(bool replace);
    // The header line's caret selects its column in the template.
    void selectheadercolumn();
    // The builder's "вставить макрос".
    void insertbuiltmacro();
    // "предпросмотр результата парсинга контента".
    void preview();
    // A step of a preview started here (the Session's preview step with the template flag);
    // an empty step with finished set ends it.
    void previewstep(const QString& step);
    void previewfinished();
    bool templatepreviewflag() const { return templatepreview_; }
    // "задать границы парсинга" for the node selected in the tree.
    void setboundaryfromtree();
    // "показать в шаблоне вывода".
    void showintemplate();
    // "список соответствия".
    void boundarynames();

    // The toolbar's commands by their captions or hints (tests and the menus reach them).
    QAction* command(const QString& caption) const;

    // Insertion commands: F1 (colour box) and F2 (size box) wrap the word at the caret; the
    // boundary-macro menu (Ctrl+1) inserts into the active editor, the additional-macros menu
    // (Ctrl+2) into the template. Each menu is rebuilt when it opens.
    void colourtagcommand();
    void sizetagcommand();
    QMenu* boundarymacromenu() const { return boundarymenu_; }
    QMenu* additionalmacromenu() const { return extramenu_; }
    // "<HV_HEADER!>": selects its first occurrence in the template, or asks and inserts it.
    void headermacrocommand();

signals:
    // Opens the repeating-boundary settings window (TForm50).
    void opencyclesettings();
    // Opens the per-boundary options window (TForm57).
    void openboundaryoptions();
    // "..." of the builder: the page-address window for the builder's markers.
    void openbuilderaddress();
    // The window closed while a preview started from it was going: the main window stops it.
    void stoppreview();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildtree();
    void buildtoolbar();
    void buildmenus();
    // Closing, however it comes: the preview's flag cleared, the cycle template written back.
    void closing();
    void buildinsertions(QToolBar* row);
    void fillboundarymenu();
    void wrapin(widgets::CodeEdit* editor, const QString& opening, const QString& closing,
                int caretfromend = 0);

    project::SettingsStore& store_;
    platform::Messages& messages_;
    TemplateEditorHost* host_;
    widgets::SettingsBinder* binder_ = nullptr;
    widgets::CodeEdit* active_ = nullptr;
    int openedcycle_ = 1;
    bool templatepreview_ = false;
    QList<QAction*> commands_;
    QMenu* cyclemenu_ = nullptr;
    QMenu* boundarymenu_ = nullptr;
    QMenu* extramenu_ = nullptr;
};

// The cycle template slot of repeating boundary r (1 to 5) on TForm50.
QString cycletemplatekey(int r);
// The text the builder inserts (its fields as the window holds them).
struct GetMoreContentFields {
    QString address, start, end;
    int startcount = 0, endcount = 0;
    bool htmtotxt = false, withgran = false, withfirstgran = false, tocsv = false;
};
QString getmorecontentmacro(const GetMoreContentFields& fields);

} // namespace hv::setup
