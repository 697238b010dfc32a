/*
 * Checks the script macros, which post their text as a form to an address and are replaced by the
 * answer, against loopback servers. The tests set up the routes and options, build the macro text
 * with one helper and expand it, either by calling an expander directly or through a template
 * expansion with the network macros installed. They then compare the resulting text and, in most
 * cases, the requests the server recorded. The helper that decodes a posted body lets them compare
 * fields instead of raw bytes.
 */
#include "net/macros/network_macros.h"
#include "net/macros/script_post_macros.h"
#include "network_macro_support.h"
#include "support/answer_gate.h"
#include "text/core/codec1251.h"
#include "text/core/text_core.h"

#include <QUrl>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

// The form fields as the script reads them.
QStringList postedfields(const QByteArray& body)
{
    QStringList fields;
    // The split comes before the decoding, so an ampersand inside a field, still "%26" here, does
    // not cut it in two.
    for (const QByteArray& field : body.split('&')) {
        QByteArray f = field;
        // Plus signs become blanks before the percent decoding; the other way round, a real plus
        // sent as "%2B" would turn into a blank as well. "Tom+%26+Jerry" gives "Tom & Jerry".
        f.replace('+', ' ');
        fields.append(QUrl::fromPercentEncoding(f));
    }
    return fields;
}

QString script(const QString& form, const QString& address, const QString& text)
{
    return u'<' + form + u'=' + address + u'>' + text + QStringLiteral("</") + form + u'>';
}

// Gives the first form a short call with "<br>" as the line break. It uses the run a test has set,
// or one with default options if there is none.
class ScriptPost : public hv::test::NetworkMacroTest {
protected:
    QString post(const QString& text, bool oneline = false)
    {
        return expandphpscriptmacro(text, QStringLiteral("<br>"), oneline, run(), services);
    }
};

} // namespace

TEST_F(ScriptPost, PostsTheTextThroughTheTemplateStageAndPutsTheTrimmedAnswerInItsPlace)
{
    // The script answers in the ANSI code page, with blank lines and blanks around.
    server.route("/s",
                 Route::text("\r\n\r\n  " + encode1251(QStringLiteral("Ответ: да")) + "  \r\n\r\n",
                             "text/html"));
    // The rule turns "да" in the answer into "yes". It can match only if the answer's bytes were
    // decoded to Cyrillic first, so the result checks the decoding and the replacement together.
    RunOptions o;
    o.opt_use_template = true;
    o.opt_replace_enabled = true;
    o.opt_replace_everywhere = true;
    o.opt_replace_rules = QStringLiteral("да|yes");
    RunContext& r = runwith(o);
    agents.loaduseragentstring(QStringLiteral("Agent/7"));
    TemplateHooks hooks;
    installnetworkmacros(hooks, r, services);
    TemplateDocument doc;
    doc.text =
        u'[' +
        script(QStringLiteral("PHP_SCRIPT"), server.url("/s"), QStringLiteral("Tom & Jerry")) +
        u']';
    TemplateExpansion(r, hooks).expand(doc);

    // The brackets stood directly around the macro, so a blank or line end left over from the
    // answer would show between them.
    EXPECT_EQ(doc.text, QStringLiteral("[Ответ: yes]"));
    const auto got = server.lastrequest();
    EXPECT_EQ(got.method, QByteArray("POST"));
    EXPECT_EQ(got.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(got.header("User-Agent"), QByteArray("Agent/7"));
    EXPECT_EQ(got.body, QByteArray("Tom+%26+Jerry"));
    EXPECT_EQ(postedfields(got.body), QStringList{QStringLiteral("Tom & Jerry")});
}

TEST_F(ScriptPost, LinesBecomeFormFieldsAndOneLineModeJoinsThem)
{
    server.route("/s", Route::text("ok"));
    const QString a = server.url("/s");
    // Each case names the form, its text, the one-line mode and the fields the script should
    // receive. In "x=1 & y" the equals sign and the ampersand are data and must stay within one
    // field.
    struct Case {
        QString form;
        QString text;
        bool oneline;
        QStringList fields;
    } cases[] = {
        {QStringLiteral("PHP_SCRIPT"), QStringLiteral("a\r\nb"), false, {"a", "b"}},
        {QStringLiteral("PHP_SCRIPT"), QStringLiteral("a\r\nb"), true, {"a<br>b"}},
        {QStringLiteral("PHP_SCRIPT"), QStringLiteral("x=1 & y\r\nz"), false, {"x=1 & y", "z"}},
        // "{linebreak}" splits the text in the first form only, one-line mode or not.
        {QStringLiteral("PHP_SCRIPT"), QStringLiteral("a\r\nb{LineBreak}c"), true, {"a<br>b", "c"}},
        {QStringLiteral("PHP_SCRIPT_2"), QStringLiteral("b{LineBreak}c"), false, {"b{LineBreak}c"}},
        {QStringLiteral("PHP_SCRIPT_4"), QStringLiteral("b{linebreak}c"), false, {"b{linebreak}c"}},
    };
    for (const Case& c : cases) {
        const QString text = script(c.form, a, c.text);
        // Picks the expander that belongs to the form; the last branch serves PHP_SCRIPT_4, the
        // only other form in the table.
        const QString out =
            c.form == u"PHP_SCRIPT" ? post(text, c.oneline)
            : c.form == u"PHP_SCRIPT_2"
                ? expandphpscript2macro(text, QStringLiteral("<br>"), c.oneline, run(), services)
                : expandphpscript4macro(text, QStringLiteral("<br>"), c.oneline, run(), services);
        EXPECT_EQ(out, QStringLiteral("ok")) << c.text.toStdString();
        EXPECT_EQ(postedfields(server.lastrequest().body), c.fields) << c.text.toStdString();
    }
}

TEST_F(ScriptPost, AFailedRequestGivesTheEmptyText)
{
    const QString dead = deadaddress(QStringLiteral("/s"));
    // The slow answer waits at the server until the test is over: only the time-out ends it.
    hv::test::AnswerGate held;
    Route slow = Route::text("late");
    slow.before = held.hook();
    server.route("/slow", slow);
    Route broken = Route::text("Internal error page");
    broken.status = 500;
    server.route("/broken", broken);
    // The answer of "/slow" is held back, so this bound is what lets its requests end.
    requests.set_http_timeout_ms(200);

    // Four kinds of failure: a refused connection, a path without a route, an error status whose
    // page must not get into the text, and an answer that does not come in time.
    const QString targets[] = {dead, server.url("/missing"), server.url("/broken"),
                               server.url("/slow")};
    for (const QString& target : targets) {
        EXPECT_EQ(
            post(u'(' + script(QStringLiteral("PHP_SCRIPT"), target, QStringLiteral("t")) + u')'),
            QStringLiteral("()"))
            << target.toStdString();
        // The numbered forms are bounded by the same time-out.
        EXPECT_EQ(expandphpscript3macro(
                      script(QStringLiteral("PHP_SCRIPT_3"), target, QStringLiteral("t")),
                      QString(), false, run(), services),
                  QString())
            << target.toStdString();
    }
}

TEST_F(ScriptPost, MacrosInAnAnswerAreExpandedUpToTheDepthBound)
{
    // The answer of "/outer" is itself a macro for "/inner", so the brackets must end up around
    // the second answer.
    server.route("/outer", Route::text("[" +
                                       script(QStringLiteral("PHP_SCRIPT"), server.url("/inner"),
                                              QStringLiteral("x"))
                                           .toUtf8() +
                                       "]"));
    server.route("/inner", Route::text("inner"));
    EXPECT_EQ(post(script(QStringLiteral("PHP_SCRIPT"), server.url("/outer"), QStringLiteral("x"))),
              QStringLiteral("[inner]"));

    // A script that answers every post with its own macro.
    const QString self =
        script(QStringLiteral("PHP_SCRIPT"), server.url("/self"), QStringLiteral("again"));
    server.route("/self", Route::text(self.toUtf8()));
    // The posts to "/outer" and "/inner" are already recorded, so only the difference is compared.
    const qsizetype before = server.requests().size();
    // Each answer equals the macro it replaces, so the text comes out unchanged when the bound is
    // reached. The posts are one for the macro itself and one for each further depth: a bound of 3
    // would give 4. The extra angle brackets around it must not disturb the search.
    EXPECT_EQ(post(u'<' + self + u'>'), u'<' + self + u'>');
    EXPECT_EQ(server.requests().size() - before, max_script_answer_depth + 1);

    // Two uses in one text each get the whole bound.
    const qsizetype mid = server.requests().size();
    EXPECT_EQ(post(self + u'|' + self), self + u'|' + self);
    EXPECT_EQ(server.requests().size() - mid, 2 * (max_script_answer_depth + 1));
}

TEST_F(ScriptPost, TextsWithoutACompleteMacroStayAndSendNothing)
{
    // The address belongs to a running server, so a post sent by mistake would be recorded and
    // fail the last check.
    const QString a = server.url("/s");
    // The second text has no closing tag; the third has no ">" at all, so its address never ends.
    const QString texts[] = {
        QStringLiteral("plain text"),
        QStringLiteral("<PHP_SCRIPT=") + a + QStringLiteral(">no close"),
        QStringLiteral("<PHP_SCRIPT=") + a + QStringLiteral(" no end</PHP_SCRIPT"),
    };
    for (const QString& t : texts) EXPECT_EQ(post(t), t);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ScriptPost, EveryFormSpeaksHttpsWithinTheTemplateStage)
{
    LoopbackServer secure(LoopbackServer::Scheme::Https);
    // Neither the UTF-8 byte order mark in front nor the line end behind may reach the text.
    secure.route("/s", Route::text("\xEF\xBB\xBF"
                                   "безопасно\r\n"));
    RunOptions o;
    // Through the template stage the one-line mode and the line break come from the run's options,
    // not from arguments as in post().
    o.opt_php_one_line = true;
    o.opt_php_line_break = QStringLiteral("|");
    RunContext& r = runwith(o);
    TemplateHooks hooks;
    installnetworkmacros(hooks, r, services);
    TemplateDocument doc;
    const QString a = secure.url("/s");
    doc.text = script(QStringLiteral("PHP_SCRIPT"), a, QStringLiteral("1\r\n2")) + u' ' +
               script(QStringLiteral("PHP_SCRIPT_2"), a, QStringLiteral("2")) + u' ' +
               script(QStringLiteral("PHP_SCRIPT_3"), a, QStringLiteral("3")) + u' ' +
               script(QStringLiteral("PHP_SCRIPT_4"), a, QStringLiteral("4"));
    TemplateExpansion(r, hooks).expand(doc);
    EXPECT_EQ(doc.text, QStringLiteral("безопасно безопасно безопасно безопасно"));
    ASSERT_EQ(secure.requests().size(), 4);
    // The first form's lines "1" and "2" are joined to "1|2", and the bar is sent as "%7C". The
    // size is asserted before this because first() needs a list that is not empty.
    EXPECT_EQ(secure.requests().first().body, QByteArray("1%7C2"));
}
