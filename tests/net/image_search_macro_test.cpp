/*
 * Expands GETGOOGLEIMAGE macros against a test server and checks both the text that comes out and
 * the requests that went in. The fixture points the search address at that server through an
 * environment variable, so a test must set its route before it expands anything. Pages are built
 * with numbered pictures, which lets the expected text show which link each use took. Most tests
 * call the expansion directly; the last one goes through the template stage with installed hooks.
 */
#include "net/macros/image_search_macro.h"
#include "net/macros/network_macros.h"
#include "network_macro_support.h"

#include <QRegularExpression>

using namespace hv;
using hv::test::Route;

namespace {

// The head has to close the opening tag itself: "|size=2>" with a size, or ">" without one.
QString search(const QString& head, const QString& words)
{
    return QStringLiteral("<GETGOOGLEIMAGE") + head + words + QStringLiteral("</GETGOOGLEIMAGE>");
}

// A result page as the service gives it, one link per picture.
QByteArray resultpage(int count, const QByteArray& base = "http://pics.test/")
{
    QByteArray page = "<html><body>";
    for (int i = 1; i <= count; ++i)
        page += "<a href=\"/imgres?imgurl=" + base + QByteArray::number(i) +
                ".jpg&amp;imgrefurl=http://site.test/&amp;h=10\"><img></a>";
    return page + "</body></html>";
}

// The base SetUp runs first and the base TearDown last, so the variable is set and removed while
// the fixture's server is in place. It belongs to the whole process, and left set it would send
// later tests to this server's address.
class ImageSearch : public hv::test::NetworkMacroTest {
protected:
    void SetUp() override
    {
        NetworkMacroTest::SetUp();
        qputenv("HARVELLA_IMAGE_SEARCH_URL", server.url("/images").toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
        NetworkMacroTest::TearDown();
    }
    QString expand(const QString& text) { return expandgetgoogleimagemacro(text, services, 0); }
    QStringList targets() const
    {
        QStringList all;
        for (const auto& r : server.requests()) all.append(QString::fromUtf8(r.target));
        return all;
    }
};

} // namespace

TEST_F(ImageSearch, TheServiceAddressIsOneConstantTheEnvironmentReplaces)
{
    EXPECT_EQ(imagesearchaddress(), server.url("/images"));
    qunsetenv("HARVELLA_IMAGE_SEARCH_URL");
    EXPECT_EQ(imagesearchaddress(), QString::fromLatin1(image_search_service_url));
}

// Cleaning drops the guillemets and "!" but keeps the comma, and "\r\n" becomes a single "+". Size
// 800 asks for an exact width, 0 leaves tbs empty, and both "x" and a missing size give isz:s.
TEST_F(ImageSearch, TheQueryCarriesTheCleanedWordsAndTheSizeFilter)
{
    server.route("/images", Route::text(resultpage(1)));
    struct Case {
        QString head;
        QString words;
        QString query; // the start of the query, up to "&ei="
    } cases[] = {
        {"|size=2>", "Кот, «рыжий»!",
         "q=%D0%9A%D0%BE%D1%82%2C+%D1%80%D1%8B%D0%B6%D0%B8%D0%B9&um=1&hl=ru&newwindow=1&tbs=isch:1,"
         "isz:m"},
        {"|size=800>", "cat", "q=cat&um=1&hl=ru&newwindow=1&tbs=isz:ex,iszw:800"},
        {"|size=3>", "a\r\nb", "q=a+b&um=1&hl=ru&newwindow=1&tbs=isch:1,isz:l"},
        {"|size=0>", "(1-2)", "q=%281%2D2%29&um=1&hl=ru&newwindow=1&tbs="},
        {"|size=x>", "cat", "q=cat&um=1&hl=ru&newwindow=1&tbs=isch:1,isz:s"},
        {">", "dog", "q=dog&um=1&hl=ru&newwindow=1&tbs=isch:1,isz:s"},
    };
    // The 22 characters after "ei=" are checked only for their form, so the fixed start and this
    // tail are compared separately.
    const QRegularExpression rest(QStringLiteral("^&ei=[A-Za-z0-9]{22}&sa=N&start=0&ndsp=20$"));
    for (const Case& c : cases) {
        EXPECT_EQ(expand(search(c.head, c.words)), QStringLiteral("http://pics.test/1.jpg"))
            << c.words.toStdString();
        const QString target = QString::fromUtf8(server.lastrequest().target);
        const QString start = QStringLiteral("/images?") + c.query;
        EXPECT_TRUE(target.startsWith(start)) << target.toStdString();
        EXPECT_TRUE(rest.match(target.mid(start.size())).hasMatch()) << target.toStdString();
    }
}

// The route answers each start value with the same page, so the eleventh use gets 1.jpg again,
// although ten of the first page's twenty links were never used.
TEST_F(ImageSearch, OneRequestServesTenUsesAndTheEleventhAsksForTheNextPage)
{
    server.route("/images", Route::text(resultpage(20)));
    QString text;
    QString expected;
    for (int i = 1; i <= 11; ++i) {
        text += search(QStringLiteral("|size=1>"), QStringLiteral("кот")) + u' ';
        expected += QStringLiteral("http://pics.test/%1.jpg ").arg(i <= 10 ? i : 1);
    }
    EXPECT_EQ(expand(text), expected);
    const QStringList t = targets();
    // This must stop the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[0].endsWith(QStringLiteral("&start=0&ndsp=20")));
    EXPECT_TRUE(t[1].endsWith(QStringLiteral("&start=20&ndsp=20")));
}

// Only the latest list is kept: going back to "cat" after "dog" asks again, which makes three
// requests. The guillemets clean to empty words, which send nothing but start the kept list over,
// hence 1.jpg and then 2.jpg.
TEST_F(ImageSearch, NewWordsSendANewRequestAndEmptyWordsReuseTheList)
{
    server.route("/images", Route::text(resultpage(5)));
    const QString cat = search(QStringLiteral("|size=1>"), QStringLiteral("cat"));
    const QString dog = search(QStringLiteral("|size=1>"), QStringLiteral("dog"));
    const QString none = search(QStringLiteral("|size=1>"), QStringLiteral("«»"));
    EXPECT_EQ(
        expand(cat + u' ' + cat + u' ' + dog + u' ' + cat + u' ' + none + u' ' + none),
        QStringLiteral("http://pics.test/1.jpg http://pics.test/2.jpg http://pics.test/1.jpg "
                       "http://pics.test/1.jpg http://pics.test/1.jpg http://pics.test/2.jpg"));
    EXPECT_EQ(server.requests().size(), 3);

    // Once the list runs out the uses get nothing.
    EXPECT_EQ(expand(cat + cat + cat + cat + cat + cat + u'|' + cat),
              QStringLiteral("http://pics.test/1.jpghttp://pics.test/2.jpghttp://pics.test/3.jpg"
                             "http://pics.test/4.jpghttp://pics.test/5.jpg|"));
}

// An address ends at "&amp;", so the third link, which has none, is left out. Page 2 gives
// start=40, that is 2 * 20.
TEST_F(ImageSearch, TheAnswerIsParsedIntoAddresses)
{
    server.route("/images",
                 Route::text("x?imgurl=http://a.test/it's%2520here.png&amp;y "
                             "?imgurl=http://b.test/b.png&amp; ?imgurl=http://c.test/no-end.png"));
    EXPECT_EQ(searchimages(QStringLiteral(" cat "), 0, 2, services, 0),
              QStringLiteral("http://a.test/it's%2520here.png\r\nhttp://b.test/b.png\r\n"));
    EXPECT_TRUE(server.lastrequest().target.contains("q=cat&"));
    EXPECT_TRUE(server.lastrequest().target.endsWith("&start=40&ndsp=20"));
    // The macro writes "'" and "%25" so that the address works in the document.
    EXPECT_EQ(expand(search(QStringLiteral("|size=1>"), QStringLiteral("cat"))),
              QStringLiteral("http://a.test/it%27s%20here.png"));
}

TEST_F(ImageSearch, AFailedOrEmptySearchGivesTheEmptyTextThroughTheTemplateStage)
{
    Route error = Route::text(resultpage(3));
    // The body still holds three links, so the empty result comes from the status alone.
    error.status = 503;
    server.route("/images", error);
    RunContext& r = run();
    TemplateHooks hooks;
    NetworkMacroSetup setup;
    setup.image_search_pause_ms = 0;
    installnetworkmacros(hooks, r, services, setup);
    TemplateDocument doc;
    doc.text = u'[' + search(QStringLiteral("|size=1>"), QStringLiteral("cat")) + u']';
    TemplateExpansion(r, hooks).expand(doc);
    EXPECT_EQ(doc.text, QStringLiteral("[]"));

    server.route("/images", Route::text("<html>nothing found</html>"));
    // Expansion replaced the text in place, so the macro is written again. The second request
    // shows that the failed search was not kept as an answer.
    doc.text = u'[' + search(QStringLiteral("|size=1>"), QStringLiteral("cat")) + u']';
    TemplateExpansion(r, hooks).expand(doc);
    EXPECT_EQ(doc.text, QStringLiteral("[]"));
    EXPECT_EQ(server.requests().size(), 2);
}
