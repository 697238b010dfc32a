#pragma once
// The CSV editor's operations that go to the web: each cell of a column posted to a script whose
// answer replaces it, and pictures found by an image search for each row. Both run in the
// calling (GUI) thread row by row; every request or search runs on a thread of its own while
// the caller's events go on being handled, and the stop flag aborts it.

#include "export/csv_table.h"
#include "net/http_client.h"
#include "net/macros/image_search_macro.h"
#include "net/request_services.h"

#include <QString>

#include <atomic>
#include <functional>

namespace hv {
class MainThreadDownloads;
}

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

struct ScriptRun {
    int failed = 0; // requests that got no answer
    bool stopped = false;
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

// Posts each cell of the column's range to the script and writes its answer into the cell; a
// request that fails leaves its cell as it was.
ScriptRun runscript(CsvTable& table, const ScriptOptions& options, MainThreadDownloads& downloads,
                    const std::atomic<bool>& stop, const WebRunHooks& hooks);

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

struct PictureRun {
    bool stopped = false;
    bool nofolder = false; // the folder could not be made: the run ended
    QString folder;        // the folder as the run wrote it back
};

inline const QString picture_folder_message = QStringLiteral(
    "Программе не удалось создать папку для записи картинок! Процесс добавления остановлен!\r\n"
    "Задайте другой путь сохранения или проверьте права на запись.");

PictureRun addpictures(CsvTable& table, const PictureOptions& options,
                       const RequestServices& services, const std::atomic<bool>& stop,
                       const WebRunHooks& hooks);

} // namespace hv::exporting
