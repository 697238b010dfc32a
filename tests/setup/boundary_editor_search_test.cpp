// The boundary editor's code search and see-through button, driven offscreen as a user would:
// typing in the search field, "v", Enter and Ctrl+F over a loopback page; holding "о_о". And the
// window's rows fitting every size from the smallest to a wide one.

#include "setup/boundary_editor_window.h"

#include "setup_fixture.h"
#include "support/loopback_server.h"
#include "widgets/code_edit.h"

#include <QAction>
#include <QLayout>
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
        ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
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

// The window's own controls (Qt's inner parts of a control carry no name or a "qt_" one), the
// visible ones with their places in window coordinates.
static QList<std::pair<QWidget*, QRect>> shownControls(QWidget* window)
{
    QList<std::pair<QWidget*, QRect>> shown;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || w->isWindow()) continue;
        if (!w->isVisibleTo(window)) continue;
        shown.append({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    }
    return shown;
}

TEST_F(EditorSearchTest, ControlsFitWithoutOverlapFromTheSmallestToAWideSize)
{
    // The smallest size the window allows is 900 x 400, however wide its rows of captions are.
    EXPECT_EQ(editor.minimumSize(), QSize(900, 400));
    // The top row and the bottom tool row: all shown for an ordinary boundary.
    const QList<const char*> top = {"Label1",    "RadioButton1", "RadioButton2", "RadioButton3",
                                    "CheckBox1", "CheckBox5",    "ComboBox1",    "Button11",
                                    "Button12",  "CheckBox3",    "CheckBox4",    "Button14",
                                    "Image1"};
    const QList<const char*> tools = {"Label3",  "Edit7",  "Label4",  "Edit6",   "Button7",
                                      "Button6", "Image6", "Button5", "Button4", "Button3"};
    struct Case {
        QSize size;
        bool wide; // each row fits one line (narrower, the rows may wrap)
    };
    for (const Case& c :
         {Case{{900, 400}, false}, Case{{900, 600}, false}, Case{{1600, 1000}, true}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        editor.showNormal();
        editor.resize(c.size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.size() == c.size; }, hv::test::kExpectMs));
        editor.layout()->activate();

        const auto shown = shownControls(&editor);
        ASSERT_GT(shown.size(), 30);
        for (int i = 0; i < shown.size(); ++i) {
            const auto& [a, ra] = shown[i];
            EXPECT_TRUE(editor.rect().contains(ra)) << a->objectName().toStdString();
            for (int j = i + 1; j < shown.size(); ++j) {
                const auto& [b, rb] = shown[j];
                // A control and the controls inside it (the code view in its splitter).
                if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                EXPECT_FALSE(ra.intersects(rb))
                    << a->objectName().toStdString() << " over " << b->objectName().toStdString();
            }
        }
        // No control of the rows is hidden or squeezed below what its caption needs, and the
        // rows take only the height of their lines: the code view gets the rest.
        int bottom[2] = {0, 0};
        for (const int r : {0, 1}) {
            const QList<const char*>& row = r == 0 ? top : tools;
            int line = -1;
            bool oneline = true;
            for (const char* name : row) {
                QWidget* w = ctl<QWidget>(name);
                ASSERT_TRUE(w);
                EXPECT_TRUE(w->isVisible()) << name;
                // ("v" is narrower than the style's button on purpose.)
                EXPECT_GE(w->width(), std::min(w->minimumSizeHint().width(), w->maximumWidth()))
                    << name;
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
                const int centre = w->geometry().center().y();
                if (line >= 0 && std::abs(centre - line) > 3) oneline = false;
                line = centre;
                bottom[r] = std::max(bottom[r], w->geometry().bottom());
            }
            if (c.wide) {
                EXPECT_TRUE(oneline) << row.first();
            }
        }
        const QMargins margins = editor.layout()->contentsMargins();
        EXPECT_LE(ctl<QWidget>("Splitter2")->geometry().top() - bottom[0], 12);
        EXPECT_LE(editor.height() - margins.bottom() - bottom[1], 12);
        // The per-boundary options and "готово" keep to the right edge.
        const int right = editor.width() - margins.right();
        EXPECT_EQ(ctl<QWidget>("Image1")->geometry().right() + 1, right);
        EXPECT_EQ(ctl<QWidget>("Button3")->geometry().right() + 1, right);
    }
}

} // namespace hv::test
