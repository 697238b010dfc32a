// The boundaries tab, its setters and the per-boundary options window, driven offscreen on a
// stand-in main window bound under "TForm1".

#include "setup/boundaries_tab.h"

#include "project/project_reader.h"
#include "project/project_services.h"
#include "project/project_writer.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/boundary_slots.h"
#include "setup_fixture.h"
#include "support/temp_dir.h"
#include "widgets/settings_binder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::test {

namespace {

// The main window's side of the boundaries: the tab, the link boundary's row, the title
// boundary's controls of the content tab and the link list's menu setters.
class TabTest : public SetupTest {
protected:
    QWidget window;
    setup::TForm5 editor{context};
    setup::BoundarySetters* setters = nullptr;

    TabTest()
    {
        // The order matters: the window and its controls get their names first, the binder then
        // ties them to the slots under "TForm1", and the setters are wired last. A control's
        // object name is the part of its slot after the dot.
        window.setObjectName(QStringLiteral("TForm1"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new setup::BoundariesTab(&window));
        layout->addWidget(new setup::LinkBoundaryBox(&window));
        for (const char* name : {"Edit19", "Edit20", "Edit21", "Edit22"}) {
            auto* e = new QLineEdit(&window);
            e->setObjectName(QString::fromLatin1(name));
            layout->addWidget(e);
        }
        auto* title = new QPushButton(QStringLiteral("..."), &window);
        title->setObjectName(QStringLiteral("Button12"));
        // The window is the menu's parent, so it frees the menu, and the menu test can find it
        // among the window's children.
        layout->addWidget(title);
        // The link list's menu, as the main window builds it.
        setup::addsettermenuitems(*new QMenu(&window));
        new widgets::SettingsBinder(store, &window, QStringLiteral("TForm1"));
        setters = new setup::BoundarySetters(context, editor, &window);
        setters->wire();
        // The setters refuse to work without a current link, so there has to be one. The tests
        // look at the fields filled in, not at the page, so no file is needed behind it.
        host.links = {QStringLiteral("/nonexistent/page.html")};
        host.current = 0;
    }
    ~TabTest() override { editor.reject(); }

    // ASSERT cannot be used in a function that returns a value, so a missing control is reported
    // by its name with EXPECT and the null pointer is returned.
    template <class T> T* ctl(const QString& name) const
    {
        T* w = window.findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QString field(const char* name) const
    {
        return editor.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    static QString key(const char* slot) { return QString::fromLatin1(slot); }
    // For "TForm1.Edit5" the dot is at index 6, so the text from index 7 on is taken: "Edit5".
    // Without a dot indexOf gives -1, and the whole string is returned.
    static QString name(const char* slot) { return key(slot).mid(key(slot).indexOf(u'.') + 1); }
};

} // namespace

TEST_F(TabTest, EverySetterFillsTheEditorFromItsRow)
{
    // All rows are filled before any setter is used, and each value carries its row's code, so a
    // setter that reads a wrong row is caught. Row 4 gets <s4>, </s4>, 14 and 24. Number slots may
    // be null, and rows of the family further are left out of both loops.
    for (const setup::BoundarySlot& s : setup::boundaryslots()) {
        if (s.family == setup::BoundaryFamily::further) continue;
        const QString code = QString::number(s.code);
        store.settext(key(s.start), QStringLiteral("<s") + code + u'>');
        store.settext(key(s.end), QStringLiteral("</s") + code + u'>');
        if (s.startnumber) store.settext(key(s.startnumber), QStringLiteral("1") + code);
        if (s.endnumber) store.settext(key(s.endnumber), QStringLiteral("2") + code);
    }
    for (const setup::BoundarySlot& s : setup::boundaryslots()) {
        if (s.family == setup::BoundaryFamily::further) continue;
        for (const char* setter : s.setters) {
            // The array has places for more setters than some rows use; the unused ones are null.
            if (!setter) continue;
            SCOPED_TRACE(setter);
            const QString code = QString::number(s.code);
            // Stale values from another boundary must be overwritten.
            editor.fillfields(QStringLiteral("9"), QStringLiteral("x"), QStringLiteral("9"),
                              QStringLiteral("y"));
            // The page is set to 1 before each setter, so that a switch to another page can be
            // told from none.
            host.page = 1;
            // Menu items have names starting with N and are actions, which are triggered; the
            // other setters are buttons and get a real click.
            const bool menu = name(setter).startsWith(u'N');
            if (menu)
                ctl<QAction>(name(setter))->trigger();
            else
                QTest::mouseClick(ctl<QAbstractButton>(name(setter)), Qt::LeftButton);
            EXPECT_EQ(state.boundaryslot, s.code);
            EXPECT_EQ(field("Edit1"), QStringLiteral("<s") + code + u'>');
            EXPECT_EQ(field("Edit2"), QStringLiteral("</s") + code + u'>');
            // A repeating boundary has no occurrence numbers to choose, so both fields must show 0
            // in place of the 9 left there.
            const bool repeating = s.family == setup::BoundaryFamily::repeating;
            EXPECT_EQ(field("Edit3"), repeating ? QStringLiteral("0") : QStringLiteral("1") + code);
            EXPECT_EQ(field("Edit5"), repeating ? QStringLiteral("0") : QStringLiteral("2") + code);
            EXPECT_TRUE(editor.isVisible());
            // A menu setter also switches the main window's page: to 0 for code 10, to 2 for the
            // others. A button leaves the page at 1.
            EXPECT_EQ(host.page, menu ? (s.code == 10 ? 0 : 2) : 1);
            editor.reject();
        }
    }
}

TEST_F(TabTest, LinkListMenuOffersTheTitleAndBoundariesOneToTwelve)
{
    const QMenu* menu = window.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList items;
    // Names and texts are compared together and in order, so a swapped label fails as well as a
    // missing item. Separators are passed over.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->objectName() + u'=' + a->text();
    const QStringList expected{
        QStringLiteral("N12=просмотреть код/задать границы"),
        QStringLiteral("N57=задать границы парсинга заголовка"),
        QStringLiteral("N110=задать границы парсинга 1"),
        QStringLiteral("N210=задать границы парсинга 2"),
        QStringLiteral("N310=задать границы парсинга 3"),
        QStringLiteral("N410=задать границы парсинга 4"),
        QStringLiteral("N56=задать границы парсинга 5"),
        QStringLiteral("N61=задать границы парсинга 6"),
        QStringLiteral("N71=задать границы парсинга 7"),
        QStringLiteral("N81=задать границы парсинга 8"),
        QStringLiteral("N91=задать границы парсинга 9"),
        QStringLiteral("N101=задать границы парсинга 10"),
        QStringLiteral("N111=задать границы парсинга 11"),
        QStringLiteral("N121=задать границы парсинга 12"),
    };
    EXPECT_EQ(items, expected);
}

TEST_F(TabTest, WithoutACurrentLinkNothingOpens)
{
    host.current = -1;
    // The 4 is only a mark: a refused setter must not have changed it. A button, a menu setter and
    // the view item are tried in turn, which gives the same message three times.
    state.boundaryslot = 4;
    QTest::mouseClick(ctl<QAbstractButton>(QStringLiteral("Button10")), Qt::LeftButton);
    ctl<QAction>(QStringLiteral("N210"))->trigger();
    ctl<QAction>(QStringLiteral("N12"))->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList(3, QStringLiteral("пожалуйста выделите нужный url из списка")));
    EXPECT_EQ(state.boundaryslot, 4);
    EXPECT_FALSE(editor.isVisible());
    // N210 would switch the page if it had a link; refused, it must leave it alone.
    EXPECT_EQ(host.page, 0);
}

TEST_F(TabTest, ViewCodeBeforeAnySetterEditsBoundaryOne)
{
    store.settext(u"TForm1.Edit5", QStringLiteral("<b1>"));
    // No boundary has been chosen in this test yet, so the item falls back to number 1 and fills
    // the editor from that row.
    ctl<QAction>(QStringLiteral("N12"))->trigger();
    EXPECT_EQ(state.boundaryslot, 1);
    EXPECT_EQ(field("Edit1"), QStringLiteral("<b1>"));
    editor.reject();
    // After a setter it keeps that boundary and leaves the fields alone.
    state.boundaryslot = 25;
    // The "r" marks the first field. With boundary 25 already chosen the item must not refill the
    // fields, so the mark is still there afterwards.
    editor.fillfields(QStringLiteral("0"), QStringLiteral("r"), QStringLiteral("0"), QString());
    ctl<QAction>(QStringLiteral("N12"))->trigger();
    EXPECT_EQ(state.boundaryslot, 25);
    EXPECT_EQ(field("Edit1"), QStringLiteral("r"));
}

TEST_F(TabTest, ReadyButtonChoosesThePartsModeForAnyEnabledBoundary)
{
    // The other mode is checked first, so a switch to RadioButton1 can be seen. The first click
    // only changes the page, as no counted boundary is on; the second, with CheckBox100 on,
    // changes the mode too.
    store.checkbutton(u"TForm1.RadioButton2");
    store.setflag(u"TForm1.CheckBox12", true); // the title alone does not count
    host.page = 2;
    QTest::mouseClick(ctl<QAbstractButton>(QStringLiteral("Button38")), Qt::LeftButton);
    EXPECT_EQ(host.page, 0);
    EXPECT_FALSE(store.buttonchecked(u"TForm1.RadioButton1"));
    // The box is clicked and not set in the store, so the test also covers the way from the
    // control to its slot.
    QTest::mouseClick(ctl<QCheckBox>(QStringLiteral("CheckBox100")), Qt::LeftButton);
    QTest::mouseClick(ctl<QAbstractButton>(QStringLiteral("Button38")), Qt::LeftButton);
    EXPECT_TRUE(store.buttonchecked(u"TForm1.RadioButton1"));
}

TEST_F(TabTest, HintCopiesAndOccurrenceRefills)
{
    // The marker is 300 characters long, and its hint must hold it uncut. Edit116 is changed in
    // the control and Edit22 below through the store, and the hint must follow either way.
    const QString marker(300, u'м');
    ctl<QLineEdit>(QStringLiteral("Edit116"))->setText(marker);
    EXPECT_EQ(ctl<QLineEdit>(QStringLiteral("Edit116"))->toolTip(), marker);
    store.settext(u"TForm1.Edit22", QStringLiteral("</h1>"));
    EXPECT_EQ(ctl<QLineEdit>(QStringLiteral("Edit22"))->toolTip(), QStringLiteral("</h1>"));

    for (const char* name : {"Edit14", "Edit26", "Edit21"}) {
        auto* e = ctl<QLineEdit>(QString::fromLatin1(name));
        e->clear();
        // The event is sent directly, as focus cannot be relied on offscreen. sendEvent does not
        // take ownership, so the event can live on the stack. Leaving an emptied field puts 0 back
        // into Edit14 and Edit21, while Edit26 stays empty.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    EXPECT_EQ(store.text(u"TForm1.Edit14"), QStringLiteral("0"));
    EXPECT_EQ(store.text(u"TForm1.Edit26"), QString());
    EXPECT_EQ(store.text(u"TForm1.Edit21"), QStringLiteral("0"));
}

TEST_F(TabTest, NamesShowOnTheBoxAndInTheOptionsWindowAtItsNextShow)
{
    setup::TForm57 options(context, &editor);
    options.openwindow();
    // The window is open while the name changes. The box shows the new name at once, but the
    // options window takes it over only when openwindow is called again. CheckBox3 belongs to tab
    // index 2.
    store.setcaption(u"TForm1.CheckBox3", QStringLiteral("цена"));
    EXPECT_EQ(ctl<QCheckBox>(QStringLiteral("CheckBox3"))->text(), QStringLiteral("цена"));
    EXPECT_NE(options.PageControl1()->tabText(2), QStringLiteral("цена"));
    options.reject();
    options.openwindow();
    EXPECT_EQ(options.PageControl1()->tabText(2), QStringLiteral("цена"));
    // The menu renews its labels when it is about to show, so the signal is emitted by hand
    // without opening it. Its labels have a space in front of the name.
    emit options.PopupMenu1()->aboutToShow();
    EXPECT_EQ(options.PopupMenu1()->actions().at(2)->text(), QStringLiteral(" цена"));
    options.reject();
}

TEST_F(TabTest, EditsSurviveSavingAndLoadingTheProject)
{
    setup::TForm57 options(context, &editor);
    const QString longmarker = QStringLiteral("<div class=\"") + QString(200, u'щ') + u'"';
    ctl<QLineEdit>(QStringLiteral("Edit27"))->setText(longmarker);
    ctl<QCheckBox>(QStringLiteral("CheckBox93"))->setChecked(true);
    // Saving reads the store and not the controls, so it is made sure here that the edit has
    // arrived there; otherwise the fault would look like one of the file.
    ASSERT_TRUE(store.flag(u"TForm1.CheckBox93"));
    ctl<QLineEdit>(QStringLiteral("Edit8"))->setText(QStringLiteral("<a>"));
    options.findChild<QLineEdit*>(QStringLiteral("Edit59"))->setText(QStringLiteral("до"));
    options.findChild<QSpinBox*>(QStringLiteral("SpinEdit20"))->setValue(99000);
    options.findChild<QPlainTextEdit*>(QStringLiteral("Memo19"))
        ->setPlainText(QStringLiteral("a|b"));
    store.setcaption(u"TForm1.CheckBox91", QStringLiteral("двадцатая"));

    TempDir dir;
    const QString path = dir.path() + QStringLiteral("p.hvp");
    ASSERT_TRUE(project::saveproj(store, path, messages));
    // The project is read into a new store, so whatever is found below can only come from the file
    // or the defaults.
    project::SettingsStore loaded;
    project::ProjectServices services;
    services.usermessages = &messages;
    ASSERT_TRUE(project::LOADPROJ(loaded, services, path));

    // The second context has the loaded store in place of the fixture's and shares the rest with
    // it. The window after it is built in the same order as in the fixture: name, controls,
    // binder, setters.
    setup::SetupContext other{loaded, requests, useragents, messages, state, host};
    QWidget reloaded;
    reloaded.setObjectName(QStringLiteral("TForm1"));
    new setup::BoundariesTab(&reloaded);
    new widgets::SettingsBinder(loaded, &reloaded, QStringLiteral("TForm1"));
    setup::BoundarySetters wired(other, editor, &reloaded);
    wired.wire();
    auto* marker = reloaded.findChild<QLineEdit*>(QStringLiteral("Edit27"));
    EXPECT_EQ(marker->text(), longmarker);
    EXPECT_EQ(marker->toolTip(), longmarker);
    EXPECT_TRUE(reloaded.findChild<QCheckBox*>(QStringLiteral("CheckBox93"))->isChecked());
    EXPECT_EQ(reloaded.findChild<QCheckBox*>(QStringLiteral("CheckBox91"))->text(),
              QStringLiteral("двадцатая"));
    EXPECT_EQ(loaded.text(u"TForm1.Edit8"), QStringLiteral("<a>"));
    // This window is never opened: its controls must show the loaded values as soon as it is
    // built.
    setup::TForm57 reopened(other, nullptr);
    EXPECT_EQ(reopened.findChild<QLineEdit*>(QStringLiteral("Edit59"))->text(),
              QStringLiteral("до"));
    EXPECT_EQ(reopened.findChild<QSpinBox*>(QStringLiteral("SpinEdit20"))->value(), 99000);
    EXPECT_EQ(loaded.text(u"TForm57.Memo19"), QStringLiteral("a|b"));
}

TEST_F(SetupTest, OptionsMacroPictureAndReset)
{
    setup::TForm57 options(context, nullptr);
    options.openwindow();
    auto* edit31 = options.findChild<QLineEdit*>(QStringLiteral("Edit31"));
    edit31->setText(QStringLiteral("aXXb"));
    // Start 1 and length 2 select "XX", which the macro is to replace.
    edit31->setSelection(1, 2);
    // The picture opens the macro menu and records the tab it was clicked on, so that the menu
    // knows which field to write to. Actions count from 0 and the macros from 1, so action 2
    // inserts HV_GRAN_3.
    QTest::mouseClick(options.findChild<QToolButton*>(QStringLiteral("Image40")), Qt::LeftButton);
    EXPECT_EQ(options.macro_target_tab(), 19);
    options.PopupMenu1()->actions().at(2)->trigger();
    // trigger() runs the action without closing the menu, and an open popup would catch the clicks
    // that follow.
    options.PopupMenu1()->hide();
    EXPECT_EQ(edit31->text(), QStringLiteral("a<HV_GRAN_3!>b"));

    store.setflag(u"TForm57.CheckBox40", true); // a hidden translate box
    store.setnumber(u"TForm57.SpinEdit7", 12);
    store.settext(u"TForm57.Memo20", QStringLiteral("x|y"));
    store.setcaption(u"TForm1.CheckBox5", QStringLiteral("имя"));
    // The reset asks first, so the answer is set before the click. After a no, the flag, the
    // number and the text must all be as they were.
    messages.answerno();
    QTest::mouseClick(options.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_TRUE(store.flag(u"TForm57.CheckBox40"));
    EXPECT_EQ(store.number(u"TForm57.SpinEdit7"), 12);
    EXPECT_EQ(store.text(u"TForm57.Edit31"), QStringLiteral("a<HV_GRAN_3!>b"));
    messages.answeryes();
    QTest::mouseClick(options.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(store.flag(u"TForm57.CheckBox40"));
    EXPECT_EQ(store.number(u"TForm57.SpinEdit7"), 0);
    EXPECT_EQ(store.text(u"TForm57.Memo20"), QString());
    EXPECT_EQ(store.text(u"TForm57.Edit31"), QString());
    // The name belongs to a slot of the main window, so resetting the options must not touch it.
    EXPECT_EQ(store.caption(u"TForm1.CheckBox5"), QStringLiteral("имя"));

    // The settings picture asks the host for the htm-to-txt window.
    const QList<QToolButton*> pictures = options.findChildren<QToolButton*>();
    // The settings picture has no object name, which is how it is found; the first such button is
    // clicked. Were there none, host.shown would stay empty and the check below would fail.
    for (QToolButton* b : pictures)
        if (b->objectName().isEmpty()) {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    EXPECT_EQ(host.shown, QStringList({QStringLiteral("TForm39")}));
}

} // namespace hv::test
