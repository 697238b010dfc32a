/*
 * Drives a complete main window and checks the points where it meets the workbench project held by
 * the session. The tests put documents or pictures into that project, act on the form through its
 * action, its methods or a session signal, then read the result from the workbench windows, from
 * the disk or from fake, which records message texts and supplies the answers to questions. The
 * answer has to be set before the call that asks, because the call returns with it already used.
 */
#include "app/folder_windows.h"
#include "app/function_windows.h"
#include "app/main_window_fixture.h"
#include "app/preview_wiring.h"
#include "links/image_search_window.h"
#include "setup/preview_window.h"
#include "support/wait_until.h"
#include "ui_folder_name_prompt.h"
#include "ui_main_window.h"
#include "widgets/thumbnail_list.h"
#include "workbench/picture_window.h"
#include "workbench/workbench_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>

namespace {

using hv::test::MainWindowFixture;

TEST_F(MainWindowFixture, WorkbenchButtonOpensTheWindowOverTheMainWindow)
{
    QAction* opener = form->ui->ToolButton10;
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(opener->text(), QStringLiteral("обработка и импорт в КМС"));
    opener->trigger();
    hv::workbench::TForm12& window = form->workbenchwindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.parentWidget(), form.get());
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Обработка и импорт контента"));
    // The window is the Session's project; hidden and shown again, it is the same window.
    session->workbenchproject().adddocument(session->workbenchproject().nodeat(0),
                                            home.write(QStringLiteral("a.htm"), "a"));
    EXPECT_EQ(window.statustext(), QStringLiteral(" всего документов: 1"));
    window.close();
    opener->trigger();
    // Addresses are compared: the reference taken before the close must still name the window.
    EXPECT_EQ(&form->workbenchwindow(), &window);
    EXPECT_TRUE(window.isVisible());
    window.close();
}

TEST_F(MainWindowFixture, ClosingWithAChangedDocumentAsksFirst)
{
    auto& project = session->workbenchproject();
    const int doc =
        project.adddocument(project.nodeat(0), home.write(QStringLiteral("a.htm"), "a"));
    project.setstate(doc, hv::documents::ChangedState);
    fake->answerno();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(
        fake->texts(QStringLiteral("question")),
        QStringList{QStringLiteral(
            "В проекте обработки контента есть несохраненные документы. Закрыть программу?")});
    // Nothing was saved or reset since the refused close; only the answer differs this time.
    fake->answeryes();
    EXPECT_TRUE(form->close());
    form.reset();
}

TEST_F(MainWindowFixture, PictureWindowsReachTheImageSearchAndTheFolderPrompt)
{
    // The image search opens with its switch for the project on.
    form->showimagesearch();
    hv::links::TForm58& search = form->imagesearchparser();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
    EXPECT_EQ(search.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(search.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked());
    search.close();

    // The one folder-name prompt answers the caller and makes no folder of its own.
    hv::app::TForm10& choice = form->functionwindows().tform10();
    const QString data = home.path() + QStringLiteral("data");
    ASSERT_TRUE(QDir().mkpath(data));
    // With data selected, a prompt that made folders itself would leave data/new behind, which the
    // check at the end looks for.
    choice.selectfolder(data);
    hv::app::TForm11& prompt = choice.prompt();
    std::vector<std::pair<bool, QString>> answers;
    // The callback keeps a reference to answers, which outlives both prompts. A failed ASSERT_TRUE
    // leaves just this lambda, so the count of two answers is asserted again before they are
    // indexed.
    const auto ask = [&] {
        form->askfoldername(
            [&](bool confirmed, const QString& name) { answers.emplace_back(confirmed, name); });
        ASSERT_TRUE(prompt.isVisible());
        EXPECT_EQ(prompt.windowModality(), Qt::ApplicationModal);
    };
    ask();
    QTest::keyClicks(prompt.ui->Edit1, QStringLiteral("new"));
    QTest::keyClick(prompt.ui->Edit1, Qt::Key_Return);
    ask();
    QTest::keyClick(&prompt, Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::make_pair(true, QStringLiteral("new")));
    EXPECT_FALSE(answers[1].first);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/new")));
    EXPECT_TRUE(fake->texts(QStringLiteral("message")).isEmpty());
}

TEST_F(MainWindowFixture, TheEndOfAPreviewDropsTheProjectPictureRecords)
{
    const auto form42 = hv::app::makepreviewwindow(*session, *form);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = home.file(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(picture));
    session->workbenchproject().setpicturelist({picture});
    hv::workbench::TForm26& pictures = form->workbenchwindow().picturewindow();
    pictures.openwindow();
    // Waits until the picture has been read as 40 wide; otherwise a width of -1 at the end could
    // simply mean that it had not been read yet.
    ASSERT_TRUE(hv::test::waituntil([&] { return pictures.list().store().record(0).width == 40; }));
    emit session->previewfinished(0, QString(), {}, true);
    // No events are processed after the emit, so the record must be dropped while the signal is
    // delivered: 40 becomes -1 at once.
    EXPECT_EQ(pictures.list().store().record(0).width, -1);
    pictures.close();
}

} // namespace
