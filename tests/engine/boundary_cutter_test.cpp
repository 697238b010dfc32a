// The boundary cutter on its own: occurrences, overlapping markers, the closing-tag mode, kept
// markers, wildcards and the finishing of the result.

#include "engine/boundary_cutter.h"
#include "engine_fixture.h"

namespace hv::test {

namespace {

using namespace hv::engine;

struct CutCase {
    const char* what;
    const char* text;
    const char* start;
    const char* end;
    int startoccurrence;
    int endoccurrence;
    bool keep = false;
    bool closing = false;
    int cut = 0;
    const char* expected = "";
};

} // namespace

TEST(BoundaryCutter, Cases)
{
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
    options.closing_tag = true;
    for (int length : {1187, 1188}) {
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
