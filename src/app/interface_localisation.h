#pragma once
// The interface language table. Every window carries its Russian texts; the table would replace
// them entry by entry, but it is created empty and nothing fills it, so windows keep their
// built-in texts. Callers still ask hasentries() first, as the windows that use it do.

#include <QStringList>

namespace hv::app {

class InterfaceLocalisation {
public:
    // One text per entry, addressed from 0; "{br}" in an entry stands for a line break.
    QStringList language_strings;

    bool hasentries() const { return !language_strings.isEmpty(); }

    // Applies the table to window number `window` (TForm24 is 24, the main window 1). Returns
    // at once while the table is empty. The program has no source for entries and keeps no
    // per-control map, so no entry is ever applied.
    void localiseform(int window) const;
};

} // namespace hv::app
