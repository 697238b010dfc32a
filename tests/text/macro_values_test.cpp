/*
 * Checks the macros that compute a value from the enclosed text: a numeric filter, prices, numeric
 * ids, picture names and a list of outbound links. Most tests walk a table of inputs and exact
 * expected strings. The price table is repeated under several locales, set and restored by a scope
 * object, since number formatting could otherwise follow the machine's settings. The id
 * computation is also compared with a slow, literal version of its shortening over random digit
 * strings.
 */
#include "support/test_support.h"
#include "text/macros/macro_values.h"

#include <QLocale>

#include <clocale>
#include <random>
#include <string>

namespace {

using hv::test::q;

// Numbers are read out of the surrounding text, so "Цена: 1 200 руб." counts as 1200. An equality
// that holds passes the document even if another condition fails. One that does not hold decides
// nothing: 5=6 alone passes, but 3=4 cannot save a document already failed by 5>10. The 21-digit
// pair differs only in its last digits, more than a double or a 64-bit integer can tell apart.
TEST(ValueMacros, DigifilterComparesTheNumbersOfItsConditions)
{
    const struct {
        const char* text;
        bool passed;
    } cases[] = {
        {"[DIGIFILTER]15>10[/DIGIFILTER]", true},
        {"[DIGIFILTER]5>10[/DIGIFILTER]", false},
        {"[DIGIFILTER]10>10[/DIGIFILTER]", false},
        {"[DIGIFILTER]Цена: 1 200 руб.>1000[/DIGIFILTER]", true},
        {"[DIGIFILTER]12,50<12,6[/DIGIFILTER]", true},
        {"[DIGIFILTER]12,6<12,50[/DIGIFILTER]", false},
        {"[DIGIFILTER]1.5.3>1.4[/DIGIFILTER]", true}, // later points are skipped: 1.53
        {"[DIGIFILTER]0>=0[/DIGIFILTER]", false},     // one operator; the rest is the right number
        {"[DIGIFILTER]123456789012345678901>123456789012345678900[/DIGIFILTER]", true},
        {"[DIGIFILTER]007.50=7.5[/DIGIFILTER][DIGIFILTER]1>2[/DIGIFILTER]", true}, // equal wins
        {"[DIGIFILTER]5=6[/DIGIFILTER]", true},
        {"[DIGIFILTER]5>10[/DIGIFILTER][DIGIFILTER]3=4[/DIGIFILTER]", false},
        {"[DIGIFILTER]15 10[/DIGIFILTER][DIGIFILTER]abc>10[/DIGIFILTER]", true}, // decide nothing
        {"[DIGIFILTER]5>abc[/DIGIFILTER]", true},
        {"[DIGIFILTER]5>10", true},
        {"", true},
    };
    for (const auto& c : cases) {
        hv::DocumentValues values;
        // Starts with the opposite of the expected flag, so a row passes only if the macro writes
        // the flag itself, even for an empty text or one without a complete use.
        values.digifilter_passed = !c.passed;
        const QString rest = hv::expanddigifiltermacro(q("a") + q(c.text) + q("b"), values);
        // Rows that end in a bracket hold only complete uses, which vanish and leave ab. The row
        // without a closing tag must come back whole, and the empty row also gives ab.
        EXPECT_EQ(rest, QString::fromUtf8(c.text).endsWith(u']') || !*c.text
                            ? q("ab")
                            : q("a") + q(c.text) + q("b"))
            << c.text;
        EXPECT_EQ(values.digifilter_passed, c.passed) << c.text;
    }
    hv::DocumentValues values;
    EXPECT_EQ(hv::expanddigifiltermacro(
                  q("a[DIGIFILTER]1<2[/DIGIFILTER]b[DIGIFILTER]3<4[/DIGIFILTER]c"), values),
              q("abc"));
}

// Sets the process locale (when the system has it) and Qt's default locale for one test and
// puts the old ones back.
class LocaleScope {
public:
    // Both old settings are saved in the initializer list, before the body changes anything.
    explicit LocaleScope(const char* name)
        : saved_(std::setlocale(LC_ALL, nullptr)), qtsaved_(QLocale())
    {
        // When the system lacks the locale, setlocale returns null and changes nothing, so the
        // round then runs with the C library's previous locale. Qt's default is still switched
        // below.
        std::setlocale(LC_ALL, name);
        // Qt gets the name without its encoding: de_DE.UTF-8 becomes de_DE, and a name without a
        // point is passed whole.
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    // Runs at the end of each round of the locale loop, so one locale does not leak into the next
    // or into later tests.
    ~LocaleScope()
    {
        std::setlocale(LC_ALL, saved_.c_str());
        QLocale::setDefault(qtsaved_);
    }

private:
    // A copy of the characters, because the buffer setlocale returns may be overwritten by the
    // next call.
    std::string saved_;
    QLocale qtsaved_;
};

// The factor is applied first, then the result is rounded to cents and trailing zeros are dropped:
// 12.03 * 0.87 = 10.4661 gives 10,47, and 1999.999 * 3 = 5999.997 gives 6000. Point and comma are
// both read as the decimal sign, but a comma is always written.
TEST(ValueMacros, PricesAreWrittenTheSameUnderEveryLocale)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<TOPRICE*0,87>текст 12.03 текст</TOPRICE>", "10,47"},
        {"<TOPRICE*0.87>12,03</TOPRICE>", "10,47"},
        {"<TOPRICE>1 200 руб.</TOPRICE>", "1200"},
        {"<TOPRICE>нет цены</TOPRICE>", ""},
        {"<TOPRICE*2>1,5</TOPRICE>", "3"},
        {"<TOPRICE* x >10</TOPRICE>", "10"},     // an unreadable factor is 1
        {"<TOPRICE*0,5>0,25</TOPRICE>", "0,12"}, // a half goes to the even cent
        {"<TOPRICE*0,5>0,75</TOPRICE>", "0,38"},
        {"<TOPRICE*3>1999,999</TOPRICE>", "6000"},
        {"<TOPRICE>1.2.3</TOPRICE>", "1,2,3"}, // unreadable: the kept characters
        {"<TOPRICE>,.5.,</TOPRICE>", "5"},
        {"<TOPRICE>123456789012</TOPRICE>", "123456789012"},
        {"a<TOPRICE*10>1</TOPRICE>b<TOPRICE>2", "a10b<TOPRICE>2"},
        // The shortest form with up to 15 significant digits, never an exponent.
        {"<TOPRICE>1000000000000000</TOPRICE>", "1000000000000000"},
        {"<TOPRICE>999999999999999</TOPRICE>", "999999999999999"},
        {"<TOPRICE*1000>1000000000000</TOPRICE>", "1000000000000000"},
        {"<TOPRICE>1234567890123456789</TOPRICE>", "1234567890123460000"},
        {"<TOPRICE>99999999999999999</TOPRICE>", "100000000000000000"},
        {"<TOPRICE>12345678901234,56</TOPRICE>", "12345678901234,6"},
        {"<TOPRICE>1234567890123,45</TOPRICE>", "1234567890123,45"},
        {"<TOPRICE*0,01>1</TOPRICE>", "0,01"},
        {"<TOPRICE*0,001>1</TOPRICE>", "0"},
        {"<TOPRICE*0,001>10</TOPRICE>", "0,01"},
        {"<TOPRICE*-2>3,5</TOPRICE>", "-7"},
        {"<TOPRICE>0</TOPRICE>", "0"},
        {"<TOPRICE>100</TOPRICE>", "100"},
    };
    // The German and Russian locales write a decimal comma and the others a point, so output or
    // parsing that followed the locale would differ between rounds.
    for (const char* locale : {"C", "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"}) {
        const LocaleScope scope(locale);
        for (const auto& c : cases)
            EXPECT_EQ(hv::expandtopricemacro(q(c.text)), q(c.expected)) << locale << " " << c.text;
    }
}

// The shortening of the digit string as written: one deletion at a time.
qint64 texttodigitsliterally(const QString& digits)
{
    // The sum is taken over all digits before any is deleted, so digits lost in the shortening
    // still count.
    qint64 sum = 0;
    for (QChar d : digits) sum += d.unicode() - u'0';
    QString s = digits;
    // A position counted from one, hence the p - 1 below. The first deletion takes the second
    // digit.
    int p = 2;
    while (s.size() >= 10) {
        // After a deletion the next digit slides into the gap and the step of p passes it, so
        // every other digit goes. 414243444546 becomes 44243444546, 4443444546 and then 444444546,
        // where nine digits end the loop.
        s.remove(p - 1, 1);
        ++p;
        // Later rounds begin with the first digit, not the second as the opening round does.
        if (p >= s.size()) p = 1;
    }
    // At most nine digits are left, so the sum fits easily. For 414243444546 it is 444444546 + 45
    // = 444444591, the value the table expects for abcdef. An empty string converts to 0.
    return s.toLongLong() + sum;
}

// Characters that give no digits are dropped, and digits stand for themselves: a1 b2 reads as
// 411422, whose digit sum 14 makes 411436. In the million-letter case nine threes remain and two
// million threes add 6000000, hence 339333333.
TEST(ValueMacros, TextToDigits)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abc", "414261"},    {"abcdef", "444444591"},
        {"!!!", "0"},         {"", "0"},
        {"ABC", "414261"},    {"абв", "129"},
        {"ыьэъ", "28293059"}, // ы 28, ь 29, э 30, ъ 31
        {"z", "91"},          {"q", "68"},
        {"a1 b2", "411436"},
    };
    for (const auto& c : cases) EXPECT_EQ(hv::texttodigits(q(c.text)), q(c.expected)) << c.text;
    EXPECT_EQ(hv::expandstrtointidmacro(q("id-<STRTOINTID>abc</STRTOINTID>")), q("id-414261"));

    // A long text: the digit sum passes 32 bits' worth of care and the shortening stays fast.
    EXPECT_EQ(hv::texttodigits(QString(1000000, QChar(u'я'))), q("339333333"));

    // The fixed seed and the direct use of the generator's output give the same strings on every
    // run and platform.
    std::mt19937 gen(3);
    // The lengths 0 to 299 cover the empty string, strings too short to be shortened, and those
    // that take several rounds of deletions.
    for (int n = 0; n < 300; ++n) {
        QString digits;
        for (int i = 0; i < n; ++i) digits += QChar(u'0' + int(gen() % 10));
        EXPECT_EQ(hv::texttodigits(digits), QString::number(texttodigitsliterally(digits)))
            << digits.toStdString();
    }
}

// The suffixes go in front of the last point, so a.b.png gives a.b_thm.png. The argument is
// written between the three names and may be empty. A name without a point gives nothing at all.
TEST(ValueMacros, WebasystPictureNames)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[WEBASYSTIMG(;)]a.b.png[/WEBASYSTIMG]", "a.b.png;a.b_thm.png;a.b_enl.png"},
        {"[WEBASYSTIMG(,)]image.jpg[/WEBASYSTIMG]|[WEBASYSTIMG()]x.gif[/WEBASYSTIMG]",
         "image.jpg,image_thm.jpg,image_enl.jpg|x.gifx_thm.gifx_enl.gif"},
        {"[WEBASYSTIMG(,)]image[/WEBASYSTIMG]", ""},
        {"[WEBASYSTIMG(,)]image.jpg", "[WEBASYSTIMG(,)]image.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hv::expandwebasystimgmacro(q(c.text)), q(c.expected)) << c.text;
}

// Of the links on the page only two are listed. The site's own host is recognised without its www,
// and relative, nofollow and commented links are left out. A repeated address appears once, and
// &amp; is decoded to &.
TEST(ValueMacros, OutboundLinksOfThePage)
{
    const QString page = q("<html><body>"
                           "<a href=\"http://other.com/x?a=1&amp;b=2\">other</a>\n"
                           "<A HREF='http://site.ru/own'>own host</A>\n"
                           "<a href=\"/relative\">relative</a>\n"
                           "<link><a href=http://cdn.net/style.css>style</a>\n"
                           "<a rel=\"nofollow\" href=\"http://nofollow.com/\">nf</a>\n"
                           "<!-- <a href=\"http://commented.com/\">c</a> -->\n"
                           "<a href=\"http://other.com/x?a=1&amp;b=2\">again</a>\n"
                           "<a class=x href=\"http://second.org/p;q\">second</a>\n"
                           "<a href=\"ht\">short</a>"
                           "</body></html>");
    // The semicolon separates the two columns of a listed line, so it is taken out of the page
    // address and of the link: page;1.html becomes page1.html and p;q becomes pq.
    const QString address = q("http://www.site.ru/page;1.html");
    EXPECT_EQ(hv::expandexturlsmacro(page, q("Links:\r\n[EXTURLS]\r\n[EXTURLS]"), address),
              q("Links:\r\n"
                "http://www.site.ru/page1.html;http://other.com/x?a=1&b=2\r\n"
                "http://www.site.ru/page1.html;http://second.org/pq\r\n"
                "http://www.site.ru/page1.html;http://other.com/x?a=1&b=2\r\n"
                "http://www.site.ru/page1.html;http://second.org/pq"));
    // With no outbound link the tag is replaced by nothing, and the outer brackets remain.
    EXPECT_EQ(hv::expandexturlsmacro(q("<a href=\"/x\">x</a>"), q("[[EXTURLS]]"), address),
              q("[]"));
    EXPECT_EQ(hv::expandexturlsmacro(page, q("no macro"), address), q("no macro"));
}

// The code is walked position by position: a "-->" that begins inside the "<!--" (two
// characters after its start) ends the comment at once.
TEST(ValueMacros, OutboundLinksAndTheCommentsAroundThem)
{
    // The same link is put after, or inside, each form of comment, so an empty result means that
    // the comment was still open when the link was reached. The row with third.com has a second
    // comment that never closes, which hides that link only.
    const QString link = q("<a href=\"http://other.com/\">o</a>");
    const QString listed = q("http://site.ru/;http://other.com/");
    const struct {
        QString code;
        QString expected;
    } cases[] = {
        {q("<!-->") + link, listed},
        {q("<!--->") + link, listed},
        {q("<!---->") + link, listed},
        {q("<!-- x -->") + link, listed},
        {q("<!--") + link + q("-->"), q("")},
        {q("<!-- ->") + link, q("")},
        {q("<!--") + link, q("")},
        {q("<!-->") + link + q("<!--") + q("<a href=\"http://third.com/\">t</a>"), listed},
        {q("<!- -->") + link, listed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hv::expandexturlsmacro(c.code, q("[EXTURLS]"), q("http://site.ru/")), c.expected)
            << c.code.toStdString();
}

} // namespace
