#pragma once
// Output files of a run: naming every document inside the save folder and writing it in the
// chosen encoding, alone or into a shared file.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace hv::engine {

struct ItemContext;

// The naming bookkeeping of a run; only touched under the run's thread_lock.
struct OutputState {
    qint64 next_article_number = 1;
    QStringList recent_file_names;
    bool onefile_started = false;
    qint64 file_document_count = 0;
    bool header_written = false;
    bool append_to_output_file = false;
    QStringList onefile_buffer;
    // Lower-cased paths of the documents this run has written: no second document takes one.
    // True for a file the run wrote whole, which is then known to stand at its path.
    QHash<QString, bool> written_file_names;
    // The numbers of the "article_N" names each output folder held when the run first named a
    // document there. The numbered names are chosen from these and the run's own, not by asking
    // the disk for every candidate: the look for a missing name waits while other workers add
    // files to the folder. A file made there later is never replaced: the write then takes the
    // next number.
    QHash<QString, QSet<qint64>> folder_article_numbers;
    // A preview saves UTF-8 with its mark from its first save on.
    bool utf8_no_bom_off = false;
};

// The document's subfolder and output path, under thread_lock (after the document finishing).
void nameoutput(ItemContext& c);

// Length limits right after naming: codes 7 and 17 reject the document.
void checklength(ItemContext& c);

// The save stage, under thread_lock: loaded-links records, "DOCSNAMES_", title names,
// one-file mode, the write. A failed write gives code 30.
void saveoutput(ItemContext& c);

// The save folder field made usable at run start: "\" as "/", an empty field (once its
// separators are taken away) or a folder that cannot be created gives the program folder's
// "content" folder, which is not created here.
// `programfolder` is the process's program folder when empty.
QString validatesavefolder(const QString& field, const QString& programfolder = QString());

} // namespace hv::engine
