#include "app/main_window_fixture.h"
#include "ui_main_window.h"
#include "workbench/workbench_window.h"

#include <QCloseEvent>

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
    fake->answeryes();
    EXPECT_TRUE(form->close());
    form.reset();
}

} // namespace
