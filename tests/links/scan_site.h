#pragma once
// A generated loopback site for the site scanner's tests: pages in a cycle with "../" links,
// "&quot;" around an href, pictures, a ".JPG?x=1" link, mailto links, links to another host and
// one to «http://example.test/?u=» followed by the site's host.

#include "support/answer_gate.h"
#include "support/loopback_server.h"

#include <QSet>
#include <QString>

#include <functional>

namespace hv::test {

// Routes `n` pages at /d/p<i>.html, each with a leaf /d/q<i>.html. Returns every link a scan
// starting at /d/p0.html must find with the default link filters.
inline QSet<QString> routescansite(LoopbackServer& server, int n)
{
    const QString host = server.url().mid(7);
    QSet<QString> expected;
    for (int i = 0; i < n; ++i) {
        const QByteArray me = QByteArray::number(i);
        const QByteArray next = QByteArray::number((i + 1) % n);
        const QByteArray back = QByteArray::number((i * 7) % n);
        QByteArray body = "<html><body>";
        body += "<a href=\"/d/p" + next + ".html\">next</a>";
        body += "<a href=\"../d/p" + back + ".html\">back</a>";
        body += "<a href=&quot;/d/q" + me + ".html&quot;>quoted</a>";
        body += "<img src=\"/i" + me + ".png\"><a href=\"/pics/i" + me + ".jpg\">pic</a>";
        body += "<a href=\"/file" + me + ".JPG?x=1\">big</a>";
        body += "<a href=\"mailto:me" + me + "@site.test\">mail</a>";
        body += "<a href=\"http://other.test/o" + me + ".html\">other</a>";
        body += "<a href=\"http://example.test/?u=" + host.toUtf8() + "\">ex</a>";
        body += "</body></html>";
        server.route("/d/p" + me + ".html", Route::text(body));
        server.route("/d/q" + me + ".html", Route::text("<p>leaf</p>"));
        const QString number = QString::number(i);
        expected << server.url(u"/d/p" + number + u".html")
                 << server.url(u"/d/q" + number + u".html")
                 << server.url(u"/pics/i" + number + u".jpg")
                 << server.url(u"/file" + number + u".JPG?x=1")
                 << u"http://other.test/o" + number + u".html";
    }
    expected << u"http://example.test/?u=" + host;
    return expected;
}

// Routes `n` pages at /p<i>.html: each links home, to its parent and to its ten children, a
// tree with cycles in which every page can be reached from /p0.html. `before` runs before each
// answer (an AnswerGate's hook).
inline void routetreesite(LoopbackServer& server, int n, const std::function<void()>& before = {})
{
    for (int i = 0; i < n; ++i) {
        QByteArray body = "<a href=\"/p0.html\">home</a>";
        body += "<a href=\"/p" + QByteArray::number(i / 10) + ".html\">up</a>";
        for (int c = 10 * i + 1; c <= 10 * i + 10 && c < n; ++c)
            body += "<a href=\"/p" + QByteArray::number(c) + ".html\">down</a>";
        Route r = Route::text(body);
        r.before = before;
        server.route("/p" + QByteArray::number(i) + ".html", r);
    }
}

// Routes `n` pages at /t<i>.html in a tree: page i links to its children 3i+1 to 3i+3 (each
// linked from nowhere else) and to a picture /pics/t<i>.jpg of its own, so that each page's
// links are found only when that page is processed. Every other page answers `delayms` late, so
// workers hold pages in flight; `before` runs before each answer (an AnswerGate's hook). Returns
// every link a scan from /t0.html must find.
inline QSet<QString> routebranchsite(LoopbackServer& server, int n, int delayms,
                                     const std::function<void()>& before = {})
{
    QSet<QString> expected;
    for (int i = 0; i < n; ++i) {
        const QByteArray me = QByteArray::number(i);
        QByteArray body = "<html><body><a href=\"/pics/t" + me + ".jpg\">pic</a>";
        for (int c = 3 * i + 1; c <= 3 * i + 3 && c < n; ++c)
            body += "<a href=\"/t" + QByteArray::number(c) + ".html\">down</a>";
        Route r = Route::text(body + "</body></html>");
        r.delayms = i % 2 == 1 ? delayms : 0;
        r.before = before;
        server.route("/t" + me + ".html", r);
        if (i > 0) expected << server.url(u"/t" + QString::number(i) + u".html");
        expected << server.url(u"/pics/t" + QString::number(i) + u".jpg");
    }
    return expected;
}

// The paths /t0.html to /t<n-1>.html of that site that the server has not been asked for.
inline QStringList unrequestedbranchpages(const LoopbackServer& server, int n)
{
    QSet<QByteArray> asked;
    for (const ReceivedRequest& r : server.requests()) asked << r.target;
    QStringList missing;
    for (int i = 0; i < n; ++i) {
        const QByteArray path = "/t" + QByteArray::number(i) + ".html";
        if (!asked.contains(path)) missing << QString::fromLatin1(path);
    }
    return missing;
}

} // namespace hv::test
