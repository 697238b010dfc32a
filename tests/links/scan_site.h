#pragma once
// A generated loopback site for the site scanner's tests: pages in a cycle with "../" links,
// "&quot;" around an href, pictures, a ".JPG?x=1" link, mailto links, links to another host and
// one to «http://example.test/?u=» followed by the site's host.

#include "support/loopback_server.h"

#include <QSet>
#include <QString>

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
// tree with cycles in which every page can be reached from /p0.html.
inline void routetreesite(LoopbackServer& server, int n)
{
    for (int i = 0; i < n; ++i) {
        QByteArray body = "<a href=\"/p0.html\">home</a>";
        body += "<a href=\"/p" + QByteArray::number(i / 10) + ".html\">up</a>";
        for (int c = 10 * i + 1; c <= 10 * i + 10 && c < n; ++c)
            body += "<a href=\"/p" + QByteArray::number(c) + ".html\">down</a>";
        server.route("/p" + QByteArray::number(i) + ".html", Route::text(body));
    }
}

} // namespace hv::test
