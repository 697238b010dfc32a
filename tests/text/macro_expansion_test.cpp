/*
 * Checks the expansion of macros in a template document: steps in a fixed order that act on the
 * macros they find, with hooks in between for work supplied from outside. A fixture brings the
 * options, run state, fixed clock and seeded random source; a test sets hooks, fills a document,
 * calls expand and reads back the text and the end code. Covered are the order of steps, the lock
 * held around some of them, macros that earlier steps bring in, steps that end the item early, and
 * errors thrown midway.
 */
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/macros/macro_expansion.h"
#include "text/rules/regex_dialect.h"
#include "text/scan_levels.h"

#include <future>
#include <memory>
#include <vector>

namespace {

using hv::TemplateDocument;
using hv::TemplateHook;
using hv::TemplateHooks;

using hv::test::q;

// Joins with CRLF and adds none at the end, so that the last item stays the very end of the text.
QString lines(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items) l.append(q(i));
    return l.join(hv::CRLF);
}

hv::RunOptions templateoptions()
{
    hv::RunOptions o;
    o.opt_use_template = true;
    o.opt_parse_parts = true;
    o.opt_random_text = true;
    // With the step below, the first counter in a run gives 5 and the second 15.
    o.opt_count_start = 5;
    o.opt_count_step = 10;
    return o;
}

// True when another thread cannot take the lock at this moment.
bool held(std::mutex& m)
{
    // The try is made on another thread because a std::mutex must not be tried by the thread that
    // already owns it. get() waits for the answer, and a lock that was taken is given back at
    // once.
    return !std::async(std::launch::async, [&] {
                const bool got = m.try_lock();
                if (got) m.unlock();
                return got;
            }).get();
}

// What one expansion needs. The expansion gets a pointer to random, a member of the same object,
// so a Fixture must stay where it was built; run is declared before expansion because expansion is
// constructed from it.
struct Fixture {
    explicit Fixture(hv::RunOptions o = templateoptions())
        : run(std::make_shared<const hv::RunOptions>(std::move(o))), expansion(run)
    {
        expansion.random = &random;
        expansion.clock = [] { return QDateTime(QDate(2014, 7, 3), QTime(9, 5, 7)); };
    }
    hv::test::TempDir dir;
    hv::RunContext run;
    hv::RandomSource random{42};
    hv::TemplateExpansion expansion;
};

TEST(TemplateExpansion, AFilledTemplateThroughTheWholeOrder)
{
    Fixture f;
    // The file starts with a UTF-8 byte order mark, which must not show up in the line the FILE
    // macro puts in.
    const QString file = f.dir.write(QStringLiteral("lines.txt"),
                                     QByteArray("первая\r\nвторая").prepend("\xef\xbb\xbf"));
    f.expansion.hooks.int_id = [](TemplateDocument& d) {
        d.text = hv::replaceall(d.text, QStringLiteral("[INT_ID]"), "7");
    };
    f.expansion.hooks.document_finishing = [](TemplateDocument& d) {
        d.text += hv::CRLF + q("-- конец");
    };

    TemplateDocument doc;
    // Source for "[EXTURLS]": of the two links just the one to another host is listed, after the
    // page's own address.
    doc.page_code = q("<p><a href=\"http://ext.com/\">e</a> <a href=\"/in\">i</a></p>");
    doc.page_url = q("http://site.ru/p");
    // Each shake holds a single item, so the random source cannot change the result. Both length
    // macros finish a word: a len of 3 yields "Короткий" and sets the marker after "Аа бб".
    // "20>10" holds, so the digit filter vanishes and the item goes on. "10,5 руб." times 2 gives
    // 21.
    doc.text = lines({
        "Дата: [HV_DATE_DD].[HV_DATE_MM].[HV_DATE_YYYY] [HV_DATE_HH]:[HV_DATE_NN]:[HV_DATE_SS]",
        "[FIRST_REPLACE(Кот|Пёс)]Кот и [REPLACE(и|или)]кот[/REPLACE][/FIRST_REPLACE]",
        "ID [INT_ID], строка <FILE=@>, № [COUNT] и [COUNT]",
        "{Привет|}, {мир|}!",
        "<SHAKESTRINGS>одна</SHAKESTRINGS> <SHAKE(, )>часть</SHAKE>",
        "Цена: <TOPRICE*2>10,5 руб.</TOPRICE>; код <STRTOINTID>abc</STRTOINTID>",
        "[ONELINE: / ]a",
        "b[/ONELINE]",
        "[DELTAGS:b]<b>жирный</b>[/DELTAGS] [HTMTOTXT:i]<p><i>курсив</i></p>[/HTMTOTXT]",
        "<SHORT len=\"3\" //>Короткий текст тут</SHORT>",
        "<IMORE len=\"3\" //>Аа бб. Вв</IMORE>",
        "[IFNIL][ELSE]запасной[/IFNIL]",
        "[DIGIFILTER]20>10[/DIGIFILTER][REGUPFIRST]привет[/REGUPFIRST] [REGUPALL]всё[/REGUPALL]",
        "<NIMG>http://x/a.jpg</NIMG>",
        "[DEL_NIL_STRINGS]x",
        "",
        "y[/DEL_NIL_STRINGS]",
        "[DEL_EMPTY_STRINGS]  ",
        "z[/DEL_EMPTY_STRINGS]",
        "[ALLSPACESCLEAR]   w   [/ALLSPACESCLEAR]",
        "[MUSTBE] обязательный [/MUSTBE]",
        "[WEBASYSTIMG(;)]foto.jpg[/WEBASYSTIMG]",
        "[EXTURLS]",
    });
    // The path is known only at run time; "@" occurs once in the text, as its placeholder.
    doc.text.replace(u'@', file);
    f.expansion.expand(doc);

    EXPECT_EQ(doc.end_code, 0);
    EXPECT_TRUE(doc.values.digifilter_passed);
    EXPECT_EQ(doc.text, lines({
                            "Дата: 03.07.2014 09:05:07",
                            "Пёс и Пёс",
                            "ID 7, строка первая, № 5 и 15",
                            "Привет, мир!",
                            "одна часть",
                            "Цена: 21; код 414261",
                            "a / b",
                            "жирный <i>курсив</i>",
                            "Короткий",
                            "Аа бб<!--more-->. Вв",
                            "запасной",
                            "Привет ВСЁ",
                            "http://x/a.jpg",
                            "x",
                            "y",
                            "z",
                            "w",
                            "обязательный",
                            "foto.jpg;foto_thm.jpg;foto_enl.jpg",
                            "http://site.ru/p;http://ext.com/",
                            "-- конец",
                        }));
    // One line was taken, so the index kept in the run has moved from 0 to the second line.
    EXPECT_EQ(f.run.file_line_index_template.load(), 1);
}

TEST(TemplateExpansion, HooksRunInTheirPlaceAndUnderTheLockTheSettingsAsk)
{
    for (const bool single : {true, false}) {
        hv::RunOptions o = templateoptions();
        o.opt_php_single_thread = single;
        o.opt_getmorecontent_single_thread = single;
        Fixture f(o);
        QStringList calls;
        const auto record = [&](const char* name) -> TemplateHook {
            // name is captured by value, as the parameter is gone when the hook runs; the
            // references go to locals that outlive it. A "+" marks a call made with the lock held.
            return [&, name](TemplateDocument&) {
                calls.append(q(name) + (held(f.run.thread_lock) ? "+" : ""));
            };
        };
        TemplateHooks& h = f.expansion.hooks;
        h.int_id = record("int_id");
        h.get_more_cycle_content = record("cycle");
        h.get_more_content = record("more");
        h.image_search = record("image");
        h.get_pkey = record("pkey");
        h.php_script = record("php1");
        h.php_script_2 = record("php2");
        h.download_files = record("download");
        h.php_script_3 = record("php3");
        h.php_script_4 = record("php4");
        // The engine's own steps see what the macros before them have made.
        h.document_finishing = [&](TemplateDocument& d) {
            calls.append(q("finishing") + (held(f.run.thread_lock) ? "+" : ""));
            EXPECT_TRUE(d.text.endsWith(u"[/REPLACE]5"))
                << d.text.toStdString();              // "[COUNT]" came before
            EXPECT_TRUE(d.text.contains(u"[IFNIL]")); // "[IFNIL]" comes after
        };
        h.keywords_and_pictures = [&](TemplateDocument& d) {
            calls.append(q("keywords") + (held(f.run.thread_lock) ? "+" : ""));
            EXPECT_TRUE(d.text.contains(u"[REPLACE("))
                << d.text.toStdString(); // "[REPLACE(" comes after
            EXPECT_FALSE(d.text.contains(u"[IFNIL]"));
        };
        TemplateDocument doc;
        // One trigger for each macro hook. The recording hooks leave the text alone, so its ending
        // is known: x from "[IFNIL]", b from "[REPLACE(a|b)]" and 5 from "[COUNT]".
        doc.text =
            q("[INT_ID][GETMORECYCLECONTENT]<GETMORECONTENT><GETGOOGLEIMAGE>[GETPKEY]<PHP_SCRIPT=a>"
              "<PHP_SCRIPT_2=a><DOWNLOADFILE><PHP_SCRIPT_3=a><PHP_SCRIPT_4=a>[IFNIL]x[/IFNIL]"
              "[REPLACE(a|b)]a[/REPLACE][COUNT]");
        f.expansion.expand(doc);
        const char* plus = single ? "+" : "";
        // int_id, image and pkey are locked under both settings, the content and PHP hooks only
        // when their setting asks for it, and finishing, download and keywords run without the
        // lock.
        EXPECT_EQ(calls, (QStringList{"int_id+", q("cycle") + plus, q("more") + plus, "image+",
                                      "pkey+", q("php1") + plus, q("php2") + plus, "finishing",
                                      "download", q("php3") + plus, q("php4") + plus, "keywords"}));
        EXPECT_TRUE(doc.text.endsWith(u"xb5")) << doc.text.toStdString();
        EXPECT_FALSE(held(f.run.thread_lock));
    }
}

// A step that brings in the macro of a later step, even by changing the text in place, has that
// step run.
TEST(TemplateExpansion, MacrosBroughtInByAStepRun)
{
    Fixture f;
    f.expansion.hooks.int_id = [](TemplateDocument& d) {
        d.text = hv::replaceall(d.text, QStringLiteral("[INT_ID]"), QStringLiteral("[COUNT]"));
    };
    // Turns "XREGUPALL]" into "[REGUPALL]" at the same length, so comparing sizes would not reveal
    // the new macro.
    f.expansion.hooks.download_files = [](TemplateDocument& d) { d.text[0] = u'['; };
    TemplateDocument doc;
    doc.text = q("XREGUPALL]b[/REGUPALL]<DOWNLOADFILE>[INT_ID]");
    f.expansion.expand(doc);
    EXPECT_EQ(doc.text, q("B<DOWNLOADFILE>5"));
}

// The triggers are looked for many places at a step: a macro is found at every place of such a
// step and of the tail after the last one, behind markup whose brackets begin no trigger.
TEST(TemplateExpansion, AMacroAtEveryPlaceIsFound)
{
    hv::test::foreachscanlevel([&] {
        Fixture f;
        const QString filler = q("<p>a</p>[b]");
        for (qsizetype before = 0; before < 80; ++before) {
            for (qsizetype after : {0, 1, 5, 31, 33}) {
                // Repeats the 11 characters of filler often enough and cuts to the exact length:
                // for 25 that is 3 copies, 33 characters, cut to 25. The cut can leave a bracket
                // open right before the macro.
                QString head = filler.repeated(int(before / filler.size() + 1)).left(before);
                QString tail = filler.repeated(int(after / filler.size() + 1)).left(after);
                TemplateDocument doc;
                doc.text = head + q("[REGUPALL]b[/REGUPALL]") + tail;
                f.expansion.expand(doc);
                ASSERT_EQ(doc.text, head + q("B") + tail) << before << " " << after;
            }
        }
    });
}

TEST(TemplateExpansion, OnlyTheLateStepsWithoutATemplate)
{
    Fixture f;
    bool finished = false;
    f.expansion.hooks.document_finishing = [&](TemplateDocument&) { finished = true; };
    TemplateDocument doc;
    // With the stage off, counters, dates and choice groups stay as text, while the finishing
    // hook, "[REPLACE(" and "[REGUPALL]" still run.
    doc.template_stage = false;
    doc.text = q("[COUNT] [HV_DATE_YY] {a|} [REPLACE(x|y)]x[/REPLACE] [REGUPALL]b[/REGUPALL]");
    f.expansion.expand(doc);
    EXPECT_TRUE(finished);
    EXPECT_EQ(doc.text, q("[COUNT] [HV_DATE_YY] {a|} y B"));

    // The template macros "[IFNIL]" and "[REGUP…]" are left to a run that uses a template.
    hv::RunOptions o = templateoptions();
    o.opt_use_template = false;
    Fixture notemplate(o);
    // doc still has template_stage off. "1>2" is false and would end the item if the filter ran,
    // so an end code of 0 shows that it did not.
    doc.text = q("[IFNIL]a[/IFNIL][REGUPALL]b[/REGUPALL][DIGIFILTER]1>2[/DIGIFILTER]");
    notemplate.expansion.expand(doc);
    EXPECT_EQ(doc.end_code, 0);
    EXPECT_EQ(doc.text, q("[IFNIL]a[/IFNIL][REGUPALL]b[/REGUPALL][DIGIFILTER]1>2[/DIGIFILTER]"));

    // Choice groups only when the random text macro is on.
    o = templateoptions();
    o.opt_random_text = false;
    Fixture norandom(o);
    // On again, so that the random text option alone decides about "{a|}".
    doc.template_stage = true;
    doc.text = q("{a|}");
    norandom.expansion.expand(doc);
    EXPECT_EQ(doc.text, q("{a|}"));
}

TEST(TemplateExpansion, StepsThatEndTheItem)
{
    const struct {
        const char* text;
        bool parseparts;
        int code;
        // Tells the two endings apart: a failed digit filter ends the item before the keywords
        // hook, a blank "[MUSTBE]" only after it. "NIL" inside "[MUSTBE]" counts as content.
        bool keywordsrun;
    } cases[] = {
        {"[DIGIFILTER]5>10[/DIGIFILTER][MUSTBE]x[/MUSTBE]", true, hv::digifilter_result_code,
         false},
        {"[DIGIFILTER]5>10[/DIGIFILTER]", false, 0, true}, // the whole page: no filter
        {"[MUSTBE] [/MUSTBE][WEBASYSTIMG(,)]a.b[/WEBASYSTIMG]", true, hv::mustbe_result_code, true},
        {"[MUSTBE]NIL[/MUSTBE]", true, 0, true},
        {"NIL", true, 0, true},
    };
    for (const auto& c : cases) {
        hv::RunOptions o = templateoptions();
        o.opt_parse_parts = c.parseparts;
        Fixture f(o);
        bool keywords = false;
        f.expansion.hooks.keywords_and_pictures = [&](TemplateDocument&) { keywords = true; };
        TemplateDocument doc;
        doc.text = q(c.text);
        f.expansion.expand(doc);
        EXPECT_EQ(doc.end_code, c.code) << c.text;
        EXPECT_EQ(keywords, c.keywordsrun) << c.text;
        if (c.code == hv::mustbe_result_code)
            EXPECT_TRUE(doc.text.contains(u"[WEBASYSTIMG(")); // no later step
        if (c.code == 0 && c.parseparts) EXPECT_EQ(doc.text, q("NIL"));
    }

    // A hook that ends the item stops the steps after it.
    Fixture f;
    // The counter has run by then, so 5 appears, while "[REPLACE(" comes later and stays as text.
    f.expansion.hooks.document_finishing = [](TemplateDocument& d) { d.end_code = 4; };
    TemplateDocument doc;
    doc.text = q("[COUNT][REPLACE(a|b)]a[/REPLACE]");
    f.expansion.expand(doc);
    EXPECT_EQ(doc.text, q("5[REPLACE(a|b)]a[/REPLACE]"));
}

TEST(TemplateExpansion, ARuleErrorReachesTheEngineWithTheLockFree)
{
    hv::RunOptions o = templateoptions();
    o.opt_replace_enabled = true;
    // The part before the bar is the pattern, and a lone "(" is not a valid one. The rule is
    // applied to the line read from the file, while the lock is held.
    o.opt_replace_rules = QStringLiteral("re:(|x");
    Fixture f(o);
    const QString file = f.dir.write(QStringLiteral("a.txt"), "a");
    TemplateDocument doc;
    doc.text = QStringLiteral("<FILE=") + file + QStringLiteral(">");
    EXPECT_THROW(f.expansion.expand(doc), hv::RegexError); // thrown inside the locked section
    // A lock left held after the exception would block the next step that needs it, on whichever
    // thread.
    EXPECT_FALSE(held(f.run.thread_lock));

    doc.text = q("[REPLACE(re:[|x)]a[/REPLACE]");
    EXPECT_THROW(f.expansion.expand(doc), hv::RegexError);
}

} // namespace
