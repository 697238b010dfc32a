// Every writer of the program's own text files against the reader that takes the file back:
// whatever text a writer writes, its reader gives back, also when the text's Windows-1251
// bytes would begin as a byte-order mark ("яю" FF FE, "юя" FE FF, "п»ї" EF BB BF).

#include "bulk_fixture.h"
#include "documents/node_text.h"
#include "documents/project_file.h"
#include "export/csv_table.h"
#include "export/template_export.h"
#include "links/link_list_tools.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "workbench/file_adding.h"
#include "workbench/rubric_list.h"

#include <functional>
#include <optional>

namespace {

using namespace hv;
using namespace hv::documents;
using hv::workbench::test::BulkFixture;

// Runs texts through pairs of writer and reader and compares what comes back with what went in.
// Each entry of the table holds a name and a function that stores the given text by one route,
// such as the editor, a bulk run, a CSV table or a project file, and returns what the matching
// reader yields. The test at the end calls each entry with four beginnings and a new fixture per
// call, so an entry sees only the files and nodes it made itself.
QByteArray utf8withmark(const QString& text)
{
    return "\xEF\xBB\xBF" + text.toUtf8();
}

// A document the user has, as UTF-8 with its mark (as a document that came in from the web is);
// saving it through the workbench writes it anew.
int utf8document(BulkFixture& f, const QString& name, const QString& text)
{
    return f.project.adddocument(f.group, f.docs.write(name, utf8withmark(text)));
}

// The function returns the text instead of judging it, so the comparison stands once, in the test.
// Checks inside the functions are EXPECTs, which note a failed step and let the run go on.
struct Pair {
    const char* name;
    // Writes the text (lines with CR LF) through the writer, reads it through the reader.
    std::function<QString(BulkFixture& f, const QString& text)> roundtrip;
};

const Pair pairs[] = {
    {"a document saved by \"сохранить выделенный\"",
     [](BulkFixture& f, const QString& text) {
         // The document starts as "old", so a save that wrote nothing would come back as "old" and
         // fail the comparison.
         const int id = utf8document(f, QStringLiteral("selected.htm"), QStringLiteral("old\r\n"));
         // The order matters: the node is clicked first, then the editor gets the text, and
         // editorchanged reports the edit before savefile is asked to store it.
         f.session.tw1clicknew(id);
         f.editor.settext(text);
         f.session.editorchanged(id);
         EXPECT_TRUE(f.session.savefile(id));
         return f.project.documenttext(id);
     }},
    {"documents saved by \"сохранить все\"",
     [](BulkFixture& f, const QString& text) {
         const int id = utf8document(f, QStringLiteral("all.htm"), QStringLiteral("old\r\n"));
         // The changed text is placed by hand: the state is set to changed and the text goes into
         // the cache under the node's slot number, as in "cache/3_all.htm" for slot 3. The
         // document itself still holds "old", so the new text can only come from the cache copy.
         f.project.setstate(id, ChangedState);
         f.program.write(QStringLiteral("cache/%1_all.htm").arg(f.project.slot(id)),
                         utf8withmark(text));
         // The result arrives through a callback that sets this local flag. The wait has to come
         // before the state and text are read, and it keeps the flag alive while the callback may
         // still use it.
         bool done = false;
         EXPECT_TRUE(f.session.saveall(
             nonode, false, [&](const DocumentSession::SaveAllResult&) { done = true; }));
         EXPECT_TRUE(hv::test::waituntil([&] { return done; }));
         EXPECT_EQ(f.project.state(id), SavedState);
         return f.project.documenttext(id);
     }},
    {"a bulk run's cache copy",
     [](BulkFixture& f, const QString& text) {
         const QString picture = QStringLiteral("<img src=\"a.jpg\">\r\n");
         const int id = utf8document(f, QStringLiteral("bulk.htm"), text + picture);
         EXPECT_TRUE(f.run(QStringLiteral("Button1"), {id}));
         EXPECT_EQ(f.project.state(id), ChangedState);
         QString back =
             loadnodetext({ChangedState, f.project.slot(id), f.project.text(id)}, f.program.path());
         return back.replace(QStringLiteral("http://example.com/a.jpg"), QStringLiteral("a.jpg"))
             .chopped(picture.size());
     }},
    {"a CSV table",
     [](BulkFixture& f, const QString& text) {
         exporting::CsvTable table(2);
         const QStringList lines = splitlines(text);
         // Cells are filled from row 1, and the same two rows are read back below. joinlines has
         // to end both lines with CR LF for the result to equal the text.
         for (int r = 0; r < lines.size(); ++r) table.setcell(r + 1, 1, lines[r]);
         EXPECT_TRUE(exporting::savecsvfile(f.program.file(QStringLiteral("t.csv")), table));
         exporting::CsvTable back;
         EXPECT_TRUE(exporting::loadcsvfile(f.program.file(QStringLiteral("t.csv")), back).ok);
         return joinlines({back.cell(1, 1), back.cell(2, 1)});
     }},
    {"a link list",
     [](BulkFixture& f, const QString& text) {
         const QString path = f.program.file(QStringLiteral("links.txt"));
         EXPECT_TRUE(links::savelinklistfile(path, splitlines(text)));
         // A failed read becomes an empty list, so it shows up as a failed comparison and not as
         // access to an empty optional.
         return joinlines(links::readlinklistfile(path).value_or(QStringList()));
     }},
    {"cats.hvc",
     [](BulkFixture& f, const QString& text) {
         EXPECT_TRUE(workbench::writerubrictext(f.program.path(), text));
         return workbench::readrubrictext(f.program.path());
     }},
    {"a list written line by line (fllist.hvf, bad_keywords.hvc, backups)",
     [](BulkFixture& f, const QString& text) {
         const QString path = f.program.file(QStringLiteral("fllist.hvf"));
         EXPECT_TRUE(writesidelines(path, splitlines(text)));
         return readsidefile(path);
     }},
    {"a document whose rubric line was taken out",
     [](BulkFixture& f, const QString& text) {
         // The text begins on the second line here. Taking the rubric line out moves it to the
         // start of the file, where its first bytes could be taken for a mark.
         const QString path = f.docs.write(QStringLiteral("rubric.htm"),
                                           utf8withmark(QStringLiteral("Рубрика\r\n") + text));
         EXPECT_EQ(workbench::getrubrik(path, QStringLiteral("1"), true),
                   QStringLiteral("Рубрика"));
         return readtextfile(path);
     }},
    {"shablon_export.hve",
     [](BulkFixture& f, const QString& text) {
         exporting::Shablon shablon;
         shablon.head = text;
         const QString path = f.program.file(exporting::shablonfile);
         EXPECT_TRUE(exporting::saveshablon(path, shablon));
         exporting::Shablon back;
         EXPECT_TRUE(exporting::loadshablon(path, back));
         return back.head;
     }},
    {"a workbench project file",
     [](BulkFixture& f, const QString& text) {
         // The first line of the text becomes the end of a document path and the second its title,
         // so both strings pass through the project file.
         const int id = f.project.adddocument(f.group, f.docs.path() + splitlines(text)[0]);
         f.project.setattribute(f.project.slot(id), TitleField, splitlines(text)[1]);
         const QString path = f.program.file(QStringLiteral("p.ccp"));
         EXPECT_TRUE(SaveElevateProj(f.project, path));
         WorkbenchProject back(f.program.path());
         EXPECT_EQ(LoadElevateProj(back, path), ProjectLoad::Loaded);
         // The added document is looked up as the last node of the loaded project, and the folder
         // is cut off its path to leave the first line alone.
         const int node = back.nodeat(back.nodecount() - 1);
         return joinlines(
             {back.text(node).mid(f.docs.path().size()), back.attributes(back.slot(node)).title});
     }},
};

TEST(SideFiles, EveryWriterGivesItsReaderBackTheTextItWrote)
{
    // The last beginning is an ordinary word, for comparison with the three that look like marks.
    const char16_t* beginnings[] = {u"яю", u"юя", u"п»ї", u"обычный "};
    for (const Pair& pair : pairs) {
        for (const char16_t* beginning : beginnings) {
            BulkFixture f;
            // Two lines are the least the table needs, since the CSV and project entries address
            // both. The second starts with "юя" as well, where it is not at the start of the text.
            const QString text = QString::fromUtf16(beginning) +
                                 QStringLiteral("Название статьи\r\nюя вторая строка\r\n");
            EXPECT_EQ(pair.roundtrip(f, text), text)
                << pair.name << ": " << QString::fromUtf16(beginning).toStdString();
        }
    }
}

} // namespace
