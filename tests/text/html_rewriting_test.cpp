/*
 * Checks the routines that read or rewrite picture and link addresses in HTML and those that
 * reshape tags and paragraphs. Most tests are tables of input and exact expected output, so letter
 * case, quotes and spaces left in the result matter too. Where a routine depends on files, the
 * test first builds a small tree in a temporary folder and splices the real absolute paths into
 * the HTML. The copying test is judged by the files found in the output folder, the others by the
 * returned strings or lists.
 */
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "text/html/html_rewriting.h"

#include <QFile>

using namespace hv;

namespace {

using hv::test::u;

// The "file:\\\" form a stored document holds for an absolute path.
QString backslashform(const QString& path)
{
    QString p = path;
    // The slashes are turned before the prefix is added: "/tmp/a.jpg" becomes "\tmp\a.jpg", and
    // with the two backslashes of the prefix the result is "file:\\\tmp\a.jpg".
    p.replace(u'/', u'\\');
    return QStringLiteral("file:\\\\") + p; // path starts with "\", which makes the third
}

// A picture list as the window keeps it: it appends what the search adds.
struct ListBox {
    // Passed to the search as the paths already known; the test appends each result to it, so a
    // second search sees what the first one added.
    QStringList items;
};

} // namespace

TEST(LocalPicturePath, Forms)
{
    EXPECT_EQ(localpicturepath(u(u"file:///home/u/a.jpg")), u(u"/home/u/a.jpg"));
    EXPECT_EQ(localpicturepath(u(u"file:\\\\\\home\\u\\a.jpg")), u(u"/home/u/a.jpg"));
    // Before a drive letter all three separators are dropped, while a path without one keeps the
    // third as its root: "c:/pics/a.jpg" against "/home/u/a.jpg".
    EXPECT_EQ(localpicturepath(u(u"file:\\\\\\c:\\pics\\a.jpg")), u(u"c:/pics/a.jpg"));
    EXPECT_EQ(localpicturepath(u(u"file:///c:/pics/a.jpg")), u(u"c:/pics/a.jpg"));
    // The prefix is matched with its letter case unless the second argument is true. A refused
    // address gives an empty optional, not an empty path.
    EXPECT_FALSE(localpicturepath(u(u"FILE:///home/a.jpg")));
    EXPECT_EQ(localpicturepath(u(u"FILE:///home/a.jpg"), true), u(u"/home/a.jpg"));
    // Two slashes are not enough: what follows them would be a host name, not a path.
    EXPECT_FALSE(localpicturepath(u(u"file://home/a.jpg")));
    EXPECT_FALSE(localpicturepath(u(u"images/a.jpg")));
}

TEST(RebaseImgSrcs, Cases)
{
    test::TempDir dir;
    const QString pic = dir.write(QStringLiteral("pics/a.jpg"), "jpg");
    // The path begins with "/", so two slashes here give the three that the local form needs.
    const QString local = QStringLiteral("file://") + pic;
    struct Case {
        QString html;
        QString base;
        // When true, a src is rebased whether or not its file exists; when false, only a "file:"
        // address of an existing file is. That is why c:\pics\a.jpg changes in the first case and
        // stays in the second. In both modes only the name after the last separator is kept, and a
        // base without a closing slash gets one: "/img" and "a.jpg" give "/img/a.jpg".
        bool all;
        QString out;
    } cases[] = {
        {u(u"<img src=c:\\pics\\a.jpg>"), u(u"/img/"), true, u(u"<img src=/img/a.jpg>")},
        {u(u"<img src=c:\\pics\\a.jpg>"), u(u"/img/"), false, u(u"<img src=c:\\pics\\a.jpg>")},
        {"<img src=" + local + ">", u(u"/img/"), false, u(u"<img src=/img/a.jpg>")},
        {"<img src=" + backslashform(pic) + ">", u(u"/img"), false, u(u"<img src=/img/a.jpg>")},
        {"<img src=" + local.toUpper() + ">", u(u"/img"), false,
         "<img src=" + local.toUpper() + ">"},
        {u(u"<img src=file:///no/such.jpg>"), u(u"/img"), false,
         u(u"<img src=file:///no/such.jpg>")},
        {u(u"<IMG alt=x SRC=\"a b/c.png\" />"), u(u"http:\\\\cdn\\"), true,
         u(u"<IMG alt=x SRC=\"http://cdn/c.png\" />")},
        {u(u"<img alt=x><a href=a.jpg>"), u(u"/img"), true, u(u"<img alt=x><a href=a.jpg>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rebaseimgsrcs(c.html, c.base, c.all), c.out) << c.html.toStdString();
}

TEST(CopyLocalImages, CopiesPicturesOnlyAndStaysInTheDocumentFolder)
{
    test::TempDir dir;
    dir.write(QStringLiteral("docs/images/a.jpg"), "a");
    dir.write(QStringLiteral("docs/images/b.JPG"), "new b");
    dir.write(QStringLiteral("docs/images/c.png"), "c");
    dir.write(QStringLiteral("docs/d.gif"), "d");
    // This file and secret.jpg really exist, so their absence from the output shows that they were
    // refused, the one for its type and the other for its place, not that they could not be found.
    dir.write(QStringLiteral("docs/notes.txt"), "secret notes");
    dir.write(QStringLiteral("secret.jpg"), "outside");
    const QString abs = dir.write(QStringLiteral("elsewhere/e.webp"), "e");
    dir.write(QStringLiteral("out/b.JPG"), "old b");
    const QString html =
        "<img src=images/a.jpg><IMG SRC='images\\b.JPG'><img src=\\images\\c.png>"
        "<img src=images/../d.gif><img src=../secret.jpg><img src=images/../../secret.jpg>"
        "<img src=notes.txt><img src=http://x.org/w.jpg><img src=missing.jpg>"
        "<img src=file://" +
        abs + ">";
    // Relative addresses are resolved from the folder of page.html and judged after ".." is worked
    // out: images/../d.gif stays inside docs and is copied, images/../../secret.jpg leaves it and
    // is not. An absolute file: address is copied from outside that folder as well, as e.webp
    // shows.
    copylocalimages(html, dir.path() + "out", dir.file(QStringLiteral("docs/page.html")));

    EXPECT_EQ(dir.read(QStringLiteral("out/a.jpg")), "a");
    EXPECT_EQ(dir.read(QStringLiteral("out/b.JPG")), "old b"); // never overwritten
    EXPECT_EQ(dir.read(QStringLiteral("out/c.png")), "c");
    EXPECT_EQ(dir.read(QStringLiteral("out/d.gif")), "d");
    EXPECT_EQ(dir.read(QStringLiteral("out/e.webp")), "e");
    EXPECT_FALSE(dir.exists(QStringLiteral("out/secret.jpg")));
    EXPECT_FALSE(dir.exists(QStringLiteral("out/notes.txt")));
    EXPECT_FALSE(dir.exists(QStringLiteral("out/w.jpg")));
    EXPECT_FALSE(dir.exists(QStringLiteral("out/missing.jpg")));
}

TEST(ListLocalImages, AddsEachExistingLocalPathOnce)
{
    test::TempDir dir;
    const QString a = dir.write(QStringLiteral("a.jpg"), "a");
    const QString b = dir.write(QStringLiteral("B.png"), "b");
    dir.write(QStringLiteral("rel.jpg"), "r");
    ListBox list;
    // The upper-cased path stands for B.png already being listed: known paths are compared without
    // letter case, so b is not added again.
    list.items = {QStringLiteral("/kept/first.jpg"), b.toUpper()};
    const QString doc = "<img src=file://" + a + "><img src=" + backslashform(a) +
                        "><img src=file://" + b + "><img src=rel.jpg><img src=file:///no/such.jpg>";
    list.items += listlocalimages(doc, list.items);
    // The second search finds the same document but a fuller list, so it must add nothing. Within
    // the first one, the slash and backslash forms of a.jpg count as one path, and the relative
    // rel.jpg is left out.
    list.items += listlocalimages(doc, list.items);
    EXPECT_EQ(list.items, (QStringList{QStringLiteral("/kept/first.jpg"), b.toUpper(), a}));
}

TEST(DeleteMissingImgTags, KeepsOnlyTagsWhoseFileExists)
{
    test::TempDir dir;
    const QString abs = dir.write(QStringLiteral("abs.jpg"), "x");
    dir.write(QStringLiteral("docs/img/r.jpg"), "x");
    // Serves to give the folder for relative addresses, so img/r.jpg and \img\r.jpg both lead to
    // docs/img/r.jpg.
    const QString doc = dir.file(QStringLiteral("docs/page.html"));
    struct Case {
        QString html, out;
    } cases[] = {
        {u(u"a<img src=img/r.jpg>b"), u(u"a<img src=img/r.jpg>b")},
        {u(u"a<img src=\\img\\r.jpg>b"), u(u"a<img src=\\img\\r.jpg>b")},
        {u(u"a<img src=http://x.org/r.jpg>b"), u(u"ab")},
        {u(u"a<img src=img/none.jpg><img alt=r>b"), u(u"a<img alt=r>b")},
        {"<img src=FILE://" + abs + ">", "<img src=FILE://" + abs + ">"},
        {u(u"<img src=file:///no/such.jpg>"), QString()},
    };
    // A web address has no local file, so its tag goes, while an img without any src stays. The
    // upper-case FILE: prefix is accepted here, unlike in rebaseimgsrcs.
    for (const Case& c : cases)
        EXPECT_EQ(deletemissingimgtags(c.html, doc), c.out) << c.html.toStdString();
}

TEST(TagRewrites, Cases)
{
    struct Case {
        // The calls run while the table is being built, so each row holds a finished result. Rows
        // worth knowing: an attribute is appended even if the tag already has it, "p" does not
        // match "pre", and wrapparagraphs leaves lines with block tags unwrapped but wraps a line
        // of one space.
        QString got, want;
    } cases[] = {
        {simplifyimgtags(u(u"<IMG SRC=a.jpg ALT=x WIDTH=10>")), u(u"<img src=\"a.jpg\">")},
        {simplifyimgtags(u(u"<img alt=x></img>")), u(u"<img alt=x></img>")},
        {simplifyimgtags(u(u"<img alt=\"a\" src='b c.jpg' />")), u(u"<img src=\"b c.jpg\">")},
        {collapsetagwhitespace(u(u"<p\nclass=x   id=y >a\r\n\r\n<b\t>")),
         u(u"<p class=x id=y>a\r\n\r\n<b>")},
        {collapsetagwhitespace(u(u"<") + QString(40, u' ') + u(u"i>")), u(u"<i>")},
        {addtagattribute(u(u"<p>a</p><pre>b</pre>"), u(u"p"), u(u"align=left")),
         u(u"<p align=left>a</p><pre>b</pre>")},
        {addtagattribute(u(u"<br/><br>"), u(u"br"), u(u"x=1")), u(u"<br/><br x=1>")},
        {addtagattribute(u(u"<img src=x />"), u(u"IMG"), u(u" alt=y")), u(u"<img src=x / alt=y>")},
        {addtagattribute(u(u"<p class=a>"), u(u"p"), u(u"class=a")), u(u"<p class=a class=a>")},
        {wrapparagraphs(u(u"a\r\n<h2>b</h2>\r\n\r\nc")),
         u(u"<p>a</p>\r\n<h2>b</h2>\r\n\r\n<p>c</p>\r\n")},
        {wrapparagraphs(u(u" \n<P>x</P>\nsee <hr>")), u(u"<p> </p>\r\n<P>x</P>\r\nsee <hr>\r\n")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RemapHrefs, Cases)
{
    struct Case {
        const char16_t* html;
        // One "old|new" pair per line. A line with an empty old part or without the separator
        // changes nothing, old values match with their letter case, and "a|x|y" is not taken as
        // "a|x" to "y".
        const char16_t* mapping;
        const char16_t* out;
    } cases[] = {
        {u"<a href=/old.html>", u"/old.html|/new.html", u"<a href=/new.html>"},
        {u"<a href=/OLD.html>", u"/old.html|/new.html", u"<a href=/OLD.html>"},
        {u"<a href=/x.html>", u"|/x.html\r\nno separator", u"<a href=/x.html>"},
        {u"<a class=k href=\"a\">t</a>", u"a|b", u"<a class=k href=\"b\">t</a>"},
        // One replacement per value: the first line wins, and chains do not run on.
        {u"<a href=a><a href=b>", u"a|b\r\nb|c\r\na|z", u"<a href=b><a href=c>"},
        {u"<a href=a|x>", u"a|x|y", u"<a href=a|x>"},
        {u"<link href=a>", u"a|b", u"<link href=a>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(remaphrefs(u(c.html), u(c.mapping), u(u"|")), u(c.out))
            << u(c.html).toStdString();
}

TEST(InsertTextAtTag, Cases)
{
    const QString two = u(u"a<img src=1>b<IMG src=2>c");
    const QString more = u(u"<!--more-->");
    struct Case {
        // The number counts matching tags from 1, and 0 or a number past the last leaves the text
        // alone. Closing tags count too: in "<p>a</p><p>b" the second p tag is "</p>", so the bar
        // lands right after it. The last argument puts the text before the tag instead of after
        // it.
        QString got, want;
    } cases[] = {
        {inserttextattag(two, u(u"<img>"), more, 2, false),
         u(u"a<img src=1>b<IMG src=2><!--more-->c")},
        {inserttextattag(two, u(u"img"), more, 1, true),
         u(u"a<!--more--><img src=1>b<IMG src=2>c")},
        {inserttextattag(two, u(u"img"), more, 5, false), two},
        {inserttextattag(two, u(u"img"), more, 0, false), two},
        {inserttextattag(two, u(u"<>"), more, 1, false), two},
        {inserttextattag(u(u"<p>a</p><p>b"), u(u"p"), u(u"|"), 2, false), u(u"<p>a</p>|<p>b")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}
