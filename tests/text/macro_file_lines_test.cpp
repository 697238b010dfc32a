#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/core/text_core.h"
#include "text/macros/macro_file_lines.h"
#include "text/rules/regex_dialect.h"

#include <QSet>

#include <memory>

namespace {

using hv::FileLineCounter;
using hv::test::TempDir;

using hv::test::q;

// A run over a file of the lines A, B, C and the file-line settings of the test.
struct FileRun {
    explicit FileRun(hv::RunOptions o) : run(std::make_shared<const hv::RunOptions>(std::move(o)))
    {
        path = dir.write(QStringLiteral("abc.txt"), "A\r\nB\r\nC");
    }
    // One document: takes its line number as the engine does and expands the template.
    QString document(const QString& templ)
    {
        const std::int64_t line = run.takedocumentlinenumber();
        return hv::expandfilemacro(templ, FileLineCounter::output_template, line, run, random);
    }
    QString use() const { return QStringLiteral("<FILE=") + path + QStringLiteral(">"); }

    TempDir dir;
    QString path;
    hv::RunContext run;
    hv::RandomSource random{7};
};

hv::RunOptions lines(int count, bool random, bool perdocument)
{
    hv::RunOptions o;
    o.opt_file_lines_count = count;
    o.opt_file_lines_random = random;
    o.opt_one_line_number_per_document = perdocument;
    return o;
}

TEST(FileLineMacros, InOrderThroughTheRun)
{
    FileRun r(lines(1, false, false));
    EXPECT_EQ(r.document(r.use()), "A");
    EXPECT_EQ(r.document(r.use()), "B");
    EXPECT_EQ(r.document(r.use()), "C");
    EXPECT_EQ(r.document(r.use()), "A"); // wraps
    EXPECT_EQ(r.document(r.use() + "|" + r.use()), "B|C");
    EXPECT_EQ(r.run.file_line_index_template.load(), 6);
    EXPECT_EQ(r.run.file_line_index_cycle.load(), 0);
}

TEST(FileLineMacros, OneLineNumberPerDocument)
{
    FileRun one(lines(1, false, true));
    EXPECT_EQ(one.document(one.use() + "|" + one.use()), "A|A");
    EXPECT_EQ(one.document(one.use() + "|" + one.use()), "B|B");

    FileRun two(lines(2, false, true));
    EXPECT_EQ(two.document(two.use() + "|" + two.use()), "A\r\nB|A\r\nB");
    EXPECT_EQ(two.document(two.use()), "C\r\nA");
}

TEST(FileLineMacros, AtRandom)
{
    // One random line for the whole document: every use shares it.
    FileRun shared(lines(1, true, true));
    QSet<QString> seen;
    for (int doc = 0; doc < 40; ++doc) {
        const QStringList parts = shared.document(shared.use() + "|" + shared.use()).split(u'|');
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0], parts[1]);
        seen.insert(parts[0]);
    }
    EXPECT_EQ(seen, (QSet<QString>{"A", "B", "C"}));

    // Each line drawn on its own; the run counter still advances per line.
    FileRun each(lines(3, true, false));
    QSet<QString> drawn;
    for (int doc = 0; doc < 20; ++doc)
        for (const QString& line : each.document(each.use()).split(hv::CRLF)) drawn.insert(line);
    EXPECT_EQ(drawn, (QSet<QString>{"A", "B", "C"}));
    EXPECT_EQ(each.run.file_line_index_template.load(), 60);
}

TEST(FileLineMacros, RandomLinesMoveTheInOrderPosition)
{
    FileRun r(lines(2, false, false));
    const QString random = QStringLiteral("<FILE_RANDOM=") + r.path + QStringLiteral(">");
    const QString drawn =
        hv::expandfilerandommacro(random, FileLineCounter::output_template, r.run, r.random);
    EXPECT_EQ(drawn.split(hv::CRLF).size(), 2);
    // Two random lines were counted, so the ordered use goes on from the third line.
    EXPECT_EQ(r.document(r.use()), "C\r\nA");
    // The cycle counter is separate.
    EXPECT_EQ(hv::expandfilemacro(r.use(), FileLineCounter::cycle, 0, r.run, r.random), "A\r\nB");
}

TEST(FileLineMacros, MissingFilesUnclosedUsesAndNoLines)
{
    FileRun r(lines(1, false, false));
    const QString missing =
        QStringLiteral("x<FILE=") + r.dir.file("none.txt") + QStringLiteral(">y");
    EXPECT_EQ(r.document(missing), "xy");
    EXPECT_EQ(r.document(q("<FILE=c:\\x.txt")), q("<FILE=c:\\x.txt"));
    // The scan goes on one position further after a use that gave nothing, so a use right
    // behind it stays as written; one character between them and it is expanded.
    const QString gone = QStringLiteral("<FILE=") + r.dir.file("none.txt") + ">";
    EXPECT_EQ(r.document(gone + r.use()), r.use());
    EXPECT_EQ(r.document(gone + " " + r.use()), " A");

    FileRun none(lines(0, false, false));
    EXPECT_EQ(none.document(none.use() + "!"), "!");
}

TEST(FileLineMacros, GlobalRulesApplyToInsertedLines)
{
    hv::RunOptions o = lines(1, false, false);
    o.opt_replace_enabled = true;
    o.opt_replace_rules = QStringLiteral("b|x");
    o.opt_replace_ignore_case = true;
    FileRun r(o);
    EXPECT_EQ(r.document(r.use() + r.use() + "b"), "Axb");

    o.opt_replace_rules = QStringLiteral("re:(|x");
    FileRun broken(o);
    EXPECT_THROW(broken.document(broken.use()), hv::RegexError);
}

TEST(FileLineMacros, FilesAreReadByTheirMark)
{
    TempDir dir;
    // Windows-1251 without a mark, UTF-8 with one.
    const QString ansi = dir.write(QStringLiteral("ansi.txt"),
                                   QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xec\xe8\xf0"));
    const QString utf8 =
        dir.write(QStringLiteral("utf8.txt"), QByteArray("\xef\xbb\xbf\xd0\xaf\r\n\xd0\x91"));
    const QString text = "<FILE=" + ansi + "> <FILE=" + utf8 + ">";
    EXPECT_EQ(hv::expandfilemacrosimple(text, 0), q("Привет Я"));
    EXPECT_EQ(hv::expandfilemacrosimple(text, 3), q("мир Б")); // modulo the line count
    // Windows paths with "\" are read too.
    QString backslashed = ansi;
    backslashed.replace(u'/', u'\\');
    EXPECT_EQ(hv::expandfilemacrosimple("<FILE=" + backslashed + ">", 1), q("мир"));
}

} // namespace
