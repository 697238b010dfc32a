// The link filter window driven as a user would: its couplings act on the user's edits only,
// the reset keeps texts and numbers, and Esc and "готово" close it.

#include "links/link_filter_window.h"
#include "project/project_reader.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "ui_link_filter_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using hv::links::TForm9;
using hv::project::SettingsStore;

namespace {

// The member order matters: form is built from store and messages, so both must come before it.
// Members are destroyed in reverse order, so both also outlive it.
struct Window {
    SettingsStore store;
    hv::platform::FakeMessages messages;
    TForm9 form{store, messages};
    Window()
    {
        // A control gets the keyboard focus only in the active window, so the form is shown and
        // activated before type() calls setFocus.
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
    }
    // Sends key events, so the form sees the user's edit and not a value set by code. The text
    // goes in at the cursor and replaces nothing, so a field with a default is cleared first when
    // the typed text must stand alone.
    void type(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClicks(control, text);
    }
};

} // namespace

TEST(LinkFilterWindow, TypingADepthChecksTheFilterAndRaisesTheUpperBound)
{
    Window w;
    auto& ui = *w.form.ui;
    // The default 3 would otherwise stay beside the typed 5. Emptying the field from code is no
    // user edit, so the flag tested next is still off.
    ui.Edit13->clear();
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox6"));
    w.type(ui.Edit13, QStringLiteral("5"));
    EXPECT_TRUE(ui.CheckBox6->isChecked());
    EXPECT_TRUE(w.store.flag(u"TForm9.CheckBox6"));
    // The upper bound starts at 3; the typed 5 lies above it, so it is pulled up to 5.
    EXPECT_EQ(w.store.text(u"TForm9.Edit1"), QStringLiteral("5"));

    // Length: the same coupling, and a smaller lower bound leaves the upper one alone.
    ui.Edit2->clear();
    w.type(ui.Edit2, QStringLiteral("4"));
    EXPECT_TRUE(w.store.flag(u"TForm9.CheckBox7"));
    EXPECT_EQ(w.store.text(u"TForm9.Edit3"), QStringLiteral("12"));

    // The prefix chooses its radio button and repeats itself in its hint.
    w.type(ui.Edit18, QStringLiteral("/x"));
    EXPECT_TRUE(ui.RadioButton4->isChecked());
    EXPECT_EQ(ui.Edit18->toolTip(), QStringLiteral("http://site.ru/x"));

    // A mask list typed in switches its filter on, emptied switches it off.
    w.type(ui.RichEdit2, QStringLiteral("*login*"));
    EXPECT_TRUE(w.store.flag(u"TForm9.CheckBox4"));
    ui.RichEdit2->selectAll();
    QTest::keyClick(ui.RichEdit2, Qt::Key_Delete);
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox4"));
}

TEST(LinkFilterWindow, ValuesFromAProjectCoupleNothing)
{
    Window w;
    hv::project::applyprojectentry(w.store, QLatin1StringView("HV_PARSING_EDIT_F9_13"),
                                   QStringLiteral("5"));
    hv::project::applyprojectentry(w.store, QLatin1StringView("HV_PARSING_RICH_F9_1"),
                                   QStringLiteral("*x*"));
    hv::project::applyprojectentry(w.store, QLatin1StringView("HV_PARSING_EDIT_F9_18"),
                                   QStringLiteral("http://b.test"));
    EXPECT_EQ(w.form.ui->Edit13->text(), QStringLiteral("5"));
    EXPECT_EQ(w.form.ui->RichEdit1->toPlainText(), QStringLiteral("*x*"));
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox6"));
    // Typed by hand, the 5 would have raised this bound. Here the range stays 5 to 3, which
    // performfilters reads as exactly 5.
    EXPECT_EQ(w.store.text(u"TForm9.Edit1"), QStringLiteral("3"));
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox8"));
    EXPECT_TRUE(w.store.buttonchecked(u"TForm9.RadioButton3"));
    // The hint is the exception: it follows the text wherever the text came from.
    EXPECT_EQ(w.form.ui->Edit18->toolTip(), QStringLiteral("http://b.test"));
}

TEST(LinkFilterWindow, SlashBoxesClearEachOtherAndResetKeepsTextsAndNumbers)
{
    Window w;
    auto& ui = *w.form.ui;
    QTest::mouseClick(ui.CheckBox3, Qt::LeftButton);
    EXPECT_TRUE(w.store.flag(u"TForm9.CheckBox3"));
    QTest::mouseClick(ui.CheckBox5, Qt::LeftButton);
    EXPECT_TRUE(w.store.flag(u"TForm9.CheckBox5"));
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox3"));
    QTest::mouseClick(ui.CheckBox3, Qt::LeftButton);
    EXPECT_FALSE(w.store.flag(u"TForm9.CheckBox5"));
    // A program setting one box leaves the other as it is.
    w.store.setflag(u"TForm9.CheckBox5", true);
    // Both boxes are now on, a state that clicks alone do not reach, because each click clears the
    // other box.
    EXPECT_TRUE(ui.CheckBox3->isChecked());

    ui.Edit13->clear();
    w.type(ui.Edit13, QStringLiteral("2"));
    w.type(ui.RichEdit1, QStringLiteral("*a*"));
    w.type(ui.Edit18, QStringLiteral("/p"));
    w.type(ui.Memo2, QStringLiteral("a|b"));
    // Typing the mask switched this filter on. Were it still off, finding it off after the reset
    // would prove nothing.
    ASSERT_TRUE(w.store.flag(u"TForm9.CheckBox8"));
    QTest::mouseClick(ui.Button2, Qt::LeftButton);
    for (const char* box :
         {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7",
          "CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"}) {
        EXPECT_FALSE(w.form.findChild<QCheckBox*>(QLatin1String(box))->isChecked()) << box;
    }
    // Typing /p had moved the choice to RadioButton4, so this shows the reset bringing it back.
    EXPECT_TRUE(ui.RadioButton3->isChecked());
    EXPECT_EQ(ui.Edit13->text(), QStringLiteral("2"));
    EXPECT_EQ(ui.RichEdit1->toPlainText(), QStringLiteral("*a*"));
    EXPECT_EQ(ui.Edit18->text(), QStringLiteral("http://site.ru/p"));
    EXPECT_EQ(ui.Memo2->toPlainText(), QStringLiteral("a|b"));
}

TEST(LinkFilterWindow, EscAndDoneClose)
{
    Window w;
    QTest::keyClick(&w.form, Qt::Key_Escape);
    EXPECT_FALSE(w.form.isVisible());
    w.form.show();
    QTest::mouseClick(w.form.ui->Button1, Qt::LeftButton);
    EXPECT_FALSE(w.form.isVisible());
    // The result is read after the button only; for Esc the test asks no more than that the window
    // is hidden.
    EXPECT_EQ(w.form.result(), QDialog::Accepted);
}
