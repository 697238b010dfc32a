// The program's message service on a desktop that opens nothing: every folder, file and address
// it could not hand over is named instead: in a message for the user's own command (also a
// folder tree's "открыть проводник"), in a notice that waits for nobody and closes by itself for
// a courtesy at the end of work; a desktop that opens them shows neither.

#include "support/desktop_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "widgets/folder_tree.h"

#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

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
    using hv::platform::OpenPurpose;
    struct Case {
        const char* what;
        std::function<bool(NoDesktopMessages&, OpenPurpose)> call;
        QString message;
        QStringList asked;
    };
    const Case cases[] = {
        {"a folder",
         [&](NoDesktopMessages& m, OpenPurpose p) { return m.shellopen(folder, p); },
         QStringLiteral("Не удалось открыть проводник системы!\n\nПапка: ") + folder,
         {QStringLiteral("open file://") + folder}},
        {"a file",
         [&](NoDesktopMessages& m, OpenPurpose p) { return m.shellopen(file, p); },
         QStringLiteral("Не удалось открыть файл программой системы!\n\nФайл: ") + file,
         {QStringLiteral("open file://") + file}},
        {"an address",
         [&](NoDesktopMessages& m, OpenPurpose p) { return m.shellopen(address, p); },
         QStringLiteral("Не удалось открыть адрес в браузере системы!\n\nАдрес: ") + address,
         {QStringLiteral("open ") + address}},
        {"a file in its folder",
         [&](NoDesktopMessages& m, OpenPurpose p) { return m.showinfolder(file, p); },
         QStringLiteral("Не удалось открыть проводник системы!\n\nФайл: ") + file,
         {QStringLiteral("select ") + file, QStringLiteral("open file://") + folder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoDesktopMessages messages;
        {
            // The user's command: a message the user closes.
            MessageBoxReader boxes;
            EXPECT_FALSE(c.call(messages, OpenPurpose::command));
            EXPECT_EQ(boxes.texts, QStringList{c.message});
            EXPECT_EQ(boxes.selectable, QList<bool>{true}) << "the path can be copied";
            EXPECT_FALSE(hv::test::opennotice());
        }
        EXPECT_EQ(messages.asked, c.asked);
        {
            // A courtesy: the same words in a notice, with no box to close.
            MessageBoxReader boxes;
            EXPECT_FALSE(c.call(messages, OpenPurpose::courtesy));
            EXPECT_EQ(hv::test::opennoticetext(), c.message);
            auto* label = hv::test::opennotice()->findChild<QLabel*>();
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse))
                << "the path can be copied";
            QCoreApplication::processEvents();
            EXPECT_TRUE(boxes.texts.isEmpty());
            hv::test::opennotice()->close();
        }
        // A desktop that opens it: no message, no notice.
        messages.opens = true;
        for (const OpenPurpose purpose : {OpenPurpose::command, OpenPurpose::courtesy}) {
            MessageBoxReader boxes;
            EXPECT_TRUE(c.call(messages, purpose));
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_FALSE(hv::test::opennotice());
        }
    }
}

// The notice of a courtesy takes no focus from the window the user works in, stands under it
// without hiding any of it, gives way to a newer one, stays while the pointer rests on it, and
// closes by itself when the pointer has left it; its cross closes it at once.
TEST(QtMessagesWithoutDesktop, TheNoticeWaitsForNobodyAndClosesByItself)
{
    using hv::platform::OpenPurpose;
    hv::test::TempDir dir;
    const QString first = dir.write(QStringLiteral("first.txt"), "1");
    const QString second = dir.write(QStringLiteral("second.txt"), "2");
    QWidget window;
    window.setGeometry(20, 20, 420, 300);
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    NoDesktopMessages messages;
    messages.setnoticems(50);

    EXPECT_FALSE(messages.shellopen(first, OpenPurpose::courtesy));
    QWidget* notice = hv::test::opennotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->parentWidget(), &window);
    EXPECT_TRUE(notice->isWindow());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keys stay where the user types";
    // Under the window, right-aligned with it, hiding none of it.
    EXPECT_FALSE(window.frameGeometry().intersects(notice->frameGeometry()));
    EXPECT_EQ(notice->frameGeometry().right(), window.frameGeometry().right());
    EXPECT_GT(notice->frameGeometry().top(), window.frameGeometry().bottom());
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("уведомление"));

    // A newer notice takes the place of the old one.
    QPointer<QWidget> old = notice;
    EXPECT_FALSE(messages.shellopen(second, OpenPurpose::courtesy));
    EXPECT_TRUE(!old || !old->isVisible());
    EXPECT_TRUE(hv::test::opennoticetext().endsWith(QDir::toNativeSeparators(second)));
    notice = hv::test::opennotice();
    ASSERT_TRUE(notice);

    // The pointer on it keeps it up past its time; once the pointer leaves, it goes.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), notice->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(notice, &enter);
    QTest::qWait(200);
    EXPECT_EQ(hv::test::opennotice(), notice);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(notice, &leave);
    EXPECT_TRUE(hv::test::waituntil([] { return !hv::test::opennotice(); }));

    // The cross closes it at once.
    messages.setnoticems(60000);
    EXPECT_FALSE(messages.shellopen(first, OpenPurpose::courtesy));
    auto* cross = hv::test::opennotice()->findChild<QToolButton*>();
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->accessibleName(), QStringLiteral("закрыть уведомление"));
    QTest::mouseClick(cross, Qt::LeftButton);
    EXPECT_FALSE(hv::test::opennotice());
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
