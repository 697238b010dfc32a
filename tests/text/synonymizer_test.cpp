#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/tools/synonymizer.h"

#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <map>
#include <thread>
#include <vector>

namespace {

using hv::test::TempDir;

hv::SynonymBase basefrom(const QString& text)
{
    hv::SynonymBase base;
    base.loadtext(text);
    return base;
}

// In key order (UTF-16 code units): Latin before Cyrillic, "ё" after "я".
const QString sortedbase = QStringLiteral("house,home\r\n"
                                          "дом,здание,строение\r\n"
                                          "красный синий,лиловый\r\n"
                                          "новый,свежий\r\n"
                                          "новый год,праздник\r\n"
                                          "раз два три четыре пять,счёт\r\n"
                                          "сад\r\n"
                                          "ёлка,ель\r\n");

TEST(Synonymizer, ReplacesWordsAndPhrasesAsTheBaseSays)
{
    const hv::SynonymBase base = basefrom(sortedbase);
    ASSERT_TRUE(base.isordered());
    EXPECT_EQ(base.synonym_count(), 8);
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"Дом стоит.", u"Здание стоит."},
        {u"ДОМ", u"Здание"}, // only the first letter is raised
        {u"House", u"Home"},
        {u"дома и домом", u"дома и домом"},            // inflected forms are other words
        {u"Новый год наступил", u"Праздник наступил"}, // the longer phrase wins
        {u"новый  год", u"свежий  год"},               // two separators: no phrase
        {u"новый, год", u"свежий, год"},
        {u"красный,синий цвет", u"лиловый цвет"}, // any one separator joins a phrase
        {u"Раз два три четыре пять!", u"Счёт!"},
        {u"раз два три четыре", u"раз два три четыре"},
        {u"дом2 и 3дом", u"здание2 и 3здание"}, // digits end a word
        {u"\"дом\" и (дом)", u"\"здание\" и (здание)"},
        {u"«дом»", u"«дом»"},                // angle quotes are word characters
        {u"кое-дом", u"кое-дом"},            // so is the hyphen
        {u"ёлка", u"ёлка"},                  // small "ё" is a separator
        {u"Ёлка", u"ель"},                   // capital "Ё" is a letter but no capital
        {u"мой сад цветёт", u"мой  цветёт"}, // a record without synonym removes the word
        {u"<p class=dom>дом</p>", u"<p class=dom>здание</p>"},
        {u"", u""},
        {u"...", u"..."},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(hv::synonymize(text, base), QString::fromUtf16(c.expected)) << text.toStdString();
    }
}

TEST(Synonymizer, KeysThatCanNeverMatch)
{
    // A key with a capital, and an empty base.
    EXPECT_EQ(hv::synonymize(QStringLiteral("Дом дом"), basefrom(QStringLiteral("Дом,здание"))),
              QStringLiteral("Дом дом"));
    EXPECT_EQ(hv::synonymize(QStringLiteral("дом"), hv::SynonymBase()), QStringLiteral("дом"));
}

// No fixed-size tables: words past the 900,000th token still count.
TEST(Synonymizer, LongTexts)
{
    const hv::SynonymBase base = basefrom(QStringLiteral("а в,б\r\n"));
    const QString dots = QStringLiteral(".").repeated(930000); // one empty token each
    EXPECT_EQ(hv::synonymize(dots + QStringLiteral("А в а"), base), dots + QStringLiteral("Б а"));
}

TEST(SynonymBase, AFileOutOfOrderIsRestructuredInItsOwnEncoding)
{
    TempDir dir;
    // UTF-8 with mark, with letters Windows-1251 lacks and a line without a comma.
    const QString text =
        QStringLiteral("яблоко,фрукт\r\nüber,über-alles\r\nабрикос,урюк\r\nгруша\r\nłódź,"
                       "лодка\r\nабрикос сушеный,курага\r\n");
    const QString path = dir.write(QStringLiteral("data.txt"), "\xEF\xBB\xBF" + text.toUtf8());
    hv::SynonymBase base;
    ASSERT_TRUE(base.loadbase(path));
    EXPECT_FALSE(base.isordered());

    hv::platform::FakeMessages fake;
    QString error;
    ASSERT_TRUE(hv::structure(path, fake, &error)) << error.toStdString();
    EXPECT_EQ(fake.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("База синонимов data.txt структурирована и сохранена!")});

    const QString sorted =
        QStringLiteral("über,über-alles\r\nłódź,лодка\r\nабрикос,урюк\r\nабрикос "
                       "сушеный,курага\r\nгруша\r\nяблоко,фрукт\r\n");
    EXPECT_EQ(dir.read(QStringLiteral("data.txt")), "\xEF\xBB\xBF" + sorted.toUtf8());
    ASSERT_TRUE(base.loadbase(path));
    EXPECT_TRUE(base.isordered());
    // "груша" has no synonym: it is replaced by nothing.
    EXPECT_EQ(hv::synonymize(QStringLiteral("über Абрикос сушеный, груша."), base),
              QStringLiteral("über-alles Курага, ."));
    EXPECT_EQ(hv::synonymize(QStringLiteral("łódź"), base), QStringLiteral("лодка"));
}

TEST(SynonymBase, AnAnsiFileStaysAnsi)
{
    TempDir dir;
    // "сад,огород" CR LF "дом,здание" CR LF in Windows-1251.
    const QString path = dir.write(
        QStringLiteral("data.txt"),
        "\xF1\xE0\xE4,\xEE\xE3\xEE\xF0\xEE\xE4\r\n\xE4\xEE\xEC,\xE7\xE4\xE0\xED\xE8\xE5\n");
    hv::platform::FakeMessages fake;
    ASSERT_TRUE(hv::structure(path, fake));
    EXPECT_EQ(
        dir.read(QStringLiteral("data.txt")),
        QByteArray(
            "\xE4\xEE\xEC,\xE7\xE4\xE0\xED\xE8\xE5\r\n\xF1\xE0\xE4,\xEE\xE3\xEE\xF0\xEE\xE4\r\n"));
}

// Sorted, an ANSI base may come to begin with "яю" (FF FE, a UTF-16 mark): it is then written
// as UTF-8 with its mark, and reads back as it was.
TEST(SynonymBase, AnAnsiBaseThatWouldBeginLikeAMarkStaysReadable)
{
    TempDir dir;
    // "яяб,в" CR LF "яюа,г" CR LF in Windows-1251.
    const QString path =
        dir.write(QStringLiteral("data.txt"), "\xFF\xFF\xE1,\xE2\r\n\xFF\xFE\xE0,\xE3\r\n");
    hv::platform::FakeMessages fake;
    ASSERT_TRUE(hv::structure(path, fake));
    EXPECT_EQ(hv::readtextfile(path), QString::fromUtf8("яюа,г\r\nяяб,в\r\n"));
}

TEST(SynonymBase, StartUpAsksOnceAndRestructuresOnYes)
{
    for (const bool yes : {true, false}) {
        TempDir dir;
        const QByteArray unsorted =
            "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(u"я,a\r\nб,b\r\nа,c\r\n"), 30);
        const QString path = dir.write(QStringLiteral("data.txt"), unsorted);
        auto fake = std::make_shared<hv::platform::FakeMessages>();
        if (yes) fake->answeryes();
        const auto base = hv::loadsynonymbaseatstart(*fake, path);
        EXPECT_EQ(
            fake->texts(QStringLiteral("question")),
            QStringList{QStringLiteral(
                "База синонимов data.txt не структурирована! В данном случае функция "
                "синонимайзинга будет работать некорректно! Приступить к структурированию?")});
        EXPECT_EQ(base->isordered(), yes);
        EXPECT_EQ(base->synonym_count(), 3);
        if (yes) {
            EXPECT_EQ(dir.read(QStringLiteral("data.txt")),
                      QStringLiteral("\uFEFFа,c\r\nб,b\r\nя,a\r\n").toUtf8());
            EXPECT_EQ(hv::synonymize(QStringLiteral("Я"), *base), QStringLiteral("A"));
        } else {
            EXPECT_EQ(dir.read(QStringLiteral("data.txt")), unsorted);
        }
    }
}

// The report goes to the caller's own message service, whichever that is.
TEST(SynonymBase, AMissingFileIsReportedToTheCallerAndGivesAnEmptyBase)
{
    TempDir dir;
    hv::platform::FakeMessages caller, other;
    const auto base = hv::loadsynonymbaseatstart(caller, dir.file(QStringLiteral("data.txt")));
    ASSERT_EQ(caller.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(caller.texts(QStringLiteral("error")).front().contains(u"data.txt"));
    EXPECT_TRUE(caller.texts(QStringLiteral("question")).isEmpty());
    EXPECT_TRUE(other.calls().empty());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->synonym_count(), 0);
    EXPECT_EQ(hv::synonymize(QStringLiteral("дом"), *base), QStringLiteral("дом"));
}

// The workbench and the run's workers synonymize at the same time over one base.
TEST(Synonymizer, ThreadsGetTheSameResultsAsSerialCalls)
{
    QString basetext;
    const QStringList words = {QStringLiteral("дом"), QStringLiteral("сад"), QStringLiteral("лес"),
                               QStringLiteral("река"), QStringLiteral("поле")};
    std::map<QString, QString> records; // ordered by key
    for (const QString& a : words) {
        records[a] = a.toUpper();
        for (const QString& b : words) records[a + QLatin1Char(' ') + b] = QStringLiteral("пара");
    }
    for (const auto& [key, synonym] : records)
        basetext += key + QLatin1Char(',') + synonym + hv::CRLF;
    const hv::SynonymBase base = basefrom(basetext);
    ASSERT_TRUE(base.isordered());

    QStringList texts;
    for (int i = 0; i < 16; ++i) {
        QString t;
        for (int j = 0; j < 300; ++j)
            t += words[(i * 7 + j * 3) % 5] + (j % 4 ? QStringLiteral(" ") : QStringLiteral(", "));
        texts << t;
    }
    QStringList serial;
    for (const QString& t : texts) serial << hv::synonymize(t, base);

    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int w = 0; w < 8; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                const int k = (w + i) % texts.size();
                if (hv::synonymize(texts[k], base) != serial[k]) ++mismatches[w];
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int w = 0; w < 8; ++w) EXPECT_EQ(mismatches[w], 0) << "thread " << w;
}

} // namespace
