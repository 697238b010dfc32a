/*
 * Loads project files of the previous generation through the shared loadprojectfile, which resets
 * the store, runs the first stage and then calls LOADPROJ_part2_old here. That order matters,
 * because the after texts are appended to whatever the template slots hold by then.
 */
#include "project/old_project_reader.h"

#include "project/project_reader.h"
#include "project/project_services.h"
#include "project/settings_store.h"

#include <algorithm>

namespace hv::project {

namespace {

// The second stage without the HTTP library, the custom header and the cycle limits, which
// that generation did not have.
constexpr const char* oldsecondstage[] = {
    "F67_COMBO_2", "F67_COMBO_3", "F67_COMBO_4", "F67_COMBO_5", "F67_COMBO_6", "F67_COMBO_7",
    "F67_COMBO_8", "F67_COMBO_9", "F67_MEMO_1",  "F67_MEMO_2",  "F67_RB_3",    "F67_RB_8",
    "F67_RB_15",   "F67_RB_7",    "F67_RB_12",   "F40_EDIT_3",  "F92_MEMO_1",
};

// Each repeating boundary's after text and the template it completes.
struct AfterText {
    const char* tag;
    const char* slot;
};
constexpr AfterText aftertexts[] = {
    {"HV_PARSING_EDIT_50_2", "TForm50.Edit1"},
    {"HV_PARSING_EDIT_50_4", "TForm50.Edit3"},
    {"HV_PARSING_RICH_50_2", "TForm50.RichEdit1"},
    {"F50_RE_4", "TForm50.RichEdit3"},
    {"F50_RE_6", "TForm50.RichEdit5"},
};

} // namespace

// The survey of a file's entries asks this as well, so an after text left without its closing tag
// is reported too.
bool isaftertexttag(QLatin1StringView tag)
{
    return std::any_of(std::begin(aftertexts), std::end(aftertexts),
                       [&](const AfterText& a) { return tag == QLatin1StringView(a.tag); });
}

void LOADPROJ_part2_old(SettingsStore& store, ProjectServices& services, const QString& text)
{
    for (const char* tag : oldsecondstage) readprojectentry(store, text, QLatin1StringView(tag));
    for (const AfterText& a : aftertexts) {
        const auto after = projectentry(text, QLatin1StringView(a.tag));
        // A missing entry leaves the slot as it is, without "[VALUE]"; an entry that is present
        // but empty still adds it.
        if (!after) continue;
        const QString slot = QString::fromLatin1(a.slot);
        // With "a" in the slot and "b" in the file the template becomes "a[VALUE]b"; a second call
        // without a reset between would append again.
        store.settext(slot, store.text(slot) + QStringLiteral("[VALUE]") + *after);
    }
    services.focuslinklist();
}

bool LOADPROJ_old(SettingsStore& store, ProjectServices& services, const QString& path)
{
    return loadprojectfile(store, services, path, ProjectGeneration::previous);
}

} // namespace hv::project
