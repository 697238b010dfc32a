#include "support/fake_messages.h"
#include "support/test_support.h"
#include "text/tools/list_search.h"

#include <memory>

namespace {

const QString question = QStringLiteral(
    "Повторный поиск не дал результата, хотите повторить поиск от начала документа?");

class ListSearch : public ::testing::Test {
protected:
    void SetUp() override { hv::list_search_position = 0; }
    int questions() const { return int(fake->texts(QStringLiteral("question")).size()); }

    std::shared_ptr<hv::platform::FakeMessages> fake =
        std::make_shared<hv::platform::FakeMessages>();
};

TEST_F(ListSearch, FindsTheNextItemIgnoringLetterCase)
{
    const QStringList items = {QStringLiteral("a.ru"), QStringLiteral("b.ru"),
                               QStringLiteral("A.RU/x"), QStringLiteral("ÄÖ.de/Straße")};
    const struct {
        const char16_t* text;
        bool partial;
        int start;
        int hit;
    } cases[] = {
        {u"A.ru", true, 0, 0},    {u"A.ru", true, 1, 2},
        {u"a.ru/x", false, 0, 2}, // full match: the whole item, case ignored
        {u"a.ru", false, 1, -1},  // "A.RU/x" only contains it
        {u"äö.DE", true, 0, 3},   // every letter with a small form folds
        {u"", true, 0, -1},       // an empty text is never contained
    };
    for (const auto& c : cases) {
        hv::list_search_position = 7;
        const hv::ListSearchResult found =
            hv::findnextlistitem(QString::fromUtf16(c.text), items, c.partial, c.start, *fake);
        EXPECT_EQ(found.hit, c.hit);
        EXPECT_EQ(found.done, c.hit >= 0);
        EXPECT_EQ(hv::list_search_position, c.hit >= 0 ? c.hit + 1 : 0);
    }
    EXPECT_EQ(questions(), 1); // only the miss from 1 asked; all misses here answered No
}

TEST_F(ListSearch, PastTheEndAsksWhetherToStartAgain)
{
    const QStringList list = {QStringLiteral("a.ru"), QStringLiteral("b.ru"),
                              QStringLiteral("A.RU/x")};
    // Start past the last item: the question comes first; No ends quietly as a success.
    hv::list_search_position = 3;
    hv::ListSearchResult found = hv::findnextlistitem(QStringLiteral("a.ru"), list, true, 3, *fake);
    EXPECT_TRUE(found.done);
    EXPECT_EQ(fake->texts(QStringLiteral("question")), QStringList{question});
    EXPECT_EQ(hv::list_search_position, 3);
    EXPECT_EQ(found.hit, -1);
    // Yes searches from the top.
    fake->answeryes();
    found = hv::findnextlistitem(QStringLiteral("a.ru"), list, true, 3, *fake);
    EXPECT_TRUE(found.done);
    EXPECT_EQ(hv::list_search_position, 1);
    EXPECT_EQ(found.hit, 0);
    EXPECT_EQ(questions(), 2);
}

TEST_F(ListSearch, AMissAsksAgainUntilNo)
{
    const QStringList list = {QStringLiteral("a.ru"), QStringLiteral("b.ru"),
                              QStringLiteral("c.ru")};
    // From 2 the end comes without a hit: two Yes answers search everything twice more.
    fake->answeryes(2);
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("zzz"), list, true, 2, *fake).done);
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(hv::list_search_position, 0);

    // From 0 a miss asks nothing.
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("zzz"), list, true, 0, *fake).done);
    EXPECT_EQ(questions(), 3);

    // A wrap-around hit: "a.ru" lies before the start.
    fake->answeryes();
    EXPECT_TRUE(hv::findnextlistitem(QStringLiteral("A.RU"), list, false, 1, *fake).done);
    EXPECT_EQ(hv::list_search_position, 1);
    EXPECT_EQ(questions(), 4);
}

TEST_F(ListSearch, AnEmptyListAsksAtOnce)
{
    const QStringList list;
    fake->answeryes();
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("a"), list, true, 0, *fake).done);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(hv::list_search_position, 0);
}

TEST(LanguageCode, IsRussian)
{
    EXPECT_EQ(hv::getlanguagecode(), QStringLiteral("RU"));
}

} // namespace
