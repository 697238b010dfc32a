// The main window's parsing-setup side: the boundaries tab on page 2, its openers, and the
// boundary editor showing the very text a run cuts from.

#include "app/main_window.h"
#include "app/session.h"
#include "main_window_fixture.h"
#include "project/settings_store.h"
#include "setup/address_rules_windows.h"
#include "setup/boundary_editor_window.h"
#include "setup/boundary_options_window.h"
#include "setup/boundary_slots.h"
#include "setup/setup_state.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "widgets/maker_addresses.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace hv;

namespace {

class SetupWindowsTest : public hv::test::MainWindowFixture {
protected:
    void select(int row)
    {
        auto* list = child<QListView>("ListBox1");
        list->setCurrentIndex(list->model()->index(row, 0));
    }
};

using hv::test::waituntil;

} // namespace

TEST_F(SetupWindowsTest, TheEditorShowsTheRunsTextAndALineBreakMarkerSetOnItIsCut)
{
    test::LoopbackServer server;
    server.route("/p", test::Route::text("<html>\n<h1>\nЗаголовок\n</h1>\n<p>текст</p>\n</html>"));
    store().list(u"TForm1.ListBox1")->setitems({server.url(QStringLiteral("/p"))});
    store().settext(u"TForm1.Edit7", home.path() + QStringLiteral("out"));
    select(0);

    // The "..." of boundary 1 opens the editor on the link.
    QSignalSpy shown(&form->boundaryeditor(), &setup::TForm5::pageshown);
    QTest::mouseClick(child<QPushButton>("Button10"), Qt::LeftButton);
    ASSERT_TRUE(shown.wait(hv::test::kExpectMs));
    EXPECT_EQ(form->setupstate().boundaryslot, 1);
    const QString editortext = form->boundaryeditor()
                                   .findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"))
                                   ->toPlainText();
    form->boundaryeditor().reject();

    // A marker set on what the editor shows, "{br}" for its line break, is cut by a run.
    EXPECT_TRUE(editortext.contains(QStringLiteral("<h1>\nЗаголовок\n</h1>")));
    store().checkbutton(u"TForm1.RadioButton1");
    store().setflag(u"TForm1.CheckBox11", true);
    store().settext(u"TForm1.Edit5", QStringLiteral("<h1>{br}"));
    store().settext(u"TForm1.Edit6", QStringLiteral("{br}</h1>"));
    QSignalSpy ready(form.get(), &app::TForm1::previewready);
    child<QAction>("ToolButton7")->trigger();
    ASSERT_TRUE(waituntil([&] { return ready.count() == 1 && session->canstartrun(); }));
    QFile out(form->lastpreview().file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(decode1251(out.readAll()), QStringLiteral("Заголовок\r\n"));
}

// The link list's context menu carries the setters of the title and boundaries 1 to 12: each
// fills the editor from its row, shows the boundary's tab first and opens the editor; without a
// current link every one of them refuses.
TEST_F(SetupWindowsTest, LinkListMenuSettersOpenTheEditorOnTheirBoundary)
{
    auto* menu = child<QMenu>("PopupMenu2");
    ASSERT_TRUE(menu);
    const auto item = [menu](const QString& name) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->objectName() == name) return a;
        return nullptr;
    };
    struct Setter {
        QString item;
        const setup::BoundarySlot* row;
    };
    QList<Setter> setters;
    for (const setup::BoundarySlot& s : setup::boundaryslots())
        for (const char* setter : s.setters) {
            const QString name = setter ? QString::fromLatin1(setter).section(u'.', 1) : QString();
            if (name.startsWith(u'N')) setters.append({name, &s});
        }
    ASSERT_EQ(setters.size(), 13);

    for (const Setter& s : setters) {
        const QString code = QString::number(s.row->code);
        store().settext(QString::fromLatin1(s.row->start), QStringLiteral("<s") + code + u'>');
        store().settext(QString::fromLatin1(s.row->end), QStringLiteral("</s") + code + u'>');
        store().settext(QString::fromLatin1(s.row->startnumber), QStringLiteral("1") + code);
        store().settext(QString::fromLatin1(s.row->endnumber), QStringLiteral("2") + code);
    }
    // A local page that is missing: the editor's load ends at once in its failure text.
    store().list(u"TForm1.ListBox1")->setitems({home.path() + QStringLiteral("missing.html")});
    auto* pages = child<QTabWidget>("PageControl1");
    setup::TForm5& editor = form->boundaryeditor();
    const auto field = [&editor](const char* name) {
        return editor.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    };

    // No current link: each item and "просмотреть код/задать границы" refuse, nothing opens.
    form->setupstate().boundaryslot = 4;
    for (const Setter& s : setters) item(s.item)->trigger();
    item(QStringLiteral("N12"))->trigger();
    EXPECT_EQ(fake->texts(QStringLiteral("message")),
              QStringList(14, QStringLiteral("пожалуйста выделите нужный url из списка")));
    EXPECT_EQ(form->setupstate().boundaryslot, 4);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(pages->currentIndex(), 0);

    select(0);
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.item.toStdString());
        const QString code = QString::number(s.row->code);
        pages->setCurrentIndex(1);
        editor.fillfields(QStringLiteral("9"), QStringLiteral("x"), QStringLiteral("9"),
                          QStringLiteral("y"));
        item(s.item)->trigger();
        EXPECT_EQ(form->setupstate().boundaryslot, s.row->code);
        EXPECT_EQ(field("Edit1"), QStringLiteral("<s") + code + u'>');
        EXPECT_EQ(field("Edit2"), QStringLiteral("</s") + code + u'>');
        EXPECT_EQ(field("Edit3"), QStringLiteral("1") + code);
        EXPECT_EQ(field("Edit5"), QStringLiteral("2") + code);
        EXPECT_EQ(pages->currentIndex(), s.row->code == 10 ? 0 : 2);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &editor);
        editor.reject();
    }
    // "просмотреть код/задать границы" opens the editor on the boundary edited last.
    item(QStringLiteral("N12"))->trigger();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(form->setupstate().boundaryslot, setters.last().row->code);
    EXPECT_EQ(field("Edit1"), QStringLiteral("<s14>"));
    editor.reject();
}

TEST_F(SetupWindowsTest, OpenersOfTheBoundariesTab)
{
    // The boundaries tab is page 2 and the link boundary's row is on page 1.
    auto* pages = child<QTabWidget>("PageControl1");
    EXPECT_TRUE(pages->widget(2)->findChild<QWidget*>(QStringLiteral("CheckBox11")));
    EXPECT_TRUE(pages->widget(1)->findChild<QWidget*>(QStringLiteral("Edit8")));
    EXPECT_EQ(store().caption(u"TForm1.CheckBox11"), child<QAbstractButton>("CheckBox11")->text());

    QTest::mouseClick(child<QPushButton>("Button49"), Qt::LeftButton);
    EXPECT_TRUE(form->boundaryoptions().isVisible());
    EXPECT_EQ(form->boundaryoptions().windowModality(), Qt::ApplicationModal);
    form->boundaryoptions().reject();
    child<QAction>("ToolButton29")->trigger();
    EXPECT_TRUE(form->boundaryoptions().isVisible());
    form->boundaryoptions().reject();

    // The keyword filter's window and the htm-to-txt settings come from the function windows.
    QTest::mouseClick(child<QPushButton>("Button56"), Qt::LeftButton);
    auto* keywords = form->findChild<QDialog*>(QStringLiteral("TForm67"));
    ASSERT_TRUE(keywords);
    EXPECT_TRUE(keywords->isVisible());
    keywords->reject();
    form->showhtmtotxtsettings();
    auto* htm = form->findChild<QDialog*>(QStringLiteral("TForm39"));
    ASSERT_TRUE(htm);
    EXPECT_TRUE(htm->isVisible());
    htm->reject();

    QTest::mouseClick(child<QPushButton>("Button58"), Qt::LeftButton);
    EXPECT_TRUE(form->maincoderules().isVisible());
    form->maincoderules().reject();

    // "условия" opens the conditions window, modal, without a loop of its own.
    QTest::mouseClick(child<QPushButton>("Button57"), Qt::LeftButton);
    QWidget* conditions = QApplication::activeModalWidget();
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->objectName(), QStringLiteral("TForm83"));
    conditions->close();

    // Image8 shows page 2 and folds the link generator away.
    pages->setCurrentIndex(0);
    QTest::mouseClick(child<QAbstractButton>("Image8"), Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(child<QWidget>("Panel1")->height(), 0);

    // The help label shows only with its page's address and opens it.
    widgets::setmakeraddress(widgets::MakerAddress::HelpSkipMacro, QStringLiteral("https://h/"));
    form->HeroLabelClick();
    EXPECT_EQ(fake->texts(QStringLiteral("shellopen")),
              QStringList({QStringLiteral("https://h/")}));
    widgets::resetmakeraddresses();
}
