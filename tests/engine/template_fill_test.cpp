// The item's texts filled into the output template: the one pass over the template gives what
// the steps one by one give, for the cases where texts bring tags in, tags touch, letter case
// differs and values are empty.

#include "engine/item_record.h"
#include "engine/run_snapshot.h"
#include "engine/template_stages.h"
#include "support/test_support.h"
#include "text/macros/macro_expansion.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/scan_levels.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string_view>

namespace hv::test {

namespace {

using namespace hv::engine;

// The item's texts; "#" in them stands for the user mark, so "<#HV_GRAN_1!>" is a tag a
// user's own text (a text before a boundary, a repeating template) brought in, where
// "<HV_GRAN_1!>" is the same name in page text.
struct Values {
    // Each number is the one written in the tag, counted from 1, so {2, "b"} is the text of
    // "<HV_GRAN_2!>".
    std::vector<std::pair<int, const char*>> boundaries;
    std::vector<std::pair<int, const char*>> cycles;
    // The cases fill these fields by position, so their order matters: in {{{1, "x"}}, {}, "", "",
    // "", "p"} the "p" lands in param. A new field put between them would shift the values of the
    // existing cases.
    const char* all = "";
    const char* title = "";
    const char* source = "";
    const char* param = "";
    const char* folder = "";
    const char* autotext = "";
};

// Each "#" is replaced, so a text passed through here cannot hold a plain one.
QString marked(const char* text)
{
    return QString::fromUtf8(text).replace(u'#', user_mark);
}

// Numbers become indexes by taking one off, so they must start at 1: a 0 would wrap round to a
// huge index. Boundaries not listed keep the record's own default.
ItemRecord item(const Values& v)
{
    ItemRecord it;
    for (const auto& [n, text] : v.boundaries) it.boundarytexts[size_t(n - 1)] = marked(text);
    for (const auto& [k, text] : v.cycles) it.cycletexts[size_t(k - 1)] = marked(text);
    it.allcyclestext = marked(v.all);
    it.titletext = marked(v.title);
    it.sourcetext = marked(v.source);
    it.parametervalue = marked(v.param);
    it.folderparameter = marked(v.folder);
    it.autotext = marked(v.autotext);
    it.documentaddress = QStringLiteral("http://h.test/a/b.htm");
    it.requestaddress = QStringLiteral("http://h.test/a/b.htm?x=1");
    return it;
}

// The title tags are set because "<HV_HEADER!>" wraps the title in them while "<HV_AUTO_HEADER!>"
// does not: title "T" gives "<h1>T</h1>" for the first and "T" for the second.
RunSnapshot snapshot()
{
    RunSnapshot o;
    o.opt_title_open_tag = QStringLiteral("<h1>");
    o.opt_title_close_tag = QStringLiteral("</h1>");
    return o;
}

// Up to `most` parts, each (one time in `pageevery`) a piece of a page of at most `longest`
// characters, else one of the pieces.
template <size_t N>
QString randomtext(std::mt19937& random, const std::vector<QString>& pages,
                   const char* const (&pieces)[N], int most, unsigned pageevery, unsigned longest)
{
    QString s;
    // The count runs from 0 to `most` inclusive, so an empty text is among the results.
    const int n = int(random() % unsigned(most + 1));
    for (int i = 0; i < n; ++i) {
        if (random() % pageevery == 0) {
            // Both sizes are divisors, so the list and the page picked must not be empty; callers
            // check the list first. A piece that would run past the page's end is cut there by
            // mid.
            const QString& page = pages[random() % pages.size()];
            s += page.mid(qsizetype(random() % unsigned(page.size())), random() % longest);
        } else {
            // The pieces are taken as written: unlike marked(), this leaves a "#" as it is.
            s += QString::fromUtf8(pieces[random() % N]);
        }
    }
    return s;
}

// The same template filled in the two ways under comparison, by fillitemtexts and by
// fillitemtextsstepwise.
struct Filled {
    QString once, stepwise;
};

// A template, the item's texts and what the template becomes.
struct FillCase {
    // Printed when a check fails, to tell which case it was.
    const char* what;
    const char* templ;
    Values values;
    // Read as it stands, without marked(), so a user mark left over in the output makes the
    // comparison fail.
    const char* expected;
};

// Both fills change their string in place, so each gets a copy of the template and neither sees
// the other's work.
Filled fillboth(const QString& templ, const ItemRecord& it)
{
    const RunSnapshot o = snapshot();
    Filled f{templ, templ};
    fillitemtexts(f.once, o, it);
    fillitemtextsstepwise(f.stepwise, o, it);
    return f;
}

} // namespace

// Both ways are held to a written result and not only to each other, so a mistake they share is
// caught as well.
TEST(TemplateFill, TrickyTemplatesAndTexts)
{
    test::foreachscanlevel([&] {
        // Two traces show the rule. Template "<HV_GRAN_2!>" with "<#HV_GRAN_1!>B" first becomes
        // that text, and the second pass fills the marked tag with "A", giving "AB"; unmarked, the
        // same name stays as text. With "<<#HV_GRAN_1!>>" as its own text, the second pass puts
        // the text inside itself once, giving "<<<HV_GRAN_1!>>>", and stops. Letter case matters
        // too: "<hv_gran_1!>" is filled only when the tag's own spelling also occurs, as in
        // "<HV_GRAN_1!>|<hv_Gran_1!>".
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
            {"the user's text before a boundary names an earlier one: the second pass fills it",
             "<HV_GRAN_2!>",
             {{{1, "A"}, {2, "<#HV_GRAN_1!>B"}}},
             "AB"},
            {"a page names an earlier boundary: text",
             "<HV_GRAN_2!>",
             {{{1, "A"}, {2, "<HV_GRAN_1!>B"}}},
             "<HV_GRAN_1!>B"},
            {"the user's text names its own tag: filled once more, not for ever",
             "<HV_GRAN_1!>",
             {{{1, "<<#HV_GRAN_1!>>"}}},
             "<<<HV_GRAN_1!>>>"},
            {"a page names its own boundary: text",
             "<HV_GRAN_1!>",
             {{{1, "<<HV_GRAN_1!>>"}}},
             "<<HV_GRAN_1!>>"},
            {"the user's text names a tag whose step has passed",
             "<HV_GRAN_1!>",
             {{{1, "<#HV_HEADER!>"}}, {}, "", "T"},
             "<HV_HEADER!>"},
            {"the user's text names a later step's tag",
             "<HV_GRAN_1!>",
             {{{1, "[#DOCSOURCE]"}}, {}, "", "", "S"},
             "S"},
            {"a page names a later step's tag: text",
             "<HV_GRAN_1!>",
             {{{1, "[DOCSOURCE]"}}, {}, "", "", "S"},
             "[DOCSOURCE]"},
            {"the user's tag in another case meets the template's own",
             "<HV_GRAN_1!>|<HV_GRAN_2!>",
             {{{1, "<#hv_gran_2!>"}, {2, "z"}}},
             "z|z"},
            {"a page's tag in another case beside the template's own: text",
             "<HV_GRAN_1!>|<HV_GRAN_2!>",
             {{{1, "<hv_gran_2!>"}, {2, "z"}}},
             "<hv_gran_2!>|z"},
            {"the user's tag in another case alone stays",
             "<HV_GRAN_1!>",
             {{{1, "<#hv_gran_2!>"}, {2, "z"}}},
             "<hv_gran_2!>"},
            {"a page's tag in its own case alone: text",
             "<HV_GRAN_1!>",
             {{{1, "<HV_GRAN_2!>"}, {2, "z"}}},
             "<HV_GRAN_2!>"},
            {"a repeating template's tag is the user's, the block's is not",
             "<HV_CYCLE_GRAN_1!>",
             {{{1, "b"}}, {{1, "<#HV_GRAN_1!>:<HV_GRAN_1!>"}}},
             "b:<HV_GRAN_1!>"},
            {"an emptied tag joins a tag", "<HV_<HV_HEADER!>GRAN_1!>", {{{1, "x"}}}, "x"},
            {"a page text's end joins the template into a tag: text",
             "<HV_GRAN_1!>GRAN_2!>",
             {{{1, "<HV_"}, {2, "y"}}},
             "<HV_GRAN_2!>"},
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

// Puts the names of all the tags into one text at a time and compares both fills with a result
// joined by hand. A fill that looked again at text it had just put in would replace some of those
// names and differ.
TEST(TemplateFill, TextsNamingEveryTagComeOutAsTheyWentIn)
{
    // Every tag of the fill, in its own case and another, and the user mark after an opener:
    // a page's text, title, source or address holding them is copied as it is (the link
    // list's values and the address, which do not pass the page's decoding, made inert here).
    QStringList tags;
    // The counts match the tricky cases above, where tags numbered 21 and, for repeating
    // boundaries, 6 are left as text.
    for (int n = 1; n <= 20; ++n) tags << QStringLiteral("<HV_GRAN_%1!>").arg(n);
    for (int k = 1; k <= 5; ++k) tags << QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k);
    // The order of this list is the order in which byhand joins its values. A tag added or moved
    // here needs the same change there.
    tags << QStringLiteral("<HV_CYCLE_GRAN_ALL!>") << QStringLiteral("<HV_HEADER!>")
         << QStringLiteral("<HV_AUTO_HEADER!>") << QStringLiteral("[DOCSOURCE]")
         << QStringLiteral("<FOLDER>") << QStringLiteral("[PARAM]") << QStringLiteral("<HV_AUTO!>")
         << QStringLiteral("<HV_DOCURL!>") << QStringLiteral("<HV_DOCPATH!>");
    // Besides the exact names it holds two in lower case, which would be filled by a fill that
    // ignored where a tag came from, and an opener carrying the user mark.
    const QString names = tags.join(u' ') + QStringLiteral(" <hv_gran_1!> [param] <FILE=") +
                          user_mark + QStringLiteral("x.txt>");
    // The form the names take when they come from the link list or the address. The output is
    // searched for it below as well.
    const QString inert = inerttext(names);
    const QString templ = tags.join(u'|');
    const RunSnapshot o = snapshot();
    // Which text holds the names.
    const struct {
        const char* what;
        // Runs after the item has its ordinary values, so a case replaces one text, or both
        // addresses, and leaves the others short and recognisable.
        std::function<void(ItemRecord&)> set;
    } cases[] = {
        {"boundary 1", [&](ItemRecord& it) { it.boundarytexts[0] = names; }},
        {"boundary 20", [&](ItemRecord& it) { it.boundarytexts[19] = names; }},
        {"repeating boundary 3", [&](ItemRecord& it) { it.cycletexts[2] = names; }},
        {"all repeating boundaries", [&](ItemRecord& it) { it.allcyclestext = names; }},
        {"title", [&](ItemRecord& it) { it.titletext = names; }},
        {"page source", [&](ItemRecord& it) { it.sourcetext = names; }},
        {"article found", [&](ItemRecord& it) { it.autotext = names; }},
        {"link list's value", [&](ItemRecord& it) { it.parametervalue = names; }},
        {"link list's folder", [&](ItemRecord& it) { it.folderparameter = names; }},
        {"address", [&](ItemRecord& it) { it.documentaddress = it.requestaddress = names; }},
        {"none", [](ItemRecord&) {}},
    };
    // The template with each tag replaced by its text, put together tag by tag.
    const auto byhand = [&](const ItemRecord& it) {
        // Empty boundaries still add an empty part, which keeps the number of "|" signs equal to
        // the template's.
        QStringList parts;
        for (int n = 0; n < 20; ++n) parts << it.boundarytexts[size_t(n)];
        for (int k = 0; k < 5; ++k) parts << it.cycletexts[size_t(k)];
        // An empty title drops its surrounding tags too, where a plain join would leave
        // "<h1></h1>". The last part is the request address up to and including its last slash;
        // with no slash lastIndexOf gives -1 and left(0) makes the part empty.
        parts << it.allcyclestext
              << (it.titletext.isEmpty()
                      ? QString()
                      : QStringLiteral("<h1>") + it.titletext + QStringLiteral("</h1>"))
              << it.titletext << it.sourcetext << inerttext(it.folderparameter)
              << inerttext(it.parametervalue) << it.autotext << inerttext(it.documentaddress)
              << inerttext(it.requestaddress.left(it.requestaddress.lastIndexOf(u'/') + 1));
        return parts.join(u'|');
    };
    for (const auto& c : cases) {
        // Boundaries 1 and 7 have texts and those between them are empty, so the result begins
        // "one||||||seven".
        ItemRecord it =
            item({{{1, "one"}, {7, "seven"}}, {{1, "c1"}}, "all", "T", "S", "p", "f", "a"});
        c.set(it);
        const Filled f = fillboth(templ, it);
        const QString expected = byhand(it);
        EXPECT_EQ(f.once, expected) << c.what;
        EXPECT_EQ(f.stepwise, expected) << c.what;
        // The expected text is built from the same item, so a case that failed to set its text
        // would still compare equal. This makes sure the names really got into the output, as they
        // are or in the inert form. The string_view compares the characters, where two plain
        // pointers would compare addresses.
        if (std::string_view(c.what) != "none") {
            EXPECT_TRUE(f.once.contains(names) || f.once.contains(inert)) << c.what;
        }
    }
}

TEST(TemplateFill, MarksOfTheUsersOpenersStayAndLinkListValuesCannotCarryThem)
{
    // The template's user openers keep their marks; the link list's values lose theirs.
    const QString templ = QStringLiteral("<FILE=") + user_mark +
                          QStringLiteral("x.txt>|<HV_GRAN_1!>|[PARAM]|<FOLDER>");
    Values v{{{1, "page"}}};
    ItemRecord it = item(v);
    it.parametervalue = QStringLiteral("a") + user_mark + QStringLiteral("b");
    // Set on the record directly, since the texts in Values are C strings and would end at the
    // null character.
    it.folderparameter = QStringLiteral("f") + QChar(0) + QStringLiteral("g");
    const Filled f = fillboth(templ, it);
    const QString expected =
        QStringLiteral("<FILE=") + user_mark + QStringLiteral("x.txt>|page|a\uFFFDb|f\uFFFDg");
    EXPECT_EQ(f.once, expected);
    EXPECT_EQ(f.stepwise, expected);
}

// Nothing is written down as the right result here: the steps one by one serve as the reference
// for the single pass. Pieces are cut so that neighbours can join into tags, such as "<HV_"
// followed by "GRAN_1!>".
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
            // Tags the user's texts bring in; a template holds them unmarked.
            "<#HV_GRAN_1!>",
            "<#HV_GRAN_2!>",
            "<#hv_gran_2!>",
            "[#DOCSOURCE]",
            "<#HV_CYCLE_GRAN_1!>",
            "<#",
            "<",
            ">",
            "[",
            "]",
            "text",
            "<p>",
            "",
        };
        // The fixed seed makes a failing round come back on the next run. The generator is made
        // inside the callback, so each call of it starts the same sequence again.
        std::mt19937 random(1812);
        // The pieces are joined first and the marks put in afterwards, so a "<#" followed by other
        // pieces can also grow into a user's tag.
        const auto text = [&](int most) {
            std::string s;
            const int n = int(random() % unsigned(most + 1));
            for (int i = 0; i < n; ++i) s += pieces[random() % std::size(pieces)];
            return marked(s.c_str());
        };
        const RunSnapshot o = snapshot();
        int changed = 0;
        for (int round = 0; round < 3000; ++round) {
            ItemRecord it = item({});
            // Indexes 0, 1 and 11 are boundaries 1, 2 and 12, those the whole tags among the
            // pieces name. About one time in four a boundary may get up to three pieces; otherwise
            // text(0) leaves it empty, which covers tags that vanish.
            for (int n : {0, 1, 11}) it.boundarytexts[size_t(n)] = text(random() % 4 == 0 ? 3 : 0);
            it.cycletexts[0] = text(2);
            it.allcyclestext = text(1);
            it.titletext = text(1);
            it.sourcetext = text(1);
            it.autotext = text(1);
            it.parametervalue = text(1);
            // Marks are taken out of the template, so in these rounds a user's tag can come only
            // from the item's texts.
            const QString templ = withoutmarks(text(6));
            QString once = templ, stepwise = templ;
            fillitemtexts(once, o, it);
            fillitemtextsstepwise(stepwise, o, it);
            // ASSERT returns from the callback at the first difference, and the template and round
            // printed are enough to find the case again.
            ASSERT_EQ(once, stepwise) << "template " << templ.toStdString() << " round " << round;
            // Two fills that both did nothing would agree as well, so the rounds where the
            // template changed are counted.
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

// Only the single pass is given the time. The steps leave the dates alone, and the date step
// afterwards fills them all.
Dated fillwithdates(const QString& templ, const ItemRecord& it, const QDateTime& now)
{
    const RunSnapshot o = snapshot();
    Dated d{templ, templ};
    fillitemtexts(d.once, o, it, &now);
    // Still needed after a pass that filled the template's dates: a tag that a text brings in, or
    // one that a text's end makes with the template, exists only in the result. With "[HV_DATE_"
    // as the text, "<HV_GRAN_1!>DD]" becomes "[HV_DATE_DD]" and then "13".
    d.once = expanddatemacros(d.once, now);
    fillitemtextsstepwise(d.stepwise, o, it);
    d.stepwise = expanddatemacros(d.stepwise, now);
    return d;
}

// Hour, minute and second have one digit each, so the padding to "09:05:07" shows. The day differs
// from the month, and as 13 it can complete the tag "<HV_GRAN_13!>".
const QDateTime thirteenth(QDate(2026, 12, 13), QTime(9, 5, 7));

} // namespace

TEST(TemplateFill, DatesFilledInTheSamePassAsTheTexts)
{
    // Dates come after the texts, so a tag completed by a date is too late to be filled:
    // "<HV_GRAN_[HV_DATE_DD]!>" ends as "<HV_GRAN_13!>" even though boundary 13 has the text "t".
    // In "[HV_DATE_[HV_DATE_DD]" the first opener fails, and the search must go on early enough to
    // find the second, giving "[HV_DATE_13".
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
        const std::vector<QString> pages = testdatapages();
        // randomtext divides by the number of pages, so an empty list has to stop the test before
        // the rounds begin.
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
        // About one part in three is cut from a page, with at most 399 characters; the others are
        // tag pieces.
        const auto text = [&](int most) { return randomtext(random, pages, pieces, most, 3, 400); };
        int dated = 0;
        for (int round = 0; round < 3000; ++round) {
            ItemRecord it = item({});
            // Boundaries 1, 2, 3 and 13. No piece names the last two whole: "<HV_GRAN_" with "3!>"
            // makes one, "<HV_GRAN_1" with "3!>" the other.
            for (int n : {0, 1, 2, 12})
                it.boundarytexts[size_t(n)] = text(random() % 4 == 0 ? 3 : 1);
            it.titletext = text(1);
            it.sourcetext = text(1);
            it.autotext = text(1);
            it.parametervalue = text(1);
            const QString templ = text(8);
            // Steps of whole hours over some eleven years, so that day, month, year and hour
            // change from round to round.
            const QDateTime now = thirteenth.addSecs(qint64(random() % 100000) * 3600);
            const Dated d = fillwithdates(templ, it, now);
            ASSERT_EQ(d.once, d.stepwise)
                << "template " << templ.toStdString() << " round " << round;
            // Counts templates that hold a date opener and were changed at all; the opener may be
            // a near miss and the change may come from a text.
            dated += templ.contains(QStringLiteral("[HV_DATE_")) && d.once != templ;
        }
        // Many of the cases have dates to fill.
        EXPECT_GT(dated, 500);
    });
}

} // namespace hv::test

namespace hv::test {

namespace {

// Switches on the template part and random choices on top of the title tags. The counter starts
// below zero and moves by more than one, so signs and several digits turn up in its values; -3 + 7
// is 4, the boundary given a text in the case where a counter completes a fill tag.
RunSnapshot partoptions()
{
    RunSnapshot o = snapshot();
    o.opt_use_template = true;
    o.opt_parse_parts = true;
    o.opt_random_text = true;
    o.opt_count_start = -3;
    o.opt_count_step = 7;
    return o;
}

// The template part of the table run on a document, with chance and the clock held.
struct Part {
    // The options are held twice: `o` is handed to the fills, while `run` shares its own copy with
    // the expansion.
    explicit Part(const RunSnapshot& options)
        : o(options), run(std::make_shared<const RunOptions>(options)), x(run)
    {
        // The expansion keeps a pointer to this object's own generator, so a Part must stay where
        // it was made: in a copy the pointer would still lead to the first one.
        x.random = &random;
    }
    // An empty `present` means that no triggers were looked for beforehand, which is how the three
    // passes call it.
    QString expand(const QString& text, const ItemRecord& it, const QDateTime& now,
                   std::vector<char> present = {})
    {
        // Seeded anew on each call, so the two ways being compared draw the same numbers and a
        // choice such as "{a|b}" falls the same way in both.
        random.seed(77);
        // The time is captured by value because the expansion keeps this function after the call
        // has ended.
        x.clock = [now] { return now; };
        TemplateDocument doc;
        doc.text = text;
        doc.page_code = it.sourcetext;
        doc.page_url = it.documentaddress;
        x.expand(doc, "[HV_DATE_", "document_finishing", present);
        // What the steps leave for the next part is what a look at their result finds.
        if (!present.empty())
            EXPECT_EQ(present, triggerspresent(doc.text)) << doc.text.toStdString();
        return doc.text;
    }
    // The template part as the engine ran it in three passes: the template filled (by the steps
    // one by one, which the fill's earlier one pass was held to give), then the part's look for
    // its triggers over the whole result, then its steps, each over the whole text.
    QString threepasses(const QString& templ, const ItemRecord& it, const QDateTime& now)
    {
        // The steps get no time, so the template's dates are still tags when expand takes over.
        QString text = templ;
        fillitemtextsstepwise(text, o, it);
        return expand(text, it, now);
    }
    // As the engine runs it now: one pass fills the template, its dates and "[COUNT]" and finds
    // the part's triggers, which the steps take instead of looking again.
    QString onepass(const QString& templ, const ItemRecord& it, const QDateTime& now,
                    bool* once = nullptr)
    {
        // Looks at the template alone. Dates that only the item's texts bring in do not count here
        // and are left to expand.
        const bool dated = templ.contains(DateMacroValues::lead());
        // The fill has to replace what the buffer holds; if it appended instead, these words would
        // show up in the result.
        QString out = QStringLiteral("what the buffer held before");
        std::vector<char> present;
        filltemplate(out, templ, o, it, dated ? &now : nullptr, present);
        // The pass may leave the list empty, and expand then runs as it does after the three
        // passes. The caller is told which way was taken, so that it can count.
        if (once) *once = !present.empty();
        if (!present.empty()) {
            // What the pass found on its way is what a look at the whole result finds.
            const std::vector<char> all = triggerspresent(out);
            // Entries are compared as true or false, so any value other than zero counts as found.
            // The list must have an entry for each template step.
            for (size_t k = 0; k < all.size(); ++k)
                EXPECT_EQ(bool(present[k]), bool(all[k]))
                    << templatesteps()[k].name << " in " << out.toStdString();
        }
        return expand(out, it, now, std::move(present));
    }
    RunSnapshot o;
    RunContext run;
    RandomSource random{0};
    // Declared after `run`, which its constructor takes: members are made in the order they are
    // declared, not in that of the initialiser list.
    TemplateExpansion x;
};

} // namespace

// The cases carry no expected text, since the three passes supply it. They aim at places where the
// single pass knows less than a look at the whole result would.
TEST(TemplatePartInOnePass, TrickyTemplatesAndTextsAsTheThreePassesLeftThem)
{
    Part part(partoptions());
    // Kept in a variable of the test because the case stores only its c_str() pointer, which must
    // stay valid until the loop below has run. One line in seven holds markup, brackets and a line
    // break, the rest plain words.
    const std::string longtext = [] {
        std::string s;
        for (int i = 0; i < 3000; ++i) s += i % 7 == 0 ? "<p>Строка [x] {y} </p>\r\n" : "текст ";
        return s;
    }();
    struct Case {
        const char* what;
        const char* templ;
        Values values;
    };
    // Several triggers exist only once the texts are in: "[COU" before "NT]" makes a counter, and
    // "[HV_" before "DATE_DD]" a date. "[INT_ID]" and "[EXTURLS]" stand beside a counter because
    // their steps run before it, so a counter filled too early could change what they see.
    const Case cases[] = {
        {"counter and dates in the template",
         "[COUNT]. [HV_DATE_DD].[HV_DATE_MM] <HV_GRAN_1!> [COUNT]",
         {{{1, "x"}}}},
        {"a page text holds a counter: numbered with the template's",
         "[COUNT] <HV_GRAN_1!> [COUNT]",
         {{{1, "a [COUNT] b"}}}},
        {"a page text's end and the template make a counter",
         "<HV_GRAN_1!>NT] [COUNT]",
         {{{1, "[COU"}}}},
        {"a counter between two texts",
         "<HV_GRAN_1!>[COUNT]<HV_GRAN_2!>",
         {{{1, "[CO"}, {2, "UNT]"}}}},
        {"a counter a date would complete stays text", "[COU[HV_DATE_DD]NT] [COUNT]", {}},
        {"a counter value completes a trigger", "<PHP_SCRIPT_[COUNT]=x> [COUNT] [COUNT]", {}},
        {"a counter value completes a fill tag", "<HV_GRAN_[COUNT]!> <HV_GRAN_4!>", {{{4, "v"}}}},
        {"a step before the counter in the template", "[INT_ID] [COUNT]", {}},
        {"a step before the counter in a page text", "<HV_GRAN_1!> [COUNT]", {{{1, "[EXTURLS]"}}}},
        {"a step before the counter across a text's edge",
         "<HV_GRAN_1!>URLS] [COUNT]",
         {{{1, "[EXT"}}}},
        {"a date tag in a page text", "[COUNT] <HV_GRAN_1!>", {{{1, "[HV_DATE_YYYY] [COUNT]"}}}},
        {"a date tag across the edges", "<HV_GRAN_1!>DATE_DD] [HV_DATE_MM]", {{{1, "[HV_"}}}},
        {"unknown and unterminated macros",
         "[HV_DATE_XX] [COUNT [HV_DATE_ <TOPRICE 5 [ONELINE:, <HV_GRAN_1!",
         {{{1, "x"}}}},
        {"a macro in a page text", "<HV_GRAN_1!>", {{{1, "<TOPRICE*2>1,5</TOPRICE> {a|b}"}}}},
        {"a macro across a text's edge",
         "<HV_GRAN_1!>*2>1,5</TOPRICE> [COUNT]",
         {{{1, "<TOP"}, {2, "PRICE"}}}},
        {"a choice across two texts", "<HV_GRAN_1!>a|b<HV_GRAN_2!>", {{{1, "x{"}, {2, "}y"}}}},
        {"a fill tag in a page text", "<HV_GRAN_1!> [COUNT]", {{{1, "<HV_GRAN_2!>"}, {2, "z"}}}},
        {"a fill tag a user's text brought in, beside a counter",
         "<HV_GRAN_1!> [COUNT]",
         {{{1, "<#HV_GRAN_2!>[COUNT]"}, {2, "z"}}}},
        {"empty texts", "[<HV_GRAN_1!>][COUNT][<HV_GRAN_2!>][HV_DATE_SS]", {}},
        {"Cyrillic", "Дата [HV_DATE_DD]: <HV_GRAN_1!> № [COUNT]", {{{1, "Привет, мир {а|б}"}}}},
        {"a long text", "[COUNT]<HV_GRAN_1!>[COUNT]<HV_GRAN_1!>", {{{1, longtext.c_str()}}}},
        {"tags in another case", "<hv_gran_1!> [count] [hv_date_dd] <HV_GRAN_1!>", {{{1, "x"}}}},
        {"no tags", "plain", {}},
        {"empty template", "", {{{1, "x"}}}},
    };
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7));
    test::foreachscanlevel([&] {
        for (const Case& c : cases) {
            const QString templ = QString::fromUtf8(c.templ);
            const ItemRecord it = item(c.values);
            // Both ways get the same template, item and time, and expand seeds the generator for
            // each, so a difference can come only from the way the template was filled.
            EXPECT_EQ(part.onepass(templ, it, now), part.threepasses(templ, it, now)) << c.what;
        }
    });
}

TEST(TemplatePartInOnePass, AgreesWithTheThreePassesOnPagesAndRandomTemplates)
{
    // Loaded once, outside the callback, so an empty list ends the whole test here.
    const std::vector<QString> pages = testdatapages();
    ASSERT_FALSE(pages.empty());
    // Whole tags, their pieces and near misses, the part's macros and their pieces, Cyrillic.
    const char* const pieces[] = {
        "<HV_GRAN_1!>",
        "<HV_GRAN_2!>",
        "<hv_gran_2!>",
        "<HV_GRAN_",
        "1!>",
        "<HV_HEADER!>",
        "[DOCSOURCE]",
        "<HV_DOCURL!>",
        "[HV_DATE_DD]",
        "[HV_DATE_MMM]",
        "[HV_DATE_",
        "DD]",
        "[HV_DATE_dd]",
        "[COUNT]",
        "[COU",
        "NT]",
        "[count]",
        "[INT_ID]",
        "[EXTURLS]",
        "[EXT",
        "{a|b}",
        "{",
        "|",
        "}",
        "<TOPRICE",
        "*2>3</TOPRICE>",
        "<PHP_SCRIPT_",
        "=",
        "[ONELINE:",
        ",]a\r\nb[/ONELINE]",
        "<SHORT",
        "[SYN]",
        "[/SYN]",
        "<",
        "[",
        "NIMG>",
        "[REGUPALL]",
        "[DEL_EMPTY_STRINGS]",
        "]",
        ">",
        "текст",
        "Привет",
        "",
    };
    // Made outside the callback, unlike in the tests above: each further call goes on with the
    // sequence and sees new rounds. A failure in a later call therefore needs the earlier calls to
    // come back.
    std::mt19937 random(2612);
    // About one part in four is cut from a page, with at most 599 characters, so the macro pieces
    // outnumber page text.
    const auto text = [&](int most) { return randomtext(random, pages, pieces, most, 4, 600); };
    Part part(partoptions());
    const QDateTime start(QDate(2026, 12, 13), QTime(9, 5, 7));
    test::foreachscanlevel([&] {
        // Counted afresh in each call, so the minimums below hold for each of them and not just
        // for the sum.
        int once = 0, counted = 0;
        for (int round = 0; round < 2000; ++round) {
            ItemRecord it = item({});
            // Boundary 13 is named by no piece here and can be reached only through a tag put
            // together from parts, for instance by a date's day.
            for (int n : {0, 1, 2, 12})
                it.boundarytexts[size_t(n)] = text(random() % 4 == 0 ? 3 : 1);
            it.cycletexts[0] = text(1);
            it.titletext = text(1);
            it.sourcetext = text(2);
            it.autotext = text(1);
            it.parametervalue = text(1);
            const QString templ = text(10);
            const QDateTime now = start.addSecs(qint64(random() % 100000) * 3600);
            bool onepass = false;
            const QString result = part.onepass(templ, it, now, &onepass);
            // Stops this call at the first difference; the template printed does not show the
            // item's texts, which have to be made again from the seed.
            ASSERT_EQ(result, part.threepasses(templ, it, now))
                << "template " << templ.toStdString() << " round " << round;
            once += onepass;
            // Counts only templates where "[COUNT]" stands whole, possibly joined from two pieces;
            // counters that the item's texts bring in are not included.
            counted += onepass && templ.contains(QStringLiteral("[COUNT]"));
        }
        // Most of them took the one pass, many with a counter in it.
        EXPECT_GT(once, 1000);
        // Without these minimums the test would also succeed if the single pass were hardly ever
        // taken, as both sides would then do much the same work.
        EXPECT_GT(counted, 100);
    });
}

} // namespace hv::test
