// The boundary editor's code search without the window: case-blind hits given as code view
// selections across CR LF line ends, find next with its wrap, and the reduction of a clicked
// link to what the page's code holds.

#include "setup/code_search.h"

#include <QList>

#include <gtest/gtest.h>

namespace hv::test {

using setup::clickedvalueincode;
using setup::CodeSearch;
using setup::CodeViewSelection;

namespace {

// The code view's text of a code text: every CR LF is one position.
QString viewof(const QString& code)
{
    QString view = code;
    view.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return view;
}

QString selected(const QString& code, const std::optional<CodeViewSelection>& hit)
{
    return hit ? viewof(code).mid(hit->start, hit->length) : QStringLiteral("<none>");
}

} // namespace

TEST(CodeSearch, CaseOfRussianAndLatinLettersIsIgnoredAndOtherLettersCompareAsTheyAre)
{
    const QString code = QStringLiteral("<p>\r\nЗдесь: привет, Ёлка и HELLO\r\nстрасse Äpfel\r\n");
    struct Case {
        const char16_t* text;
        const char16_t* found; // nullptr: not found
    };
    const Case cases[] = {
        {u"ПРИВЕТ", u"привет"}, {u"ёЛКА", u"Ёлка"},
        {u"hello", u"HELLO"},   {u"здесь: П", u"Здесь: п"},
        {u"äpfel", nullptr},    {u"СТРАССЕ", nullptr},
        {u"", nullptr},         {u"</P>", nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        CodeSearch search;
        search.setcode(code);
        const auto hit = search.searchfromstart(text);
        if (c.found)
            EXPECT_EQ(selected(code, hit), QString::fromUtf16(c.found));
        else
            EXPECT_FALSE(hit.has_value());
    }
}

TEST(CodeSearch, HitsAreCodeViewPositionsAcrossCrLfLines)
{
    // Line breaks are two characters in the code text and one in the view.
    const QString code = QStringLiteral("ab\r\n\r\nxПривет\r\nпривет x\r\nb\r\nпри");
    CodeSearch search;
    search.setcode(code);
    auto hit = search.searchfromstart(QStringLiteral("привет"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, (CodeViewSelection{5, 6}));
    EXPECT_EQ(search.code_search_pos, 8);
    EXPECT_EQ(search.code_search_breaks, 2);
    hit = search.findnext(QStringLiteral("привет"));
    EXPECT_EQ(*hit, (CodeViewSelection{12, 6}));
    EXPECT_EQ(search.code_search_breaks, 3);
    // A text across a line break selects the break as one position.
    hit = search.searchfromstart(QStringLiteral("x\r\nB\r\nП"));
    EXPECT_EQ(selected(code, hit), QStringLiteral("x\nb\nп"));
}

TEST(CodeSearch, FindNextWrapsToTheFirstAndAMissingTextChangesNothing)
{
    const QString code = QStringLiteral("aXa\r\nxa\r\nX");
    CodeSearch search;
    search.setcode(code);
    const QString x = QStringLiteral("x");
    const int first = search.searchfromstart(x)->start;
    const int second = search.findnext(x)->start;
    const int third = search.findnext(x)->start;
    EXPECT_EQ(QList<int>({first, second, third}), QList<int>({1, 4, 7}));
    // After the last hit the first again, and on from there.
    EXPECT_EQ(search.findnext(x)->start, first);
    EXPECT_EQ(search.findnext(x)->start, second);

    const int pos = search.code_search_pos;
    EXPECT_FALSE(search.findnext(QStringLiteral("нет")).has_value());
    EXPECT_EQ(search.code_search_pos, pos);
    // A search from the start forgets the last hit even when it finds nothing.
    EXPECT_FALSE(search.searchfromstart(QStringLiteral("нет")).has_value());
    EXPECT_EQ(search.code_search_pos, 0);
    EXPECT_EQ(search.findnext(x)->start, first);
}

TEST(CodeSearch, FindNextInANewCodeSelectsWhereTheTextLiesThere)
{
    CodeSearch search;
    search.setcode(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\nend end"));
    ASSERT_EQ(search.searchfromstart(QStringLiteral("end"))->start, 10);
    // Another page: find next goes on from the old position and selects by this page's line
    // breaks, not by the count the old page left.
    const QString other = QString(18, u'a') + QStringLiteral("\r\nend");
    search.setcode(other);
    auto hit = search.findnext(QStringLiteral("end"));
    EXPECT_EQ(selected(other, hit), QStringLiteral("end"));
    // And a page whose only hit lies before the old position: the wrap finds it.
    const QString shorter = QStringLiteral("x\r\nend\r\n");
    search.setcode(shorter);
    hit = search.findnext(QStringLiteral("end"));
    EXPECT_EQ(selected(shorter, hit), QStringLiteral("end"));
}

TEST(ClickToCode, AValueLosesItsLeadingPartsUntilTheCodeHoldsTheRest)
{
    CodeSearch search;
    search.setcode(
        QStringLiteral("<a href=\"/news/a.html\">Новости</a> <a href=\"/Docs/\">d</a>\r\n"
                       "<a href=\"http://site.ru/full.html\">f</a> a/b"));
    struct Case {
        const char16_t* clicked;
        const char16_t* value;
    };
    const Case cases[] = {
        // Written root-relative, clicked absolute: scheme, host and slash go part by part.
        {u"http://127.0.0.1:8080/news/a.html", u"news/a.html"},
        // One trailing slash goes; letter case is ignored in the test.
        {u"http://127.0.0.1:8080/docs/", u"docs"},
        {u"http://site.ru/full.html", u"http://site.ru/full.html"},
        // Text without a link that the code holds stays whole.
        {u"Новости", u"Новости"},
        // Nothing found: the last part is kept.
        {u"http://other.ru/x/missing.html", u"missing.html"},
        {u"a\\", u"a"},
        // Nothing would be left: the value stays as it came.
        {u"/", u"/"},
        {u"\\", u"\\"},
        {u"missing/", u"missing"},
        {u"//", u"/"},
    };
    for (const Case& c : cases) {
        const QString clicked = QString::fromUtf16(c.clicked);
        SCOPED_TRACE(clicked.toStdString());
        EXPECT_EQ(clickedvalueincode(clicked, search), QString::fromUtf16(c.value));
    }
}

} // namespace hv::test
