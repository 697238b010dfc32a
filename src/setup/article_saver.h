#pragma once
// The built-in browser's article saver: one article with its pictures written as
// "article-<n>.htm" into a folder of the user's choice, and the saver's own settings file
// "browser_x.hvp". Headless: the window hands one ArticleJob over and the saver never reads a
// control, so two quick saves each keep their own article.

#include "net/request_services.h"
#include "text/html/html_to_text.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace hv::setup {

// Everything one save needs, copied out of the window when "загрузить" is pressed.
struct ArticleJob {
    QString article;               // the article field's text (HTML)
    QString title;                 // the title field's text
    QString pageaddress;           // the page the title or the article was taken from
    QString savepath;              // "\" or "/" separators, trailing separator or not
    QString picturesfolder;        // name of the pictures folder inside the save path
    bool htmtotxt = false;         // "htm to txt"
    bool loadpictures = true;      // "загружать картинки"
    bool absolutepaths = false;    // "использовать абсолютные пути"
    bool phpimages = false;        // pictures made by scripts (query and all) are kept
    HtmlToTextOptions textoptions; // the htm-to-txt window's options
};

struct ArticleSaveResult {
    bool saved = false;
    QString articlepath;  // the written file
    QString failedpath;   // the folder or file that could not be written, when the save failed
    QStringList pictures; // the planned picture files, downloaded or not
};

// The extension a picture file gets from its address: the last "." of the address's last path
// segment (query and fragment cut off) to its end, when 1 to 5 ASCII letters or digits follow;
// otherwise none.
QString pictureextension(const QString& address);

// Text for a Windows-1251 file: characters the code page cannot hold become "&#N;".
QByteArray encode1251withreferences(const QString& text);

// Numbers and writes articles; one per program run, shared by every save. Its lock is its own:
// a save never waits for a content run, nor a content run for a save.
class ArticleSaver {
public:
    // Pictures are requested through the services when they are given (the program's user
    // agents, cookies and time-outs), else with the client's own defaults.
    ArticleSaver() = default;
    explicit ArticleSaver(const RequestServices& services) : services_(services) {}

    // The body of one save; safe to call from several threads at once. An empty article
    // saves nothing. Once `stop` is set no picture is requested any more (one in progress is
    // aborted): the pictures not fetched keep their addresses in the article, which is still
    // written, since its text exists nowhere else.
    ArticleSaveResult save(const ArticleJob& job, const std::atomic<bool>* stop = nullptr);

    qint64 nextpicturenumber() const;
    qint64 nextarticlenumber() const;

private:
    // A picture number not used before in this run and free in the folder.
    qint64 takepicturenumber(const QString& folder, const QString& extension);

    RequestServices services_;
    mutable std::mutex lock_;
    qint64 article_picture_counter_ = 0;
    qint64 article_file_counter_ = 0;
};

// The thread of one save: started at once, frees itself when done. A failed save is reported
// through `failed`, which its receiver gets on its own thread.
class loadx : public QThread {
    Q_OBJECT
public:
    loadx(std::shared_ptr<ArticleSaver> saver, ArticleJob job, QObject* parent = nullptr);
    // Creates the thread and sets it to free itself when it ends; the caller connects and
    // starts it. The thread keeps the saver alive while it runs.
    static loadx* startsave(std::shared_ptr<ArticleSaver> saver, ArticleJob job);
    // The save requests nothing more and ends soon (see ArticleSaver::save); from any thread.
    void stop() { stop_ = true; }

signals:
    void failed(const QString& path);
    // After every save, with the written file (empty when nothing was written).
    void savedone(const QString& articlepath);

protected:
    void run() override;

private:
    std::shared_ptr<ArticleSaver> saver_;
    ArticleJob job_;
    std::atomic<bool> stop_{false};
};

// The saver's options kept in "browser_x.hvp".
struct BrowserSaveSettings {
    bool titleinname = true;    // CheckBox2 "заголовок в имя файла"
    bool htmtotxt = false;      // CheckBox3
    bool loadpictures = true;   // CheckBox4
    bool absolutepaths = false; // CheckBox5
    QString savepath;           // Edit2
    QString picturesfolder = QStringLiteral("images"); // Edit4
};

// The file's seven lines, Windows-1251 with CR LF.
QByteArray browsersettingsbytes(const BrowserSaveSettings& settings);
// TForm4.saveproj4: false when the file could not be written.
bool savebrowsersettings(const QString& path, const BrowserSaveSettings& settings);
// TForm4.loadproj4: the values the file holds replace those in `settings`; a file that cannot
// be read changes nothing.
void loadbrowsersettings(const QString& path, BrowserSaveSettings& settings);

} // namespace hv::setup
