#pragma once
// A list widget as the list search sees it.

#include "text/tools/list_search.h"

class QListWidget;

namespace hv::app {

class ListWidgetView : public ListView {
public:
    explicit ListWidgetView(QListWidget& list) : list_(list) {}
    QStringList items() const override;
    void clearselection() override;
    void selectitem(int index) override;
    void settopitem(int index) override;

private:
    QListWidget& list_;
};

} // namespace hv::app
