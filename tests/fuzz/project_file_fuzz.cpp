// The workbench project reader: a file loads whole or changes nothing, a loaded project costs
// a save in proportion to the file, and what is saved loads again as the same project.

#include "documents/project_file.h"
#include "fuzz_support.h"

using namespace hv;
using namespace hv::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString in = fuzz::putfile(QStringLiteral("in.ccp"), data, size);
    WorkbenchProject project(fuzz::folder());
    project.adddocument(project.nodeat(0), QStringLiteral("/open/document.htm"));
    project.setattribute(1, TitleField, QStringLiteral("open"));
    // What a file without their sections leaves as it was.
    project.appendpicture(QStringLiteral("/open/picture.jpg"));
    project.settagstext(QStringLiteral("open,tags"));
    const QString before = projectfiletext(project);
    if (LoadElevateProj(project, in) != ProjectLoad::Loaded) {
        fuzz::check(projectfiletext(project) == before, "a refused file changed the project");
        return 0;
    }
    const QString saved = projectfiletext(project);
    // A node line, a slot's line ("NILL") in each of four sections, the counts: a few times the
    // file, which may hold one of the four sections only, with one byte a line.
    fuzz::check(saved.size() <= 24 * qsizetype(size) + 1024, "a save costs more than the file");

    const QString out = fuzz::folder() + QStringLiteral("out.ccp");
    fuzz::check(SaveElevateProj(project, out), "the project cannot be saved");
    WorkbenchProject back(fuzz::folder());
    fuzz::check(LoadElevateProj(back, out) == ProjectLoad::Loaded,
                "the saved project cannot be loaded");
    fuzz::check(projectfiletext(back) == fuzz::writable(saved),
                "the saved project loads otherwise");
    return 0;
}
