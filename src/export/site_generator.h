#pragma once
// The static site: one page per document, listing pages of ten documents for every group with
// children, one menu shared by all pages and a sitemap page, each made from the user's page
// template. Each page is written as soon as it is made; of a document the run keeps only what
// its listing entry needs, never its text, so its memory does not grow with the texts.

#include "export/export_documents.h"
#include "export/wordpress_writers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

namespace hv::exporting {

inline const QString sitetemplatefile = QStringLiteral("gen_template.hvc");
inline const QString customfiles[3] = {QStringLiteral("custom.hvc"), QStringLiteral("custom2.hvc"),
                                       QStringLiteral("custom3.hvc")};

struct SiteOptions {
    QString templatetext;
    QString menuopen = QStringLiteral("<p>");
    QString menuclose = QStringLiteral("</p>");
    QString listopen = QStringLiteral("<p>");
    QString listclose = QStringLiteral("</p>");
    QString announcelength = QStringLiteral("587");
    QString titleopen = QStringLiteral("<h1>");
    QString titleclose = QStringLiteral("</h1>");
    bool titleatstart = true;
    QString sitename = QStringLiteral("DU Zev ovid");
    bool php = false;
    bool utf8 = false;
    QString language = QStringLiteral("rus");
    // The output folder; a run without one is refused.
    QString folder;
    QString custom[3];
};

// The fixed texts of a language ("rus" or "eng", letter case ignored; empty for any other).
struct SiteLanguage {
    QString pagesuffix;
    QString readmore;
    QString pagesprefix;
    QString sitemaplink;
    QString sitemaptitle;
};
SiteLanguage sitelanguage(const QString& language);

QString translitpagename(const QString& name);
QString gettitleorname(const ExportNode& node);
// The announce of a text (lines with CR LF) and whether it holds the whole text.
QString makeannounce(const QString& text, const QString& limit, bool* whole);
QString sitecharset(bool utf8);
QString makedochead(const ExportNode& node, const QString& sitename, bool utf8);
QString makelistinghead(const QString& pagetitle, const QString& sitename, bool utf8);
QString makesitemaphead(const QString& sitemaptitle, const QString& sitename, bool utf8);
// A page name made fit for an href: every ASCII character but letters, digits and
// "-._~!$'()*+,;=@" percent-encoded; the characters beyond ASCII as they are.
QString linktarget(const QString& name);
// A page being made from the user's template: its text, split into lines and joined again
// with CR LF after every line, and for each character whether the user wrote it (the template,
// a custom block) or a value brought it in (a document, its title, description or tags, the
// menu's group names, a listing). A macro is looked for in the user's characters only: a
// document that mentions "<HV_TITLE!>" or "<HV_CUSTOM!>" is shown as written, and the
// template's own macro still gets its value.
class SitePageText {
public:
    explicit SitePageText(const QString& usertext);

    // The first place in the user's characters that holds the macro gets the value (a value
    // of the user's, a custom block, has its macros filled by later steps); then the page is
    // split into lines and joined again.
    void put(const QString& macro, const QString& value, bool uservalue = false);
    bool holds(const QString& macro) const;
    // The "<FILE=" macros of the user's characters expanded with that line of their files;
    // what the values brought in is text.
    void expandfiles(std::int64_t line);

    const QString& text() const { return text_; }

private:
    qsizetype find(const QString& macro) const;
    void normalize(const QString& text, const std::vector<char>& user);
    static void normalized(const QString& text, const std::vector<char>& user, QString& out,
                           std::vector<char>& outuser);

    QString text_;
    std::vector<char> user_;
};

struct SiteResult {
    bool refused = false;
    bool stopped = false;
    // The page that could not be written (the run ended there).
    QString failedfile;
    // A document of the project whose file a page would replace (the site's folder holds the
    // documents): the run wrote nothing.
    QString replaceddocument;
    // The page to show in the folder: the index page, or the sitemap when the site has none
    // (no group holds anything, as with no documents at all).
    QString indexfile;
    int written = 0;
};
inline const QString sitefoldermissing = QStringLiteral("Выберите папку для сохранения сайта");
inline const QString sitestopped = QStringLiteral("Прервано пользователем!");
inline const QString sitedone = QStringLiteral("Готово! Генерация сайта завершена.");
inline const QString sitewouldreplacedocument =
    QStringLiteral("Сайт не создан: его страница заменила бы документ проекта\n\r%1\n\r"
                   "Выберите для сайта другую папку.");

// A whole run, each page written through a temporary file as soon as it is made. A stop seen
// during the first pass, which only reads, ends the run before anything is written; the later
// passes do not look at it. A page that cannot be written ends the run there. A site whose page
// would replace a document's own file is refused before anything is read or written.
SiteResult generatesite(const ExportDocuments& docs, const SiteOptions& options,
                        const std::atomic<bool>& stop, const ExportProgress& progress = {});

} // namespace hv::exporting
