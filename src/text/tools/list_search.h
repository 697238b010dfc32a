#pragma once
// Searching a list box for the next item holding (or equal to) a text, as the link-list search
// window's "искать" and "искать далее" do; and the interface language code.

#include <QString>
#include <QStringList>

namespace hv::platform {
class Messages;
}

namespace hv {

// Where a search step ended.
struct ListSearchResult {
    // The item to select alone and make the top visible one; -1 for none.
    int hit = -1;
    // Nothing to report: a hit, or a No at the first question. False: a miss to report.
    bool done = false;
};

// Where the next "искать далее" starts: the index after the last hit, 0 after a miss. Main
// thread only, like the search itself.
extern int list_search_position;

// Searches the list box's items from start (letter case ignored by the platform's full case
// mapping) for one that contains the text (partial) or equals it; the window selects the hit
// and makes it the top item. Past the end it asks (through messages) whether to search again
// from the top; a No at the first question is done (nothing to report), a miss otherwise is not.
ListSearchResult findnextlistitem(const QString& text, const QStringList& listitems, bool partial,
                                  int start, platform::Messages& messages);

// The interface language: always "RU".
QString getlanguagecode();

} // namespace hv
