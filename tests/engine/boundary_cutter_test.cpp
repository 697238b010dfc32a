// The boundary cutter on its own: occurrences, overlapping markers, the closing-tag mode, kept
// markers, wildcards and the finishing of the result.

#include "engine/boundary_cutter.h"
#include "engine_fixture.h"

#include <random>

namespace hv::test {

namespace {

using namespace hv::engine;

// One row of the table in the Cases test. Rows are written by position, so a field inserted or
// moved here shifts the values of the rows below. A row that stops after the two occurrences takes
// the defaults and thereby expects an empty result.
struct CutCase {
    const char* what;
    const char* text;
    const char* start;
    const char* end;
    // Counted from zero, overlapping occurrences included: "aa" with 1 in "aaaab" starts at index
    // 1, so the cut begins at index 3 and gives "a". With -1 and the absent marker "xy", "abcdefg"
    // is cut from index 2, the marker's length, which gives "cde" before "f".
    int startoccurrence;
    // Counted from zero among the ends after the start, overlaps included: in "<s>xyyy" the second
    // "yy" begins one character after the first, so the cut is "xy". In plain mode -1 gives an
    // empty cut; in closing-tag mode it takes the first element of that name after the start.
    int endoccurrence;
    bool keep = false;
    // Makes `end` a tag name instead of a marker text. Nested openers are counted: after "<div
    // class=a>" the inner "<div>" uses up the first "</div>", so the cut runs to the second one
    // and gives "<div>x</div>y".
    bool closing = false;
    // Zero and negative counts leave the cut whole. A count above the cut's length gives an empty
    // text, not the whole cut: 10 on "abcdef" expects nothing, while 3 gives "abc".
    int cut = 0;
    const char* expected = "";
};

} // namespace

TEST(BoundaryCutter, Cases)
{
    // In the wildcard rows, a later occurrence has to repeat the text that "{skip}" matched first:
    // with ids 1 and 2 there is no second start, with ids 1 and 1 there is, and the cut is "B".
    const CutCase cases[] = {
        {"first", "x<b>1</b><b>2</b>", "<b>", "</b>", 0, 0, false, false, 0, "1"},
        {"second start", "x<b>1</b><b>2</b>", "<b>", "</b>", 1, 0, false, false, 0, "2"},
        {"no third start", "x<b>1</b><b>2</b>", "<b>", "</b>", 2, 0},
        {"second end", "x<b>1</b><b>2</b>", "<b>", "</b>", 0, 1, false, false, 0, "1</b><b>2"},
        {"end only before start", "</b>x<b>1", "<b>", "</b>", 0, 0},
        {"only the chosen start is tried", "<b>1<b>2</b>", "<b>", "</i>", 0, 0},
        {"overlapping starts", "aaaab", "aa", "b", 1, 0, false, false, 0, "a"},
        {"overlapping ends", "<s>xyyy", "<s>", "yy", 0, 1, false, false, 0, "xy"},
        {"end right after start", "<p></p>", "<p>", "</p>", 0, 0},
        {"end right after start, kept", "<p></p>", "<p>", "</p>", 0, 0, true, false, 0, "<p></p>"},
        {"negative start occurrence", "abcdefg", "xy", "f", -1, 0, false, false, 0, "cde"},
        {"end occurrence -1 ends at once", "<p>t</p>", "<p>", "</p>", 0, -1},
        {"kept markers", "a<p>t</p>b", "<p>", "</p>", 0, 0, true, false, 0, "<p>t</p>"},
        {"empty start marker", "abc", "", "c", 0, 0},
        {"empty end marker", "abc", "a", "", 0, 0},
        {"letter case counts", "<B>1</B>", "<b>", "</b>", 0, 0},
        {"closing tag", "<div class=a><div>x</div>y</div>z", "<div class=a>", "div", 0, 0, false,
         true, 0, "<div>x</div>y"},
        {"closing tag, kept", "<div class=a><div>x</div>y</div>z", "<div class=a>", "div", 0, 0,
         true, true, 0, "<div class=a><div>x</div>y</div>"},
        {"closing tag, first element", "<h1>T</h1><p>a</p><div id=m><div>b</div>c</div>", "<h1>",
         "div", 0, -1, false, true, 0, "<div>b</div>c"},
        {"closing tag, first element, kept", "<h1>T</h1><p>a</p><div id=m><div>b</div>c</div>e",
         "<h1>", "div", 0, -1, true, true, 0, "<div id=m><div>b</div>c</div>"},
        {"closing tag, name case and blanks", "<s><DIV>x</Div >y</div>", "<s>", "div", 0, 0, false,
         true, 0, "<DIV>x</Div >y"},
        {"closing tag, tab after the name", "<s><div\tid=1>x</div>y</div>", "<s>", "div", 0, 0,
         false, true, 0, "<div\tid=1>x"},
        {"closing tag, self-closing opens", "<s><div/>x</div>y</div>", "<s>", "div", 0, 0, false,
         true, 0, "<div/>x</div>y"},
        {"closing tag, unclosed", "<s><div>x</div>", "<s>", "div", 0, 0, false, true},
        {"closing tag, closers before the first opener", "<h1></div></div><div>a</div>", "<h1>",
         "div", 0, -1, false, true, 0, "a"},
        {"cut count", "<i>abcdef</i>", "<i>", "</i>", 0, 0, false, false, 3, "abc"},
        {"cut count too large", "<i>abcdef</i>", "<i>", "</i>", 0, 0, false, false, 10},
        {"negative cut count", "<i>abcdef</i>", "<i>", "</i>", 0, 0, false, false, -2, "abcdef"},
        {"wildcard start", "<a id=1>A</a><a id=2>B</a>", "<a id={skip}>", "</a>", 0, 0, false,
         false, 0, "A"},
        {"wildcard start, second", "<a id=1>A</a><a id=2>B</a>", "<a id={skip}>", "</a>", 1, 0},
        {"wildcard start, second of the same", "<a id=1>A</a><a id=1>B</a>", "<a id={skip}>",
         "</a>", 1, 0, false, false, 0, "B"},
        {"wildcard at the marker's edge", "<a id=1>A</a>", "{skip}>", "</a>", 0, 0},
    };
    for (const CutCase& c : cases) {
        // Built anew for each row, so a flag set by one row cannot reach the next.
        CutOptions options;
        options.keep_markers = c.keep;
        options.closing_tag = c.closing;
        options.cut_chars = c.cut;
        EXPECT_EQ(cutgran(QString::fromUtf8(c.text), QString::fromUtf8(c.start),
                          QString::fromUtf8(c.end), c.startoccurrence, c.endoccurrence, options),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST(BoundaryCutter, ClosingTagTextsLongerThan1187CharactersAreNoTags)
{
    // Counted, the long opening tag would leave the element unclosed.
    CutOptions options;
    // The element opened by "<h1>" needs one "</div>" more than the openers counted after it. At
    // 1187 characters both openers count and the two closers are one too few, so nothing is cut.
    // At 1188 only "<div>" counts, and the second closer ends the cut.
    options.closing_tag = true;
    for (int length : {1187, 1188}) {
        // "div " is four characters, so the text between the angle brackets is exactly `length`
        // long.
        const QString tag = "<div " + QString(length - 4, QLatin1Char('a')) + ">";
        const QString text = "<h1>" + tag + "<div>q</div></div>";
        EXPECT_EQ(cutgran(text, QStringLiteral("<h1>"), QStringLiteral("div"), 0, 0, options),
                  length == 1187 ? QString() : tag + "<div>q</div>")
            << length;
    }
}

TEST(BoundaryCutter, ConversionComesBeforeTheCutCount)
{
    CutOptions options;
    options.htm_to_txt = true;
    options.cut_chars = 2;
    EXPECT_EQ(cutgran(QStringLiteral("<s><b>bold</b>text</s>"), QStringLiteral("<s>"),
                      QStringLiteral("</s>"), 0, 0, options),
              QStringLiteral("boldte"));
}

} // namespace hv::test

namespace hv::test {

// The cuts of one page through one marker index give what each cut alone gives, in any order of
// boundaries, occurrences and markers that overlap, occur often or not at all.
TEST(BoundaryCutter, SharedMarkerIndexCutsAsAlone)
{
    using namespace hv::engine;
    // The fixed seed gives the same number sequence on each run, so a failure can be repeated. The
    // distributions are left to the standard library, and another library may therefore draw other
    // cases.
    std::mt19937 rng(7);
    // Chosen to collide: "aa" overlaps itself, "b>" ends both "<b>" and "</b>", and "</b></b>"
    // begins two longer markers. "zz" cannot occur, since the generated text has no such letter.
    const char* markers[] = {"a",         "aa",        "ab",       "<b>",
                             "</b>",      "b>",        "zz",       "a{skip}b",
                             "<b>{skip}</b>", "</b></b>a", "</b></b>b", "</b></b>"};
    std::uniform_int_distribution<int> letter(0, 3), marker(0, int(std::size(markers)) - 1),
        occurrence(-1, 4), length(0, 80);
    // The distribution `letter` draws 0 to 3 to index this array, so its range and the number of
    // letters must change together.
    const char16_t letters[] = {u'a', u'b', u'<', u'>'};
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int n = length(rng); n > 0; --n) {
            text += QChar(letters[letter(rng)]);
            // The slash is not among the letters, so this is the sole source of closing markers.
            // About one letter in four is followed by one, which also produces the runs that
            // "</b></b>" needs.
            if (letter(rng) == 0) text += QStringLiteral("</b>");
        }
        // Also with fewer occurrences remembered than the text has.
        MarkerIndex index(text, round % 3 == 0 ? 2 : 4096);
        // Half the rounds find some markers ahead in shared walks, as the boundary stage does.
        if (round % 2 == 0) {
            // The draws can repeat a marker and can include wildcard ones; neither may change what
            // the cuts below find.
            std::vector<QString> ahead;
            for (int k = 0; k < 5; ++k) ahead.push_back(QString::fromUtf8(markers[marker(rng)]));
            index.prepare(ahead);
        }
        // All twenty cuts go through the same index, so later ones meet whatever state the earlier
        // ones left in it.
        for (int cut = 0; cut < 20; ++cut) {
            const QString start = QString::fromUtf8(markers[marker(rng)]);
            const QString end = QString::fromUtf8(markers[marker(rng)]);
            // Two declarators are evaluated from left to right, which fixes the order of the
            // draws. Drawn inside the arguments of one call, that order would be up to the
            // compiler.
            const int so = occurrence(rng), eo = occurrence(rng);
            CutOptions options;
            options.keep_markers = cut % 2 == 1;
            const CutResult alone = cutgranresult(text, start, end, so, eo, options);
            const CutResult shared = cutgranresult(index, start, end, so, eo, options);
            // Equal texts would not be enough, because an empty text can come from a missing
            // marker as well as from an end right after its start.
            ASSERT_EQ(shared.outcome, alone.outcome) << text.toStdString();
            ASSERT_EQ(shared.text, alone.text)
                << text.toStdString() << " " << start.toStdString() << " " << so << " "
                << end.toStdString() << " " << eo;
            // The occurrence search itself against a plain one, from any place.
            const QString m = QString::fromUtf8(markers[marker(rng)]);
            // The upper bound is included, so the search can also begin just past the last
            // character, where no marker fits.
            const qsizetype from = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
            // A drawn -1 becomes 0, because the plain search below needs at least one step to have
            // a result.
            const int k = std::max(0, occurrence(rng));
            // Starting one before `from` makes the first search begin at `from`, and moving on by
            // one character counts overlapping occurrences. The test for j == 0 lets the first
            // step run although `plain` may be -1; later a -1 must end the loop, or the search
            // would begin again at the start of the text.
            qsizetype plain = from - 1;
            for (int j = 0; j <= k && (j == 0 || plain >= 0); ++j)
                plain = text.indexOf(m, plain + 1);
            // Markers with "{skip}" are literal text here. The generated text has no braces, so
            // both searches must give -1 for them.
            ASSERT_EQ(index.nth(m, from, k), plain)
                << text.toStdString() << " " << m.toStdString() << " " << from << " #" << k;
        }
    }
}

// Against a plain count: the occurrence numbers from any place, overlapping ones included.
TEST(BoundaryCutter, MarkerIndexFindsEveryOccurrence)
{
    using namespace hv::engine;
    // In these 16 characters "aa" stands at 0, 1, 2, 7, 13 and 14. From 3, occurrence 1 is
    // therefore 13, and occurrence 6 from 0 does not exist.
    const QString text = QStringLiteral("aaaa<b>aa</b>aaa");
    // The second index remembers two occurrences, yet must still find those further on, such as
    // the sixth "aa" at 14.
    MarkerIndex index(text), small(text, 2);
    struct Case {
        const char* marker;
        qsizetype from;
        int occurrence;
        // Position from the beginning of the text, not from `from`; -1 when there is no such
        // occurrence.
        qsizetype expected;
    };
    const Case cases[] = {
        {"aa", 0, 0, 0},  {"aa", 0, 2, 2},   {"aa", 0, 3, 7},  {"aa", 8, 0, 13},
        {"aa", 1, 0, 1},  {"aa", 0, 5, 14},  {"aa", 0, 6, -1}, {"aa", 15, 0, -1},
        {"zz", 0, 0, -1}, {"zz", 5, 0, -1},  {"<b>", 0, 0, 4}, {"<b>", 5, 0, -1},
        {"a", 16, 0, -1}, {"a", 0, 0, 0},    {"aa", 3, 1, 13}, {"aa", 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index.nth(QString::fromUtf8(c.marker), c.from, c.occurrence), c.expected)
            << c.marker << " from " << c.from << " #" << c.occurrence;
        EXPECT_EQ(small.nth(QString::fromUtf8(c.marker), c.from, c.occurrence), c.expected)
            << c.marker << " from " << c.from << " #" << c.occurrence << ", two remembered";
    }
}

} // namespace hv::test
