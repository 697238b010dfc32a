// The workbench window's parts that need no window: its settings files, the tags and their
// suggestions, the search step, the long-document highlight and the tag toolbar's text edits.

#include "documents/workbench_project.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "text/tools/find_next.h"
#include "workbench/document_tags.h"
#include "workbench/highlight_pass.h"
#include "workbench/tag_commands.h"
#include "workbench/window_settings.h"

#include <QFile>
#include <QtEndian>

namespace {

using namespace hv;
using namespace hv::workbench;
using hv::test::TempDir;

// ---- Window settings ----

TEST(WindowSettingsFiles, WrittenAsSixIntegersAndFourShortStrings)
{
    // Two folders are set and two left at their defaults, so the file shows both real paths and
    // the placeholder text.
    TempDir dir;
    WorkbenchFolders folders;
    folders.last_folder_newfile = QStringLiteral("/home/u/новые/");
    folders.last_folder_openfiles = QStringLiteral("/data/open");
    const WindowGeometry geometry{0, 40, 30, 1000, 600, 250};
    ASSERT_TRUE(writewindowsettings(dir.path(), geometry, folders));
    const QByteArray one = dir.read(QStringLiteral("options12_1.ini"));
    ASSERT_EQ(one.size(), 24);
    // Value i sits at byte i * 4 in little-endian order, whatever the machine's own order; the
    // 1000 at index 3 is read from byte 12.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(qFromLittleEndian<qint32>(one.constData() + i * 4), geometry[i]) << i;
    const QByteArray two = dir.read(QStringLiteral("options12_2.ini"));
    // Four records of 256 bytes, each a length byte followed by room for 255 bytes of text, so
    // they start at 0, 256, 512 and 768.
    ASSERT_EQ(two.size(), 1024);
    const QByteArray first = encode1251(folders.last_folder_newfile);
    // The length counts encoded bytes: the code page gives each Cyrillic letter one byte, so this
    // path takes 14. The cast keeps a length above 127 from reading as negative where char is
    // signed.
    EXPECT_EQ(static_cast<unsigned char>(two[0]), first.size());
    EXPECT_EQ(two.mid(1, first.size()), first);
    EXPECT_EQ(two.mid(256, 11), QByteArray("\x0a/data/open"));
    // A folder that was never set is stored as the four-letter text none, not as an empty record.
    EXPECT_EQ(two.mid(512, 5), QByteArray("\x04none"));
    EXPECT_EQ(two.mid(768, 5), QByteArray("\x04none"));

    const WindowSettings read = readwindowsettings(dir.path());
    EXPECT_TRUE(read.geometryfile);
    // The count says how many whole values the file supplied, separately from geometryfile, which
    // says only that the file was there.
    EXPECT_EQ(read.geometrycount, 6);
    EXPECT_EQ(read.geometry, geometry);
    EXPECT_EQ(read.folders, folders);
}

// A folder that cannot be stored exactly is replaced whole by none; it is neither cut short nor
// written with substitute characters, which would name a different folder.
TEST(WindowSettingsFiles, FoldersTheCodePageCannotHoldAreWrittenAsNone)
{
    WorkbenchFolders folders;
    folders.last_folder_newfile = QStringLiteral("/home/日本/");
    // 300 characters exceed what a one-byte length can express; the 255 of the next field are the
    // longest text that fits and must come back intact.
    folders.last_folder_openfiles = QString(300, QLatin1Char('a'));
    folders.last_folder_addfiles = QString(255, QLatin1Char('b'));
    const WorkbenchFolders back = decodefolders(encodefolders(folders));
    EXPECT_EQ(back.last_folder_newfile, QStringLiteral("none"));
    EXPECT_EQ(back.last_folder_openfiles, QStringLiteral("none"));
    EXPECT_EQ(back.last_folder_addfiles, folders.last_folder_addfiles);
    EXPECT_EQ(back.last_folder_addimages, QStringLiteral("none"));
}

// Reading never fails as a whole: whatever can be read in full is kept, and the rest stays at its
// default.
TEST(WindowSettingsFiles, MissingOrShortFilesGiveDefaults)
{
    TempDir dir;
    // Without the first file the second is not read.
    dir.write(QStringLiteral("options12_2.ini"),
              encodefolders({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"),
                             QStringLiteral("/d")}));
    WindowSettings read = readwindowsettings(dir.path());
    EXPECT_FALSE(read.geometryfile);
    EXPECT_EQ(read.folders, WorkbenchFolders{});

    // A first file cut inside its fourth record: three values; a second file cut inside its
    // second record's text: the first folder only.
    QByteArray one = encodegeometry({1, 2, 3, 4, 5, 6});
    // 14 bytes hold three whole integers and two bytes of the fourth, which is dropped rather than
    // padded.
    dir.write(QStringLiteral("options12_1.ini"), one.left(14));
    QByteArray two = encodefolders({QStringLiteral("/a"), QStringLiteral("/bbbb"),
                                    QStringLiteral("/c"), QStringLiteral("/d")});
    // This leaves the first record whole, then the second's length byte and two of its five
    // characters. The fragment "/b" must not be taken for a folder, so that field falls back to
    // none.
    dir.write(QStringLiteral("options12_2.ini"), two.left(256 + 3));
    read = readwindowsettings(dir.path());
    EXPECT_TRUE(read.geometryfile);
    EXPECT_EQ(read.geometrycount, 3);
    EXPECT_EQ(read.geometry[0], 1);
    EXPECT_EQ(read.geometry[2], 3);
    EXPECT_EQ(read.folders.last_folder_newfile, QStringLiteral("/a"));
    EXPECT_EQ(read.folders.last_folder_openfiles, QStringLiteral("none"));
    EXPECT_EQ(read.folders.last_folder_addimages, QStringLiteral("none"));

    // Empty files.
    dir.write(QStringLiteral("options12_1.ini"), QByteArray());
    dir.write(QStringLiteral("options12_2.ini"), QByteArray());
    read = readwindowsettings(dir.path());
    // An empty geometry file still counts as present, but supplies no values.
    EXPECT_EQ(read.geometrycount, 0);
    EXPECT_EQ(read.folders, WorkbenchFolders{});
}

TEST(WindowSettingsFiles, UnwritableFolderWritesNothing)
{
    TempDir dir;
    // Saving does not create the folder; it reports the failure through its result and leaves
    // nothing behind.
    EXPECT_FALSE(writewindowsettings(dir.path() + QStringLiteral("missing/"), {}, {}));
    EXPECT_FALSE(dir.exists(QStringLiteral("missing")));
}

// ---- Tags ----

TEST(DocumentTags, AllowAddTagComparesWholeItemsIgnoringCase)
{
    // The list is split at commas alone and blanks are kept: "кот, дом" holds the item " дом", so
    // "дом" may still be added. A part of an item, such as "ко" in "кот", is no match either.
    const struct {
        const char16_t* tag;
        const char16_t* list;
        bool allowed;
    } rows[] = {
        {u"Дом", u"кот,дом", false},     {u"дом", u"кот, дом", true}, {u"дом", u"", true},
        {u"кот", u"котёнок,кот", false}, {u"ко", u"кот", true},       {u"ДОМ", u"дом", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AllowAddTag(QString::fromUtf16(r.tag), QString::fromUtf16(r.list)), r.allowed)
            << QString::fromUtf16(r.tag).toStdString() << " in "
            << QString::fromUtf16(r.list).toStdString();
}

TEST(DocumentTags, AddTagAppendsOnlyNewItems)
{
    bool added = false;
    // The first tag goes in without a leading comma.
    EXPECT_EQ(addtag(QString(), QStringLiteral("дом"), &added), QStringLiteral("дом"));
    EXPECT_TRUE(added);
    EXPECT_EQ(addtag(QStringLiteral("кот,собака"), QStringLiteral("дом"), &added),
              QStringLiteral("кот,собака,дом"));
    // For a tag already listed the text comes back unchanged, and the flag must be overwritten
    // with false, not left as an earlier call set it.
    EXPECT_EQ(addtag(QStringLiteral("кот,собака,дом"), QStringLiteral("дом"), &added),
              QStringLiteral("кот,собака,дом"));
    EXPECT_FALSE(added);
}

// A project in a temporary folder whose documents matter only for their attributes: the tag tests
// register a path without writing a file there.
class TagProject : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir because it is built from that folder's path; it is also destroyed first,
    // while the folder still exists.
    documents::WorkbenchProject project{dir.path()};
    // Adds a document with the given tags and returns its node id; group 0 stands for the
    // project's first node.
    int doc(const QString& tags, int group = 0)
    {
        const int id = project.adddocument(group ? group : project.nodeat(0),
                                           dir.path() + QStringLiteral("d.htm"));
        // Attributes are addressed by slot, not by node id, so the id has to be translated first.
        project.setattribute(project.slot(id), documents::TagsField, tags);
        return id;
    }
};

TEST_F(TagProject, SuggestionsRankByOccurrencesAndCountDocuments)
{
    doc(QStringLiteral("кот,дом"));
    doc(QStringLiteral("Кот"));
    doc(QStringLiteral("кот, собака"));
    doc(QStringLiteral("дом,дом"));
    // The first argument is the tag list, the second the text to search. List items are trimmed
    // and lower-cased, and the empty one between the two commas is dropped, leaving three.
    const auto tags = tagsuggestions(QStringLiteral("Кот, собака,,дом"),
                                     QStringLiteral("кот и кот, дом"), project);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].tag, QStringLiteral("кот"));
    EXPECT_EQ(tags[0].occurrences, 2);
    // The documents tagged "кот,дом", "Кот" and "кот, собака" all count, so case is ignored here
    // too.
    EXPECT_EQ(tags[0].uses, 3);
    EXPECT_EQ(tags[1].tag, QStringLiteral("дом"));
    EXPECT_EQ(tags[1].occurrences, 1);
    // A document listing a tag twice counts once.
    EXPECT_EQ(tags[1].uses, 2);
    EXPECT_EQ(tags[2].tag, QStringLiteral("собака"));
    EXPECT_EQ(tags[2].occurrences, 0);
    // ", собака" is not the item "собака".
    EXPECT_EQ(tags[2].uses, 0);
}

TEST_F(TagProject, SuggestionsCountSubstringsAndKeepTheListOrderOnTies)
{
    // Line breaks separate tags as commas do, giving b, кот, a and c.
    const auto tags = tagsuggestions(QStringLiteral("b\r\nкот,a,c"),
                                     QStringLiteral("который кот котёнок"), project);
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0].tag, QStringLiteral("кот"));
    // Occurrences are plain substring hits, so "который" and "котёнок" count along with the word
    // itself.
    EXPECT_EQ(tags[0].occurrences, 3);
    // The remaining three all have zero occurrences and keep the order b, a, c of the list; an
    // alphabetical or unstable sort would break this.
    EXPECT_EQ(tags[1].tag, QStringLiteral("b"));
    EXPECT_EQ(tags[2].tag, QStringLiteral("a"));
    EXPECT_EQ(tags[3].tag, QStringLiteral("c"));
    EXPECT_TRUE(tagsuggestions(QStringLiteral(" , ,"), QStringLiteral("x"), project).empty());
}

TEST_F(TagProject, ClearTagsEmptiesEverySlotWithoutChangingStates)
{
    const int a = doc(QStringLiteral("кот"));
    const int b = doc(QStringLiteral("дом"));
    project.setattribute(project.slot(b), documents::TitleField, QStringLiteral("заголовок"));
    cleartags(project);
    EXPECT_EQ(project.attributes(project.slot(a)).tags, QString());
    EXPECT_EQ(project.attributes(project.slot(b)).tags, QString());
    EXPECT_EQ(project.attributes(project.slot(b)).title, QStringLiteral("заголовок"));
    // The state matters beyond display: the highlight pass reads a changed document from its cache
    // copy instead of its own file.
    EXPECT_EQ(project.state(a), documents::UnchangedState);
}

// ---- Find next ----

TEST(FindNext, MissesAskAndFoldCase)
{
    // One search over the same text: said names the hook that was called, or is empty when the
    // search stayed silent.
    struct Row {
        const char16_t* needle;
        bool casesensitive;
        bool continued;
        bool focused;
        int found;
        const char* said;
    };
    const Row rows[] = {
        // A new search (continued cleared) that misses: the message unless typing.
        {u"кошка", false, false, true, -1, ""},
        {u"кошка", false, false, false, -1, "nothing"},
        // "искать далее" after that: the question.
        {u"кошка", false, true, false, -1, "ask"},
        {u"ДОМ", false, false, false, 4, ""},
        {u"ДОМ", true, false, false, -1, "nothing"},
    };
    for (const Row& r : rows) {
        QString said;
        // The search starts at position 1, so "дом" at position 4 lies ahead of it.
        FindNextState state{1, r.continued};
        FindNextHooks hooks;
        hooks.fieldfocused = r.focused;
        // Answering No ends the search, which is why the row that asks still expects -1.
        hooks.askcontinue = [&] {
            said = QStringLiteral("ask");
            return false;
        };
        hooks.nothingfound = [&] { said = QStringLiteral("nothing"); };
        const QString needle = QString::fromUtf16(r.needle);
        EXPECT_EQ(findnext(QStringLiteral("мой дом."), needle, r.casesensitive, state, hooks),
                  r.found)
            << needle.toStdString();
        EXPECT_EQ(said, QString::fromLatin1(r.said)) << needle.toStdString();
        // Hit or miss, a search leaves the flag set, so the next miss counts as a continued one.
        EXPECT_TRUE(state.search_continued);
    }
}

TEST(FindNext, StepsOnAndWrapsWhenAsked)
{
    FindNextState state;
    int asked = 0;
    FindNextHooks hooks;
    // Only the first question gets a Yes. Any later one would end in -1, so a later hit also
    // proves that nothing was asked.
    hooks.askcontinue = [&] { return ++asked == 1; };
    const QString text = QStringLiteral("ab ab");
    EXPECT_EQ(findnext(text, QStringLiteral("ab"), false, state, hooks), 0);
    // The position moves to the end of the match, so the next search finds the "ab" at 3 and not
    // the same one again.
    EXPECT_EQ(state.search_pos, 2);
    EXPECT_EQ(findnext(text, QStringLiteral("ab"), false, state, hooks), 3);
    // The end: Yes starts again from the top.
    EXPECT_EQ(findnext(text, QStringLiteral("ab"), false, state, hooks), 0);
    EXPECT_EQ(asked, 1);
    // A position past a shortened text starts from the top.
    state.search_pos = 40;
    // Position 40 lies outside the three characters, so the search restarts at the top without
    // asking.
    EXPECT_EQ(findnext(QStringLiteral("xab"), QStringLiteral("ab"), false, state, hooks), 1);
    EXPECT_EQ(findnext(QString(), QStringLiteral("ab"), false, state, hooks), -1);
    EXPECT_EQ(findnext(text, QString(), false, state, hooks), -1);
}

// ---- Highlight ----

// -1 until the run ends, then 1 when it completed, 0 when it was stopped.
std::shared_ptr<int> finishes(HighlightRun& run)
{
    // Shared between the caller and the connected lambda, so the value stays valid whichever of
    // them goes first.
    auto result = std::make_shared<int>(-1);
    QObject::connect(&run, &HighlightRun::finished, [result](bool done) { *result = done; });
    return result;
}

// Adds documents backed by real files, since the highlight depends on the length of what it reads.
class HighlightProject : public TagProject {
protected:
    int file(const QString& name, const QByteArray& bytes)
    {
        return project.adddocument(project.nodeat(0), dir.write(name, bytes));
    }
};

TEST_F(HighlightProject, ThresholdZeroMarksEveryDocumentWithText)
{
    const int a = file(QStringLiteral("a.htm"), "alpha");
    const int empty = file(QStringLiteral("e.htm"), "");
    const int missing = project.adddocument(project.nodeat(0), dir.path() + QStringLiteral("no"));
    const int sub = project.insertsubgroup(project.nodeat(0), QStringLiteral("g"));
    const int b = project.adddocument(sub, dir.write(QStringLiteral("b.htm"), "b"));
    // A changed document is read from its cache copy.
    project.setstate(b, documents::ChangedState);
    // The cache name is the slot number, an underscore and the file's name. The copy has 60
    // characters against one in the original, which tells the two sources apart once the threshold
    // is 10.
    dir.write(QStringLiteral("cache/%1_b.htm").arg(project.slot(b)), QByteArray(60, 'x'));

    HighlightRun run(project, 0);
    // Connected before the start, so that the end of a very short run cannot be missed.
    const auto finished = finishes(run);
    run.start();
    ASSERT_TRUE(hv::test::waituntil([&] { return *finished >= 0; }));
    EXPECT_EQ(*finished, 1);
    EXPECT_TRUE(project.highlight_on());
    EXPECT_TRUE(project.longmark(a));
    EXPECT_TRUE(project.longmark(b));
    EXPECT_FALSE(project.longmark(empty));
    // A document whose file does not exist is passed over, and the run still completes.
    EXPECT_FALSE(project.longmark(missing));
    EXPECT_FALSE(project.longmark(sub));
    EXPECT_FALSE(project.longmark(project.nodeat(0)));

    // A higher threshold, run anew: the earlier marks are gone.
    HighlightRun second(project, 10);
    const auto again = finishes(second);
    second.start();
    ASSERT_TRUE(hv::test::waituntil([&] { return *again >= 0; }));
    EXPECT_FALSE(project.longmark(a));
    // Only the 60-character cache copy exceeds 10; the file itself, with one character, would not.
    EXPECT_TRUE(project.longmark(b));
}

TEST_F(HighlightProject, StoppedPassLeavesTheHighlightOff)
{
    const int a = file(QStringLiteral("a.htm"), "alpha");
    file(QStringLiteral("b.htm"), "beta");
    std::atomic_bool stop = false;
    QList<int> percents;
    QList<int> marked;
    // The pass works from this list and the folder path and reports through callbacks, so it can
    // be run here directly, without a HighlightRun.
    const HighlightNodes nodes = highlightnodes(project);
    EXPECT_FALSE(highlightpass(
        nodes, dir.path(), 0, stop,
        [&](int percent) {
            percents << percent;
            if (percent >= 60) stop = true;
        },
        [&](int id) { marked << id; }));
    // Progress is reported before each of three nodes, the group and its two documents: 0/3, 1/3
    // and 2/3, rounded. The stop set at 67 therefore takes effect before b is read, leaving only a
    // marked.
    EXPECT_EQ(percents, (QList<int>{0, 33, 67}));
    EXPECT_EQ(marked, QList<int>{a});

    HighlightRun run(project, 0);
    const auto finished = finishes(run);
    run.start();
    run.stop();
    // A stopped run also emits finished, with false, so a caller can wait for the end in either
    // case.
    ASSERT_TRUE(hv::test::waituntil([&] { return *finished >= 0; }));
    EXPECT_EQ(*finished, 0);
    EXPECT_FALSE(project.highlight_on());
}

// ---- Tag toolbar edits ----

TEST(TagEdits, WrappingTakesTheSelectionOrTheWordAtTheCaret)
{
    // The caret must be inside a word for it to be taken: at its very start or end an empty pair
    // is inserted instead. Digits, underscore and hyphen belong to a word, but ё does not, so
    // "ёлка" is split after its first letter.
    const struct {
        const char16_t* text;
        int selstart, sellength;
        const char16_t* result;
        int caret;
    } rows[] = {
        {u"мой дом.", 5, 0, u"мой <b>дом</b>.", 14},
        {u"мой дом.", 7, 0, u"мой дом<b></b>.", 14},
        {u"дом", 0, 0, u"<b></b>дом", 7},
        {u"дом", 1, 0, u"<b>дом</b>", 10},
        {u"a foo_bar-2 b", 5, 0, u"a <b>foo_bar-2</b> b", 18},
        {u"ёлка", 2, 0, u"ё<b>лка</b>", 11},
        {u"мой дом.", 0, 3, u"<b>мой</b> дом.", 10},
        {u"x\r\nдом", 4, 0, u"x\r\n<b>дом</b>", 13},
    };
    for (const auto& r : rows) {
        const QString text = QString::fromUtf16(r.text);
        // The function returns an edit and leaves the text alone. Its caret is a position in the
        // edited text, just past the closing tag: in the first row 4 + 3 + 3 + 4 = 14.
        const TextEdit e =
            wrapword(text, r.selstart, r.sellength, QStringLiteral("<b>"), QStringLiteral("</b>"));
        EXPECT_EQ(applyedit(text, e), QString::fromUtf16(r.result)) << text.toStdString();
        EXPECT_EQ(e.caret, r.caret) << text.toStdString();
    }
    // Paragraphs never look for a word.
    const TextEdit p =
        wrapselection(QStringLiteral("дом"), 1, 0, QStringLiteral("<p>"), QStringLiteral("</p>"));
    EXPECT_EQ(applyedit(QStringLiteral("дом"), p), QStringLiteral("д<p></p>ом"));
    // Start 1 and length 2 cover "ом", which the marker replaces.
    const TextEdit more = replaceselection(1, 2, QStringLiteral("<!--more-->"));
    EXPECT_EQ(applyedit(QStringLiteral("дом"), more), QStringLiteral("д<!--more-->"));
}

TEST(TagEdits, FontTagsFromTheBoxes)
{
    EXPECT_EQ(fontsizeopening(QStringLiteral("3 (12 пт)")), QStringLiteral("<font size=\"3\">"));
    // Without the bracketed part the entry yields an empty size, not the number typed.
    EXPECT_EQ(fontsizeopening(QStringLiteral("12")), QStringLiteral("<font size=\"\">"));
    const struct {
        const char* name;
        const char* written;
    } colours[] = {{"Red", "Red"},
                   {"Cream", "#fffbf0"},
                   {"Medium Gray", "#a0a0a4"},
                   {"Money Green", "#C0DCC0"},
                   {"Sky Blue", "#A6CAF0"}};
    // Red passes through as a name, while the other four become hex values. The comparison is
    // exact, including the mixed letter case of the digits.
    for (const auto& c : colours)
        EXPECT_EQ(fontcolouropening(QString::fromLatin1(c.name)),
                  QStringLiteral("<font color=\"%1\">").arg(QString::fromLatin1(c.written)));
}

TEST(TagEdits, LinkTagWithItsOptions)
{
    const QString text = QStringLiteral("мой сайт");
    const struct {
        LinkOptions options;
        const char16_t* result;
        int caret;
    } rows[] = {
        {{}, u"мой <a href=\"\">сайт</a>", 13},
        {{false, false, false, true, QStringLiteral("http://")},
         u"мой <a href=\"http://\">сайт</a>",
         20},
        {{true, true, true, false, QStringLiteral("http://")},
         u"мой <noindex><a href=\"\" rel=\"nofollow\" target=\"_blank\">сайт</a></noindex>",
         22},
    };
    for (const auto& r : rows) {
        const TextEdit e = linktag(text, 4, 4, r.options);
        EXPECT_EQ(applyedit(text, e), QString::fromUtf16(r.result));
        EXPECT_EQ(e.caret, r.caret);
    }
    // The word at the caret, and nothing at a blank.
    EXPECT_EQ(applyedit(text, linktag(text, 6, 0, {})),
              QStringLiteral("мой <a href=\"\">сайт</a>"));
    // Position 3 is the blank right after "мой"; the word before it is not taken, and an empty
    // link goes in at the caret.
    EXPECT_EQ(applyedit(text, linktag(text, 3, 0, {})),
              QStringLiteral("мой<a href=\"\"></a> сайт"));
}

TEST(TagEdits, PictureTagCyclesAndTakesItsOptions)
{
    // One path uses backslashes and the other slashes; the file name is cut out after either.
    const QStringList pictures{QStringLiteral("C:\\pics\\a.jpg"), QStringLiteral("/pics/b.jpg")};
    int cycle = 0;
    QStringList tags;
    // The call takes the picture at cycle and moves cycle on, so the third tag returns to the
    // first picture and the next index is 1.
    for (int i = 0; i < 3; ++i) tags << picturetag(0, 0, {}, pictures, -1, cycle).inserted;
    EXPECT_EQ(tags, (QStringList{QStringLiteral("<img src=\"a.jpg\" >"),
                                 QStringLiteral("<img src=\"b.jpg\" >"),
                                 QStringLiteral("<img src=\"a.jpg\" >")}));
    EXPECT_EQ(cycle, 1);

    PictureOptions sized;
    sized.size = true;
    // With no pictures the src is left empty. The spacing inside the tag is part of the expected
    // text.
    EXPECT_EQ(picturetag(0, 0, sized, {}, -1, cycle).inserted,
              QStringLiteral("<img src=\"\" width=\"300\"  >"));

    PictureOptions centre;
    centre.align = PictureOptions::Centre;
    // Centring alone changes nothing, because it is expressed by the wrapping tags and not by an
    // attribute.
    EXPECT_EQ(picturetag(0, 0, centre, {}, -1, cycle).inserted, QStringLiteral("<img src=\"\" >"));
    centre.wrap = true;
    const TextEdit centred = picturetag(2, 3, centre, {}, -1, cycle);
    EXPECT_EQ(centred.inserted, QStringLiteral("<p><center><img src=\"\" ></center></p>"));
    EXPECT_EQ(centred.length, 3);
    // Selection start 2, then 11 characters of wrapping tags and 10 up to the opening quote, which
    // puts the caret between the quotes of the empty src.
    EXPECT_EQ(centred.caret, 2 + 11 + 10);

    PictureOptions all;
    all.wrap = true;
    all.align = PictureOptions::Right;
    all.margins = true;
    // A margin with no value is left out of the style, while the other three appear with 0px.
    all.marginright = QString();
    all.addprefix = true;
    all.cycle = false;
    // With cycling off, the picture at index 1 is used under its full path and without the prefix.
    // Right alignment becomes an attribute, so wrap adds no tags around it.
    const TextEdit full = picturetag(0, 0, all, pictures, 1, cycle);
    EXPECT_EQ(full.inserted,
              QStringLiteral("<img src=\"/pics/b.jpg\" align=\"right\" style=\"margin-left: 0px; "
                             "margin-top: 0px; margin-bottom: 0px; \" >"));
    // The caret stands after the 11 characters of the path, at the end of the src value.
    EXPECT_EQ(full.caret, 10 + 11);
    all.cycle = true;
    // An index beyond the two pictures falls back to the first one; it is not reduced modulo the
    // count, which would give b.jpg.
    cycle = 5;
    EXPECT_EQ(picturetag(0, 0, all, pictures, -1, cycle).inserted.left(25),
              QStringLiteral("<img src=\"images/a.jpg\" a"));
}

TEST(TagEdits, LineBreaksBecomeBlanks)
{
    // Each line break becomes one blank of its own, so the empty line between b and c leaves two.
    EXPECT_EQ(removelinebreaks(QStringLiteral("a\r\nb\r\n\r\nc")), QStringLiteral("a b  c"));
}

} // namespace
