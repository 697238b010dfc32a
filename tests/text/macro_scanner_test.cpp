#include "support/test_support.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"
#include "text/tools/synonymizer.h"

#include <memory>

namespace {

using hv::MacroArgument;
using hv::MacroContinuation;
using hv::MacroForm;
using hv::MacroUse;

MacroForm form(const char* open, const char* close, MacroContinuation c = MacroContinuation::again)
{
    MacroForm f;
    f.open = QString::fromUtf8(open);
    f.close = QString::fromUtf8(close);
    f.continuation = c;
    return f;
}

// "(" argument "|" text ")" of every use, so a test sees exactly what the expander was given.
QString show(const QString& text, const MacroForm& f)
{
    return hv::expandmacro(text, f, [](const MacroUse& use) -> QString {
        return QStringLiteral("(") + use.argument.toString() + (use.argumentfound ? "|" : "?") +
               use.text.toString() + QStringLiteral(")");
    });
}

TEST(MacroScanner, FindsUsesAsTheTemplateWritesThem)
{
    MacroForm inside = form("[A:", "[/A]");
    inside.argument = MacroArgument::inside;
    inside.argumentend = QStringLiteral("]");
    MacroForm before = form("<P=", "</P>");
    before.argument = MacroArgument::before;
    before.argumentend = QStringLiteral(">");
    MacroForm closeless = form("<F=", "", MacroContinuation::next);
    closeless.argument = MacroArgument::before;
    closeless.argumentend = QStringLiteral(">");

    const struct {
        const MacroForm* f;
        const char* text;
        const char* expected;
    } cases[] = {
        {&inside, "x[A:arg]body[/A]y", "x(arg|body)y"},
        {&inside, "[A:no end[/A]", "(?no end)"},    // argument end missing: all text
        {&inside, "[a:x]y[/a]", "[a:x]y[/a]"},      // exact letter case
        {&inside, "[A:x]y", "[A:x]y"},              // unclosed stays
        {&inside, "[A:x]y[/A][A:z]", "(x|y)[A:z]"}, // a later unclosed one stays too
        {&before, "<P=addr>body</P>", "(addr|body)"},
        {&before, "<P=a</P> b>c</P>", "(a</P| b>c)"},      // the argument runs to its first end
        {&before, "<P=addr body</P>", "<P=addr body</P>"}, // no end of the argument: stays
        {&before, "<P=addr>body", "<P=addr>body"},         // no closing tag after it: stays
        {&closeless, "1<F=a>2<F=b>3", "1(a|)2(b|)3"},
        {&closeless, "<F=a", "<F=a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(QString::fromUtf8(c.text), *c.f), QString::fromUtf8(c.expected)) << c.text;
}

TEST(MacroScanner, UsesDoNotNestAndContinueAsTheirMacroSays)
{
    const auto upper = [](const MacroUse& use) { return use.text.toString().toUpper(); };
    // The first closing tag ends the use; starting again where it began pairs the inner
    // opening tag with the closing tag that remains.
    EXPECT_EQ(hv::expandmacro("[U]x[U]y[/U]z[/U]", form("[U]", "[/U]"), upper), "XYZ");
    // A result that begins with the opening tag is expanded again, or, one position further,
    // left as it is; the rest of the result is scanned either way.
    EXPECT_EQ(hv::expandmacro("[U][U]x[/U]y[/U]", form("[U]", "[/U]"), upper), "XY");
    EXPECT_EQ(
        hv::expandmacro("[U][U]x[/U]y[/U]", form("[U]", "[/U]", MacroContinuation::next), upper),
        "[U]Xy[/U]");
    EXPECT_EQ(
        hv::expandmacro("[U]x[U]y[/U]z[/U]", form("[U]", "[/U]", MacroContinuation::next), upper),
        "XYZ");
}

// One position further than where the use began, whatever the use expanded to: an empty
// result passes over the first character after the use, so a use right behind it stays.
TEST(MacroScanner, NextGoesOnePositionFurtherAlsoAfterAnEmptyResult)
{
    const hv::MacroExpander empty = [](const MacroUse&) { return QString(); };
    const hv::MacroExpander upper = [](const MacroUse& use) {
        return use.text.toString().toUpper();
    };
    const hv::MacroExpander* expanders[] = {&empty, &upper};
    const struct {
        int expander; // 0 empty, 1 upper
        MacroContinuation continuation;
        const char* text;
        const char* expected;
    } cases[] = {
        {0, MacroContinuation::next, "a[E]1[/E][E]2[/E][E]3[/E]b", "a[E]2[/E]b"},
        {0, MacroContinuation::next, "a[E]1[/E]x[E]2[/E]b", "axb"},
        {0, MacroContinuation::next, "[E]1[/E][E]2[/E]", "[E]2[/E]"},
        {0, MacroContinuation::next, "[E]1[/E]", ""},
        {0, MacroContinuation::next, "x[E]1[/E]", "x"},
        {0, MacroContinuation::again, "a[E]1[/E][E]2[/E][E]3[/E]b", "ab"},
        {1, MacroContinuation::next, "[E]a[/E][E]b[/E]", "AB"},
        {1, MacroContinuation::next, "[E][/E][E]b[/E]", "[E]b[/E]"},
    };
    for (const auto& c : cases) {
        MacroForm f = form("[E]", "[/E]", c.continuation);
        EXPECT_EQ(hv::expandmacro(QString::fromUtf8(c.text), f, *expanders[c.expander]),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(MacroScanner, FindsOneUseForExpandersWithALoopOfTheirOwn)
{
    const MacroForm f = form("<D>", "</D>", MacroContinuation::next);
    const QString text = QStringLiteral("a<D>x</D>b<D>y</D><D>z");
    hv::MacroMatch m = hv::findmacrouse(text, f);
    ASSERT_TRUE(m.found());
    EXPECT_EQ(text.mid(m.start, m.end - m.start), "<D>x</D>");
    EXPECT_EQ(m.use.text.toString(), "x");
    m = hv::findmacrouse(text, f, m.start + 1);
    ASSERT_TRUE(m.found());
    EXPECT_EQ(m.use.text.toString(), "y");
    EXPECT_FALSE(hv::findmacrouse(text, f, m.end).found()); // "<D>z" has no closing tag
}

TEST(MacroScanner, AStepCanAbandonTheText)
{
    int calls = 0;
    const auto result = hv::scanmacro("[M]a[/M][M][/M][M]b[/M]", form("[M]", "[/M]"),
                                      [&](const MacroUse& use) -> std::optional<QString> {
                                          ++calls;
                                          if (use.text.isEmpty()) return std::nullopt;
                                          return use.text.toString();
                                      });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(calls, 2);
}

TEST(MacroScanner, ResultsThatWriteTheirMacroAgainEnd)
{
    // A synonym that writes the macro around itself again would be expanded for ever.
    auto base = std::make_shared<hv::SynonymBase>();
    base->loadtext(QStringLiteral("кот,[SYN]кот[/SYN]\r\n"));
    EXPECT_EQ(hv::expandsynmacro("[SYN]кот[/SYN]!", *base), "[SYN]кот[/SYN]!");

    // Uses written inside each other whose rules double the text at every level: the growth
    // stops being scanned again long before it exhausts memory.
    QString nested;
    for (int i = 0; i < 60; ++i) nested += QStringLiteral("[REPLACE(b|bb)]");
    nested += QStringLiteral("b");
    for (int i = 0; i < 60; ++i) nested += QStringLiteral("[/REPLACE]");
    EXPECT_LT(hv::expandreplacemacro(nested).size(), 16 << 20);
}

TEST(MacroScanner, ManyUsesInALongText)
{
    // 200,000 uses and as many unclosed tags: a pass that copied the text once per use, or
    // looked for the missing closing tag once per opening tag, would not end in reasonable time.
    QString text;
    for (int i = 0; i < 200000; ++i) text += QStringLiteral("ab[U]cd[/U]");
    QString expected;
    for (int i = 0; i < 200000; ++i) expected += QStringLiteral("abCD");
    const auto upper = [](const MacroUse& use) { return use.text.toString().toUpper(); };
    EXPECT_EQ(hv::expandmacro(text, form("[U]", "[/U]"), upper), expected);

    QString unclosed;
    for (int i = 0; i < 200000; ++i) unclosed += QStringLiteral("[U]xy");
    EXPECT_EQ(hv::expandmacro(unclosed, form("[U]", "[/U]"), upper), unclosed);
}

} // namespace
