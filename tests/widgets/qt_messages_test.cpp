// The program's message service on a desktop that opens nothing: every folder, file and address
// it could not hand over is named in a message instead, also from a folder tree's "открыть
// проводник"; a desktop that opens them shows no message.

#include "support/desktop_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "widgets/folder_tree.h"

#include <QAction>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using hv::test::MessageBoxReader;
using hv::test::NoDesktopMessages;

TEST(QtMessagesWithoutDesktop, WhatCouldNotBeOpenedIsNamed)
{
    hv::test::TempDir dir;
    const QString folder = QDir::cleanPath(dir.file(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.write(QStringLiteral("out/import.xml"), "<rss/>");
    const QString address = QStringLiteral("https://example.org/help");
    struct Case {
        const char* what;
        std::function<bool(NoDesktopMessages&)> call;
        QString message;
        QStringList asked;
    };
    const Case cases[] = {
        {"a folder",
         [&](NoDesktopMessages& m) { return m.shellopen(folder); },
         QStringLiteral("Не удалось открыть проводник системы!\n\nПапка: ") + folder,
         {QStringLiteral("open file://") + folder}},
        {"a file",
         [&](NoDesktopMessages& m) { return m.shellopen(file); },
         QStringLiteral("Не удалось открыть файл программой системы!\n\nФайл: ") + file,
         {QStringLiteral("open file://") + file}},
        {"an address",
         [&](NoDesktopMessages& m) { return m.shellopen(address); },
         QStringLiteral("Не удалось открыть адрес в браузере системы!\n\nАдрес: ") + address,
         {QStringLiteral("open ") + address}},
        {"a file in its folder",
         [&](NoDesktopMessages& m) { return m.showinfolder(file); },
         QStringLiteral("Не удалось открыть проводник системы!\n\nФайл: ") + file,
         {QStringLiteral("select ") + file, QStringLiteral("open file://") + folder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoDesktopMessages messages;
        {
            MessageBoxReader boxes;
            EXPECT_FALSE(c.call(messages));
            EXPECT_EQ(boxes.texts, QStringList{c.message});
            EXPECT_EQ(boxes.selectable, QList<bool>{true}) << "the path can be copied";
        }
        EXPECT_EQ(messages.asked, c.asked);
        // A desktop that opens it: no message.
        messages.opens = true;
        MessageBoxReader boxes;
        EXPECT_TRUE(c.call(messages));
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

// "открыть проводник" of a folder tree's menu with nothing to open the folder: the user is told
// which folder it was.
TEST(QtMessagesWithoutDesktop, TheFolderTreesOpenerNamesTheFolder)
{
    hv::test::TempDir dir;
    const QString folder = QDir::cleanPath(dir.file(QStringLiteral("chosen")));
    ASSERT_TRUE(QDir().mkpath(folder));
    NoDesktopMessages messages;
    hv::widgets::FolderTree tree(QDir::cleanPath(dir.path()), nullptr);
    tree.addfoldermenu(messages);
    tree.resize(240, 160);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_TRUE(tree.selectfolder(folder));
    MessageBoxReader boxes;
    tree.openaction()->trigger();
    EXPECT_EQ(
        boxes.texts,
        QStringList{QStringLiteral("Не удалось открыть проводник системы!\n\nПапка: ") + folder});
}

} // namespace
