#pragma once
// Connects the controls of a settings window to their slots in the settings store by object
// name: the window's object name and the control's ("TForm60" and "SpinEdit1" bind to the slot
// "TForm60.SpinEdit1"). The store's value is shown at once; an edit in the window reaches the
// store and a change of the store reaches the window, so loads and resets show up in open
// windows and nothing is copied when a window closes.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace hv::project {
class SettingsStore;
}

namespace hv::widgets {

class SettingsBinder : public QObject {
    Q_OBJECT
public:
    // Binds every descendant of window whose slot the store holds: check boxes (state, and the
    // caption of a boundary's enable box), radio buttons of stored groups, line edits, combo
    // boxes (made editable: they hold free text), plain and rich text edits (lines), spin boxes
    // (number slots, and text slots that hold a decimal number, with the slot's bounds), list views
    // (list slots, as their model) and tab widgets (the page slot). The binder lives as a child of
    // window; the store must outlive it. The slots are looked up under `windowname` ("TForm1") when
    // given, else under the window's object name.
    SettingsBinder(project::SettingsStore& store, QWidget* window,
                   const QString& windowname = QString());

    // Slot keys of the bound controls.
    QStringList boundkeys() const;

private:
    void bind(QWidget* control, const QString& key);
    void show(QWidget* control, const QString& key);
    void storechanged(const QString& key);

    project::SettingsStore& store_;
    // Slot (a radio group's slot for its buttons) -> the controls that show it.
    QHash<QString, QList<QPointer<QWidget>>> controls_;
    QStringList keys_;
};

} // namespace hv::widgets
