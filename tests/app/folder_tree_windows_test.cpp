// Every window with a folder tree, opened as a user opens it: the tree reaches the file system's
// root, a folder outside the home folder, a hidden folder inside it, the program folder and the
// home folder, with the keys and with the mouse, and the window opens again at the folder
// chosen last.

#include "app/every_window.h"
#include "main_window_fixture.h"
#include "support/right_click.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/folder_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

using namespace hv;
using hv::test::waituntil;
using widgets::FolderTree;

namespace {

struct TreeCase {
    const char* window;
    const char* tree;
    // The window remembers the folder when it is left this way (by default: closed).
    const char* leaveby = nullptr;
    // The tree is shown by this button of the window.
    const char* showby = nullptr;
};

const TreeCase treecases[] = {
    {"TForm10", "ShellTreeView1", "Button1"}, // "ok" takes the folder
    {"TForm71", "stw"},
    {"TForm18", "ShellTreeView1"},
    {"TForm17", "stwx"},
    {"TForm22", "ShellTreeView1"},
    {"TForm30", "ShellTreeView1"},
    {"TForm31", "STW1"},
    {"TForm47", "ShellTreeView1", nullptr, "Button2"}, // "..." beside the save folder
};

QString clean(const QString& path)
{
    return QDir::cleanPath(path);
}

class FolderTreeWindows : public test::MainWindowFixture {
protected:
    // A folder outside the home folder, with a hidden folder inside it.
    // Letters only: "-" and "+" typed into a tree close and open the current folder.
    QTemporaryDir outside{QStringLiteral("/tmp/hvtreeXXXXXX")};
    QWidget nopreview;
    int interval = QApplication::keyboardInputInterval();

    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        ASSERT_TRUE(outside.isValid());
        ASSERT_TRUE(QDir().mkpath(outside.path() + QStringLiteral("/.secret/inner")));
        ASSERT_FALSE(clean(outside.path()).startsWith(clean(QDir::homePath()) + u'/'))
            << "the temporary folder lies in the home folder";
    }
    void TearDown() override
    {
        QApplication::setKeyboardInputInterval(interval);
        test::MainWindowFixture::TearDown();
    }

    QString secret() const { return clean(outside.path() + QStringLiteral("/.secret")); }
    QString program() const { return clean(home.path()); }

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

    // The tree's row of `name` below the row `parent`, once read (invalid until then).
    static QModelIndex child(FolderTree& tree, const QModelIndex& parent, const QString& name)
    {
        QAbstractItemModel* model = tree.model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex i = model->index(row, 0, parent);
            if (i.data().toString() == name) return i;
        }
        return {};
    }
    // The tree has the focus and takes keys (a window disables it while it lists a folder).
    static void ready(FolderTree& tree)
    {
        ASSERT_TRUE(waituntil([&] { return tree.isEnabled(); }));
        tree.setFocus();
        ASSERT_TRUE(waituntil([&] { return tree.hasFocus(); }));
    }
    static void key(FolderTree& tree, Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        ready(tree);
        QTest::keyClick(&tree, k, m);
    }
    // From the current folder down into its subfolder `name` with the keys: the right arrow
    // opens the folder (when it is not open), the name typed goes to the subfolder.
    static void keydown(FolderTree& tree, const QString& name)
    {
        const QString parent = tree.folderpath(tree.currentIndex());
        // On an open folder the arrow would go to its first subfolder.
        if (!tree.isExpanded(tree.currentIndex())) key(tree, Qt::Key_Right);
        ASSERT_TRUE(waituntil([&] { return child(tree, tree.currentIndex(), name).isValid(); }))
            << name.toStdString() << " below " << parent.toStdString();
        for (qsizetype k = 0; k < name.size(); ++k) {
            ready(tree);
            // The first key starts a new search, as after a pause; the others add to it however
            // long the window takes to list a folder between two keys.
            QApplication::setKeyboardInputInterval(k == 0 ? 0 : 600000);
            if (k == 0) QTest::qSleep(2);
            QTest::keyClicks(&tree, name.mid(k, 1));
        }
        EXPECT_EQ(tree.currentpath(), clean(parent + u'/' + name));
    }
    // A click on a row the user sees.
    static void click(FolderTree& tree, const QPersistentModelIndex& row, bool twice = false)
    {
        ASSERT_TRUE(waituntil([&] {
            tree.scrollTo(row);
            return tree.viewport()->rect().contains(tree.visualRect(row).center());
        }));
        ASSERT_TRUE(waituntil([&] { return tree.isEnabled(); }));
        const QPoint at = tree.visualRect(row).center();
        if (twice)
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    }
    // From the current folder down into its subfolder `name` with the mouse: a double click
    // opens the folder, a click chooses the subfolder.
    static void clickdown(FolderTree& tree, const QString& name)
    {
        const QPersistentModelIndex parent(tree.currentIndex());
        const QString path = clean(tree.folderpath(parent) + u'/' + name);
        // A folder the window opened by itself meanwhile would close again at a double click,
        // so the click comes only while the folder is closed.
        ASSERT_TRUE(waituntil([&] {
            if (child(tree, parent, name).isValid()) return true;
            if (!tree.isExpanded(parent)) click(tree, parent, true);
            return false;
        })) << path.toStdString();
        // Other programs' folders come and go in a folder such as /tmp while it is listed, and
        // the rows move with them: a click that met a moved row is made again.
        EXPECT_TRUE(waituntil([&] {
            const QModelIndex row = child(tree, parent, name);
            if (row.isValid() && tree.currentpath() != path)
                click(tree, QPersistentModelIndex(row));
            return tree.currentpath() == path;
        })) << path.toStdString();
    }
    // An item of the tree's menu, from a right click on the current folder.
    static void menuitem(FolderTree& tree, QAction* item)
    {
        ASSERT_TRUE(waituntil([&] { return tree.isEnabled(); }));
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
    }
};

TEST_F(FolderTreeWindows, EveryTreeReachesEveryFolderByKeysAndMouseAndOpensAtTheLastOne)
{
    const QString name = QDir(outside.path()).dirName();
    for (const TreeCase& c : treecases) {
        SCOPED_TRACE(c.window);
        FolderTree* tree = open(c);
        if (!tree) continue;
        QSignalSpy chosen(tree, &FolderTree::folderchosen);
        // Nothing chosen yet: the tree opens at the home folder.
        EXPECT_EQ(tree->folderpath(tree->currentIndex()), clean(QDir::homePath()));
        EXPECT_EQ(tree->programfolder(), program());

        // The keys: the places, the root, a folder outside the home folder, a hidden one.
        key(*tree, Qt::Key_End, Qt::AltModifier);
        EXPECT_EQ(tree->currentpath(), program());
        key(*tree, Qt::Key_Home, Qt::AltModifier);
        EXPECT_EQ(tree->currentpath(), clean(QDir::homePath()));
        key(*tree, Qt::Key_Home);
        EXPECT_EQ(tree->currentpath(), QDir::rootPath());
        keydown(*tree, QStringLiteral("tmp"));
        keydown(*tree, name);
        ASSERT_FALSE(tree->showshidden());
        key(*tree, Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(tree->showshidden());
        keydown(*tree, QStringLiteral(".secret"));
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.last()[0].toString(), secret()) << "the window was told";
        leave(c, tree);

        // Opened again, at the folder chosen last.
        ASSERT_EQ(open(c), tree);
        EXPECT_EQ(tree->currentpath(), secret());
        EXPECT_EQ(tree->folderpath(tree->currentIndex()), secret());

        // The mouse: the menu's places and switch, then clicks down from the root.
        menuitem(*tree, tree->hiddenaction());
        EXPECT_FALSE(tree->showshidden());
        menuitem(*tree, tree->programaction());
        EXPECT_EQ(tree->currentpath(), program());
        EXPECT_EQ(chosen.last()[0].toString(), program());
        menuitem(*tree, tree->homeaction());
        EXPECT_EQ(tree->currentpath(), clean(QDir::homePath()));
        click(*tree, QPersistentModelIndex(tree->model()->index(0, 0, tree->rootIndex())));
        EXPECT_EQ(tree->currentpath(), QDir::rootPath());
        clickdown(*tree, QStringLiteral("tmp"));
        clickdown(*tree, name);
        EXPECT_FALSE(child(*tree, tree->currentIndex(), QStringLiteral(".secret")).isValid());
        menuitem(*tree, tree->hiddenaction());
        EXPECT_TRUE(tree->showshidden());
        clickdown(*tree, QStringLiteral(".secret"));
        clickdown(*tree, QStringLiteral("inner"));
        EXPECT_EQ(chosen.last()[0].toString(), secret() + QStringLiteral("/inner"));
        leave(c, tree);
        ASSERT_EQ(open(c), tree);
        EXPECT_EQ(tree->currentpath(), secret() + QStringLiteral("/inner"));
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
        // The first control the user reaches by Tab that is not the tree.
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
