/*
 * Saves an article as a numbered Windows-1251 file, with its pictures downloaded beside it and
 * their references pointed at the local copies. The picture step comes first because it needs the
 * HTML; conversion to text, the title heading and encoding follow, and the file is written last.
 * One lock guards both number counters, so several saves can share a saver, and loadx runs one
 * save on its own thread and reports by signals. The browser window's save settings are kept
 * separately as short tagged text.
 */
#include "setup/article_saver.h"

#include "engine/pictures.h"
#include "net/macros/download_file_macro.h"
#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/file_helpers.h"
#include "text/html/html_tag_extraction.h"
#include "text/url/url_links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>

namespace hv::setup {

namespace {

QString withslash(QString folder)
{
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The characters Windows-1251 holds, by UTF-16 unit.
const std::array<bool, 65536>& cp1251characters()
{
    // Built on the first call by decoding all 256 byte values. C++ makes the initialisation of a
    // local static thread-safe, so saves on several threads can share the table.
    static const std::array<bool, 65536> table = [] {
        std::array<bool, 65536> t{};
        for (int b = 0; b < 256; ++b) t[char1251(uchar(b)).unicode()] = true;
        return t;
    }();
    return table;
}

// The value between the first opening tag and the first closing tag after it, when both occur.
bool tagvalue(const QString& text, const QString& tag, QString& value)
{
    const QString open = u'<' + tag + u'>', close = u"</" + tag + u'>';
    const qsizetype start = text.indexOf(open);
    if (start < 0) return false;
    // The search starts after the opening tag, so a stray closing tag before it is ignored. When
    // either tag is absent, value keeps what it had.
    const qsizetype end = text.indexOf(close, start + open.size());
    if (end < 0) return false;
    value = text.mid(start + open.size(), end - start - open.size());
    return true;
}

} // namespace

// "p/pic.JPG?w=90" gives ".JPG", with its case kept; "v1.2/pic" gives nothing, because only the
// part after the last slash is searched for a dot.
QString pictureextension(const QString& address)
{
    QString path = address;
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) path.truncate(cut);
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString segment = path.mid(slash + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    if (dot < 0) return {};
    const QString ext = segment.mid(dot + 1);
    // One to five ASCII letters or digits count as an extension. Anything else is dropped, which
    // keeps characters unfit for a file name out of the name built from it.
    if (ext.isEmpty() || ext.size() > 5) return {};
    for (QChar c : ext)
        if (!(c.unicode() < 128 && c.isLetterOrNumber())) return {};
    return u'.' + ext;
}

QByteArray encode1251withreferences(const QString& text)
{
    const auto& held = cp1251characters();
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair must become one reference: D83D DE00 gives "&#128512;", while two
        // references would not name the character. A lone surrogate falls through to the last
        // branch and is written by its own number.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += u"&#" + QString::number(QChar::surrogateToUcs4(c, text[i + 1])) + u';';
            ++i;
        } else if (held[c.unicode()]) {
            safe += c;
        } else {
            safe += u"&#" + QString::number(c.unicode()) + u';';
        }
    }
    // By now each unit left is one the code page holds, so the encoding loses nothing.
    return encode1251(safe);
}

qint64 ArticleSaver::takepicturenumber(const QString& folder, const QString& extension)
{
    // The search and the increment share one lock, so two saves cannot be given the same number.
    // With the counter at 5 and "5.jpg" on disk, a ".jpg" picture gets 6 and the counter moves to
    // 7.
    std::lock_guard guard(lock_);
    qint64 n = article_picture_counter_;
    while (QFileInfo::exists(folder + QString::number(n) + extension)) ++n;
    // Handed out once, whatever its download does: no later picture takes it.
    article_picture_counter_ = n + 1;
    return n;
}

ArticleSaveResult ArticleSaver::save(const ArticleJob& job, const std::atomic<bool>* stop)
{
    ArticleSaveResult result;
    // An empty article is not reported as a failure: saved stays false and failedpath stays empty.
    if (job.article.isEmpty()) return result;
    QString article = job.article;
    const QString savepath = withslash(job.savepath);

    if (job.loadpictures) {
        const QStringList references =
            getimgsrcs(article).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const ImageUrls found =
            makeimageurlsabsolute(references, job.pageaddress, QString(), true, job.phpimages);
        const QString folder = savepath + job.picturesfolder + u'/';
        QStringList sources, replacements;
        // A null stop means the save cannot be interrupted. The flag ends only the picture loop;
        // the article itself is still written.
        const auto stopped = [stop] { return stop && stop->load(); };
        for (qsizetype i = 0; i < found.urls.size() && i < found.sources.size() && !stopped();
             ++i) {
            ensurefolder(folder);
            const QString ext = pictureextension(found.urls[i]);
            const QString name = QString::number(takepicturenumber(folder, ext)) + ext;
            const QString file = folder + name;
            // A failed picture is skipped silently.
            const bool fetched =
                services_.requests && services_.useragents
                    ? downloadurltofile(services_.newrequest(found.urls[i], stop), file)
                    : downloadurltofile(found.urls[i], file, stop);
            // A picture the stop cut short is not fetched: its reference stays as it was.
            if (!fetched && stopped()) break;
            result.pictures << file;
            // sources and replacements grow in step, as each source is matched with the
            // replacement at its index.
            sources << found.sources[i];
            if (job.absolutepaths) {
                const QString absolute = QFileInfo(file).absoluteFilePath();
                replacements << QStringLiteral("file://") +
                                    (absolute.startsWith(u'/') ? absolute : u'/' + absolute);
            } else {
                // Relative to the article file, which lies in the folder above the pictures.
                replacements << job.picturesfolder + u'/' + name;
            }
        }
        article = engine::replacesources(article, sources, replacements, Qt::CaseInsensitive);
    }

    ensurefolder(savepath);
    // The folder is tested afterwards, so a failure to create it is reported under the folder's
    // path instead of the file's.
    if (!QFileInfo(savepath).isDir()) {
        result.failedpath = savepath;
        return result;
    }

    if (job.htmtotxt) article = htmltotext(article, job.textoptions);
    article = trimtext(article);
    QStringList lines = splitlines(article);
    HtmlToTextOptions titleoptions;
    titleoptions.trim_lines = true;
    titleoptions.delete_blank_lines = true;
    QString title = htmltotext(job.title, titleoptions);
    // CR LF is replaced as a pair first, so that one line break gives one space and not two.
    title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    title.replace(u'\r', u' ').replace(u'\n', u' ');
    if (!title.isEmpty()) lines.prepend(QStringLiteral("<h1>") + title + QStringLiteral("</h1>"));
    const QByteArray bytes = encode1251withreferences(joinlines(lines));

    // Held until the commit, because the name is free only as long as no other save creates it.
    // With the counter at 3 and "article-3.htm" on disk, this save takes 4.
    std::lock_guard guard(lock_);
    qint64 n = article_file_counter_;
    QString path;
    for (;; ++n) {
        path = savepath + QStringLiteral("article-") + QString::number(n) + QStringLiteral(".htm");
        if (!QFileInfo::exists(path)) break;
    }
    // Moved on before the write, so a failed write leaves a gap in the numbers.
    article_file_counter_ = n + 1;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves no
    // partial article under this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.failedpath = path;
        return result;
    }
    result.saved = true;
    result.articlepath = path;
    return result;
}

// The number the next search starts from; files already on disk can push the one really given
// higher.
qint64 ArticleSaver::nextpicturenumber() const
{
    std::lock_guard guard(lock_);
    return article_picture_counter_;
}

qint64 ArticleSaver::nextarticlenumber() const
{
    std::lock_guard guard(lock_);
    return article_file_counter_;
}

loadx::loadx(std::shared_ptr<ArticleSaver> saver, ArticleJob job, QObject* parent)
    : QThread(parent), saver_(std::move(saver)), job_(std::move(job))
{
}

// The thread is returned not yet started, so signals can be connected before start is called. It
// deletes itself once finished, so the pointer must not be used after that.
loadx* loadx::startsave(std::shared_ptr<ArticleSaver> saver, ArticleJob job)
{
    auto* thread = new loadx(std::move(saver), std::move(job));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

void loadx::run()
{
    const ArticleSaveResult result = saver_->save(job_, &stop_);
    // A failure is announced before savedone, which is sent in either case, with an empty path
    // when nothing was saved.
    if (!result.failedpath.isEmpty()) emit failed(result.failedpath);
    emit savedone(result.articlepath);
}

QByteArray browsersettingsbytes(const BrowserSaveSettings& s)
{
    const auto flag = [](const char* tag, bool on) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), on ? u"1" : u"0");
    };
    const QStringList lines{QStringLiteral("Harvella project file 2.07++ (browser_x)"),
                            flag("C2", s.titleinname),
                            flag("C3", s.htmtotxt),
                            flag("C4", s.loadpictures),
                            flag("C5", s.absolutepaths),
                            QStringLiteral("<E2>") + s.savepath + QStringLiteral("</E2>"),
                            QStringLiteral("<E4>") + s.picturesfolder + QStringLiteral("</E4>")};
    return encode1251(joinlines(lines));
}

bool savebrowsersettings(const QString& path, const BrowserSaveSettings& settings)
{
    // The previous settings file stays in place unless the whole new one is written and committed.
    QSaveFile file(path);
    const QByteArray bytes = browsersettingsbytes(settings);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void loadbrowsersettings(const QString& path, BrowserSaveSettings& settings)
{
    QFile file(path);
    // A file that cannot be opened changes nothing, and a tag that is not found leaves its setting
    // alone, so the caller's values serve as defaults.
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString text = decode1251(file.readAll());
    QString value;
    const struct {
        const char* tag;
        bool* box;
    } boxes[] = {{"C2", &settings.titleinname},
                 {"C3", &settings.htmtotxt},
                 {"C4", &settings.loadpictures},
                 {"C5", &settings.absolutepaths}};
    // A tag that is present with any value but "1" switches its box off.
    for (const auto& b : boxes)
        if (tagvalue(text, QLatin1String(b.tag), value)) *b.box = value == u"1";
    if (tagvalue(text, QStringLiteral("E2"), value)) settings.savepath = value;
    if (tagvalue(text, QStringLiteral("E4"), value)) settings.picturesfolder = value;
}

} // namespace hv::setup

#include "moc_article_saver.cpp"
