/*
 * Keeps the addresses in one process-wide table, filled from the build configuration on first use
 * and read or changed under a read-write lock. An entry's enum value is its index both in the
 * constant list of names and configured values and in the table of current values. The functions
 * that show or hide a command go through makeraddress, so they see values set at run time.
 */
#include "widgets/maker_addresses.h"

#include "maker_addresses_config.h"

#include <QAction>
#include <QReadWriteLock>
#include <QWidget>

#include <array>

namespace hv::widgets {

namespace {

struct Entry {
    const char* name;
    const char* configured;
};

// HV_ENTRY(HELP) becomes {"HV_ADDRESS_HELP", HV_ADDRESS_HELP}. A new entry needs the same place
// here and in the enum: a missing row still compiles and shifts the later ones, leaving null
// pointers at the end.
#define HV_ENTRY(n)                                                                                \
    Entry                                                                                          \
    {                                                                                              \
        "HV_ADDRESS_" #n, HV_ADDRESS_##n                                                           \
    }
// In the order of MakerAddress.
const std::array<Entry, kMakerAddressCount> kEntries = {
    HV_ENTRY(HELP),
    HV_ENTRY(HELP_VIDEO),
    HV_ENTRY(HELP_FUNCTION_ORDER),
    HV_ENTRY(HELP_MACROS),
    HV_ENTRY(HELP_SKIP_MACRO),
    HV_ENTRY(HELP_REGULAR_EXPRESSIONS),
    HV_ENTRY(FORUM),
    HV_ENTRY(FORUM_READY_PROJECTS),
    HV_ENTRY(FORUM_ORDER_PROJECT),
    HV_ENTRY(ORDER),
    HV_ENTRY(SITE),
    HV_ENTRY(ERROR_REPORT),
    HV_ENTRY(WISHES),
    HV_ENTRY(SYNONYM_BASE_ORDER),
    HV_ENTRY(PROXIFIER_DOWNLOAD),
    HV_ENTRY(PROXIFIER_DOCUMENTATION),
    HV_ENTRY(UPDATE_CHANGE_LOG),
    HV_ENTRY(UPDATE_VERSION),
    HV_ENTRY(UPDATE_PACKAGE),
    HV_ENTRY(UPDATE_DOWNLOAD_PAGE),
    HV_ENTRY(DOWNLOAD_USER),
    HV_ENTRY(DOWNLOAD_PASSWORD),
};
#undef HV_ENTRY

struct Table {
    QReadWriteLock lock;
    std::array<QString, kMakerAddressCount> values;
    Table() { reset(); }
    // Takes no lock itself: the constructor needs none, and resetmakeraddresses already holds the
    // write lock, which is not recursive.
    void reset()
    {
        // Blanks around a value set on the cmake command line are never part of an address.
        for (int k = 0; k < kMakerAddressCount; ++k)
            values[k] = QString::fromUtf8(kEntries[k].configured).trimmed();
    }
};

Table& table()
{
    static Table t;
    return t;
}

// Guards the array accesses against a number cast to the enum; such an entry reads as empty and
// setting it does nothing.
bool valid(MakerAddress which)
{
    return int(which) >= 0 && int(which) < kMakerAddressCount;
}

} // namespace

QString makeraddress(MakerAddress which)
{
    if (!valid(which)) return {};
    QReadLocker lock(&table().lock);
    // The returned copy is made before the locker lets go, so a writer cannot change the string
    // meanwhile.
    return table().values[int(which)];
}

QString makeraddressname(MakerAddress which)
{
    // No lock needed, as the names are constant.
    return valid(which) ? QString::fromLatin1(kEntries[int(which)].name) : QString();
}

void setmakeraddress(MakerAddress which, const QString& value)
{
    if (!valid(which)) return;
    QWriteLocker lock(&table().lock);
    table().values[int(which)] = value;
}

void resetmakeraddresses()
{
    QWriteLocker lock(&table().lock);
    table().reset();
}

// Decides once, at the call: an address changed later needs another call. A null action still gets
// the answer.
bool showwhenaddressset(QAction* action, MakerAddress which)
{
    const bool show = !makeraddress(which).isEmpty();
    if (action) action->setVisible(show);
    return show;
}

bool showwhenaddressset(QWidget* widget, MakerAddress which)
{
    const bool show = !makeraddress(which).isEmpty();
    // A widget shown before it has a parent would open as a window of its own.
    if (widget) widget->setVisible(show);
    return show;
}

} // namespace hv::widgets
