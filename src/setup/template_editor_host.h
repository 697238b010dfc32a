#pragma once
// What the output template editor needs of the main window: the state of its link list and run,
// the one-item preview, the macro settings windows and the boundary editor. The main window
// implements it; tests script it.

#include <QString>

namespace hv::setup {

class TemplateEditorHost {
public:
    virtual ~TemplateEditorHost() = default;
    // A run is going: the main window's start button is disabled.
    virtual bool runactive() const = 0;
    // The main link list holds links / has a current entry.
    virtual bool haslinks() const = 0;
    virtual bool haslinkselected() const = 0;
    // The main window's one-item preview of the current link, marked as started from the
    // template editor, whose status panel then shows the steps.
    virtual void templatepreview() = 0;
    // Opens a macro settings window ("TForm60", "TForm69", ...) modally over the editor.
    virtual void openmacrowindow(const QString& form) = 0;
    // Opens the boundary editor for a boundary slot code (0: whichever it last edited).
    virtual void openboundaryeditor(int slotcode) = 0;
};

} // namespace hv::setup
