// What fills a workbench project, without windows: the tag pool's collection and assignment,
// the rubric list, and the file list with its marks, selections, rubric lines and adding runs.

#include "documents/workbench_project.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "workbench/file_adding.h"
#include "workbench/project_tags.h"
#include "workbench/rubric_list.h"

#include <QDir>

namespace {

using namespace hv;
using namespace hv::documents;
using namespace hv::workbench;
using hv::test::waituntil;

// Exercises the routines that fill a project directly, with files in temporary folders and no
// windows. The tag tests follow text through weighting by title, word ranking and collection into
// a pool, then from the pool back to the documents. The rubric tests take names from a list file
// or from a line of a document, and the file tests list, mark, select and add. An adding run works
// on a project and a list whose marks outlive it, so later steps of a test can depend on what
// earlier ones added. Literals are UTF-8 and become QString through this helper.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Drops the counts and keeps the order, so a comparison checks the ranking alone.
QStringList words(const std::vector<WordCount>& ranked)
{
    QStringList out;
    for (const WordCount& w : ranked) out << w.word;
    return out;
}

// Documents written as files of a temporary folder, read back as the runs read them.
struct TagFixture {
    // Two folders, so that the invalid-word list in the program's folder never lies among the
    // documents.
    hv::test::TempDir program;
    hv::test::TempDir docs;
    std::vector<TagDocument> documents;

    // The reference points into the vector, so the next add may leave it dangling; use it before
    // adding again.
    TagDocument& add(const QString& text, const QString& title = {}, const QString& tags = {})
    {
        // Numbers start at 1 and serve as id, slot and file name alike, so the document at index 1
        // of a result is slot 2.
        const int n = int(documents.size()) + 1;
        TagDocument d;
        d.id = n;
        d.slot = n;
        d.node = {WorkbenchNode::Document, n,
                  docs.write(QStringLiteral("d%1.htm").arg(n), encode1251(text))};
        d.title = title;
        d.tags = tags;
        documents.push_back(d);
        return documents.back();
    }
    void badwords(const QByteArray& bytes)
    {
        program.write(QStringLiteral("bad_keywords.hvc"), bytes);
    }
    // Reads the list from disk at each call. A missing file gives one entry of three blanks,
    // whereas an existing empty file goes through splitlines; the table below tests the blank
    // entry and the empty list as separate cases.
    QStringList readbad() const
    {
        bool ok = false;
        const QString text = readtextfile(program.path() + QStringLiteral("bad_keywords.hvc"), &ok);
        return ok ? splitlines(text) : QStringList{QStringLiteral("   ")};
    }
};

// The last flag puts two copies of the title, padded with blanks, in front of the text. The flag
// before it lets the copies behind grow with the length: 3000 characters give three, and without
// it there is one. The cap shows at 100000 characters, where " а " is three characters long and
// thirty copies add 90.
TEST(TagCollection, TitleIsWeightedByTheTextsLength)
{
    const QString text(3000, u'ж');
    const QString t = u(" Белый кот ");
    EXPECT_EQ(weightedtext(text, u("Белый кот"), true, true), t + t + text + t + t + t);
    EXPECT_EQ(weightedtext(text, u("Белый кот"), false, true), t + t + text + t);
    // The assignment appends only.
    EXPECT_EQ(weightedtext(text, u("Белый кот"), true, false), text + t + t + t);
    // An empty title adds nothing at all, not even the blanks that would pad it.
    EXPECT_EQ(weightedtext(text, QString(), true, true), text);
    // At most 30 times behind the text.
    EXPECT_EQ(weightedtext(QString(100000, u'ж'), u("а"), true, false).size(), 100000 + 30 * 3);
}

// Each row ranks one text under its own options. Texts that should yield their last word close it
// with a tag or with " .", because a word that runs into the end of the text is not taken, as the
// row "дом кот" shows.
TEST(TagCollection, WordsOutsideTagsEndingsAndInvalidWords)
{
    TagCollectionOptions plain;
    struct Case {
        const char* name;
        const char* text;
        bool cut;
        int minlength;
        QStringList bad;
        QStringList expected;
    };
    // The same entry readbad gives when there is no file, so these rows behave like a program
    // folder without an invalid-word list.
    const QStringList none{QStringLiteral("   ")};
    const Case cases[] = {
        {"inside a tag", "<p class=\"lead\">Кошки</p>", false, 3, none, {u("кошки")}},
        {"endings cut",
         "кошки красного дома news ого .",
         true,
         1,
         none,
         {u("кошк"), u("красн"), u("дом"), u("new")}},
        {"short words with the missing file's entry", "кот он кот .", false, 3, none, {u("кот")}},
        {"an empty invalid list keeps short words",
         "я он кот он .",
         false,
         1,
         {},
         {u("он"), u("я"), u("кот")}},
        {"a capital entry never matches",
         "кот дом кот .",
         false,
         3,
         {u("Кот")},
         {u("кот"), u("дом")}},
        {"a small entry does", "кот дом кот .", false, 3, {u("кот")}, {u("дом")}},
        {"a word running into the end is not taken", "дом кот", false, 3, none, {u("дом")}},
        {"equal counts keep their first order",
         "бык дом кот дом кот бык лес .",
         false,
         3,
         none,
         {u("бык"), u("дом"), u("кот"), u("лес")}},
    };
    for (const Case& c : cases) {
        TagCollectionOptions o = plain;
        o.cutendings = c.cut;
        o.minlength = c.minlength;
        EXPECT_EQ(words(rankedwords(u(c.text), o, c.bad)), c.expected) << c.name;
    }
    // A word that is nothing but an ending is cut to an empty string. That is why "ого" is absent
    // from the "endings cut" row although its minimum length is 1.
    EXPECT_EQ(cutending(u("ого")), QString());
    EXPECT_EQ(cutending(u("ьев")), QString());
    EXPECT_EQ(cutending(u("лес")), u("лес"));
}

// The three documents share words on purpose: a word met in one document must not be collected
// again from a later one, and the invalid list is compared with words already in small letters.
TEST(TagCollection, ARunNeverCollectsAWordTwiceAndReadsTheInvalidList)
{
    TagFixture f;
    f.add(u("<p>новости новости новости город город</p>\r\n"));
    f.add(u("<p>новости новости новости новости кот кот дом</p>\r\n"));
    f.add(u("<p>пусто</p>\r\n"), u("Белый кот"));
    f.badwords(encode1251(u("Кот\r\nдом\r\n")));
    TagCollectionOptions o;
    o.perdocument = 5;
    // "новости" only from the first; "дом" is invalid, "Кот" never matches; the third brings
    // "белый" (its title) and "пусто", "кот" having been seen in the second.
    EXPECT_EQ(collecttags(f.documents, f.program.path(), o, f.readbad(), QString()),
              u("новости, город, кот, белый, пусто"));
    EXPECT_EQ(collecttags(f.documents, f.program.path(), o, f.readbad(), u("старое")),
              u("старое, новости, город, кот, белый, пусто"));
    // The limit counts words newly taken, not words looked at. In the second document "новости"
    // ranks first but is already known, so its one place goes to "кот"; the third gives "белый".
    o.perdocument = 1;
    EXPECT_EQ(collecttags(f.documents, f.program.path(), o, f.readbad(), QString()),
              u("новости, кот, белый"));
    // A stop set before the start collects nothing and hands back the pool it was given, so a
    // cancelled run loses no tags.
    std::atomic<bool> stop{true};
    EXPECT_EQ(collecttags(f.documents, f.program.path(), o, f.readbad(), u("x"), &stop), u("x"));
}

// Pool items are matched whatever their letter case but written as the pool spells them: "Кот КОТ
// дом" counts two for "Кот" and one for "дом". Equal counts fall back on pool order, which makes
// the order of the pool part of the result.
TEST(TagAssignment, MostFrequentPoolItemsEqualCountsInPoolOrder)
{
    TagFixture f;
    f.add(u("дом дом кот лес лес лес"));
    f.add(u("Кот КОТ дом"), QString(), u("старые"));
    f.add(u("ничего"), QString(), u("старые"));
    f.add(u("лес"), u("Дом"));
    // Blanks around an item and empty items go, while capitals stay; the small-letter form belongs
    // to the stored list, not to this one.
    const QStringList pool = tagpool(u(" Кот, дом,, лес , "));
    EXPECT_EQ(pool, (QStringList{u("Кот"), u("дом"), u("лес")}));
    TagAssignOptions o;
    // With a minimum of 0, items that never occur still qualify, so a document without matches is
    // filled up from the head of the pool.
    o.minoccurrences = 0;
    o.maxtags = 2;
    std::vector<AssignedTags> got = assigntags(f.documents, f.program.path(), pool, o);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].tags, u("лес,дом"));
    // The old "старые" is gone here, since the options as they start out overwrite; the second
    // half of the test turns that off.
    EXPECT_EQ(got[1].tags, u("Кот,дом"));
    EXPECT_EQ(got[2].tags, u("Кот,дом")); // none occurs: the first two
    EXPECT_EQ(got[3].tags, u("дом,лес")); // the title counts too
    EXPECT_EQ(got[1].slot, 2);

    // Appending: a result after ","; no result keeps the old tags as they were.
    o.minoccurrences = 1;
    // With a minimum of 1 as well, the third document now has no result, which shows that
    // appending nothing leaves neither a trailing comma nor a lost tag.
    o.overwrite = false;
    got = assigntags(f.documents, f.program.path(), pool, o);
    EXPECT_EQ(got[1].tags, u("старые,Кот,дом"));
    EXPECT_EQ(got[2].tags, u("старые"));
    // This document had no old tags, so its result starts without a comma.
    EXPECT_EQ(got[0].tags, u("лес,дом"));
    EXPECT_EQ(combinetags(QString(), u("a"), false), u("a"));
}

TEST(TagAssignment, OccurrencesAreCountedAsContainstextCountsThem)
{
    // Removals that join the text around them into new occurrences, and random texts over two
    // letters against the routine itself.
    EXPECT_EQ(countoccurrences(u("кот"), u("кокотт")), 2);
    // Each removal closes the gap and the search sees the joined text: "aaabbb" becomes "aabb",
    // then "ab", then nothing, which makes three.
    EXPECT_EQ(countoccurrences(u("ab"), u("aaabbb")), 3);
    // Occurrences do not overlap: "aaaa" holds two, where counting at each position would give
    // three.
    EXPECT_EQ(countoccurrences(u("aa"), u("aaaa")), 2);
    EXPECT_EQ(countoccurrences(u("x"), u("")), 0);
    EXPECT_EQ(countoccurrences(QString(), u("abc")), 0);
    // The fixed seed makes the same texts come up in each run, so a failure can be repeated.
    RandomSource random(5);
    // The parts contain one another and share beginnings, which is where removals interact most.
    // Their order matters too, as it decides ties in the assignment below.
    const QStringList parts{u("ab"), u("aab"), u("aba"),  u("abab"),
                            u("a"),  u("bba"), u("abba"), u("abc")};
    for (int n = 0; n < 2000; ++n) {
        QString text;
        const qsizetype length = random.below(40);
        // Odd rounds draw from two letters, which packs the text with matches; even rounds draw
        // from four, so that "abc" can occur and removals join across other letters.
        for (qsizetype i = 0; i < length; ++i)
            text += QChar(char16_t(u'a' + random.below(n % 2 ? 2 : 4)));
        for (const QString& part : parts)
            ASSERT_EQ(countoccurrences(part, text), containstext(part, text))
                << part.toStdString() << " in " << text.toStdString();
        // The same through the assignment, all parts at once: the most frequent first.
        if (n % 10 != 0) continue;
        // No part may fall out of the result: the minimum of 0 admits parts that are not found,
        // and 100 is far above the eight parts there are.
        TagAssignOptions all;
        all.minoccurrences = 0;
        all.maxtags = 100;
        QList<std::pair<int, QString>> expected;
        for (const QString& part : parts) expected << std::pair{containstext(part, text), part};
        // The sort has to be stable, because parts with equal counts must stay in pool order, as
        // choosetags leaves them.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList order;
        for (const auto& e : expected) order << e.second;
        ASSERT_EQ(choosetags(text, QString(), parts, all), order.join(u',')) << text.toStdString();
    }
}

// The stored form is small letters joined by a bare comma; the shown form adds a blank after it.
// Storing drops blanks and empty items but keeps repeats, so " Кот, кот,  Дом,," still has two
// "кот"; removing repeats is a separate step.
TEST(TagList, StoredShownAndWithoutDuplicates)
{
    EXPECT_EQ(withoutduplicatetags(u("Кот, кот,  дом,,кот")), u("кот, дом"));
    EXPECT_EQ(storedtaglist(u(" Кот, кот,  Дом,,")), u("кот,кот,дом"));
    EXPECT_EQ(showntaglist(u("кот,дом")), u("кот, дом"));
    // Showing and storing again must come back to the same text, or the pool would change merely
    // by being displayed.
    EXPECT_EQ(storedtaglist(showntaglist(u("кот,дом"))), u("кот,дом"));
}

TEST(RubricList, AddsTheChosenNamesAtTheEndOfTheTopLevel)
{
    hv::test::TempDir program;
    WorkbenchProject project(program.path());
    // No file: nothing.
    EXPECT_TRUE(addrubrics(project, program.path(), u("5"), false).isEmpty());
    // The empty lines between the names must not become rubrics: five lines give three names.
    program.write(QStringLiteral("cats.hvc"),
                  encode1251(u("Новости\r\n\r\n\r\nСпорт\r\nАвто\r\n")));
    EXPECT_EQ(rubricnames(program.path()), (QStringList{u("Новости"), u("Спорт"), u("Авто")}));
    // Switched on beforehand, so that finding it off after the addition proves that adding rubrics
    // turned it off.
    project.sethighlight_on(true);
    const int before = project.nodecount();
    const QList<int> added = addrubrics(project, program.path(), u("5"), false);
    // Five were asked for and three names exist, so the request is cut to what the file offers.
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(project.text(added[0]), u("Новости"));
    EXPECT_EQ(project.text(added[1]), u("Спорт"));
    EXPECT_EQ(project.text(added[2]), u("Авто"));
    EXPECT_EQ(project.nodecount(), before + 3);
    EXPECT_EQ(project.nodeat(project.nodecount() - 1), added[2]);
    EXPECT_TRUE(project.isgroup(added[0]));
    EXPECT_EQ(project.slot(added[0]), 0);
    EXPECT_FALSE(project.highlight_on());

    RandomSource seeded(7);
    // With the last flag set the names are drawn at random, and no name is drawn twice in one
    // call. The seeded source keeps the draw the same each time.
    const QList<int> two = addrubrics(project, program.path(), u("2"), true, seeded);
    ASSERT_EQ(two.size(), 2);
    EXPECT_NE(project.text(two[0]), project.text(two[1]));
    // A count that is no number falls back to 5, but a readable "0" stays 0, and a negative count
    // adds nothing.
    EXPECT_EQ(rubriccount(u("пять")), 5);
    EXPECT_EQ(rubriccount(u("0")), 0);
    EXPECT_TRUE(addrubrics(project, program.path(), u("-1"), false).isEmpty());
    // The editor's text written back, characters outside the code page kept.
    ASSERT_TRUE(writerubrictext(program.path(), u("Спорт\nCafé 日本")));
    EXPECT_EQ(rubricnames(program.path()), (QStringList{u("Спорт"), u("Café 日本")}));
    // Empty text leaves an empty file behind and does not delete it.
    ASSERT_TRUE(writerubrictext(program.path(), QString()));
    EXPECT_TRUE(program.exists(QStringLiteral("cats.hvc")));
    EXPECT_TRUE(program.read(QStringLiteral("cats.hvc")).isEmpty());
}

// "nil" is a plain string that stands for "no rubric": blank lines, lines with no permitted
// character, line numbers past the end and missing files all give it. A line number that cannot be
// read counts as 1.
TEST(RubricLine, TableOfLines)
{
    hv::test::TempDir docs;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"outer blanks trimmed", encode1251(u("  Спорт и отдых! (2020)  \r\nтекст\r\n")), "1",
         "Спорт и отдых! (2020)"},
        {"second line", encode1251(u("первая\r\nВторая строка\r\n")), "2", "Вторая строка"},
        {"not a number reads the first line", encode1251(u("Авто\r\n")), "x", "Авто"},
        {"a line of blanks", encode1251(u("   \r\nтекст\r\n")), "1", "nil"},
        {"only dropped characters", encode1251(u("ЁёЁ№@#\r\n")), "1", "nil"},
        {"no such line", encode1251(u("один\r\n")), "5", "nil"},
        {"cut to 77", encode1251(QString(100, u'ф')), "1", nullptr},
    };
    for (const Case& c : cases) {
        const QString path = docs.write(QStringLiteral("r.htm"), c.bytes);
        const QString got = getrubrik(path, u(c.line), false);
        // The null entry marks the row whose expected text is built at run time: 100 letters cut
        // to 77.
        if (c.expected)
            EXPECT_EQ(got, u(c.expected)) << c.name;
        else
            EXPECT_EQ(got, QString(77, u'ф')) << c.name;
    }
    EXPECT_EQ(getrubrik(docs.path() + QStringLiteral("missing.htm"), u("1"), false), u("nil"));
    // Dropped characters leave no blank of their own, and blanks around them are not merged:
    // removing "Ёё" from "Яя Ёё 09" leaves two blanks.
    EXPECT_EQ(rubricfilter(u("a-b_c(d),e.f!g?h;i:j z{|}~ Яя Ёё 09")),
              u("a-b_c(d),e.f!g?h;i:j z Яя  09"));

    // Removing the line leaves the rest of the file as it was.
    const QString path = docs.write(QStringLiteral("s.htm"),
                                    encode1251(u("<p>первая</p>\r\nСпорт\r\n<p>третья</p>\r\n")));
    EXPECT_EQ(getrubrik(path, u("2"), true), u("Спорт"));
    EXPECT_EQ(docs.read(QStringLiteral("s.htm")),
              encode1251(u("<p>первая</p>\r\n<p>третья</p>\r\n")));

    // Also what follows a NUL, and the breaks of the other lines as they were.
    const QByteArray withnul("\xD1\xEF\xEE\xF0\xF2\r\nab\0cd\nlast", 17);
    const QString nulpath = docs.write(QStringLiteral("n.htm"), withnul);
    EXPECT_EQ(getrubrik(nulpath, u("1"), true), u("Спорт"));
    EXPECT_EQ(docs.read(QStringLiteral("n.htm")), withnul.mid(7));
    EXPECT_EQ(getrubrik(nulpath, u("2"), true), u("last"));
    EXPECT_EQ(docs.read(QStringLiteral("n.htm")), QByteArray("ab\0cd\n", 6));

    // Every other line stays, with its own break whatever that is. A bare CR before the rubric
    // and an empty line after it would meet as one CR LF: there the line before takes over the
    // rubric's break, and the empty line stays.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* line;
        QByteArray left;
    } removals[] = {
        {"bare CR, then CR LF and an empty line", "m\rR\r\n\nb", "2", "m\r\n\nb"},
        {"bare CR, then LF and an empty line", "m\rR\n\nb", "2", "m\n\nb"},
        {"bare CR only", "m\rR\r\rb\r", "2", "m\r\rb\r"},
        {"bare CR, then a line", "m\rR\r\nb\r", "2", "m\rb\r"},
        {"bare CR, the rubric last", "m\rR", "2", "m\r"},
        {"CR LF only", "m\r\nR\r\n\r\nb\r\n", "2", "m\r\n\r\nb\r\n"},
        {"LF only", "m\nR\n\nb\n", "2", "m\n\nb\n"},
        {"LF, then bare CR", "m\nR\r\rb", "2", "m\n\rb"},
        {"the first line, an empty line after", "R\r\n\nb", "1", "\nb"},
    };
    for (const auto& c : removals) {
        const QString path = docs.write(QStringLiteral("r.htm"), c.bytes);
        EXPECT_EQ(getrubrik(path, u(c.line), true), u("R")) << c.name;
        EXPECT_EQ(docs.read(QStringLiteral("r.htm")), c.left) << c.name;
        // A second check, independent of the bytes written out in the table: the lines before,
        // less the chosen one, must be the lines after. For "m\rR\r\n\nb" that is "m", an empty
        // line and "b"; cutting only "R\r\n" would leave "m\r\nb" and lose the empty one.
        QStringList lines = splitlines(QString::fromLatin1(c.bytes));
        lines.removeAt(QByteArray(c.line).toInt() - 1);
        EXPECT_EQ(splitlines(QString::fromLatin1(c.left)), lines) << c.name;
    }
}

// Covers the path from a folder to a choice of files. Positions count from 0 within the list,
// while the range fields count from 1. Marks stand for files already added, and random picks and
// batches pass over them.
TEST(FileList, ListingMarksShuffleAndSelections)
{
    hv::test::TempDir folder;
    for (const char* name : {"a.htm", "b.html", "c.txt", "d.HTM", "e.php", "noext"})
        folder.write(QString::fromLatin1(name), "x");
    folder.write(QStringLiteral("sub/f.htm"), "x");
    folder.write(QStringLiteral("sub/deeper/g.txt"), "x");
    const QString dir = QDir::cleanPath(folder.path());
    ListingOptions o;
    QStringList got = listfiles(dir, o);
    // Sorted before comparing, since this test is about which files are listed and not about their
    // order. "d.HTM" is left out: a capital extension does not match.
    got.sort();
    EXPECT_EQ(got, (QStringList{"a.htm", "b.html", "c.txt"}));
    o.txt = false;
    got = listfiles(dir, o);
    got.sort();
    EXPECT_EQ(got, (QStringList{"a.htm", "b.html"}));
    o.txt = true;
    // With subfolders the entries are full paths instead of bare names, so equal names in
    // different folders stay apart.
    o.subfolders = true;
    int counted = 0;
    got = listfiles(dir, o, nullptr, [&](int n) { counted = n; });
    got.sort();
    EXPECT_EQ(got, (QStringList{dir + "/a.htm", dir + "/b.html", dir + "/c.txt",
                                dir + "/sub/deeper/g.txt", dir + "/sub/f.htm"}));
    EXPECT_EQ(counted, 5);
    std::atomic<bool> stop{true};
    EXPECT_TRUE(listfiles(dir, o, &stop).isEmpty());
    EXPECT_TRUE(listfiles(dir + "/none", o).isEmpty());

    AddFileList list;
    QStringList names;
    for (int i = 1; i <= 25; ++i) names << QStringLiteral("f%1.htm").arg(i);
    list.setfiles(dir, names, false);
    EXPECT_EQ(list.path(0), dir + "/f1.htm");
    for (int p = 0; p < 10; ++p) list.mark(p);
    // Marks move with their files.
    RandomSource seeded(3);
    list.shuffle(seeded);
    EXPECT_NE(list.entries(), names);
    int marked = 0;
    for (int p = 0; p < list.size(); ++p) {
        // Recovers the file's number from its name, "f7.htm" giving 7, so the mark is checked
        // against the file and not against the position it had.
        const int n = list.entry(p).mid(1).section(u'.', 0, 0).toInt();
        EXPECT_EQ(list.marked(p), n <= 10) << list.entry(p).toStdString();
        marked += list.marked(p);
    }
    EXPECT_EQ(marked, 10);
    // A seeded random pick never takes an added file.
    for (int seed = 1; seed < 20; ++seed) {
        RandomSource r(seed);
        // Ten of the 25 files are marked, so 15 is exactly what is left, and asking for 40 can
        // give no more.
        const QList<int> picked = randomselection(list, u("15"), r);
        EXPECT_EQ(picked.size(), 15);
        for (int p : picked) EXPECT_FALSE(list.marked(p));
    }
    RandomSource r(1);
    EXPECT_LE(randomselection(list, u("40"), r).size(), 15);

    // Ranges.
    EXPECT_EQ(rangeselection(u("1"), u("1"), 25), QList<int>{0});
    // Both ends are included and the upper one is cut to the list: 24 to 30 of 25 files gives
    // positions 23 and 24. Reversed bounds or a start of 0 give no range at all.
    EXPECT_EQ(rangeselection(u("24"), u("30"), 25), (QList<int>{23, 24}));
    EXPECT_EQ(rangeselection(u("x"), u("2"), 25)->size(), 10);
    EXPECT_FALSE(rangeselection(u("3"), u("2"), 25));
    EXPECT_FALSE(rangeselection(u("0"), u("2"), 25));

    // Batches.
    AddFileList plain;
    plain.setfiles(dir, names, false);
    for (int p = 0; p < 10; ++p) plain.mark(p);
    EXPECT_EQ(nextbatch(plain, 10, 10).size(), 10);
    EXPECT_EQ(nextbatch(plain, 10, 10).first(), 10);
    EXPECT_EQ(nextbatch(plain, 20, 10), (QList<int>{20, 21, 22, 23, 24}));
    // A size of 0 means no limit: the 15 unmarked files out of 25, wherever the search starts
    // from.
    EXPECT_EQ(nextbatch(plain, 0, 0).size(), 15);
    EXPECT_EQ(nextbatchsize(10, true), 10);
    for (int seed = 0; seed < 50; ++seed) {
        RandomSource s(seed);
        // Without the fixed flag the size varies around the one asked for, here from 6 to 15. A
        // size of 0 is never varied, since it means the whole rest.
        const int n = nextbatchsize(10, false, s);
        EXPECT_GE(n, 10 - 4);
        EXPECT_LE(n, 10 + 5);
    }
    RandomSource s(1);
    EXPECT_EQ(nextbatchsize(0, false, s), 0);
}

TEST(FileAdding, PickedFilesStopAtTheHundredAndFiftiethEntry)
{
    hv::test::TempDir docs;
    WorkbenchProject project(docs.path());
    const int group = project.nodeat(0);
    QStringList files;
    // The fourth path names a file that does not exist. It uses up one of the 150 entries but is
    // not added, hence 149.
    for (int i = 0; i < 200; ++i)
        files << (i == 3 ? docs.path() + QStringLiteral("gone.htm")
                         : docs.write(QStringLiteral("%1.htm").arg(i), "x"));
    const PickedFilesResult r = addpickedfiles(project, group, files);
    EXPECT_TRUE(r.limited);
    EXPECT_EQ(r.added, 149);
    EXPECT_EQ(project.doc_count(), 149);
    EXPECT_EQ(project.text(project.child(group, 0)), files[0]);
    // The same files go in a second time: this way of adding works without a list and its marks,
    // so it does not refuse repeats.
    const PickedFilesResult few = addpickedfiles(project, group, files.mid(0, 3));
    EXPECT_FALSE(few.limited);
    EXPECT_EQ(few.added, 3);
}

struct AddRunFixture {
    // The order of the members matters: the project needs the folder's path, and the run is built
    // from the project and the list.
    hv::test::TempDir docs;
    WorkbenchProject project{docs.path()};
    AddFileList list;
    AddFilesRun run{project, list};

    // False if the run refuses to start or is still going when the wait gives up, so callers
    // assert it before reading results.
    bool go(const QList<int>& selected, bool takeall, const AddFilesRun::Settings& s)
    {
        if (!run.start(selected, takeall, s)) return false;
        return waituntil([&] { return !run.running(); });
    }
};

// A name with a line break could not stand on a node line of the project file: it is refused
// (and counted towards the 150), never added; the distribution reads no rubric from it.
TEST(FileAdding, NamesWithALineBreakAreRefusedAndNamed)
{
    hv::test::TempDir docs;
    WorkbenchProject project(docs.path());
    const int group = project.nodeat(0);
    const QStringList files = {docs.write(QStringLiteral("a.htm"), "x"),
                               docs.write(QStringLiteral("new\nline.htm"), "x"),
                               docs.write(QStringLiteral("cr\r\nlf.htm"), "x")};
    const PickedFilesResult r = addpickedfiles(project, group, files);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.refused, files.mid(1));
    EXPECT_EQ(project.doc_count(), 1);

    AddRunFixture f;
    // Its first line would pass for a rubric, and removal is switched on below, so the unchanged
    // bytes at the end prove that the file was never touched.
    const QString rubricfile = f.docs.write(QStringLiteral("rub\nric.htm"), "Спорт\r\nтекст\r\n");
    f.docs.write(QStringLiteral("b.htm"), "x");
    f.list.setfiles(QDir::cleanPath(f.docs.path()),
                    {QStringLiteral("rub\nric.htm"), QStringLiteral("b.htm")}, false);
    AddFilesRun::Settings s;
    s.distribute = true;
    s.removeline = true;
    ASSERT_TRUE(f.go({}, true, s));
    EXPECT_EQ(f.run.added(), 1);
    EXPECT_EQ(f.run.refused(), QStringList{QDir::cleanPath(f.docs.path()) + u("/rub\nric.htm")});
    // A refused file stays unmarked, since a mark means that the file is in the project.
    EXPECT_FALSE(f.list.marked(0));
    EXPECT_TRUE(f.list.marked(1));
    EXPECT_EQ(f.docs.read(QStringLiteral("rub\nric.htm")), QByteArray("Спорт\r\nтекст\r\n"));

    // The message counts them all and names the first ten, each on a line of its own.
    QStringList many;
    for (int i = 0; i < 12; ++i) many << QStringLiteral("/d/%1\r\nx.htm").arg(i);
    // The message separates its lines with LF CR, in that order, and a CR LF inside a name is
    // shown as a single sign. Splitting gives the heading, ten names and the line for the other
    // two.
    const QStringList lines = linebreakfilesmessage(many).split(QStringLiteral("\n\r"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], u("Не добавлены файлы, в имени которых есть перевод строки: 12"));
    EXPECT_EQ(lines[1], u("/d/0⏎x.htm"));
    EXPECT_EQ(lines[11], u("… и еще 2"));
}

TEST(FileAdding, ARunAddsEveryFileOnceIntoTheGroup)
{
    AddRunFixture f;
    QStringList names;
    for (int i = 1; i <= 25; ++i) {
        names << QStringLiteral("f%1.htm").arg(i);
        f.docs.write(names.last(), "x");
    }
    f.list.setfiles(QDir::cleanPath(f.docs.path()), names, false);
    AddFilesRun::Settings s;
    s.target = f.project.nodeat(0);
    ASSERT_TRUE(f.go({0, 1, 2}, false, s));
    EXPECT_EQ(f.run.added(), 3);
    EXPECT_EQ(f.run.nextposition(), 3);
    // No selection together with the second argument set means the whole list, less the marked
    // files: 25 less the three added before.
    ASSERT_TRUE(f.go({}, true, s));
    EXPECT_EQ(f.run.added(), 22);
    // The same list again adds nothing; shuffled, still nothing.
    ASSERT_TRUE(f.go({}, true, s));
    EXPECT_EQ(f.run.added(), 0);
    f.list.shuffle();
    // These positions hold other files after the shuffle, yet nothing is added, because the marks
    // moved along with the files.
    ASSERT_TRUE(f.go({0, 1, 2, 3}, false, s));
    EXPECT_EQ(f.run.added(), 0);
    EXPECT_EQ(f.project.doc_count(), 25);
    EXPECT_EQ(f.project.childcount(s.target), 25);
}

TEST(FileAdding, DistributionFollowsEachFilesRubricLine)
{
    AddRunFixture f;
    const int news = f.project.nodeat(0);
    const int top = f.project.addgroup(u("Разное"));
    // "Авто" lies below another group, so the file that reads "АВТО" shows that groups are
    // searched at every depth and without regard to letter case.
    const int nested = f.project.insertsubgroup(top, u("Авто"));
    struct File {
        const char* name;
        QByteArray bytes;
    };
    const File files[] = {
        {"1.htm", encode1251(u("  Спорт и отдых! (2020)  \r\nтело\r\n"))},
        {"2.htm", encode1251(u("спорт и отдых! (2020)\r\n"))},
        {"3.htm", encode1251(u("АВТО\r\n"))},
        {"4.htm", encode1251(u("   \r\n"))},
        {"5.htm", encode1251(u("№№№\r\n"))},
    };
    QStringList names;
    for (const File& file : files) {
        names << QString::fromLatin1(file.name);
        f.docs.write(names.last(), file.bytes);
    }
    // A file that cannot be read has no rubric but is still added. With the blank line and the
    // line of dropped characters it makes three files in the first group.
    names << QStringLiteral("missing.htm");
    f.list.setfiles(QDir::cleanPath(f.docs.path()), names, false);
    AddFilesRun::Settings s;
    s.distribute = true;
    s.removeline = true;
    f.project.sethighlight_on(true);
    ASSERT_TRUE(f.go({}, true, s));
    EXPECT_EQ(f.run.added(), 6);
    const int sport = findrubricgroup(f.project, u("СПОРТ И ОТДЫХ! (2020)"));
    ASSERT_NE(sport, nonode);
    // The new group takes the spelling of the first file that asked for it; the second file, in
    // small letters, joins it instead of making another.
    EXPECT_EQ(f.project.text(sport), u("Спорт и отдых! (2020)"));
    EXPECT_EQ(f.project.parent(sport), nonode);
    EXPECT_EQ(f.project.childcount(sport), 2);
    EXPECT_EQ(f.project.childcount(nested), 1);
    EXPECT_EQ(f.project.childcount(news), 3);
    EXPECT_FALSE(f.project.highlight_on());
    // The rubric line is gone from the source file, the rest kept.
    EXPECT_EQ(f.docs.read(QStringLiteral("1.htm")), encode1251(u("тело\r\n")));
}

} // namespace
