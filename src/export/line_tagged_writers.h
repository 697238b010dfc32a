#pragma once
// Import files in which lines or tags name the parts of each document: one Zebrum Lite file of
// "@@" blocks (UTF-8 with its mark), and one "ANSI" file per document for Satellite-X/AutoBlog-X
// and for Zerber (Windows-1251; a character the code page lacks as "&#N;").

#include "export/wordpress_writers.h"

namespace hv::exporting {

struct ZebrumOptions {
    CommonOptions common;
    QString output;
    int minlength = 27;
    // "разбивать статьи"; unchecked writes "@@nosplit=1" for every document.
    bool split = false;
    bool scheduled = false;
    QStringList schedule;
};
ExportOutcome writezebrumlite(const ExportDocuments& docs, const ZebrumOptions& options,
                              const ExportProgress& progress = {});

// The per-document writers take the whole tree; files are folder + "/ru7v_" + node index +
// ".txt". The outcome's writtenfile is the folder; failed when some file could not be written.
struct SatelliteOptions {
    CommonOptions common;
    QString folder;
    // The position from which the announce may end; 300 when it is not a whole number.
    QString announcestart = QStringLiteral("300");
};
ExportOutcome writesatellitex(const ExportDocuments& docs, const SatelliteOptions& options,
                              const ExportProgress& progress = {});

struct ZerberOptions {
    CommonOptions common;
    QString folder;
    bool rubrics = true;
    bool tags = true;
};
ExportOutcome writezerber(const ExportDocuments& docs, const ZerberOptions& options,
                          const ExportProgress& progress = {});

// The folder without its final "/" or "\".
QString documentfolder(const QString& folder);

} // namespace hv::exporting
