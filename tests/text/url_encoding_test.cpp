/*
 * Pins the exact text that address encoding produces, from whole addresses down to single host
 * labels and raw Punycode. For hosts in the "рф" zone encodeurl must give xn-- labels and
 * percent-encode the rest, while Russian letters in other hosts are percent-encoded. The label and
 * host helpers and the encoder are then checked alone, the encoder against a table read from test
 * data. percentencodecyrillic has a table of its own because its rules for spaces and punctuation
 * differ from those of encodeurl.
 */
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/url/url_encoding.h"

#include <QFile>

using namespace hv;

using hv::test::u;

TEST(EncodeUrl, RussianHostsPathsAndSpaces)
{
    // An upper-case scheme or a port after the zone turns the host conversion off, so those rows
    // expect percent-encoded letters. A bare "сайт.рф" gains a closing slash. Existing "%D0%90"
    // and "%20" must not be encoded twice.
    struct Case {
        QString in, out;
    } cases[] = {
        {u(u"http://сайт.рф/каталог/стр 1.html"),
         u(u"http://xn--80aswg.xn--p1ai/%D0%BA%D0%B0%D1%82%D0%B0%D0%BB%D0%BE%D0%B3/"
           u"%D1%81%D1%82%D1%80%201.html")},
        {u(u"сайт.рф"), u(u"xn--80aswg.xn--p1ai/")},
        {u(u"http://www.сайт.РФ"), u(u"http://www.xn--80aswg.xn--p1ai/")},
        {u(u"https://мой.сайт.рф/"), u(u"https://xn--i1afg.xn--80aswg.xn--p1ai/")},
        {u(u"http://abcд.рф/"), u(u"http://xn--abc-pdd.xn--p1ai/")},
        {u(u"http://пример.рф/x"), u(u"http://xn--e1afmkfd.xn--p1ai/x")},
        {u(u"http://host..б.рф/"), u(u"http://host..xn--90a.xn--p1ai/")},
        // The ".рф" zone written with "\" comes back with "/"; other addresses keep theirs.
        {u(u"http://сайт.рф\\a\\b"), u(u"http://xn--80aswg.xn--p1ai/a/b")},
        {u(u"http://site.com\\a"), u(u"http://site.com\\a")},
        // Other zones are not converted: their Russian letters are percent-encoded instead.
        {u(u"http://сайт.рус/"), u(u"http://%D1%81%D0%B0%D0%B9%D1%82.%D1%80%D1%83%D1%81/")},
        {u(u"HTTP://я.рф/"), u(u"HTTP://%D1%8F.%D1%80%D1%84/")},
        {u(u"http://я.рф:8080/"), u(u"http://%D1%8F.%D1%80%D1%84:8080/")},
        {u(u"http://.рф/"), u(u"http://.%D1%80%D1%84/")},
        // Ё and ё keep their own UTF-8 forms.
        {u(u"Ёлка ёж"), u(u"%D0%81%D0%BB%D0%BA%D0%B0%20%D1%91%D0%B6")},
        {u(u"http://a.ru/%D0%90?q=1&x=%20"), u(u"http://a.ru/%D0%90?q=1&x=%20")},
        {u(u"http://a.ru/Їx\tz"), u(u"http://a.ru/Їx\tz")},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeurl(c.in), c.out) << ::testing::PrintToString(c.in);
    // The empty label before the zone leaves the address unconverted, which is why encodeurl
    // percent-encodes the same host above.
    EXPECT_EQ(makehostascii(u(u"http://.рф/")), u(u"http://.рф/"));
    // Only the host is this function's concern: a Russian path passes through it untouched.
    EXPECT_EQ(makehostascii(u(u"http://site.com/путь")), u(u"http://site.com/путь"));
}

TEST(EncodeIdnLabel, AsciiStaysOthersGetAcePrefix)
{
    EXPECT_EQ(encodeidnlabel(u(u"сайт"), false), u(u"xn--80aswg"));
    // The flag asks for a dot after the label, and even an empty label gets one.
    EXPECT_EQ(encodeidnlabel(u(u"мой"), true), u(u"xn--i1afg."));
    EXPECT_EQ(encodeidnlabel(u(u"abc"), true), u(u"abc."));
    EXPECT_EQ(encodeidnlabel(u(u""), true), u(u"."));
    EXPECT_EQ(encodeidnhost(u(u"")), u(u""));
    // No case folding: capitals are other code points.
    EXPECT_NE(encodeidnlabel(u(u"Сайт"), false), encodeidnlabel(u(u"сайт"), false));
}

TEST(Punycode, Rfc3492SampleStrings)
{
    const QString path = test::testdata(QStringLiteral("punycode.tsv"));
    HV_REQUIRE_TESTDATA(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = splitlines(QString::fromUtf8(f.readAll()));
    int checked = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cols = lines[i].split(u'\t');
        // Column 0 is the input, column 1 the expected Punycode and column 2 the text shown on
        // failure.
        ASSERT_GE(cols.size(), 3);
        // The samples use code points beyond U+FFFF nowhere; one UTF-16 unit is one code point.
        qsizetype length = 0;
        // With a null buffer the encoder only measures and leaves the needed size in length, which
        // then serves as the capacity of the second call.
        ASSERT_EQ(punycodeencode(cols[0], length, nullptr), punycode_success)
            << cols[2].toStdString();
        QByteArray out(length, '\0');
        ASSERT_EQ(punycodeencode(cols[0], length, out.data()), punycode_success);
        // The RFC prints row I with case annotation; we write no case flags.
        EXPECT_EQ(QString::fromLatin1(out).toLower(), cols[1].toLower()) << cols[2].toStdString();
        ++checked;
    }
    // Without the count, a table cut short would pass unnoticed.
    EXPECT_EQ(checked, 19);

    // The Russian sample as a ".рф" host label.
    const QString russian = lines.filter(QStringLiteral("\tI")).value(0).split(u'\t').value(0);
    // value(0) gives an empty string when no row matches, so a missing sample stops here.
    ASSERT_FALSE(russian.isEmpty());
    EXPECT_EQ(encodeurl(QStringLiteral("http://") + russian + u(u".рф/")),
              QStringLiteral("http://xn--b1abfaaepdrnnbgefbadotcwatmq2g4l.xn--p1ai/"));
}

TEST(Punycode, SmallBufferIsReportedNotOverrun)
{
    qsizetype length = 0;
    ASSERT_EQ(punycodeencode(u(u"сайт"), length, nullptr), punycode_success);
    // The six characters are "80aswg", the label without its "xn--".
    EXPECT_EQ(length, 6);
    // The buffer is larger than the capacity passed below, so a write past 3 lands in bytes 3 to 7
    // and replaces a 'Z' instead of harming other memory.
    QByteArray buffer(8, 'Z');
    qsizetype capacity = 3;
    EXPECT_EQ(punycodeencode(u(u"сайт"), capacity, buffer.data()), punycode_big_output);
    EXPECT_EQ(buffer.mid(3), QByteArray("ZZZZZ"));
}

TEST(PercentEncodeCyrillic, QueryStringForm)
{
    // A space becomes "+" here, so a real "+" has to become "%2B" to stay distinct. "%" is the one
    // ASCII punctuation sign in these rows that passes through.
    struct Case {
        QString in, out;
    } cases[] = {
        {u(u"a+b c"), u(u"a%2Bb+c")},
        {u(u"ёж"), u(u"%D1%91%D0%B6")},
        {u(u"Ё"), u(u"%D0%81")},
        {u(u"50%"), u(u"50%")},
        {u(u"-._~/"), u(u"%2D%2E%5F%7E%2F")},
        {u(u"!\"#$&'()*,:;<=>?@[\\]^`{|}"),
         u(u"%21%22%23%24%26%27%28%29%2A%2C%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D")},
        {u(u"Az09Ї"), u(u"Az09Ї")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentencodecyrillic(c.in), c.out) << ::testing::PrintToString(c.in);
}
