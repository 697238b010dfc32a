/*
 * Turns the settings named in project::toolslots() into tagged text and back, and moves that text
 * through a side file. Both directions walk the same table and switch on the slot's kind, so a new
 * kind needs matching cases in both, or falls to the default, plain text. Reading finds an entry
 * by its tag, so the order of entries in the file does not matter.
 */
#include "workbench/mass_values.h"

#include "text/files/text_files.h"

namespace hv::workbench {

using project::Kind;
using project::SettingsStore;
using project::ToolSlot;

namespace {

QString opentag(const ToolSlot& t)
{
    return QLatin1Char('<') + QLatin1String(t.tag) + QLatin1Char('>');
}

QString closetag(const ToolSlot& t)
{
    return QLatin1String("</") + QLatin1String(t.tag) + QLatin1Char('>');
}

// A whole decimal number with an optional sign, as the spin edit reads it; 0 otherwise.
qint64 decimalorzero(const QString& value)
{
    bool ok = false;
    // A number too large for 64 bits also gives 0.
    const qint64 n = value.toLongLong(&ok, 10);
    return ok ? n : 0;
}

} // namespace

QString massvaluestext(const SettingsStore& store)
{
    QString out;
    for (const ToolSlot& t : project::toolslots()) {
        const QString key = QLatin1String(t.slot);
        QString value;
        switch (t.kind) {
        case Kind::flag:
            value = store.flag(key) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case Kind::code: {
            const int choice = store.choice(key);
            // This continue leaves the whole entry out. Otherwise the stored index from 0 becomes
            // a position from 1: choice 2 is written as "3".
            if (choice < 0) continue;
            value = QString::number(choice + 1);
            break;
        }
        case Kind::number:
            value = QString::number(store.number(key));
            break;
        default:
            value = store.text(key);
            break;
        }
        out += opentag(t) + value + closetag(t) + QLatin1String("\r\n");
    }
    return out;
}

void applymassvalues(SettingsStore& store, const QString& text)
{
    for (const ToolSlot& t : project::toolslots()) {
        const QString open = opentag(t);
        const qsizetype start = text.indexOf(open);
        if (start < 0) continue;
        const qsizetype valuestart = start + open.size();
        const qsizetype end = text.indexOf(closetag(t));
        // An empty value still counts as a value: it turns a flag off, sets a number to 0 and
        // clears a text, while a choice stays as it was.
        const QString value =
            end >= valuestart ? text.mid(valuestart, end - valuestart) : QString();
        const QString key = QLatin1String(t.slot);
        switch (t.kind) {
        case Kind::flag:
            store.setflag(key, value == u"1");
            break;
        case Kind::code: {
            bool ok = false;
            const int position = value.toInt(&ok, 10);
            const project::RadioGroup* group = project::findradiogroup(key);
            // With three buttons, "1" to "3" store 0 to 2; "0" and "4" are ignored.
            if (ok && group && position >= 1 && position <= group->count)
                store.setchoice(key, position - 1);
            break;
        }
        case Kind::number:
            store.setnumber(key, decimalorzero(value));
            break;
        default:
            store.settext(key, value);
            break;
        }
    }
}

bool savemassvalues(const SettingsStore& store, const QString& programfolder)
{
    return writesidefile(programfolder + massvaluesfile, massvaluestext(store));
}

void loadmassvalues(SettingsStore& store, const QString& programfolder)
{
    bool ok = false;
    const QString text = readsidefile(programfolder + massvaluesfile, &ok);
    if (ok) applymassvalues(store, text);
}

} // namespace hv::workbench
