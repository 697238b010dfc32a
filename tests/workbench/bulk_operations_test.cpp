// The bulk operations run through the frame on small documents: each button's inputs from the
// store, its checks and its transformation.

#include "bulk_fixture.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "workbench/operations.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using namespace hv;
using namespace hv::documents;
using namespace hv::workbench;
using hv::workbench::test::BulkFixture;
namespace tk = hv::project::toolkeys;

using Prepare = std::function<void(BulkFixture&)>;

// One row of a table run by runcases. The button is the component name handed to run, setup may
// stay empty when the stored defaults are enough, and input and expected hold the whole text of
// the document, line breaks included.
struct Case {
    const char* name;
    const char* button;
    Prepare setup;
    QString input;
    QString expected;
};

// Runs each case on a document of its own and compares the document's text afterwards.
void runcases(std::initializer_list<Case> cases)
{
    // A fresh fixture for each row keeps settings, messages and documents of one case out of the
    // next. The name is added to the failure output because the rows share these few assertions.
    for (const Case& c : cases) {
        BulkFixture f;
        const int doc = f.adddoc(QStringLiteral("doc.htm"), c.input);
        // Setup runs after the document has been added, so a row may set attributes of slot 1, the
        // slot of the only document. An empty function must be skipped, since calling an empty
        // std::function throws.
        if (c.setup) c.setup(f);
        // ASSERT_TRUE leaves only runcases when it fails: the later rows of that table are not
        // run, but the calling test goes on.
        ASSERT_TRUE(f.run(QString::fromLatin1(c.button))) << c.name;
        EXPECT_EQ(f.text(doc), c.expected) << c.name;
        // The state becomes ChangedState even where the expected text equals the input, as in the
        // rows that insert or remove nothing. It records that the operation ran over the document,
        // not that the text differs.
        EXPECT_EQ(f.project.state(doc), ChangedState) << c.name;
    }
}

// Builds a document text from UTF-8 literals. joinlines ends each line with CR LF, the last one
// too, so lines({"a", "b"}) is "a\r\nb\r\n", and an expected text must carry that final break as
// well.
QString lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l) out << QString::fromUtf8(s);
    return joinlines(out);
}

// Writes an input box's value into the store as text. Numbers typed into a box, such as "3" or
// "-3", go in the same way, and the operation parses them itself.
void text(BulkFixture& f, project::TextKey key, const char* value)
{
    f.store.settext(key, QString::fromUtf8(value));
}

TEST(PictureOperations, TableOfCases)
{
    runcases({
        {"capitals kept", "Button1",
         [](BulkFixture& f) { text(f, tk::img_prefix, "http://x.ru/"); },
         lines({"<IMG SRC=\"a.jpg\">"}), lines({"<IMG SRC=\"http://x.ru/a.jpg\">"})},
        {"one prefix after a tag without src", "Button1",
         [](BulkFixture& f) { text(f, tk::img_prefix, "p/"); },
         lines({"<img alt=\"x\"><img src='b.jpg'>"}),
         lines({"<img alt=\"x\"><img src='p/b.jpg'>"})},
        {"prefix before a quoted value with a blank", "Button1",
         [](BulkFixture& f) { text(f, tk::img_prefix, "p/"); },
         lines({"<img alt=\"a b\" src=\"pics/a b.jpg\">"}),
         lines({"<img alt=\"a b\" src=\"p/pics/a b.jpg\">"})},
        {"a quoted value strips to its file name",
         "Button2",
         {},
         lines({"<img alt=\"a b\" src=\"pics/x y/a.jpg\">"}),
         lines({"<img alt=\"a b\" src=\"a.jpg\">"})},
        {"a bare value ends at a blank",
         "Button2",
         {},
         lines({"<Img SRC=http://h/p/a.jpg width=5>", "<img src=\"c\\d.jpg\">"}),
         lines({"<Img SRC=a.jpg width=5>", "<img src=\"c\\d.jpg\">"})},
        {"attribute before a closing slash", "Button12",
         [](BulkFixture& f) { text(f, tk::img_attribute, "class=\"x\""); },
         lines({"<img src=\"a.jpg\" /><img src=\"b.jpg\"><p>"}),
         lines({"<img src=\"a.jpg\" class=\"x\" /><img src=\"b.jpg\" class=\"x\"><p>"})},
        {"alt present: only the title", "Button14",
         [](BulkFixture& f) { f.project.setattribute(1, TitleField, QStringLiteral("Кот")); },
         lines({"<img src=\"a.jpg\" alt=\"x\">"}),
         lines({"<img src=\"a.jpg\" alt=\"x\" title=\"Кот\">"})},
        {"a title with quotes is escaped", "Button14",
         [](BulkFixture& f) {
             // The title holds each character that would break the attribute or the markup:
             // quotes, an ampersand and angle brackets. They come out as &quot;, &amp;, &lt; and
             // &gt;.
             f.project.setattribute(1, TitleField, QStringLiteral("Say \"hi\" & <go>"));
             // With alt switched off only the title attribute is written, which keeps the expected
             // tag to one escaped value.
             f.store.setflag(tk::img_alt, false);
         },
         lines({"<img src=\"a.jpg\">"}),
         lines({"<img src=\"a.jpg\" title=\"Say &quot;hi&quot; &amp; &lt;go&gt;\">"})},
        {"an empty title leaves the text",
         "Button14",
         {},
         lines({"<img src=\"a.jpg\">"}),
         lines({"<img src=\"a.jpg\">"})},
        {"only src stays",
         "Button13",
         {},
         lines({"<img class=x src='a.jpg' alt=\"y\">"}),
         lines({"<img src=\"a.jpg\">"})},
        {"web pictures are missing on disk",
         "Button29",
         {},
         lines({"a<img src=\"http://h/a.jpg\">b"}),
         lines({"ab"})},
    });
}

TEST(PictureOperations, NoAttributeCheckedRefusesBeforeAnythingChanges)
{
    // With both attribute flags off there is nothing to add, so the check has to refuse before the
    // run starts: the message appears, the document keeps UnchangedState and the view is not left
    // in its running state.
    BulkFixture f;
    const int doc = f.adddoc(QStringLiteral("a.htm"), lines({"<img src=\"a.jpg\">"}));
    f.store.setflag(tk::img_title, false);
    f.store.setflag(tk::img_alt, false);
    EXPECT_FALSE(f.run(QStringLiteral("Button14")));
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Ни один атрибут не отмечен.")});
    EXPECT_EQ(f.project.state(doc), UnchangedState);
    EXPECT_FALSE(f.view.running);
}

TEST(CuttingOperations, TableOfCases)
{
    // Makes the setup for one pair of bounds. The inner lambda outlives this call, so it captures
    // by value; the captured pointers stay valid because they point at string literals.
    const auto bounds = [](const char* a, const char* b, bool with) {
        return [=](BulkFixture& f) {
            text(f, tk::cut_start_bound, a);
            text(f, tk::cut_end_bound, b);
            f.store.setflag(tk::cut_with_bounds, with);
        };
    };
    // A block runs from a start bound to the next end bound and may cross a line break. In
    // "1[s]2[s]3[e]4" the first start is paired with the end, so the second start is removed as
    // content and "1[s][e]4" remains. A start with no end after it removes nothing. For the cut to
    // the end the last occurrence of the bound counts: "<p>a</p><p>b</p>tail" keeps both
    // paragraphs.
    runcases({
        {"blocks with their bounds, other letter case", "Button4",
         bounds("<DIV class=\"AD\">", "</Div>", true),
         lines({"a<div class=\"ad\">x</div>b<DIV CLASS=\"ad\">y", "z</div>c"}), lines({"abc"})},
        {"only between the bounds", "Button4", bounds("<DIV class=\"AD\">", "</Div>", false),
         lines({"a<div class=\"ad\">x</div>b"}), lines({"a<div class=\"ad\"></div>b"})},
        {"two starts before one end", "Button4", bounds("[s]", "[e]", false),
         lines({"1[s]2[s]3[e]4"}), lines({"1[s][e]4"})},
        {"a start without an end removes nothing", "Button4", bounds("[s]", "[e]", true),
         lines({"1[s]2[e]3[s]4"}), lines({"13[s]4"})},
        {"from the start, bound kept", "Button20",
         [](BulkFixture& f) { text(f, tk::cut_from_start_bound, "<H1>"); },
         lines({"menu", "<h1>T</h1>"}), lines({"<h1>T</h1>"})},
        {"from the start, bound dropped", "Button20",
         [](BulkFixture& f) {
             // The bound is given in capitals while the text has "<h1>", so the search must ignore
             // letter case.
             text(f, tk::cut_from_start_bound, "<H1>");
             // Without this flag the bound itself stays in the text. With it the cut takes the
             // bound too and "T</h1>" is left. The cut to the end reads the same flag.
             f.store.setflag(tk::cut_with_bound, true);
         },
         lines({"menu", "<h1>T</h1>"}), lines({"T</h1>"})},
        {"to the end, bound kept", "Button21",
         [](BulkFixture& f) { text(f, tk::cut_to_end_bound, "</p>"); },
         lines({"<p>a</p><p>b</p>tail", "more"}), lines({"<p>a</p><p>b</p>"})},
        {"to the end, bound dropped", "Button21",
         [](BulkFixture& f) {
             text(f, tk::cut_to_end_bound, "</P>");
             // The second "</P>" goes together with the tail, while the first one stays because
             // only the last occurrence is the bound.
             f.store.setflag(tk::cut_with_bound, true);
         },
         lines({"<p>a</p><p>b</p>tail"}), lines({"<p>a</p><p>b"})},
        {"an empty bound keeps the text", "Button21", {}, lines({"x"}), lines({"x"})},
        {"lines shorter than 5", "Button37",
         [](BulkFixture& f) { f.store.setnumber(tk::shorter_than, 5); },
         lines({"abcd", "", "abcde", "ab"}), lines({"abcde"})},
        {"lines longer than 3", "Button38",
         [](BulkFixture& f) { f.store.setnumber(tk::longer_than, 3); }, lines({"abcd", "", "abc"}),
         lines({"", "abc"})},
        {"leading blank lines",
         "Button9",
         {},
         lines({" ", "\t", "a", "", "b"}),
         lines({"a", "", "b"})},
        {"trailing blank lines",
         "Button18",
         {},
         lines({"a", "", "b", " ", ""}),
         lines({"a", "", "b"})},
        {"every blank line", "Button19", {}, lines({"", "a", " ", "b", ""}), lines({"a", "b"})},
    });
}

TEST(CuttingOperations, DeletedLinesAreCountedAndTheChecksRefuse)
{
    BulkFixture f;
    const int doc =
        f.adddoc(QStringLiteral("a.htm"), lines({"Реклама раз", "Реклама два", "текст"}));
    // Both buttons are pressed with nothing entered. Each must return false and add one message,
    // in the order of the presses, before it touches the document.
    EXPECT_FALSE(f.run(QStringLiteral("Button3")));
    EXPECT_FALSE(f.run(QStringLiteral("Button4")));
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              (QStringList{QStringLiteral("Шаблон для удаления строк не задан!\n\rВведите его в "
                                          "соответствующее поле."),
                           QStringLiteral("Задайте обе ганицы")}));
    EXPECT_EQ(f.project.state(doc), UnchangedState);
    // Drops the two refusals so that the next comparison sees only the message of the successful
    // run.
    f.messages.clear();
    // The pattern is in small letters and the lines begin with a capital, so this also checks that
    // Cyrillic letters are matched in either case.
    text(f, tk::delete_lines_pattern, "реклама");
    ASSERT_TRUE(f.run(QStringLiteral("Button3")));
    EXPECT_EQ(f.text(doc), lines({"текст"}));
    // The count is the number of lines deleted over the run: two of the three lines hold the
    // pattern.
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Готово! Удалено строк: 2")});
}

TEST(InsertingOperations, TableOfCases)
{
    // Longer than the 500 characters in which the end of a sentence is looked for, so the full
    // stop after it is out of reach.
    const QString longline = QString(600, u'x');
    // The rows for Button5 place a snippet, those for Button22 add lines, and Button23 replaces
    // text. A document that already has a more tag is left alone, even when the snippet to insert
    // is a different one. When the wanted position lies beyond the end, the snippet goes on a line
    // of its own after the text.
    runcases({
        {"an existing more stays", "Button5",
         [](BulkFixture& f) { text(f, tk::insert_snippet, "[cut]"); },
         lines({"a b. <!--more--> c"}), lines({"a b. <!--more--> c"})},
        {"beyond the end appends",
         "Button5",
         {},
         lines({"short text"}),
         lines({"short text", "<!--more-->"})},
        {"after the sentence", "Button5",
         [](BulkFixture& f) { text(f, tk::insert_after_chars, "3"); },
         lines({"one two three. four"}), lines({"one two three.<!--more--> four"})},
        {"at the word's end without the sentence rule", "Button5",
         [](BulkFixture& f) {
             // Three characters reach the end of "one". With the sentence rule on, the same count
             // would move on to the full stop, as the row above expects "three.<!--more-->".
             text(f, tk::insert_after_chars, "3");
             // The sentence rule is on by default, so a row that wants the end of the word has to
             // switch it off.
             f.store.setflag(tk::insert_after_sentence, false);
         },
         lines({"one two three. four"}), lines({"one<!--more--> two three. four"})},
        {"no sentence mark within 500: after the word", "Button5",
         [](BulkFixture& f) { text(f, tk::insert_after_chars, "3"); },
         lines({"one two "}) + longline + QStringLiteral(". end\r\n"),
         lines({"one<!--more--> two "}) + longline + QStringLiteral(". end\r\n")},
        {"tags do not count", "Button5",
         [](BulkFixture& f) {
             // Only visible characters count: "ab" and "cd" make four, the b tags between them
             // none, so the snippet lands after "cd".
             text(f, tk::insert_after_chars, "4");
             f.store.setflag(tk::insert_after_sentence, false);
         },
         lines({"<b class=\"x\">ab</b>cd ef"}), lines({"<b class=\"x\">ab</b>cd<!--more--> ef"})},
        {"after the second picture", "Button5",
         [](BulkFixture& f) {
             // Switches from counting characters to counting tags. Choosing a radio button must go
             // through checkbutton. No tag name is set here, and the default counts pictures: the
             // "<p>" between them is passed over and "<IMG" counts like "<img".
             f.store.checkbutton(tk::insert_at_tag);
             text(f, tk::insert_tag_number, "2");
         },
         lines({"<img src=a><p><IMG src=b>x"}), lines({"<img src=a><p><IMG src=b><!--more-->x"})},
        {"one picture: unchanged", "Button5",
         [](BulkFixture& f) {
             // The second picture is asked for and there is only one. Unlike a character count
             // beyond the end, this appends nothing.
             f.store.checkbutton(tk::insert_at_tag);
             text(f, tk::insert_tag_number, "2");
         },
         lines({"<img src=a>x"}), lines({"<img src=a>x"})},
        {"paragraphs",
         "Button33",
         {},
         lines({"a", "<p>b</p>", "", "c"}),
         lines({"<p>a</p>", "<p>b</p>", "", "<p>c</p>"})},
        {"at the start by default", "Button22",
         [](BulkFixture& f) { text(f, tk::add_text, "  new  "); }, lines({"a", "b"}),
         lines({"new", "a", "b"})},
        {"at the end", "Button22",
         [](BulkFixture& f) {
             text(f, tk::add_text, "new");
             // Overrides the default position at the start of the document, which the row above
             // uses.
             f.store.checkbutton(tk::add_at_end);
         },
         lines({"a", "b"}), lines({"a", "b", "new"})},
        {"a negative line index inserts at the start", "Button22",
         [](BulkFixture& f) {
             text(f, tk::add_text, "new");
             f.store.checkbutton(tk::add_at_line);
             // An index below zero is clamped to 0, the first line, instead of being refused.
             text(f, tk::add_line_index, "-3");
         },
         lines({"a", "b"}), lines({"new", "a", "b"})},
        {"a large line index inserts at the end", "Button22",
         [](BulkFixture& f) {
             text(f, tk::add_text, "new");
             f.store.checkbutton(tk::add_at_line);
             // An index past the last line is clamped to the end of the document.
             text(f, tk::add_line_index, "99");
         },
         lines({"a", "b"}), lines({"a", "b", "new"})},
        {"line index 1", "Button22",
         [](BulkFixture& f) {
             // Added text may hold several lines. They go in as a block and keep their order.
             text(f, tk::add_text, "x\r\ny");
             f.store.checkbutton(tk::add_at_line);
             // The index counts from zero, so 1 puts the block before "b", the second line.
             text(f, tk::add_line_index, "1");
         },
         lines({"a", "b"}), lines({"a", "x", "y", "b"})},
        {"after every line that holds the text", "Button22",
         [](BulkFixture& f) {
             text(f, tk::add_text, "+");
             f.store.checkbutton(tk::add_after_lines_with);
             // This search keeps letter case: "KEY" gets no line after it, "key1" and "key2" do.
             // The replacement in the next row ignores case.
             text(f, tk::add_after_text, "key");
         },
         lines({"key1", "no", "KEY", "key2"}), lines({"key1", "+", "no", "KEY", "key2", "+"})},
        {"replace in any letter case", "Button23",
         [](BulkFixture& f) {
             // One small-letter pattern has to match "Кот", "кот" and "КОТ". The replacement is
             // written as given and does not take over the capitals.
             text(f, tk::replace_what, "кот");
             text(f, tk::replace_with, "пёс");
         },
         lines({"Кот кот КОТ"}), lines({"пёс пёс пёс"})},
    });
}

TEST(InsertingOperations, HeadingFromTheFileName)
{
    BulkFixture f;
    const int doc = f.adddoc(QStringLiteral("мой_файл.html"), lines({"text"}));
    // The heading is the file name without its extension. Its first letter is made a capital,
    // Cyrillic included, and the underscore is kept.
    ASSERT_TRUE(f.run(QStringLiteral("Button25")));
    EXPECT_EQ(f.text(doc), lines({"<h1>Мой_файл</h1>", "text"}));
    // Called directly to reach a name the fixture's documents do not have. The last part of the
    // path has no extension, only the folder holds a dot, and the heading comes out empty but is
    // still inserted.
    EXPECT_EQ(insertheadingfromname(QStringLiteral("x\r\n"), QStringLiteral("C:\\a.b\\noext"),
                                    QStringLiteral("<h1>"), QStringLiteral("</h1>")),
              lines({"<h1></h1>", "x"}));
}

TEST(InsertingOperations, FileLinesInTurnAndTheChecks)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), lines({"a"}));
    const int b = f.adddoc(QStringLiteral("b.htm"), lines({"b"}));
    const int c = f.adddoc(QStringLiteral("c.htm"), lines({"c"}));
    // Three refusals follow, one for each thing checked: no text entered, a file that cannot be
    // loaded, and a file without lines. The expected list below holds them in this order.
    EXPECT_FALSE(f.run(QStringLiteral("Button22")));
    // From here on the lines come from the file, and the empty text box no longer matters.
    f.store.setflag(tk::add_from_file, true);
    f.store.settext(tk::add_file, f.docs.file(QStringLiteral("missing.txt")));
    EXPECT_FALSE(f.run(QStringLiteral("Button22")));
    f.store.settext(tk::add_file, f.docs.write(QStringLiteral("empty.txt"), QByteArray()));
    EXPECT_FALSE(f.run(QStringLiteral("Button22")));
    EXPECT_EQ(
        f.messages.texts(QStringLiteral("message")),
        (QStringList{
            QStringLiteral("Текст для вставки не задан!\n\rВведите его в соответствующее поле."),
            QStringLiteral("Не удалось загрузить файл! Проверьте, правильно ли вы задали путь к "
                           "файлу."),
            QStringLiteral("Файл с добавляемыми строками пуст!")}));
    EXPECT_EQ(f.project.state(a), UnchangedState);

    // The third line is a choice between variants. Both variants are 3, so the result is the same
    // whichever one is drawn.
    f.store.settext(tk::add_file, f.docs.write(QStringLiteral("lines.txt"), "1\r\n2\r\n{3|3}\r\n"));
    // Two lines go into each document and the file has three, so the second document must wrap
    // round: 1 2, then 3 1, then 2 3. The position in the file carries over from one document to
    // the next within the run.
    text(f, tk::add_line_count, "2");
    ASSERT_TRUE(f.run(QStringLiteral("Button22")));
    EXPECT_EQ(f.text(a), lines({"1", "2", "a"}));
    EXPECT_EQ(f.text(b), lines({"3", "1", "b"}));
    EXPECT_EQ(f.text(c), lines({"2", "3", "c"}));
}

TEST(InsertingOperations, SeededShuffleDrawsFromTheWholeList)
{
    QStringList l{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                  QStringLiteral("4")};
    // Two sources with the same seed must yield the same draws, so the two shuffles can be
    // compared without fixing a particular order.
    RandomSource one(7), two(7);
    QStringList x = l, y = l;
    shufflefilelines(x, one);
    shufflefilelines(y, two);
    EXPECT_EQ(x, y);
    // Sorting undoes the shuffle. If the result equals the original list, no line was lost or
    // doubled.
    std::sort(x.begin(), x.end());
    EXPECT_EQ(x, l);
}

// The title from a line takes the line and, when asked, the rest of the text as its other lines
// trimmed, whatever breaks the text has (lone CR or LF, a U+0000 ending it, no final break).
TEST(TitleOperations, LineTitleOverEveryKindOfBreak)
{
    // Inside this test text, and further down lines, are local names that hide the helper
    // functions above, so the expected values here are built with splitlines and joinlines
    // directly.
    const QString texts[] = {
        QString(),
        QStringLiteral("one"),
        QStringLiteral("one\r\ntwo\r\nthree\r\n"),
        QStringLiteral("one\r\n two \r\nthree"),
        QStringLiteral("one\r\n\r\n"),
        QStringLiteral("\r\n\r\none\r\n\r\n"),
        QStringLiteral("  one\rtwo\n\nthree  "),
        QStringLiteral("\r\n\r\n one \r\n two\n\r"),
        QStringLiteral("one\r\ntwo") + QChar(0) + QStringLiteral("\r\nhidden\r\n"),
    };
    for (const QString& text : texts) {
        // Line numbers count from 1. "0" and "5" lie outside these texts, and "x" is no number at
        // all.
        for (const char* line : {"0", "1", "2", "3", "5", "x"}) {
            for (const bool remove : {true, false}) {
                TitleOptions o;
                o.source = TitleSource::Line;
                o.line = QString::fromLatin1(line);
                o.removeline = remove;
                bool ok = false;
                // The expected result is worked out the plain way, by splitting the whole text,
                // and is then compared with what getheader17 returns. "2" becomes index 1 and "0"
                // becomes -1, which takes no line.
                int k = wholenumber(QString::fromLatin1(line), &ok) - 1;
                // Something that is no number falls back to the first line, unlike "0", which
                // finds none.
                if (!ok) k = 0;
                QStringList lines = splitlines(text);
                // The result when no such line exists: the text untouched and an empty title.
                TitleResult expected{text, QString()};
                if (k >= 0 && k < lines.size()) {
                    expected.title = lines[k];
                    if (remove) {
                        lines.removeAt(k);
                        // Trimming happens only when a line was really removed. With removal off,
                        // or with no such line, the text must come back exactly as it was, odd
                        // line breaks included.
                        expected.text = trimtext(joinlines(lines));
                    }
                }
                const TitleResult r = getheader17(text, o);
                EXPECT_EQ(r.text, expected.text) << text.toStdString() << " / " << line;
                EXPECT_EQ(r.title, expected.title) << text.toStdString() << " / " << line;
            }
        }
    }
}

TEST(TitleOperations, TableOfCases)
{
    // runcases compares only the text. A title has to be checked in the project, in the view and
    // in the operations object too, so these rows have their own type and loop.
    struct TitleCase {
        const char* name;
        Prepare setup;
        QString input;
        QString expected;
        QString title;
    };
    // Tags and both kinds of quotes are taken out of a title: "b'c" gives "bc". A heading counts
    // only if no paragraph comes before it, while a "<div>" in front does no harm. The last row
    // uses the default of 47 characters: the 47th falls inside "написать", which spans characters
    // 42 to 49, so the title runs on to the 49th.
    const TitleCase cases[] = {
        {"line 1, removed",
         {},
         lines({"<b>Мой \"заголовок\"</b>", "  текст  ", " ещё"}),
         QStringLiteral("текст\r\nещё\r\n"),
         QStringLiteral("Мой заголовок")},
        {"line 2 kept",
         [](BulkFixture& f) {
             text(f, tk::title_line, "2");
             // Removal is on by default. When it is off the remaining lines are not trimmed
             // either.
             f.store.setflag(tk::title_line_remove, false);
         },
         lines({"a", "b'c"}), lines({"a", "b'c"}), QStringLiteral("bc")},
        {"no such line", [](BulkFixture& f) { text(f, tk::title_line, "9"); }, lines({"a"}),
         lines({"a"}), QString()},
        {"a paragraph before the heading",
         [](BulkFixture& f) { f.store.checkbutton(tk::title_from_h); },
         lines({"<p>Текст</p>", "<h1>Заголовок</h1>", "x"}),
         lines({"<p>Текст</p>", "<h1>Заголовок</h1>", "x"}), QString()},
        {"a heading first, its line removed",
         [](BulkFixture& f) { f.store.checkbutton(tk::title_from_h); },
         lines({"<div>", "<H2 class=t>Глава</h2>", "x"}), lines({"<div>", "x"}),
         QStringLiteral("Глава")},
        {"a heading moved up",
         [](BulkFixture& f) {
             f.store.checkbutton(tk::title_from_h);
             // Switching removal off does not leave the heading in place: its line goes and its
             // bare text becomes the first line of the document.
             f.store.setflag(tk::title_h_remove, false);
         },
         lines({"<div>", "<h1>Глава</h1>", "x"}), lines({"Глава", "<div>", "x"}),
         QStringLiteral("Глава")},
        {"characters to the word's end",
         [](BulkFixture& f) {
             f.store.checkbutton(tk::title_from_chars);
             // The sixth character is the last letter of "Привет", so the title ends right there
             // and takes nothing of the next word.
             text(f, tk::title_chars, "6");
         },
         lines({"Привет мир"}), lines({"Привет мир"}), QStringLiteral("Привет")},
        {"47 characters inside a word",
         [](BulkFixture& f) { f.store.checkbutton(tk::title_from_chars); },
         lines({"Длинный заголовок статьи о том, как надо написать заголовки"}),
         lines({"Длинный заголовок статьи о том, как надо написать заголовки"}),
         QStringLiteral("Длинный заголовок статьи о том, как надо написать")},
    };
    for (const TitleCase& c : cases) {
        BulkFixture f;
        const int doc = f.adddoc(QStringLiteral("a.htm"), c.input);
        // An earlier title has to be in place, otherwise a run that finds no title could not be
        // told from one that erased it.
        f.project.setattribute(f.project.slot(doc), TitleField, QStringLiteral("old"));
        // The view shows the fields of the selected document only, so the document must be
        // selected before the run for the field to follow.
        f.selected = doc;
        if (c.setup) c.setup(f);
        ASSERT_TRUE(f.run(QStringLiteral("Button6"))) << c.name;
        EXPECT_EQ(f.text(doc), c.expected) << c.name;
        // An empty value never overwrites; the selected document's field follows.
        const QString stored = c.title.isEmpty() ? QStringLiteral("old") : c.title;
        EXPECT_EQ(f.project.attributes(f.project.slot(doc)).title, stored) << c.name;
        // The field is compared with the title found, not with the stored one: when nothing is
        // found it reads empty although the project still holds "old".
        EXPECT_EQ(f.view.fields.value(TitleField), c.title) << c.name;
        EXPECT_EQ(f.operations.bulk_title_value, c.title) << c.name;
    }
}

TEST(TagOperations, TheCountOfGeneratedTags)
{
    // The upper number is left out, so 2 to 5 gives 2, 3 or 4, while equal numbers give exactly
    // that number. Numbers in reverse order are swapped, and a lower one that cannot be read gives
    // the same counts as 2.
    for (const auto& [from, to, allowed] :
         {std::tuple{"2", "5", QSet<int>{2, 3, 4}}, std::tuple{"3", "3", QSet<int>{3}},
          std::tuple{"5", "2", QSet<int>{2, 3, 4}}, std::tuple{"x", "5", QSet<int>{2, 3, 4}}}) {
        QSet<int> seen;
        // Fixed seeds make the draw repeatable, and sixty of them are plenty for each of at most
        // three values to turn up.
        for (std::uint64_t seed = 1; seed <= 60; ++seed) {
            RandomSource r(seed);
            seen.insert(tagcount(QString::fromLatin1(from), QString::fromLatin1(to), r));
        }
        // Comparing sets checks both directions: no count outside the range, and no allowed count
        // that is never drawn.
        EXPECT_EQ(seen, allowed) << from << ".." << to;
    }
}

TEST(TagOperations, FrequencyOrderShortAndInvalidWords)
{
    BulkFixture f;
    // The list of unwanted words is a file in the program's folder in the Windows-1251 encoding.
    // It must be there before the button runs, and it keeps "плохое" out although the word occurs
    // three times.
    f.program.write(QStringLiteral("bad_keywords.hvc"), encode1251(QStringLiteral("плохое\r\n")));
    // The word in the class attribute does not count, and "Собака" counts together with "собака".
    // That leaves "лиса" with three and "кошка" and "собака" with two each; the tie goes to the
    // word met first.
    const int doc = f.adddoc(QStringLiteral("a.htm"),
                             lines({"<p class=\"кошка\">кошка собака</p> я он плохое плохое плохое",
                                    "Собака кошка лиса лиса лиса ёж ёж ёж ёж"}));
    // Equal bounds take chance out of the number of tags. Nine is more than the words that
    // qualify, so the full list appears.
    text(f, tk::tags_from, "9");
    text(f, tk::tags_to, "9");
    f.selected = doc;
    ASSERT_TRUE(f.run(QStringLiteral("Button7")));
    // лиса, кошка and собака: three each, in the order of first appearance; ёж is too short.
    EXPECT_EQ(f.project.attributes(f.project.slot(doc)).tags, QStringLiteral("лиса,кошка,собака"));
    EXPECT_EQ(f.view.fields.value(TagsField), QStringLiteral("лиса,кошка,собака"));
    // "Bbb" and "bbb" are one word in small letters. Both words occur twice, and "bbb" comes first
    // because it is met first, not by the alphabet; a limit of two leaves out "ccc".
    EXPECT_EQ(getkw(QStringLiteral("Bbb aaa bbb aaa ccc"), QStringLiteral("2"), QStringLiteral("2"),
                    {}, f.random),
              QStringLiteral("bbb,aaa"));
}

TEST(TagOperations, FromTheTitleFromALineAndAppending)
{
    BulkFixture f;
    const int doc = f.adddoc(QStringLiteral("a.htm"), lines({"first", "Метка, другая", "x"}));
    const int slot = f.project.slot(doc);
    f.project.setattribute(slot, TitleField, QStringLiteral("Один Два Три"));
    f.store.checkbutton(tk::tags_from_title);
    // Words of the title count from 1, so "2" picks "Два". It is then put in small letters and
    // gets the prefix, giving "pre-два".
    text(f, tk::tags_title_word, "2");
    text(f, tk::tags_prefix, "pre-");
    f.store.setflag(tk::tags_lowercase, true);
    ASSERT_TRUE(f.run(QStringLiteral("Button7")));
    EXPECT_EQ(f.project.attributes(slot).tags, QStringLiteral("pre-два"));

    // The prefix and the small-letter flag are still set, but a line is taken as it stands, with
    // its capital, its comma and no prefix.
    f.store.checkbutton(tk::tags_from_line);
    text(f, tk::tags_line, "2");
    f.store.setflag(tk::tags_line_remove, true);
    // With overwriting off the new value is joined to the stored tags by a comma without a blank.
    f.store.setflag(tk::tags_overwrite, false);
    ASSERT_TRUE(f.run(QStringLiteral("Button7")));
    EXPECT_EQ(f.project.attributes(slot).tags, QStringLiteral("pre-два,Метка, другая"));
    EXPECT_EQ(f.text(doc), lines({"first", "x"}));

    // A missing line leaves the tags and the text alone.
    text(f, tk::tags_line, "7");
    // A line that does not exist is no refusal: run still returns true and nothing is appended.
    ASSERT_TRUE(f.run(QStringLiteral("Button7")));
    EXPECT_EQ(f.project.attributes(slot).tags, QStringLiteral("pre-два,Метка, другая"));
}

TEST(DescriptionOperations, FirstCharactersToTheSentenceOrWordAndFromALine)
{
    // Character 200 falls inside the run of b's, which spans characters 197 to 206. One text thus
    // shows both ways of going on from there: to the end of the word or to the full stop after
    // "cc".
    const QString sentence = QString(195, u'a') + QStringLiteral(" bbbbbbbbbb cc. Next one.");
    // The heading on the line before the paragraph stays out of the description, and the last
    // argument asks for the end of the sentence.
    EXPECT_EQ(getdesc17(QStringLiteral("<h1>skip</h1>\r\n<p>") + sentence + CRLF,
                        QStringLiteral("200"), QStringLiteral("1"), true),
              QString(195, u'a') + QStringLiteral(" bbbbbbbbbb cc."));
    // With the sentence rule off the description stops at the end of the word, after 206
    // characters.
    EXPECT_EQ(getdesc17(QStringLiteral("<p>") + sentence + CRLF, QStringLiteral("200"),
                        QStringLiteral("0"), false),
              QString(195, u'a') + QStringLiteral(" bbbbbbbbbb"));
    // The end of the line ends it too; line breaks become blanks.
    EXPECT_EQ(getdesc17(lines({"ab", "cd", "ef"}), QStringLiteral("5"), QStringLiteral("x"), true),
              QStringLiteral("ab cd"));

    BulkFixture f;
    const int doc = f.adddoc(QStringLiteral("a.htm"), lines({"<p>Про \"кота\".</p>", "second"}));
    const int slot = f.project.slot(doc);
    f.selected = doc;
    // Three characters cover "Про"; the sentence rule carries the description on to the full stop.
    // Tags and quotes are dropped from the result.
    text(f, tk::desc_chars, "3");
    ASSERT_TRUE(f.run(QStringLiteral("Button8")));
    EXPECT_EQ(f.project.attributes(slot).description, QStringLiteral("Про кота."));
    EXPECT_EQ(f.view.fields.value(DescriptionField), QStringLiteral("Про кота."));
    f.store.checkbutton(tk::desc_from_line);
    text(f, tk::desc_line, "2");
    // The line leaves the document once it has become the description, so only the first paragraph
    // is left below.
    f.store.setflag(tk::desc_line_remove, true);
    ASSERT_TRUE(f.run(QStringLiteral("Button8")));
    EXPECT_EQ(f.project.attributes(slot).description, QStringLiteral("second"));
    EXPECT_EQ(f.text(doc), lines({"<p>Про \"кота\".</p>"}));
}

TEST(HtmlOperations, TableOfCases)
{
    // Tag names match in any letter case and deleting a tag keeps its content. A tag split over
    // two lines is still one tag: its line break becomes a blank. The link mapping is the
    // exception that keeps case.
    runcases({
        {"tag name cleaned, tags deleted", "Button30",
         [](BulkFixture& f) { text(f, tk::delete_tag_name, "<div>"); },
         lines({"<DIV class=a>x</div><p>y</p>"}), lines({"x<p>y</p>"})},
        {"align on a paragraph over two lines",
         "Button31",
         {},
         lines({"<p", "class=\"a\">x</p>"}),
         lines({"<p class=\"a\" align=\"left\">x</p>"})},
        {"line breaks in tags",
         "Button32",
         {},
         lines({"<a", "href=\"x\">y</a>"}),
         lines({"<a href=\"x\">y</a>"})},
        {"html to text with the window's options", "Button16",
         [](BulkFixture& f) {
             // These two settings come from the project's own keys, not from the bulk window's, so
             // the conversion follows the options set for the program's html to text window. Here
             // the b tags survive and the p and i tags go.
             f.store.settext(project::keys::kept_tags, QStringLiteral("b"));
             f.store.setflag(project::keys::keep_listed_tags, true);
         },
         lines({"<p><b>a</b> <i>c</i></p>"}), lines({"<b>a</b> c"})},
        {"mapping in exact case", "Button36",
         [](BulkFixture& f) {
             // A mapping line is the old link, a bar and the new link. The second link in the text
             // differs only in its capitals and must stay.
             f.store.settext(tk::link_mapping, QStringLiteral("http://a/|http://b/"));
         },
         lines({"<a href=\"http://a/\">1</a><a href=\"HTTP://A/\">2</a>"}),
         lines({"<a href=\"http://b/\">1</a><a href=\"HTTP://A/\">2</a>"})},
    });
    // The refusals need a single fixture, so that their three messages collect in one list and can
    // be compared in order.
    BulkFixture f;
    f.adddoc(QStringLiteral("a.htm"), lines({"<div>"}));
    text(f, tk::delete_tag_name, "");
    text(f, tk::attribute_tag_name, "");
    // Without a bar there is no telling the old link from the new one, and the whole run is
    // refused.
    text(f, tk::link_mapping, "no bar");
    EXPECT_FALSE(f.run(QStringLiteral("Button30")));
    EXPECT_FALSE(f.run(QStringLiteral("Button31")));
    EXPECT_FALSE(f.run(QStringLiteral("Button36")));
    EXPECT_EQ(
        f.messages.texts(QStringLiteral("message")),
        (QStringList{QStringLiteral("Введите тег для удаления!"), QStringLiteral("Введите тег!"),
                     QStringLiteral("Неверный формат введенных данных! Работа функции "
                                    "остановлена.")}));
    text(f, tk::delete_tag_name, "<b>");
    ASSERT_TRUE(f.run(QStringLiteral("Button30")));
    // The cleaned name is written back to the store, so the input then shows "b" instead of "<b>".
    EXPECT_EQ(f.store.text(tk::delete_tag_name), QStringLiteral("b"));
}

TEST(LinkOperations, CollectedOncePerRunInOrderWithRepeatsAndFilters)
{
    BulkFixture f;
    // The short link "ab" is not collected. The y.ru link is in this document and in the third
    // one, and it must be listed twice.
    const int a = f.adddoc(QStringLiteral("a.htm"),
                           lines({"<a href=\"http://www.x.ru/1\">1</a><a href=\"ab\">s</a>",
                                  "<a href=\"http://y.ru/2\">2</a>"}));
    f.adddoc(QStringLiteral("b.htm"), lines({"no links"}));
    f.adddoc(QStringLiteral("c.htm"), lines({"<a href=\"http://y.ru/2\">2</a>"}));
    // The list is rebuilt on each run. If the second run added to the first, six links would
    // follow instead of three.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(f.run(QStringLiteral("Button35")));
    EXPECT_EQ(f.store.text(tk::collected_links),
              QStringLiteral("http://www.x.ru/1\r\nhttp://y.ru/2\r\nhttp://y.ru/2"));
    // Collecting links only reads the text, yet the document is marked as changed like after the
    // other bulk operations.
    EXPECT_EQ(f.project.state(a), ChangedState);

    f.store.setflag(tk::links_filtered, true);
    f.store.setflag(u"TForm9.CheckBox9", true); // every "www." removed
    ASSERT_TRUE(f.run(QStringLiteral("Button35")));
    EXPECT_EQ(f.store.text(tk::collected_links),
              QStringLiteral("http://x.ru/1\r\nhttp://y.ru/2\r\nhttp://y.ru/2"));

    // Turns the collected list into mapping lines of the form link, bar, link with the suffix. A
    // repeated link gives a repeated line.
    f.operations.addpartnerid(QStringLiteral("?ref=7"));
    EXPECT_EQ(f.store.text(tk::link_mapping),
              QStringLiteral("http://x.ru/1|http://x.ru/1?ref=7\r\nhttp://y.ru/2|http://y.ru/2?"
                             "ref=7\r\nhttp://y.ru/2|http://y.ru/2?ref=7"));
    ASSERT_TRUE(f.run(QStringLiteral("Button36")));
    EXPECT_EQ(f.text(a), lines({"<a href=\"http://www.x.ru/1\">1</a><a href=\"ab\">s</a>",
                                "<a href=\"http://y.ru/2?ref=7\">2</a>"}));

    // With no collected links there is nothing to map, and the call answers with a message.
    f.store.settext(tk::collected_links, QString());
    f.operations.addpartnerid(QStringLiteral("x"));
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Нет ни одной ссылки.")});
}

// Sixty lines, each ended by CR LF.
QString sixtylines()
{
    QStringList l;
    for (int i = 1; i <= 60; ++i) l << QStringLiteral("line %1").arg(i);
    return joinlines(l);
}

// The lines of sixtylines with a picture at the start and after lines 26 and 51 (inserted before
// their line feed, so on lines of their own).
QString withpictures(const QString& p1, const QString& p2, const QString& p3)
{
    QStringList l;
    for (int i = 1; i <= 60; ++i) {
        l << (i == 1 ? p1 : QString()) + QStringLiteral("line %1").arg(i);
        if (i == 26) l << p2;
        if (i == 51) l << p3;
    }
    return joinlines(l);
}

TEST(ProjectPictureOperations, PicturesInTurnAtTheStartAndEveryTwentyFiveLines)
{
    BulkFixture f;
    const int a = f.adddoc(QStringLiteral("a.htm"), sixtylines());
    const int b = f.adddoc(QStringLiteral("b.htm"), sixtylines());
    const int c = f.adddoc(QStringLiteral("c.htm"), sixtylines());
    // The project has no pictures yet, so the operation refuses; the same documents serve for the
    // real run below.
    EXPECT_FALSE(f.run(QStringLiteral("Button15")));
    EXPECT_EQ(
        f.messages.texts(QStringLiteral("message")),
        QStringList{QStringLiteral("Нет картинок!\n\rДобавьте хотя бы одно изображение в проект "
                                   "(управление изображениями проекта).")});
    // One path has slashes and the other backslashes. Only the file name may reach the tag in both
    // cases.
    f.project.appendpicture(QStringLiteral("/pics/one.jpg"));
    f.project.appendpicture(QStringLiteral("C:\\pics\\two.png"));
    f.store.setflag(tk::pictures_every_n, true);
    ASSERT_TRUE(f.run(QStringLiteral("Button15")));
    const QString p1 = QStringLiteral("<img src=\"one.jpg\" >");
    const QString p2 = QStringLiteral("<img src=\"two.png\" >");
    // The turn does not start again with each document. Two pictures and three places per document
    // give 1 2 1, then 2 1 2, then 1 2 1.
    EXPECT_EQ(f.text(a), withpictures(p1, p2, p1));
    EXPECT_EQ(f.text(b), withpictures(p2, p1, p2));
    EXPECT_EQ(f.text(c), withpictures(p1, p2, p1));
}

TEST(ProjectPictureOperations, TheTagOptionsAndTheSkipRules)
{
    PictureTagOptions o;
    // Starts at the second picture, so that one call shows both the choice by position and the
    // return to the start of the list.
    int cursor = 1;
    const QStringList pictures{QStringLiteral("/a/x.jpg"), QStringLiteral("D:\\b\\y.jpg")};
    o.prefixon = true;
    o.prefix = QStringLiteral("images/");
    o.floaton = true;
    // This alignment is written as a center element around the picture, while the default
    // alignment, checked further down, becomes an align attribute in the tag.
    o.align = 2;
    o.codearound = true;
    o.before = QStringLiteral("<div>");
    o.after = QStringLiteral("</div>");
    o.marginson = true;
    // Only two of the margins are given. The others must not appear in the style at all, not even
    // as empty values.
    o.left = QStringLiteral("5");
    o.bottom = QStringLiteral("7");
    o.extraon = true;
    o.extra = QStringLiteral("title=\"\"");
    o.newline = true;
    // Fixes the order of the parts: the line feed and the paragraph outside, then the centring,
    // then the code around the picture, and in the tag the prefixed file name, the style and the
    // extra attributes last.
    EXPECT_EQ(
        nextprojectimgtag(pictures, cursor, o),
        QStringLiteral("\n<p><center><div><img src=\"images/y.jpg\" style=\"margin-left: 5px; "
                       "margin-bottom: 7px; \" title=\"\"></div></center></p>"));
    // The second picture was the last one, so the position wraps to 0 and the next call takes
    // "x.jpg".
    EXPECT_EQ(cursor, 0);
    PictureTagOptions left;
    left.floaton = true;
    EXPECT_EQ(nextprojectimgtag(pictures, cursor, left),
              QStringLiteral("<img src=\"x.jpg\" align=\"left\" >"));

    // The skipping rules differ in scope: the first looks for a picture anywhere in the document,
    // the second only before the more tag. Both leave the text alone when they apply.
    runcases({
        {"an uppercase IMG: unchanged", "Button15",
         [](BulkFixture& f) {
             f.project.appendpicture(QStringLiteral("/p/a.jpg"));
             // The picture in the text is written "<IMG", so the search for it has to ignore
             // letter case.
             f.store.setflag(tk::pictures_skip_with_img, true);
         },
         lines({"x", "<IMG src=b.jpg>"}), lines({"x", "<IMG src=b.jpg>"})},
        {"a picture only after more: inserted", "Button15",
         [](BulkFixture& f) {
             f.project.appendpicture(QStringLiteral("/p/a.jpg"));
             // The only picture comes after the more tag and does not count for this rule, so a
             // new one is inserted at the start.
             f.store.setflag(tk::pictures_skip_img_before_more, true);
         },
         lines({"x", "<!--more--><img src=b.jpg>"}),
         lines({"<img src=\"a.jpg\" >x", "<!--more--><img src=b.jpg>"})},
        {"a picture before more: unchanged", "Button15",
         [](BulkFixture& f) {
             f.project.appendpicture(QStringLiteral("/p/a.jpg"));
             f.store.setflag(tk::pictures_skip_img_before_more, true);
         },
         lines({"<img src=b.jpg>", "<!--more-->"}), lines({"<img src=b.jpg>", "<!--more-->"})},
        {"start line 2", "Button15",
         [](BulkFixture& f) {
             f.project.appendpicture(QStringLiteral("/p/a.jpg"));
             text(f, tk::pictures_start_line, "2");
         },
         lines({"a", "b", "c"}), lines({"a", "b", "<img src=\"a.jpg\" >", "c"})},
    });
}

TEST(ProjectPictureOperations, PicturesAddedOnceAndCopiedIntoAnExistingFolder)
{
    BulkFixture f;
    // A real file on disk, because the last step copies it.
    const QString one = f.docs.write(QStringLiteral("pics/one.jpg"), "jpg");
    const QString link = QStringLiteral("file://") + one;
    // The temporary byte array lives until the end of the whole statement, long enough for lines
    // to copy the characters out of it.
    f.adddoc(QStringLiteral("a.htm"), lines({("<img src=\"" + link + "\">").toUtf8().constData()}));
    // The same picture again, by full link and by a path relative to the document. The three
    // references must still give a single entry in the list.
    f.adddoc(QStringLiteral("b.htm"), lines({("<img src=\"" + link + "\">").toUtf8().constData(),
                                             "<img src=\"pics/one.jpg\">"}));
    ASSERT_TRUE(f.run(QStringLiteral("Button27")));
    // The second run meets a list that already holds the picture and must not add it again.
    ASSERT_TRUE(f.run(QStringLiteral("Button27")));
    EXPECT_EQ(f.project.picturelist(), QStringList{one});
    // A picture already listed in other letter case is not added again.
    f.project.setpicturelist({one.toUpper()});
    ASSERT_TRUE(f.run(QStringLiteral("Button27")));
    EXPECT_EQ(f.project.picturelist(), QStringList{one.toUpper()});

    // The target folder is not created by the operation: a missing one is refused with a message.
    f.target = f.docs.file(QStringLiteral("missing"));
    EXPECT_FALSE(f.run(QStringLiteral("Button26")));
    EXPECT_EQ(f.messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Выбранной дериктории не существует. Пожалуйста, выберите "
                                         "правильную директорию для копирования изображений.")});
    f.target = f.program.path() + QStringLiteral("out");
    // The folder has to exist before the button runs, given the check just shown.
    ASSERT_TRUE(QDir().mkpath(f.target));
    ASSERT_TRUE(f.run(QStringLiteral("Button26")));
    EXPECT_TRUE(QFile::exists(f.target + QStringLiteral("/one.jpg")));
}

} // namespace

namespace {

TEST(LongTransformations, ReportEveryThirtyThousandStepsAndStopAtOnce)
{
    // The 31 characters of one line are repeated until the text passes 70,000, which makes 70,029
    // and room for exactly two progress reports, after 30,001 and 60,002 characters.
    QString text;
    while (text.size() < 70000) text += QStringLiteral("<p>текст</p><img src=\"a.jpg\">\r\n");
    QStringList shown;
    const QString done = prefiximgsrcs(text, QStringLiteral("p/"), [&](const QString& t) {
        shown << t;
        // The callback's result decides whether to stop; false lets the run go on to the end.
        return false;
    });
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("замена ссылок: ")));
    EXPECT_TRUE(shown[0].endsWith(u'%'));
    // No picture may keep its old source, wherever the reports fell in the text.
    EXPECT_FALSE(done.contains(QLatin1String("src=\"a.jpg\"")));

    shown.clear();
    const QString stopped = stripimgsrcpaths(text, [&](const QString& t) {
        shown << t;
        // Stops at the first report. Pictures before that point had already been handled, but the
        // caller must get the original text back, not one that is half done.
        return true;
    });
    // The first report comes at 30,001 characters: 30001 * 100 / 70029 is 42.8, shown as 43%.
    EXPECT_EQ(shown, QStringList{QStringLiteral("удаление префиксов: %1%")
                                     .arg(qRound(30001 * 100.0 / double(text.size())))});
    EXPECT_EQ(stopped, text);

    QStringList many;
    // Each of the 70,000 lines matches. The progress here counts lines: 30,001 of them are 43% and
    // 60,002 are 86%.
    for (int i = 0; i < 70000; ++i) many << QStringLiteral("x");
    int deleted = 0;
    shown.clear();
    const QString all = joinlines(many);
    EXPECT_EQ(deletelinescontaining(all, QStringLiteral("x"), &deleted,
                                    [&](const QString& t) {
                                        shown << t;
                                        // Lets the first report pass and stops at the second, so a
                                        // long stretch of deletions has to be dropped again.
                                        return shown.size() == 2;
                                    }),
              all);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("удаление строк: 43%"),
                                  QStringLiteral("удаление строк: 86%")}));
    // A stopped run reports no deletions, although thousands of matching lines had been passed,
    // since the text is returned whole.
    EXPECT_EQ(deleted, 0);

    // The stop is looked at after every line, between the progress steps too.
    int looked = 0;
    shown.clear();
    EXPECT_EQ(deletelinescontaining(
                  all, QStringLiteral("x"), &deleted,
                  [&](const QString& t) {
                      shown << t;
                      return false;
                  },
                  [&] { return ++looked == 5; }),
              all);
    EXPECT_EQ(looked, 5);
    // Five lines are far from the first report at 30,001, so this stop cannot have come through
    // the progress callback.
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(deleted, 0);
}

// The bulk window's other line deletions as long line scans: the text routines' results, the
// same progress every 30,001 lines, and a stop after any line hands the text back as it came.
TEST(LongTransformations, LineScansMatchTheTextRoutinesReportAndStop)
{
    // Eight lines of lengths 2, 2, 2, 6, 0, 3, 3 and 1: blank ones with blanks and tabs, a truly
    // empty one and a last line without a break, so the stepwise scans must treat the ending as
    // the plain routines do.
    const QString sample = QStringLiteral("  \r\nab\r\n\tx\r\nabcdef\r\n\r\nabc\r\n \t \r\nz");
    using Scan = std::function<QString(const QString&, const StepProgress&, const StopCheck&)>;
    // Each row wraps a scan in one common signature and takes its expected text from the plain
    // routine on the same sample, so the two can never drift apart unnoticed.
    const struct {
        const char* name;
        Scan scan;
        QString expected;
    } cases[] = {
        {"blank lines",
         [](const QString& t, const StepProgress& p, const StopCheck& s) {
             return deleteblanklinesbysteps(t, p, s);
         },
         deleteblanklines(sample)},
        {"shorter than 3",
         [](const QString& t, const StepProgress& p, const StopCheck& s) {
             // The two numbers are the lower and the upper length; 0 leaves the upper one out
             // here, and the next row leaves out the lower one in the same way.
             return deletelinesbylengthbysteps(t, 3, 0, p, s);
         },
         deletelinesbylength(sample, 3, 0)},
        {"longer than 2",
         [](const QString& t, const StepProgress& p, const StopCheck& s) {
             return deletelinesbylengthbysteps(t, 0, 2, p, s);
         },
         deletelinesbylength(sample, 0, 2)},
        {"both bounds",
         [](const QString& t, const StepProgress& p, const StopCheck& s) {
             return deletelinesbylengthbysteps(t, 2, 3, p, s);
         },
         deletelinesbylength(sample, 2, 3)},
    };
    QStringList many;
    // Empty, one and four characters: each of the four scans finds something to delete and no line
    // is special to only one of them.
    const QString kinds[] = {QString(), QStringLiteral("x"), QStringLiteral("xxxx")};
    for (int i = 0; i < 70000; ++i) many << kinds[i % 3];
    const QString all = joinlines(many);
    for (const auto& c : cases) {
        // Both callbacks are empty here, so a scan has to work without anybody to report to or to
        // ask.
        EXPECT_EQ(c.scan(sample, {}, {}), c.expected) << c.name;
        QStringList shown;
        const QString done = c.scan(all,
                                    [&](const QString& t) {
                                        shown << t;
                                        return false;
                                    },
                                    {});
        // The percentages are of the lines read, not of those deleted, and so come out the same
        // for the four scans.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("удаление строк: 43%"),
                                      QStringLiteral("удаление строк: 86%")}))
            << c.name;
        // The exact result was compared on the small sample; here it is enough that lines were
        // deleted.
        EXPECT_LT(done.size(), all.size()) << c.name;
        int looked = 0;
        // The stop comes at the hundredth line, well before any report and after some lines were
        // already dropped, and the whole text must still come back.
        EXPECT_EQ(c.scan(all, {}, [&] { return ++looked == 100; }), all) << c.name;
        EXPECT_EQ(looked, 100) << c.name;
    }
}

} // namespace
