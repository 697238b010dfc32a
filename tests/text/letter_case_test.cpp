/*
 * Checks that the case routines change just the Latin and Russian letters, one character for one,
 * and leave the rest as it is. Tables compare whole-text conversion and first-letter capitalising
 * with exact results, and a last test runs through a whole range of characters.
 */
#include "support/test_support.h"
#include "text/core/letter_case.h"

using namespace hv;

using hv::test::u;

TEST(LetterCase, OnlyRussianAndLatinLettersChange)
{
    struct Case {
        QString in, lower, upper;
    } cases[] = {
        {u(u"ЁЛКА Tree"), u(u"ёлка tree"), u(u"ЁЛКА TREE")},
        {u(u"ІЇЄҐ"), u(u"ІЇЄҐ"), u(u"ІЇЄҐ")},
        {u(u"ÀÉ"), u(u"ÀÉ"), u(u"ÀÉ")},
        {u(u"123 ,.!"), u(u"123 ,.!"), u(u"123 ,.!")},
        {u(u"ß і"), u(u"ß і"), u(u"ß і")},
        {u(u"АЯая"), u(u"аяая"), u(u"АЯАЯ")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowercasetext(c.in), c.lower);
        EXPECT_EQ(touppercase(c.in), c.upper);
    }
}

TEST(LetterCase, FirstLetter)
{
    struct Case {
        // Only the character at index 0 can be raised, so a leading blank or quote leaves the word
        // after it small; lowercap also lowers the rest of the text.
        QString in, upperfirst, lowercap;
    } cases[] = {
        {u(u"ёж"), u(u"Ёж"), u(u"Ёж")},
        {u(u"ЁЖ"), u(u"ЁЖ"), u(u"Ёж")},
        {u(u" ёж"), u(u" ёж"), u(u" ёж")},
        {u(u"«ёж»"), u(u"«ёж»"), u(u"«ёж»")},
        {u(u""), u(u""), u(u"")},
        {u(u"iPHONE И ПЛАНШЕТ"), u(u"IPHONE И ПЛАНШЕТ"), u(u"Iphone и планшет")},
        {u(u"ҐАНОК"), u(u"ҐАНОК"), u(u"Ґанок")},
        {u(u"ґанок"), u(u"ґанок"), u(u"ґанок")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperfirstletter(c.in), c.upperfirst);
        EXPECT_EQ(capitalizefirst(c.in), c.upperfirst);
        EXPECT_EQ(lowerandcapitalize(c.in), c.lowercap);
    }
}

TEST(LetterCase, EveryCharacterKeepsLength)
{
    QString all;
    for (char16_t c = 1; c < 0x0500; ++c) all += QChar(c);
    EXPECT_EQ(lowercasetext(all).size(), all.size());
    EXPECT_EQ(touppercase(all).size(), all.size());
    // Exactly the 59 pairs change.
    int changed = 0;
    const QString lower = lowercasetext(all);
    for (qsizetype i = 0; i < all.size(); ++i) changed += lower[i] != all[i];
    // 26 Latin and 33 Russian capitals make 59.
    EXPECT_EQ(changed, 59);
}
