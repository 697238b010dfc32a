#pragma once
// The bulk window's operation buttons as runs of the frame: each reads its inputs from the
// settings store (some again for every document), checks them with the window's messages and
// transforms one document's text. The window connects its buttons here; tests run them without
// it.

#include "documents/workbench_project.h"
#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/macros/macro_random.h"
#include "workbench/bulk_frame.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hv {
class SynonymBase;
}

namespace hv::workbench {

struct BulkEnvironment {
    project::SettingsStore& store;
    documents::WorkbenchProject& project;
    platform::Messages& messages;
    BulkFrame& frame;
    // The program folder with its trailing "/" (the invalid-tags file lies there).
    QString programfolder;
    // The synonym base at the moment of use (may give null).
    std::function<std::shared_ptr<const SynonymBase>()> synonyms;
    // The folder chosen in the folder tree for copying pictures.
    std::function<QString()> targetfolder;
    RandomSource* random = nullptr;
};

inline const QString badkeywordsfile = QStringLiteral("bad_keywords.hvc");

struct PictureTagOptions;
// The picture window's insertion options as the store holds them.
PictureTagOptions picturetagoptions(const project::SettingsStore& store);

// The invalid-tags list: its lines, or one line of three blanks when the file cannot be read.
QStringList readbadkeywords(const QString& programfolder);

class BulkOperations {
public:
    explicit BulkOperations(BulkEnvironment environment);

    // The operation of a button by its object name ("Button1", … "Button38"); none for a name
    // that runs no operation.
    std::optional<BulkOperation> operation(const QString& button);
    // Runs a button's operation over the selected nodes through the frame; false when the
    // handler ended before the loop.
    bool run(const QString& button, const QList<int>& selected);

    // button998 "добавить партнерский id": the mapping for Button36 from the collected links and
    // the partner id (Edit35).
    void addpartnerid(const QString& partnerid);

    // Run state of single operations.
    int bulk_image_cursor = 0;
    int bulk_line_cursor = 0;
    QString bulk_title_value;

private:
    BulkOperation simple(std::function<QString(const QString&)> transform);
    BulkOperation steps(std::function<QString(const QString&, BulkRunContext&)> transform);
    BulkOperation title();
    BulkOperation tags();
    BulkOperation description();
    BulkOperation addtext();
    BulkOperation collectlinks();
    BulkOperation insertpictures();
    void setattribute(const BulkDocument& document, documents::AttributeField field,
                      const QString& value, BulkRunContext& context);
    RandomSource& random();

    BulkEnvironment env_;
    QStringList filelines_;
    int linecount_ = 1;
};

} // namespace hv::workbench
