#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/macros/macro_random.h"

#include <QSet>

#include <thread>
#include <vector>

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Every result the expander gives over many seeded draws.
template <class Expand> QSet<QString> outcomes(const char* text, Expand expand, int draws = 200)
{
    QSet<QString> seen;
    hv::RandomSource random(12345);
    for (int i = 0; i < draws; ++i) seen.insert(expand(q(text), random));
    return seen;
}

QSet<QString> set(std::initializer_list<const char*> items)
{
    QSet<QString> s;
    for (const char* i : items) s.insert(q(i));
    return s;
}

TEST(RandomMacros, ChoiceGroupsGiveOneOfTheirAlternatives)
{
    const auto alternatives = [](const QString& t, hv::RandomSource& r) {
        return hv::expandrandomalternatives(t, r);
    };
    const struct {
        const char* text;
        QSet<QString> expected;
    } cases[] = {
        {"{a|b}", set({"a", "b"})},
        {"{a|}", set({"a"})}, // an empty last alternative does not count
        {"{|a}", set({"", "a"})},
        {"{a|{b|c}}", set({"a", "b", "c"})},
        {"x{a|{b|{c|d}}}y", set({"xay", "xby", "xcy", "xdy"})},
        {"{abc} {br}|{skip}", set({"{abc} {br}|{skip}"})}, // braces that are no choice stay
        {"{|a}{b|c}", set({"b", "c", "ab", "ac"})}, // after an empty choice the next group too
        {"{a|b", set({"{a|b"})},
        {"{Привет|Здравствуй}, мир", set({"Привет, мир", "Здравствуй, мир"})},
        // A group around a brace that stays is no choice either; the groups beside it are.
        {"{a|{br}}{b|c}", set({"{a|{br}}b", "{a|{br}}c"})},
        {"{{a|b}}", set({"{a}", "{b}"})},
        {"{x{a|b}", set({"{xa", "{xb"})}, // a "{" that is never closed
        {"}{a|b}}", set({"}a}", "}b}"})},
        {"{a{b|c}|d}", set({"ab", "ac", "d"})},
        {"{a|b\r\nc}", set({"a", "b", "c"})}, // line breaks separate alternatives too
    };
    for (const auto& c : cases) EXPECT_EQ(outcomes(c.text, alternatives), c.expected) << c.text;
}

TEST(RandomMacros, DeepNestingFromAPageEnds)
{
    // A page cut into the template may nest choice groups thousands of levels deep; each level
    // is chosen once, not found again by a pass over the whole text.
    const int levels = 40000;
    const QString text = q("{a|").repeated(levels) + q("b}").repeated(levels);
    hv::RandomSource random(5);
    const QString result = hv::expandrandomalternatives(text, random);
    ASSERT_FALSE(result.contains(u'{'));
    ASSERT_FALSE(result.contains(u'|'));
    EXPECT_TRUE(result == q("a") || result.endsWith(q("b"))) << result.left(20).toStdString();
}

TEST(RandomMacros, TheSameSeedGivesTheSameTexts)
{
    const QString text = q("{a|b|c|d}{e|f|g}{h|i|j|k|l}");
    hv::RandomSource one(99);
    hv::RandomSource two(99);
    QStringList first;
    QStringList second;
    for (int i = 0; i < 20; ++i) {
        first.append(hv::expandrandomalternatives(text, one));
        second.append(hv::expandrandomalternatives(text, two));
    }
    EXPECT_EQ(first, second);
    EXPECT_GT(QSet<QString>(first.begin(), first.end()).size(), 5);

    // The program's generator can be seeded the same way.
    hv::programrandom().seed(99);
    EXPECT_EQ(hv::expandrandomalternatives(text), first[0]);
}

TEST(RandomMacros, DrawsAreUniformBelowTheBound)
{
    hv::RandomSource random(1);
    int counts[5] = {};
    for (int i = 0; i < 50000; ++i) {
        const qsizetype v = random.below(5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++counts[v];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    EXPECT_EQ(random.below(0), 0);
    EXPECT_EQ(random.below(-3), 0);
}

TEST(RandomMacros, ShuffledLines)
{
    const auto shakestrings = [](const QString& t, hv::RandomSource& r) {
        return hv::expandshakestringsmacro(t, r);
    };
    EXPECT_EQ(outcomes("<SHAKESTRINGS>1\r\n\r\n2\r\n3</SHAKESTRINGS>", shakestrings),
              set({"1\r\n2\r\n3", "1\r\n3\r\n2", "2\r\n1\r\n3", "2\r\n3\r\n1", "3\r\n1\r\n2",
                   "3\r\n2\r\n1"}));
    // After a use that gave nothing the scan passes over the next character.
    EXPECT_EQ(outcomes("<SHAKESTRINGS></SHAKESTRINGS><SHAKESTRINGS>x</SHAKESTRINGS>", shakestrings),
              set({"<SHAKESTRINGS>x</SHAKESTRINGS>"}));
    EXPECT_EQ(
        outcomes("<SHAKESTRINGS></SHAKESTRINGS> <SHAKESTRINGS>x</SHAKESTRINGS>", shakestrings),
        set({" x"}));
    EXPECT_EQ(outcomes("<SHAKESTRINGS>a\r\nb", shakestrings), set({"<SHAKESTRINGS>a\r\nb"}));

    const auto shake = [](const QString& t, hv::RandomSource& r) {
        return hv::expandshakemacro(t, r);
    };
    EXPECT_EQ(outcomes("<SHAKE(, )>a, b, c</SHAKE>", shake),
              set({"a, b, c", "a, c, b", "b, a, c", "b, c, a", "c, a, b", "c, b, a"}));
    // Parts split at the separator, at "{br}" and at line breaks; "{br}" as a separator stays
    // as written in the result.
    EXPECT_EQ(outcomes("<SHAKE(;)>a{br}b\r\n</SHAKE>", shake), set({"a;b", "b;a"}));
    EXPECT_EQ(outcomes("<SHAKE({br})>a{br}b</SHAKE>", shake), set({"a{br}b", "b{br}a"}));

    const auto shuffle = [](const QString& t, hv::RandomSource& r) {
        return hv::shufflelines(t, r);
    };
    EXPECT_EQ(outcomes("x\r\n\r\ny\r\n", shuffle), set({"x\r\ny", "y\r\nx"}));
}

TEST(RandomMacros, ThreadsDrawFromOneGeneratorAtOnce)
{
    hv::RandomSource random(5);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (hv::expandrandomalternatives(q("{a|b}"), random).size() != 1) ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
