// The boundary editor's marker model: the two coordinate systems, setting markers from
// selections with occurrence numbers the run's cutter agrees with, locating them again, the
// "{skip}" insertion, showing and resetting.

#include "engine/boundary_cutter.h"
#include "setup/marker_model.h"
#include "support/test_support.h"
#include "text/core/text_core.h"

#include <QFile>
#include <QRandomGenerator>

namespace hv::test {

namespace {

using namespace hv::setup;

// The view position of the k-th (0-based) occurrence of `what` in the view text.
int viewat(const MarkerModel& m, const QString& what, int k = 0)
{
    int at = -1;
    for (int i = 0; i <= k; ++i) at = int(m.viewtext().indexOf(what, at + 1));
    return at;
}

QString readpage(const QString& name)
{
    QFile f(testdata(QStringLiteral("pages/%1/source.html").arg(name)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// What the run cuts with the editor's fields.
QString runcut(const MarkerModel& m, bool keepmarkers)
{
    engine::CutOptions options;
    options.keep_markers = keepmarkers;
    return engine::cutgran(m.codetext(), markertext(m.startmarker), markertext(m.endmarker),
                           m.startnumber.toInt(), m.endnumber.toInt(), options);
}

} // namespace

TEST(MarkerModel, CoordinatesAgreeBothWays)
{
    const MarkerModel m(u(u"ab\ncd\r\n\r\nef\rg"));
    EXPECT_EQ(m.codetext(), u(u"ab\r\ncd\r\n\r\nef\r\ng"));
    EXPECT_EQ(m.viewtext(), u(u"ab\ncd\n\nef\ng"));
    EXPECT_EQ(m.codetoview(1), 0);
    EXPECT_EQ(m.codetoview(3), 2);  // the CR of the first break
    EXPECT_EQ(m.codetoview(5), 3);  // "c"
    EXPECT_EQ(m.codetoview(11), 7); // "e"
    EXPECT_EQ(m.viewtocode(3), 5);
    EXPECT_EQ(m.viewtocode(0), 1);
    for (int v = 0; v < m.viewlength(); ++v) {
        const int p = m.viewtocode(v);
        EXPECT_EQ(m.codetoview(p), v);
        const QChar c = m.codetext()[p - 1];
        EXPECT_EQ(m.viewtext()[v], c == u'\r' ? QChar(u'\n') : c) << v;
    }
    EXPECT_EQ(m.codeofselection(1, 3), u(u"b\r\nc"));
}

TEST(MarkerModel, StartNumberCountsEarlierOccurrences)
{
    MarkerModel m(u(u"<div class=x>a</div>\n<div class=x>b</div>\n<div class=x>c</div>"));
    const QString div = u(u"<div class=x>");
    EXPECT_EQ(m.setstart(viewat(m, div, 2), int(div.size())), QString());
    EXPECT_EQ(m.startmarker, div);
    EXPECT_EQ(m.startnumber, u(u"2"));
    EXPECT_EQ(m.startposition, QString::number(viewat(m, div, 2)));
    EXPECT_TRUE(m.setend_enabled);
    m.setend(viewat(m, u(u"</div>"), 2), 6);
    EXPECT_EQ(m.endnumber, u(u"0"));
    EXPECT_EQ(runcut(m, false), u(u"c"));
}

TEST(MarkerModel, EndNumberCountsOccurrencesAfterTheStart)
{
    MarkerModel m(u(u"</div><div class=x>a</div><div>b</div>c"));
    const QString close = u(u"</div>");
    m.setstart(viewat(m, u(u"<div class=x>")), 13);
    ASSERT_EQ(m.setend(viewat(m, close, 2), int(close.size())), QString());
    EXPECT_EQ(m.endmarker, close);
    EXPECT_EQ(m.endnumber, u(u"1"));
    EXPECT_EQ(runcut(m, false), u(u"a</div><div>b"));
    EXPECT_EQ(runcut(m, true), u(u"<div class=x>a</div><div>b</div>"));
}

// Overlapping occurrences count, as in the cutter: the last two of six letters a are the
// fifth occurrence of "aa".
TEST(MarkerModel, OverlappingOccurrencesCountAsTheCutterCounts)
{
    MarkerModel m(u(u"aaaaaa"));
    m.setstart(4, 2);
    EXPECT_EQ(m.startnumber, u(u"4"));
    m.drawafterskip();
    EXPECT_EQ(m.gran_start_pos, 4);
    EXPECT_EQ(m.gran_start_len, 2);
    EXPECT_EQ(m.colouring().last(), (ColourRange{4, 2, MarkerColour::red}));

    // Ends overlap too: "aa" from behind a start "b".
    MarkerModel e(u(u"baaaaa"));
    e.setstart(0, 1);
    e.setend(3, 2);
    EXPECT_EQ(e.endnumber, u(u"2"));
    EXPECT_EQ(runcut(e, false), u(u"aa"));
}

// Selections on real pages: what the run cuts with the editor's fields is exactly the marked
// span, and locating finds both markers where they were selected.
TEST(MarkerModel, RunCutsExactlyTheMarkedSpanOnRealPages)
{
    const char* pages[] = {"breitbart", "guardian-1", "lazy-image-2", "mozilla-1",
                           "nytimes-5", "qq",         "wikipedia-2",  "yahoo-2"};
    QRandomGenerator random(20261212);
    int selections = 0;
    int multiline = 0;
    for (int i = 0; i < 12; ++i) {
        const QString page = readpage(QString::fromLatin1(pages[i % 8]));
        if (page.isEmpty()) GTEST_SKIP() << "test pages absent";
        MarkerModel m(page);
        const int n = m.viewlength();
        // A start somewhere in the first half, an end a little behind it; short texts occur
        // often, so the numbers are rarely 0.
        const int startlength = 1 + random.bounded(i % 3 == 0 ? 40 : 6);
        const int start = random.bounded(n / 2);
        const int gap = random.bounded(2000);
        const int endlength = 1 + random.bounded(i % 4 == 1 ? 30 : 4);
        const int end = start + startlength + gap;
        SCOPED_TRACE(testing::Message() << pages[i % 8] << " start " << start << "+" << startlength
                                        << " end " << end << "+" << endlength);
        ASSERT_EQ(m.setstart(start, startlength), QString());
        ASSERT_EQ(m.setend(end, endlength), QString());
        if (m.startmarker.contains(u(u"{br}")) || m.endmarker.contains(u(u"{br}"))) ++multiline;

        const int from = m.viewtocode(start + startlength);
        const int to = m.viewtocode(end);
        EXPECT_EQ(runcut(m, false), copy1(m.codetext(), from, to - from));
        const int keepfrom = m.viewtocode(start);
        const int keepto = m.viewtocode(end + endlength);
        EXPECT_EQ(runcut(m, true), copy1(m.codetext(), keepfrom, keepto - keepfrom));

        m.drawafterskip();
        EXPECT_EQ(m.gran_start_pos, start);
        EXPECT_EQ(m.gran_start_len, startlength);
        EXPECT_EQ(m.gran_end_pos, end);
        EXPECT_EQ(m.gran_end_len, endlength);
        ++selections;
    }
    EXPECT_EQ(selections, 12);
    EXPECT_GT(multiline, 0);
}

TEST(MarkerModel, TwoLineSelectionIsFoundAgainAfterAReload)
{
    const QString page = u(u"<ul>\n<li>\n<b>one</b>\n</li>\n<li>\n<b>two</b>\n</li>\n</ul>");
    MarkerModel m(page);
    const int second = viewat(m, u(u"<li>\n<b>"), 1);
    m.setstart(second, 8);
    EXPECT_EQ(m.startmarker, u(u"<li>{br}<b>"));
    EXPECT_EQ(m.startmarker.count(u(u"{br}")), 1);
    EXPECT_EQ(m.startnumber, u(u"1"));

    MarkerModel reloaded(page);
    reloaded.startmarker = m.startmarker;
    reloaded.startnumber = m.startnumber;
    reloaded.drawafterskip();
    EXPECT_EQ(reloaded.gran_start_pos, second);
    EXPECT_EQ(reloaded.gran_start_len, 8);
}

TEST(MarkerModel, SkipInsertionRules)
{
    MarkerModel m(u(u"<h1>t</h1><p id=\"a17\">x</p><p id=\"b22\">y</p>"));
    // Empty markers refuse.
    SkipInsertion r = m.insertskip(MarkerSide::start, 0, 0);
    EXPECT_EQ(r.action, SkipInsertion::Action::refused);
    EXPECT_EQ(r.message, u(u"Сначала задайте начало парсинга!"));
    r = m.insertskip(MarkerSide::end, 0, 0);
    EXPECT_EQ(r.message, u(u"Сначала задайте конец парсинга!"));

    const int a17 = viewat(m, u(u"<p id=\"a17\">"));
    m.setstart(a17, 12);
    m.setend(viewat(m, u(u"</p>")), 4);
    // Only strictly inside the marker.
    const QString inside = u(u"Макрос {skip} может применяться только \"внутри\" начала "
                             u"парсинга! Выделите нужную часть и попытайтесь снова.");
    EXPECT_EQ(m.insertskip(MarkerSide::start, 0, 3).message, inside);
    EXPECT_EQ(m.insertskip(MarkerSide::start, 5, 7).message, inside);
    EXPECT_EQ(m.insertskip(MarkerSide::end, 1, 3).message,
              u(u"Макрос {skip} может применяться только \"внутри\" конца "
                u"парсинга! Выделите нужную часть и попытайтесь снова."));
    EXPECT_EQ(m.startmarker, u(u"<p id=\"a17\">"));

    // "a17" becomes "{skip}"; the start is then found through its concrete text.
    r = m.insertskip(MarkerSide::start, 7, 3);
    EXPECT_EQ(r.action, SkipInsertion::Action::inserted);
    EXPECT_EQ(m.startmarker, u(u"<p id=\"{skip}\">"));
    EXPECT_EQ(m.gran_start_pos, a17);
    EXPECT_EQ(m.gran_start_len, 12);
    EXPECT_EQ(runcut(m, false), u(u"x"));

    // A second press points at the "{skip}" there is.
    r = m.insertskip(MarkerSide::start, 2, 1);
    EXPECT_EQ(r.action, SkipInsertion::Action::selectexisting);
    EXPECT_EQ(r.selstart, 7);
    EXPECT_EQ(r.sellength, 6);

    // A hand-typed marker that begins with "{skip}" resolves to nothing: the start then lies
    // at the beginning.
    m.startmarker = u(u"{skip}22\">");
    m.drawafterskip();
    EXPECT_EQ(m.gran_start_pos, 0);
    EXPECT_EQ(m.gran_start_len, 0);
}

TEST(MarkerModel, StartBehindEndDropsEndAndEndBeforeStartDropsStart)
{
    MarkerModel m(u(u"0123456789abcdefghij"));
    m.setstart(2, 2);
    m.setend(10, 2);
    ASSERT_EQ(m.endmarker, u(u"ab"));
    m.setstart(12, 2);
    EXPECT_EQ(m.startmarker, u(u"cd"));
    EXPECT_EQ(m.endmarker, QString());
    EXPECT_EQ(m.endnumber, u(u"0"));
    EXPECT_EQ(m.gran_end_pos, m.codelength() + 7);
    EXPECT_EQ(m.gran_end_len, 0);

    m.setend(15, 2);
    EXPECT_EQ(m.endmarker, u(u"fg"));
    m.setend(5, 2);
    EXPECT_EQ(m.endmarker, u(u"56"));
    EXPECT_EQ(m.startmarker, QString());
    EXPECT_EQ(m.startnumber, u(u"0"));
    EXPECT_EQ(m.startposition, u(u"0"));
    EXPECT_EQ(m.gran_start_pos, 0);
    EXPECT_EQ(m.gran_start_len, 0);

    // A new start before the end keeps it and counts its number again from behind the start.
    MarkerModel k(u(u"S1 x S2 x x E"));
    k.setstart(0, 2);
    k.setend(viewat(k, u(u"x"), 2), 1);
    EXPECT_EQ(k.endnumber, u(u"2"));
    k.setstart(5, 2);
    EXPECT_EQ(k.endmarker, u(u"x"));
    EXPECT_EQ(k.endnumber, u(u"1"));
    EXPECT_EQ(runcut(k, false), u(u" x "));
}

TEST(MarkerModel, ColoursShowAndReset)
{
    MarkerModel m(u(u"ab\ncdefgh\nij"));
    EXPECT_EQ(m.setstart(0, 0), noselectionmessage);
    EXPECT_EQ(m.setend(3, 0), noselectionmessage);
    m.setstart(1, 3); // "b\nc"
    m.setend(8, 3);   // "h\ni"
    EXPECT_EQ(m.startmarker, u(u"b{br}c"));
    EXPECT_EQ(m.colouring(), (QList<ColourRange>{{0, 12, MarkerColour::gray},
                                                 {4, 4, MarkerColour::black},
                                                 {1, 3, MarkerColour::red},
                                                 {8, 3, MarkerColour::fuchsia}}));
    EXPECT_EQ(m.showstart(), (QList<int>{12, 1}));
    EXPECT_EQ(m.showend(), (QList<int>{0, 8}));

    // Locating from the end field moves the caret to the end marker.
    EXPECT_EQ(m.drawafterskip(LocateFrom::endfield), QList<int>{8});
    EXPECT_EQ(m.drawafterskip(), (QList<int>{12, 1}));

    // A non-number in an occurrence field becomes "0".
    m.endnumber = u(u"x");
    m.drawafterskip();
    EXPECT_EQ(m.endnumber, u(u"0"));

    // An end marker that is not there is not shown.
    m.endmarker = u(u"zz");
    m.drawafterskip();
    EXPECT_EQ(m.showend(), QList<int>());
    EXPECT_EQ(m.gran_end_pos, m.viewlength());

    m.reset();
    EXPECT_EQ(m.startmarker, QString());
    EXPECT_EQ(m.endmarker, QString());
    EXPECT_EQ(m.startnumber, u(u"0"));
    EXPECT_EQ(m.startposition, u(u"0"));
    EXPECT_EQ(m.endnumber, u(u"0"));
    EXPECT_EQ(m.colouring(), (QList<ColourRange>{{0, 12, MarkerColour::black}}));
    EXPECT_EQ(m.showstart(), QList<int>());
    EXPECT_EQ(m.showend(), QList<int>());
}

TEST(MarkerModel, NamePrompt)
{
    EXPECT_EQ(nameprompt(u(u"границы парсинга 3")), u(u"(3) "));
    EXPECT_EQ(nameprompt(u(u"Цена")), u(u"Цена"));
}

} // namespace hv::test
