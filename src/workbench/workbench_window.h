#pragma once
// "Обработка и импорт контента" (TForm12): the content workbench, with its document tree, the
// editor of the open document, the preview and the project commands.

#include "documents/document_session.h"
#include "documents/workbench_project.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QMenu;
class QAction;

namespace Ui {
class TForm12;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class CodeEditAdapter;
class PageView;
} // namespace hv::widgets

namespace hv::exporting {
class TForm15;
class TForm31;
} // namespace hv::exporting

namespace hv::workbench {

class DocumentTreeModel;
class TForm17;
class WorkbenchHost;

class TForm12 : public QDialog, public documents::DocumentSessionView {
    Q_OBJECT
public:
    TForm12(documents::WorkbenchProject& project, project::SettingsStore& store,
            platform::Messages& messages, const QString& programfolder, WorkbenchHost& host,
            QWidget* parent = nullptr);
    ~TForm12() override;

    std::unique_ptr<Ui::TForm12> ui;

    documents::DocumentSession& session() { return *session_; }
    DocumentTreeModel& treemodel() { return *model_; }
    widgets::CodeEditAdapter& editor() { return *editor_; }
    QMenu& treemenu() { return *treemenu_; }
    QMenu& editormenu() { return *editormenu_; }
    // The shown window: application-modal, as the main window opens it.
    void openwindow();

    // The node the commands work on (the tree's current node), and making a node current alone.
    int selectednode() const;
    void selectnode(int id);
    // tw1clicknew for the selected node, with the selection put back on the open document when
    // its text could not be parked.
    void switchtoselected();

    // The commands.
    void savefileclick();
    void saveallclick();
    void revertclick();
    void revertallclick();
    void newprojectclick();
    void loadprojectclick();
    void saveprojectclick();
    void previewclick();
    void splitclick();
    void creategroupclick();
    void createsubgroupclick();
    void renamegroupclick();
    void newfileclick();
    void expandallclick();
    void highlightoffclick();
    void clearlistclick();
    void deleteselected();
    // Before the tree's context menu opens: the first node selected if none is, items enabled.
    void preparetreemenu();

    // The bulk processing window (TForm17), made on first use and kept.
    TForm17& bulkwindow();
    // "массовая обработка файлов": the cache folder made, the open document parked, the bulk
    // window shown modally; the other two toolbar buttons first choose its tab.
    void bulkprocessingclick(QWidget* tab = nullptr);

    // "создать файл импорта": the open document parked, the count shown, the export window
    // (made on first use and kept) shown modally.
    exporting::TForm15& importwindow();
    void importfileclick();
    // "сгенерировать html сайт": the same for the site generator.
    exporting::TForm31& sitewindow();
    void siteclick();

    // What shows in status panel 0.
    QString statustext() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    // DocumentSessionView
    void showattributes(int selected) override;
    void checkenable() override;
    void setpreviewvisible(bool visible) override;
    void showpreviewfile(const QString& path) override;
    void showpreviewhtml(const QString& html, const QString& basefolder) override;
    void showbrowsertext(const QString& text) override;
    void showtextlength(int length) override;

    void setupcommands();
    void showcount();
    void setstatus(const QString& text);
    void showpage(const QString& html, const QUrl& base);
    void setbusy(bool busy);

    documents::WorkbenchProject& project_;
    project::SettingsStore& store_;
    platform::Messages& messages_;
    QString programfolder_;
    WorkbenchHost& host_;
    DocumentTreeModel* model_ = nullptr;
    widgets::CodeEditAdapter* editor_ = nullptr;
    std::unique_ptr<documents::DocumentSession> session_;
    QMenu* treemenu_ = nullptr;
    QMenu* editormenu_ = nullptr;
    QLabel* statuspanel0_ = nullptr;
    QLabel* statuspanel1_ = nullptr;
    // A page waiting for the browser view, made when its panel is first shown.
    std::function<void(widgets::PageView&)> pendingpage_;
    QList<QAction*> wired_;
    TForm17* bulk_ = nullptr;
    exporting::TForm15* import_ = nullptr;
    exporting::TForm31* site_ = nullptr;
};

} // namespace hv::workbench
