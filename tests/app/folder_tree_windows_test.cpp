// Every window with a folder tree, opened as a user opens it: the tree reaches the file system's
// root, the program folder and the home folder, a private tree of folders below the program
// folder and a hidden folder in it, with the keys and with the mouse; it keeps the user's place
// when folders beside the chosen one, or the chosen one itself, leave the disk; a double click
// opens the folder it is on; and the window opens again at the folder chosen last. Every step
// happens in folders only the test writes to, and checks the tree's folder, its highlighted row
// and the window's folder together.

#include "app/every_window.h"
#include "app/link_input_windows.h"
#include "documents/workbench_project.h"
#include "export/site_generator.h"
#include "main_window_fixture.h"
#include "project/settings_keys.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/double_click.h"
#include "support/right_click.h"
#include "support/start_hold.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/folder_model.h"
#include "widgets/folder_tree.h"
#include "widgets/thumbnail_list.h"
#include "workbench/add_files_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

using namespace hv;
using hv::test::waituntil;
using widgets::FolderTree;

namespace {

QString clean(const QString& path)
{
    return QDir::cleanPath(path);
}

// The folder a window holds as chosen, where it keeps or shows it apart from the tree.
using HeldFolder = QString (*)(QWidget* window, FolderTree& tree, app::TForm1& form);

QString treefolder(QWidget*, FolderTree& tree, app::TForm1&)
{
    return tree.currentpath();
}

// The add-files window lists the folder and remembers it as the last one.
QString addfilesfolder(QWidget* window, FolderTree&, app::TForm1& form)
{
    auto* w = qobject_cast<workbench::TForm18*>(window);
    if (!w || w->listing()) return QStringLiteral("(listing)");
    const QString listed = w->files().folder();
    const QString last = form.workbenchwindow().last_folder_addfiles;
    return listed == last ? listed : listed + QStringLiteral(" | last: ") + last;
}

// The picture window lists the folder's pictures and remembers it as the last one.
QString picturesfolder(QWidget* window, FolderTree&, app::TForm1& form)
{
    auto* w = qobject_cast<workbench::TForm22*>(window);
    if (!w || w->working()) return QStringLiteral("(searching)");
    const QString listed = w->searchedfolder();
    const QString last = form.workbenchwindow().last_folder_addimages;
    return listed == last ? listed : listed + QStringLiteral(" | last: ") + last;
}

// The disk files window lists the folder's files by their paths (the tree's folder stands for
// a folder without files).
QString diskfilesfolder(QWidget* window, FolderTree& tree, app::TForm1&)
{
    auto* w = qobject_cast<app::TForm71*>(window);
    if (!w || w->listing()) return QStringLiteral("(listing)");
    const QAbstractItemModel* files =
        window->findChild<QAbstractItemView*>(QStringLiteral("ListBox1"))->model();
    if (files->rowCount() == 0) return tree.currentpath();
    return QFileInfo(files->index(0, 0).data().toString()).path();
}

QString sitefolder(QWidget* window, FolderTree&, app::TForm1&)
{
    const QString prefix = QStringLiteral("путь сохранения: ");
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label7"));
    const QString text = label ? label->text() : QString();
    return text.startsWith(prefix) ? text.mid(prefix.size()) : QStringLiteral("(label) ") + text;
}

QString downloadfolder(QWidget* window, FolderTree&, app::TForm1&)
{
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    return edit ? edit->text() : QString();
}

struct TreeCase {
    const char* window;
    const char* tree;
    // The window remembers the folder when it is left this way (by default: closed).
    const char* leaveby = nullptr;
    // The tree is shown by this button of the window.
    const char* showby = nullptr;
    HeldFolder held = treefolder;
    // The window is still at what its opening set off (and may make a folder current then).
    bool (*opening)(QWidget* window) = nullptr;
};

// The picture window goes to its remembered folder a moment after it opens.
bool picturesopening(QWidget* window)
{
    auto* w = qobject_cast<workbench::TForm22*>(window);
    return w && w->Timer2.isActive();
}

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.window;
}

const TreeCase treecases[] = {
    {"TForm10", "ShellTreeView1", "Button1"}, // "ok" takes the folder
    {"TForm71", "stw", nullptr, nullptr, diskfilesfolder},
    {"TForm18", "ShellTreeView1", nullptr, nullptr, addfilesfolder},
    {"TForm17", "stwx"},
    {"TForm22", "ShellTreeView1", nullptr, nullptr, picturesfolder, picturesopening},
    {"TForm30", "ShellTreeView1"},
    {"TForm31", "STW1", nullptr, nullptr, sitefolder},
    {"TForm47", "ShellTreeView1", nullptr, "Button2", downloadfolder}, // "..." beside the folder
};

// Folders that come and go all the time in the given folders (at every level of the way to the
// user's folders), from a thread of their own, while a test clicks: named to sort above the
// rows it clicks, so that each one moves them.
class Churn {
public:
    explicit Churn(QStringList folders) : folders_(std::move(folders)), worker_([this] { run(); })
    {
    }
    ~Churn()
    {
        stop_ = true;
        worker_.join();
        for (const QString& folder : folders_)
            for (int k = 0; k < 3; ++k) QDir(folder).rmdir(name(k));
    }
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;

private:
    // Unique to this process: other programs' folders churn beside them in /tmp.
    static QString name(int k)
    {
        return QStringLiteral("aa-churn-%1-%2").arg(QCoreApplication::applicationPid()).arg(k);
    }
    void run()
    {
        for (int n = 0; !stop_; ++n) {
            for (const QString& folder : folders_) {
                const QString path = folder + u'/' + name(n % 3);
                if (!QDir().mkdir(path)) QDir().rmdir(path);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    const QStringList folders_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

class FolderTreeWindows : public test::MainWindowFixture {
protected:
    QWidget nopreview;
    int interval = QApplication::keyboardInputInterval();

    void TearDown() override
    {
        QApplication::setKeyboardInputInterval(interval);
        test::MainWindowFixture::TearDown();
    }

    // The program folder lies outside the home folder (a temporary folder only this test's
    // program writes to); the folders the test walks lie below it.
    QString program() const { return clean(home.path()); }
    // Every level of the way to the folders the test clicks, and into them.
    QStringList churnfolders() const
    {
        return {QFileInfo(program()).path(),
                program(),
                walk(),
                walk(QStringLiteral("foldaaaa")),
                walk(QStringLiteral("foldbbbb")),
                walk(QStringLiteral("foldcccc"))};
    }
    QString walk(const QString& below = {}) const
    {
        return clean(program() + QStringLiteral("/walk/") + below);
    }
    // Letters only: "-" and "+" typed into a tree close and open the current folder.
    void makewalk() const
    {
        ASSERT_FALSE(program().startsWith(clean(QDir::homePath()) + u'/'))
            << "the program folder lies in the home folder";
        ASSERT_TRUE(QDir(walk()).removeRecursively());
        for (const char* folder : {"foldaaaa", "foldbbbb/.secret/inner", "foldcccc"})
            ASSERT_TRUE(QDir().mkpath(walk(QString::fromLatin1(folder))));
        // A file in each, for the windows that list a folder's files.
        for (const char* folder : {"foldaaaa", "foldbbbb", "foldcccc"}) {
            QFile note(walk(QString::fromLatin1(folder)) + QStringLiteral("/note.txt"));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        }
    }

    // Opens the window through its opener and hands back its tree, shown.
    FolderTree* open(const TreeCase& c)
    {
        for (const test::WindowCase& w : test::everywindow(*form, [] {})) {
            if (QByteArray(w.window) != c.window) continue;
            w.open();
            QApplication::processEvents();
            QWidget* window = test::findwindow(c.window, *form, nopreview);
            if (!window || !window->isVisible()) {
                ADD_FAILURE() << c.window << " did not open";
                return nullptr;
            }
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            auto* tree = window->findChild<FolderTree*>(QString::fromLatin1(c.tree));
            if (!tree) {
                ADD_FAILURE() << c.tree << " not found";
                return nullptr;
            }
            test::showpage(tree);
            if (c.showby && !tree->isVisible())
                window->findChild<QAbstractButton*>(QString::fromLatin1(c.showby))->click();
            EXPECT_TRUE(waituntil([&] { return tree->isVisible(); })) << "tree not shown";
            if (c.opening) {
                EXPECT_TRUE(waituntil([&] { return !c.opening(window); }));
            }
            return tree;
        }
        ADD_FAILURE() << c.window << " has no opener";
        return nullptr;
    }
    void leave(const TreeCase& c, FolderTree* tree)
    {
        QWidget* window = tree->window();
        if (c.leaveby) {
            window->findChild<QAbstractButton*>(QString::fromLatin1(c.leaveby))->click();
            QApplication::processEvents();
        }
        // A window listing a folder closes once the listing has ended.
        EXPECT_TRUE(waituntil([&] {
            if (window->isVisible()) window->close();
            return !window->isVisible();
        }));
    }

    // The window is at work on what the last step set off (a listing, a search, an add, the
    // tree reading a folder), or has its tree off.
    static bool busy(FolderTree& tree)
    {
        if (tree.filesystem()->readspending() > 0) return true;
        QWidget* window = tree.window();
        if (auto* w = qobject_cast<workbench::TForm18*>(window))
            if (w->listing() || w->adding()) return true;
        if (auto* w = qobject_cast<workbench::TForm22*>(window))
            if (w->working()) return true;
        return !tree.isEnabled();
    }
    // The window has done what the last step set off and takes input.
    static void settle(FolderTree& tree)
    {
        QApplication::processEvents();
        ASSERT_TRUE(waituntil([&] { return !busy(tree); }));
    }
    static void focus(FolderTree& tree)
    {
        settle(tree);
        // A menu that was open may have left the window inactive.
        if (!tree.window()->isActiveWindow()) {
            tree.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(tree.window()));
        }
        tree.setFocus();
        ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }));
    }
    static void key(FolderTree& tree, Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        focus(tree);
        QTest::keyClick(&tree, k, m);
        settle(tree);
    }
    // Letters typed one by one, the window's work done between two; `fresh`: the first starts
    // a new search, as after a pause, and the others add to it however long the window takes.
    static void type(FolderTree& tree, const QString& letters, bool fresh)
    {
        for (qsizetype k = 0; k < letters.size(); ++k) {
            focus(tree);
            const bool restart = fresh && k == 0;
            QApplication::setKeyboardInputInterval(restart ? 0 : 600000);
            if (restart) QTest::qSleep(2);
            QTest::keyClicks(&tree, letters.mid(k, 1));
            settle(tree);
        }
    }

    // The row of `name` below the row `parent` (invalid until read).
    static QModelIndex child(FolderTree& tree, const QModelIndex& parent, const QString& name)
    {
        QAbstractItemModel* model = tree.model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex i = model->index(row, 0, parent);
            if (i.data().toString() == name) return i;
        }
        return {};
    }
    // The names of the rows below `parent` that the tree shows, in its order.
    static QStringList shownrows(FolderTree& tree, const QModelIndex& parent)
    {
        QStringList names;
        if (!tree.isExpanded(parent)) return names;
        QAbstractItemModel* model = tree.model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex i = model->index(row, 0, parent);
            if (tree.visualRect(i).isValid()) names << i.data().toString();
        }
        return names;
    }
    static void waitshown(FolderTree& tree, const QString& parent, const QStringList& names)
    {
        EXPECT_TRUE(waituntil([&] { return shownrows(tree, tree.folderindex(parent)) == names; }))
            << parent.toStdString() << ": "
            << shownrows(tree, tree.folderindex(parent)).join(u' ').toStdString();
    }
    // The tree reads changes on the disk by itself (one window's tree shows the folders as read).
    static bool watching(FolderTree& tree) { return tree.filesystem()->followsdisk(); }
    static QString highlighted(FolderTree& tree)
    {
        const QModelIndexList rows = tree.selectionModel()->selectedIndexes();
        return rows.size() == 1 ? tree.folderpath(rows[0]) : QString();
    }

    // The user chose `path`: the tree's folder, its current and highlighted row, what the window
    // was told and what it holds agree (once the model has read what the disk did meanwhile).
    void chosen(const TreeCase& c, FolderTree& tree, const QSignalSpy& told, const QString& path)
    {
        settle(tree);
        waituntil([&] {
            return tree.currentpath() == path && tree.folderpath(tree.currentIndex()) == path &&
                   highlighted(tree) == path;
        });
        EXPECT_EQ(tree.currentpath(), path);
        EXPECT_EQ(tree.folderpath(tree.currentIndex()), path);
        EXPECT_EQ(highlighted(tree), path);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last()[0].toString(), path) << "the window was told";
        waituntil([&] { return c.held(tree.window(), tree, *form) == path; });
        EXPECT_EQ(c.held(tree.window(), tree, *form), path) << "the window's folder";
    }

    // From the current folder down into its subfolder `name` with the keys: the right arrow
    // opens the folder (when it is not open), the name typed goes to the subfolder.
    void keydown(const TreeCase& c, FolderTree& tree, const QSignalSpy& told, const QString& name)
    {
        const QString parent = tree.currentpath();
        if (!tree.isExpanded(tree.currentIndex())) key(tree, Qt::Key_Right);
        ASSERT_TRUE(waituntil([&] {
            return tree.visualRect(child(tree, tree.currentIndex(), name)).isValid();
        })) << name.toStdString()
            << " below " << parent.toStdString();
        type(tree, name, true);
        chosen(c, tree, told, clean(parent + u'/' + name));
    }

    // The centre of the row of a folder, brought into view. The row is looked up once the
    // window has done its work: a model index kept over events may stand for another row.
    static void rowat(FolderTree& tree, const QString& path, QPoint* at)
    {
        settle(tree);
        const QModelIndex row = tree.folderindex(path);
        ASSERT_TRUE(row.isValid()) << path.toStdString();
        tree.scrollTo(row);
        *at = test::rowtextat(tree, row);
        ASSERT_TRUE(tree.viewport()->rect().contains(*at)) << path.toStdString();
        ASSERT_TRUE(tree.isVisible());
        const QPoint inwindow = tree.viewport()->mapTo(tree.window(), *at);
        ASSERT_EQ(tree.window()->childAt(inwindow), tree.viewport())
            << "the tree is not where the pointer is";
    }
    // A click of `button` on the row of a folder, where the user sees it.
    static void click(FolderTree& tree, const QString& path,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(rowat(tree, path, &at));
        test::systemclick(tree.viewport(), button, at);
        settle(tree);
    }
    // A click on the arrow before a closed folder opens it, and chooses nothing.
    static void openbyarrow(FolderTree& tree, const QString& path)
    {
        settle(tree);
        const QModelIndex row = tree.folderindex(path);
        ASSERT_TRUE(row.isValid()) << path.toStdString();
        tree.scrollTo(row);
        const QRect rect = tree.visualRect(row);
        const QPoint at(rect.left() - tree.indentation() / 2, rect.center().y());
        ASSERT_TRUE(tree.viewport()->rect().contains(at));
        test::systemclick(tree.viewport(), Qt::LeftButton, at);
        EXPECT_TRUE(waituntil([&] { return tree.isExpanded(tree.folderindex(path)); }));
    }
    // From the current folder down into its subfolder `name` with the mouse.
    void clickdown(const TreeCase& c, FolderTree& tree, const QSignalSpy& told, const QString& name)
    {
        const QString parent = tree.currentpath();
        const QString path = clean(parent + u'/' + name);
        if (!tree.isExpanded(tree.folderindex(parent))) openbyarrow(tree, parent);
        ASSERT_TRUE(waituntil([&] { return tree.visualRect(tree.folderindex(path)).isValid(); }))
            << path.toStdString();
        click(tree, path);
        chosen(c, tree, told, path);
    }
    // For a look at the windows: with HV_SCREENSHOTS set, `widget` is saved there under the
    // name of its window (`of`, by default its own) and `what`.
    static void shot(QWidget* widget, const QString& what, QWidget* of = nullptr)
    {
        const QString shots = qEnvironmentVariable("HV_SCREENSHOTS");
        if (shots.isEmpty()) return;
        const QString name = (of ? of : widget->window())->objectName();
        widget->grab().save(shots + u'/' + name + u'-' + what + QStringLiteral(".png"));
    }
    // On the offscreen test platform a menu takes its window's activation, and no window is
    // active once it closes (on a desktop the menu leaves the window active): the window is made
    // active again, and a tree that drops down from its button and closes when its window is
    // left, as the focus left it, is dropped down again.
    static void backfrommenu(const TreeCase& c, FolderTree& tree)
    {
        QWidget* window = tree.window();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        if (c.showby && !tree.isVisible()) {
            window->findChild<QAbstractButton*>(QString::fromLatin1(c.showby))->click();
            ASSERT_TRUE(waituntil([&] { return tree.isVisible(); }));
        }
    }
    // Down to `path` by clicks alone, from where the tree opened: the arrow of each folder
    // above it that is closed, then the folder itself.
    void clickto(const TreeCase& c, FolderTree& tree, const QSignalSpy& told, const QString& path)
    {
        QStringList above;
        for (QString f = QFileInfo(path).path();; f = QFileInfo(f).path()) {
            above.prepend(f);
            if (QFileInfo(f).isRoot()) break;
        }
        for (const QString& f : above) {
            ASSERT_TRUE(waituntil([&] { return tree.visualRect(tree.folderindex(f)).isValid(); }))
                << f.toStdString();
            if (!tree.isExpanded(tree.folderindex(f))) openbyarrow(tree, f);
        }
        ASSERT_TRUE(waituntil([&] { return tree.visualRect(tree.folderindex(path)).isValid(); }))
            << path.toStdString();
        click(tree, path);
        chosen(c, tree, told, path);
    }
    // An item of the tree's menu, from a right click on the current folder.
    static void menuitem(const TreeCase& c, FolderTree& tree, QAction* item)
    {
        settle(tree);
        tree.scrollTo(tree.currentIndex());
        test::systemclick(tree.viewport(), Qt::RightButton,
                          test::rowtextat(tree, tree.currentIndex()));
        QMenu* menu = tree.foldermenu();
        ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
        if (item == tree.programaction()) {
            shot(tree.window(), QStringLiteral("tree"));
            shot(menu, QStringLiteral("menu"), tree.window());
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_TRUE(waituntil([&] { return !menu->isVisible(); }));
        settle(tree);
        backfrommenu(c, tree);
    }
};

// The long walk is a test of its own for each window, so that ctest spreads them.
class FolderTreeWalk : public FolderTreeWindows, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(FolderTreeWalk, ReachesEveryFolderByKeysAndMouseAndOpensAtTheLastOne)
{
    const QString a = walk(QStringLiteral("foldaaaa"));
    const QString b = walk(QStringLiteral("foldbbbb"));
    const QString secret = walk(QStringLiteral("foldbbbb/.secret"));
    const QString root = QDir::rootPath();
    const QString homefolder = clean(QDir::homePath());
    const TreeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(makewalk());
    FolderTree* tree = open(c);
    if (!tree) return;
    QSignalSpy told(tree, &FolderTree::folderchosen);
    // Nothing chosen yet: the tree opens at the home folder.
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), homefolder);
    EXPECT_EQ(tree->programfolder(), program());

    // The keys: the places and the root, then down the private tree.
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    key(*tree, Qt::Key_Home, Qt::AltModifier);
    chosen(c, *tree, told, homefolder);
    key(*tree, Qt::Key_Home);
    chosen(c, *tree, told, root);
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    keydown(c, *tree, told, QStringLiteral("walk"));
    key(*tree, Qt::Key_Right);
    waitshown(*tree, walk(),
              {QStringLiteral("foldaaaa"), QStringLiteral("foldbbbb"), QStringLiteral("foldcccc")});
    type(*tree, QStringLiteral("fol"), true);
    chosen(c, *tree, told, a);

    // A folder beside the chosen one leaves the disk between two keys: the user's place and
    // the search typed stay.
    ASSERT_TRUE(QDir(walk(QStringLiteral("foldcccc"))).removeRecursively());
    if (watching(*tree))
        waitshown(*tree, walk(), {QStringLiteral("foldaaaa"), QStringLiteral("foldbbbb")});
    type(*tree, QStringLiteral("d"), false);
    chosen(c, *tree, told, a);

    // The chosen folder itself leaves the disk: no other folder stands as the chosen one
    // unless the window was told of it.
    ASSERT_TRUE(QDir(a).removeRecursively());
    if (watching(*tree)) {
        waitshown(*tree, walk(), {QStringLiteral("foldbbbb")});
        settle(*tree);
        if (!highlighted(*tree).isEmpty()) {
            EXPECT_EQ(tree->currentpath(), highlighted(*tree));
            EXPECT_EQ(told.last()[0].toString(), highlighted(*tree));
            EXPECT_EQ(c.held(tree->window(), *tree, *form), highlighted(*tree));
        } else {
            EXPECT_EQ(tree->currentpath(), QString());
        }
    }
    // The rest of the name chooses the folder it names, and the menu opens that one.
    type(*tree, QStringLiteral("bbbb"), false);
    chosen(c, *tree, told, b);
    if (tree->openaction()) {
        fake->clear();
        menuitem(c, *tree, tree->openaction());
        EXPECT_EQ(fake->texts(QStringLiteral("shellopen")), QStringList{b});
        chosen(c, *tree, told, b);
    }

    // A hidden folder: Ctrl+H shows it.
    ASSERT_FALSE(tree->showshidden());
    key(*tree, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(tree->showshidden());
    keydown(c, *tree, told, QStringLiteral(".secret"));
    leave(c, tree);

    // Opened again, at the folder chosen last.
    ASSERT_EQ(open(c), tree);
    EXPECT_EQ(tree->currentpath(), secret);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), secret);

    // The mouse: the menu's places and switch, the root, then clicks down the private tree.
    menuitem(c, *tree, tree->hiddenaction());
    EXPECT_FALSE(tree->showshidden());
    menuitem(c, *tree, tree->programaction());
    chosen(c, *tree, told, program());
    menuitem(c, *tree, tree->homeaction());
    chosen(c, *tree, told, homefolder);
    click(*tree, root);
    chosen(c, *tree, told, root);
    menuitem(c, *tree, tree->programaction());
    chosen(c, *tree, told, program());
    clickdown(c, *tree, told, QStringLiteral("walk"));
    clickdown(c, *tree, told, QStringLiteral("foldbbbb"));
    EXPECT_FALSE(child(*tree, tree->currentIndex(), QStringLiteral(".secret")).isValid());
    menuitem(c, *tree, tree->hiddenaction());
    EXPECT_TRUE(tree->showshidden());
    clickdown(c, *tree, told, QStringLiteral(".secret"));
    clickdown(c, *tree, told, QStringLiteral("inner"));
    leave(c, tree);
    ASSERT_EQ(open(c), tree);
    EXPECT_EQ(tree->currentpath(), secret + QStringLiteral("/inner"));
    leave(c, tree);
}

INSTANTIATE_TEST_SUITE_P(EveryTree, FolderTreeWalk, ::testing::ValuesIn(treecases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.window);
                         });

// A real double click (press, release, a pause, the second press, release) on a folder low in
// the tree, far from its middle, opens and chooses that folder, however the window answers the
// first click (the add-files window lists the folder and makes it current again), and while
// folders come and go above it between the two clicks: the row stays under the pointer.
TEST_F(FolderTreeWindows, EveryTreeOpensAndChoosesTheFolderARealDoubleClickIsOn)
{
    QStringList names;
    for (int i = 0; i < 60; ++i) names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString many = clean(program() + QStringLiteral("/many"));
    for (const QString& name : names) ASSERT_TRUE(QDir().mkpath(many + u'/' + name));
    const QString f10 = many + QStringLiteral("/f10");
    for (const TreeCase& c : treecases) {
        SCOPED_TRACE(c.window);
        FolderTree* tree = open(c);
        if (!tree) continue;
        // The rows stay still on the disk's side: folders of other programs coming and going
        // above the row would move it as well. The tree reads what it is asked to read.
        tree->setautorefresh(false);
        QWidget* window = tree->window();
        if (QByteArray(c.window) == "TForm18") window->resize(700, 600);
        QSignalSpy told(tree, &FolderTree::folderchosen);
        key(*tree, Qt::Key_End, Qt::AltModifier);
        chosen(c, *tree, told, program());
        keydown(c, *tree, told, QStringLiteral("many"));
        key(*tree, Qt::Key_Right);
        // Read after every folder above (the folders are read in turn) and sorted with them.
        waitshown(*tree, many, names);

        const QModelIndex row = tree->folderindex(f10);
        tree->scrollTo(row, QAbstractItemView::PositionAtBottom);
        const QPoint at = test::rowtextat(*tree, row);
        ASSERT_GT(at.y(), tree->viewport()->height() * 2 / 3) << "f10 lies low in the tree";
        // Between the two clicks six folders come above f10 and two go, in its own folder and
        // above it; a tree that follows the disk shows them before the second click.
        QStringList came;
        for (int i = 0; i < 6; ++i) came << QStringLiteral("e%1").arg(i);
        const auto churn = [&] {
            for (const QString& name : came) ASSERT_TRUE(QDir(many).mkdir(name));
            for (const char* name : {"f00", "f01"})
                ASSERT_TRUE(QDir(many).rmdir(QString::fromLatin1(name)));
            ASSERT_TRUE(QDir(program()).mkdir(QStringLiteral("aaaa")));
            if (!watching(*tree)) return;
            EXPECT_TRUE(waituntil([&] {
                QStringList shown = shownrows(*tree, tree->folderindex(many));
                return shown.mid(0, 8) ==
                           came + QStringList{QStringLiteral("f02"), QStringLiteral("f03")} &&
                       tree->folderindex(program() + QStringLiteral("/aaaa")).isValid();
            })) << shownrows(*tree, tree->folderindex(many)).join(u' ').toStdString();
        };
        test::doubleclick(tree->viewport(), at, churn);
        settle(*tree);
        EXPECT_EQ(tree->folderpath(tree->indexAt(at)), f10) << "the rows moved under the pointer";
        EXPECT_TRUE(tree->isExpanded(tree->folderindex(f10))) << "f10 opened";
        for (const QString& name : names) {
            if (name != u"f10") {
                EXPECT_FALSE(tree->isExpanded(tree->folderindex(many + u'/' + name)))
                    << name.toStdString() << " opened";
            }
        }
        chosen(c, *tree, told, f10);
        leave(c, tree);
        // The folders as they were, for the next window.
        for (const QString& name : came) ASSERT_TRUE(QDir(many).rmdir(name));
        for (const char* name : {"f00", "f01"})
            ASSERT_TRUE(QDir(many).mkdir(QString::fromLatin1(name)));
        ASSERT_TRUE(QDir(program()).rmdir(QStringLiteral("aaaa")));
    }
}

// The places and the hidden folders' switch from another control of the window: a window opens
// with the focus on its list or first field, and the keys are not to wait for the tree.
TEST_F(FolderTreeWindows, EveryTreesKeysWorkFromTheWindowsOtherControls)
{
    for (const TreeCase& c : treecases) {
        SCOPED_TRACE(c.window);
        // A tree that its button drops down hides as soon as the focus leaves it.
        if (c.showby) continue;
        FolderTree* tree = open(c);
        if (!tree) continue;
        QWidget* window = tree->window();
        // The first control the user reaches by Tab that is not the tree, once the window is
        // done with its opening (a search's stop button is enabled only while it runs).
        settle(*tree);
        QWidget* other = nullptr;
        for (QWidget* w = tree->nextInFocusChain(); w && w != tree; w = w->nextInFocusChain())
            if (w->window() == window && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !tree->isAncestorOf(w)) {
                other = w;
                break;
            }
        ASSERT_TRUE(other);
        SCOPED_TRACE(other->objectName().toStdString());
        // Each key from that control, once the window takes input again (a window listing a
        // folder disables its list meanwhile).
        const auto press = [&](Qt::Key k, Qt::KeyboardModifiers m) {
            settle(*tree);
            other->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waituntil([&] { return other->hasFocus(); }));
            QTest::keyClick(other, k, m);
        };
        press(Qt::Key_End, Qt::AltModifier);
        EXPECT_EQ(tree->currentpath(), program());
        press(Qt::Key_Home, Qt::AltModifier);
        EXPECT_EQ(tree->currentpath(), clean(QDir::homePath()));
        const bool hidden = tree->showshidden();
        press(Qt::Key_H, Qt::ControlModifier);
        EXPECT_NE(tree->showshidden(), hidden);
        press(Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(tree->showshidden(), hidden);
        leave(c, tree);
    }
}

// Clicks of every kind on another row than the chosen one, with folders churning at every
// level meanwhile.
class FolderTreeClicks : public FolderTreeWindows, public ::testing::WithParamInterface<TreeCase> {
protected:
    // Into the tree by Tab from the control before it, as a keyboard user comes. A tree that
    // drops down from its button closes when the focus leaves it: it keeps the focus it has.
    static void tabinto(const TreeCase& c, FolderTree& tree)
    {
        settle(tree);
        QWidget* window = tree.window();
        if (c.showby) {
            ASSERT_TRUE(tree.isVisible());
            if (!tree.hasFocus()) tree.setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }));
            return;
        }
        QWidget* before = nullptr;
        for (QWidget* w = tree.previousInFocusChain(); w && w != &tree;
             w = w->previousInFocusChain())
            if (w->window() == window && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !tree.isAncestorOf(w)) {
                before = w;
                break;
            }
        ASSERT_TRUE(before);
        before->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waituntil([&] { return before->hasFocus(); }));
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }))
            << "Tab from " << before->objectName().toStdString();
    }
};

// A right click chooses the folder it is on, as a left click does, and opens the menu there:
// the tree's highlighted row, its folder and the window's own folder (the list it shows) are
// the folder clicked, also when the menu closes without a command. A middle click chooses
// nothing and moves nothing.
TEST_P(FolderTreeClicks, ARightAndAMiddleClickOnAnotherRowLeaveTheTreeAndTheWindowAgreed)
{
    const TreeCase& c = GetParam();
    const QString a = walk(QStringLiteral("foldaaaa"));
    const QString b = walk(QStringLiteral("foldbbbb"));
    const QString cc = walk(QStringLiteral("foldcccc"));
    ASSERT_NO_FATAL_FAILURE(makewalk());
    FolderTree* tree = open(c);
    if (!tree) return;
    const Churn churn(churnfolders());
    QSignalSpy told(tree, &FolderTree::folderchosen);
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    clickdown(c, *tree, told, QStringLiteral("walk"));
    clickdown(c, *tree, told, QStringLiteral("foldaaaa"));

    click(*tree, b, Qt::RightButton);
    QMenu* menu = tree->foldermenu();
    ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
    chosen(c, *tree, told, b);
    shot(tree->window(), QStringLiteral("rightclick"));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(waituntil([&] { return !menu->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(backfrommenu(c, *tree));
    chosen(c, *tree, told, b);

    const qsizetype toldbefore = told.size();
    click(*tree, cc, Qt::MiddleButton);
    chosen(c, *tree, told, b);
    EXPECT_EQ(told.size(), toldbefore) << "a middle click told the window";

    // A right click on the folder chosen keeps it; a left click then chooses another.
    click(*tree, b, Qt::RightButton);
    ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(waituntil([&] { return !menu->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(backfrommenu(c, *tree));
    chosen(c, *tree, told, b);
    click(*tree, a);
    chosen(c, *tree, told, a);
    leave(c, tree);
}

// The chosen folder leaves the disk: nothing stays highlighted (in a tree that does not follow
// the disk too), nothing is current, and neither Tab nor Enter then makes a folder current or
// chooses one the user never saw marked (a dialog does not take Enter as "ok"). The first
// arrow key highlights and chooses. The folder is reached by clicks alone, from where the
// window opened.
TEST_P(FolderTreeClicks, TheChosenFolderGoneLeavesNoneHighlightedAndTabThenEnterChoosesNone)
{
    const TreeCase& c = GetParam();
    const QString a = walk(QStringLiteral("foldaaaa"));
    ASSERT_NO_FATAL_FAILURE(makewalk());
    FolderTree* tree = open(c);
    if (!tree) return;
    const Churn churn(churnfolders());
    QSignalSpy told(tree, &FolderTree::folderchosen);
    clickto(c, *tree, told, a);
    const qsizetype toldbefore = told.size();

    // Folders churn inside it too: gone once nothing came in meanwhile.
    ASSERT_TRUE(waituntil([&] {
        QDir(a).removeRecursively();
        return !QFileInfo::exists(a);
    }));
    EXPECT_TRUE(waituntil([&] {
        return highlighted(*tree).isEmpty() && !tree->currentIndex().isValid();
    })) << highlighted(*tree).toStdString();
    EXPECT_EQ(tree->currentpath(), QString());
    shot(tree->window(), QStringLiteral("gone"));

    ASSERT_NO_FATAL_FAILURE(tabinto(c, *tree));
    EXPECT_FALSE(tree->currentIndex().isValid())
        << tree->folderpath(tree->currentIndex()).toStdString();
    QTest::keyClick(tree, Qt::Key_Return);
    settle(*tree);
    EXPECT_TRUE(tree->window()->isVisible()) << "Enter closed the window";
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(told.size(), toldbefore) << told.last()[0].toString().toStdString();
    EXPECT_EQ(tree->currentpath(), QString());
    EXPECT_EQ(highlighted(*tree), QString());
    if (QByteArray(c.window) == "TForm10") {
        EXPECT_FALSE(session->store().text(project::keys::save_folder).startsWith(program()));
    }

    key(*tree, Qt::Key_Down);
    chosen(c, *tree, told, QDir::rootPath());
    leave(c, tree);
}

INSTANTIATE_TEST_SUITE_P(EveryTree, FolderTreeClicks, ::testing::ValuesIn(treecases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.window);
                         });

// The windows whose click on a folder lists its files in the background.
class FolderTreeListing : public FolderTreeWindows,
                          public ::testing::WithParamInterface<TreeCase> {};

// A double click on a folder of 20,000 files: the first click starts the listing, and the
// second, which comes while it runs, opens the folder clicked; the window lists it. The listing
// is held as it begins until the double click is over, so the second click meets it running
// however fast the machine lists.
TEST_P(FolderTreeListing, ADoubleClickWhoseFirstClickListsALargeFolderOpensTheFolderClicked)
{
    const TreeCase& c = GetParam();
    const QString big = clean(program() + QStringLiteral("/big"));
    ASSERT_TRUE(QDir().mkpath(big + QStringLiteral("/inner")));
    for (int i = 0; i < 20000; ++i) {
        QFile file(big + QStringLiteral("/p%1.%2")
                             .arg(i, 5, 10, QLatin1Char('0'))
                             .arg(QLatin1String(i % 2 ? "jpg" : "htm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FolderTree* tree = open(c);
    if (!tree) return;
    QSignalSpy told(tree, &FolderTree::folderchosen);
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    key(*tree, Qt::Key_Right);
    ASSERT_TRUE(waituntil([&] { return tree->visualRect(tree->folderindex(big)).isValid(); }));
    QPoint at;
    ASSERT_NO_FATAL_FAILURE(rowat(*tree, big, &at));

    // The first listing begun from now on waits until it is let go (or stopped).
    test::StartHold held;
    QWidget* window = tree->window();
    if (auto* w = qobject_cast<workbench::TForm18*>(window)) w->listingstart = held.hook();
    if (auto* w = qobject_cast<workbench::TForm22*>(window)) w->searchstart = held.hook();
    if (auto* w = qobject_cast<app::TForm71*>(window)) w->listingstart = held.hook();
    // The second click comes as soon as the first has been handled and its listing has begun.
    test::doubleclick(tree->viewport(), at, [&] {
        EXPECT_TRUE(waituntil([&] { return held.entered(); })) << "the first click listed nothing";
    });
    shot(tree->window(), QStringLiteral("listing"));
    held.release();
    settle(*tree);
    EXPECT_TRUE(tree->isExpanded(tree->folderindex(big))) << "the folder clicked was not opened";
    chosen(c, *tree, told, big);
    shot(window, QStringLiteral("listed"));
    if (auto* w = qobject_cast<workbench::TForm18*>(window)) {
        EXPECT_EQ(w->files().size(), 10000);
    }
    if (auto* w = qobject_cast<workbench::TForm22*>(window)) {
        EXPECT_EQ(w->foundlist().entries()->rowCount(), 10000);
    }
    if (qobject_cast<app::TForm71*>(window)) {
        EXPECT_EQ(
            window->findChild<QAbstractItemView*>(QStringLiteral("ListBox1"))->model()->rowCount(),
            20000);
    }
    leave(c, tree);
}

std::vector<TreeCase> listingtrees()
{
    std::vector<TreeCase> cases;
    for (const TreeCase& c : treecases)
        if (QByteArray(c.window) == "TForm18" || QByteArray(c.window) == "TForm22" ||
            QByteArray(c.window) == "TForm71")
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ListingTrees, FolderTreeListing, ::testing::ValuesIn(listingtrees()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.window);
                         });

// The row's name lies in the view: its visual rect, as wide as the name, inside the viewport.
bool nameinview(FolderTree& tree, const QModelIndex& row)
{
    QRect name = tree.visualRect(row);
    if (!name.isValid()) return false;
    name.setWidth(std::min(name.width(), tree.sizeHintForIndex(row).width()));
    return tree.viewport()->rect().contains(name);
}

class FolderTreeReach : public FolderTreeWindows, public ::testing::WithParamInterface<TreeCase> {};

// A chain of twenty folders deep below the program folder, opened down to the last one with the
// keys: the last one's row lies beyond the view's width, and its name is in view. Chosen
// again by a click where its row begins to show at the view's right edge, its name comes into
// view too, and the click chose it; and again when the window opens at it.
TEST_P(FolderTreeReach, TheLastOfTwentyFoldersIsInViewChosenByTheKeysAndByAClick)
{
    const TreeCase& c = GetParam();
    // Below a few more folders, so that the rows lie beyond the widest of the trees too.
    QString last = clean(program() + QStringLiteral("/chain/ниже/ещё-ниже/глубже/ещё-глубже"));
    for (int i = 1; i <= 20; ++i)
        last += QStringLiteral("/уровень-%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QDir().mkpath(last));
    FolderTree* tree = open(c);
    if (!tree) return;
    QSignalSpy told(tree, &FolderTree::folderchosen);
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    keydown(c, *tree, told, QStringLiteral("chain"));
    // Each folder holds one: the right arrow opens it, the down arrow goes into it.
    while (tree->currentpath() != last) {
        const QString at = tree->currentpath();
        ASSERT_TRUE(last.startsWith(at + u'/')) << at.toStdString();
        key(*tree, Qt::Key_Right);
        ASSERT_TRUE(waituntil([&] {
            return tree->isExpanded(tree->currentIndex()) &&
                   tree->model()->rowCount(tree->currentIndex()) == 1;
        })) << at.toStdString();
        key(*tree, Qt::Key_Down);
        ASSERT_NE(tree->currentpath(), at);
    }
    chosen(c, *tree, told, last);
    QApplication::processEvents();
    QScrollBar* bar = tree->horizontalScrollBar();
    EXPECT_GT(tree->visualRect(tree->currentIndex()).left() + bar->value() +
                  tree->sizeHintForIndex(tree->currentIndex()).width(),
              tree->viewport()->width())
        << "the row fits the view's width";
    EXPECT_TRUE(nameinview(*tree, tree->currentIndex()));
    shot(tree->window(), QStringLiteral("deep"));

    // Back at the program folder the view shows the rows' starts again.
    key(*tree, Qt::Key_End, Qt::AltModifier);
    chosen(c, *tree, told, program());
    const QModelIndex row = tree->folderindex(last);
    EXPECT_FALSE(nameinview(*tree, row));
    // The user scrolls down to the row, and sideways until its start shows at the view's right
    // edge, and clicks it there.
    tree->QTreeView::scrollTo(row);
    bar->setSliderPosition(tree->visualRect(row).left() + bar->value() - tree->viewport()->width() +
                           40);
    ASSERT_FALSE(nameinview(*tree, row));
    const QPoint at(tree->viewport()->width() - 20, tree->visualRect(row).center().y());
    ASSERT_EQ(tree->indexAt(at), row);
    test::systemclick(tree->viewport(), Qt::LeftButton, at);
    chosen(c, *tree, told, last);
    EXPECT_TRUE(waituntil([&] { return nameinview(*tree, tree->folderindex(last)); }));
    shot(tree->window(), QStringLiteral("deepclick"));

    // Opened again, the window goes back to the folder (the one it remembers, or the one its
    // tree kept) while the tree reads its folders anew, and shows its name.
    leave(c, tree);
    ASSERT_EQ(open(c), tree);
    settle(*tree);
    EXPECT_EQ(tree->currentpath(), last);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), last);
    EXPECT_TRUE(waituntil([&] { return nameinview(*tree, tree->currentIndex()); }));
    leave(c, tree);
}

INSTANTIATE_TEST_SUITE_P(EveryTree, FolderTreeReach, ::testing::ValuesIn(treecases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.window);
                         });

// How the chosen folder goes.
enum class Gone {
    removed,
    renamed,
    // Removed, and the command pressed at once, before the tree has heard of it.
    beforethetree,
};

struct GoneCase {
    const char* window;
    const char* tree;
    // The command that adds from the folder or writes into it.
    const char* command;
};

void PrintTo(const GoneCase& c, std::ostream* os)
{
    *os << c.window;
}

const GoneCase gonecases[] = {
    {"TForm10", "ShellTreeView1", "Button1"}, // "ok"
    {"TForm71", "stw", "Button1"}, // "добавить файлы к списку парсинга"
    {"TForm18", "ShellTreeView1", "Button1"}, // "добавить в выделенную группу"
    {"TForm22", "ShellTreeView1", "Button2"}, // "добавить изображения"
    {"TForm31", "STW1", "Button1"},           // "сгенерировать"
};

// What a window shows of its folder: the files it lists (-1: it lists none) and where it says
// what became of the folder.
struct Shown {
    int files = -1;
    QString label;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << s.files << " files, \"" << s.label.toStdString() << '"';
}

Shown shownof(QWidget* window, FolderTree& tree)
{
    const auto label = [window](const char* name) {
        auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
        return l && !l->isHidden() ? l->text() : QString();
    };
    if (auto* w = qobject_cast<workbench::TForm18*>(window)) {
        auto* list = window->findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
        const int rows = list->model()->rowCount();
        return {rows == w->files().size() ? rows : -2, label("Label1")};
    }
    if (auto* w = qobject_cast<workbench::TForm22*>(window))
        return {w->foundlist().entries()->rowCount(), label("Label1")};
    if (qobject_cast<app::TForm71*>(window))
        return {
            window->findChild<QAbstractItemView*>(QStringLiteral("ListBox1"))->model()->rowCount(),
            label("Label2")};
    if (QByteArray(window->metaObject()->className()) == "hv::exporting::TForm31")
        return {-1, label("Label7")};
    return {-1, tree.currentpath()};
}

// What the window shows once its folder is gone.
Shown goneshown(const GoneCase& c, const QString& folder)
{
    const QString note = widgets::foldergonenote;
    const QByteArray w(c.window);
    if (w == "TForm18" || w == "TForm22")
        return {0, QStringLiteral("документов к добавлению: 0 (") + note + u')'};
    if (w == "TForm71") return {0, note + QStringLiteral(": ") + folder};
    if (w == "TForm31")
        return {-1,
                QStringLiteral("путь сохранения: ") + folder + QStringLiteral(" (") + note + u')'};
    return {-1, QString()};
}

class FolderGoneWindows : public FolderTreeWindows, public ::testing::WithParamInterface<GoneCase> {
protected:
    TreeCase treecase() const
    {
        for (const TreeCase& t : treecases)
            if (QByteArray(t.window) == GetParam().window) return t;
        return {};
    }
    // What the window's command may have written: the workbench's documents, the pictures
    // added, the main link list, the content folder.
    QStringList written(QWidget* window) const
    {
        QStringList out;
        out << QString::number(session->workbenchproject().doc_count());
        if (auto* w = qobject_cast<workbench::TForm22*>(window)) out << w->workinglist();
        out << session->store().list(project::keys::link_list)->items();
        out << session->store().text(project::keys::save_folder);
        return out;
    }
};

// The folder a window lists or writes into is removed, or renamed, on the disk: at the tree's
// update the window's list is empty, its count 0 and its label says the folder is gone; the
// window's command then says its message and writes nothing. Pressed before the tree has heard
// of it, the command finds it gone all the same. "Указать директорию" has no list: its folder
// is none, and "ok" leaves the content folder as it was.
TEST_P(FolderGoneWindows, TheWindowDropsWhatItListedSaysTheFolderIsGoneAndWritesNothing)
{
    const GoneCase& g = GetParam();
    const TreeCase c = treecase();
    const QString pick = clean(program() + QStringLiteral("/pick"));
    for (const Gone how : {Gone::removed, Gone::renamed, Gone::beforethetree}) {
        SCOPED_TRACE(int(how));
        ASSERT_TRUE(QDir().mkpath(pick));
        for (const char* name : {"a.htm", "b.txt", "p.jpg"}) {
            QFile file(pick + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        FolderTree* tree = open(c);
        if (!tree) return;
        QWidget* window = tree->window();
        QSignalSpy told(tree, &FolderTree::folderchosen);
        ASSERT_TRUE(tree->choosefolder(pick));
        chosen(c, *tree, told, pick);
        if (shownof(window, *tree).files >= 0)
            ASSERT_TRUE(waituntil([&] { return shownof(window, *tree).files > 0; }));
        const QStringList before = written(window);

        // What the window shows at the update in which the tree's row of the folder goes.
        std::optional<Shown> atupdate;
        const QMetaObject::Connection watch =
            QObject::connect(tree->filesystem(), &widgets::FolderModel::updated, tree, [&] {
                if (!atupdate &&
                    !child(*tree, tree->folderindex(program()), QStringLiteral("pick")).isValid())
                    atupdate = shownof(window, *tree);
            });
        fake->clear();
        QAbstractButton* command =
            window->findChild<QAbstractButton*>(QString::fromLatin1(g.command));
        ASSERT_TRUE(command);
        const QString renamed = clean(program() + QStringLiteral("/renamed"));
        if (how == Gone::renamed) {
            ASSERT_TRUE(QDir().rename(pick, renamed));
        } else {
            ASSERT_TRUE(QDir(pick).removeRecursively());
        }
        if (how == Gone::beforethetree) {
            command->click();
        } else {
            ASSERT_TRUE(waituntil([&] { return atupdate.has_value(); }));
            EXPECT_EQ(*atupdate, goneshown(g, pick));
            command->click();
        }
        QObject::disconnect(watch);
        EXPECT_EQ(shownof(window, *tree), goneshown(g, pick));
        const QByteArray w(g.window);
        const QString nothing =
            QStringLiteral("Нечего добавлять! Выбранная директория не содержит нужных файлов.\n\r"
                           "Пожалуйста выберите директорию из списка.");
        QStringList said = fake->texts(QStringLiteral("message"));
        if (w == "TForm18" || w == "TForm22") EXPECT_EQ(said, QStringList{nothing});
        if (w == "TForm31") EXPECT_EQ(said, QStringList{exporting::sitefoldermissing});
        if (w == "TForm71")
            EXPECT_EQ(said, QStringList{QStringLiteral("Выбранной папки больше нет на диске!\n\r"
                                                       "Пожалуйста, выберите другую папку.")});
        if (w == "TForm10") EXPECT_TRUE(said.isEmpty());
        settle(*tree);
        EXPECT_EQ(written(window), before);
        // Nothing was made where the folder was, nor written where it went.
        EXPECT_FALSE(QFileInfo::exists(pick));
        if (how == Gone::renamed) {
            QStringList files = QDir(renamed).entryList(QDir::Files, QDir::Name);
            EXPECT_EQ(files, (QStringList{"a.htm", "b.txt", "p.jpg"}));
            ASSERT_TRUE(QDir(renamed).removeRecursively());
        }
        shot(window, QStringLiteral("gone"));
        if (window->isVisible()) leave(c, tree);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowsWithAFolder, FolderGoneWindows, ::testing::ValuesIn(gonecases),
                         [](const ::testing::TestParamInfo<GoneCase>& info) {
                             return std::string(info.param.window);
                         });

} // namespace
