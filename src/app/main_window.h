#pragma once
// The main window: the link list, the run commands and most project settings live here.

#include "project/project_services.h"
#include "project/settings_store.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QListView;
class QMenu;

namespace hv::app {

class Session;

// "Harvella II": the main window, with the link list and the project commands of its File menu.
// The program's state lives in the Session; the window registers what a project reset or read
// does to it.
class TForm1 : public QMainWindow, public project::MainWindowServices {
    Q_OBJECT
public:
    explicit TForm1(Session& session, QWidget* parent = nullptr);
    ~TForm1() override;

    Session& session() { return session_; }
    // The settings of the open project (the Session's); the other windows bind to it.
    project::SettingsStore& store();

    // File menu. New project: asks, then resets.
    void N67Click();
    void Action10Execute();
    // Open a project file chosen in the open dialog.
    void N47Click();
    // Save the project under a name chosen in the save dialog.
    void N35Click();
    // Open a project file of the generation before Harvella II.
    void Harvella1Click();
    // "закрыть проект": the reset, reached only through the other commands.
    void N39Click();
    // Ctrl+S: straight to the open project's file, or save-as for an untitled project.
    void Action8Execute();

    // Switches scheduled parsing off before the project dialogs.
    void stopzaplanirovanniyparsing();

    QString current_project_path() const;
    QString last_project_folder() const { return last_project_folder_; }

    // project::MainWindowServices
    void setmaincaption(const QString& caption) override;
    void setstatuspanel0(const QString& text) override;
    void focuslinklist() override;
    void setlinklistenabled(bool enabled) override;
    void processevents() override;
    void resizetabs() override;
    void clearsavedialogname() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using ProjectLoader = bool (Session::*)(const QString&);
    void openproject(ProjectLoader load);
    QString proposedprojectname() const;
    void showitemcount();

    Session& session_;
    QListView* ListBox1 = nullptr;
    QLabel* statuspanel0_ = nullptr;
    QMenu* filemenu_ = nullptr;
    QAction* N39 = nullptr;
    QString last_project_folder_;
    QString savedialogname_; // TForm1.SaveDialog2's file name, kept between uses
    bool shown_ = false;
};

} // namespace hv::app
