// The workbench shows what its tree highlights, and every edit stays with the document it was
// typed in: however the highlight moves (keys, the search by typed letters, Ctrl with a key, a
// drag, a deletion, a collapsed group), the window opens the highlighted node as a click does,
// with the open document's text and values parked first; the save commands and the project file
// keep every edit, and a document whose changed text is gone from its cache never stops a save.

#include "documents/project_file.h"
#include "support/wait_until.h"
#include "text/files/file_helpers.h"
#include "workbench_fixture.h"

#include <QFile>
#include <QToolBar>

#include <map>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using namespace hv;
using documents::AttributeField;
using documents::ChangedState;
using documents::DocumentAttributes;
using documents::nonode;
using documents::UnchangedState;
using hv::test::WorkbenchFixture;

// Key by key into the field, focused first, as the user types.
void typefocused(QWidget* widget, const QString& text)
{
    widget->setFocus();
    hv::test::typeinto(widget, text);
}

// Two groups of five documents, each with a text, a title, tags and a description of its own,
// as a loaded project has them: "Новости" a01 to a05, "Статьи" b01 to b05.
class HighlightFixture : public WorkbenchFixture {
public:
    // The moves and fields of the table reach the window.
    using WorkbenchFixture::ui;
    using WorkbenchFixture::window;
    int news = nonode;
    int articles = nonode;
    std::map<QString, int> ids;
    // The document files as written.
    std::map<int, QByteArray> files;

    void build()
    {
        news = group();
        project.settext(news, QStringLiteral("Новости"));
        articles = project.addgroup(QStringLiteral("Статьи"));
        for (const char* prefix : {"a", "b"}) {
            for (int i = 1; i <= 5; ++i) {
                const QString name = QStringLiteral("%1%2")
                                         .arg(QLatin1String(prefix))
                                         .arg(i, 2, 10, QLatin1Char('0'));
                const QByteArray text = "text " + name.toLatin1() + "\r\n";
                const int id =
                    add(name + QStringLiteral(".htm"), text, *prefix == 'a' ? news : articles);
                const int slot = project.slot(id);
                project.setattribute(slot, documents::TitleField, QStringLiteral("Title ") + name);
                project.setattribute(slot, documents::TagsField, QStringLiteral("tag,") + name);
                project.setattribute(slot, documents::DescriptionField,
                                     QStringLiteral("Desc ") + name);
                ids[name] = id;
                files[id] = text;
            }
        }
        ui().tw1->expandAll();
    }
    int doc(const char* name) { return ids.at(QString::fromLatin1(name)); }
    QString filename(int id) { return filenamepart(project.text(id)); }
    void pressbutton(QAction* action)
    {
        QWidget* button = ui().ToolBar1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // "сохранить изменения во всех файлах", waited for its worker.
    void saveall()
    {
        pressbutton(ui().ToolButton8);
        ASSERT_TRUE(hv::test::waituntil([&] { return ui().tw1->isEnabled(); }));
    }
    // "сохранить проект" into the file, waited for; the project read back from it.
    void saveproject(const QString& path, documents::WorkbenchProject& loaded)
    {
        messages.answerfile(path);
        pressbutton(ui().ToolButton6);
        ASSERT_TRUE(hv::test::waituntil([&] { return ui().ToolButton6->isEnabled(); }));
        ASSERT_EQ(documents::readprojectfile(path, project, loaded), documents::ProjectLoad::Loaded)
            << "no project file was saved";
    }
    // A point of the tree's viewport below its last row.
    QPoint blank()
    {
        QCoreApplication::processEvents();
        return {ui().tw1->viewport()->width() / 2, ui().tw1->viewport()->height() - 3};
    }
    QPoint rowpoint(int id)
    {
        const QModelIndex index = window->treemodel().indexof(id);
        ui().tw1->scrollTo(index);
        QCoreApplication::processEvents();
        return ui().tw1->visualRect(index).center();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        ui().tw1->setFocus();
        QTest::keyClick(ui().tw1, k, modifiers);
    }
};

// ---- The ways the highlight moves ----

struct Move {
    const char* name;
    void (*make)(HighlightFixture& f);
    // The node highlighted afterwards.
    const char* highlighted;
};

const Move moves[] = {
    {"End", [](HighlightFixture& f) { f.key(Qt::Key_End); }, "b05"},
    {"Home", [](HighlightFixture& f) { f.key(Qt::Key_Home); }, "Новости"},
    {"PageUp", [](HighlightFixture& f) { f.key(Qt::Key_PageUp); }, "Новости"},
    {"PageDown", [](HighlightFixture& f) { f.key(Qt::Key_PageDown); }, "b05"},
    // Every document's row is its path, which starts with "/": the search goes to the next.
    {"TypedLetter",
     [](HighlightFixture& f) {
         f.ui().tw1->setFocus();
         QTest::keyClick(f.ui().tw1, '/');
     },
     "a04"},
    {"CtrlEnd", [](HighlightFixture& f) { f.key(Qt::Key_End, Qt::ControlModifier); }, "b05"},
    {"CtrlDown", [](HighlightFixture& f) { f.key(Qt::Key_Down, Qt::ControlModifier); }, "a04"},
    // b02 taken with the mouse and dropped on "Новости". The platform of the tests carries no
    // drag, so the drop is the tree's own drop step, with the event loop turning in between as
    // it does while a drag goes on; the button's release goes to the drag, not to the tree.
    {"DragAnotherDocument",
     [](HighlightFixture& f) {
         QTest::mousePress(f.ui().tw1->viewport(), Qt::LeftButton, {}, f.rowpoint(f.doc("b02")));
         QCoreApplication::processEvents();
         ASSERT_TRUE(f.ui().tw1->canmoveto(f.news));
         f.ui().tw1->moveto(f.news);
     },
     "b02"},
    // The last document highlighted and deleted: the one before it is highlighted.
    {"DeleteAnotherDocument",
     [](HighlightFixture& f) {
         f.key(Qt::Key_End);
         f.key(Qt::Key_Delete);
     },
     "b04"},
    // The arrow of the open document's group.
    {"CollapseTheGroup",
     [](HighlightFixture& f) {
         const QRect row = f.ui().tw1->visualRect(f.window->treemodel().indexof(f.news));
         QTest::mouseClick(f.ui().tw1->viewport(), Qt::LeftButton, {},
                           QPoint(row.left() - f.ui().tw1->indentation() / 2, row.center().y()));
     },
     "Новости"},
};

// ---- The fields typed into ----

struct Field {
    const char* name;
    QWidget* (*widget)(HighlightFixture& f);
    // The attribute it edits; the editor edits the text.
    bool editor;
    AttributeField attribute;
};

const Field fields[] = {
    {"Editor", [](HighlightFixture& f) -> QWidget* { return f.ui().SynEdit1; }, true,
     documents::TagsField},
    {"Title", [](HighlightFixture& f) -> QWidget* { return f.ui().Edit2; }, false,
     documents::TitleField},
    {"Tags", [](HighlightFixture& f) -> QWidget* { return f.ui().Edit1; }, false,
     documents::TagsField},
    {"Description", [](HighlightFixture& f) -> QWidget* { return f.ui().RichEdit3; }, false,
     documents::DescriptionField},
};

QString attribute(const DocumentAttributes& a, AttributeField field)
{
    switch (field) {
    case documents::TagsField:
        return a.tags;
    case documents::TitleField:
        return a.title;
    case documents::DescriptionField:
        return a.description;
    default:
        return a.topline;
    }
}

class HighlightMoves : public HighlightFixture,
                       public ::testing::WithParamInterface<std::tuple<Move, Field>> {
protected:
    void SetUp() override
    {
        HighlightFixture::SetUp();
        build();
    }
    int nodenamed(const char* name)
    {
        const QString n = QString::fromUtf8(name);
        if (n == project.text(news)) return news;
        return doc(name);
    }
    // Types at the field's end (at the editor's start), as a user does; what the field holds
    // afterwards, or the editor's text.
    QString typeinfield(const Field& field, const QString& text)
    {
        if (field.editor) {
            window->editor().setselection(0, 0);
            typefocused(ui().SynEdit1, text);
            return editortext();
        }
        QWidget* w = field.widget(*this);
        if (auto* line = qobject_cast<QLineEdit*>(w)) line->end(false);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->moveCursor(QTextCursor::End);
        typefocused(w, text);
        return attribute(project.attributes(project.slot(window->session().editor_doc_node())),
                         field.attribute);
    }
    // What the window shows is the highlighted node alone: its text and values for a document,
    // the empty and disabled editor and fields for a group.
    void expectshows(int node)
    {
        EXPECT_EQ(window->selectednode(), node)
            << project.text(window->selectednode()).toStdString();
        EXPECT_EQ(ui().tw1->selectedids(), QList<int>{node});
        EXPECT_EQ(window->session().editor_doc_node(), node)
            << "shown: " << project.text(window->session().editor_doc_node()).toStdString();
        if (project.isgroup(node)) {
            EXPECT_EQ(editortext(), QString());
            for (QWidget* w :
                 {static_cast<QWidget*>(ui().SynEdit1), static_cast<QWidget*>(ui().Edit1),
                  static_cast<QWidget*>(ui().Edit2), static_cast<QWidget*>(ui().RichEdit3)})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_EQ(ui().Edit2->text(), QString());
            return;
        }
        const DocumentAttributes a = project.attributes(project.slot(node));
        EXPECT_EQ(editortext(), project.documenttext(node));
        EXPECT_TRUE(ui().SynEdit1->isEnabled());
        EXPECT_EQ(ui().Edit1->text(), a.tags);
        EXPECT_EQ(ui().Edit2->text(), a.title);
        EXPECT_EQ(ui().RichEdit3->toPlainText(), a.description);
        EXPECT_TRUE(ui().Edit2->isEnabled());
    }
};

void PrintTo(const std::tuple<Move, Field>& c, std::ostream* os)
{
    *os << std::get<0>(c).name << "/" << std::get<1>(c).name;
}

// a03 is opened with a click and typed into; the highlight moves. The window shows the node
// highlighted then, and what is typed next goes to it; a03 keeps what was typed into it, in the
// window after switching away and back and on disk after "сохранить изменения во всех файлах"
// and "сохранить проект"; no other document changes.
TEST_P(HighlightMoves, TheWindowShowsTheHighlightAndEveryEditStaysWithItsDocument)
{
    const Move& move = std::get<0>(GetParam());
    const Field& field = std::get<1>(GetParam());
    const int a03 = doc("a03");
    click(a03);
    ASSERT_EQ(window->session().editor_doc_node(), a03);
    const QString typed = typeinfield(field, QStringLiteral("qzbefore"));
    ASSERT_EQ(project.state(a03), ChangedState);

    move.make(*this);
    QCoreApplication::processEvents();
    const int highlighted = nodenamed(move.highlighted);
    expectshows(highlighted);

    // Typed now, it goes to the document shown (a group's fields take nothing).
    int second = nonode;
    QString typedsecond;
    if (!project.isgroup(highlighted)) {
        second = highlighted;
        typedsecond = typeinfield(field, QStringLiteral("qzafter"));
        EXPECT_EQ(project.state(second), ChangedState);
    }
    const auto expected = [&](int id) {
        if (id == a03) return typed;
        if (id == second) return typedsecond;
        return field.editor ? QString::fromLatin1(files[id])
                            : attribute(project.attributes(project.slot(id)), field.attribute);
    };
    const DocumentAttributes a03before = project.attributes(project.slot(a03));
    std::map<int, DocumentAttributes> others;
    for (const auto& [id, bytes] : files)
        if (project.contains(id) && id != a03 && id != second)
            others[id] = project.attributes(project.slot(id));

    saveall();
    for (const auto& [id, bytes] : files) {
        if (!project.contains(id)) continue;
        const QByteArray written =
            field.editor && (id == a03 || id == second) ? expected(id).toLatin1() : bytes;
        EXPECT_EQ(docs.read(filename(id)), written) << filename(id).toStdString();
    }

    documents::WorkbenchProject loaded(program.path());
    ASSERT_NO_FATAL_FAILURE(saveproject(program.file(QStringLiteral("p.ccp")), loaded));
    for (int i = 0; i < loaded.nodecount(); ++i) {
        const int id = loaded.nodeat(i);
        if (loaded.isgroup(id)) continue;
        const QString name = filenamepart(loaded.text(id));
        const int live = [&] {
            for (const auto& [liveid, bytes] : files)
                if (project.contains(liveid) && project.text(liveid) == loaded.text(id))
                    return liveid;
            return nonode;
        }();
        ASSERT_NE(live, nonode) << name.toStdString();
        const DocumentAttributes saved = loaded.attributes(loaded.slot(id));
        if (!field.editor) {
            EXPECT_EQ(attribute(saved, field.attribute), expected(live)) << name.toStdString();
        } else if (live == a03) {
            EXPECT_EQ(saved.title, a03before.title);
        }
        if (others.count(live)) {
            EXPECT_EQ(saved.title, others[live].title) << name.toStdString();
            EXPECT_EQ(saved.tags, others[live].tags) << name.toStdString();
            EXPECT_EQ(saved.description, others[live].description) << name.toStdString();
            EXPECT_EQ(project.state(live), UnchangedState) << name.toStdString();
        }
    }

    // Away and back: a03 shows what was typed into it.
    click(doc("a05"));
    click(a03);
    if (field.editor) {
        EXPECT_EQ(editortext(), typed);
    } else {
        EXPECT_EQ(attribute(project.attributes(project.slot(a03)), field.attribute), typed);
    }
    const QWidget* w = field.widget(*this);
    if (auto* line = qobject_cast<const QLineEdit*>(w)) {
        EXPECT_EQ(line->text(), typed);
    }
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w); memo && !field.editor) {
        EXPECT_EQ(memo->toPlainText(), typed);
    }
    EXPECT_EQ(messages.texts(QStringLiteral("message")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    , HighlightMoves, ::testing::Combine(::testing::ValuesIn(moves), ::testing::ValuesIn(fields)),
    [](const ::testing::TestParamInfo<std::tuple<Move, Field>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// ---- Saving after the highlight moved ----

class HighlightSaves : public HighlightFixture {
protected:
    void SetUp() override
    {
        HighlightFixture::SetUp();
        build();
    }
};

// Typed into a03, away to a05 and back, typed again; the tree's blank area clicked and End
// pressed: "сохранить изменения во всех файлах" writes both edits into a03.htm.
TEST_F(HighlightSaves, SaveAllAfterEndKeepsEveryEdit)
{
    const int a03 = doc("a03");
    click(a03);
    typefocused(ui().SynEdit1, QStringLiteral("QZFIRST "));
    click(doc("a05"));
    click(a03);
    window->editor().setselection(0, 0);
    typefocused(ui().SynEdit1, QStringLiteral("QZSECOND "));
    QTest::mouseClick(ui().tw1->viewport(), Qt::LeftButton, {}, blank());
    key(Qt::Key_End);
    saveall();
    EXPECT_EQ(docs.read(QStringLiteral("a03.htm")), QByteArray("QZSECOND QZFIRST text a03\r\n"));
    EXPECT_EQ(messages.texts(QStringLiteral("message")), QStringList());
    click(a03);
    EXPECT_EQ(editortext(), QStringLiteral("QZSECOND QZFIRST text a03\r\n"));
}

// Typed into a03; the blank area, End, Delete: b05 goes and b04 opens, a03 keeps its edit, and
// "сохранить проект" saves it.
TEST_F(HighlightSaves, DeleteAfterEndLosesNoEditAndTheProjectSaves)
{
    const int a03 = doc("a03");
    click(a03);
    typefocused(ui().SynEdit1, QStringLiteral("QZDEL "));
    QTest::mouseClick(ui().tw1->viewport(), Qt::LeftButton, {}, blank());
    key(Qt::Key_End);
    key(Qt::Key_Delete);
    EXPECT_FALSE(project.contains(doc("b05")));
    EXPECT_EQ(window->selectednode(), doc("b04"));
    EXPECT_EQ(editortext(), QStringLiteral("text b04\r\n"));
    click(doc("a05"));
    click(a03);
    EXPECT_EQ(editortext(), QStringLiteral("QZDEL text a03\r\n"));
    documents::WorkbenchProject loaded(program.path());
    ASSERT_NO_FATAL_FAILURE(saveproject(program.file(QStringLiteral("p.ccp")), loaded));
    EXPECT_EQ(docs.read(QStringLiteral("a03.htm")), QByteArray("QZDEL text a03\r\n"));
    EXPECT_EQ(loaded.doc_count(), 9);
    EXPECT_EQ(messages.texts(QStringLiteral("message")), QStringList());
}

// a03's changed text is parked in its cache file, which is then removed on disk; a04 is changed
// too and open. "сохранить проект" names a03.htm, saves a04 and the project file, and so does
// every later save; "сохранить изменения во всех файлах" names it too and saves the rest.
TEST_F(HighlightSaves, ADocumentWhoseCacheFileIsGoneIsNamedAndTheRestIsSaved)
{
    const int a03 = doc("a03");
    const int a04 = doc("a04");
    click(a03);
    typefocused(ui().Edit2, QStringLiteral(" QZLOST"));
    typefocused(ui().SynEdit1, QStringLiteral("QZLOST "));
    click(a04);
    ASSERT_TRUE(QFile::remove(project.cachefilename(a03)));
    typefocused(ui().SynEdit1, QStringLiteral("QZKEPT "));
    const QString named =
        QStringLiteral("Не удалось прочитать изменения документа из файла кэша (файл удален или "
                       "не читается), документ не сохранен:\n") +
        docs.file(QStringLiteral("a03.htm"));

    QByteArray a04text = "QZKEPT text a04\r\n";
    for (int round = 0; round < 2; ++round) {
        messages.clear();
        QFile::remove(program.file(QStringLiteral("p.ccp")));
        documents::WorkbenchProject loaded(program.path());
        ASSERT_NO_FATAL_FAILURE(saveproject(program.file(QStringLiteral("p.ccp")), loaded));
        EXPECT_EQ(
            messages.texts(QStringLiteral("message")),
            QStringList{named + QStringLiteral("\nОстальные документы и файл проекта сохранены.")})
            << round;
        EXPECT_EQ(docs.read(QStringLiteral("a04.htm")), a04text) << round;
        EXPECT_EQ(docs.read(QStringLiteral("a03.htm")), QByteArray("text a03\r\n"));
        EXPECT_EQ(loaded.attributes(loaded.slot(loaded.nodeat(project.absoluteindex(a03)))).title,
                  QStringLiteral("Title a03 QZLOST"));
        EXPECT_EQ(project.state(a03), ChangedState);
        EXPECT_EQ(project.state(a04), documents::SavedState);
        window->editor().setselection(0, 0);
        typefocused(ui().SynEdit1, QStringLiteral("x"));
        a04text.prepend('x');
    }
    messages.clear();
    saveall();
    EXPECT_EQ(messages.texts(QStringLiteral("message")), QStringList{named});
    EXPECT_EQ(docs.read(QStringLiteral("a04.htm")), a04text);
}

} // namespace

namespace {

// For a look at the window: a03 typed into, then End; the window shows b05.
TEST_F(HighlightSaves, ScreenshotAfterEndWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    click(doc("a03"));
    typefocused(ui().Edit2, QStringLiteral(" правка"));
    key(Qt::Key_End);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->grab().save(dir + QStringLiteral("/workbench_after_end.png")));
}

} // namespace
