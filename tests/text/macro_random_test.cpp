#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/macros/macro_random.h"

#include <QSet>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

using hv::CRLF;
using hv::RandomSource;
using hv::splitlines;

// The choice as an earlier, plainly written form made it: each group's text put together from
// the choices of its inner groups, then split into its alternatives.
QString referencealternatives(const QString& text, RandomSource& random)
{
    if (!text.contains(u'{') || !text.contains(u'|') || !text.contains(u'}')) return text;

    // The choice is made in passes, innermost groups first: a group is chosen in the pass after
    // the last of its inner groups, and within a pass from left to right. Passing over the whole
    // text once per nesting level would cost a hostile page with thousands of levels minutes, so
    // the groups are found once by matching braces, and chosen in the order the passes would
    // choose them: by depth below them, then by position.
    struct Group {
        qsizetype open;  // the "{"
        qsizetype close; // the "}"
        int height;      // the pass that chooses it: 1 for a group without inner groups
        bool chosen;     // it has alternatives and every inner group is chosen
        std::vector<int> inner;
        QString result;
    };
    struct Frame {
        qsizetype open;
        int height = 0;
        bool bar = false;     // a "|" outside its inner groups
        bool blocked = false; // an inner group stays as written, so this one does too
        std::vector<int> inner;
    };
    std::vector<Group> groups;
    std::vector<Frame> open;
    std::vector<int> outermost; // groups inside no other group, in text order
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'{') {
            open.push_back(Frame{i});
        } else if (c == u'|') {
            if (!open.empty()) open.back().bar = true;
        } else if (c == u'}' && !open.empty()) {
            Frame f = std::move(open.back());
            open.pop_back();
            const bool chosen = f.bar && !f.blocked;
            if (!chosen && f.inner.empty()) {
                // Stays as written with all it holds ("{br}"): only its group needs to know.
                if (!open.empty()) open.back().blocked = true;
                continue;
            }
            const int g = int(groups.size());
            groups.push_back(Group{f.open, i, f.height + 1, chosen, std::move(f.inner), QString()});
            if (open.empty()) {
                outermost.push_back(g);
            } else {
                Frame& parent = open.back();
                parent.inner.push_back(g);
                parent.height = std::max(parent.height, f.height + 1);
                if (!chosen) parent.blocked = true;
            }
        }
    }
    // A "{" that is never closed chooses nothing; the groups inside it are chosen as usual.
    for (const Frame& f : open) outermost.insert(outermost.end(), f.inner.begin(), f.inner.end());
    std::sort(outermost.begin(), outermost.end(),
              [&](int a, int b) { return groups[a].open < groups[b].open; });

    std::vector<int> order;
    for (int g = 0; g < int(groups.size()); ++g)
        if (groups[g].chosen) order.push_back(g);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Group& x = groups[a];
        const Group& y = groups[b];
        return x.height != y.height ? x.height < y.height : x.open < y.open;
    });
    for (int g : order) {
        Group& group = groups[g];
        // The group text with its inner groups already chosen.
        QString content;
        qsizetype from = group.open + 1;
        for (int k : group.inner) {
            content.append(QStringView(text).mid(from, groups[k].open - from));
            content.append(groups[k].result);
            from = groups[k].close + 1;
        }
        content.append(QStringView(text).mid(from, group.close - from));
        const QStringList alternatives = splitlines(content.replace(u'|', CRLF));
        if (!alternatives.isEmpty()) group.result = alternatives[random.below(alternatives.size())];
    }

    // The outermost chosen groups give way to their choice; a group that stays keeps its
    // braces, and its inner groups are looked at in turn.
    std::vector<int> replaced;
    std::vector<int> pending(outermost.rbegin(), outermost.rend());
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        if (groups[g].chosen) {
            replaced.push_back(g);
            continue;
        }
        const std::vector<int>& inner = groups[g].inner;
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
    if (replaced.empty()) return text;
    std::sort(replaced.begin(), replaced.end(),
              [&](int a, int b) { return groups[a].open < groups[b].open; });
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    for (int g : replaced) {
        out.append(QStringView(text).mid(copied, groups[g].open - copied));
        out.append(groups[g].result);
        copied = groups[g].close + 1;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

using hv::test::q;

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

// Any mix of groups, bars, braces that stay, line breaks and U+0000 gives, draw for draw, what
// the plainly written form gives.
TEST(RandomMacros, ChoicesAgreeWithThePlainForm)
{
    const char16_t pieces[] = {u'{', u'{',  u'}',  u'}',  u'|', u'|', u'a',
                               u'b', u'\r', u'\n', u'\0', u' ', u'x'};
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int i = 0; i < length; ++i)
            text +=
                QChar(pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)]);
        hv::RandomSource one{quint64(round)}, two{quint64(round)};
        for (int draw = 0; draw < 3; ++draw)
            ASSERT_EQ(hv::expandrandomalternatives(text, one), referencealternatives(text, two))
                << QString(text).replace(QChar(0), u'0').toStdString();
    }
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
