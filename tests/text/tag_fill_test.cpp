// A template filled in one pass: the template alone says which tags are filled and where.

#include "text/core/text_core.h"
#include "text/macros/tag_fill.h"

#include <gtest/gtest.h>

namespace hv::test {

namespace {

const std::vector<TagValue> values = {
    {QStringLiteral("<HV_TITLE!>"), QStringLiteral("Заголовок <HV_CONTENT!>")},
    {QStringLiteral("<HV_TITLE_TRANSLIT!>"), QStringLiteral("zagolovok")},
    {QStringLiteral("<HV_CONTENT!>"), QStringLiteral("<p>Литералы <HV_NUMBER!> и <HV_TITLE!></p>")},
    {QStringLiteral("<HV_NUMBER!>"), QStringLiteral("7")},
};

} // namespace

TEST(TagFill, ValuesAreNeverSearchedAgain)
{
    const struct {
        const char16_t* templ;
        const char16_t* filled;
    } cases[] = {
        {u"<h1><HV_TITLE!></h1><HV_CONTENT!>",
         u"<h1>Заголовок <HV_CONTENT!></h1><p>Литералы <HV_NUMBER!> и <HV_TITLE!></p>"},
        // The longer of two tags that begin alike; a tag at the very start and end.
        {u"<HV_TITLE_TRANSLIT!><HV_NUMBER!>", u"zagolovok7"},
        // A tag in another letter case is filled once the template holds it in its own.
        {u"<hv_number!>-<HV_NUMBER!>", u"7-7"},
        // ... and stays when it does not: the template decides, not the values.
        {u"<hv_number!><HV_CONTENT!>", u"<hv_number!><p>Литералы <HV_NUMBER!> и <HV_TITLE!></p>"},
        // Near-misses and a tag cut by the end of the text stay as they are.
        {u"<HV_TITLE!<HV_TITLE", u"<HV_TITLE!<HV_TITLE"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString templ = QString::fromUtf16(c.templ);
        EXPECT_EQ(filltags(templ, values), QString::fromUtf16(c.filled)) << templ.toStdString();
    }
}

TEST(TagFill, WithoutValuesHoldingTagsItFillsAsTheStepwiseReplaceDid)
{
    // Values free of tag names: the one pass gives what one replace per tag gave.
    const std::vector<TagValue> plain = {
        {QStringLiteral("<HV_A!>"), QStringLiteral("альфа")},
        {QStringLiteral("<HV_B!>"), QString()},
        {QStringLiteral("<HV_AB!>"), QStringLiteral("<b>&amp;</b>")},
    };
    const QString templ = QStringLiteral("x<HV_A!>y<hv_b!><HV_B!><HV_AB!><hv_a!>z<HV_C!>");
    QString stepwise = templ;
    for (const TagValue& t : plain)
        if (stepwise.contains(t.tag)) stepwise = replaceallci(stepwise, t.tag, t.value);
    EXPECT_EQ(filltags(templ, plain), stepwise);
}

} // namespace hv::test
