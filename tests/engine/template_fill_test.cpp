// The item's texts filled into the output template: the one pass over the template gives what
// the steps one by one give, for the cases where texts bring tags in, tags touch, letter case
// differs and values are empty.

#include "engine/item_record.h"
#include "engine/run_snapshot.h"
#include "engine/template_stages.h"
#include "support/test_support.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/scan_levels.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace hv::test {

namespace {

using namespace hv::engine;

struct Values {
    std::vector<std::pair<int, const char*>> boundaries;
    std::vector<std::pair<int, const char*>> cycles;
    const char* all = "";
    const char* title = "";
    const char* source = "";
    const char* param = "";
    const char* folder = "";
    const char* autotext = "";
};

ItemRecord item(const Values& v)
{
    ItemRecord it;
    for (const auto& [n, text] : v.boundaries)
        it.boundarytexts[size_t(n - 1)] = QString::fromUtf8(text);
    for (const auto& [k, text] : v.cycles) it.cycletexts[size_t(k - 1)] = QString::fromUtf8(text);
    it.allcyclestext = QString::fromUtf8(v.all);
    it.titletext = QString::fromUtf8(v.title);
    it.sourcetext = QString::fromUtf8(v.source);
    it.parametervalue = QString::fromUtf8(v.param);
    it.folderparameter = QString::fromUtf8(v.folder);
    it.autotext = QString::fromUtf8(v.autotext);
    it.documentaddress = QStringLiteral("http://h.test/a/b.htm");
    it.requestaddress = QStringLiteral("http://h.test/a/b.htm?x=1");
    return it;
}

RunSnapshot snapshot()
{
    RunSnapshot o;
    o.opt_title_open_tag = QStringLiteral("<h1>");
    o.opt_title_close_tag = QStringLiteral("</h1>");
    return o;
}

struct Filled {
    QString once, stepwise;
};

// A template, the item's texts and what the template becomes.
struct FillCase {
    const char* what;
    const char* templ;
    Values values;
    const char* expected;
};

Filled fillboth(const QString& templ, const ItemRecord& it)
{
    const RunSnapshot o = snapshot();
    Filled f{templ, templ};
    fillitemtexts(f.once, o, it);
    fillitemtextsstepwise(f.stepwise, o, it);
    return f;
}

} // namespace

TEST(TemplateFill, TrickyTemplatesAndTexts)
{
    test::foreachscanlevel([&] {
        const FillCase cases[] = {
            {"adjacent tags",
             "<HV_GRAN_1!><HV_GRAN_2!><HV_GRAN_1!>",
             {{{1, "a"}, {2, "b"}}},
             "aba"},
            {"any case once written in its own", "<HV_GRAN_1!>|<hv_Gran_1!>", {{{1, "x"}}}, "x|x"},
            {"only another case: stays", "<hv_gran_1!>", {{{1, "x"}}}, "<hv_gran_1!>"},
            {"unknown and unclosed tags stay",
             "<HV_GRAN_21!>|<HV_GRAN_0!>|<HV_CYCLE_GRAN_6!>|<HV_GRAN_1!|[DOCSOURCE",
             {{{1, "x"}}},
             "<HV_GRAN_21!>|<HV_GRAN_0!>|<HV_CYCLE_GRAN_6!>|<HV_GRAN_1!|[DOCSOURCE"},
            {"empty boundaries", "[<HV_GRAN_1!>][<HV_GRAN_2!>]<HV_GRAN_3!>", {{{2, ""}}}, "[][]"},
            {"brackets around tags",
             "<<HV_GRAN_1!>>[[PARAM]]",
             {{{1, "x"}}, {}, "", "", "", "p"},
             "<x>[p]"},
            {"a text names an earlier boundary: the second pass fills it",
             "<HV_GRAN_2!>",
             {{{1, "A"}, {2, "<HV_GRAN_1!>B"}}},
             "AB"},
            {"a text names its own tag: filled once more, not for ever",
             "<HV_GRAN_1!>",
             {{{1, "<<HV_GRAN_1!>>"}}},
             "<<<HV_GRAN_1!>>>"},
            {"a text names a tag whose step has passed",
             "<HV_GRAN_1!>",
             {{{1, "<HV_HEADER!>"}}, {}, "", "T"},
             "<HV_HEADER!>"},
            {"a text names a later step's tag",
             "<HV_GRAN_1!>",
             {{{1, "[DOCSOURCE]"}}, {}, "", "", "S"},
             "S"},
            {"a text in another case meets the template's own",
             "<HV_GRAN_1!>|<HV_GRAN_2!>",
             {{{1, "<hv_gran_2!>"}, {2, "z"}}},
             "z|z"},
            {"a text in another case alone stays",
             "<HV_GRAN_1!>",
             {{{1, "<hv_gran_2!>"}, {2, "z"}}},
             "<hv_gran_2!>"},
            {"an emptied tag joins a tag", "<HV_<HV_HEADER!>GRAN_1!>", {{{1, "x"}}}, "x"},
            {"a text's end joins the template into a tag",
             "<HV_GRAN_1!>GRAN_2!>",
             {{{1, "<HV_"}, {2, "y"}}},
             "y"},
            {"title with and without its tags",
             "<HV_HEADER!>|<HV_AUTO_HEADER!>",
             {{}, {}, "", "T"},
             "<h1>T</h1>|T"},
            {"empty title", "<HV_HEADER!>|<HV_AUTO_HEADER!>", {}, "|"},
            {"repeating boundaries",
             "<HV_CYCLE_GRAN_1!>;<HV_CYCLE_GRAN_5!>;<HV_CYCLE_GRAN_ALL!>",
             {{}, {{1, "c1"}, {5, "c5"}}, "all"},
             "c1;c5;all"},
            {"addresses and the auto text",
             "<HV_DOCURL!> <HV_DOCPATH!> <HV_AUTO!>",
             {{}, {}, "", "", "", "", "", "auto"},
             "http://h.test/a/b.htm http://h.test/a/ auto"},
            {"the platform's case: a long s is an S",
             "[DOCSOURCE]|[doc\xC5\xBFource]",
             {{}, {}, "", "", "src"},
             "src|src"},
        };
        for (const FillCase& c : cases) {
            const Filled f = fillboth(QString::fromUtf8(c.templ), item(c.values));
            EXPECT_EQ(f.once, QString::fromUtf8(c.expected)) << c.what;
            EXPECT_EQ(f.stepwise, QString::fromUtf8(c.expected)) << c.what;
        }
    });
}

TEST(TemplateFill, MarksOfTheUsersOpenersStayAndLinkListValuesCannotCarryThem)
{
    // The template's user openers keep their marks; the link list's values lose theirs.
    const QString templ = QStringLiteral("<FILE=") + user_mark +
                          QStringLiteral("x.txt>|<HV_GRAN_1!>|[PARAM]|<FOLDER>");
    Values v{{{1, "page"}}};
    ItemRecord it = item(v);
    it.parametervalue = QStringLiteral("a") + user_mark + QStringLiteral("b");
    it.folderparameter = QStringLiteral("f") + QChar(0) + QStringLiteral("g");
    const Filled f = fillboth(templ, it);
    const QString expected =
        QStringLiteral("<FILE=") + user_mark + QStringLiteral("x.txt>|page|a\uFFFDb|f\uFFFDg");
    EXPECT_EQ(f.once, expected);
    EXPECT_EQ(f.stepwise, expected);
}

TEST(TemplateFill, OnePassAgreesWithTheStepsOnRandomTemplatesAndTexts)
{
    test::foreachscanlevel([&] {
        // Pieces of tags in every case, whole tags and plain text, for templates and texts alike.
        const char* const pieces[] = {
            "<HV_GRAN_1!>",
            "<HV_GRAN_2!>",
            "<hv_gran_2!>",
            "<HV_GRAN_12!>",
            "<HV_GRAN_",
            "1!>",
            "2!>",
            "<HV_",
            "GRAN_1!>",
            "<HV_HEADER!>",
            "<HV_AUTO!>",
            "[DOCSOURCE]",
            "[docsource]",
            "[PARAM]",
            "<FOLDER>",
            "<HV_CYCLE_GRAN_1!>",
            "<HV_CYCLE_GRAN_ALL!>",
            "<HV_DOCURL!>",
            "<",
            ">",
            "[",
            "]",
            "text",
            "<p>",
            "",
        };
        std::mt19937 random(1812);
        const auto text = [&](int most) {
            std::string s;
            const int n = int(random() % unsigned(most + 1));
            for (int i = 0; i < n; ++i) s += pieces[random() % std::size(pieces)];
            return QString::fromStdString(s);
        };
        const RunSnapshot o = snapshot();
        int changed = 0;
        for (int round = 0; round < 3000; ++round) {
            ItemRecord it = item({});
            for (int n : {0, 1, 11}) it.boundarytexts[size_t(n)] = text(random() % 4 == 0 ? 3 : 0);
            it.cycletexts[0] = text(2);
            it.allcyclestext = text(1);
            it.titletext = text(1);
            it.sourcetext = text(1);
            it.autotext = text(1);
            it.parametervalue = text(1);
            const QString templ = text(6);
            QString once = templ, stepwise = templ;
            fillitemtexts(once, o, it);
            fillitemtextsstepwise(stepwise, o, it);
            ASSERT_EQ(once, stepwise) << "template " << templ.toStdString() << " round " << round;
            changed += once != templ;
        }
        // The cases are not all ones where nothing is filled.
        EXPECT_GT(changed, 1000);
    });
}

namespace {

// The template filled with its dates in one pass, then the date step over the result, as a run
// does it; and the steps one by one, then the date step.
struct Dated {
    QString once, stepwise;
};

Dated fillwithdates(const QString& templ, const ItemRecord& it, const QDateTime& now)
{
    const RunSnapshot o = snapshot();
    Dated d{templ, templ};
    fillitemtexts(d.once, o, it, &now);
    d.once = expanddatemacros(d.once, now);
    fillitemtextsstepwise(d.stepwise, o, it);
    d.stepwise = expanddatemacros(d.stepwise, now);
    return d;
}

const QDateTime thirteenth(QDate(2026, 12, 13), QTime(9, 5, 7));

} // namespace

TEST(TemplateFill, DatesFilledInTheSamePassAsTheTexts)
{
    const FillCase cases[] = {
        {"dates and texts side by side",
         "[HV_DATE_DD].[HV_DATE_MM].[HV_DATE_YYYY] <HV_GRAN_1!> [HV_DATE_HH]:[HV_DATE_NN]:"
         "[HV_DATE_SS] [HV_DATE_MMM] [HV_DATE_YY]",
         {{{1, "x"}}},
         "13.12.2026 x 09:05:07 december 26"},
        {"a date tag a text brings in is the date step's",
         "<HV_GRAN_1!>",
         {{{1, "[HV_DATE_DD]"}}},
         "13"},
        {"a text's end and the template make a date tag",
         "<HV_GRAN_1!>DD]",
         {{{1, "[HV_DATE_"}}},
         "13"},
        {"a date value completing a fill tag leaves it as text",
         "<HV_GRAN_[HV_DATE_DD]!>|<HV_GRAN_13!>",
         {{{13, "t"}}},
         "<HV_GRAN_13!>|t"},
        {"a date value completing a tag written in its own case elsewhere",
         "<HV_GRAN_[HV_DATE_DD]!>",
         {{{13, "t"}}},
         "<HV_GRAN_13!>"},
        {"near misses stay",
         "[HV_DATE_dd] [HV_DATE_] [HV_DATE_M] [hv_date_DD]",
         {},
         "[HV_DATE_dd] [HV_DATE_] [HV_DATE_M] [hv_date_DD]"},
        {"a date tag right after an unclosed one", "[HV_DATE_[HV_DATE_DD]", {}, "[HV_DATE_13"},
    };
    for (const FillCase& c : cases) {
        const Dated d = fillwithdates(QString::fromUtf8(c.templ), item(c.values), thirteenth);
        EXPECT_EQ(d.once, QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(d.stepwise, QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(TemplateFill, DatesInTheSamePassAgreeWithTheStepsOnPagesAndRandomTemplates)
{
    test::foreachscanlevel([&] {
        // Texts are pieces of the test data's pages and pieces of tags; templates mix fill tags,
        // date tags and their near misses.
        std::vector<QString> pages;
        const QDir dir(testdata(QStringLiteral("pages")));
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(dir.filePath(name + QStringLiteral("/source.html")));
            if (f.open(QIODevice::ReadOnly)) pages.push_back(QString::fromUtf8(f.readAll()));
        }
        ASSERT_FALSE(pages.empty());
        const char* const pieces[] = {
            "<HV_GRAN_1!>",
            "<HV_GRAN_2!>",
            "<hv_gran_2!>",
            "<HV_GRAN_1",
            "!>",
            "<HV_GRAN_",
            "3!>",
            "<HV_HEADER!>",
            "<HV_AUTO!>",
            "[DOCSOURCE]",
            "[PARAM]",
            "[HV_DATE_DD]",
            "[HV_DATE_MM]",
            "[HV_DATE_MMM]",
            "[HV_DATE_YYYY]",
            "[HV_DATE_SS]",
            "[HV_DATE_",
            "DD]",
            "[HV_DATE_mm]",
            "[",
            "]",
            "<",
            ">",
            "text",
            "",
        };
        std::mt19937 random(3313);
        const auto text = [&](int most) {
            QString s;
            const int n = int(random() % unsigned(most + 1));
            for (int i = 0; i < n; ++i) {
                if (random() % 3 == 0) {
                    const QString& page = pages[random() % pages.size()];
                    s += page.mid(qsizetype(random() % unsigned(page.size())), random() % 400);
                } else {
                    s += QString::fromUtf8(pieces[random() % std::size(pieces)]);
                }
            }
            return s;
        };
        int dated = 0;
        for (int round = 0; round < 3000; ++round) {
            ItemRecord it = item({});
            for (int n : {0, 1, 2, 12})
                it.boundarytexts[size_t(n)] = text(random() % 4 == 0 ? 3 : 1);
            it.titletext = text(1);
            it.sourcetext = text(1);
            it.autotext = text(1);
            it.parametervalue = text(1);
            const QString templ = text(8);
            const QDateTime now = thirteenth.addSecs(qint64(random() % 100000) * 3600);
            const Dated d = fillwithdates(templ, it, now);
            ASSERT_EQ(d.once, d.stepwise)
                << "template " << templ.toStdString() << " round " << round;
            dated += templ.contains(QStringLiteral("[HV_DATE_")) && d.once != templ;
        }
        // Many of the cases have dates to fill.
        EXPECT_GT(dated, 500);
    });
}

} // namespace hv::test
