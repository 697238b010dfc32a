/*
 * Finds the next occurrence of a needle, with the position kept in the caller's state between
 * calls and the user reached only through hooks.
 */
#include "text/tools/find_next.h"

#include "platform/messages.h"
#include "text/core/letter_case.h"

namespace hv {

FindNextHooks findnexthooks(platform::Messages& messages, bool fieldfocused)
{
    FindNextHooks hooks;
    hooks.fieldfocused = fieldfocused;
    // Holds a reference, so the message service must outlive the hooks.
    hooks.askcontinue = [&messages] {
        return messages.askyesno(
            QStringLiteral("Ничего не найдено. Хотите продолжить поиск с начала документа?"));
    };
    hooks.nothingfound = [&messages] {
        messages.showmessage(QStringLiteral("Ничего не найдено!"));
    };
    return hooks;
}

int findnext(const QString& text, const QString& needle, bool casesensitive, FindNextState& state,
             const FindNextHooks& hooks)
{
    if (text.isEmpty() || needle.isEmpty()) return -1;
    // Lower-casing keeps every unit in place, so offsets found here fit the unchanged text.
    const QString haystack = casesensitive ? text : lowercasetext(text);
    const QString pattern = casesensitive ? needle : lowercasetext(needle);
    for (;;) {
        // Wraps without asking: a match at offset 4 of five characters leaves 6, which becomes 1.
        if (state.search_pos > haystack.size() || state.search_pos < 1) state.search_pos = 1;
        const qsizetype found = haystack.indexOf(pattern, state.search_pos - 1);
        if (found >= 0) {
            // One past the match's start, so overlaps count: "aa" in "aaa" is found at 0, then 1.
            state.search_pos = int(found) + 2;
            state.search_continued = true;
            return int(found);
        }
        if (state.search_continued) {
            if (hooks.askcontinue && hooks.askcontinue()) {
                state.search_pos = 1;
                continue;
            }
        } else if (!hooks.fieldfocused && hooks.nothingfound) {
            hooks.nothingfound();
        }
        // The next miss asks instead of reporting.
        state.search_continued = true;
        return -1;
    }
}

} // namespace hv
