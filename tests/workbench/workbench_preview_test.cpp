/*
 * Opens a document in the workbench, turns the browser preview on and off with F11, and checks the
 * preview file, the page's text and the controls at each stage. The page delivers its text through
 * a callback, so pageholds polls it under a time limit.
 */
#include "support/wait_until.h"
#include "widgets/page_view.h"
#include "workbench_fixture.h"

#include <QElapsedTimer>
#include <QToolBar>

#include <memory>
#include <optional>

namespace {

using hv::test::WorkbenchFixture;

// Waits (bounded) for the page's text to hold the part.
bool pageholds(hv::widgets::PageView& view, const QString& part, int ms = hv::test::kExpectMs)
{
    QElapsedTimer timer;
    timer.start();
    // A page still loading gives a text without the part, so the question is put again; ms bounds
    // the rounds together, as each inner wait gets only the time the earlier ones left.
    while (timer.elapsed() < ms) {
        // Shared with the callback, which may come after this wait ran out.
        auto text = std::make_shared<std::optional<QString>>();
        view.page()->toPlainText([text](const QString& t) { *text = t; });
        if (!hv::test::waituntil([&] { return text->has_value(); }, int(ms - timer.elapsed())))
            return false;
        if ((*text)->contains(part)) return true;
    }
    return false;
}

TEST_F(WorkbenchFixture, F11ShowsThePreviewFileAndF11AgainDeletesIt)
{
    const QByteArray body = "<p>first part</p><!--MORE--><p>second part</p>";
    const int doc = add(QStringLiteral("news/a.htm"), body);
    click(doc);
    window->activateWindow();
    // A window's shortcuts fire while it is active, so F11 sent too early would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(ui().SynEdit1, Qt::Key_F11);
    const QString preview = docs.file(QStringLiteral("news/preview(id87)"));
    ASSERT_TRUE(QFile::exists(preview));
    const QByteArray written = docs.read(QStringLiteral("news/preview(id87)"));
    const QByteArray tag =
        QByteArray("<img title=\"\xF2\xF3\xF2 \xED\xE0\xF5\xEE\xE4\xE8\xF2\xF1\xFF "
                   "\xF2\xE5\xE3 more\" src=\"file://") +
        program.path().toUtf8() + QByteArray("bitmaps/more.gif\">");
    EXPECT_TRUE(written.contains(tag)) << written.constData();
    EXPECT_TRUE(ui().Panel6->isVisible());
    EXPECT_FALSE(ui().SynEdit1->isVisible());
    EXPECT_FALSE(ui().ToolBar2->isVisible());
    EXPECT_FALSE(ui().Edit2->isEnabled());
    hv::widgets::PageView* view = ui().preview_web_view_holder->view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(pageholds(*view, QStringLiteral("second part")));

    // The editor is hidden by now, so the key goes to the window itself.
    QTest::keyClick(window.get(), Qt::Key_F11);
    EXPECT_FALSE(QFile::exists(preview));
    EXPECT_EQ(docs.read(QStringLiteral("news/a.htm")), body);
    EXPECT_TRUE(ui().SynEdit1->isVisible());
    EXPECT_TRUE(ui().SynEdit1->isEnabled());
    // The body has no line end; the editor adds one to its text, while the file keeps its bytes.
    EXPECT_EQ(window->editor().text(), QString::fromLatin1(body) + QStringLiteral("\r\n"));
}

} // namespace
