/*
 * Checks the three ways of matching a text against keywords: by words, by occurrence and by exact
 * equality. One table feeds each text, keyword list, set of extra word characters and method
 * number to a single call and compares the yes or no it returns. An empty text matches under none
 * of the methods, and an unknown method number matches nothing.
 */
#include "support/test_support.h"
#include "text/rules/keyword_filters.h"

using namespace hv;

using hv::test::u;

TEST(MatchKeywords, ThreeMethods)
{
    // In a word search the keyword lines are alternatives, and all words of one line must occur,
    // in any order; "*" at an end lets the word run on there, so "кот*" finds "Котёнок" and "кот"
    // does not. An occurrence search takes "*" and blanks literally and skips empty lines. An
    // exact match trims the text but not the keyword.
    struct Case {
        const char16_t *text, *keywords, *wordchars;
        int type;
        bool match;
    } cases[] = {
        {u"", u"*", u"", keyword_words, false},
        {u"", u"", u"", keyword_occurrence, false},
        {u"", u"", u"", keyword_exact, false},
        // word search
        {u"Котёнок и кот.", u"кот", u"", keyword_words, true},
        {u"Котёнок", u"кот", u"", keyword_words, false},
        {u"Котёнок", u"кот*", u"", keyword_words, true},
        {u"Котёнок", u"*нок", u"", keyword_words, true},
        {u"Котёнок", u"*тён*", u"", keyword_words, true},
        {u"Котёнок", u"*кот", u"", keyword_words, false},
        {u"кот был красный", u"красный кот", u"", keyword_words, true},
        {u"красный пёс", u"красный кот", u"", keyword_words, false},
        {u"наш скот красный", u"*кот  красн*", u"", keyword_words, true},
        {u"кот", u"пёс\r\nКОТ", u"", keyword_words, true},
        {u"кот", u"  \r\n\tкот\t", u"", keyword_words, true},
        {u"кто-то пришёл", u"кто-то", u"-", keyword_words, true},
        {u"кто-то пришёл", u"кто-то", u"", keyword_words, false},
        {u"кто-то пришёл", u"кто-то", u"--", keyword_words, false},
        {u"слово", u"*", u"", keyword_words, true},
        {u"!!! ...", u"*", u"", keyword_words, false},
        {u"слово", u"**", u"", keyword_words, false},
        {u"ЁЖ", u"ёж", u"", keyword_words, true},
        // occurrence search
        {u"Скотина", u"кот", u"", keyword_occurrence, true},
        {u"Скотина", u" кот ", u"", keyword_occurrence, false},
        {u"а кот б", u" кот ", u"", keyword_occurrence, true},
        {u"x", u"\r\nzzz", u"", keyword_occurrence, false},
        {u"a*b", u"a*", u"", keyword_occurrence, true},
        // exact match
        {u"  ДА ", u"да", u"", keyword_exact, true},
        {u"Да\r\n", u"да", u"", keyword_exact, true},
        {u"да нет", u"да", u"", keyword_exact, false},
        {u"да", u" да", u"", keyword_exact, false},
        // no such method
        {u"кот", u"кот", u"", 0, false},
        {u"кот", u"кот", u"", 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchkeywords(u(c.text), u(c.keywords), u(c.wordchars), c.type), c.match)
            << "type " << c.type << ": " << ::testing::PrintToString(u(c.keywords)) << " in "
            << ::testing::PrintToString(u(c.text));
}
