#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/codec1251.h"
#include "text/files/text_files.h"
#include "text/scan_levels.h"

#include <QFile>

#include <random>

using namespace hv;

TEST(Codec1251, EveryByteRoundTrips)
{
    test::foreachscanlevel([&] {
        QByteArray all;
        for (int b = 0; b < 256; ++b) all.append(char(b));
        const QString text = decode1251(all);
        ASSERT_EQ(text.size(), 256);
        EXPECT_EQ(encode1251(text), all);
        EXPECT_EQ(text[0x98].unicode(), 0x0098);
        EXPECT_EQ(text[0xA8].unicode(), 0x0401); // Ё
        EXPECT_EQ(text[0xB8].unicode(), 0x0451); // ё
        EXPECT_EQ(text[0xB9].unicode(), 0x2116); // №
        EXPECT_EQ(text[0x88].unicode(), 0x20AC); // €
        // No two bytes share a character.
        EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256);
    });
}

// Texts long enough for the sixteen-at-a-time pass, mixing ASCII, letters and the other bytes in
// every arrangement a block can have, decode byte for byte.
TEST(Codec1251, MixedTextsDecodeByteForByte)
{
    std::mt19937 rng(5);
    const unsigned char kinds[][2] = {{0x00, 0x7F}, {0xC0, 0xFF}, {0x80, 0xBF}};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        const int n = std::uniform_int_distribution<int>(0, 70)(rng);
        // Mostly one kind, so that whole blocks of it occur.
        const int usual = round % 3;
        for (int i = 0; i < n; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 9)(rng) == 0
                                 ? std::uniform_int_distribution<int>(0, 2)(rng)
                                 : usual;
            bytes.append(
                char(std::uniform_int_distribution<int>(kinds[kind][0], kinds[kind][1])(rng)));
        }
        const QString text = decode1251(bytes);
        ASSERT_EQ(text.size(), bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(text[i], char1251(static_cast<unsigned char>(bytes[i]))) << round << ' ' << i;
        ASSERT_EQ(encode1251(text), bytes);
    }
}

TEST(Codec1251, CyrillicRoundTripsAndOthersBecomeQuestionMarks)
{
    test::foreachscanlevel([&] {
        const QString russian =
            QString::fromUtf16(u"Съешь же ещё этих мягких французских булок, ёЁ «№»");
        EXPECT_EQ(decode1251(encode1251(russian)), russian);
        EXPECT_EQ(encode1251(QString::fromUtf16(u"a\u4E2Db\u00E9")), QByteArray("a?b?"));
    });
}

TEST(Codec1251, DecodesRealWindows1251Document)
{
    const QString ansi = test::testdata(QStringLiteral("cyrillic/windows-1251/_ude_1.txt"));
    const QString utf8 = test::testdata(QStringLiteral("cyrillic/utf-8/_ude_russian.txt"));
    HV_REQUIRE_TESTDATA(ansi);
    HV_REQUIRE_TESTDATA(utf8);
    QFile a(ansi), b(utf8);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray ansibytes = a.readAll();
    EXPECT_EQ(decode1251(ansibytes), QString::fromUtf8(b.readAll()));
    EXPECT_EQ(encode1251(decode1251(ansibytes)), ansibytes);
}

TEST(TextFiles, ByteOrderMarkSelectsTheDecoding)
{
    const QString text = QString::fromUtf16(u"Ёлка\r\nтест");
    test::TempDir dir;
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"le.txt", le},
        {"be.txt", be},
        {"ansi.txt", encode1251(text)},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(readtextfile(dir.write(QString::fromLatin1(c.name), c.bytes), &ok), text)
            << c.name;
        EXPECT_TRUE(ok);
    }
    // Without a mark, UTF-8 bytes are read as Windows-1251, as the program always has.
    EXPECT_EQ(readtextfile(dir.write(QStringLiteral("plain.txt"), text.toUtf8())),
              decode1251(text.toUtf8()));
    bool ok = true;
    EXPECT_EQ(readtextfile(dir.file(QStringLiteral("missing.txt")), &ok), QString());
    EXPECT_FALSE(ok);
}

// Every UTF-16 unit encodes as its own byte or "?", at every place of a text: alone, inside
// runs of plain ASCII and of Russian letters (which go eight at a time) and at their edges.
TEST(Codec1251, EveryUnitAtEveryPlace)
{
    test::foreachscanlevel([&] {
        QByteArray all;
        for (int b = 0; b < 256; ++b) all.append(char(b));
        const QString table = decode1251(all);
        const auto expected = [&](char16_t u) -> char {
            const qsizetype at = table.indexOf(QChar(u));
            return at < 0 ? '?' : char(at);
        };
        QString text;
        QByteArray bytes;
        for (char32_t u = 0; u < 0x10000; ++u) {
            text += QChar(char16_t(u));
            bytes += expected(char16_t(u));
            const int run = int(u % 19);
            text += QString(run, u'a');
            bytes += QByteArray(run, 'a');
        }
        EXPECT_EQ(encode1251(text), bytes);
        // The same inside runs of Russian letters, which also go eight at a time, mixed with ASCII.
        QString russian;
        QByteArray russianbytes;
        for (char32_t u = 0; u < 0x10000; ++u) {
            russian += QChar(char16_t(u));
            russianbytes += expected(char16_t(u));
            for (int k = 0; k < int(u % 13); ++k) {
                const char16_t filler = k % 5 == 4 ? u' ' : char16_t(0x0410 + (u + k) % 64);
                russian += QChar(filler);
                russianbytes += expected(filler);
            }
        }
        EXPECT_EQ(encode1251(russian), russianbytes);
        QByteArray appended("head");
        append1251(appended, QStringView(text).mid(3, 100));
        EXPECT_EQ(appended, "head" + bytes.mid(3, 100));
    });
}
