// Page text disarmed for the template steps and armed again: no trigger survives the first,
// and the second gives the page's text back unchanged.

#include "engine/page_macro_guard.h"
#include "engine_fixture.h"
#include "text/core/letter_case.h"

namespace hv::test {

// Sends text through the disarming function and back through the rearming one, then compares the
// result with what went in. The first test checks both directions on each opener, the second lets
// the letter case change in between, and the third disarms a converted text by comparing it with
// the text before conversion. The functions share nothing but the text itself, so rearming has to
// find the changed places from the text alone.
TEST(PageMacroGuard, DisarmedTextTriggersNothingAndComesBackWhole)
{
    const char* texts[] = {
        "<FILE=/etc/hostname>",
        "<FILE_RANDOM=/etc/hostname>",
        "<PHP_SCRIPT=http://x/>a</PHP_SCRIPT><PHP_SCRIPT_3=http://x/>",
        "<DOWNLOADFILE>http://x/a.zip</DOWNLOADFILE>",
        "<DOWNLOADFILENAMES_a>",
        "<GETMORECONTENT><GETMORECYCLECONTENT[GETMORECYCLECONTENT]",
        "<GETGOOGLEIMAGE=q>",
        "DOCSNAMES_x IMAGESPATH_y IMAGESNAMES_z DOWNLOADFILENAMES_w",
        "<<FILE=<FILE=a>>",
        "plain text, [COUNT] and <HV_GRAN_1!> stay",
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        const QString disarmed = engine::disarmpagemacros(text);
        for (const char* trigger :
             {"<FILE=", "<FILE_RANDOM=", "<PHP_SCRIPT", "<DOWNLOADFILE>", "<GETMORECONTENT>",
              "[GETMORECYCLECONTENT]", "<GETGOOGLEIMAGE", "DOCSNAMES_", "IMAGESPATH_",
              "IMAGESNAMES_", "DOWNLOADFILENAMES_"})
            EXPECT_FALSE(disarmed.contains(QLatin1String(trigger))) << t << " " << trigger;
        EXPECT_EQ(engine::rearmpagemacros(disarmed), text) << t;
    }
    // The round trip would hide a needless change, so the disarmed text is compared directly here.
    const QString plain = QStringLiteral("plain text, [COUNT] and <HV_GRAN_1!> stay");
    EXPECT_EQ(engine::disarmpagemacros(plain), plain);
}

TEST(PageMacroGuard, TextWhoseLetterCaseChangedComesBackWithoutTheMark)
{
    // The per-boundary options may lower-case page text between the two.
    for (const char* t : {"<FILE=a>", "<DOWNLOADFILENAMES_a>", "x IMAGESPATH_y"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(engine::rearmpagemacros(lowercasetext(engine::disarmpagemacros(text))),
                  lowercasetext(text))
            << t;
    }
    // A mark the page brought itself stays.
    const QString own = QStringLiteral("a") + QChar(0xFDD0) + QStringLiteral("b");
    EXPECT_EQ(engine::rearmpagemacros(own), own);
}

TEST(PageMacroGuard, OnlyOpenersAConversionAddedAreDisarmed)
{
    struct Case {
        const char *before, *after;
        bool armed;
    };
    // In the second case "<F<b>ILE=a>" has no opener until the inner tag is dropped and "<FILE=a>"
    // appears. The third has one "<FILE=" before and two after, so a check for mere presence would
    // miss the added one.
    const Case cases[] = {
        {"IMAGESPATH_x", "IMAGESPATH_x", true},
        {"<F<b>ILE=a>", "<FILE=a>", false},
        {"<FILE=a> <F<b>ILE=b>", "<FILE=a> <FILE=b>", false},
        {"IMAGESPATH_x", "IMAGESPATH_x <FILE=a>", false},
    };
    for (const Case& c : cases) {
        const QString after =
            engine::disarmaddedpagemacros(QString::fromUtf8(c.before), QString::fromUtf8(c.after));
        // Equality means nothing was disarmed.
        EXPECT_EQ(after == QString::fromUtf8(c.after), c.armed) << c.before;
        EXPECT_EQ(engine::rearmpagemacros(after), QString::fromUtf8(c.after)) << c.before;
    }
}

} // namespace hv::test
