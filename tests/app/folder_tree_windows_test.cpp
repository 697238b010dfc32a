// Every window with a folder tree, opened as a user opens it: the tree reaches the file system's
// root, the program folder and the home folder, a private tree of folders below the program
// folder and a hidden folder in it, with the keys and with the mouse; it keeps the user's place
// when folders beside the chosen one, or the chosen one itself, leave the disk; a double click
// opens the folder it is on; and the window opens again at the folder chosen last. Every step
// happens in folders only the test writes to, and checks the tree's folder, its highlighted row
// and the window's folder together.

#include "app/every_window.h"
#include "main_window_fixture.h"
#include "support/double_click.h"
#include "support/right_click.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/folder_tree.h"
#include "workbench/add_files_window.h"
#include "workbench/picture_folder_window.h"
#include "workbench/workbench_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>

#include <functional>
#include <ostream>
#include <string>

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

QString picturesfolder(QWidget*, FolderTree&, app::TForm1& form)
{
    return form.workbenchwindow().last_folder_addimages;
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
    {"TForm71", "stw"},
    {"TForm18", "ShellTreeView1", nullptr, nullptr, addfilesfolder},
    {"TForm17", "stwx"},
    {"TForm22", "ShellTreeView1", nullptr, nullptr, picturesfolder, picturesopening},
    {"TForm30", "ShellTreeView1"},
    {"TForm31", "STW1", nullptr, nullptr, sitefolder},
    {"TForm47", "ShellTreeView1", nullptr, "Button2", downloadfolder}, // "..." beside the folder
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
            showpage(tree);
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
    // The page of a tab control that holds the tree becomes the current one.
    static void showpage(QWidget* w)
    {
        for (; w && !w->isWindow(); w = w->parentWidget()) {
            auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
            if (!stack) continue;
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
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

    // The window has done what the last step set off (a listing, a search) and takes input:
    // a window disables its tree while it lists a folder.
    static void settle(FolderTree& tree)
    {
        QApplication::processEvents();
        ASSERT_TRUE(waituntil([&] { return tree.isEnabled(); }));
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
    static bool watching(FolderTree& tree)
    {
        return !tree.filesystem()->testOption(QFileSystemModel::DontWatchForChanges);
    }
    static QString highlighted(FolderTree& tree)
    {
        const QModelIndexList rows = tree.selectionModel()->selectedIndexes();
        return rows.size() == 1 ? tree.folderpath(rows[0]) : QString();
    }

    // The user chose `path`: the tree's folder, its current and highlighted row, what the window
    // was told and what it holds agree.
    void chosen(const TreeCase& c, FolderTree& tree, const QSignalSpy& told, const QString& path)
    {
        settle(tree);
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

    // A click on the row of a folder, where the user sees it. The row is looked up once the
    // window has done its work: a model index kept over events may stand for another row.
    static void click(FolderTree& tree, const QString& path)
    {
        settle(tree);
        const QModelIndex row = tree.folderindex(path);
        ASSERT_TRUE(row.isValid()) << path.toStdString();
        tree.scrollTo(row);
        const QPoint at = tree.visualRect(row).center();
        ASSERT_TRUE(tree.viewport()->rect().contains(at));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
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
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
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
    // An item of the tree's menu, from a right click on the current folder.
    static void menuitem(FolderTree& tree, QAction* item)
    {
        settle(tree);
        tree.scrollTo(tree.currentIndex());
        test::rightclick(tree, tree.currentIndex());
        QMenu* menu = tree.foldermenu();
        ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
        // For a look at the windows and the menu: with HV_SCREENSHOTS set they are saved there.
        const QString shots = qEnvironmentVariable("HV_SCREENSHOTS");
        if (!shots.isEmpty() && item == tree.programaction()) {
            const QString name = shots + u'/' + tree.window()->objectName();
            tree.window()->grab().save(name + QStringLiteral("-tree.png"));
            menu->grab().save(name + QStringLiteral("-menu.png"));
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        EXPECT_TRUE(waituntil([&] { return !menu->isVisible(); }));
        settle(tree);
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
    ASSERT_TRUE(QDir(walk()).rmdir(QStringLiteral("foldcccc")));
    if (watching(*tree))
        waitshown(*tree, walk(), {QStringLiteral("foldaaaa"), QStringLiteral("foldbbbb")});
    type(*tree, QStringLiteral("d"), false);
    chosen(c, *tree, told, a);

    // The chosen folder itself leaves the disk: no other folder stands as the chosen one
    // unless the window was told of it.
    ASSERT_TRUE(QDir(walk()).rmdir(QStringLiteral("foldaaaa")));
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
        menuitem(*tree, tree->openaction());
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
    menuitem(*tree, tree->hiddenaction());
    EXPECT_FALSE(tree->showshidden());
    menuitem(*tree, tree->programaction());
    chosen(c, *tree, told, program());
    menuitem(*tree, tree->homeaction());
    chosen(c, *tree, told, homefolder);
    click(*tree, root);
    chosen(c, *tree, told, root);
    menuitem(*tree, tree->programaction());
    chosen(c, *tree, told, program());
    clickdown(c, *tree, told, QStringLiteral("walk"));
    clickdown(c, *tree, told, QStringLiteral("foldbbbb"));
    EXPECT_FALSE(child(*tree, tree->currentIndex(), QStringLiteral(".secret")).isValid());
    menuitem(*tree, tree->hiddenaction());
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
// first click (the add-files window lists the folder and makes it current again).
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
        const QPoint at = tree->visualRect(row).center();
        ASSERT_GT(at.y(), tree->viewport()->height() * 2 / 3) << "f10 lies low in the tree";
        test::doubleclick(tree->viewport(), at);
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
        // folder disables its tree meanwhile).
        const auto press = [&](Qt::Key k, Qt::KeyboardModifiers m) {
            ASSERT_TRUE(waituntil([&] { return tree->isEnabled(); }));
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

} // namespace
