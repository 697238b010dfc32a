/*
 * Checks the repair of Russian text whose KOI8-R or ISO-8859-5 bytes were decoded as Windows-1251.
 * The tests make such misread text by passing the foreign bytes through decode1251, then expect
 * koitowin or isotowin to give the proper letters back. Single letters, short phrases and whole
 * documents are covered, along with characters that must pass through unchanged.
 */
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "text/core/codepage_repair.h"

#include <QFile>

using namespace hv;

namespace {

using hv::test::u;

// The 66 Russian letters, capitals then small letters, Ё and ё after Е and е.
const QString kLetters = u(u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");

// Their bytes in the published KOI8-R table, in the same order.
const unsigned char kKoi8r[66] = {
    0xE1, 0xE2, 0xF7, 0xE7, 0xE4, 0xE5, 0xB3, 0xF6, 0xFA, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0xEE, 0xEF, 0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xE6, 0xE8, 0xE3, 0xFE, 0xFB, 0xFD, 0xFF,
    0xF9, 0xF8, 0xFC, 0xE0, 0xF1, 0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xA3, 0xD6, 0xDA,
    0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8,
    0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1,
};

// Their bytes in the published ISO-8859-5 table.
QByteArray iso88595bytes()
{
    QByteArray b;
    // Each case is one unbroken run of 32 bytes without Ё, which lies apart. At i = 5 the byte
    // 0xB5 (Е) is followed by 0xA1 (Ё), matching the order of kLetters; the two runs give 2 * 33 =
    // 66 bytes.
    for (int i = 0; i < 32; ++i) {
        b += char(0xB0 + i);
        if (i == 5) b += char(0xA1);
    }
    for (int i = 0; i < 32; ++i) {
        b += char(0xD0 + i);
        if (i == 5) b += char(0xF1);
    }
    return b;
}

QByteArray readbytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CodePageRepair, EveryRussianLetterComesBack)
{
    // The table has no closing zero, so its length is given explicitly.
    const QByteArray koi(reinterpret_cast<const char*>(kKoi8r), 66);
    const QByteArray iso = iso88595bytes();
    ASSERT_EQ(kLetters.size(), 66);
    ASSERT_EQ(iso.size(), 66);
    EXPECT_EQ(koitowin(decode1251(koi)), kLetters);
    EXPECT_EQ(isotowin(decode1251(iso)), kLetters);
    // Letter by letter as well, so that a failure names the byte and no result depends on
    // neighbouring letters.
    for (int i = 0; i < 66; ++i) {
        EXPECT_EQ(koitowin(QString(char1251(kKoi8r[i]))), QString(kLetters[i]))
            << "KOI8-R byte " << int(kKoi8r[i]);
        EXPECT_EQ(isotowin(QString(char1251(uchar(iso[i])))), QString(kLetters[i]))
            << "ISO byte " << int(uchar(iso[i]));
    }
}

// The first case traced: П is 0xF0 in KOI8-R, and 0xF0 read as Windows-1251 is р, so koitowin must
// turn р into П. The case "Привет" shows that the repair does not detect correct text: П is 0xCF
// in Windows-1251, which is о in KOI8-R, so good text comes out garbled. Callers have to know that
// the text was misread.
TEST(CodePageRepair, Examples)
{
    struct Case {
        QString got;
        const char16_t* expected;
    } cases[] = {
        {koitowin(u(u"рТЙЧЕФ, НЙТ!")), u"Привет, мир!"},
        {koitowin(u(u"іЦЙЛ")), u"Ёжик"},
        {koitowin(u(u"ЈМЛБ")), u"ёлка"},
        {koitowin(u(u"abc 123 <p>")), u"abc 123 <p>"},
        {koitowin(u(u"\r\n\r\n")), u"\r\n\r\n"},
        {koitowin(u(u"Ђ")), u"Ђ"},
        {koitowin(u(u"Привет")), u"оПХБЕР"},
        {koitowin(u(u"")), u""},
        {isotowin(u(u"°±І")), u"АБВ"},
        {isotowin(u(u"Ўё")), u"ЁИ"},
        {isotowin(u(u"спп")), u"ёяя"},
        {isotowin(u(u"<b>Lat 42</b>")), u"<b>Lat 42</b>"},
        {isotowin(u(u"")), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, u(c.expected));
}

// Real feeds and pages published in each encoding: the repaired text equals the Windows-1251
// copy once the charset names the documents carry are masked.
TEST(CodePageRepair, RealDocuments)
{
    struct Case {
        const char* file;
        const char* windows;
        QString (*repair)(const QString&);
        const char* label;
    } cases[] = {
        {"koi8-r/_ude_1.txt", "windows-1251/_ude_1.txt", koitowin, nullptr},
        {"koi8-r/_chromium_KOI8-R_with_no_encoding_specified.html",
         "windows-1251/_chromium_windows-1251_with_no_encoding_specified.html", koitowin, "KOI8-R"},
        {"iso-8859-5/_chromium_ISO-8859-5_with_no_encoding_specified.html",
         "windows-1251/_chromium_windows-1251_with_no_encoding_specified.html", isotowin,
         "ISO-8859-5"},
        {"iso-8859-5/newsru.com.xml", "windows-1251/newsru.com.xml", isotowin, "ISO-8859-5"},
        {"iso-8859-5/money.rin.ru.xml", "windows-1251/money.rin.ru.xml", isotowin, "ISO-8859-5"},
    };
    for (const Case& c : cases) {
        const QString path =
            hv::test::testdata(QStringLiteral("cyrillic/") + QLatin1String(c.file));
        HV_REQUIRE_TESTDATA(path);
        const QString misread = decode1251(readbytes(path));
        // readbytes gives empty bytes for a file it cannot open; this stops the test there.
        ASSERT_FALSE(misread.isEmpty()) << c.file;
        QString repaired = c.repair(misread);
        // The repair swaps characters one for one. The length is compared before the charset name
        // is replaced, since "KOI8-R" and "windows-1251" differ in length.
        EXPECT_EQ(repaired.size(), misread.size());
        if (c.label) repaired.replace(QLatin1String(c.label), QLatin1String("windows-1251"));
        const QString expected = decode1251(
            readbytes(hv::test::testdata(QStringLiteral("cyrillic/") + QLatin1String(c.windows))));
        EXPECT_EQ(repaired, expected) << c.file;
    }
}
