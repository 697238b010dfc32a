#pragma once
// The link-list search ("искать", "искать далее") over a list widget.

#include <QString>

class QListWidget;

namespace hv::platform {
class Messages;
}

namespace hv::app {

// findnextlistitem over the widget's items; a hit is selected alone and scrolled to the top.
// True when there is nothing to report (see ListSearchResult::done).
bool searchlistwidget(QListWidget& list, const QString& text, bool partial, int start,
                      platform::Messages& messages);

} // namespace hv::app
