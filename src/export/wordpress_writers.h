#pragma once
// The WordPress import files: WXR 1.1 (category paths, comments, custom fields and dates read
// from markers in the texts) and WXR 1.0 for older versions and DLE (the groups as category
// definitions). Both split into part files past a size limit and write UTF-8 with its mark.
// Every file is well-formed XML whatever the documents hold.

#include "export/export_documents.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace hv::exporting {

// The choices of the export window that every writer reads.
struct CommonOptions {
    bool all = true;
    // The group chosen with "экспортировать выделенное".
    int selectedgroup = documents::nonode;
    bool titlefromfirstline = false;
    bool rebasepictures = false;
    QString picturebase = QStringLiteral("images/");
    bool allpictures = true;
};

struct WordPressOptions {
    CommonOptions common;
    QString output;
    QString author = QStringLiteral("admin");
    int minlength = 27;
    // The status box's text: "опубликована" or "черновик"; any other writes no status line
    // without a schedule.
    QString status = QStringLiteral("опубликована");
    bool comments = true;
    bool pings = true;
    // Kilobytes; the part limit is round(partkb × 613.5) characters of items.
    int partkb = 2000;
    bool scheduled = false;
    QStringList schedule;
};

// Called before each node of the walk with the node index and the end of the range.
using ExportProgress = std::function<void(int current, int end)>;

struct ExportOutcome {
    // The file written last (the final file); empty when it could not be written.
    QString writtenfile;
    // A record passed the writer's length warning.
    bool longrecords = false;
    bool failed = false;
};

inline const QString savefailedmessage =
    QStringLiteral("Не удалось сохранить файл! Проверьте правильность задания имени файла!");
// The WordPress writers' warning (its two parts with a line feed and a carriage return between).
QString longrecordsmessage(int limit);

ExportOutcome writewxr11(const ExportDocuments& docs, const WordPressOptions& options,
                         const ExportProgress& progress = {});
ExportOutcome writewxr10(const ExportDocuments& docs, const WordPressOptions& options,
                         const ExportProgress& progress = {});

// The part size in characters of a limit in kilobytes.
int partlimit(int kilobytes);

// The text of a document as an export loads it: read, then picture paths rebased when asked.
QString exporttext(const ExportDocuments& docs, const ExportNode& node,
                   const CommonOptions& common);
// Picture paths rebased when asked.
QString rebasepictures(const QString& text, const CommonOptions& common);

} // namespace hv::exporting
