#pragma once
// What the workbench windows ask of the main window: windows of other parts of the program, and
// the Session's services at the moment of use. The main window implements it; tests use a
// recording fake.

#include "text/tools/synonymizer.h"

#include <functional>
#include <memory>

namespace hv::workbench {

class WorkbenchHost {
public:
    virtual ~WorkbenchHost() = default;
    // The htm-to-txt options window TForm39, application-modal; returns at once.
    virtual void showhtmtotxtsettings() = 0;
    // The synonym base as loaded now (a load replaces it, so it is never kept).
    virtual std::shared_ptr<const SynonymBase> synonyms() const = 0;
    // The link-filter window TForm9, application-modal; returns at once.
    virtual void showlinkfilters() = 0;
    // The image-search parser TForm58 with "добавлять картинки в проект" checked,
    // application-modal; returns at once.
    virtual void showimagesearch() = 0;
    // The folder-name prompt TForm11, application-modal; returns at once, and `done` hears on
    // its close whether it was confirmed and the name typed.
    virtual void askfoldername(std::function<void(bool confirmed, const QString& name)> done) = 0;
};

} // namespace hv::workbench
