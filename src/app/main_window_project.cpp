// The main window's project commands: new, open, save, save as and the CSV project.

#include "app/main_window.h"

#include "app/session.h"
#include "platform/messages.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "text/core/letter_case.h"
#include "text/files/file_helpers.h"
#include "text/rules/rule_engine.h"
#include "ui_main_window.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace hv::app {

namespace {

// The main window's project dialogs name the program's own file kind by its product name, as the
// program always has (the scheduler's list of projects words it in Russian).
const QString projectfilter = QStringLiteral("Harvella project (*.hvp)");

bool istitled(const QString& path)
{
    return !path.isEmpty() && path != project::untitledproject;
}

// Puts the current folder back when a command ends, however a dialog moved it.
class CurrentFolderKeeper {
public:
    CurrentFolderKeeper() : folder_(QDir::currentPath()) {}
    ~CurrentFolderKeeper() { QDir::setCurrent(folder_); }
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    QString folder_;
};

} // namespace

void TForm1::N39Click()
{
    session_.resetproject();
}

void TForm1::N67Click()
{
    if (session_.messages().askyesno(QStringLiteral(
            "Вы уверены, что хотите сбросить все настройки и создать новый проект?")))
        N39Click();
}

void TForm1::Action10Execute()
{
    N67Click();
}

void TForm1::N47Click()
{
    openproject(&Session::loadproject);
}

void TForm1::Harvella1Click()
{
    openproject(&Session::loadoldproject);
}

void TForm1::openproject(ProjectLoader load)
{
    savedialogname_.clear();
    stopzaplanirovanniyparsing();
    const CurrentFolderKeeper keeper;
    const QString p =
        session_.messages().getopenfilename(QString(), last_project_folder_, projectfilter);
    if (p.isEmpty()) return;
    try {
        last_project_folder_ = folderpart(p);
        // A file that did not load leaves the window on the project it showed, so that the
        // next Ctrl+S cannot write these settings over the file the user tried to open.
        if (!(session_.*load)(p)) return;
        store().settext(project::keys::link_list_undo_text, QString());
        showitemcount();
        setmaincaption(project::projectcaption(p));
        store().settext(project::keys::current_project_path, p);
    } catch (const std::exception&) {
        session_.messages().showmessage(QStringLiteral("не удалось загрузить файл"));
    }
}

QString TForm1::proposedprojectname() const
{
    const QModelIndex current = ui->ListBox1->currentIndex();
    if (!current.isValid()) return QString();
    QString name = current.data().toString();
    try {
        name = searchreplace(name, QStringLiteral("{skip}://|"), true);
        for (int i = 0; i < 11; ++i) name = searchreplace(name, QStringLiteral("/{skip}|"), true);
        if (lowercasetext(name).startsWith(QLatin1String("www."))) name.remove(0, 4);
        name.replace(u'.', u'_');
    } catch (const std::exception&) {
        // The name stays as far as it was built.
    }
    return name;
}

void TForm1::N35Click()
{
    stopzaplanirovanniyparsing();
    const CurrentFolderKeeper keeper;
    const QString proposed = proposedprojectname();
    if (savedialogname_.isEmpty()) savedialogname_ = proposed;
    if (istitled(current_project_path())) savedialogname_ = current_project_path();
    const QString suggested = QFileInfo(savedialogname_).isAbsolute() || savedialogname_.isEmpty()
                                  ? savedialogname_
                                  : last_project_folder_ + savedialogname_;
    QString p = session_.messages().getsavefilename(QString(), suggested, projectfilter);
    if (p.isEmpty()) return;
    if (QFileInfo(p).suffix().isEmpty()) p += QStringLiteral(".hvp");
    savedialogname_ = p;
    last_project_folder_ = folderpart(p);
    // The writer has shown its message; the window stays on the project it named.
    if (!project::saveproj(store(), p, session_.messages())) return;
    setmaincaption(project::projectcaption(p));
    store().settext(project::keys::current_project_path, p);
}

void TForm1::Action8Execute()
{
    const QString path = current_project_path();
    if (!istitled(path)) {
        N35Click();
        return;
    }
    if (!project::saveproj(store(), path, session_.messages())) return;
    setmaincaption(project::projectcaption(path));
    session_.messages().showmessage(QStringLiteral("сохранено: ") + path);
}

void TForm1::clearsavedialogname()
{
    savedialogname_.clear();
}

void TForm1::N68Click()
{
    if (!session_.messages().askyesno(QStringLiteral(
            "Вы уверены, что хотите сбросить все настройки и создать новый проект?")))
        return;
    N39Click();
    project::SettingsStore& s = store();
    namespace k = project::keys;
    s.setflag(k::image_absolute_paths, false);
    s.setflag(k::image_names_only, true);
    s.setflag(k::one_file, true);
    s.settext(k::documents_per_file, QStringLiteral("10000"));
    s.settext(k::extension, QStringLiteral("csv"));
    s.checkbutton(k::parse_parts);
    s.setflag(k::use_template, true);
    QStringList macros;
    for (int i = 1; i <= 12; ++i) macros << QStringLiteral("<HV_GRAN_%1!>").arg(i);
    s.settext(k::output_template, macros.join(u';'));
}

} // namespace hv::app
