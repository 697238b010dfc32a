// The shared folder tree over real folders in a temporary folder: folders only, the right click
// that chooses, its menu ("обновить папку" reading one folder again, "открыть проводник"), and
// the current folder kept in view while the model reads.

#include "support/double_click.h"
#include "support/right_click.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/folder_model.h"
#include "widgets/folder_tree.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using hv::test::waituntil;
using hv::widgets::FolderTree;

class FolderTreeTest : public ::testing::Test {
protected:
    hv::test::TempDir dir;

    QString folder(const QString& name) const { return QDir::cleanPath(dir.file(name)); }

    void makefolders(const QStringList& names) const
    {
        for (const QString& name : names) ASSERT_TRUE(QDir().mkpath(dir.file(name)));
    }

    // The names the tree shows below a folder it has read, in its order.
    static QStringList shown(const FolderTree& tree, const QString& path)
    {
        auto* model = tree.filesystem();
        const QModelIndex parent = model->index(path);
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row)
            names << model->index(row, 0, parent).data().toString();
        return names;
    }

    // The tree rooted at the temporary folder, shown, its top level read.
    std::unique_ptr<FolderTree> showtree(int toplevel)
    {
        auto tree = std::make_unique<FolderTree>(QDir::cleanPath(dir.path()), nullptr);
        tree->resize(240, 160);
        tree->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})).size() == toplevel; }));
        return tree;
    }

    static void rightclick(FolderTree& tree, const QString& path)
    {
        hv::test::rightclick(tree, tree.folderindex(path));
    }
};

// The buttons of the mouse as the system delivers them: the left and the right button choose
// the folder they are on and highlight it (the right one opens the menu there too), the middle
// one chooses nothing and moves nothing.
TEST_F(FolderTreeTest, ShowsFoldersOnlyAndARightClickChoosesAndAMiddleClickDoesNothing)
{
    makefolders({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    dir.write(QStringLiteral("note.txt"), "x");
    auto tree = showtree(3);
    // Sorted by name once read.
    const QStringList folders{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})) == folders; }));
    // A file is no folder to choose.
    EXPECT_FALSE(tree->selectfolder(dir.file(QStringLiteral("note.txt"))));
    EXPECT_FALSE(tree->selectfolder(dir.file(QStringLiteral("gone"))));
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));

    QSignalSpy chosen(tree.get(), &FolderTree::folderchosen);
    const auto at = [&](const char* name) {
        return tree->visualRect(tree->folderindex(folder(QString::fromLatin1(name)))).center();
    };
    const auto highlighted = [&] {
        const QModelIndexList rows = tree->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? tree->folderpath(rows[0]) : QString();
    };
    hv::test::systemclick(tree->viewport(), Qt::LeftButton, at("a"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.last()[0].toString(), folder(QStringLiteral("a")));

    hv::test::systemclick(tree->viewport(), Qt::RightButton, at("b"));
    ASSERT_TRUE(waituntil([&] { return tree->foldermenu()->isVisible(); }));
    ASSERT_EQ(chosen.size(), 2) << "a right click is told once";
    EXPECT_EQ(chosen.last()[0].toString(), folder(QStringLiteral("b")));
    EXPECT_EQ(tree->currentpath(), folder(QStringLiteral("b")));
    EXPECT_EQ(highlighted(), folder(QStringLiteral("b")));
    // The menu holds the places, but no folder commands until a window adds them.
    EXPECT_FALSE(tree->refreshaction());
    QTest::keyClick(tree->foldermenu(), Qt::Key_Escape);
    ASSERT_TRUE(waituntil([&] { return !tree->foldermenu()->isVisible(); }));
    EXPECT_EQ(highlighted(), folder(QStringLiteral("b")));

    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::BackButton}) {
        hv::test::systemclick(tree->viewport(), button, at("c"));
        EXPECT_EQ(chosen.size(), 2);
        EXPECT_EQ(tree->currentpath(), folder(QStringLiteral("b")));
        EXPECT_EQ(tree->folderpath(tree->currentIndex()), folder(QStringLiteral("b")));
        EXPECT_EQ(highlighted(), folder(QStringLiteral("b")));
    }
}

// A screen reader hears the folders' names and nothing else: one column, no hidden size, type
// or date of the system's locale.
TEST_F(FolderTreeTest, TheAccessibilityBusHearsFolderNamesOnly)
{
    makefolders({QStringLiteral("alpha"), QStringLiteral("beta")});
    auto tree = showtree(2);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tree.get());
    ASSERT_TRUE(a && a->tableInterface());
    EXPECT_EQ(a->tableInterface()->columnCount(), 1);
    QStringList heard;
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface* child = a->child(i)) heard << child->text(QAccessible::Name);
    EXPECT_TRUE(heard.contains(QStringLiteral("alpha"))) << heard.join(u'|').toStdString();
    EXPECT_TRUE(heard.contains(QStringLiteral("beta")));
    for (const QString& text : heard) {
        EXPECT_FALSE(text.contains(QStringLiteral("Folder"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d:\\d\\d"))))
            << text.toStdString();
    }
}

// A tree on a page that was never shown (a window's other tab) is read by a screen reader's
// review too: its rows read right after rows came (Ctrl+H) and went (a folder read again after
// one of its folders left the disk), before the tree ever shows.
TEST_F(FolderTreeTest, ATreeNeverShownReadsItsFoldersRightAfterRowsCameAndWent)
{
    makefolders({QStringLiteral(".hidden"), QStringLiteral("gone"), QStringLiteral("kept")});
    FolderTree tree;
    tree.setAccessibleName(QStringLiteral("папки"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_TRUE(a && a->tableInterface());
    const auto heard = [&] {
        QStringList names; // the first child is the column's header
        for (int i = 1; i < a->childCount(); ++i)
            if (QAccessibleInterface* cell = a->child(i)) names << cell->text(QAccessible::Name);
        return names;
    };
    // The folders down to the chosen one have their rows, and its own folders are open once
    // read.
    ASSERT_TRUE(tree.selectfolder(dir.path()));
    tree.expand(tree.folderindex(folder({})));
    ASSERT_TRUE(waituntil([&] { return heard().contains(QStringLiteral("gone")); }));

    QSignalSpy came(tree.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy went(tree.model(), &QAbstractItemModel::rowsRemoved);
    tree.hiddenaction()->trigger();
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("gone")));
    tree.refreshfolder(folder({}));
    // Read again, rows came and went.
    ASSERT_TRUE(waituntil([&] {
        return tree.filesystem()->readspending() == 0 && !came.isEmpty() && !went.isEmpty();
    }));
    ASSERT_FALSE(tree.isVisible());

    const QStringList names = heard();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QDir::rootPath());
    EXPECT_TRUE(names.contains(QDir(dir.path()).dirName())) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral(".hidden")));
    EXPECT_TRUE(names.contains(QStringLiteral("kept")));
    EXPECT_FALSE(names.contains(QStringLiteral("gone")));
}

TEST_F(FolderTreeTest, TheWholeFileSystemHasItsRootAsTheOneTopFolderToChoose)
{
    FolderTree tree;
    QAbstractItemModel* model = tree.model();
    ASSERT_TRUE(waituntil([&] { return model->rowCount(tree.rootIndex()) == 1; }));
    EXPECT_EQ(tree.folderpath(model->index(0, 0, tree.rootIndex())), QDir::rootPath());
    EXPECT_TRUE(tree.selectfolder(QDir::rootPath()));
    EXPECT_EQ(tree.currentpath(), QDir::rootPath());
    EXPECT_TRUE(tree.selectfolder(dir.path()));
    EXPECT_EQ(tree.currentpath(), folder({}));
}

// Hidden folders come in with Ctrl+H and go with it again; a folder inside one that the program
// selects brings them in by itself. The places choose their folder, from the keys and the menu.
TEST_F(FolderTreeTest, HiddenFoldersOnCtrlHAndThePlacesOnTheirKeys)
{
    makefolders(
        {QStringLiteral(".secret/inner"), QStringLiteral("plain"), QStringLiteral("program")});
    auto tree = showtree(2);
    const QStringList plain{QStringLiteral("plain"), QStringLiteral("program")};
    // Sorted by name once read, which the model does after the rows are in.
    EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})) == plain; }));
    EXPECT_FALSE(tree->showshidden());
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(tree->showshidden());
    EXPECT_TRUE(tree->hiddenaction()->isChecked());
    EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})).size() == 3; }));
    QTest::keyClick(tree.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(tree->showshidden());
    EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})) == plain; }));

    ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral(".secret/inner"))));
    EXPECT_TRUE(tree->showshidden());
    EXPECT_EQ(tree->currentpath(), folder(QStringLiteral(".secret/inner")));

    // The program folder's item waits for a program folder; each place is chosen as a click is.
    EXPECT_FALSE(tree->programaction()->isEnabled());
    tree->setprogramfolder(dir.file(QStringLiteral("program/")));
    EXPECT_TRUE(tree->programaction()->isEnabled());
    QSignalSpy chosen(tree.get(), &FolderTree::folderchosen);
    QTest::keyClick(tree.get(), Qt::Key_End, Qt::AltModifier);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), folder(QStringLiteral("program")));
    EXPECT_EQ(tree->currentpath(), folder(QStringLiteral("program")));
    // The home folder lies outside this tree of one folder: nothing is chosen.
    QTest::keyClick(tree.get(), Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_EQ(tree->currentpath(), folder(QStringLiteral("program")));
    const QStringList items{tree->homeaction()->text(), tree->programaction()->text(),
                            tree->hiddenaction()->text()};
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("домашняя папка"), QStringLiteral("папка программы"),
                           QStringLiteral("показывать скрытые папки")}));
    for (QAction* a : {tree->homeaction(), tree->programaction(), tree->hiddenaction()})
        EXPECT_TRUE(tree->foldermenu()->actions().contains(a));
    // The keys are told where the mouse finds the folders, and to a screen reader.
    const QString hint =
        tree->model()
            ->data(tree->folderindex(folder(QStringLiteral("plain"))), Qt::ToolTipRole)
            .toString();
    EXPECT_TRUE(hint.startsWith(folder(QStringLiteral("plain")) + u'\n')) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("Ctrl+H"))) << hint.toStdString();
    EXPECT_TRUE(tree->accessibleDescription().contains(QStringLiteral("Ctrl+H")));
}

// A field that wants Alt+End for itself, as an editor may.
class AltEndField : public QLineEdit {
public:
    int altends = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && altend(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (altend(e)) ++altends;
        QLineEdit::keyPressEvent(e);
    }

private:
    static bool altend(const QKeyEvent* e)
    {
        return e->key() == Qt::Key_End && e->modifiers() == Qt::AltModifier;
    }
};

// The places and the hidden folders' switch answer wherever the focus is in the tree's window
// (a list beside the tree, a field), as long as the tree is shown; a control that claims one
// of the keys keeps it.
TEST_F(FolderTreeTest, TheKeysWorkFromEveryControlOfItsWindowWhileTheTreeIsShown)
{
    makefolders({QStringLiteral(".secret"), QStringLiteral("other"), QStringLiteral("program")});
    QWidget window;
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("a.htm"), QStringLiteral("b.htm")});
    auto* field = new QLineEdit(&window);
    auto* claimant = new AltEndField;
    claimant->setParent(&window);
    auto* tree = new FolderTree(QDir::cleanPath(dir.path()), &window);
    tree->setprogramfolder(folder(QStringLiteral("program")));
    auto* layout = new QHBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(field),
                       static_cast<QWidget*>(claimant), static_cast<QWidget*>(tree)})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy chosen(tree, &FolderTree::folderchosen);

    for (QWidget* from : {static_cast<QWidget*>(list), static_cast<QWidget*>(field)}) {
        SCOPED_TRACE(from->metaObject()->className());
        ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("other"))));
        chosen.clear();
        from->setFocus();
        ASSERT_TRUE(from->hasFocus());
        QTest::keyClick(from, Qt::Key_End, Qt::AltModifier);
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen[0][0].toString(), folder(QStringLiteral("program")));
        const bool hidden = tree->showshidden();
        QTest::keyClick(from, Qt::Key_H, Qt::ControlModifier);
        EXPECT_NE(tree->showshidden(), hidden);
        EXPECT_TRUE(from->hasFocus()) << "the focus stays where it was";
    }

    // The claimant keeps Alt+End.
    ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("other"))));
    chosen.clear();
    claimant->setFocus();
    QTest::keyClick(claimant, Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(claimant->altends, 1);
    EXPECT_TRUE(chosen.isEmpty());

    // A tree out of sight (a page not shown) takes no keys.
    tree->hide();
    list->setFocus();
    const bool hidden = tree->showshidden();
    QTest::keyClick(list, Qt::Key_End, Qt::AltModifier);
    QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(tree->showshidden(), hidden);
}

// The tree of the whole file system opens at the home folder, current but not chosen: the
// window's folder stays unset until the user chooses.
TEST_F(FolderTreeTest, TheWholeTreeOpensAtTheHomeFolderWithoutChoosingIt)
{
    FolderTree tree;
    tree.resize(240, 300);
    QSignalSpy chosen(&tree, &FolderTree::folderchosen);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    EXPECT_EQ(tree.folderpath(tree.currentIndex()), QDir::cleanPath(QDir::homePath()));
    EXPECT_EQ(tree.currentpath(), QString());
    EXPECT_TRUE(tree.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(chosen.isEmpty());
    // Enter chooses the folder it opened at.
    tree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tree));
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(tree.currentpath(), QDir::cleanPath(QDir::homePath()));
}

// The folder current without being chosen (where the tree opened) is the one a right click on
// it hands to the menu's "открыть проводник".
TEST_F(FolderTreeTest, TheMenuOnTheFolderTheTreeOpenedAtOpensThatFolder)
{
    FolderTree tree;
    tree.resize(240, 300);
    QStringList opened;
    tree.addfoldermenu([&](const QString& path) { opened << path; });
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    const QString homefolder = QDir::cleanPath(QDir::homePath());
    ASSERT_EQ(tree.folderpath(tree.currentIndex()), homefolder);
    ASSERT_EQ(tree.currentpath(), QString());
    tree.scrollTo(tree.currentIndex());
    hv::test::rightclick(tree, tree.currentIndex());
    EXPECT_EQ(tree.currentpath(), homefolder);
    ASSERT_TRUE(waituntil([&] { return tree.foldermenu()->isVisible(); }));
    QTest::mouseClick(tree.foldermenu(), Qt::LeftButton, {},
                      tree.foldermenu()->actionGeometry(tree.openaction()).center());
    EXPECT_EQ(opened, QStringList{homefolder});
}

TEST_F(FolderTreeTest, MenuReadsTheClickedFolderAgainAndOpensIt)
{
    makefolders({QStringLiteral("a/old"), QStringLiteral("b/kept")});
    auto tree = showtree(2);
    // Unwatched, so only the menu brings the disk's changes in.
    tree->setautorefresh(false);
    QStringList opened;
    tree->addfoldermenu([&](const QString& path) { opened << path; });
    QMenu* menu = tree->foldermenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(tree->refreshaction()->text(), QStringLiteral("обновить папку"));
    EXPECT_EQ(tree->refreshaction()->objectName(), QStringLiteral("N1"));
    EXPECT_EQ(tree->openaction()->text(), QStringLiteral("открыть проводник"));
    EXPECT_EQ(tree->openaction()->objectName(), QStringLiteral("N2"));

    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    tree->expand(tree->folderindex(a));
    tree->expand(tree->folderindex(b));
    ASSERT_TRUE(waituntil([&] {
        return shown(*tree, a) == QStringList{QStringLiteral("old")} &&
               shown(*tree, b) == QStringList{QStringLiteral("kept")};
    }));
    ASSERT_TRUE(tree->selectfolder(b));

    // The disk changes under "a": one folder made, one removed, a file added.
    ASSERT_TRUE(QDir(a).mkdir(QStringLiteral("new")));
    ASSERT_TRUE(QDir(a).rmdir(QStringLiteral("old")));
    dir.write(QStringLiteral("a/file.txt"), "x");
    ASSERT_TRUE(QDir(b).mkdir(QStringLiteral("later")));

    // The right click on "a" selects it and opens the menu there; "обновить папку" reads "a".
    rightclick(*tree, a);
    EXPECT_EQ(tree->currentpath(), a);
    ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(tree->refreshaction()).center());
    EXPECT_TRUE(waituntil([&] { return shown(*tree, a) == QStringList{QStringLiteral("new")}; }))
        << shown(*tree, a).join(u',').toStdString();
    EXPECT_EQ(tree->currentpath(), a);
    // The rest of the tree stays as it was read: "b" was not asked for.
    EXPECT_EQ(shown(*tree, b), QStringList{QStringLiteral("kept")});

    // "открыть проводник" hands over the current folder.
    rightclick(*tree, b);
    ASSERT_TRUE(waituntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(tree->openaction()).center());
    EXPECT_EQ(opened, QStringList{b});
    // The menu key opens the menu for the current folder and selects nothing else.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                          tree->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(tree.get(), &key);
    EXPECT_TRUE(waituntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(tree->currentpath(), b);
    menu->close();

    // The root folder itself, and a folder gone from the disk, which leaves its parent.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("c")));
    tree->refreshfolder(folder({}));
    EXPECT_TRUE(waituntil([&] { return shown(*tree, folder({})).size() == 3; }));
    ASSERT_TRUE(QDir(a).rmdir(QStringLiteral("new")));
    tree->refreshfolder(folder(QStringLiteral("a/new")));
    EXPECT_TRUE(waituntil([&] { return shown(*tree, a).isEmpty(); }));
}

// Folders that come on the disk above the current one push it down: it stays in view.
TEST_F(FolderTreeTest, KeepsTheCurrentFolderInViewWhileFoldersComeAboveIt)
{
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("f%1/inner").arg(i, 2, 10, QLatin1Char('0'));
    makefolders(names);
    FolderTree tree(QDir::cleanPath(dir.path()), nullptr);
    tree.resize(240, 160);
    const QString deep = folder(QStringLiteral("f55/inner"));
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(tree.selectfolder(deep));
    QStringList above;
    for (int i = 0; i < 60; ++i) above << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
    makefolders(above);
    EXPECT_TRUE(waituntil([&] {
        return shown(tree, folder({})).size() == 120 &&
               tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()));
    }));
    EXPECT_EQ(tree.currentpath(), deep);
}

// The model drops a folder's row when it looks gone and adds it again when it is back, as it
// does while a run writes into the chosen folder: the chosen folder stays the current one.
TEST_F(FolderTreeTest, TheChosenFolderStaysChosenWhenItsRowIsReadAgain)
{
    makefolders({QStringLiteral("a"), QStringLiteral("site")});
    const std::unique_ptr<FolderTree> tree = showtree(2);
    const QString site = folder(QStringLiteral("site"));
    ASSERT_TRUE(tree->selectfolder(site));
    ASSERT_TRUE(QDir().rename(site, folder(QStringLiteral("away"))));
    ASSERT_TRUE(
        waituntil([&] { return shown(*tree, folder({})).contains(QStringLiteral("away")); }));
    EXPECT_FALSE(tree->currentIndex().isValid() && tree->folderpath(tree->currentIndex()) == site);
    EXPECT_EQ(tree->currentpath(), QString()) << "a folder gone from the disk is no choice";
    ASSERT_TRUE(QDir().rename(folder(QStringLiteral("away")), site));
    ASSERT_TRUE(
        waituntil([&] { return shown(*tree, folder({})).contains(QStringLiteral("site")); }));
    EXPECT_TRUE(waituntil([&] { return tree->currentIndex().isValid(); }));
    EXPECT_EQ(tree->currentpath(), site);

    // A folder the user chooses afterwards is the one kept.
    ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("a"))));
    EXPECT_EQ(tree->currentpath(), folder(QStringLiteral("a")));
}

} // namespace

// The chosen folder removed from the disk: the tree shows no other folder as the current one
// (the view would move to a neighbour that the window knows nothing of), and the name of the
// next folder typed, or a right click and "открыть проводник", choose it and tell it.
TEST_F(FolderTreeTest, TheChosenFolderRemovedLeavesNoOtherFolderCurrentAndTheNextIsChosenByName)
{
    // The name typed is looked for below the current folder, "base".
    makefolders({QStringLiteral("base"), QStringLiteral("foldaaaa"), QStringLiteral("foldbbbb")});
    const QStringList all{QStringLiteral("base"), QStringLiteral("foldaaaa"),
                          QStringLiteral("foldbbbb")};
    const std::unique_ptr<FolderTree> tree = showtree(3);
    ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == all; }));
    QStringList opened;
    tree->addfoldermenu([&](const QString& path) { opened << path; });
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    tree->setFocus();
    ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("base"))));
    QSignalSpy chosen(tree.get(), &FolderTree::folderchosen);
    // One search however long the disk takes between the keys.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    const auto restore = qScopeGuard([&] { QApplication::setKeyboardInputInterval(interval); });

    const QString a = folder(QStringLiteral("foldaaaa"));
    const QString b = folder(QStringLiteral("foldbbbb"));
    QTest::keyClicks(tree.get(), QStringLiteral("fold"));
    ASSERT_EQ(tree->currentpath(), a);
    ASSERT_EQ(chosen.size(), 1);

    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("foldaaaa")));
    ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == QStringList{all[0], all[2]}; }));
    QApplication::processEvents();
    // Either nothing is current, or the current row is the folder chosen and the window knows.
    const QModelIndex current = tree->currentIndex();
    if (current.isValid()) {
        EXPECT_EQ(tree->currentpath(), tree->folderpath(current));
        EXPECT_EQ(chosen.last()[0].toString(), tree->folderpath(current));
    } else {
        EXPECT_EQ(tree->currentpath(), QString());
        EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(chosen.size(), 1);
    }
    // Coming back by Tab makes no folder current, and Enter then chooses none.
    tree->clearFocus();
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_FALSE(tree->currentIndex().isValid());
    QTest::keyClick(tree.get(), Qt::Key_Return);
    EXPECT_EQ(tree->currentpath(), QString());
    EXPECT_EQ(chosen.size(), 1);

    // The rest of the name: "foldbbbb" is chosen and told.
    QTest::keyClicks(tree.get(), QStringLiteral("bbbb"));
    EXPECT_EQ(tree->currentpath(), b);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), b);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last()[0].toString(), b);
    rightclick(*tree, b);
    ASSERT_TRUE(waituntil([&] { return tree->foldermenu()->isVisible(); }));
    QTest::mouseClick(tree->foldermenu(), Qt::LeftButton, {},
                      tree->foldermenu()->actionGeometry(tree->openaction()).center());
    EXPECT_EQ(opened, QStringList{b});

    // Back on the disk, the folder chosen before is not taken back: the user chose since.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("foldaaaa")));
    ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == all; }));
    QApplication::processEvents();
    EXPECT_EQ(tree->currentpath(), b);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), b);
}

// Sixty folders, f00 to f59, in a tree that shows them all at once only by scrolling; folders
// come ("e0", …, sorted above them) and go while the user clicks a row near the start of the
// tree, in its middle or near its end.
class FolderTreeClickTest : public FolderTreeTest {
protected:
    enum class Place {
        low,   // low in the view, the tree scrolled to neither end: the view keeps the row
        start, // the tree scrolled to its start, where it cannot scroll back further
        end,   // the tree scrolled to its end, where it cannot scroll on
    };
    struct Case {
        const char* row;
        Place place;
        int came;
        QStringList went;
    };

    QStringList names;
    std::unique_ptr<FolderTree> tree;
    // What the window was told, which it takes up as the windows do: it makes the folder
    // current again at once (as the add-files window does) and a moment later (as the picture
    // window does when it has just opened).
    QStringList told;

    void SetUp() override
    {
        for (int i = 0; i < 60; ++i) names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_NO_FATAL_FAILURE(makefolders(names));
        tree = showtree(60);
        tree->resize(240, 400);
        QObject::connect(
            tree.get(), &FolderTree::folderchosen, tree.get(), [this](const QString& path) {
                told << path;
                tree->selectfolder(path);
                QMetaObject::invokeMethod(
                    tree.get(), [this, path] { tree->selectfolder(path); }, Qt::QueuedConnection);
            });
        ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == names; }));
        // The program chose a folder first: the tree keeps it in view while it reads.
        ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("f05"))));
        QApplication::processEvents();
    }

    // The point of the case's row, with the tree scrolled to the case's place.
    QPoint place(const Case& c)
    {
        const QModelIndex row = tree->folderindex(folder(QString::fromLatin1(c.row)));
        tree->scrollToTop();
        if (c.place == Place::low) tree->scrollTo(row, QAbstractItemView::PositionAtBottom);
        if (c.place == Place::end) tree->scrollToBottom();
        const QPoint at = tree->visualRect(row).center();
        EXPECT_TRUE(tree->viewport()->rect().contains(at));
        const QScrollBar* bar = tree->verticalScrollBar();
        switch (c.place) {
        case Place::low:
            EXPECT_GT(at.y(), tree->viewport()->height() * 2 / 3) << "the row lies low";
            EXPECT_LT(bar->value(), bar->maximum());
            break;
        case Place::start:
            EXPECT_EQ(bar->value(), 0) << "the tree is at its start";
            break;
        case Place::end:
            EXPECT_EQ(bar->value(), bar->maximum()) << "the tree is at its end";
            break;
        }
        return at;
    }
    // The folders the tree shows once the case's folders came and went.
    QStringList after(const Case& c) const
    {
        QStringList shown;
        for (int i = 0; i < c.came; ++i) shown << QStringLiteral("e%1").arg(i);
        for (const QString& name : names)
            if (!c.went.contains(name)) shown << name;
        return shown;
    }
    // The case's folders come and go, and the tree shows it.
    void churn(const Case& c) const
    {
        for (int i = 0; i < c.came; ++i)
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("e%1").arg(i)));
        for (const QString& name : c.went) ASSERT_TRUE(QDir(dir.path()).rmdir(name));
        ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == after(c); }))
            << shown(*tree, folder({})).join(u' ').toStdString();
    }
    // The folders as they were.
    void restore(const Case& c) const
    {
        for (int i = 0; i < c.came; ++i)
            ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("e%1").arg(i)));
        for (const QString& name : c.went) ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == names; }));
    }
    QString highlighted() const
    {
        const QModelIndexList rows = tree->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? tree->folderpath(rows[0]) : QString();
    }
};

// A real double click on a row far from the middle of the tree opens that folder, while
// folders come and go above it between the two clicks: low in the tree, the view scrolls on to
// keep the row under the pointer; at either end of the tree, where it cannot scroll so far, the
// second click still opens the folder the first one chose.
TEST_F(FolderTreeClickTest, ADoubleClickFarFromTheMiddleOpensTheFolderUnderThePointer)
{
    const Case cases[] = {
        {"f40", Place::low, 6, {"f00", "f01"}},
        {"f06", Place::start, 0, {"f00", "f01", "f02"}},
        // A folder below it renamed to one above it.
        {"f57", Place::end, 1, {"f59"}},
    };
    for (const Case& c : cases) {
        const QString target = folder(QString::fromLatin1(c.row));
        SCOPED_TRACE(c.row);
        told.clear();
        const QPoint at = place(c);
        hv::test::doubleclick(tree->viewport(), at, [&] { churn(c); });
        if (c.place == Place::low) {
            EXPECT_EQ(tree->folderpath(tree->indexAt(at)), target)
                << "the rows moved under the pointer";
        }
        EXPECT_TRUE(tree->isExpanded(tree->folderindex(target))) << "the row opened";
        EXPECT_EQ(tree->currentpath(), target);
        EXPECT_EQ(highlighted(), target);
        EXPECT_EQ(told.value(0), target);
        EXPECT_EQ(told.last(), target);
        for (const QString& name : after(c)) {
            if (name != QString::fromLatin1(c.row)) {
                EXPECT_FALSE(tree->isExpanded(tree->folderindex(folder(name))))
                    << name.toStdString();
            }
        }
        tree->collapse(tree->folderindex(target));
        ASSERT_NO_FATAL_FAILURE(restore(c));
    }
}

// A press on the folder highlighted already leaves the highlight to the release (the view's
// way, for a drag): folders that come and go above it between the press and the release, at
// either end of the tree, where the view cannot scroll so far as to keep the row under the
// pointer, leave that folder highlighted, current and chosen, not the one that came under the
// pointer; also when the hand trembles meanwhile with the button down.
TEST_F(FolderTreeClickTest, AClickOnTheHighlightedFolderKeepsItHighlightedWhileRowsMoveAboveIt)
{
    const Case cases[] = {
        {"f06", Place::start, 0, {"f00", "f01", "f02"}},
        {"f57", Place::end, 1, {"f59"}},
    };
    for (const Case& c : cases) {
        for (const bool tremble : {false, true}) {
            const QString target = folder(QString::fromLatin1(c.row));
            SCOPED_TRACE(std::string(c.row) + (tremble ? ", trembling" : ""));
            QPoint at = place(c);
            hv::test::systemclick(tree->viewport(), Qt::LeftButton, at);
            ASSERT_EQ(highlighted(), target);
            told.clear();
            at = place(c);
            hv::test::systemclick(tree->viewport(), Qt::LeftButton, at, [&] {
                churn(c);
                if (tremble) {
                    QTest::mouseMove(tree->window()->windowHandle(),
                                     hv::test::inwindow(tree->viewport(), at + QPoint(2, 1)));
                }
            });
            QApplication::processEvents();
            EXPECT_NE(tree->folderpath(tree->indexAt(at)), target) << "the rows stayed";
            EXPECT_EQ(highlighted(), target);
            EXPECT_EQ(tree->folderpath(tree->currentIndex()), target);
            EXPECT_EQ(tree->currentpath(), target);
            EXPECT_EQ(told, QStringList{target}) << "the click chose it again";
            ASSERT_NO_FATAL_FAILURE(restore(c));
        }
    }
}

// A tree that shows the folders as read (not following the disk) lets go of the chosen folder
// once it leaves the disk, or the folder above it does: nothing stays highlighted while no
// folder is chosen.
TEST_F(FolderTreeTest, ATreeNotFollowingTheDiskLetsGoOfTheChosenFolderWhenItIsGone)
{
    makefolders({QStringLiteral("a/inner"), QStringLiteral("b")});
    auto tree = showtree(2);
    tree->setautorefresh(false);
    const QString inner = folder(QStringLiteral("a/inner"));
    ASSERT_TRUE(tree->selectfolder(inner));
    ASSERT_TRUE(waituntil([&] { return tree->visualRect(tree->currentIndex()).isValid(); }));
    for (const QString& gone : {inner, folder(QStringLiteral("a"))}) {
        SCOPED_TRACE(gone.toStdString());
        ASSERT_TRUE(QDir(gone).removeRecursively());
        EXPECT_TRUE(waituntil([&] { return !tree->currentIndex().isValid(); }))
            << tree->folderpath(tree->currentIndex()).toStdString();
        EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(tree->currentpath(), QString());
        // Chosen again (the folder above), for the next round.
        if (gone == inner) {
            ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("a"))));
            ASSERT_TRUE(QDir().mkpath(inner));
        }
    }
}

namespace {

// A tree that counts the times it lays its rows out.
class CountingTree : public FolderTree {
public:
    using FolderTree::FolderTree;
    void doItemsLayout() override
    {
        ++layouts;
        FolderTree::doItemsLayout();
    }
    int layouts = 0;
};

} // namespace

// Other programs make and remove folders all the time beside the user's. A burst of 1,000
// changes in a watched folder comes in as one update: no sort of the tree, a layout or two, the
// chosen folder still current, highlighted and in view, and the rows a screen reader reads are
// the disk's. A tree whose window is closed watches nothing and does nothing while the disk
// changes; shown again, it shows the disk as it is at once.
TEST_F(FolderTreeTest, ABurstOfChangesIsOneUpdateAndAClosedTreeDoesNothing)
{
    makefolders({QStringLiteral("m-chosen"), QStringLiteral("z")});
    QStringList expected{QStringLiteral("m-chosen"), QStringLiteral("z")};
    // 600 folders made above and below the chosen one, 400 of them removed again; the names
    // collate as they sort by their characters.
    const auto burst = [&](char above, char below) {
        for (int i = 0; i < 600; ++i) {
            const QString name = QStringLiteral("%1-%2")
                                     .arg(QLatin1Char(i % 2 ? above : below))
                                     .arg(i, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
            if (i % 3 == 0)
                expected << name;
            else
                ASSERT_TRUE(QDir(dir.path()).rmdir(name));
        }
        expected.sort();
    };
    CountingTree tree(folder({}), nullptr);
    tree.resize(240, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    const QString chosen = folder(QStringLiteral("m-chosen"));
    ASSERT_TRUE(tree.selectfolder(chosen));
    ASSERT_TRUE(waituntil([&] { return shown(tree, folder({})) == expected; }));
    QApplication::processEvents();
    QSignalSpy sorts(tree.model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy updates(tree.filesystem(), &hv::widgets::FolderModel::updated);
    int layouts = tree.layouts;

    // The burst happens between two turns of the event loop, as a busy program's does.
    ASSERT_NO_FATAL_FAILURE(burst('a', 'x'));
    EXPECT_TRUE(waituntil([&] { return shown(tree, folder({})) == expected; }))
        << shown(tree, folder({})).size();
    QApplication::processEvents();
    EXPECT_EQ(sorts.size(), 0);
    // One, or two where the system hands the burst over in two reads.
    EXPECT_GE(updates.size(), 1);
    EXPECT_LE(updates.size(), 2);
    EXPECT_LE(tree.layouts - layouts, 3);
    EXPECT_EQ(tree.currentpath(), chosen);
    EXPECT_EQ(tree.folderpath(tree.currentIndex()), chosen);
    EXPECT_EQ(tree.selectionModel()->selectedIndexes().value(0), tree.currentIndex());
    EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex())));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_TRUE(a);
    QStringList heard; // the first child is the column's header
    for (int i = 1; i < a->childCount(); ++i)
        if (QAccessibleInterface* cell = a->child(i)) heard << cell->text(QAccessible::Name);
    EXPECT_EQ(heard, expected);

    // Closed. Another tree on the folder, shown, sees the next burst come in: by then the closed
    // one has had every chance to do something.
    tree.hide();
    EXPECT_EQ(tree.filesystem()->watchcount(), 0);
    CountingTree witness(folder({}), nullptr);
    witness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&witness));
    updates.clear();
    layouts = tree.layouts;
    ASSERT_NO_FATAL_FAILURE(burst('b', 'y'));
    EXPECT_TRUE(waituntil([&] { return shown(witness, folder({})) == expected; }));
    QApplication::processEvents();
    EXPECT_EQ(tree.layouts, layouts);
    EXPECT_TRUE(updates.isEmpty());
    EXPECT_EQ(sorts.size(), 0);

    // Shown again: the disk as it is, once the tree has read its folders anew.
    tree.show();
    EXPECT_TRUE(waituntil([&] { return shown(tree, folder({})) == expected; }));
    EXPECT_GT(tree.filesystem()->watchcount(), 0);
    EXPECT_EQ(tree.currentpath(), chosen);
    EXPECT_EQ(tree.folderpath(tree.currentIndex()), chosen);
}

namespace {

// Holds the reads of one folder in the model's reading thread, once read and before the model
// has what they found, until the test lets them go: what the test does meanwhile comes after
// the read. The state outlives the tree for a read still held.
struct ReadHold {
    QString folder;
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> over{false};
};

std::function<void(const QString&)> holding(const std::shared_ptr<ReadHold>& hold)
{
    return [hold](const QString& path) {
        if (path != hold->folder || hold->release) return;
        hold->entered = true;
        QDeadlineTimer bound(20000);
        while (!hold->release && !bound.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hold->over = true;
    };
}

// Opens the folder in the tree, its read held once read.
std::shared_ptr<ReadHold> openheld(FolderTree& tree, const QString& folder)
{
    auto hold = std::make_shared<ReadHold>();
    hold->folder = folder;
    tree.filesystem()->setreadhold(holding(hold));
    tree.expand(tree.folderindex(folder));
    EXPECT_TRUE(waituntil([&] { return hold->entered.load(); }));
    return hold;
}

} // namespace

// A folder's read is on its way (the folder is read, what it found not yet handed over) while
// the disk changes: the tree takes input meanwhile and shows the folder as opening; a folder
// made and chosen meanwhile is current at once, and neither it nor what went meanwhile is
// undone by the read that comes in after. The read runs on the tree's own thread, not on Qt's
// global pool.
TEST_F(FolderTreeTest, AReadOnItsWayTakesInTheChangesMadeMeanwhile)
{
    makefolders({QStringLiteral("a/old"), QStringLiteral("a/kept"), QStringLiteral("b")});
    auto tree = showtree(2);
    const QString a = folder(QStringLiteral("a"));
    const auto hold = openheld(*tree, a);
    const auto release = qScopeGuard([&] { hold->release = true; });
    ASSERT_TRUE(hold->entered);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QApplication::processEvents();
    const QModelIndex row = tree->folderindex(a);
    EXPECT_TRUE(tree->filesystem()->opening(row));
    EXPECT_EQ(row.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("открывается"));
    EXPECT_NE(row.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              tree->folderindex(folder(QStringLiteral("b")))
                  .data(Qt::DecorationRole)
                  .value<QIcon>()
                  .cacheKey());

    // A folder made and chosen at once, as a window chooses the folder it remembers.
    const QString made = folder(QStringLiteral("a/made"));
    ASSERT_TRUE(QDir(a).mkdir(QStringLiteral("made")));
    ASSERT_TRUE(tree->selectfolder(made));
    EXPECT_EQ(tree->currentpath(), made);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), made);
    // A folder the read found leaves the disk, and another one comes; the tree hears of both.
    ASSERT_TRUE(QDir(a).rmdir(QStringLiteral("old")));
    ASSERT_TRUE(QDir(a).mkdir(QStringLiteral("later")));
    ASSERT_TRUE(waituntil([&] { return shown(*tree, a).contains(QStringLiteral("later")); }));

    hold->release = true;
    const QStringList disk{QStringLiteral("kept"), QStringLiteral("later"), QStringLiteral("made")};
    EXPECT_TRUE(waituntil([&] {
        return hold->over && tree->filesystem()->readspending() == 0 && shown(*tree, a) == disk;
    })) << shown(*tree, a).join(u' ').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(shown(*tree, a), disk);
    EXPECT_FALSE(tree->filesystem()->opening(tree->folderindex(a)));
    EXPECT_EQ(tree->currentpath(), made);
    EXPECT_EQ(tree->folderpath(tree->currentIndex()), made);
    EXPECT_EQ(tree->selectionModel()->selectedIndexes().value(0), tree->currentIndex());
}

// A folder leaves the disk while its read is on its way, and a new folder of its name comes:
// what was read of the old one never shows in the new one.
TEST_F(FolderTreeTest, WhatWasReadOfAFolderThatLeftNeverShowsInTheNewOneOfItsName)
{
    makefolders({QStringLiteral("a/inner"), QStringLiteral("b")});
    auto tree = showtree(2);
    const QString a = folder(QStringLiteral("a"));
    const auto hold = openheld(*tree, a);
    const auto release = qScopeGuard([&] { hold->release = true; });
    ASSERT_TRUE(hold->entered);
    ASSERT_TRUE(QDir(a).removeRecursively());
    ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})) == QStringList{"b"}; }));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a")));
    ASSERT_TRUE(waituntil([&] { return shown(*tree, folder({})).size() == 2; }));

    hold->release = true;
    ASSERT_TRUE(waituntil([&] { return hold->over.load(); }));
    // The read's result has come in and was dropped; the new folder is empty when read.
    EXPECT_TRUE(waituntil([&] { return tree->filesystem()->readspending() == 0; }));
    QApplication::processEvents();
    tree->expand(tree->folderindex(a));
    EXPECT_TRUE(waituntil([&] { return tree->filesystem()->readspending() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(shown(*tree, a), QStringList());
    EXPECT_FALSE(tree->model()->hasChildren(tree->folderindex(a)));
}

// A tree whose read hangs on a slow disk goes at once when its window goes: nothing waits for
// the read, which ends on its own later.
TEST_F(FolderTreeTest, ATreeGoesAtOnceWhileItsReadIsHeld)
{
    makefolders({QStringLiteral("slow/inner")});
    std::shared_ptr<ReadHold> hold;
    const auto release = qScopeGuard([&] {
        if (hold) hold->release = true;
    });
    {
        auto tree = showtree(1);
        hold = openheld(*tree, folder(QStringLiteral("slow")));
        ASSERT_TRUE(hold->entered);
    }
    EXPECT_FALSE(hold->over) << "the tree waited for its read";
    hold->release = true;
    EXPECT_TRUE(waituntil([&] { return hold->over.load(); }));
}

// Folders deeper than the view is wide: the tree scrolls sideways, the keys bring the name of
// the row they go to into view, and a folder closed gives the width back.
TEST_F(FolderTreeTest, DeepRowsScrollSidewaysIntoViewAndAClosedFolderGivesTheWidthBack)
{
    QString deepest = QStringLiteral("top");
    for (int i = 1; i <= 20; ++i)
        deepest += QStringLiteral("/folder-%1").arg(i, 2, 10, QLatin1Char('0'));
    makefolders({deepest});
    auto tree = showtree(1);
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    tree->setFocus();
    ASSERT_TRUE(tree->selectfolder(folder(QStringLiteral("top"))));
    // Down with the keys: the right arrow opens a folder, the down arrow goes into it.
    QString path = folder(QStringLiteral("top"));
    for (int i = 1; i <= 20; ++i) {
        path += QStringLiteral("/folder-%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::keyClick(tree.get(), Qt::Key_Right);
        ASSERT_TRUE(waituntil([&] { return tree->model()->rowCount(tree->currentIndex()) == 1; }))
            << path.toStdString();
        QTest::keyClick(tree.get(), Qt::Key_Down);
        ASSERT_EQ(tree->currentpath(), path);
    }
    const QModelIndex last = tree->currentIndex();
    QApplication::processEvents();
    QScrollBar* bar = tree->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "no sideways scroll";
    EXPECT_GT(tree->visualRect(last).left() + bar->value(), tree->viewport()->width());
    QRect name = tree->visualRect(last);
    name.setWidth(std::min(name.width(), tree->sizeHintForIndex(last).width()));
    EXPECT_TRUE(tree->viewport()->rect().contains(name))
        << name.x() << "+" << name.width() << " in " << tree->viewport()->width() << ", bar at "
        << bar->value() << " of " << bar->maximum() << ", column " << tree->columnWidth(0);

    // The top folder closed: only short rows are left, and nothing to scroll to.
    tree->collapse(tree->folderindex(folder(QStringLiteral("top"))));
    EXPECT_TRUE(waituntil([&] { return bar->maximum() == 0; })) << bar->maximum();
}
