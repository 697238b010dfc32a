#include "app/main_window.h"

#include "app/session.h"
#include "platform/messages.h"
#include "project/project_reader.h"
#include "project/project_writer.h"
#include "text/core/letter_case.h"
#include "text/rules/rule_engine.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QStatusBar>

#include <exception>

namespace hv::app {

namespace {

const QString projectfilter = QStringLiteral("Harvella project (*.hvp)");
const QString autoproject = QStringLiteral("new_options.ini");

bool istitled(const QString& path)
{
    return !path.isEmpty() && path != project::untitledproject;
}

// A path up to and including its last separator; stored values may use either.
QString folderof(const QString& path)
{
    const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(sep + 1);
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

TForm1::TForm1(Session& session, QWidget* parent) : QMainWindow(parent), session_(session)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Harvella II"));
    resize(1000, 700);

    ListBox1 = new QListView(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setModel(store().list(u"TForm1.ListBox1"));
    setCentralWidget(ListBox1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statuspanel0_ = new QLabel(bar);
    statuspanel0_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    bar->addWidget(statuspanel0_);
    setStatusBar(bar);
    showitemcount();

    filemenu_ = menuBar()->addMenu(QStringLiteral("&Файл"));
    filemenu_->setObjectName(QStringLiteral("File1"));
    const auto item = [this](const char* name, const QString& text, void (TForm1::*handler)()) {
        QAction* a = filemenu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item("N67", QStringLiteral("создать новый проект (ctrl+n)"), &TForm1::N67Click);
    item("N47", QStringLiteral("загрузить проект (ctrl+o)"), &TForm1::N47Click);
    item("N35", QStringLiteral("сохранить проект (ctrl+s)"), &TForm1::N35Click);
    item("Harvella1",
         QStringLiteral("Загрузить проект от старой версии программы (созданный до Harvella II)"),
         &TForm1::Harvella1Click);
    N39 = item("N39", QStringLiteral("закрыть проект"), &TForm1::N39Click);
    N39->setVisible(false);

    // The keyboard commands; the menu items only name their keys.
    const auto key = [this](const char* name, const QKeySequence& keys, void (TForm1::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
    };
    key("Action10", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::Action10Execute);
    key("Action8", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Action8Execute);
    key("ActionOpen", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::N47Click);

    session_.setmainwindowservices(this);
}

TForm1::~TForm1()
{
    session_.setmainwindowservices(nullptr);
}

project::SettingsStore& TForm1::store()
{
    return session_.store();
}

QString TForm1::current_project_path() const
{
    return session_.store().text(u"current_project_path");
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The last state of work, kept in the program folder. Before the first close there is
    // none yet, and the defaults stay as they are.
    if (!QFileInfo::exists(autoproject)) return;
    session_.loadproject(autoproject);
    showitemcount();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The last state of work, for the next start. A failed write has shown the writer's
    // message; the close goes on.
    session_.engine().stop();
    project::saveproj(store(), autoproject, session_.messages());
    QMainWindow::closeEvent(event);
}

void TForm1::showitemcount()
{
    setstatuspanel0(QStringLiteral(" элементов к обработке ") +
                    QString::number(store().list(u"TForm1.ListBox1")->count()));
}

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
        last_project_folder_ = folderof(p);
        // A file that did not load leaves the window on the project it showed, so that the
        // next Ctrl+S cannot write these settings over the file the user tried to open.
        if (!(session_.*load)(p)) return;
        store().settext(u"link_list_undo_text", QString());
        showitemcount();
        setmaincaption(project::projectcaption(p));
        store().settext(u"current_project_path", p);
    } catch (const std::exception&) {
        session_.messages().showmessage(QStringLiteral("не удалось загрузить файл"));
    }
}

QString TForm1::proposedprojectname() const
{
    const QModelIndex current = ListBox1->currentIndex();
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
    last_project_folder_ = folderof(p);
    // The writer has shown its message; the window stays on the project it named.
    if (!project::saveproj(store(), p, session_.messages())) return;
    setmaincaption(project::projectcaption(p));
    store().settext(u"current_project_path", p);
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

void TForm1::stopzaplanirovanniyparsing()
{
    // Scheduled parsing arrives with the scheduler; until then there is nothing to switch off.
}

void TForm1::setmaincaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TForm1::setstatuspanel0(const QString& text)
{
    statuspanel0_->setText(text);
}

void TForm1::focuslinklist()
{
    ListBox1->setFocus();
}

void TForm1::setlinklistenabled(bool enabled)
{
    ListBox1->setEnabled(enabled);
}

void TForm1::processevents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::resizetabs()
{
    // The settings panels come with the main tabs; until then nothing depends on the page.
}

void TForm1::clearsavedialogname()
{
    savedialogname_.clear();
}

} // namespace hv::app
