#pragma once
// "искать далее" over a text: the next occurrence of a needle from a 1-based search position,
// letter case ignored unless asked, with the question to go on from the start of the text when
// the end is reached. The editors' search bars drive it and select what it finds.

#include <QString>

#include <functional>

namespace hv::platform {
class Messages;
}

namespace hv {

struct FindNextState {
    // Where the next search starts, 1-based.
    int search_pos = 1;
    // Set after a search that found something or ended; cleared when a new search starts, so
    // that a first miss is reported without the question.
    bool search_continued = true;
};

struct FindNextHooks {
    // The search field has the focus: a miss is not reported (the user is typing).
    bool fieldfocused = false;
    // "Ничего не найдено. Хотите продолжить поиск с начала документа?": true goes on.
    std::function<bool()> askcontinue;
    // "Ничего не найдено!".
    std::function<void()> nothingfound;
};

// The hooks of an editor's search bar: the question and the message through the message service.
FindNextHooks findnexthooks(platform::Messages& messages, bool fieldfocused);

// The 0-based offset of the match (its length is the needle's), or -1. An empty needle or text
// finds nothing and says nothing.
int findnext(const QString& text, const QString& needle, bool casesensitive, FindNextState& state,
             const FindNextHooks& hooks);

} // namespace hv
