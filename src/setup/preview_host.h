#pragma once
// What the preview window asks of the main window: its link list, the position being previewed,
// a preview of another entry, the removal of an entry and the selection rule after the window
// closes. The main window implements it; tests use a recording fake.

#include <QString>
#include <QStringList>

namespace hv::setup {

class PreviewHost {
public:
    virtual ~PreviewHost() = default;

    // The main link list: its entries and the selected position (-1 when none).
    virtual QStringList linkentries() const = 0;
    virtual int currentlink() const = 0;
    // The position being previewed (preview_link_index); the window moves it when an entry
    // above it is removed.
    virtual int previewlinkindex() const = 0;
    virtual void setpreviewlinkindex(int index) = 0;
    // Selects `index` in the main list, makes it the previewed position and starts its preview
    // (TForm1.webpreview); true when the run started.
    virtual bool webpreview(int index) = 0;
    // Removes entry `index` from the main link list.
    virtual void deletelink(int index) = 0;
    // TForm1.updateselected: the main list's current entry becomes its only selected entry.
    virtual void updateselected() = 0;
};

} // namespace hv::setup
