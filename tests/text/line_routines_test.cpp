/*
 * Checks the routines that clean, filter, sort and search text line by line. Trimming gets the
 * most cover: it must give exactly what five smaller routines give one after another, which is
 * tried on chosen cases, stored pages and generated texts. The smaller routines, sorting (also
 * from many threads at once), comma lists, word picking and character classes follow with exact
 * results.
 */
#include "support/test_support.h"
#include "text/core/line_routines.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace hv;

using hv::test::u;

TEST(TrimText, CleansLinesAndEnds)
{
    struct Case {
        // A "\r\n", a lone "\r" or a lone "\n" is one break, so "\n\r" is two. Blank lines go at
        // both ends only; one in the middle keeps even its blanks, though lines with text lose
        // theirs.
        QString in, out;
    } cases[] = {
        {u(u""), u(u"")},
        {u(u"   "), u(u"")},
        {u(u" \t\r\n\t \r\n  "), u(u"")},
        {u(u"  a  "), u(u"a")},
        {u(u"a\r\n"), u(u"a")},
        {u(u"a\r\n\r\n"), u(u"a")},
        {u(u"a\n\nb"), u(u"a\r\n\r\nb")},
        {u(u"a\r\n   \r\nb"), u(u"a\r\n   \r\nb")},
        {u(u"a\n\rb"), u(u"a\r\n\r\nb")},
        {u(u"\x00a0x\x00a0"), u(u"\x00a0x\x00a0")},
        {u(u"\r\n \tline one \r\n\tline two\t\r\n\r\n"), u(u"line one\r\nline two")},
        {u(u"a\rb"), u(u"a\r\nb")},
    };
    for (const Case& c : cases) EXPECT_EQ(trimtext(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(TrimText, StopsAtNul)
{
    const QString in = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(trimtext(in), QStringLiteral("ab"));
}

TEST(TrimText, EqualsItsFiveStepsInOrder)
{
    const QString samples[] = {u(u" \r\n a \r\n\t\r\n b\t\r\n \r\n"), u(u"x\ny\r\r\n z "),
                               u(u"\t\t"), u(u"one")};
    for (const QString& s : samples) {
        const QString steps = dropfinalcrlf(
            trimlinesright(trimlinesleft(deletetrailingblanklines(deleteleadingblanklines(s)))));
        EXPECT_EQ(trimtext(s), steps);
    }
}

namespace {

// Nested calls run from the inside out. The line routines close their last line with CRLF even if
// the input did not, so the outermost step takes that one break off again.
QString trimsteps(const QString& s)
{
    return dropfinalcrlf(
        trimlinesright(trimlinesleft(deletetrailingblanklines(deleteleadingblanklines(s)))));
}

} // namespace

TEST(TrimText, OnlySpaceTabAndLineBreaksAreBlank)
{
    // Other white space, ASCII or not, is text: it stays at the ends and inside, and a line of
    // it is not blank.
    struct Case {
        const char* what;
        QString in, out;
    } cases[] = {
        {"no-break space", u(u"\x00a0 a \x00a0"), u(u"\x00a0 a \x00a0")},
        {"em space and ideographic space", u(u" \u2003a\u3000 "), u(u"\u2003a\u3000")},
        {"byte order mark", u(u"a\r\n\xfeff "), u(u"a\r\n\xfeff")},
        {"next line and line separator are not breaks", u(u"a\x0085 b\x2028"),
         u(u"a\x0085 b\x2028")},
        {"vertical tab and form feed", u(u"\x000b\r\n a \r\n\x000c"), u(u"\x000b\r\na\r\n\x000c")},
        {"a line with a no-break space is not blank", u(u"a\r\n \x00a0 \r\nb"),
         u(u"a\r\n\x00a0\r\nb")},
        {"Cyrillic with blanks around", u(u"\t Текст \r\n  строка\t"), u(u"Текст\r\nстрока")},
        {"already trimmed", u(u"a b\r\nc"), u(u"a b\r\nc")},
        {"only breaks need changing", u(u"a\nb\rc"), u(u"a\r\nb\r\nc")},
        {"one character", u(u"x"), u(u"x")},
        {"blanks after a NUL do not count", u(u" a ") + QChar(0) + u(u" b "), u(u"a")},
        {"a NUL first", QString(QChar(0)) + u(u"a"), u(u"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimtext(c.in), c.out) << c.what;
        EXPECT_EQ(trimsteps(c.in), c.out) << c.what;
    }
}

TEST(TrimText, AgreesWithItsStepsOnPagesAndGeneratedTexts)
{
    std::vector<QString> texts;
    const QDir dir(hv::test::testdata(QStringLiteral("pages")));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name + QStringLiteral("/source.html")));
        if (f.open(QIODevice::ReadOnly)) texts.push_back(QString::fromUtf8(f.readAll()));
    }
    // Must come before the generated texts are added, or a missing page folder would go unnoticed.
    ASSERT_FALSE(texts.empty());
    static const char16_t* const pieces[] = {
        u" ",     u"\t",     u"\r\n",   u"\r",     u"\n",     u"\n\r",        u"a",     u"Ж",
        u"word ", u"\x00a0", u"\x3000", u"\x000b", u"\x2028", u"\r\n \t\r\n", u"  x  ", u"\t\t",
    };
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(33);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // From 0 to 23 pieces; neighbours can join into new breaks, as "\r" before "\n" does.
        for (int n = int(rng() % 24); n > 0; --n) text += u(pieces[rng() % std::size(pieces)]);
        texts.push_back(text);
    }
    for (const QString& text : texts)
        ASSERT_EQ(trimtext(text), trimsteps(text)) << ::testing::PrintToString(text);
}

TEST(LineRoutines, BlankLinesAndFinalBreak)
{
    EXPECT_EQ(deleteblanklines(u(u"a\r\n \r\nb")), u(u"a\r\nb\r\n"));
    EXPECT_EQ(deleteleadingblanklines(u(u" \r\n\r\na\r\n \r\nb")), u(u"a\r\n \r\nb\r\n"));
    EXPECT_EQ(deleteleadingblanklines(u(u" \r\n\t")), u(u""));
    EXPECT_EQ(deletetrailingblanklines(u(u"a\r\n \r\nb\r\n\t\r\n")), u(u"a\r\n \r\nb\r\n"));
    EXPECT_EQ(trimlinesleft(u(u"  a \n \n\tb")), u(u"a \r\n \r\nb\r\n"));
    EXPECT_EQ(trimlinesright(u(u"  a \n \n\tb\t")), u(u"  a\r\n \r\n\tb\r\n"));
    // One CRLF is removed at most, and a lone "\n" does not count as one.
    EXPECT_EQ(dropfinalcrlf(u(u"a\r\n\r\n")), u(u"a\r\n"));
    EXPECT_EQ(dropfinalcrlf(u(u"a\n")), u(u"a\n"));
    EXPECT_EQ(dropfinalcrlf(u(u"\r\n")), u(u""));
}

TEST(LineRoutines, DeleteLinesByLength)
{
    // The line lengths are 2, 3, 5 and 6. Both bounds are inclusive, so 3 to 5 keeps the middle
    // two. An upper bound of 0 means no limit, and a negative lower bound acts as 0.
    const QString in = u(u"ab\nabc\nabcde\nabcdef");
    EXPECT_EQ(deletelinesbylength(in, 3, 5), u(u"abc\r\nabcde\r\n"));
    EXPECT_EQ(deletelinesbylength(in, 0, 0), u(u"ab\r\nabc\r\nabcde\r\nabcdef\r\n"));
    EXPECT_EQ(deletelinesbylength(in, -4, 0), deletelinesbylength(in, 0, 0));
    EXPECT_EQ(deletelinesbylength(in, 0, -1), u(u""));
}

TEST(LineRoutines, SortUniqueLines)
{
    // Lines equal but for case count as one, and the spelling that came first stays: "A" before
    // "a", "b" before "B". An empty line is a line too and sorts to the top.
    EXPECT_EQ(sortuniquelines(u(u"b\nA\na\nB")), u(u"A\r\nb\r\n"));
    EXPECT_EQ(sortuniquelines(u(u"яблоко\nАрбуз\n\nарбуз\nБанан\n")),
              u(u"\r\nАрбуз\r\nБанан\r\nяблоко\r\n"));
    EXPECT_EQ(sortuniquelines(u(u"")), u(u""));
}

TEST(LineRoutines, SortUniqueLinesInManyThreadsAtOnce)
{
    // Workers sort and compare at the same moment, also as the process's very first sorts
    // (each test runs in a process of its own); each must get the answer a lone call gets.
    const QString lines = u(u"ёж\r\nb\r\nЁЖ\r\nA\r\na\r\nЯблоко\r\nB\r\nяблоко\r\n");
    // Holds the threads back until all 32 are started, so that their first sorts overlap.
    std::atomic<bool> go{false};
    // Sized before the threads start and not resized later; each thread writes just its own
    // element, so no lock is needed.
    std::vector<QStringList> results(32);
    std::vector<std::thread> threads;
    for (int t = 0; t < 32; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            for (int k = 0; k < 50; ++k) {
                results[t].append(sortuniquelines(lines));
                // A wrong comparison adds an extra entry, which makes the list differ from the 50
                // expected copies.
                if (comparetextci(u(u"ёж"), u(u"ЁЖ")) != 0) results[t].append(QStringLiteral("!="));
            }
        });
    go = true;
    for (std::thread& t : threads) t.join();
    // Called only after the join: an earlier call here would be the process's first sort in place
    // of the threads'.
    const QString sorted = sortuniquelines(lines);
    EXPECT_EQ(sorted.count(u'\n'), 4);
    for (const QStringList& r : results) EXPECT_EQ(r, QStringList(50, sorted));
}

TEST(LineRoutines, NormalizeCommaList)
{
    EXPECT_EQ(normalizecommalist(u(u" a , b ,, c ")), u(u"a,b,c"));
    // With no part left the input comes back unchanged; otherwise parts are trimmed and empty ones
    // dropped.
    EXPECT_EQ(normalizecommalist(u(u" , ")), u(u" , "));
    EXPECT_EQ(normalizecommalist(u(u"")), u(u""));
    EXPECT_EQ(normalizecommalist(u(u"x\ny, z")), u(u"x,y,z"));
}

TEST(LineRoutines, ContainsTextCountsClosingUpOccurrences)
{
    // Each occurrence found is taken out and the text closes up before the next search: "aabb"
    // loses its middle "ab", which leaves another "ab", so the count is 2.
    struct Case {
        QString part, text;
        int count;
    } cases[] = {
        {u(u"ab"), u(u"aabb"), 2}, {u(u"aa"), u(u"aaa"), 1},    {u(u""), u(u"abc"), 0},
        {u(u"A"), u(u"a"), 0},     {u(u"ab"), u(u"aaabbb"), 3}, {u(u"x"), u(u"xyxyx"), 3},
        {u(u"abc"), u(u"ab"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(containstext(c.part, c.text), c.count) << ::testing::PrintToString(c.text);
}

TEST(LineRoutines, GetNthWord)
{
    const QString t = u(u"Hello, world 42!");
    // Words count from 0. A negative index acts as 0, and one past the last word gives an empty
    // text.
    EXPECT_EQ(getnthword(t, 0), u(u"Hello"));
    EXPECT_EQ(getnthword(t, 1), u(u"world"));
    EXPECT_EQ(getnthword(t, 2), u(u"42"));
    EXPECT_EQ(getnthword(t, 3), u(u""));
    EXPECT_EQ(getnthword(t, -5), u(u"Hello"));
    EXPECT_EQ(getnthword(u(u"Ёлка"), 0), u(u"лка"));
    EXPECT_EQ(getnthword(u(u"ёлка"), 0), u(u"ёлка"));
    EXPECT_EQ(getnthword(u(u"snake_case"), 1), u(u"case"));
}

TEST(LineRoutines, CharacterClasses)
{
    struct Case {
        char16_t c;
        bool letter, digit;
    } cases[] = {
        {u'A', true, false},    {u'z', true, false},    {0x0401, false, false},
        {0x0451, true, false},  {0x0404, true, false},  {0x0490, false, false},
        {0x0491, false, false}, {u'_', false, false},   {0x00E9, false, false},
        {u'5', false, true},    {0x0663, false, false}, {0x044F, true, false},
    };
    for (const Case& c : cases) {
        const QString s(QChar(c.c));
        EXPECT_EQ(isletter(s), c.letter) << int(c.c);
        EXPECT_EQ(isdigitchar(s), c.digit) << int(c.c);
    }
    EXPECT_FALSE(isletter(QString()));
    EXPECT_FALSE(isdigitchar(QString()));
}

// A text is blank exactly when trimming leaves nothing.
TEST(LineRoutines, BlankTextAsTrimmingDecides)
{
    const char16_t* texts[] = {u"", u" ", u"\t\r\n ", u" a ", u"\r\n\r\nx", u"\u00A0"};
    for (const char16_t* t : texts)
        EXPECT_EQ(hv::isblanktext(QString::fromUtf16(t)),
                  hv::trimtext(QString::fromUtf16(t)).isEmpty());
    // The NUL ends the text for trimming, so only the blank before it counts and both sides are
    // true.
    const QString nul = QString(u' ') + QChar(0) + QStringLiteral("after");
    EXPECT_EQ(hv::isblanktext(nul), hv::trimtext(nul).isEmpty());
}
