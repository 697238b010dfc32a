#pragma once
// What the helper program changed_settings_child types and ticks in the main window, and the
// line it prints once the auto-project on disk holds it; shared with the test that kills it.

#include <QString>

namespace hv::test::changedsettings {

// Boundary 1's markers, typed key by key; the Cyrillic letters come as the key events of a
// Russian keyboard layout.
inline QString startmarker()
{
    return QStringLiteral("<div class=\"статья\">{br}");
}
inline QString endmarker()
{
    return QStringLiteral("{br}</div>");
}
// Printed on standard output when the file holds both markers and the ticked title box.
inline constexpr const char* writtenline = "auto-project holds the changes";

} // namespace hv::test::changedsettings
