#pragma once
// The file-download macro: every "<DOWNLOADFILE>" + address + "</DOWNLOADFILE>" of a document
// is fetched into a folder beside the document and replaced, together with every other
// occurrence of the same address text, by the saved file's path as the document refers to it.
// And the plain download of one address into one file.
//
// A download streams into a temporary file in the target folder; the file gets its name, and
// only then, while the run's `thread_lock` is held, so two workers never take the same name
// and no other worker sees a half-written file under it. A failed request, an answer with a
// status of 400 or more, or an empty answer leaves no file and an empty reference. The run's
// stop flag aborts a download in progress.

#include "net/request_services.h"
#include "text/run_context.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace hv {

// The settings of one call, as the content run passes them for a document.
struct DownloadFileOptions {
    // The folder of the document's output file ("/" or "\" at the end or not).
    QString save_folder;
    // Folder beside the document for its files ("имя папки для сохранения файлов").
    QString folder_name = QStringLiteral("files");
    // Start of the file names; a "\" or "/" in it opens folders below the folder name.
    QString name_prefix = QStringLiteral("file");
    // Extension for every file; empty: from the answer or the address.
    QString fixed_extension;
    // What the document gets in front of the file name; empty: the folder name and "/".
    QString path_prefix;
    bool preview = false;
    bool download_in_preview = false;
    bool one_file_per_document = false;
    // POST with no form fields in place of GET.
    bool post = false;
    // The address of the page the document was cut from: relative addresses are resolved
    // against it and it is sent as the referrer.
    QString page_address;
};

// The options the run's settings give a document, with its save folder and the file name the
// template chose for it ("DOWNLOADFILENAMES_", empty when none): a "{ext}" in that name
// separates name and extension when no fixed extension is set.
DownloadFileOptions downloadfileoptions(const RunOptions& opt, const QString& savefolder,
                                        const QString& downloadfilename,
                                        const QString& pageaddress);

// What a call did besides its text.
struct DownloadFileOutcome {
    // The address of every file that was to be fetched and could not be (a failed or empty
    // answer, a file that could not be written).
    QStringList missing;
    // The path of every file the call saved.
    QStringList saved;
    // The run's stop cut a download short: the uses from that one on are left as they stand
    // and the document is not whole; the file cut short is not among the missing.
    bool stopped = false;
};

// The document with every complete "<DOWNLOADFILE>" macro replaced; what the call did besides
// goes into `outcome` when given (added to what it holds).
QString expanddownloadfilemacro(const QString& document, const DownloadFileOptions& options,
                                RunContext& run, const RequestServices& services,
                                DownloadFileOutcome* outcome = nullptr);

// Downloads the address, as it is and with the client's own defaults, into the file (replaced
// when it exists, left as it was when the download fails). True when the file was written.
bool downloadurltofile(const QString& address, const QString& path,
                       const std::atomic<bool>* stop = nullptr);
// The same with a request the caller prepared (its user agent, cookies, time-outs, stop flag);
// redirects are followed and the body goes straight into the file.
bool downloadurltofile(HttpRequest request, const QString& path);

} // namespace hv
