#pragma once
// " Массовая обработка файлов" (TForm17): applies one operation at a time to the documents
// selected in its own view of the workbench's tree, with the settings of every operation.

#include "documents/document_editor.h"
#include "documents/document_session.h"
#include "documents/workbench_project.h"
#include "workbench/bulk_frame.h"
#include "workbench/bulk_operations.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QStandardItemModel;

namespace Ui {
class TForm17;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class FolderTree;
}

namespace hv::workbench {

// What the bulk window needs of the workbench window and of the program around it. The openers
// may be empty: their buttons then stay unavailable.
struct BulkWindowLinks {
    std::function<int()> selectednode;
    documents::DocumentSession* session = nullptr;
    documents::DocumentEditor* editor = nullptr;
    // The workbench window's character count and its field of the selected document.
    std::function<void(int)> showtextlength;
    std::function<void(documents::AttributeField, const QString&)> showfield;
    std::function<std::shared_ptr<const SynonymBase>()> synonyms;
    // The htm-to-txt settings (TForm39), the link filters (TForm9), the invalid tags (TForm33)
    // and the project pictures (TForm26).
    std::function<void()> showhtmtotxtsettings;
    std::function<void()> showlinkfilters;
    std::function<void()> showinvalidtags;
    std::function<void()> showprojectpictures;
};

class TForm17 : public QDialog, private BulkView {
    Q_OBJECT
public:
    TForm17(project::SettingsStore& store, documents::WorkbenchProject& project,
            platform::Messages& messages, const QString& programfolder, BulkWindowLinks links,
            QWidget* parent = nullptr);
    ~TForm17() override;

    std::unique_ptr<Ui::TForm17> ui;

    BulkFrame& frame() { return *frame_; }
    BulkOperations& operations() { return *operations_; }
    // Shown application-modal without a nested loop.
    void openwindow();
    // The document ids selected in tw2.
    QList<int> selectedids() const;
    // The node id of an index of tw2.
    int nodeid(const QModelIndex& index) const;
    QStandardItemModel& treemodel() { return *model_; }
    // The folder tree of the picture copy.
    widgets::FolderTree& stwx() { return *stwx_; }

    // The tree's commands.
    void selectall();
    void expandall();
    void collapseall();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // BulkView
    void showprogress(const QString& text) override;
    void showstepprogress(const QString& text) override;
    void setrunning(bool running) override;
    void showtextlength(int length) override;
    void showselectedfield(documents::AttributeField field, const QString& value) override;

    void copytree();
    void selectdocuments();
    void connectoperations();
    QList<QWidget*> operationcontrols() const;

    project::SettingsStore& store_;
    documents::WorkbenchProject& project_;
    platform::Messages& messages_;
    BulkWindowLinks links_;
    std::unique_ptr<BulkFrame> frame_;
    std::unique_ptr<BulkOperations> operations_;
    QStandardItemModel* model_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    widgets::FolderTree* stwx_ = nullptr;
};

} // namespace hv::workbench
