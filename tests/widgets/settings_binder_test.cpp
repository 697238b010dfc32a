// The binder on every kind of control a settings window uses, in a window built in code.

#include "project/settings_store.h"
#include "support/test_support.h"
#include "widgets/settings_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using hv::project::SettingsStore;
using hv::widgets::SettingsBinder;

namespace {

// Adds a control to the window under the object name the binder looks it up by. The window must
// already have a layout, because window->layout() is used unchecked; the layout also makes the
// window the control's parent and so its owner.
template <typename T> T* add(QWidget* window, const char* name)
{
    auto* w = new T(window);
    w->setObjectName(QLatin1StringView(name).toString());
    window->layout()->addWidget(w);
    return w;
}

// A cut-down main window with one control of each kind the binder handles. It refers to the
// caller's store, so each test declares the store first and thereby destroys it last.
struct MainWindowPart {
    explicit MainWindowPart(SettingsStore& store)
    {
        window.setObjectName(QStringLiteral("TForm1"));
        // The layout installs itself on the window, and this has to happen before the first add().
        new QVBoxLayout(&window);
        enable = add<QCheckBox>(&window, "CheckBox11");
        extension = add<QComboBox>(&window, "ComboBox1");
        extension->addItems({QStringLiteral("htm"), QStringLiteral("txt"), QStringLiteral("csv")});
        exclusions = add<QPlainTextEdit>(&window, "Memo1");
        links = add<QListView>(&window, "ListBox1");
        pages = add<QTabWidget>(&window, "PageControl1");
        for (const char* t : {"контент", "ссылки", "задание границ парсинга"})
            pages->addTab(new QWidget, QString::fromUtf8(t));
        // The three radio buttons share one parent, so Qt treats them as one exclusive group. The
        // order here gives the choice numbers the tests use: 0, 1 and 2.
        ansi = add<QRadioButton>(&window, "RadioButton8");
        utf8 = add<QRadioButton>(&window, "RadioButton11");
        nobom = add<QRadioButton>(&window, "RadioButton12");
        marker = add<QLineEdit>(&window, "Edit5");
        perfolder = add<QSpinBox>(&window, "SpinEdit1");
        unrelated = add<QLineEdit>(&window, "Edit999");
        // Created last, when all controls, combo box items and tab pages are in place, so a stored
        // value such as page 2 has something to select.
        binder = new SettingsBinder(store, &window);
    }
    QWidget window;
    QCheckBox* enable;
    QComboBox* extension;
    QPlainTextEdit* exclusions;
    QListView* links;
    QTabWidget* pages;
    QRadioButton *ansi, *utf8, *nobom;
    QLineEdit* marker;
    QSpinBox* perfolder;
    QLineEdit* unrelated;
    SettingsBinder* binder;
};

} // namespace

TEST(SettingsBinder, BindsControlsByObjectNameOnly)
{
    SettingsStore store;
    MainWindowPart w(store);
    const QStringList keys = w.binder->boundkeys();
    // Eleven controls are added and Edit999 is left out, which leaves ten. Each radio button
    // counts under its own key, although the group's choice is kept under the first one.
    EXPECT_EQ(keys.size(), 10);
    EXPECT_FALSE(keys.contains(QStringLiteral("TForm1.Edit999")));
    EXPECT_TRUE(keys.contains(QStringLiteral("TForm1.RadioButton12")));
    w.unrelated->setText(QStringLiteral("x"));
    EXPECT_FALSE(store.contains(u"TForm1.Edit999"));
}

TEST(SettingsBinder, CheckBoxCarriesStateAndBoundaryName)
{
    SettingsStore store;
    MainWindowPart w(store);
    // The fixture gives the check box no text, so this caption can only have come through the
    // binding.
    EXPECT_EQ(w.enable->text(), QStringLiteral("границы парсинга 1"));
    EXPECT_FALSE(w.enable->isChecked());
    store.setcaption(u"TForm1.CheckBox11", QStringLiteral("текст"));
    EXPECT_EQ(w.enable->text(), QStringLiteral("текст"));
    // Flag and caption live under the same key; ticking the box must not wipe the caption set just
    // before.
    w.enable->setChecked(true);
    EXPECT_TRUE(store.flag(u"TForm1.CheckBox11"));
    EXPECT_EQ(store.caption(u"TForm1.CheckBox11"), QStringLiteral("текст"));
}

TEST(SettingsBinder, ComboBoxHoldsFreeText)
{
    SettingsStore store;
    MainWindowPart w(store);
    // A combo box is not editable by default, so the binder must have switched this on. Without
    // it, "xml" below, which is not among the items, could not be shown.
    EXPECT_TRUE(w.extension->isEditable());
    EXPECT_EQ(w.extension->currentText(), QStringLiteral("htm"));
    w.extension->setCurrentIndex(2);
    EXPECT_EQ(store.text(u"TForm1.ComboBox1"), QStringLiteral("csv"));
    store.settext(u"TForm1.ComboBox1", QStringLiteral("xml"));
    EXPECT_EQ(w.extension->currentText(), QStringLiteral("xml"));
}

TEST(SettingsBinder, MemosShowLineFeedsWhereTheStoreKeepsCrLf)
{
    SettingsStore store;
    // Stored before the window exists, so this covers the first load; the typing below covers the
    // way back to the store.
    store.settext(u"TForm1.Memo1", QStringLiteral("a\r\nb"));
    MainWindowPart w(store);
    EXPECT_EQ(w.exclusions->toPlainText(), QStringLiteral("a\nb"));
    w.exclusions->show();
    w.exclusions->moveCursor(QTextCursor::End);
    QTest::keyClick(w.exclusions, Qt::Key_Return);
    QTest::keyClicks(w.exclusions, QStringLiteral("c"));
    EXPECT_EQ(store.text(u"TForm1.Memo1"), QStringLiteral("a\r\nb\r\nc"));

    QWidget rules;
    rules.setObjectName(QStringLiteral("TForm61"));
    new QVBoxLayout(&rules);
    auto* rich = add<QTextEdit>(&rules, "RichEdit1");
    new SettingsBinder(store, &rules);
    rich->setPlainText(QStringLiteral("x|y\nz|w"));
    EXPECT_EQ(store.text(u"TForm61.RichEdit1"), QStringLiteral("x|y\r\nz|w"));
    // The text looks like markup and ends in a line break. It must appear literally, as setting it
    // as HTML would swallow the tag, and the empty last line must survive.
    store.settext(u"TForm61.RichEdit1", QStringLiteral("<b>|\r\n"));
    EXPECT_EQ(rich->toPlainText(), QStringLiteral("<b>|\n"));
}

TEST(SettingsBinder, ListViewShowsTheListSlot)
{
    SettingsStore store;
    MainWindowPart w(store);
    // The list is filled after binding, so the view has to follow later changes of the slot.
    store.list(u"TForm1.ListBox1")
        ->setitems({QStringLiteral("http://a.ru/"), QStringLiteral("http://b.ru/")});
    ASSERT_EQ(w.links->model()->rowCount(), 2);
    EXPECT_EQ(w.links->model()->index(1, 0).data().toString(), QStringLiteral("http://b.ru/"));
}

TEST(SettingsBinder, TabWidgetKeepsTheRealPageIndex)
{
    SettingsStore store;
    store.setchoice(u"TForm1.PageControl1", 2);
    MainWindowPart w(store);
    EXPECT_EQ(w.pages->currentIndex(), 2);
    w.pages->setCurrentIndex(1);
    EXPECT_EQ(store.choice(u"TForm1.PageControl1"), 1);
}

TEST(SettingsBinder, RadioGroupMayHaveNoButtonChosen)
{
    SettingsStore store;
    MainWindowPart w(store);
    EXPECT_TRUE(w.ansi->isChecked());
    w.nobom->setChecked(true);
    // The choice is kept under the key of the group's first button, and nobom is third, hence 2.
    EXPECT_EQ(store.choice(u"TForm1.RadioButton8"), 2);
    EXPECT_FALSE(w.ansi->isChecked());
    // Qt ignores setChecked(false) on the checked button of an auto-exclusive group, so clearing
    // the group takes more than unchecking it. The last check of this test makes sure exclusivity
    // is on afterwards.
    store.setchoice(u"TForm1.RadioButton8", -1);
    EXPECT_FALSE(w.ansi->isChecked());
    EXPECT_FALSE(w.utf8->isChecked());
    EXPECT_FALSE(w.nobom->isChecked());
    store.checkbutton(u"TForm1.RadioButton11");
    EXPECT_TRUE(w.utf8->isChecked());
    EXPECT_TRUE(w.utf8->autoExclusive());
}

TEST(SettingsBinder, EditsAndSpinBoxesLoseNothing)
{
    SettingsStore store;
    MainWindowPart w(store);
    // Longer than QLineEdit's default limit of 32767 characters, which would cut the text.
    // Likewise a spin box stops at 99 unless its maximum is raised.
    const QString longmarker(40000, QLatin1Char('m'));
    store.settext(u"TForm1.Edit5", longmarker);
    EXPECT_EQ(w.marker->text(), longmarker);
    EXPECT_EQ(w.perfolder->maximum(), 77777777);
    w.perfolder->setValue(50000000);
    EXPECT_EQ(store.number(u"TForm1.SpinEdit1"), 50000000);
}

TEST(SettingsBinder, MemosShowAndKeepEveryCharacterOfTheirText)
{
    // Texts pasted from web pages carry no-break spaces and line separators; showing them in a
    // window must not turn them into blanks and line breaks in the store.
    const QString stored = QStringLiteral("a\u00A0b\r\nc\u2028d\r\n\u00A0");
    SettingsStore store;
    store.settext(u"TForm57.Memo1", stored);
    store.settext(u"TForm61.RichEdit1", stored);
    QWidget form57;
    form57.setObjectName(QStringLiteral("TForm57"));
    auto* memo = new QPlainTextEdit(&form57);
    memo->setObjectName(QStringLiteral("Memo1"));
    QWidget form61;
    form61.setObjectName(QStringLiteral("TForm61"));
    auto* rich = new QTextEdit(&form61);
    rich->setObjectName(QStringLiteral("RichEdit1"));
    new SettingsBinder(store, &form57);
    new SettingsBinder(store, &form61);
    // Nothing has been edited yet, so binding alone must leave the store as it was. toPlainText()
    // would not do for writing back: it turns U+00A0 into a blank and U+2028 into a line feed.
    EXPECT_EQ(store.text(u"TForm57.Memo1"), stored);
    EXPECT_EQ(store.text(u"TForm61.RichEdit1"), stored);

    // An edit keeps them too, and a change of the store shows without loss.
    form57.show();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(store.text(u"TForm57.Memo1"), stored + u'x');
    rich->moveCursor(QTextCursor::End);
    // The line feed typed into the control reaches the store as CR LF, while the U+2028 already in
    // the text stays itself.
    rich->insertPlainText(QStringLiteral("\ny"));
    EXPECT_EQ(store.text(u"TForm61.RichEdit1"), stored + QStringLiteral("\r\ny"));
    store.settext(u"TForm57.Memo1", QStringLiteral("\u00A0"));
    // Read from the document, because toPlainText() would report a plain blank here and hide the
    // difference.
    EXPECT_EQ(memo->document()->characterAt(0), QChar(0x00A0));
    EXPECT_EQ(store.text(u"TForm57.Memo1"), QStringLiteral("\u00A0"));
}

TEST(SettingsBinder, BindsUnderTheWindowNameItIsGiven)
{
    // The main window keeps its own object name and binds its controls under "TForm1".
    SettingsStore store;
    QWidget window;
    window.setObjectName(QStringLiteral("Form1"));
    new QVBoxLayout(&window);
    auto* threads = add<QLineEdit>(&window, "Edit35");
    SettingsBinder unnamed(store, &window);
    // With no name given, keys are built from the window's object name, and "Form1.Edit35" is not
    // a key that gets bound.
    EXPECT_TRUE(unnamed.boundkeys().isEmpty());
    auto* binder = new SettingsBinder(store, &window, QStringLiteral("TForm1"));
    EXPECT_EQ(binder->boundkeys(), QStringList{QStringLiteral("TForm1.Edit35")});
    // Nothing was stored in this test, so "10" is the store's own default arriving in the empty
    // edit.
    EXPECT_EQ(threads->text(), QStringLiteral("10"));
    threads->setText(QStringLiteral("7"));
    EXPECT_EQ(store.text(u"TForm1.Edit35"), QStringLiteral("7"));
    store.settext(u"TForm1.Edit35", QStringLiteral("3"));
    EXPECT_EQ(threads->text(), QStringLiteral("3"));
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
}
