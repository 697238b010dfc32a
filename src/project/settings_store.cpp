/*
 * Holds the settings as typed slots looked up by text key, filled with defaults from the catalogue
 * and two further tables. A setter finds the slot, brings the value into its stored form, compares
 * it with the old one and calls notify only on a difference; notify runs the key's listeners and
 * then emits changed. Radio buttons have no slot of their own: buttons_ leads from a button to its
 * group's slot, whose number is the chosen index. List slots pass on the signal of their
 * SettingsList.
 */
#include "project/settings_store.h"

#include "platform/program_folder.h"

#include <QtDebug>

#include <algorithm>

namespace hv::project {

// One struct serves every kind, and kind tells which fields count. The list is a QObject child of
// the store and is deleted with it, so the destructor's qDeleteAll frees the slots alone.
struct SettingsStore::Slot {
    Kind kind = Kind::flag;
    bool flag = false;
    bool hascaption = false;
    QString text;    // text, lines, path
    QString caption; // boundary enable boxes
    int number = 0;  // number; group choice; page index
    int min = nolimitmin;
    int max = nolimitmax;
    const RadioGroup* group = nullptr;
    SettingsList* list = nullptr;
};

namespace {

// Any of CR LF, lone CR and lone LF becomes CR LF.
QString crlflines(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            // The LF of a CR LF pair is skipped, or the pair would come out as two breaks.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Windows default paths land in the program folder; the stored save folder carries a doubled
// backslash after the drive, which Windows reads as one.
QString defaultpath(QString value)
{
    if (!value.startsWith(QLatin1String("c:\\"), Qt::CaseInsensitive)) return value;
    // One pass only halves a longer run: four backslashes become two, and the second pass makes
    // them one.
    while (value.contains(QLatin1String("\\\\")))
        value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return platform::mapwindowspath(value);
}

int groupindex(const RadioGroup& g, QStringView code)
{
    for (int i = 0; i < g.count; ++i)
        if (QStringView(g.buttons[i].code) == code) return i;
    return -1;
}

} // namespace

SettingsStore::SettingsStore(QObject* parent) : QObject(parent)
{
    for (const CatalogueEntry& e : catalogue()) {
        const QString key = QString::fromLatin1(e.slot);
        const QString value = QString::fromUtf16(e.value);
        if (e.kind == Kind::caption) {
            // The enable box's state comes from its flag entry; its caption from this one.
            if (!slots_.contains(key)) add(key, Kind::flag, QStringLiteral("0"));
            // Caption and flag entries may come in either order. A caption that comes first
            // creates the slot switched off, and the flag entry then sets its state below.
            Slot* s = slots_.value(key);
            s->hascaption = true;
            s->caption = value;
            continue;
        }
        if (Slot* s = slots_.value(key)) { // a control written twice
            // For any other repeated key the first entry stands and later ones are ignored.
            if (s->hascaption && e.kind == Kind::flag) s->flag = value == u"1";
            continue;
        }
        add(key, e.kind, value);
    }
    // These two tables go straight to add with no check for repeats, so their keys must not
    // already be slots.
    for (const ExtraSlot& x : extraslots())
        add(QString::fromLatin1(x.slot), x.kind, QString::fromUtf16(x.value));
    for (const ToolSlot& t : toolslots())
        add(QString::fromLatin1(t.slot), t.kind, QString::fromUtf16(t.value));
}

SettingsStore::~SettingsStore()
{
    qDeleteAll(slots_);
}

void SettingsStore::add(const QString& key, Kind kind, const QString& value)
{
    auto* s = new Slot;
    s->kind = kind;
    switch (kind) {
    case Kind::flag:
        s->flag = value == u"1";
        break;
    case Kind::caption:
        break;
    case Kind::text:
        s->text = defaultpath(value);
        break;
    case Kind::lines:
        s->text = crlflines(value);
        break;
    case Kind::path:
        s->text = value;
        break;
    case Kind::number:
        // Without an entry the slot keeps the widest limits. The default itself is stored
        // unclamped, so it has to lie within the bounds already.
        if (const NumberBounds* b = findnumberbounds(key)) {
            s->min = b->min;
            s->max = b->max;
        }
        s->number = value.toInt();
        break;
    case Kind::code:
    case Kind::pair: {
        s->group = findradiogroup(key);
        Q_ASSERT_X(s->group, "SettingsStore", "radio group missing from the catalogue");
        // The window part with its dot: "TForm67.RadioButton3" gives "TForm67.", which is put
        // before each button name of the group.
        const QString window = key.left(key.indexOf(QLatin1Char('.')) + 1);
        for (int i = 0; i < s->group->count; ++i)
            buttons_.insert(window + QLatin1String(s->group->buttons[i].name), key);
        s->number = groupindex(*s->group, value);
        break;
    }
    case Kind::page:
        s->number = value.toInt();
        break;
    case Kind::list:
        s->list = new SettingsList(this);
        // Filled before the signal is connected, so loading the default notifies nobody.
        s->list->settext(value);
        connect(s->list, &SettingsList::listchanged, this, [this, key] { notify(key); });
        break;
    }
    slots_.insert(key, s);
}

SettingsStore::Slot* SettingsStore::find(QStringView key, const char* use)
{
    return const_cast<Slot*>(std::as_const(*this).find(key, use));
}

const SettingsStore::Slot* SettingsStore::find(QStringView key, const char* use) const
{
    const auto it = slots_.constFind(key.toString());
    if (it == slots_.constEnd()) {
        qWarning("settings store: no slot %s (%s)", qPrintable(key.toString()), use);
        // Stops a build with assertions on. Elsewhere null is returned, and the getters answer
        // with false, empty text, 0, -1 or a null list.
        Q_ASSERT_X(false, "SettingsStore", "unknown slot");
        return nullptr;
    }
    return *it;
}

bool SettingsStore::contains(QStringView key) const
{
    return slots_.contains(key.toString());
}

Kind SettingsStore::kind(QStringView key) const
{
    const Slot* s = find(key, "kind");
    return s ? s->kind : Kind::flag;
}

bool SettingsStore::hascaption(QStringView key) const
{
    const auto it = slots_.constFind(key.toString());
    return it != slots_.constEnd() && (*it)->hascaption;
}

QStringList SettingsStore::keys() const
{
    return slots_.keys();
}

bool SettingsStore::flag(QStringView key) const
{
    const Slot* s = find(key, "flag");
    return s && s->flag;
}

bool SettingsStore::setflag(QStringView key, bool on)
{
    Slot* s = find(key, "setflag");
    if (!s || s->flag == on) return false;
    s->flag = on;
    notify(key.toString());
    return true;
}

QString SettingsStore::caption(QStringView key) const
{
    const Slot* s = find(key, "caption");
    return s ? s->caption : QString();
}

bool SettingsStore::setcaption(QStringView key, const QString& caption)
{
    Slot* s = find(key, "setcaption");
    if (!s || !s->hascaption || s->caption == caption) return false;
    s->caption = caption;
    // Caption and flag share one key, so a listener on it runs for either change and cannot tell
    // which it was.
    notify(key.toString());
    return true;
}

QString SettingsStore::text(QStringView key) const
{
    const Slot* s = find(key, "text");
    return s ? s->text : QString();
}

bool SettingsStore::settext(QStringView key, const QString& text)
{
    Slot* s = find(key, "settext");
    if (!s) return false;
    Q_ASSERT(s->kind == Kind::text || s->kind == Kind::lines || s->kind == Kind::path);
    // Converted before the comparison, so setting text that differs only in its line breaks counts
    // as no change.
    const QString value = s->kind == Kind::lines ? crlflines(text) : text;
    if (s->text == value) return false;
    s->text = value;
    notify(key.toString());
    return true;
}

int SettingsStore::number(QStringView key) const
{
    const Slot* s = find(key, "number");
    return s ? s->number : 0;
}

bool SettingsStore::setnumber(QStringView key, qint64 value)
{
    Slot* s = find(key, "setnumber");
    if (!s) return false;
    Q_ASSERT(s->kind == Kind::number);
    // Clamped as 64-bit before narrowing: with a maximum of 100, 5000000000 becomes 100 instead of
    // wrapping to some other int.
    const int v = int(std::clamp<qint64>(value, s->min, s->max));
    if (s->number == v) return false;
    s->number = v;
    notify(key.toString());
    return true;
}

int SettingsStore::minimum(QStringView key) const
{
    const Slot* s = find(key, "minimum");
    return s ? s->min : 0;
}

int SettingsStore::maximum(QStringView key) const
{
    const Slot* s = find(key, "maximum");
    return s ? s->max : 0;
}

int SettingsStore::choice(QStringView key) const
{
    const Slot* s = find(key, "choice");
    return s ? s->number : -1;
}

bool SettingsStore::setchoice(QStringView key, int index)
{
    Slot* s = find(key, "setchoice");
    if (!s) return false;
    Q_ASSERT(s->kind == Kind::code || s->kind == Kind::pair || s->kind == Kind::page);
    // For a radio group an index outside it means no button is chosen. Page slots have no group,
    // so their index is stored as given.
    if (s->group && (index < -1 || index >= s->group->count)) index = -1;
    if (s->number == index) return false;
    s->number = index;
    notify(key.toString());
    return true;
}

bool SettingsStore::isbutton(QStringView buttonkey) const
{
    return buttons_.contains(buttonkey.toString());
}

QString SettingsStore::groupof(QStringView buttonkey) const
{
    return buttons_.value(buttonkey.toString());
}

int SettingsStore::buttonindex(QStringView buttonkey) const
{
    const QString group = groupof(buttonkey);
    if (group.isEmpty()) return -1;
    // Never null here: add records a group's buttons and its slot in the same call.
    const Slot* s = slots_.value(group);
    const QStringView name = buttonkey.mid(buttonkey.indexOf(u'.') + 1);
    for (int i = 0; i < s->group->count; ++i)
        if (QLatin1StringView(s->group->buttons[i].name) == name) return i;
    return -1;
}

bool SettingsStore::buttonchecked(QStringView buttonkey) const
{
    const int i = buttonindex(buttonkey);
    // The index is tested first, since an unknown button has no group and choice would be asked
    // for an empty key.
    return i >= 0 && choice(groupof(buttonkey)) == i;
}

bool SettingsStore::checkbutton(QStringView buttonkey)
{
    const int i = buttonindex(buttonkey);
    Q_ASSERT_X(i >= 0, "SettingsStore", "not a radio button of a stored group");
    // True only if the choice moved; checking the button already chosen returns false and notifies
    // nobody.
    return i >= 0 && setchoice(groupof(buttonkey), i);
}

SettingsList* SettingsStore::list(QStringView key) const
{
    const Slot* s = find(key, "list");
    return s ? s->list : nullptr;
}

int SettingsStore::listen(QStringView key, std::function<void()> fn)
{
    QString k = key.toString();
    // A button's listener is filed under its group, so it also runs when another button of that
    // group is chosen.
    if (buttons_.contains(k)) k = buttons_.value(k);
    Q_ASSERT_X(slots_.contains(k), "SettingsStore", "listening to an unknown slot");
    const int id = nextlistener_++;
    listeners_.push_back({id, k, std::move(fn)});
    return id;
}

void SettingsStore::unlisten(int id)
{
    // An unknown id does nothing. A listener removed while notify is running may still be called
    // in that round, because the calls were copied beforehand.
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// Runs the listeners of a key, or of a button's group, although nothing changed; unlike notify it
// does not emit changed.
void SettingsStore::runlisteners(QStringView key)
{
    QString k = key.toString();
    if (buttons_.contains(k)) k = buttons_.value(k);
    std::vector<std::function<void()>> calls;
    for (const Listener& l : listeners_)
        if (l.key == k) calls.push_back(l.fn);
    for (const auto& fn : calls) fn();
}

void SettingsStore::notify(const QString& key)
{
    // A listener may add or remove listeners or set other slots: run over a copy.
    std::vector<std::function<void()>> calls;
    for (const Listener& l : listeners_)
        if (l.key == key) calls.push_back(l.fn);
    for (const auto& fn : calls) fn();
    // Comes after the listeners, so receivers see any values those have set in the meantime.
    emit changed(key);
}

} // namespace hv::project

#include "moc_settings_store.cpp"
