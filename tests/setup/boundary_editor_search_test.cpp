// The boundary editor's code search and see-through button, driven offscreen as a user would:
// typing in the search field, "v", Enter and Ctrl+F over a loopback page; holding "о_о".

#include "setup/boundary_editor_window.h"

#include "setup_fixture.h"
#include "support/loopback_server.h"
#include "widgets/code_edit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace hv::test {

namespace {

class EditorSearchTest : public SetupTest {
protected:
    setup::TForm5 editor{context};
    LoopbackServer server;

    void SetUp() override
    {
        // LF line ends on the wire: the code text has CR LF, the view one position per break.
        server.route("/p", Route::text("<div>\nПривет мир\n</div>\n<p>привет</p>\n"));
        host.links = {server.url(QStringLiteral("/p"))};
        host.current = 0;
        state.boundaryslot = 1;
        QSignalSpy shown(&editor, &setup::TForm5::pageshown);
        editor.openeditor();
        ASSERT_TRUE(shown.wait(5000));
    }
    void TearDown() override { editor.reject(); }

    template <class T> T* ctl(const char* name) const
    {
        T* w = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Types the text key by key (QTest::keyClicks knows ASCII only).
    static void type(QWidget* w, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    widgets::CodeEdit* view() const { return ctl<widgets::CodeEdit>("RichEdit1"); }
    QLineEdit* field() const { return ctl<QLineEdit>("Edit6"); }
    // The code view's selection as (start, selected text).
    std::pair<int, QString> selection() const
    {
        return {view()->selectionstart(), view()->selectedtext()};
    }
};

using Sel = std::pair<int, QString>;

} // namespace

TEST_F(EditorSearchTest, TypedCapitalsFindSmallLettersAndFindNextWraps)
{
    type(field(), QStringLiteral("ПРИВЕТ"));
    EXPECT_EQ(selection(), Sel(6, QStringLiteral("Привет")));
    QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
    EXPECT_EQ(selection(), Sel(27, QStringLiteral("привет")));
    // After the last place the first again.
    QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
    EXPECT_EQ(selection(), Sel(6, QStringLiteral("Привет")));

    // A text that is not there keeps the selection, as do find next and Enter with it.
    field()->setText(QStringLiteral("привет!"));
    QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
    int pressed = 0;
    for (QPushButton* b : editor.findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, &editor, [&pressed] { ++pressed; });
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(selection(), Sel(6, QStringLiteral("Привет")));
    // Enter searched; it pressed no button of the window.
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(editor.isVisible());

    // Enter searches from the start again.
    field()->setText(QStringLiteral("</DIV>\r\n<p>П"));
    EXPECT_EQ(selection(), Sel(17, QStringLiteral("</div>\r<p>п")));
    QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
    field()->setText(QStringLiteral("привет"));
    QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
    EXPECT_EQ(selection().first, 27);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(selection().first, 6);
}

TEST_F(EditorSearchTest, CtrlFFindsNextOrFocusesAnEmptyField)
{
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(field()->hasFocus());

    type(field(), QStringLiteral("привет"));
    EXPECT_EQ(selection().first, 6);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(selection().first, 27);
    EXPECT_TRUE(view()->hasFocus());
}

TEST_F(EditorSearchTest, SeeThroughWhileHeldByAnyButtonButTheRight)
{
    auto* button = ctl<QPushButton>("Button14");
    EXPECT_EQ(button->toolTip(),
              QStringLiteral("просмотреть границы парсинга (удерживать левую кнопку мыши)"));
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton}) {
        QTest::mousePress(button, b);
        EXPECT_EQ(editor.windowOpacity(), 0.0);
        QTest::mouseRelease(button, b);
        EXPECT_EQ(editor.windowOpacity(), 1.0);
    }
    QTest::mousePress(button, Qt::RightButton);
    EXPECT_EQ(editor.windowOpacity(), 1.0);
    QTest::mouseRelease(button, Qt::RightButton);
    EXPECT_EQ(editor.windowOpacity(), 1.0);
}

TEST_F(EditorSearchTest, NoControlIsDrawnOverAnotherAtTheSmallestSize)
{
    editor.showNormal();
    editor.resize(editor.minimumSize());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.size() == editor.minimumSize(); }, 2000));
    EXPECT_GE(editor.minimumWidth(), 900);
    EXPECT_GE(editor.minimumHeight(), 400);
    QList<QWidget*> shown;
    for (QWidget* w : editor.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->isWindow()) shown << w;
    ASSERT_GT(shown.size(), 20);
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " over "
                << shown[j]->objectName().toStdString();
}

} // namespace hv::test
