#pragma once
// The CSV editor's operations that go to the web: each cell of a column posted to a script whose
// answer replaces it, and pictures found by an image search for each row. A run goes row by row:
// the table is read and written in the thread that started it, between that thread's events, and
// each row's requests go on a thread of their own, so that the window never waits for the
// network. The stop aborts the request in progress; nothing is asked after it.

#include "export/csv_table.h"
#include "net/http_client.h"
#include "net/macros/image_search_macro.h"
#include "net/request_services.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace hv::exporting {

struct ScriptOptions {
    QString address;   // as typed; trimmed, "http://" put before it when it lacks a scheme
    QString fieldname; // as typed; "=" removed, trimmed
    int column = 0;
    int startrow = 1;
};

struct WebRunHooks {
    // Before each row: rows done so far counted as the Part's caption counts them, and the total.
    std::function<void(int shown, int total)> onrow;
    // A cell of the table was written.
    std::function<void(int row, int column)> changed;
};

QString scriptaddress(const QString& typed);
QString scriptfieldname(const QString& typed);
// The answer's text: by its byte-order mark, else by the charset its Content-Type names, else
// as Windows-1251.
QString decodescriptanswer(const HttpResponse& answer);
// What a cell becomes of an answer: its lines after trimtext, each followed by a blank.
QString scriptanswercell(const QString& answer);
// The message after a run in which requests failed.
QString scriptfailuresmessage(int failed);

// The size code of the size box's text: "small" 1, "medium" 2, "large" 3, else 0.
int picturesizecode(const QString& text);

// The ending a downloaded picture's file gets: "." and 1 to 10 letters or digits at the end of
// the address's last path segment (its query and fragment removed), else none.
QString pictureending(const QString& address);

inline const QString no_picture_folder = QStringLiteral("NILL");

// The path for a downloaded picture in the folder (a "/" is added to the folder when it ends
// with neither "/" nor "\"): the key's file name, "_", the counter and the address's ending; the
// counter moves past names that exist. "NILL" when the folder cannot be made.
QString getfilenametocells(QString& folder, const QString& address, const QString& key,
                           int& counter);

struct PictureOptions {
    int keycolumn = 0;
    int picturecolumn = 0;
    int startrow = 1;
    bool overwrite = false;
    bool download = true; // else the addresses themselves go into the cell
    QString folder;
    QString separator = QStringLiteral(",");
    int count = 1;
    int sizecode = 0;
    int pausems = image_search_pause_ms;
};

inline const QString picture_folder_message = QStringLiteral(
    "Программе не удалось создать папку для записи картинок! Процесс добавления остановлен!\r\n"
    "Задайте другой путь сохранения или проверьте права на запись.");

// How a run ended.
struct WebRunEnd {
    bool stopped = false;
    int failed = 0;        // script requests that got no answer (their cells left as they were)
    bool nofolder = false; // the picture folder could not be made: the run ended there
    QString folder;        // the picture folder as the run wrote it back
};

// One run of the script or of the pictures over a table. The table and the hooks are used only in
// the thread that made the run; `finished` comes there too, queued, once the rows are done, the
// stop was seen or the picture folder could not be made. Destroying the run stops it and waits
// only for its aborted transfer to return.
class CsvWebRun : public QObject {
    Q_OBJECT
public:
    CsvWebRun(CsvTable& table, WebRunHooks hooks, QObject* parent = nullptr);
    ~CsvWebRun() override;

    // Posts each cell of the column's range to the script and writes its answer into the cell; a
    // request that fails leaves its cell as it was.
    void startscript(const ScriptOptions& options);
    // Searches pictures for each row's key and writes them, or their addresses, into its cell.
    void startpictures(const PictureOptions& options, const RequestServices& services);
    // As the stop button: the request in progress is aborted, its row stays as it was, and no
    // further request goes out. `finished` follows.
    void stop();
    bool running() const { return running_; }

signals:
    void finished(const hv::exporting::WebRunEnd& end);

private:
    void nextscriptrow();
    void nextpicturerow();
    // Runs `work` on a thread of its own; `done` gets its result in this object's thread.
    template <class Work, class Done> void offthread(Work work, Done done);
    void end();

    CsvTable& table_;
    WebRunHooks hooks_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
    bool running_ = false;
    WebRunEnd end_;
    int row_ = 0, first_ = 0, last_ = 0;
    ScriptOptions script_;
    PictureOptions pictures_;
    RequestServices services_;
    int counter_ = 1;
};

} // namespace hv::exporting
