// The macro settings windows under the offscreen platform: their controls show and edit the
// settings store, the spin edits keep their bounds, Esc and "готово" close them.

#include "app/macro_settings_windows.h"
#include "project/settings_store.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

using namespace hv;
using project::SettingsStore;

namespace {

// Finds a child by type and object name. A missing one is recorded as a failure with the window's
// name and still returned as null, so a caller that wants to go on must check.
template <typename T> T* control(QWidget* window, const char* name)
{
    T* c = window->findChild<T*>(QLatin1StringView(name).toString());
    EXPECT_TRUE(c) << window->objectName().toStdString() << "." << name;
    return c;
}

// Builds the window whose class has that name, or gives null for any other name. The windows work
// on the given store, so it must outlive them.
std::unique_ptr<QDialog> makewindow(const QString& name, SettingsStore& store)
{
    if (name == u"TForm60") return std::make_unique<app::TForm60>(store);
    if (name == u"TForm62") return std::make_unique<app::TForm62>(store);
    if (name == u"TForm68") return std::make_unique<app::TForm68>(store);
    if (name == u"TForm69") return std::make_unique<app::TForm69>(store);
    if (name == u"TForm76") return std::make_unique<app::TForm76>(store);
    if (name == u"TForm81") return std::make_unique<app::TForm81>(store);
    if (name == u"TForm87") return std::make_unique<app::TForm87>(store);
    return nullptr;
}

} // namespace

TEST(MacroSettingsWindows, ShowTheirCaptionsAndDefaults)
{
    // One untouched store serves all the cases, so each window shows the defaults; a case that
    // changed it would affect those after it.
    SettingsStore store;
    // Each row checks one control. The title is given in a window's first row and is null in the
    // others, where the title check is skipped.
    const struct {
        const char* window;
        const char* title;
        const char* control;
        const char* caption; // check box or radio button text, or nullptr
        int state;           // 1 on, 0 off; for a spin edit its value; for an edit unused
        const char* text;    // an edit's text
    } cases[] = {
        {"TForm60", " Настройка вставки строк из файлов", "RadioButton1", "брать строки по порядку",
         1, nullptr},
        {"TForm60", nullptr, "RadioButton2", "брать строки случайным образом", 0, nullptr},
        {"TForm60", nullptr, "SpinEdit1", nullptr, 1, nullptr},
        {"TForm60", nullptr, "CheckBox2", "только 1 номер строки для каждого документа", 0,
         nullptr},
        {"TForm62", " Настройка функции <PHP_SCRIPT>", "CheckBox1", "в одну строку", 0, nullptr},
        {"TForm62", nullptr, "Edit1", nullptr, 0, "<br>"},
        {"TForm62", nullptr, "CheckBox2",
         "вызывать скрипт в 1 поток (если отключено, то скрипт вызывается многопоточно)", 0,
         nullptr},
        {"TForm68", " Настройка функции загрузки файлов", "Edit1", nullptr, 0, "files"},
        {"TForm68", nullptr, "Edit2", nullptr, 0, "file"},
        {"TForm68", nullptr, "Edit3", nullptr, 0, ""},
        {"TForm68", nullptr, "Edit4", nullptr, 0, ""},
        {"TForm68", nullptr, "CheckBox1", "загружать файлы при предпросмотре", 0, nullptr},
        {"TForm68", nullptr, "CheckBox2", "загружать только по одному файлу для каждого документа",
         0, nullptr},
        {"TForm68", nullptr, "CheckBox3", "использовать POST Запросы (если отключено, то GET)", 0,
         nullptr},
        {"TForm69", " Настройка макроса GETMORECONTENT", "CheckBox1",
         "в 1 поток (если отключено, то макрос будет вызываться в многопоточном режиме)", 0,
         nullptr},
        {"TForm76", " Настроить макрос [INT_ID]", "SpinEdit1", nullptr, 1, nullptr},
        {"TForm76", nullptr, "CheckBox1", "увеличивать стартовое значение при парсинге", 1,
         nullptr},
        {"TForm81", " Настройка макроса случайного вывода текста", "CheckBox1",
         "включить макрос случайного вывода текста", 1, nullptr},
        {"TForm87", " Настройка макроса [COUNT]", "SpinEdit1", nullptr, 1, nullptr},
        {"TForm87", nullptr, "SpinEdit2", nullptr, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + "." + c.control);
        // The window is built anew for each row and is not shown, since texts and values can be
        // read from a hidden window.
        auto w = makewindow(QString::fromLatin1(c.window), store);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.window));
        if (c.title) {
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        }
        EXPECT_EQ(control<QPushButton>(w.get(), "Button1")->text(), QStringLiteral("готово"));
        QWidget* x = control<QWidget>(w.get(), c.control);
        ASSERT_TRUE(x);
        // QAbstractButton covers check boxes and radio buttons alike, so the caption and the state
        // are checked in one branch. For {"TForm76", "CheckBox1"} the state 1 means the box must
        // be checked; for its "SpinEdit1" the 1 is the value itself.
        if (auto* b = qobject_cast<QAbstractButton*>(x)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
            EXPECT_EQ(b->isChecked(), c.state == 1);
        } else if (auto* s = qobject_cast<QSpinBox*>(x)) {
            EXPECT_EQ(s->value(), c.state);
        } else if (auto* e = qobject_cast<QLineEdit*>(x)) {
            EXPECT_EQ(e->text(), QString::fromUtf8(c.text));
        }
    }
    // The hidden box of the lines window stays hidden and unchanged.
    app::TForm60 w(store);
    // A child of a hidden window is never visible, so the window has to be shown for the next
    // check to say anything about the box itself.
    w.show();
    EXPECT_FALSE(control<QCheckBox>(&w, "CheckBox1")->isVisible());
    EXPECT_FALSE(control<QCheckBox>(&w, "CheckBox1")->isChecked());
}

TEST(MacroSettingsWindows, ShowTheStoreAndWriteEditsBack)
{
    // The keys are the window's name and the control's name with a dot between. These values are
    // set before the windows exist, which tests that the controls take their first state from the
    // store.
    SettingsStore store;
    store.settext(u"TForm68.Edit1", QStringLiteral("загрузки"));
    store.setflag(u"TForm68.CheckBox3", true);
    store.checkbutton(u"TForm60.RadioButton2");
    store.setnumber(u"TForm60.SpinEdit1", 25);

    app::TForm68 files(store);
    EXPECT_EQ(control<QLineEdit>(&files, "Edit1")->text(), QStringLiteral("загрузки"));
    EXPECT_TRUE(control<QCheckBox>(&files, "CheckBox3")->isChecked());
    app::TForm60 lines(store);
    EXPECT_TRUE(control<QRadioButton>(&lines, "RadioButton2")->isChecked());
    // The store was told about RadioButton2 alone; RadioButton1, on by default, has to go off with
    // it.
    EXPECT_FALSE(control<QRadioButton>(&lines, "RadioButton1")->isChecked());
    EXPECT_EQ(control<QSpinBox>(&lines, "SpinEdit1")->value(), 25);

    // Edits in the windows reach the store.
    files.show();
    lines.show();
    auto* prefix = control<QLineEdit>(&files, "Edit2");
    // Selecting the default "file" makes the typing replace it; otherwise the letters would be
    // added to it.
    prefix->selectAll();
    QTest::keyClicks(prefix, QStringLiteral("doc"));
    // Read without Enter or a change of focus, so the edit has to write to the store while it is
    // being typed in.
    EXPECT_EQ(store.text(u"TForm68.Edit2"), QStringLiteral("doc"));
    QTest::mouseClick(control<QCheckBox>(&files, "CheckBox1"), Qt::LeftButton);
    EXPECT_TRUE(store.flag(u"TForm68.CheckBox1"));
    // RadioButton2 was on until now, so the click must change both entries in the store.
    QTest::mouseClick(control<QRadioButton>(&lines, "RadioButton1"), Qt::LeftButton);
    EXPECT_TRUE(store.buttonchecked(u"TForm60.RadioButton1"));
    EXPECT_FALSE(store.buttonchecked(u"TForm60.RadioButton2"));
    // One step up from the 25 set at the start.
    control<QSpinBox>(&lines, "SpinEdit1")->stepUp();
    EXPECT_EQ(store.number(u"TForm60.SpinEdit1"), 26);

    // Changes of the store (a load, a reset, a run) reach the open windows.
    store.settext(u"TForm68.Edit4", QStringLiteral("/files/"));
    // The window is already open and is not rebuilt, so the value can only arrive through the
    // store's notice of the change.
    EXPECT_EQ(control<QLineEdit>(&files, "Edit4")->text(), QStringLiteral("/files/"));
    // Takes back what the click above set, so the box really has to change.
    store.setflag(u"TForm68.CheckBox1", false);
    EXPECT_FALSE(control<QCheckBox>(&files, "CheckBox1")->isChecked());
    store.checkbutton(u"TForm60.RadioButton2");
    EXPECT_TRUE(control<QRadioButton>(&lines, "RadioButton2")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(&lines, "RadioButton1")->isChecked());
    // The value 0 lies below the edit's minimum, so the edit shows 1. What the store itself holds
    // afterwards is not checked here.
    store.setnumber(u"TForm60.SpinEdit1", 0);
    EXPECT_EQ(control<QSpinBox>(&lines, "SpinEdit1")->value(), 1);
}

TEST(MacroSettingsWindows, SpinEditsKeepTheirBoundsInWindowAndStore)
{
    SettingsStore store;
    app::TForm76 intid(store);
    auto* start = control<QSpinBox>(&intid, "SpinEdit1");
    EXPECT_EQ(start->minimum(), 0);
    EXPECT_EQ(start->maximum(), 7777777);
    start->setValue(7777777);
    EXPECT_EQ(store.number(u"TForm76.SpinEdit1"), 7777777);
    // The edit cuts 8000000 down to its maximum, which it already shows, so its value does not
    // change and the store must keep 7777777.
    start->setValue(8000000);
    EXPECT_EQ(start->value(), 7777777);
    EXPECT_EQ(store.number(u"TForm76.SpinEdit1"), 7777777);
    // A run raising the value past the limit stops at it.
    store.setnumber(u"TForm76.SpinEdit1", 7777778);
    EXPECT_EQ(start->value(), 7777777);
    // After being stopped at the limit the edit must still follow the store back into the range.
    store.setnumber(u"TForm76.SpinEdit1", 5);
    EXPECT_EQ(start->value(), 5);

    app::TForm87 count(store);
    auto* step = control<QSpinBox>(&count, "SpinEdit2");
    // SpinEdit2 takes the whole range of int, so negative values are allowed, and -40 must reach
    // the store as it is.
    EXPECT_EQ(step->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(step->maximum(), std::numeric_limits<int>::max());
    step->setValue(-40);
    EXPECT_EQ(store.number(u"TForm87.SpinEdit2"), -40);

    app::TForm60 lines(store);
    auto* n = control<QSpinBox>(&lines, "SpinEdit1");
    // The lower bound of 1 is what turns a stored 0 into a shown 1 in the test before.
    EXPECT_EQ(n->minimum(), 1);
    EXPECT_EQ(n->maximum(), 100000);
}

TEST(MacroSettingsWindows, EscAndTheDoneButtonCloseWithoutChangingAnything)
{
    const char* const windows[] = {"TForm60", "TForm62", "TForm68", "TForm69",
                                   "TForm76", "TForm81", "TForm87"};
    for (const char* name : windows) {
        SCOPED_TRACE(name);
        SettingsStore store;
        // One character for each flag, in the order of keys(): flags on, off, on give "101". Only
        // flags go into this snapshot; the counter below watches for changes as well.
        const QByteArray before = [&] {
            QByteArray b;
            for (const QString& k : store.keys())
                if (store.kind(k) == project::Kind::flag) b += store.flag(k) ? '1' : '0';
            return b;
        }();
        int changes = 0;
        // Connected before the window is made, so a write to the store while the window is being
        // built would be counted too.
        QObject::connect(&store, &SettingsStore::changed, [&] { ++changes; });
        auto w = makewindow(QString::fromLatin1(name), store);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Sent to the dialog itself rather than to a control; QDialog answers Esc by rejecting,
        // which hides it.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());

        // Closing only hides the window, and the pointer still owns it, so the same object is
        // shown again to try the button.
        w->show();
        QTest::mouseClick(control<QPushButton>(w.get(), "Button1"), Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
        // Counted over the building of the window and both ways of closing it.
        EXPECT_EQ(changes, 0);
        // Built in the same way and key order as the first snapshot, so a flag that flipped or a
        // flag key that was added shows as a difference.
        QByteArray after;
        for (const QString& k : store.keys())
            if (store.kind(k) == project::Kind::flag) after += store.flag(k) ? '1' : '0';
        EXPECT_EQ(after, before);
    }
}
