#pragma once
// The settings store: the state of every control that holds a project setting, kept apart
// from the windows so that the project files, the reset and a run's snapshot work without
// them. One slot per control or radio group, keyed "TForm57.CheckBox1" (window and object
// name), plus the few program-wide values kept in step with controls ("http_timeout_ms").
//
// Setting a slot notifies (listeners, then the changed signal) only when the value really
// changes, as a control's change handler runs only then. Main thread only, except the three
// list slots, which any thread may read (SettingsList).

#include "project/settings_catalogue.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace hv::project {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // Every slot at its default.
    explicit SettingsStore(QObject* parent = nullptr);
    ~SettingsStore() override;

    bool contains(QStringView key) const;
    // Kind of a slot: flag, text, lines, list, number, code, pair, page or path. An enable box
    // of a boundary is a flag slot that also has a caption.
    Kind kind(QStringView key) const;
    bool hascaption(QStringView key) const;
    QStringList keys() const;

    bool flag(QStringView key) const;
    bool setflag(QStringView key, bool on);

    QString caption(QStringView key) const;
    bool setcaption(QStringView key, const QString& caption);

    // Text, lines and path slots. Lines are kept with CR LF: any other line break given to a
    // lines slot is turned into CR LF.
    QString text(QStringView key) const;
    bool settext(QStringView key, const QString& text);

    // Number slots, kept within the spin edit's bounds: a number outside them moves to the
    // nearer bound.
    int number(QStringView key) const;
    bool setnumber(QStringView key, qint64 value);
    int minimum(QStringView key) const;
    int maximum(QStringView key) const;

    // Radio groups (code and pair slots): the index of the chosen button in the group's
    // button order, -1 when none is chosen. The page slot: the active tab's index.
    int choice(QStringView key) const;
    bool setchoice(QStringView key, int index);
    // A radio button by its own key ("TForm1.RadioButton11"), whatever group holds it.
    bool isbutton(QStringView buttonkey) const;
    bool buttonchecked(QStringView buttonkey) const;
    // Checking a button clears the others of its group.
    bool checkbutton(QStringView buttonkey);
    // The group slot that holds a button, and the button's index in it.
    QString groupof(QStringView buttonkey) const;
    int buttonindex(QStringView buttonkey) const;

    SettingsList* list(QStringView key) const;

    // Calls fn after every real change of the slot (a button key listens to its group).
    // Listeners run before the changed signal and may set other slots.
    int listen(QStringView key, std::function<void()> fn);
    void unlisten(int id);
    // Runs the listeners of a slot as a real change would (not the changed signal): derived
    // state brought in step with a value that may not have changed.
    void runlisteners(QStringView key);

    // The same through the catalogue's typed keys (settings_keys.h), as headless code reads.
    bool flag(FlagKey k) const { return flag(k.view()); }
    bool setflag(FlagKey k, bool on) { return setflag(k.view(), on); }
    QString text(TextKey k) const { return text(k.view()); }
    bool settext(TextKey k, const QString& value) { return settext(k.view(), value); }
    int number(NumberKey k) const { return number(k.view()); }
    bool setnumber(NumberKey k, qint64 value) { return setnumber(k.view(), value); }
    bool buttonchecked(ButtonKey k) const { return buttonchecked(k.view()); }
    bool checkbutton(ButtonKey k) { return checkbutton(k.view()); }
    int choice(ChoiceKey k) const { return choice(k.view()); }
    bool setchoice(ChoiceKey k, int index) { return setchoice(k.view(), index); }
    SettingsList* list(ListKey k) const { return list(k.view()); }
    template <KeyUse Use> int listen(SlotKey<Use> k, std::function<void()> fn)
    {
        return listen(k.view(), std::move(fn));
    }
    template <KeyUse Use> void runlisteners(SlotKey<Use> k) { runlisteners(k.view()); }

signals:
    void changed(const QString& key);

private:
    struct Slot;
    Slot* find(QStringView key, const char* use);
    const Slot* find(QStringView key, const char* use) const;
    void add(const QString& key, Kind kind, const QString& value);
    void notify(const QString& key);

    QHash<QString, Slot*> slots_;
    QHash<QString, QString> buttons_; // button key -> group key
    struct Listener {
        int id;
        QString key;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextlistener_ = 1;
};

} // namespace hv::project
