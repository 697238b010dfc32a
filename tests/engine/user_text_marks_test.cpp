// The user's marks: page text, however it is converted, holds no opener a run's macros take,
// while the user's own texts keep every macro; the marks never reach what is written.

#include "engine/run_snapshot.h"
#include "engine/user_text_marks.h"
#include "engine_fixture.h"
#include "text/core/letter_case.h"
#include "text/core/transliteration.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/macro_random.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/scan_levels.h"

namespace hv::test {

namespace {

const char* const openers[] = {
    "<FILE=",
    "<FILE_RANDOM=",
    "<PHP_SCRIPT=",
    "<PHP_SCRIPT_2=",
    "<PHP_SCRIPT_3=",
    "<PHP_SCRIPT_4=",
    "<DOWNLOADFILE>",
    "<GETMORECONTENT>",
    "<GETGOOGLEIMAGE",
    "[GETMORECYCLECONTENT]",
    "DOCSNAMES_",
    "IMAGESPATH_",
    "IMAGESNAMES_",
    "DOWNLOADFILENAMES_",
    "[REPLACE(",
    "[FIRST_REPLACE(",
    "[BEFORE_IMG_REPLACE(",
    "[COUNT]",
    "[INT_ID]",
    "[EXTURLS]",
    "[HV_DATE_",
};

} // namespace

TEST(UserMarks, EveryOpenerOfTheUsersTextIsMarkedOnceAndComesBackWhole)
{
    for (const char* o : openers) {
        const QString text = QStringLiteral("a ") + QString::fromUtf8(o) + QStringLiteral("b");
        const QString marked = markuseropeners(text);
        EXPECT_EQ(marked,
                  QStringLiteral("a ") + QString::fromUtf8(o) + user_mark + QStringLiteral("b"))
            << o;
        EXPECT_EQ(markuseropeners(marked), marked) << o;
        EXPECT_EQ(withoutmarks(marked), text) << o;
    }
    // The longer of two openers with one start; text without openers is not copied.
    EXPECT_EQ(markuseropeners(QStringLiteral("<FILE_RANDOM=x>")),
              QStringLiteral("<FILE_RANDOM=") + user_mark + QStringLiteral("x>"));
    const QString plain = QStringLiteral("plain text, [PARAM] and <HV_GRAN_1!> stay");
    EXPECT_EQ(markuseropeners(plain), plain);
}

TEST(UserMarks, TheTagsAnItemTextFillsAreMarkedInsideTheirBrackets)
{
    const QString m(user_mark);
    QStringList filled;
    for (int n = 1; n <= 20; ++n) filled << QStringLiteral("<HV_GRAN_%1!>").arg(n);
    for (int k = 1; k <= 5; ++k) filled << QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k);
    filled << QStringLiteral("<HV_CYCLE_GRAN_ALL!>") << QStringLiteral("<HV_HEADER!>")
           << QStringLiteral("<HV_AUTO_HEADER!>") << QStringLiteral("[DOCSOURCE]")
           << QStringLiteral("<FOLDER>") << QStringLiteral("[PARAM]")
           << QStringLiteral("<HV_AUTO!>") << QStringLiteral("<HV_DOCURL!>")
           << QStringLiteral("<HV_DOCPATH!>");
    QStringList block{QStringLiteral("[VALUE]")};
    for (int n = 1; n <= 20; ++n) block << QStringLiteral("[GRAN%1]").arg(n);
    // The fill takes its tags in any letter case, the blocks theirs as written.
    QStringList marked = filled + block;
    for (const QString& tag : filled) marked << lowercasetext(tag);
    for (const QString& tag : marked) {
        const QString text = QStringLiteral("a ") + tag + QStringLiteral(" b");
        const QString expected = QStringLiteral("a ") + markedtag(tag) + QStringLiteral(" b");
        EXPECT_EQ(markusertags(text), expected) << tag.toStdString();
        EXPECT_EQ(markedtag(tag), tag.left(1) + m + tag.mid(1));
        EXPECT_EQ(markusertags(expected), expected) << "marked once: " << tag.toStdString();
        EXPECT_EQ(withoutmarks(expected), text) << tag.toStdString();
        EXPECT_EQ(markuseropeners(text), text) << "no opener: " << tag.toStdString();
    }
    const QString plain =
        QStringLiteral("[value] [gran1] <HV_GRAN_21!> <HV_GRAN_0!> [GRAN0] <HV_GRAN_1!");
    EXPECT_EQ(markusertags(plain), plain);
    // Openers and tags side by side, marked each its way.
    EXPECT_EQ(markusertags(markuseropeners(QStringLiteral("<FILE=<HV_GRAN_1!>>"))),
              QStringLiteral("<FILE=") + m + QStringLiteral("<") + m +
                  QStringLiteral("HV_GRAN_1!>>"));
    // In a rule list, only what a rule writes.
    EXPECT_EQ(
        markruletags(QStringLiteral("<HV_GRAN_1!>|<HV_GRAN_2!>\r\n[PARAM]|x{break}a|[PARAM]")),
        QStringLiteral("<HV_GRAN_1!>|<") + m +
            QStringLiteral("HV_GRAN_2!>\r\n[PARAM]|x{break}a|[") + m + QStringLiteral("PARAM]"));
}

TEST(UserMarks, RulesAreMarkedOnlyWhereTheyWrite)
{
    const QString m(user_mark);
    const struct {
        const char *rules, *marked;
    } cases[] = {
        {"<FILE=a|<FILE=b", "<FILE=a|<FILE=#b"},
        {"x|DOCSNAMES_y\r\nDOCSNAMES_z|w", "x|DOCSNAMES_#y\r\nDOCSNAMES_z|w"},
        {"a|[REPLACE(b{break}[REPLACE(c|d", "a|[REPLACE(#b{break}[REPLACE(c|d"},
        {"re:<FILE=(.*)>|<FILE=$1>", "re:<FILE=(.*)>|<FILE=#$1>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markrulereplacements(QString::fromUtf8(c.rules)),
                  QString::fromUtf8(c.marked).replace(u'#', user_mark))
            << c.rules;
}

TEST(UserMarks, PageTextIsMadeInertInOnePass)
{
    test::foreachscanlevel([&] {
        const QString page = QStringLiteral("a") + QChar(0) + QStringLiteral("<FILE=") + user_mark +
                             QStringLiteral("x>");
        EXPECT_EQ(inerttext(page), QStringLiteral("a\uFFFD<FILE=\uFFFDx>"));
        const QString clean = QStringLiteral("nothing to do");
        EXPECT_EQ(inerttext(clean).constData(), clean.constData());
    });
}

TEST(UserMarks, ConvertedPageTextNeverTriggersAMacro)
{
    test::foreachscanlevel([&] {
        // What conversions build from page text (a deleted tag, Cyrillic look-alikes, upper-cased
        // letters) is an unmarked opener: the run's expanders leave it as text.
        TempDir dir;
        dir.write(QStringLiteral("secret.txt"), "secret");
        const QString path = dir.path() + QStringLiteral("secret.txt");
        RunContext run;
        const QString built[] = {
            deletetags(QStringLiteral("<F<b>ILE=") + path + u'>', QStringLiteral("b")),
            translitsimple(QStringLiteral("<ФИЛЕ=") + path + u'>'),
            expandregupallmacro(markuseropeners(QStringLiteral("[REGUPALL]")) +
                                QStringLiteral("<file=") + path + QStringLiteral(">[/REGUPALL]"))
                .replace(path.toUpper(), path),
        };
        const MarkedOpeners useronly(true);
        for (const QString& text : built) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(text.contains(QStringLiteral("<FILE=") + path)) << "the route is real";
            EXPECT_EQ(expandfilemacro(text, FileLineCounter::output_template, 0, run), text);
        }
        // The user's own opener beside them still reads its file, and the page's rule block is
        // text.
        const QString own = markuseropeners(QStringLiteral("<FILE=") + path + u'>');
        EXPECT_EQ(expandfilemacro(own, FileLineCounter::output_template, 0, run),
                  QStringLiteral("secret"));
        const QString pagerule = QStringLiteral("[REPLACE(a|b)]a[/REPLACE]");
        EXPECT_EQ(expandreplacemacro(pagerule), pagerule);
        EXPECT_EQ(expandreplacemacro(markuseropeners(pagerule)), QStringLiteral("b"));
    });
}

TEST(UserMarks, AShakeThatSplitsAnOpenerMovesNoMarkOntoPageText)
{
    // The user's own "<SHAKE(" with "=" as separator parts their script opener from its mark;
    // the mark must not land after the page's opener text.
    const QString text =
        markuseropeners(QStringLiteral("<SHAKE(=)>")) + QStringLiteral("a<PHP_SCRIPT_4=b") +
        markuseropeners(QStringLiteral("<PHP_SCRIPT_3=")) + QStringLiteral("c</SHAKE>");
    const MarkedOpeners useronly(true);
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        RandomSource random(seed);
        const QString shaken = expandshakemacro(text, random);
        EXPECT_FALSE(shaken.contains(user_mark)) << shaken.toStdString();
        EXPECT_EQ(shaken.size(), QStringLiteral("a<PHP_SCRIPT_4=b<PHP_SCRIPT_3=c").size());
    }
}

TEST(UserMarks, LowerCasedUserTextLosesItsMarksOnWriting)
{
    for (const char* t : {"<FILE=a>", "<DOWNLOADFILENAMES_a>", "x IMAGESPATH_y"}) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(withoutmarks(lowercasetext(markuseropeners(text))), lowercasetext(text)) << t;
    }
}

TEST(UserMarks, ARunMarksTheUsersTextsOnly)
{
    engine::RunSnapshot s;
    s.opt_template = QStringLiteral("<FILE=a>");
    s.boundaries[0].opt_boundary_start = QStringLiteral("<FILE=");
    s.boundaries[0].opt_boundary_prefix = QStringLiteral("<FILE=b>");
    s.boundaries[0].opt_boundary_rules = QStringLiteral("<FILE=|<FILE=");
    s.cycles[0].opt_cycle_template = QStringLiteral("[VALUE]<FILE=c>");
    s.boundaries[1].opt_boundary_suffix = QStringLiteral("<HV_DOCURL!>");
    s.opt_title_open_tag = QStringLiteral("<h1 id=\"[PARAM]\">");
    s.opt_fallback_text = QStringLiteral("<HV_GRAN_1!>");
    engine::markusertexts(s);
    EXPECT_TRUE(s.user_openers_marked);
    const QString m(user_mark);
    EXPECT_EQ(s.opt_template, QStringLiteral("<FILE=") + m + QStringLiteral("a>"));
    // A marker is looked for in the page: it stays as written.
    EXPECT_EQ(s.boundaries[0].opt_boundary_start, QStringLiteral("<FILE="));
    EXPECT_EQ(s.boundaries[0].opt_boundary_prefix, QStringLiteral("<FILE=") + m + u"b>");
    EXPECT_EQ(s.boundaries[0].opt_boundary_rules, QStringLiteral("<FILE=|<FILE=") + m);
    EXPECT_EQ(s.cycles[0].opt_cycle_template,
              QStringLiteral("[") + m + QStringLiteral("VALUE]<FILE=") + m + u"c>");
    // The tags of texts that go into an item's texts are marked; the template's are its own.
    EXPECT_EQ(s.boundaries[1].opt_boundary_suffix, QStringLiteral("<") + m + u"HV_DOCURL!>");
    EXPECT_EQ(s.opt_title_open_tag, QStringLiteral("<h1 id=\"[") + m + u"PARAM]\">");
    EXPECT_EQ(s.opt_fallback_text, QStringLiteral("<HV_GRAN_1!>"));
}

} // namespace hv::test
