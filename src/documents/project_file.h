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

// SaveElevateProj: writes the file through a temporary one; false when it could not be written
// (an old file then stays whole).
bool SaveElevateProj(const WorkbenchProject& project, const QString& path,
                     const ProjectProgress& progress = {});

enum class ProjectLoad { Loaded, Unreadable, Malformed };

// LoadElevateProj: reads the whole file into a new project and puts it in place of `live` only
// when it is a whole project: every section there with its end, every node line well formed,
// every slot and the slot counter within the lines of the attribute sections (a slot has a line
// in each). Otherwise `live` stays exactly as it was. Changed documents come back as saved (3).
// An empty tree section gives the group "Новости" (slot 0); the slot counter is at least the
// highest slot read + 1; the document count is the tree's.
ProjectLoad LoadElevateProj(WorkbenchProject& live, const QString& path,
                            const ProjectProgress& progress = {});

} // namespace hv::documents
