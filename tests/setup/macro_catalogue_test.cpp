// The macro catalogue: its shape (groups, absolute indexes of the boundary leaves) and the texts
// that insertion and the information panel rely on.

#include "setup/macro_catalogue.h"
#include "setup/template_builders.h"
#include "support/test_support.h"

#include <QSet>

namespace hv::test {

namespace {

using namespace hv::setup;

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

TEST(MacroCatalogue, HoldsEightyTwoUniqueCodes)
{
    QSet<int> codes;
    // The set swallows repeated codes, so it matches the catalogue's size only if each code occurs
    // once.
    for (const MacroEntry& e : macrocatalogue()) codes.insert(e.code);
    EXPECT_EQ(macrocatalogue().size(), 82u);
    EXPECT_EQ(codes.size(), 82);
    // 26 is a gap in the numbering: the single repeating boundaries end at 25, and the entry for
    // all of them is 27.
    EXPECT_FALSE(codes.contains(26));
    // The tree marks its headings with -1, so no macro may use that code.
    EXPECT_FALSE(codes.contains(-1));
    // An unknown code gives a null pointer, which callers have to check before they read the
    // entry.
    EXPECT_EQ(findmacro(26), nullptr);
    EXPECT_EQ(findmacro(-1), nullptr);
    // This check is fatal because the next line dereferences the pointer.
    ASSERT_NE(findmacro(7888), nullptr);
    EXPECT_EQ(q(findmacro(7888)->caption), u(u"[REGUPALL]"));
}

TEST(MacroCatalogue, TreeHasSixGroupsAndFiveSubgroups)
{
    // The tree is a flat list in display order. A node's place in the hierarchy follows only from
    // its depth and from the headings before it.
    const QList<MacroTreeNode> tree = macrotree();
    QStringList groups, subgroups;
    int leaves = 0;
    for (const MacroTreeNode& n : tree) {
        if (n.code == -1 && n.depth == 0) groups << n.caption;
        if (n.code == -1 && n.depth == 1) subgroups << n.caption;
        // Every node that is not a heading is a macro, so the leaves must add up to the
        // catalogue's 82 entries.
        if (n.code != -1) ++leaves;
    }
    EXPECT_EQ(leaves, 82);
    // The lists are compared in order, so moving a group fails the test just as renaming one does.
    EXPECT_EQ(groups, (QStringList{u(u"Границы парсинга"), u(u"Повторяющиеся границы парсинга"),
                                   u(u"Загрузка картинок и файлов"),
                                   u(u"Загрузка текста с указанного web-адреса"),
                                   u(u"Обработка данных"), u(u"Разное")}));
    EXPECT_EQ(subgroups, (QStringList{u(u"вставка текущей даты"), u(u"Автоматический парсинг"),
                                      u(u"Задание имен документов и файлов"),
                                      u(u"Макросы для WordPress"), u(u"Фильтрация документов")}));
    // The leaves of "Разное" itself follow its subgroups.
    EXPECT_EQ(tree.last().code, 2002);
    // A leaf directly under a top group has the same depth as that group's subgroup headings, so
    // depth alone does not tell the two apart; the code does.
    EXPECT_EQ(tree.last().depth, 1);
}

TEST(MacroCatalogue, BoundaryLeavesSitAtTheirAbsoluteIndexes)
{
    const QList<MacroTreeNode> tree = macrotree();
    ASSERT_GT(tree.size(), 27);
    // The heading takes index 0, which makes index and code equal for the twenty boundaries after
    // it.
    EXPECT_EQ(tree[0].code, -1);
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(tree[n].code, n) << n;
        EXPECT_EQ(tree[n].caption, QStringLiteral("Граница парсинга %1").arg(n));
    }
    // The second heading takes index 21 and pushes the leaves after it one place behind their
    // codes.
    EXPECT_EQ(tree[21].code, -1);
    EXPECT_EQ(tree[21].caption, u(u"Повторяющиеся границы парсинга"));
    for (int i = 22; i <= 26; ++i) {
        // Index 22 holds code 21 with caption number 1, and index 26 holds code 25 with caption
        // number 5.
        EXPECT_EQ(tree[i].code, i - 1) << i;
        EXPECT_EQ(tree[i].caption, QStringLiteral("Повторяющиеся границы %1").arg(i - 21));
    }
    // As code 26 is not used, index and code meet again here.
    EXPECT_EQ(tree[27].code, 27);
    EXPECT_EQ(tree[27].caption, u(u"все повторяющиеся границы"));
    // The next group's heading follows at once, so the repeating boundaries end with the entry for
    // all of them.
    EXPECT_EQ(tree[28].code, -1);
}

TEST(MacroCatalogue, InsertionTextsFitTheirKind)
{
    for (const MacroEntry& e : macrocatalogue()) {
        SCOPED_TRACE(e.code);
        // A wrapping macro needs text on both sides of the selection; one that replaces the
        // selection has nothing to close.
        if (e.kind == MacroKind::wrap) {
            EXPECT_FALSE(q(e.opening).isEmpty());
            EXPECT_FALSE(q(e.closing).isEmpty());
        } else if (e.code != 102) {
            // Code 102 is left out because its "<FILE=" needs the closing ">" around the path.
            EXPECT_TRUE(q(e.closing).isEmpty());
        }
        // Only the builder panel's macro inserts nothing.
        EXPECT_EQ(q(e.opening).isEmpty(), e.code == 34);
        // For the boundary macros the text shown to the user is exactly the text inserted. Other
        // macros may show a filled-in example instead, such as "[SYN]текст[/SYN]" for "[SYN]" and
        // "[/SYN]".
        if (e.code <= 27) {
            EXPECT_EQ(q(e.opening), q(e.written));
        }
    }
}

TEST(MacroCatalogue, TextsAreKeptExactly)
{
    struct Text {
        int code;
        const char16_t* opening;
        const char16_t* closing;
        // A null here or in the purpose means that the row does not check that text. The opening
        // and closing are compared in every row, so "no closing" is written as an empty string.
        const char16_t* written;
        const char16_t* purpose;
    };
    // The written form is more than the opening joined to the closing: for 57 it also shows an
    // "end" attribute that the inserted text lacks.
    const Text texts[] = {
        {1, u"<HV_GRAN_1!>", u"", u"<HV_GRAN_1!>", u"выводит текст границы парсинга 1"},
        {25, u"<HV_CYCLE_GRAN_5!>", u"", u"<HV_CYCLE_GRAN_5!>",
         u"выводит текст повторяющихся границ 5"},
        {32, u"<img src=\"", u"\">", u"<img src=\"url картинки\">",
         u"загрузка картинки (внутри тега должен быть адрес изображения)"},
        {50, u"[FIRST_REPLACE(|)]", u"[/FIRST_REPLACE]",
         u"[FIRST_REPLACE(что заменить|на что заменить)]текст[/FIRST_REPLACE]",
         u"поиск-замена текста (срабатвает перед выполнением всех макросов)"},
        {57, u"<SHORT len=\"250\" //>", u"</SHORT>",
         u"<SHORT len=\"250\" end=\"?\" //>текст</SHORT>", nullptr},
        {58, u"<IMORE len=\"250\" end=\".|!|?\" //>", u"</IMORE>", nullptr, nullptr},
        {56, u"[SYN]", u"[/SYN]", u"[SYN]текст[/SYN]",
         u"синонимизация текста (база синонимов находится в папке с программой (data.txt)"},
        {78, u"{", u"|}", u"{текст 1|текст 2|текст 3}",
         u"случайная вставка одного элемента (\"текст 1\" или \"текст 2\" или \"текст 3\")"},
        {81, u"DOCSNAMES_", u"", u"DOCSNAMES_папка\\имя.расширение", nullptr},
        {102, u"<FILE=", u">", u"<FILE=C:\\content\\keys.txt>", u"вставка строк из файла на диске"},
        {2002, u"[IFNIL]", u"[ELSE][/IFNIL]", nullptr, nullptr},
        {7812, u"[POST_DATE]", u"[/POST_DATE]", u"[POST_DATE]1987-07-20 06:33:07[/POST_DATE]",
         u"Дата публикации записи WordPress (год-месяц-день часы-минуты-секунды)"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.code);
        const MacroEntry* e = findmacro(t.code);
        // A missing code stops the test here, before the entry is read.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(q(e->opening), u(t.opening));
        EXPECT_EQ(q(e->closing), u(t.closing));
        if (t.written) {
            EXPECT_EQ(q(e->written), u(t.written));
        }
        if (t.purpose) {
            EXPECT_EQ(q(e->purpose), u(t.purpose));
        }
    }
    EXPECT_EQ(insertionmethod(MacroKind::wrap), u(u"вставляется вокруг выделенного текста"));
    EXPECT_EQ(insertionmethod(MacroKind::replace), u(u"вставляется вместо выделенного текста"));
}

TEST(MacroCatalogue, OptionsLinksBelongToTheirMacros)
{
    QStringList links;
    for (const MacroEntry& e : macrocatalogue()) {
        // The link and its window come as a pair: either both are set or both are null.
        EXPECT_EQ(e.options_link == nullptr, e.options_window == nullptr);
        if (e.options_link)
            links << QStringLiteral("%1:%2:%3").arg(e.code).arg(e.options_link, e.options_window);
    }
    // The expected list follows the catalogue's own order, which is not sorted by code: 78 comes
    // after 102.
    EXPECT_EQ(links, (QStringList{"33:Label11:TForm68", "34:Label12:TForm69", "36:Label14:TForm62",
                                  "37:Label14:TForm62", "38:Label14:TForm62", "39:Label14:TForm62",
                                  "77:Label17:TForm76", "87:Label18:TForm87", "102:Label19:TForm60",
                                  "78:Label20:TForm81"}));
    // A column can be made from a single boundary, plain or repeating. The entry for all repeating
    // boundaries and the headings' -1 are refused.
    EXPECT_TRUE(offerscsvcolumn(1));
    EXPECT_TRUE(offerscsvcolumn(25));
    EXPECT_FALSE(offerscsvcolumn(27));
    EXPECT_FALSE(offerscsvcolumn(-1));
}

} // namespace hv::test

namespace hv::test {

TEST(MacroInsertion, TextsAroundTheSelection)
{
    using namespace hv::setup;
    // With nothing selected, the opening and closing are simply joined.
    EXPECT_EQ(macrotext(*findmacro(31), QString()), u(u"<NIMG></NIMG>"));
    EXPECT_EQ(macrotext(*findmacro(31), u(u"abc")), u(u"<NIMG>abc</NIMG>"));
    EXPECT_EQ(macrotext(*findmacro(32), u(u"a.jpg")), u(u"<img src=\"a.jpg\">"));
    // The closing is "|}", so the selection becomes the first alternative and the place for the
    // second stays empty.
    EXPECT_EQ(macrotext(*findmacro(78), u(u"x")), u(u"{x|}"));
    // "[ELSE]" belongs to the closing, so the selection lands in the branch before it.
    EXPECT_EQ(macrotext(*findmacro(2002), u(u"v")), u(u"[IFNIL]v[ELSE][/IFNIL]"));
    // A replacing macro drops the selection.
    EXPECT_EQ(macrotext(*findmacro(87), u(u"abc")), u(u"[COUNT]"));
    EXPECT_EQ(macrotext(*findmacro(5), u(u"abc")), u(u"<HV_GRAN_5!>"));
    // Unlike the replacing macros above, this one keeps the selection and uses it as the path.
    EXPECT_EQ(macrotext(*findmacro(102), u(u"/home/u/keys.txt")), u(u"<FILE=/home/u/keys.txt>"));
    // The opening of this macro is empty, so a selection does not bring any text out either.
    EXPECT_EQ(macrotext(*findmacro(34), u(u"abc")), QString());
}

TEST(MacroInsertion, CsvColumnMode)
{
    using namespace hv::setup;
    struct Case {
        const char* what;
        const char16_t* header;
        const char16_t* body;
        // This is the caret's offset in the body before the insertion; the expected caret below is
        // where the new text has to go.
        int caret;
        InsertVia via;
        const char16_t* caption;
        int n;
        // The header is expected whole, after the change, while the expected text is only the
        // piece to insert and not the new body.
        const char16_t* expectedheader;
        int expectedcaret;
        const char16_t* expectedtext;
    };
    const auto command = InsertVia::command;
    const auto drop = InsertVia::drop;
    // "<HV_GRAN_1!>" is 12 characters long, 13 with its separator. A drop at 5 therefore moves to
    // 13, behind the first column, and the caption goes second in the header. Without the
    // separator the caret is 12 and the inserted piece brings its own leading ";". In the last row
    // "x;y;z" counts as three columns, so the empty header first gets three empty names and then
    // "N;".
    const Case cases[] = {
        {"empty template and header", u"", u"", 0, command, u"Title", 1, u"Title;", 0,
         u"<HV_GRAN_1!>;"},
        {"a second column", u"A;", u"<HV_GRAN_1!>;", 0, command, u"B", 2, u"A;B;", 13,
         u"<HV_GRAN_2!>;"},
        {"a command goes to the end whatever the caret", u"A;", u"<HV_GRAN_1!>;", 3, command, u"B",
         2, u"A;B;", 13, u"<HV_GRAN_2!>;"},
        {"a drop inside a macro moves behind it", u"A;C;", u"<HV_GRAN_1!>;<HV_GRAN_3!>;", 5, drop,
         u"B", 2, u"A;B;C;", 13, u"<HV_GRAN_2!>;"},
        {"a drop at the start makes the first column", u"A;", u"<HV_GRAN_1!>;", 0, drop, u"Z", 7,
         u"Z;A;", 0, u"<HV_GRAN_7!>;"},
        {"no separator behind the last macro", u"A", u"<HV_GRAN_1!>", 0, command, u"B", 2, u"A;B;",
         12, u";<HV_GRAN_2!>;"},
        {"the header grows to the template's columns", u"", u"x;y;z", 0, command, u"N", 4, u";;;N;",
         5, u";<HV_GRAN_4!>;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function receives the header and body and hands back the new header, the position
        // and the piece to insert, so each row can be checked without an editor window.
        const CsvColumnInsertion r = csvcolumninsertion(u(c.header), u(c.body), c.caret, c.via,
                                                        u(c.caption), granmacro(c.n));
        EXPECT_EQ(r.header, u(c.expectedheader));
        EXPECT_EQ(r.caret, c.expectedcaret);
        EXPECT_EQ(r.text, u(c.expectedtext));
    }
}

} // namespace hv::test
