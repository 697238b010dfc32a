#include "support/fake_messages.h"
#include "support/test_support.h"
#include "text/tools/list_search.h"

#include <memory>

namespace {

// A list box that records what the search does to it.
class RecordingList : public hv::ListView {
public:
    explicit RecordingList(QStringList items) : items_(std::move(items)) {}
    QStringList items() const override { return items_; }
    void clearselection() override { selected.clear(); }
    void selectitem(int index) override { selected << index; }
    void settopitem(int index) override { top = index; }

    QList<int> selected{99};
    int top = -1;

private:
    QStringList items_;
};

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
        RecordingList list(items);
        hv::list_search_position = 7;
        const bool found =
            hv::findnextlistitem(QString::fromUtf16(c.text), list, c.partial, c.start, *fake);
        if (c.hit >= 0) {
            EXPECT_TRUE(found);
            EXPECT_EQ(hv::list_search_position, c.hit + 1);
            EXPECT_EQ(list.selected, QList<int>{c.hit});
            EXPECT_EQ(list.top, c.hit);
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(hv::list_search_position, 0);
            EXPECT_EQ(list.selected, QList<int>{99});
        }
    }
    EXPECT_EQ(questions(), 1); // only the miss from 1 asked; all misses here answered No
}

TEST_F(ListSearch, PastTheEndAsksWhetherToStartAgain)
{
    RecordingList list({QStringLiteral("a.ru"), QStringLiteral("b.ru"), QStringLiteral("A.RU/x")});
    // Start past the last item: the question comes first; No ends quietly as a success.
    hv::list_search_position = 3;
    EXPECT_TRUE(hv::findnextlistitem(QStringLiteral("a.ru"), list, true, 3, *fake));
    EXPECT_EQ(fake->texts(QStringLiteral("question")), QStringList{question});
    EXPECT_EQ(hv::list_search_position, 3);
    EXPECT_EQ(list.top, -1);
    // Yes searches from the top.
    fake->answeryes();
    EXPECT_TRUE(hv::findnextlistitem(QStringLiteral("a.ru"), list, true, 3, *fake));
    EXPECT_EQ(hv::list_search_position, 1);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(questions(), 2);
}

TEST_F(ListSearch, AMissAsksAgainUntilNo)
{
    RecordingList list({QStringLiteral("a.ru"), QStringLiteral("b.ru"), QStringLiteral("c.ru")});
    // From 2 the end comes without a hit: two Yes answers search everything twice more.
    fake->answeryes(2);
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("zzz"), list, true, 2, *fake));
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(hv::list_search_position, 0);

    // From 0 a miss asks nothing.
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("zzz"), list, true, 0, *fake));
    EXPECT_EQ(questions(), 3);

    // A wrap-around hit: "a.ru" lies before the start.
    fake->answeryes();
    EXPECT_TRUE(hv::findnextlistitem(QStringLiteral("A.RU"), list, false, 1, *fake));
    EXPECT_EQ(hv::list_search_position, 1);
    EXPECT_EQ(questions(), 4);
}

TEST_F(ListSearch, AnEmptyListAsksAtOnce)
{
    RecordingList list({});
    fake->answeryes();
    EXPECT_FALSE(hv::findnextlistitem(QStringLiteral("a"), list, true, 0, *fake));
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(hv::list_search_position, 0);
}

TEST(LanguageCode, IsRussian)
{
    EXPECT_EQ(hv::getlanguagecode(), QStringLiteral("RU"));
}

} // namespace
