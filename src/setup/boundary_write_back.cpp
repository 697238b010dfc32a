/*
 * Copies the boundary editor's fields into the settings keys of one boundary row. The slot code
 * picks the row, and the row's family together with the command decides what is stored: "done"
 * writes something for each family, while "save" changes only ordinary and repeating boundaries.
 * The refusal check comes before the first store call, so a refused "done" leaves the settings as
 * they were.
 */
#include "setup/boundary_write_back.h"

#include "project/settings_store.h"
#include "setup/boundary_slots.h"

namespace hv::setup {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// An occurrence field that does not hold an integer is written as "0".
QString occurrence(const QString& text)
{
    // Empty text, "abc" or a number too large for 64 bits gives "0"; "-3" and "007" parse, so they
    // are returned exactly as typed.
    bool ok = false;
    text.toLongLong(&ok);
    return ok ? text : QStringLiteral("0");
}

void writedecoding(project::SettingsStore& store, EditorEncoding encoding, bool linkstab)
{
    // The links tab offers two choices only: ansi, and one button shared by the other four
    // encodings.
    if (linkstab) {
        store.checkbutton(encoding == EditorEncoding::ansi ? u"TForm1.RadioButton9"
                                                           : u"TForm1.RadioButton10");
        return;
    }
    static const char16_t* const content[] = {u"TForm1.RadioButton5", u"TForm1.RadioButton6",
                                              u"TForm1.RadioButton3", u"TForm1.RadioButton7",
                                              u"TForm1.RadioButton14"};
    // The enum value is the index, so the table must keep the order of EditorEncoding: utf8 is 1
    // and picks RadioButton6, iso is 4 and picks RadioButton14.
    store.checkbutton(QStringView(content[int(encoding)]));
}

void writefour(project::SettingsStore& store, const BoundarySlot& slot, const EditorFields& f)
{
    if (slot.startnumber) store.settext(key(slot.startnumber), f.startnumber);
    if (slot.start) store.settext(key(slot.start), f.start);
    if (slot.endnumber) store.settext(key(slot.endnumber), f.endnumber);
    if (slot.end) store.settext(key(slot.end), f.end);
}

} // namespace

QString writeboundary(project::SettingsStore& store, int code, EditorFields f,
                      WriteBackCommand command, bool linkstab)
{
    const BoundarySlot* slot = findboundaryslot(code);
    if (!slot) return {};
    const bool done = command == WriteBackCommand::done;
    // This looks at the raw text, as only "save" replaces a missing occurrence number with "0".
    if (done && (f.startnumber.isEmpty() || f.start.isEmpty()))
        return QStringLiteral("Действие отменено! Должно быть задано начало парсинга!");
    if (!done) {
        f.startnumber = occurrence(f.startnumber);
        f.endnumber = occurrence(f.endnumber);
    }
    const bool hasstart = !f.start.isEmpty();
    const auto parsemode = [&](bool on) {
        // Only ever switches the mode on: saving an ordinary or repeating boundary with an empty
        // start leaves the current mode alone.
        if (on) store.checkbutton(u"TForm1.RadioButton1");
    };
    if (done && slot->family == BoundaryFamily::ordinary)
        store.setcaption(key(slot->enable), f.name);
    if (done && slot->family != BoundaryFamily::further) writedecoding(store, f.encoding, linkstab);

    switch (slot->family) {
    case BoundaryFamily::ordinary:
        if (!done) store.setcaption(key(slot->enable), f.name);
        store.setflag(key(slot->keepmarkers), f.keepmarkers);
        if (slot->htmtotxt) store.setflag(key(slot->htmtotxt), f.htmtotxt);
        parsemode(done || hasstart);
        // Saving with an empty start clears the enable box, which is how an emptied boundary is
        // switched off.
        store.setflag(key(slot->enable), done || hasstart);
        writefour(store, *slot, f);
        break;
    case BoundaryFamily::link:
    case BoundaryFamily::title:
        if (!done) break;
        store.setflag(key(slot->enable), true);
        writefour(store, *slot, f);
        break;
    case BoundaryFamily::repeating:
        store.setflag(key(slot->keepmarkers), f.keepmarkers);
        parsemode(done || hasstart);
        store.setflag(key(slot->enable), done || hasstart);
        // Written without the null checks of writefour, so a repeating row must name both marker
        // keys.
        store.settext(key(slot->start), f.start);
        store.settext(key(slot->end), f.end);
        break;
    case BoundaryFamily::further:
        if (done) writefour(store, *slot, f);
        break;
    }
    return {};
}

} // namespace hv::setup
