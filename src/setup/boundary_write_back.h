#pragma once
// The boundary editor's write-back (TForm5.savegran and TForm5.Button3Click): the editor's
// fields go into the settings slots of the boundary that the slot code selects, by its family.
// Headless: the editor window gathers its fields and calls it.

#include <QString>

namespace hv::project {
class SettingsStore;
}

namespace hv::setup {

// The editor's encoding boxes, in the order the editor numbers them.
enum class EditorEncoding { ansi, utf8, koi, automatic, iso };

struct EditorFields {
    QString name;
    bool keepmarkers = false; // "с границами"
    bool htmtotxt = false;    // "htm to txt"
    QString startnumber, start, endnumber, end;
    EditorEncoding encoding = EditorEncoding::automatic;
};

enum class WriteBackCommand {
    save, // "задать" and the switches between boundaries
    done, // "готово"
};

// TForm5.savegran / TForm5.Button3Click. `linkstab`: the main window shows its links tab.
// Returns the refusal text for "готово" without a start (then nothing is written), else empty.
QString writeboundary(project::SettingsStore& store, int code, EditorFields fields,
                      WriteBackCommand command, bool linkstab);

} // namespace hv::setup
