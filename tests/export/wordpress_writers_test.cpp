// The WordPress writers over a plain tree: golden files, well-formed XML whatever the documents
// hold, a read-back of what went in, category paths, part files and schedules.

#include "export/publication_dates.h"
#include "export/wordpress_writers.h"
#include "export_test_support.h"
#include "support/temp_dir.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// Strict UTF-8 after its mark.
bool isutf8withmark(const QByteArray& bytes)
{
    // The decoded text is dropped and only the flag counts. It starts out false, so bytes the
    // decoder does not vouch for fail the check.
    bool ok = false;
    test::strictutf8(bytes, &ok);
    return ok;
}

// The output path is the only thing set here. The other options keep their defaults, and with them
// the minimum text length of 25 that several tests below build on.
WordPressOptions options(const QString& output)
{
    WordPressOptions o;
    o.output = output;
    return o;
}

// Gives bare names without the folder, sorted, so callers have to join them to the folder again
// before opening a file.
QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The documents written into one WXR 1.1 file without a minimum length, checked well formed
// and read back by an XML parser.
test::WxrFile writtenandread(const test::FakeDocuments& f, const QString& output)
{
    // The default minimum would skip short documents. With 0 a caller can count on an item for
    // every document it put in.
    WordPressOptions o = options(output);
    o.minlength = 0;
    // These are EXPECT checks because the ASSERT forms of GoogleTest need a function returning
    // void. A failure here does not stop the caller, which therefore has to look at the error and
    // the item count itself before it indexes into the items.
    EXPECT_FALSE(writewxr11(f.docs, o).failed);
    EXPECT_EQ(test::xmllinterrors(output), QString());
    return test::readwxr(output);
}

} // namespace

// Both formats are written from the same tree into one folder, each compared byte for byte with
// its golden file. A deliberate change in the output of either writer has to be carried into that
// writer's golden file.
TEST(WordPressWriters, SmallTreeGivesTheGoldenFilesWellFormedInUtf8WithMark)
{
    test::TempDir dir;
    const test::FakeDocuments tree = test::smalltree();
    WordPressOptions o = options(dir.file(QStringLiteral("import.xml")));
    o.common.rebasepictures = true;
    const ExportOutcome wxr11 = writewxr11(tree.docs, o);
    ASSERT_FALSE(wxr11.failed);
    EXPECT_EQ(wxr11.writtenfile, o.output);
    test::expectgolden(test::filebytes(o.output), QStringLiteral("small_tree_wxr11.xml"));

    // Only the path changes, so both formats are written with the same settings, picture rebasing
    // included.
    o.output = dir.file(QStringLiteral("old.xml"));
    const ExportOutcome wxr10 = writewxr10(tree.docs, o);
    ASSERT_FALSE(wxr10.failed);
    test::expectgolden(test::filebytes(o.output), QStringLiteral("small_tree_wxr10.xml"));

    // The folder now holds both outputs, so one loop checks the two formats. The name is streamed
    // into the message to tell which of them failed.
    for (const QString& name : files(dir.path())) {
        EXPECT_EQ(test::xmllinterrors(dir.file(name)), QString()) << name.toStdString();
        EXPECT_TRUE(isutf8withmark(dir.read(name))) << name.toStdString();
    }
}

// Compares the namespaces our files declare with those of a sample file for each version, so a
// wrong, missing or surplus declaration shows up even where the XML is well formed.
TEST(WordPressWriters, NamespacesAreThoseOfThePublishedFormats)
{
    for (const auto& [version, sample] : {std::pair{11, QStringLiteral("wxr/valid-wxr-1.1.xml")},
                                          std::pair{10, QStringLiteral("wxr/valid-wxr-1.0.xml")}}) {
        const QString samplepath = test::testdata(sample);
        HV_REQUIRE_TESTDATA(samplepath);
        test::TempDir dir;
        const WordPressOptions o = options(dir.file(QStringLiteral("a.xml")));
        (version == 11 ? writewxr11 : writewxr10)(test::smalltree().docs, o, {});
        EXPECT_EQ(test::xmllinterrors(o.output), QString());
        const test::WxrFile ours = test::readwxr(o.output);
        const test::WxrFile theirs = test::readwxr(samplepath);
        ASSERT_EQ(ours.error, QString());
        // Sorted copies are compared because the order in which namespaces are declared has no
        // meaning in XML.
        QStringList wanted = theirs.namespaces;
        QStringList got = ours.namespaces;
        wanted.sort();
        got.sort();
        EXPECT_EQ(got, wanted) << version;
    }
}

// Unlike the golden comparison, this looks at the values an XML parser hands out, so it holds
// whatever escaping or CDATA layout the writer picks.
TEST(WordPressWriters, ReadBackGivesWhatWentIn)
{
    test::TempDir dir;
    const WordPressOptions o = options(dir.file(QStringLiteral("import.xml")));
    ASSERT_FALSE(writewxr11(test::smalltree().docs, o).failed);
    const test::WxrFile file = test::readwxr(o.output);
    ASSERT_EQ(file.error, QString());
    // The checks below index items 0 to 3, so a wrong count has to end the test here rather than
    // read past the end.
    ASSERT_EQ(file.items.size(), 4u) << "the short document is skipped";
    EXPECT_EQ(file.definitions, (QStringList{u(u"Техника"), u(u"Телефоны")}));

    const test::WxrItem& first = file.items[0];
    EXPECT_EQ(first.title, u(u"Первая новость"));
    // The line end is a single "\n" here and in the other read-back texts, since an XML parser
    // hands on CRLF as LF.
    EXPECT_EQ(first.content, u(u"<p>Текст первой новости, довольно длинный.</p>\n"));
    EXPECT_EQ(first.excerpt, u(u"Кратко\nо главном"));
    // The item carries the category in lower case, while the definition checked above keeps the
    // capital letter of the same word.
    EXPECT_EQ(first.category, u(u"телефоны"));
    EXPECT_EQ(first.categorynicename, QStringLiteral("telefoni"));
    EXPECT_EQ(first.tags, (QStringList{u(u"телефоны"), u(u"новинки")}));

    const test::WxrItem& second = file.items[1];
    EXPECT_EQ(second.title, u(u"Старая история"));
    EXPECT_EQ(second.content, u(u"Текст старой истории с отзывом.\n"));
    EXPECT_EQ(second.category, u(u"Архив"));
    EXPECT_EQ(second.comments, QStringList{u(u"Отлично!")});
    EXPECT_EQ(second.commentauthors, QStringList{u(u"Иван")});

    const test::WxrItem& third = file.items[2];
    EXPECT_EQ(third.metakeys, QStringList{QStringLiteral("source")});
    EXPECT_EQ(third.metavalues, QStringList{u(u"книга")});
    EXPECT_EQ(third.postdate, QStringLiteral("2024-05-01 10:00:00"));
    EXPECT_EQ(third.tags, (QStringList{QStringLiteral("howto"), u(u"настройка")}));
    EXPECT_EQ(third.category, u(u"Статьи"));

    const test::WxrItem& fourth = file.items[3];
    EXPECT_EQ(fourth.commentauthors, QStringList{QStringLiteral("admin")});
    EXPECT_EQ(fourth.category, u(u"телефоны"));
}

// Feeds both writers with texts that break naive XML output. Both files must be well formed, but
// only the WXR 1.1 file is read back and compared value by value.
TEST(WordPressWriters, HostileDocumentsStayWellFormedAndRoundTrip)
{
    test::TempDir dir;
    test::FakeDocuments f;
    // The group is created before any document and so takes node 0. The checks at the end rely on
    // this: item i belongs to node i + 1.
    const int g = f.group(QStringLiteral("A & B <grp> \"q\""));
    struct Case {
        QString title;
        QString text;
        QString description;
    };
    // A title whose 300-unit cut falls inside an emoji.
    const QString longtitle = QString(299, u'x') + u(u"😀") + QStringLiteral("tail");
    // Each row brings its own hazards. "]]>" would end a CDATA section early, also when a further
    // "]" stands before it. The control characters 0x0B and 0x01 and the code point U+FFFE are not
    // allowed in XML 1.0, and a lone surrogate has no UTF-8 form. The emoji row adds direction
    // marks, combining marks and right-to-left text, whose title and description have to come back
    // unchanged.
    const std::vector<Case> cases = {
        {QStringLiteral("Tom & Jerry"), QStringLiteral("a]]>b ]]> c]]]>d\r\n"), QString()},
        {QStringLiteral("<b>bold</b> &nbsp; it"), QStringLiteral("text with \x0B vertical tab\r\n"),
         QStringLiteral("desc ]]> with \x01 control")},
        {u(u"Эмодзи 😀 и \u202Eобратно\u202C, e\u0301"),
         u(u"Zalgo T̷̢̯̭̈ text 🚀🌟 السلام\r\n[POSTMETA]k<1>///v & <2> ]]>[/POSTMETA]\r\n"),
         u(u"🅰️")},
        {longtitle,
         QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate and ") +
             QChar(0xFFFE) + QStringLiteral(" nonchar\r\n"),
         QString()},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        f.document(QStringLiteral("/d/doc%1.htm").arg(i), g,
                   cases[i].text + QString(40, u'.') + QStringLiteral("\r\n"),
                   {QStringLiteral("t&1, <t2>, \"q\""), cases[i].title, cases[i].description, {}});

    // The challenge strings of the shared sample, as titles and texts.
    const QString challenges = test::testdata(QStringLiteral("wxr/wxr-utf-8-challenges.xml"));
    // Without the sample the test still runs on the four rows above, and the loop over the
    // remaining items at the end then has nothing to do.
    if (QFile::exists(challenges)) {
        const test::WxrFile sample = test::readwxr(challenges);
        ASSERT_EQ(sample.error, QString());
        // All these documents share one path. Each must still give an item of its own, which the
        // count below checks.
        for (const test::WxrItem& item : sample.items)
            f.document(QStringLiteral("/d/challenge.htm"), g, item.content + QStringLiteral("\r\n"),
                       {item.tags.join(u','), item.title, item.excerpt, {}});
    }

    WordPressOptions o = options(dir.file(QStringLiteral("hostile.xml")));
    o.author = QStringLiteral("me & <you>");
    // Sample texts may be shorter than the default minimum. A skipped one would shift all later
    // items against their nodes.
    o.minlength = 0;
    ASSERT_FALSE(writewxr11(f.docs, o).failed);
    o.output = dir.file(QStringLiteral("hostile10.xml"));
    ASSERT_FALSE(writewxr10(f.docs, o).failed);
    for (const QString& name : {QStringLiteral("hostile.xml"), QStringLiteral("hostile10.xml")})
        EXPECT_EQ(test::xmllinterrors(dir.file(name)), QString()) << name.toStdString();

    const test::WxrFile file = test::readwxr(dir.file(QStringLiteral("hostile.xml")));
    ASSERT_EQ(file.error, QString());
    // One node is the group and the rest are documents. With the four rows alone there are 5 nodes
    // and 4 items.
    ASSERT_EQ(file.items.size(), f.docs.nodes.size() - 1);
    EXPECT_EQ(file.items[0].title, QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(file.items[0].content,
              QStringLiteral("a]]>b ]]> c]]]>d\n") + QString(40, u'.') + QStringLiteral("\n"));
    EXPECT_EQ(file.items[1].title, QStringLiteral("<b>bold</b> &nbsp; it"));
    // The vertical tab is dropped and nothing takes its place, so the spaces on its two sides now
    // meet. The 25 units compared are 23 of text, the line end and the first dot of the padding.
    EXPECT_EQ(file.items[1].content.left(25), QStringLiteral("text with  vertical tab\n."));
    EXPECT_EQ(file.items[1].excerpt, QStringLiteral("desc ]]> with  control"));
    // The tag string is split at its commas, and the space after each comma does not become part
    // of the next tag.
    EXPECT_EQ(file.items[1].tags, (QStringList{QStringLiteral("t&1"), QStringLiteral("<t2>"),
                                               QStringLiteral("\"q\"")}));
    EXPECT_EQ(file.items[2].title, cases[2].title);
    // The text before "///" becomes the key and the rest the value, so "k<1>///v & <2> ]]>" gives
    // "k<1>" and "v & <2> ]]>".
    EXPECT_EQ(file.items[2].metakeys, QStringList{QStringLiteral("k<1>")});
    EXPECT_EQ(file.items[2].metavalues, QStringList{QStringLiteral("v & <2> ]]>")});
    EXPECT_EQ(file.items[2].excerpt, cases[2].description);
    // This document has no [CATS] block, so its group's name serves as the category, with its
    // capital letters kept.
    EXPECT_EQ(file.items[2].category, QStringLiteral("A & B <grp> \"q\""));
    // The emoji takes units 299 and 300, counted from 0. A plain cut at 300 units would keep the
    // first half of the pair, so the title ends one unit earlier, at 299.
    EXPECT_EQ(file.items[3].title, QString(299, u'x')) << "the cut stops before the emoji";
    EXPECT_FALSE(file.items[3].content.contains(QChar(0xFFFE)));
    // Starts after the four handwritten rows, whose expectations are spelled out above. A row
    // added to or taken from the list has to move this start too.
    for (size_t i = 4; i < file.items.size(); ++i) {
        const test::WxrItem& item = file.items[i];
        const QString titlein = f.docs.nodes[i + 1].attributes.title;
        EXPECT_EQ(item.title, cutunits(titlein, 300));
        const QString text = f.docs.documenttext(f.docs.nodes[i + 1]);
        // Blank lines at the start and end of a document are not expected back, so they are
        // removed from the source text before the comparison.
        EXPECT_EQ(item.content, test::asread(joinlines(splitlines(
                                    deletetrailingblanklines(deleteleadingblanklines(text))))))
            << i;
    }
}

namespace {

// What a reader that takes the text between tags as it stands gets (WordPress's pattern
// parser): every element opened by `open` (its start tag up to the first ">"), its content up
// to `close`, with CDATA sections unwrapped and joined and nothing else decoded.
QStringList verbatim(const QString& text, const QString& open, const QString& close)
{
    QStringList found;
    // The loop steps on by setting the position to the closing tag just found. It relies on every
    // element it opens being closed, which the well-formedness check on the file covers.
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at)) {
        // The opening text may stop short of the ">", as in "<category domain=\"post_tag\"", which
        // lets one search match whatever nicename follows. The first ">" after it is taken as the
        // end of the tag, so an unescaped ">" inside an attribute would shift the text found.
        const qsizetype start = text.indexOf(u'>', at) + 1;
        const qsizetype end = text.indexOf(close, start);
        QString raw = text.mid(start, end - start);
        // Text that does not begin with a CDATA section is returned as it stands. An "&amp;" would
        // stay undecoded and differ from the expected name, which is how a field escaped the other
        // way is noticed.
        if (raw.startsWith(QStringLiteral("<![CDATA["))) {
            QString joined;
            // A text holding "]]>" has to be spread over several sections. For example
            // "<![CDATA[x]]]]><![CDATA[>y]]>" gives "x]]" and then ">y", joined to "x]]>y". The 9
            // is the length of "<![CDATA[" and the 3 that of "]]>".
            for (qsizetype c = raw.indexOf(QStringLiteral("<![CDATA[")); c >= 0;
                 c = raw.indexOf(QStringLiteral("<![CDATA["), c)) {
                const qsizetype stop = raw.indexOf(QStringLiteral("]]>"), c + 9);
                joined += raw.mid(c + 9, stop - c - 9);
                c = stop + 3;
            }
            raw = joined;
        }
        found << raw;
        at = end;
    }
    return found;
}

} // namespace

// Titles, terms, custom fields and comment authors go inside CDATA as WordPress writes them, so
// that an XML parser and a reader that takes the text between the tags as it stands get the
// same texts: with "&", "<", "]]>" and Cyrillic alike.
TEST(WordPressWriters, EveryParserReadsTheSameNamesTitlesAndFields)
{
    const QString hard = u(u"Tom & Jerry <b> a]]>b Ёлка");
    test::FakeDocuments f;
    // One document fills every field under test: a category path of two levels, two custom fields,
    // a comment with its author, tags and a title. Each of them holds "]]>" somewhere, so a field
    // written without splitting its section fails.
    f.document(QStringLiteral("/d/a.htm"), f.group(QStringLiteral("g")),
               u(u"<p>Текст</p>\r\n[CATS]Кино & ТВ///Мульт <1> ]]> ёж[/CATS]\r\n"
                 u"[POSTMETA]ключ & <k> ]]>///значение & <v> ]]> ё[/POSTMETA]\r\n"
                 u"[POSTMETA]plain///x[/POSTMETA]\r\n"
                 u"[COMMENT][NAME]Иван & <Ко> ]]>[/NAME]Спасибо[/COMMENT]\r\n"),
               {u(u"a & b, <c>, x]]>y, ёлка"), hard, {}, {}});
    test::TempDir dir;
    const QString output = dir.file(QStringLiteral("import.xml"));
    const test::WxrFile parsed = writtenandread(f, output);
    ASSERT_EQ(parsed.error, QString());
    ASSERT_EQ(parsed.items.size(), 1u);
    const test::WxrItem& item = parsed.items[0];
    // The first 3 bytes are the UTF-8 mark and are not part of the text.
    const QString text = QString::fromUtf8(test::filebytes(output).mid(3));

    const QStringList titles = {hard};
    const QStringList tags = {QStringLiteral("a & b"), QStringLiteral("<c>"),
                              QStringLiteral("x]]>y"), u(u"ёлка")};
    const QStringList names = {u(u"Кино & ТВ"), u(u"Мульт <1> ]]> ёж")};
    const QStringList keys = {u(u"ключ & <k> ]]>"), QStringLiteral("plain")};
    const QStringList values = {u(u"значение & <v> ]]> ё"), QStringLiteral("x")};
    const QStringList authors = {u(u"Иван & <Ко> ]]>")};

    EXPECT_EQ(QStringList{item.title}, titles);
    EXPECT_EQ(item.tags, tags);
    EXPECT_EQ(parsed.definitions, names);
    // Only the last level of the path becomes the item's category, and in lower case, whereas the
    // definitions list both levels with their capitals.
    EXPECT_EQ(item.category, u(u"мульт <1> ]]> ёж"));
    EXPECT_EQ(item.metakeys, keys);
    EXPECT_EQ(item.metavalues, values);
    EXPECT_EQ(item.commentauthors, authors);

    // The expected list has a single entry, so this also requires that no other plain <title>
    // element stands anywhere in the file, the channel's head included.
    EXPECT_EQ(verbatim(text, QStringLiteral("<title>"), QStringLiteral("</title>")), titles);
    EXPECT_EQ(verbatim(text, QStringLiteral("<category domain=\"post_tag\""),
                       QStringLiteral("</category>")),
              tags);
    EXPECT_EQ(verbatim(text, QStringLiteral("<wp:cat_name>"), QStringLiteral("</wp:cat_name>")),
              names);
    EXPECT_EQ(verbatim(text, QStringLiteral("<category domain=\"category\""),
                       QStringLiteral("</category>")),
              QStringList{item.category});
    EXPECT_EQ(verbatim(text, QStringLiteral("<wp:meta_key>"), QStringLiteral("</wp:meta_key>")),
              keys);
    EXPECT_EQ(verbatim(text, QStringLiteral("<wp:meta_value>"), QStringLiteral("</wp:meta_value>")),
              values);
    EXPECT_EQ(verbatim(text, QStringLiteral("<wp:comment_author>"),
                       QStringLiteral("</wp:comment_author>")),
              authors);
    // The nicenames of the definitions are read alike too.
    EXPECT_EQ(verbatim(text, QStringLiteral("<wp:category_parent>"),
                       QStringLiteral("</wp:category_parent>"))
                  .value(1),
              verbatim(text, QStringLiteral("<wp:category_nicename>"),
                       QStringLiteral("</wp:category_nicename>"))
                  .value(0));
}

// Takes content and custom fields out of a sample export, puts them into a document in the
// program's own markup and expects the same values after writing and reading.
TEST(WordPressWriters, CrazyCdataOfTheSampleRoundTrips)
{
    const QString sample = test::testdata(QStringLiteral("wxr/crazy-cdata-escaped.xml"));
    HV_REQUIRE_TESTDATA(sample);
    const test::WxrFile in = test::readwxr(sample);
    ASSERT_EQ(in.error, QString());
    ASSERT_EQ(in.items.size(), 1u);
    const test::WxrItem& source = in.items[0];
    QString text = source.content + QStringLiteral("\r\n");
    // Keys and values are parallel lists, one entry of each per field. Every pair is turned into a
    // [POSTMETA] block, which the writer has to take out of the content again.
    for (qsizetype i = 0; i < source.metakeys.size(); ++i)
        text += QStringLiteral("[POSTMETA]") + source.metakeys[i] + QStringLiteral("///") +
                source.metavalues[i] + QStringLiteral("[/POSTMETA]");
    test::FakeDocuments f;
    f.document(QStringLiteral("/d/hello.htm"), f.group(QStringLiteral("g")), text,
               {{}, source.title, {}, {}});
    test::TempDir dir;
    const test::WxrFile out = writtenandread(f, dir.file(QStringLiteral("c.xml")));
    ASSERT_EQ(out.error, QString());
    ASSERT_EQ(out.items.size(), 1u);
    // The one extra line end is that of the "\r\n" appended above, read back as "\n".
    EXPECT_EQ(out.items[0].content, source.content + QStringLiteral("\n"));
    EXPECT_EQ(out.items[0].metakeys, source.metakeys);
    EXPECT_EQ(out.items[0].metavalues, source.metavalues);
}

// The two definitions are the two levels of the path, Sport and Football. The second document with
// the same path adds none, so the ids go straight on to 3 and 4 for the third document.
TEST(WordPressWriters, SameCategoryPathTwiceGivesTwoDefinitions)
{
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    // The 30 characters keep each document above the default minimum of 25 whatever the markup
    // after them counts for.
    const QString body = QString(30, u'x') + QStringLiteral("\r\n");
    f.document(QStringLiteral("/d/a.htm"), g,
               body + QStringLiteral("[CATS]Sport///Football[/CATS]"));
    // The lower-case [cats] block gives no category and must not show up in the output either. The
    // path comes from the upper-case block after it.
    f.document(QStringLiteral("/d/b.htm"), g,
               body + QStringLiteral("[cats]x[/cats][CATS]Sport///Football[/CATS]"));
    // Text after "***" is the nicename to use in place of one made from the name, so
    // "Top***My-Nice" is named Top and has the nicename My-Nice.
    f.document(QStringLiteral("/d/c.htm"), g,
               body + QStringLiteral("[CATS]Top***My-Nice///Sub***Given&Nice[/CATS]"));
    test::TempDir dir;
    const WordPressOptions o = options(dir.file(QStringLiteral("c.xml")));
    ASSERT_FALSE(writewxr11(f.docs, o).failed);
    const QString text = QString::fromUtf8(test::filebytes(o.output));
    // A child refers to its parent by nicename, not by name: Sub has the parent "My-Nice", not
    // "Top". The closing "<item>" shows that no fifth definition follows and that the definitions
    // stand before the items.
    const QString defs = QStringLiteral(
        "<wp:category><wp:term_id>1</wp:term_id><wp:category_nicename><![CDATA[sport]]></"
        "wp:category_nicename><wp:category_parent><![CDATA[]]></"
        "wp:category_parent><wp:cat_name><![CDATA[Sport]]></wp:cat_name></wp:category>\r\n"
        "<wp:category><wp:term_id>2</wp:term_id><wp:category_nicename><![CDATA[football]]></"
        "wp:category_nicename><wp:category_parent><![CDATA[sport]]></"
        "wp:category_parent><wp:cat_name><![CDATA[Football]]></wp:cat_name></wp:category>\r\n"
        "<wp:category><wp:term_id>3</wp:term_id><wp:category_nicename><![CDATA[My-Nice]]></"
        "wp:category_nicename><wp:category_parent><![CDATA[]]></"
        "wp:category_parent><wp:cat_name><![CDATA[Top]]></wp:cat_name></wp:category>\r\n"
        "<wp:category><wp:term_id>4</wp:term_id><wp:category_nicename><![CDATA[Given&Nice]]></"
        "wp:category_nicename><wp:category_parent><![CDATA[My-Nice]]></"
        "wp:category_parent><wp:cat_name><![CDATA[Sub]]></wp:cat_name></wp:category>\r\n"
        "\r\n<item>");
    EXPECT_TRUE(text.contains(defs)) << text.toStdString();
    EXPECT_EQ(
        text.count(QStringLiteral(
            "<category domain=\"category\" nicename=\"football\"><![CDATA[football]]></category>")),
        2);
    // A nicename given by hand stays as typed in the definition but is in lower case on the item,
    // and being an attribute there its "&" is escaped instead of wrapped in CDATA.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<category domain=\"category\" nicename=\"given&amp;nice\"><![CDATA[sub]]></category>")));
    EXPECT_FALSE(text.contains(QStringLiteral("[cats]")));
    EXPECT_EQ(test::xmllinterrors(o.output), QString());
}

// With the smallest part size each of the three items fills a part, and one more part without
// items closes the set. The reported file is that last part.
TEST(WordPressWriters, PartSizeOneWritesEveryItemIntoAPartAndSkipsExistingParts)
{
    test::TempDir dir;
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    for (int i = 0; i < 3; ++i)
        f.document(QStringLiteral("/d/%1.htm").arg(i), g,
                   QString(40, QChar(u'a' + i)) + QStringLiteral("\r\n"));
    // Takes the first part name of the stem "import". The WXR 1.1 run has to start at 1 and leave
    // this file alone, while the WXR 1.0 run, with the stem "import10", starts at 0.
    dir.write(QStringLiteral("out/import_part_0.xml"), "old");
    for (const bool old : {false, true}) {
        WordPressOptions o = options(
            dir.file(old ? QStringLiteral("out/import10.xml") : QStringLiteral("out/import.xml")));
        o.partkb = 1;
        const ExportOutcome outcome = (old ? writewxr10 : writewxr11)(f.docs, o, {});
        ASSERT_FALSE(outcome.failed);
        const QString stem = old ? QStringLiteral("import10") : QStringLiteral("import");
        const int first = old ? 0 : 1;
        EXPECT_EQ(outcome.writtenfile,
                  dir.file(QStringLiteral("out/%1_part_%2.xml").arg(stem).arg(first + 3)));
        EXPECT_FALSE(QFileInfo::exists(o.output)) << "nothing at the path itself";
        // Covers parts 1 to 4 in the first run and 0 to 3 in the second. The last one holds no
        // item but must still be a complete XML file.
        for (int n = first; n <= first + 3; ++n) {
            const QString part = dir.file(QStringLiteral("out/%1_part_%2.xml").arg(stem).arg(n));
            EXPECT_EQ(test::xmllinterrors(part), QString()) << part.toStdString();
            const test::WxrFile read = test::readwxr(part);
            EXPECT_EQ(read.items.size(), n < first + 3 ? 1u : 0u) << part.toStdString();
        }
    }
    EXPECT_EQ(dir.read(QStringLiteral("out/import_part_0.xml")), QByteArray("old"));
    // The limit is 613.5 for each kilobyte asked for: 2000 gives 1227000, and 1 gives 613.5,
    // rounded up to 614.
    EXPECT_EQ(partlimit(2000), 1227000);
    EXPECT_EQ(partlimit(1), 614);
}

// A part size typed beyond what the limit's number holds asks for one file, and gets one: the
// limit stops at the largest, instead of wrapping round to a part for every item.
TEST(WordPressWriters, APartSizeOfMillionsOfKilobytesWritesOneFile)
{
    // 3500000 times 613.5 is 2147250000, just below the largest int, 2147483647. 3600000 would
    // give 2208600000 and is held at that largest value.
    EXPECT_EQ(partlimit(3500000), 2147250000);
    EXPECT_EQ(partlimit(3600000), std::numeric_limits<int>::max());
    EXPECT_EQ(partlimit(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    test::TempDir dir;
    // Each format gets its own folder, so that the listing below shows exactly what one run wrote.
    for (const bool old : {false, true}) {
        WordPressOptions o = options(dir.file(old ? QStringLiteral("wxr10/import.xml")
                                                  : QStringLiteral("wxr11/import.xml")));
        o.partkb = 4000000;
        const ExportOutcome outcome =
            (old ? writewxr10 : writewxr11)(test::smalltree().docs, o, {});
        ASSERT_FALSE(outcome.failed);
        EXPECT_EQ(outcome.writtenfile, o.output);
        EXPECT_EQ(QDir(folderpart(o.output)).entryList(QDir::Files),
                  QStringList{QStringLiteral("import.xml")});
        EXPECT_EQ(test::readwxr(o.output).items.size(), 4u);
    }
}

// The only dot in this path belongs to the folder. Taking the last dot of the whole path for the
// start of the extension would put the part number into the folder's name.
TEST(WordPressWriters, PartNamesOfAPathWithoutAnExtensionStayInItsFolder)
{
    test::TempDir dir;
    test::FakeDocuments f;
    f.document(QStringLiteral("/d/a.htm"), f.group(QStringLiteral("g")), QString(40, u'a'));
    WordPressOptions o = options(dir.file(QStringLiteral("first.last/import")));
    o.partkb = 1;
    const ExportOutcome outcome = writewxr11(f.docs, o);
    EXPECT_EQ(outcome.writtenfile, dir.file(QStringLiteral("first.last/import_part_1")));
    for (const char* part : {"first.last/import_part_0", "first.last/import_part_1"})
        EXPECT_EQ(test::xmllinterrors(dir.file(QString::fromLatin1(part))), QString()) << part;
}

// A plain file stands where the target needs a folder, so nothing can be created below it. Both
// the single-file way and the way with parts must report the failure, and the final listing shows
// that neither left anything behind.
TEST(WordPressWriters, UnwritableTargetFailsWithoutAPartialFile)
{
    test::TempDir dir;
    dir.write(QStringLiteral("blocker"), "a file where a folder should be");
    for (const int partkb : {2000, 1}) {
        WordPressOptions o = options(dir.file(QStringLiteral("blocker/import.xml")));
        o.partkb = partkb;
        EXPECT_TRUE(writewxr11(test::smalltree().docs, o).failed);
        EXPECT_TRUE(writewxr10(test::smalltree().docs, o).failed);
    }
    EXPECT_EQ(test::filesbelow(dir.path()), QStringList{QStringLiteral("blocker")});
}

TEST(WordPressWriters, MinimumLengthStatusesAndScheduleOrder)
{
    test::FakeDocuments f;
    const int g = f.group(QStringLiteral("g"));
    // The line end does not count towards the length. With it the 24 characters of the next
    // document would come to 26 and pass the minimum of 25.
    f.document(QStringLiteral("/d/exact.htm"), g, QString(25, u'a') + QStringLiteral("\r\n"));
    f.document(QStringLiteral("/d/short.htm"), g, QString(24, u'b') + QStringLiteral("\r\n"));
    f.document(QStringLiteral("/d/third.htm"), g, QString(30, u'c'));
    f.document(QStringLiteral("/d/fourth.htm"), g, QString(30, u'd'));
    test::TempDir dir;
    struct Case {
        QString status;
        bool scheduled;
        QStringList schedule;
        QStringList wantedstatuses;
        QStringList wanteddates;
    };
    // The Russian words for published and draft map to "publish" and "draft", and an unknown
    // status is written empty. In the last row the schedule overrides the draft status: each entry
    // is a date, "@" and a status, handed out in item order. Two entries serve three items, so the
    // third falls back to "publish" without a date.
    const std::vector<Case> cases = {
        {u(u"опубликована"), false, {}, {"publish", "publish", "publish"}, {"", "", ""}},
        {u(u"черновик"), false, {}, {"draft", "draft", "draft"}, {"", "", ""}},
        {QStringLiteral("other"), false, {}, {"", "", ""}, {"", "", ""}},
        {u(u"черновик"),
         true,
         {"2030-01-02 10:11:12@future", "@publish"},
         {"future", "publish", "publish"},
         {"2030-01-02 10:11:12", "", ""}},
    };
    for (const bool old : {false, true}) {
        for (const Case& c : cases) {
            // Every run writes to the same path. A single file is replaced, unlike parts, which
            // move on to a free number.
            WordPressOptions o = options(dir.file(QStringLiteral("s.xml")));
            o.status = c.status;
            o.scheduled = c.scheduled;
            o.schedule = c.schedule;
            ASSERT_FALSE((old ? writewxr10 : writewxr11)(f.docs, o, {}).failed);
            EXPECT_EQ(test::xmllinterrors(o.output), QString());
            const test::WxrFile file = test::readwxr(o.output);
            ASSERT_EQ(file.items.size(), 3u) << "exactly the minimum is written, one less skipped";
            QStringList statuses;
            QStringList dates;
            for (const test::WxrItem& item : file.items) {
                statuses << item.status;
                dates << item.postdate;
            }
            EXPECT_EQ(statuses, c.wantedstatuses) << c.status.toStdString() << old;
            EXPECT_EQ(dates, c.wanteddates) << c.status.toStdString() << old;
        }
    }
}

// Selecting a group takes in the documents of its subgroups but leaves out those that belong to no
// group. Writing everything includes both kinds.
TEST(WordPressWriters, SelectedGroupAndDocumentsOutsideEveryGroup)
{
    test::FakeDocuments f;
    const QString body = QString(30, u'x');
    const int top = f.group(QStringLiteral("top"));
    const int sub = f.group(QStringLiteral("sub"), top);
    f.document(QStringLiteral("/d/in.htm"), sub, body);
    f.document(QStringLiteral("/d/outside.htm"), -1, body);
    test::TempDir dir;
    WordPressOptions o = options(dir.file(QStringLiteral("a.xml")));
    o.common.all = false;
    o.common.selectedgroup = f.id(top);
    ASSERT_FALSE(writewxr10(f.docs, o).failed);
    EXPECT_EQ(test::xmllinterrors(o.output), QString());
    test::WxrFile file = test::readwxr(o.output);
    // Definitions begin below the selected group: "top" itself gives none, and "sub" is the only
    // one.
    EXPECT_EQ(file.definitions, QStringList{QStringLiteral("sub")})
        << "the selected group has none";
    ASSERT_EQ(file.items.size(), 1u);
    EXPECT_EQ(file.items[0].category, QStringLiteral("sub"));

    o.common.all = true;
    ASSERT_FALSE(writewxr11(f.docs, o).failed);
    EXPECT_EQ(test::xmllinterrors(o.output), QString());
    file = test::readwxr(o.output);
    ASSERT_EQ(file.items.size(), 2u);
    EXPECT_EQ(file.items[1].category, QString()) << "no category line outside every group";
    // The reader gives an empty category both for a missing line and for an empty one, so the raw
    // text is searched to tell them apart.
    EXPECT_FALSE(
        QString::fromUtf8(test::filebytes(o.output)).contains(QStringLiteral("nicename=\"\"")));
    ASSERT_FALSE(writewxr10(f.docs, o).failed);
    EXPECT_EQ(test::readwxr(o.output).items[1].category, QString());
    EXPECT_EQ(test::xmllinterrors(o.output), QString());

    o.common.all = false;
    o.common.selectedgroup = f.id(sub);
    // A tree of one group without documents. The export must succeed and leave a well-formed file
    // with no items instead of failing or writing nothing.
    const test::FakeDocuments empty = [] {
        test::FakeDocuments e;
        e.group(QStringLiteral("alone"));
        return e;
    }();
    o.common.selectedgroup = empty.id(0);
    ASSERT_FALSE(writewxr11(empty.docs, o).failed);
    EXPECT_EQ(test::xmllinterrors(o.output), QString());
    EXPECT_TRUE(test::readwxr(o.output).items.empty());
}
