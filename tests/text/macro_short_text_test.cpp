#include "support/test_support.h"
#include "text/macros/macro_short_text.h"

namespace {

using hv::test::q;

QString shortuse(const char* head, const char* text)
{
    return QStringLiteral("<SHORT ") + q(head) + QStringLiteral(" //>") + q(text) +
           QStringLiteral("</SHORT>");
}

QString imoreuse(const char* head, const char* text)
{
    return QStringLiteral("<IMORE ") + q(head) + QStringLiteral(" //>") + q(text) +
           QStringLiteral("</IMORE>");
}

TEST(ShortTextMacros, TeasersEndAtWordsAndSentences)
{
    const hv::RunOptions o;
    const struct {
        const char* head;
        const char* text;
        const char* shortened;
        const char* more;
    } cases[] = {
        // No end strings: the word that holds the first letter past the limit is kept whole.
        {"len=\"5\"", "Hello world again", "Hello world", "Hello world<!--more--> again"},
        {"len=\"3\"", "Hello world again", "Hello", "Hello<!--more--> world again"},
        {"len=\"0\"", "Hello world again", "Hello", "Hello<!--more--> world again"},
        {"len=\"5\"", "  Hi 12345 world again ", "Hi 12345 world",
         "Hi 12345 world<!--more--> again"},
        // No usable limit: 250.
        {"len=\"x\"", "  Short text.  ", "Short text.", "Short text."},
        {"", "Short text.", "Short text.", "Short text."},
        // End strings: the first met past the limit, kept unless cropped.
        {"len=\"3\" end=\".\"", "Aaaa bbbb. Cccc.", "Aaaa bbbb.", "Aaaa bbbb.<!--more--> Cccc."},
        {"len=\"3\" end=\".\" crop", "Aaaa bbbb. Cccc.", "Aaaa bbbb",
         "Aaaa bbbb<!--more-->. Cccc."},
        {"len=\"3\" end=\".\" CROP", "Aaaa bbbb. Cccc.", "Aaaa bbbb",
         "Aaaa bbbb<!--more-->. Cccc."},
        {"len=\"3\" end=\"?|!\"", "Aaaa! Bbbb? Cc", "Aaaa!", "Aaaa!<!--more--> Bbbb? Cc"},
        {"len=\"6\" end=\"?|!\"", "Aaaa! Bbbb? Cc", "Aaaa! Bbbb?", "Aaaa! Bbbb?<!--more--> Cc"},
        {"len=\"3\" end=\"||.\"", "Aaaa bbbb. Cc", "Aaaa bbbb.", "Aaaa bbbb.<!--more--> Cc"},
        // No end string ahead any more: the end of the word, as without end strings.
        {"len=\"3\" end=\".\"", "Aaaa bbbb cccc", "Aaaa", "Aaaa<!--more--> bbbb cccc"},
        {"len=\"12\" end=\".\"", "Aa. Bbbb cccc dddd", "Aa. Bbbb cccc",
         "Aa. Bbbb cccc<!--more--> dddd"},
        // Tags count as one character and are never cut inside.
        {"len=\"5\"", "<p>Hello</p> world", "<p>Hello", "<p>Hello<!--more--></p> world"},
        {"len=\"6\"", "<p>Hello</p> world", "<p>Hello</p> world", "<p>Hello</p> world"},
        {"len=\"2\"", "a < b and c > d e", "a < b and c > d", "a < b and c > d<!--more--> e"},
        // Ukrainian letters are letters, digits are not.
        {"len=\"1\"", "Її1 x", "Її", "Її<!--more-->1 x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hv::expandshortmacro(shortuse(c.head, c.text), o), q(c.shortened))
            << c.head << " " << c.text;
        EXPECT_EQ(hv::expandimoremacro(imoreuse(c.head, c.text), o), q(c.more))
            << c.head << " " << c.text;
    }
}

TEST(ShortTextMacros, UsesAreFoundAsTheCatalogueWritesThem)
{
    const hv::RunOptions o;
    EXPECT_EQ(hv::expandshortmacro(
                  q("a<SHORT len=\"3\" //>Hello world</SHORT>b<SHORT len=\"0\" //>x y</SHORT>"), o),
              q("aHellobx"));
    EXPECT_EQ(hv::expandshortmacro(q("<SHORT len=\"3\" //>Hello world"), o),
              q("<SHORT len=\"3\" //>Hello world"));
    // A head written without "//>" ends at its first ">".
    EXPECT_EQ(hv::expandshortmacro(q("<SHORT len=\"3\">Hello world</SHORT>"), o), q("Hello"));
}

// After each use the scan goes on one position further than where the use began, also when
// the use came to nothing: then the first character after it is passed over, and a use that
// begins right there stays as written.
TEST(ShortTextMacros, TheScanGoesOnOnePositionFurtherAfterEveryUse)
{
    const hv::RunOptions o;
    const struct {
        const char* text; // "<M" and "</M>" stand for the macro's tags
        const char* shortened;
        const char* more;
    } cases[] = {
        {"<M len=\"1\" //></M><M len=\"1\" //>ab cd</M>", "<M len=\"1\" //>ab cd</M>",
         "<M len=\"1\" //>ab cd</M>"},
        {"<M //></M> <M len=\"1\" //>ab cd</M>", " ab", " ab<!--more--> cd"},
        {"<M //></M>x<M len=\"1\" //>ab cd</M>", "xab", "xab<!--more--> cd"},
        {"<M len=\"1\" //>ab cd</M><M len=\"1\" //>ef gh</M>", "abef",
         "ab<!--more--> cdef<!--more--> gh"},
        {"<M //></M>", "", ""},
        {"a<M //>  </M>", "a", "a"},
        {"<M //></M><M //></M><M //>x</M>", "<M //></M>x", "<M //></M>x"},
    };
    const auto as = [](const char* text, const char* tag) {
        return q(text)
            .replace(QStringLiteral("<M"), u'<' + q(tag))
            .replace(QStringLiteral("</M>"), QStringLiteral("</") + q(tag) + u'>');
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hv::expandshortmacro(as(c.text, "SHORT"), o), as(c.shortened, "SHORT")) << c.text;
        EXPECT_EQ(hv::expandimoremacro(as(c.text, "IMORE"), o), as(c.more, "IMORE")) << c.text;
    }
}

TEST(ShortTextMacros, CsvOutputJoinsTheLines)
{
    hv::RunOptions csv;
    csv.output_is_csv = true;
    csv.opt_oneline_newline_text = QStringLiteral("<br>");
    EXPECT_EQ(hv::expandshortmacro(shortuse("len=\"3\"", "Aaa\r\nbbb ccc"), csv), q("Aaa<br>bbb"));
    EXPECT_EQ(hv::expandimoremacro(imoreuse("len=\"3\"", "Aaa\r\nbbb ccc"), csv),
              q("Aaa<br>bbb<!--more--> ccc"));
    EXPECT_EQ(hv::expandshortmacro(shortuse("len=\"3\"", "Aaa\r\nbbb ccc"), hv::RunOptions()),
              q("Aaa\r\nbbb"));
}

TEST(ShortTextMacros, LongTextWithEndStringsFarAway)
{
    // The end string lies far past the limit: every position until it looks ahead for it, so
    // a search per position would take quadratic time.
    QString text;
    for (int i = 0; i < 100000; ++i) text += QStringLiteral("word ");
    text += QStringLiteral("end. tail");
    const QString use =
        QStringLiteral("<SHORT len=\"10\" end=\".\" //>") + text + QStringLiteral("</SHORT>");
    EXPECT_EQ(hv::expandshortmacro(use, hv::RunOptions()), text.left(text.size() - 5));
}

} // namespace
