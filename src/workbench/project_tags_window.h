#pragma once
// " Метки" (TForm53): the project's tag pool, collected from the documents' most frequent words,
// handed out to the documents by how often each tag occurs in them, cleaned and cleared. The
// collection and the assignment run in a worker over what they took at their start; the window
// applies their results.

#include "documents/workbench_project.h"
#include "workbench/project_tags.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QThread;

namespace Ui {
class TForm53;
}
namespace hv::platform {
class Messages;
}

namespace hv::workbench {

class TForm33;

// What the tags window needs of the workbench window.
struct TagsWindowLinks {
    // The node selected in the workbench tree.
    std::function<int()> selectednode;
    // The workbench's field of the selected document (its change handler does not run).
    std::function<void(documents::AttributeField, const QString&)> showfield;
    // Every document's tags removed (the workbench's own command).
    std::function<void()> cleartags;
};

class TForm53 : public QDialog {
    Q_OBJECT
public:
    TForm53(documents::WorkbenchProject& project, platform::Messages& messages,
            const QString& programfolder, TagsWindowLinks links, QWidget* parent = nullptr);
    ~TForm53() override;

    std::unique_ptr<Ui::TForm53> ui;

    // Shown application-modal without a nested loop.
    void openwindow();
    // The invalid-tag window, made on first use.
    TForm33& tform33();
    bool running() const { return worker_ != nullptr; }

    void collect();
    void assign();

signals:
    // A collection or assignment ended and its result is applied.
    void runfinished();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::vector<TagDocument> takedocuments(bool selectedonly) const;
    void startworker(std::function<void()> work, std::function<void()> apply);

    documents::WorkbenchProject& project_;
    platform::Messages& messages_;
    QString programfolder_;
    TagsWindowLinks links_;
    std::unique_ptr<TForm33> tform33_;
    std::unique_ptr<QThread> worker_;
    QLabel* panel_ = nullptr;
    bool closepending_ = false;
    std::atomic<bool> tagstop_{false};
};

} // namespace hv::workbench
