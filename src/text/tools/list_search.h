#pragma once
// Searching a list box for the next item holding (or equal to) a text, as the link-list search
// window's "искать" and "искать далее" do; and the interface language code.

#include <QString>
#include <QStringList>

namespace hv::platform {
class Messages;
}

namespace hv {

// The list box as the search sees it; windows adapt their list widgets to it.
class ListView {
public:
    virtual ~ListView() = default;
    virtual QStringList items() const = 0;
    virtual void clearselection() = 0;
    virtual void selectitem(int index) = 0;
    // Scrolls so that the item is the top visible one.
    virtual void settopitem(int index) = 0;
};

// Where the next "искать далее" starts: the index after the last hit, 0 after a miss. Main
// thread only, like the search itself.
extern int list_search_position;

// Searches from start (letter case ignored by the platform's full case mapping) for an item
// that contains the text (partial) or equals it; selects the hit, makes it the top item and
// returns true. Past the end it asks (through messages) whether to search again from the top; a
// No at the first question returns true (nothing to report), a miss otherwise returns false.
bool findnextlistitem(const QString& text, ListView& list, bool partial, int start,
                      platform::Messages& messages);

// The interface language: always "RU".
QString getlanguagecode();

} // namespace hv
