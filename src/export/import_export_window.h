#pragma once
// " Создание файла импорта" (TForm15): turns the workbench's documents into import files for
// WordPress, Zebrum Lite, Satellite-X/AutoBlog-X and Zerber. The window gathers the options; the
// writers run on a worker thread over what the export took from the project at its start.

#include "documents/document_source.h"
#include "export/wordpress_writers.h"
#include "text/macros/macro_random.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QThread;

namespace Ui {
class TForm15;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class SettingsBinder;
}

namespace hv::exporting {

class TForm44;
class TForm45;
struct Shablon;

class TForm15 : public QDialog {
    Q_OBJECT
public:
    // programfolder: with its trailing "/"; the default output paths lie in it. The store keeps
    // the picture-path options between runs.
    TForm15(const documents::DocumentSource& project, project::SettingsStore& store,
            platform::Messages& messages, const QString& programfolder, QWidget* parent = nullptr);
    ~TForm15() override;

    std::unique_ptr<Ui::TForm15> ui;

    // Shown modally over the whole program.
    void openwindow();
    // The label's count as the workbench gives it before showing the window.
    void showcount(int doc_count);

    // The number the schedule makes entries for: the label's last count.
    int export_doc_count = 0;
    // The template file "shablon_export.hve" is read at every showing and written at every
    // closing (of this window, the template editor and the schedule window).
    std::function<void()> loadtemplatefile;
    std::function<void()> savetemplatefile;
    // The template editor and the template export's schedule window, made with this window.
    TForm44& templateeditor() { return *editor_; }
    TForm45& schedulewindow() { return *schedule_; }
    // The template file's contents as the windows hold them, and put back into them.
    Shablon shablon() const;
    void applyshablon(const Shablon& shablon);
    // A failure says so with the file's name.
    bool saveshablonto(const QString& path);
    void loadshablonfrom(const QString& path);
    // The random source of the publication schedule (tests pass a seeded one).
    void setrandom(RandomSource& random) { random_ = &random; }

    // An export is under way; no other starts and the window stays open until it ends.
    bool running() const { return running_; }

    // The group chosen in the export tree (its workbench node id), nonode when none is.
    int selectedgroup() const;
    void selectgroup(int id);

    // The handlers.
    void ComboBox1Change();
    void recount();
    void CheckBox4Click();
    void CheckBox5Click();
    void Button3Click();
    void Button1Click();
    void Button15Click();
    void Button4Click();
    void Button6Click();
    void Button5Click();
    void Button9Click();
    void Button10Click();

signals:
    // An export ended (its messages shown, its button enabled again).
    void exportfinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    enum class Target { WordPress, Zebrum, PerDocument, TemplateOneFile, TemplatePerDocument };
    void rebuildtree();
    CommonOptions commonoptions() const;
    WordPressOptions wordpressoptions() const;
    void runexport(QPushButton* button, Target target,
                   std::function<ExportOutcome(const ExportDocuments&, const ExportProgress&)> job);
    void finishexport(QPushButton* button, Target target, const ExportOutcome& outcome);
    void checkfields();

    const documents::DocumentSource& project_;
    project::SettingsStore& store_;
    platform::Messages& messages_;
    QString programfolder_;
    widgets::SettingsBinder* binder_ = nullptr;
    TForm44* editor_ = nullptr;
    TForm45* schedule_ = nullptr;
    RandomSource* random_ = &programrandom();
    QString savefilter_ = QStringLiteral("xml файлы|*.xml");
    QPointer<QThread> worker_;
    bool running_ = false;
    bool closepending_ = false;
};

} // namespace hv::exporting
