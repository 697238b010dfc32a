#pragma once
// The workbench project file (".ccp"): the tree with every node's state and slot, the four
// attribute lists, the two counters, the picture list and the tags text, in Windows-1251 (or
// UTF-8 with its mark when a text needs it) with CR LF after every line.

#include "documents/workbench_project.h"

#include <QString>

#include <functional>

namespace hv::documents {

// Told with the percentage of nodes done, every 100 nodes.
using ProjectProgress = std::function<void(int percent)>;

// The file's text for the project as it stands (a changed document is written as state 2; the
// caller saves the documents first).
QString projectfiletext(const WorkbenchProject& project, const ProjectProgress& progress = {});

// False when the project holds a text that no project file gives back: the tags text ends at
// the first "</HVTAGS>" (the format has no escape), so one inside it would leave the rest of
// the text outside every section and the file unreadable. Every other text goes into the file
// in a form the reader takes: a line break as a blank, a marker at a line's start after a blank.
bool projectfitsfile(const WorkbenchProject& project);

// SaveElevateProj: writes the file through a temporary one; false when it could not be written
// (an old file then stays whole) or when the project does not fit a file (nothing is written).
bool SaveElevateProj(const WorkbenchProject& project, const QString& path,
                     const ProjectProgress& progress = {});

enum class ProjectLoad { Loaded, Unreadable, Malformed };

// Reads the whole file into `loaded`, a project of its own (emptied first), over the workbench
// as `current` holds it, and loads only a whole project: the tree section there, the sections in
// any order, every section that opens ended, nothing but blank space outside them, every node
// line well formed, every slot and the slot counter within the lines of the attribute sections
// that are there (a slot has a line in each; without any, within the node lines), a document's
// slot one of those lines (a group may have none, -1). The other sections may be missing (files
// of earlier versions lack some): a missing attribute section leaves that field empty, a missing
// counter, picture list or tags text is `current`'s. Changed documents come back as saved (3).
// An empty tree section gives the group "Новости" (slot 0); the slot counter is at least the
// highest slot read + 1; the document count is the tree's. `current` is never changed.
ProjectLoad readprojectfile(const QString& path, const WorkbenchProject& current,
                            WorkbenchProject& loaded, const ProjectProgress& progress = {});

// LoadElevateProj: readprojectfile over `live`, put in its place when it loaded; otherwise
// `live` stays exactly as it was.
ProjectLoad LoadElevateProj(WorkbenchProject& live, const QString& path,
                            const ProjectProgress& progress = {});

} // namespace hv::documents
