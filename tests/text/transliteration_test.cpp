/*
 * Pins the exact output of the Cyrillic-to-Latin converters and of the slug and file-name
 * builders, from Russian titles to names fit for a file. One string of letters checks whole
 * schemes at once, tables of short inputs check the handling of blanks, hyphens and unsupported
 * characters, and long inputs check the length limits. A last test runs one title full of slashes
 * through the four name builders.
 */
#include "support/test_support.h"
#include "text/core/transliteration.h"

using namespace hv;

namespace {

using hv::test::u;

// The 66 Russian letters, capitals then small letters, Ё and ё after Е and е.
const QString kLetters = u(u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");

} // namespace

// Every letter goes through in one string, so a changed mapping shows up at its place in the
// result.
TEST(Transliteration, ThreeSchemesOverAllRussianLetters)
{
    // The hard and soft signs give nothing, and Ш and Щ both give Sh, so the Latin text cannot be
    // turned back into the Russian.
    EXPECT_EQ(translitsimple(kLetters),
              u(u"ABVGDEEJZIIKLMNOPRSTUFHCChShShIEYuYaabvgdeejziiklmnoprstufhcchshshieyuya"));
    // main scheme, lower-cased by translit itself
    EXPECT_EQ(translit(kLetters),
              u(u"abvgdejozhzijklmnoprstufhtschshshiejujaabvgdejozhzijklmnoprstufhtschshshiejuja"));
    // main scheme with its capitals, as names keep them
    EXPECT_EQ(translitfilename(kLetters, u(u""), u(u""), true, false),
              u(u"ABVGDEJoZhZIJKLMNOPRSTUFHTsChShShIEJuJaabvgdejozhzijklmnoprstufhtschshshiejuja"));
    // the kh scheme differs only in х and Х
    EXPECT_EQ(
        safefilename(kLetters, true, false, false),
        u(u"ABVGDEJoZhZIJKLMNOPRSTUFKhTsChShShIEJuJaabvgdejozhzijklmnoprstufkhtschshshiejuja"));
}

TEST(Transliteration, Examples)
{
    // The slug builders treat runs differently. A category slug turns each inner blank into its
    // own hyphen, so two blanks give "a--b". A file-name slug halves pairs in a single pass: "---"
    // becomes "--" and "____" becomes "__", not one character each.
    struct Case {
        QString got;
        const char16_t* expected;
    } cases[] = {
        {translitsimple(u(u"Щука, Юля и Ёжик!")), u"Shuka, Yulya i Ejik!"},
        {translitsimple(u(u"Подъезд")), u"Podezd"},
        {translitsimple(u(u"Київ\r\n")), u"Kiїv\r\n"},
        {translit(u(u"Привет, Мир (2024)!")), u"privet mir (2024)"},
        {translit(u(u"Щи-Хрен")), u"shi-hren"},
        {translit(u(u"a_b[c]")), u"a_b[c]"},
        {translit(u(u"Ёлка")), u"jolka"},
        {translit(u(u"Київ")), u"kiv"},
        {translit(u(u"a\r\n\tb")), u"ab"},
        {makecategoryslug(u(u"  Новости спорта ")), u"novosti-sporta"},
        {makecategoryslug(u(u"!!!")), u"category"},
        {makecategoryslug(u(u"")), u"category"},
        {makecategoryslug(u(u"a  b")), u"a--b"},
        {makecategoryslug(u(u"a[b]\\c^d`_(e)")), u"abcd_e"},
        {makefilenameslug(u(u"Привет мир")), u"Привет_мир"},
        {makefilenameslug(u(u"a -- b")), u"a_-_b"},
        {makefilenameslug(u(u"a  b")), u"a_b"},
        {makefilenameslug(u(u"Ёж")), u"ж"},
        {makefilenameslug(u(u"a---b____c")), u"a--b__c"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, u(c.expected));
    // The file-name slug keeps Cyrillic, so 100 letters in show its limit of 57 directly.
    EXPECT_EQ(makefilenameslug(QString(100, u'ы')), QString(57, u'ы'));
}

TEST(FileNames, SafeFileName)
{
    const QString title = u(u"Ёжик в тумане: 1");
    // Without transliteration Ё is dropped, while the next call turns it into Jo: letters are
    // converted before unsupported characters are removed.
    EXPECT_EQ(safefilename(title, false, false, false), u(u"жик в тумане 1"));
    EXPECT_EQ(safefilename(title, true, true, false), u(u"Jozhik-v-tumane-1"));
    EXPECT_EQ(safefilename(title, true, true, true), u(u"jozhik-v-tumane-1"));
    EXPECT_EQ(safefilename(u(u"Хата (Київ)"), true, false, false), u(u"Khata (Kiv)"));
    EXPECT_EQ(safefilename(QString(200, u'q'), false, false, false), QString(107, u'q'));
    // the cut is on the input: 107 letters give longer Latin
    EXPECT_EQ(safefilename(QString(200, u'ж'), true, false, false), u(u"zh").repeated(107));
}

TEST(FileNames, TranslitFileName)
{
    // An empty replacement leaves blanks as they are ("a  b" stays), but "<*>" is itself filtered
    // away, so "a b" becomes "ab". Hyphen runs shrink to one: "a -- b" gives "a-b".
    struct Case {
        const char16_t *title, *dash, *blank;
        bool translit, lower;
        const char16_t* out;
    } cases[] = {
        {u"  Ёжик\r\nв тумане?  ", u"-", u"_", true, true, u"jozhik_v_tumane"},
        {u"Ёжик", u"", u"", false, false, u"жик"},
        {u"Київ", u"", u"", false, false, u"Київ"},
        {u"Київ", u"", u"", true, false, u"Kiїv"},
        {u"a -- b", u"-", u"-", false, false, u"a-b"},
        {u"a  b", u" ", u" ", false, false, u"a  b"},
        {u"a  b", u"", u"", false, false, u"a  b"},
        {u"Привет (мир)!", u"", u"-", true, true, u"privet-mir"},
        {u"a b", u"", u"<*>", false, false, u"ab"},
        // never a path: "\" and "/" cannot come from the title or from the replacement texts
        {u"C:\\temp", u"", u"", false, false, u"Ctemp"},
        {u"../../etc/passwd", u"", u"", false, false, u"etcpasswd"},
        {u"a b-c", u"\\", u"/", false, false, u"abc"},
        {u"..\\..\\x", u"", u"", true, true, u"x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translitfilename(u(c.title), u(c.dash), u(c.blank), c.translit, c.lower),
                  u(c.out))
            << ::testing::PrintToString(u(c.title));
    EXPECT_EQ(translitfilename(QString(200, u'b'), u(u""), u(u""), false, false),
              QString(107, u'b'));
}

TEST(FileNames, NoBuilderEmitsAPathSeparator)
{
    const QString hostile = u(u"..\\..//Заголовок\\/ \\x/..");
    // In safefilename the first flag drives both transliteration and lower case; in
    // translitfilename the two flags set these separately.
    for (bool a : {false, true})
        for (bool b : {false, true}) {
            // The second name gets the separators as its replacement texts too, so filtering the
            // title alone would not pass.
            for (const QString& name : {safefilename(hostile, a, b, a),
                                        translitfilename(hostile, u(u"\\"), u(u"/"), a, b),
                                        translitfilename(hostile, u(u""), u(u""), a, b)}) {
                EXPECT_FALSE(name.contains(u'/')) << ::testing::PrintToString(name);
                EXPECT_FALSE(name.contains(u'\\')) << ::testing::PrintToString(name);
            }
        }
    for (const QString& name : {makecategoryslug(hostile), makefilenameslug(hostile)}) {
        EXPECT_FALSE(name.contains(u'/'));
        EXPECT_FALSE(name.contains(u'\\'));
    }
}
