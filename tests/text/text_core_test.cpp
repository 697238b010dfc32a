#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/scan_levels.h"

#include <random>
#include <string_view>

using namespace hv;

using hv::test::u;

TEST(SplitLines, OneRuleForEveryBreak)
{
    struct Case {
        QString in;
        QStringList lines;
    } cases[] = {
        {u(u""), {}},
        {u(u"a"), {u(u"a")}},
        {u(u"a\r\n"), {u(u"a")}},
        {u(u"\r\n"), {u(u"")}},
        {u(u"a\rb\nc\r\nd"), {u(u"a"), u(u"b"), u(u"c"), u(u"d")}},
        {u(u"a\n\rb"), {u(u"a"), u(u""), u(u"b")}},
        {u(u"a\r\n\r\n"), {u(u"a"), u(u"")}},
        {QStringLiteral("x\ny") + QChar(0) + QStringLiteral("\nz"), {u(u"x"), u(u"y")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitlines(c.in), c.lines) << ::testing::PrintToString(c.in);
    EXPECT_EQ(joinlines({u(u"a"), u(u"")}), u(u"a\r\n\r\n"));
    EXPECT_EQ(joinlines({}), u(u""));
}

TEST(Pos1, OneBasedAndNeverFindsEmpty)
{
    EXPECT_EQ(pos1(u(u"b"), u(u"abcb")), 2);
    EXPECT_EQ(pos1(u(u"b"), u(u"abcb"), 3), 4);
    EXPECT_EQ(pos1(u(u"b"), u(u"abcb"), 5), 0);
    EXPECT_EQ(pos1(u(u"B"), u(u"abcb")), 0);
    EXPECT_EQ(pos1(u(u""), u(u"abc")), 0);
    EXPECT_EQ(pos1(u(u"a"), u(u"")), 0);
    EXPECT_EQ(copy1(u(u"abcdef"), 0, 2), u(u"ab"));
    EXPECT_EQ(copy1(u(u"abcdef"), 5, 10), u(u"ef"));
    EXPECT_EQ(copy1(u(u"abcdef"), 7, 1), u(u""));
    EXPECT_EQ(copyfrom1(u(u"abcdef"), 3), u(u"cdef"));
    QString s = u(u"abcdef");
    delete1(s, 2, 3);
    EXPECT_EQ(s, u(u"aef"));
    delete1(s, 9, 1);
    EXPECT_EQ(s, u(u"aef"));
}

TEST(ReplaceAll, OnePassNeverRescansInsertedText)
{
    struct Case {
        QString text, what, with, out;
    } cases[] = {
        {u(u"aaa"), u(u"a"), u(u"aa"), u(u"aaaaaa")},
        {u(u"abab"), u(u"ab"), u(u"b"), u(u"bb")},
        {u(u"aaaa"), u(u"aa"), u(u"a"), u(u"aa")},
        {u(u"abc"), u(u""), u(u"x"), u(u"abc")},
        {u(u"xAx"), u(u"a"), u(u"b"), u(u"xAx")},
        {u(u"aaaa"), u(u"a"), u(u""), u(u"")},
        // More places than the routine keeps beside it before it asks for memory.
        {u(u"ab").repeated(300), u(u"a"), u(u"xyz"), u(u"xyzb").repeated(300)},
    };
    for (const Case& c : cases) EXPECT_EQ(replaceall(c.text, c.what, c.with), c.out);
}

TEST(ReplaceAll, CaseInsensitiveKeepsUnmatchedTextAsIs)
{
    EXPECT_EQ(replaceallci(u(u"Привет ПРИВЕТ привет Mир"), u(u"пРиВеТ"), u(u"X")), u(u"X X X Mир"));
    EXPECT_EQ(replaceallci(u(u"straße STRASSE"), u(u"ß"), u(u"ss")), u(u"strasse STRASSE"));
    EXPECT_EQ(replaceallci(u(u"Ёж ёж"), u(u"ёЖ"), u(u"*")), u(u"* *"));
    EXPECT_EQ(replaceallci(u(u"abc"), u(u""), u(u"*")), u(u"abc"));
}

// The joined length and the joined pieces agree with the joined text itself.
TEST(JoinedLines, LengthAndPiecesWithoutTheCopy)
{
    const QString texts[] = {u(u""),          u(u"a"),       u(u"a\r\n"),
                             u(u"\r\n"),      u(u"a\rb\nc"), u(u"a\n\rb"),
                             u(u"a\r\n\r\n"), u(u"\n\n\r"),  QString::fromUtf16(u"ab\0c\nd", 6),
                             u(u"x\ry\r")};
    for (const QString& text : texts) {
        const QString joined = joinlines(splitlines(text));
        EXPECT_EQ(joinedlinelength(text), joined.size()) << text.toStdString();
        QString pieces;
        forjoinedlines(text, [&](QStringView piece) { pieces += piece; });
        EXPECT_EQ(pieces, joined) << text.toStdString();
    }
}

namespace {

// The case-blind replace done the plain way: a search in upper-cased copies of both texts (one
// unit for one unit, surrogates as they are), the unmatched parts taken from the text.
QString replacecireference(const QString& text, const QString& what, const QString& with)
{
    const auto upper = [](QString t) {
        for (QChar& c : t)
            if (!c.isSurrogate()) c = c.toUpper();
        return t;
    };
    const QString hay = upper(text), needle = upper(what);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = hay.indexOf(needle); !needle.isEmpty() && at >= 0;
         at = hay.indexOf(needle, from)) {
        out += QStringView(text).mid(from, at - from) + with;
        from = at + needle.size();
    }
    return out + QStringView(text).mid(from);
}

} // namespace

// The case-blind replace finds what a search in upper-cased copies of both texts finds, for
// letters of every kind, surrogates included.
TEST(ReplaceAll, CaseInsensitiveAgreesWithUpperCasedCopies)
{
    test::foreachscanlevel([&] {
        const auto reference = replacecireference;
        const char16_t letters[] = u"aAbBяЯёЁßıIiµΜſsS😀 ";
        std::mt19937 rng(11);
        const auto draw = [&](int most) {
            QString t;
            const int n = std::uniform_int_distribution<int>(0, most)(rng);
            for (int i = 0; i < n; ++i)
                t += QChar(
                    letters[std::uniform_int_distribution<size_t>(0, std::size(letters) - 2)(rng)]);
            return t;
        };
        for (int round = 0; round < 5000; ++round) {
            const QString text = draw(30), what = draw(3);
            ASSERT_EQ(replaceallci(text, what, QStringLiteral("<>")),
                      reference(text, what, QStringLiteral("<>")))
                << text.toStdString() << " / " << what.toStdString();
        }
        // Longer texts, whose places are found eight at a time from the first, second and last
        // characters: letters with one, two and more units of one upper case (the long s, the
        // Kelvin sign, the dotless i), matches at both ends and in the tail.
        const QString longer = QString::fromUtf16(u"aAяЯsSſkK\u212AıIiöÖ ");
        for (int round = 0; round < 3000; ++round) {
            QString text, what;
            const int n = std::uniform_int_distribution<int>(0, 90)(rng);
            const int m = std::uniform_int_distribution<int>(1, 5)(rng);
            const auto pick = [&] {
                return longer[std::uniform_int_distribution<qsizetype>(0, longer.size() - 1)(rng)];
            };
            for (int i = 0; i < n; ++i) text += pick();
            for (int i = 0; i < m; ++i) what += pick();
            ASSERT_EQ(replaceallci(text, what, QString()), reference(text, what, QString()))
                << text.toStdString() << " / " << what.toStdString();
        }
    });
}

namespace {

// A text of `least` to `most` characters, each drawn from `letters`.
QString drawtext(std::mt19937& rng, std::u16string_view letters, int least, int most)
{
    QString t;
    const int n = std::uniform_int_distribution<int>(least, most)(rng);
    for (int i = 0; i < n; ++i)
        t += QChar(letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(rng)]);
    return t;
}

} // namespace

// Long texts, so that every step of every scan level and its tail meet the search text: at
// any place, next to itself, overlapping itself, in other letter cases (units with two, three
// and more of one upper case, the tall Cyrillic forms and the long s among them, which only
// some texts hold), with replacements that are empty, longer, or hold the search text.
TEST(ReplaceAll, CaseInsensitiveAgreesWithThePlainWayOnLongTexts)
{
    test::foreachscanlevel([&] {
        const std::u16string_view letters[] = {
            u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ ",
            u"оОвВтТсСᲀᲂᲄᲃ ",
            u"aAsSſkK\u212AiIıµΜμßẞ ",
            u"ab\U0001F600\U0001F601<>",
        };
        std::mt19937 rng(53);
        for (int round = 0; round < 4000; ++round) {
            const std::u16string_view set = letters[round % std::size(letters)];
            const QString what = drawtext(rng, set.substr(0, 12), 1, round % 7 == 0 ? 20 : 6);
            // A text of pieces: drawn letters, the search text in other letter cases, and the
            // search text cut short.
            QString text;
            const int pieces = std::uniform_int_distribution<int>(0, 12)(rng);
            for (int p = 0; p < pieces; ++p) {
                switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
                case 0:
                    text += drawtext(rng, set, 0, 80);
                    break;
                case 1:
                    text += what.toLower();
                    break;
                case 2:
                    text += round % 2 ? what.toUpper() : what;
                    break;
                default:
                    text +=
                        what.left(std::uniform_int_distribution<qsizetype>(0, what.size())(rng));
                }
            }
            const QString withs[] = {QString(), QStringLiteral("#"),
                                     QStringLiteral("<") + what + QStringLiteral(">"),
                                     drawtext(rng, set, 0, 40)};
            for (const QString& with : withs)
                ASSERT_EQ(replaceallci(text, what, with), replacecireference(text, what, with))
                    << text.toStdString() << " / " << what.toStdString() << " / "
                    << with.toStdString();
        }
    });
}

// Texts full of places: next to each other, a replacement far longer than the search text (the
// result grows as it is made), one holding the search text, and none at all.
TEST(ReplaceAll, CaseInsensitiveOnTextsFullOfPlaces)
{
    test::foreachscanlevel([&] {
        const struct Case {
            QString text, what, with;
        } cases[] = {
            {QStringLiteral("ab").repeated(3000), QStringLiteral("A"),
             QStringLiteral("<a replacement of forty-one characters>!!")},
            {QStringLiteral("a").repeated(5001), QStringLiteral("AA"), QString()},
            {QStringLiteral("Текст ").repeated(2000), QStringLiteral("ТЕКСТ"),
             QStringLiteral("текст и текст")},
            {QStringLiteral("ſs").repeated(700) + QStringLiteral("Ᲊ"), QStringLiteral("SS"),
             QStringLiteral("ß")},
            // A tall Cyrillic form far into the text, and none before it.
            {QStringLiteral("Вода, вода. ").repeated(300) + QStringLiteral("ᲀода, ") +
                 QStringLiteral("вОДА ").repeated(300),
             QStringLiteral("ВОДА"), QStringLiteral("x")},
        };
        for (const Case& c : cases)
            EXPECT_EQ(replaceallci(c.text, c.what, c.with),
                      replacecireference(c.text, c.what, c.with))
                << c.what.toStdString() << " / " << c.with.toStdString();
    });
}

// A text that does not hold the search text comes back as it is, without a copy.
TEST(ReplaceAll, CaseInsensitiveWithoutAPlaceSharesTheText)
{
    test::foreachscanlevel([&] {
        const QString text = QStringLiteral("Статья без искомого слова, ").repeated(40);
        const QString out = replaceallci(text, QStringLiteral("слово!"), QStringLiteral("x"));
        EXPECT_TRUE(out.isSharedWith(text));
        EXPECT_EQ(replaceallci(text, QStringLiteral("СЛОВА"), QStringLiteral("x")).count(u'x'), 40);
    });
}

TEST(FindText, AgreesWithIndexOfAtEveryPlaceAndLength)
{
    test::foreachscanlevel([&] {
        // Letters that share their low byte with the markers' ("о" and ">", "н" and "="), repeats
        // that make near misses, and texts long enough for the eight-at-a-time pass and its tail.
        const char16_t letters[] = u"<>=\"sонm/ab";
        std::mt19937 rng(29);
        const auto draw = [&](int least, int most) { return drawtext(rng, letters, least, most); };
        for (int round = 0; round < 20000; ++round) {
            const QString hay = draw(0, 70), needle = draw(0, 5);
            const qsizetype from = std::uniform_int_distribution<qsizetype>(0, hay.size() + 2)(rng);
            ASSERT_EQ(findtext(hay, needle, from), hay.indexOf(needle, from))
                << hay.toStdString() << " / " << needle.toStdString() << " from " << from;
        }
        const QString page =
            QStringLiteral("о=о>").repeated(5000) + QStringLiteral("<section id=\"s5\">");
        EXPECT_EQ(findtext(page, u"<section id=\"s5\">"), 20000);
        EXPECT_EQ(findtext(page, u"<section id=\"s5\">", 20001), -1);
    });
}

TEST(FindAnyOf, FirstOfUpToFourCharacters)
{
    test::foreachscanlevel([&] {
        const QString text = QStringLiteral("abcdefgh") + QStringLiteral("xyzw").repeated(10) +
                             QStringLiteral("[tail<");
        EXPECT_EQ(findanyof(text, 0, u"<["), 48);
        EXPECT_EQ(findanyof(text, 49, u"<["), 53);
        EXPECT_EQ(findanyof(text, 54, u"<["), text.size());
        EXPECT_EQ(findanyof(text, 0, u"h"), 7);
        EXPECT_EQ(findanyof(text, 3, u"qwec"), 4);
        EXPECT_EQ(findanyof(text, 0, u""), text.size());
        for (qsizetype from = 0; from <= text.size(); ++from) {
            qsizetype expected = from;
            while (expected < text.size() && text[expected] != u'w' && text[expected] != u'l')
                ++expected;
            ASSERT_EQ(findanyof(text, from, u"wl"), expected) << from;
        }
    });
}

// The way a guard chooses is the way the scans take while it lives, never one the processor
// cannot run, and the earlier one comes back after it.
TEST(ScanLevels, AGuardChoosesTheWayAndPutsTheEarlierOneBack)
{
    const ScanLevel machine = text::detail::machinescanlevel();
    ASSERT_EQ(scanlevel(), machine);
    const auto levels = test::scanlevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front().level, machine);
    EXPECT_EQ(levels.back().level, ScanLevel::scalar);
    for (const auto& c : levels) {
        {
            const text::detail::ScopedScanLevel held(c.level);
            EXPECT_EQ(scanlevel(), c.level) << c.name;
            {
                const text::detail::ScopedScanLevel wider(ScanLevel::wide);
                EXPECT_EQ(scanlevel(), machine) << c.name;
            }
            EXPECT_EQ(scanlevel(), c.level) << c.name;
        }
        EXPECT_EQ(scanlevel(), machine) << c.name;
    }
}

// Each of the four characters of the set, at every place of the wide and narrow steps and their
// tails, from every start, against a search place by place.
TEST(FindAnyOf, AgreesWithAPlaceByPlaceSearch)
{
    test::foreachscanlevel([&] {
        const char16_t letters[] = u"<[=\"abоn";
        std::mt19937 rng(41);
        const auto draw = [&](int least, int most) { return drawtext(rng, letters, least, most); };
        for (int round = 0; round < 5000; ++round) {
            // Mostly "a"s, so a character of the set stands alone at a random place.
            QString text = QString(std::uniform_int_distribution<int>(0, 90)(rng), u'a');
            const QString sprinkled = draw(0, 3);
            for (QChar c : sprinkled)
                text.insert(std::uniform_int_distribution<qsizetype>(0, text.size())(rng), c);
            const QString set = draw(1, 4);
            const qsizetype from = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
            qsizetype expected = from;
            while (expected < text.size() && !set.contains(text[expected])) ++expected;
            ASSERT_EQ(findanyof(text, from, set), expected)
                << text.toStdString() << " / " << set.toStdString() << " from " << from;
        }
    });
}
