#pragma once
// Adding files to the workbench tree: the listing of a folder (in a worker), the file list whose
// marks tell which files were added, the ways of selecting from it, the rubric read from a line
// of each file and the run that adds the taken files one slice at a time from the event loop.

#include "documents/workbench_project.h"
#include "text/macros/macro_random.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace hv::workbench {

// "искать в подкаталогах", "htm", "txt".
struct ListingOptions {
    bool subfolders = false;
    bool htm = true;
    bool txt = true;
};

// Whether a file name is listed: its extension from the last "." compared exactly (".HTM" is not
// ".htm").
bool listedfile(const QString& name, const ListingOptions& options);

// The matching files of a folder in name order, as the Windows file system gives them
// (`comparefilenames`): bare names, or with subfolders (searched depth first, each at its place
// among the folder's names) full paths. `found` hears the running count; `stop` ends the
// listing (what was found stays). A folder that cannot be read gives nothing.
QStringList listfiles(const QString& folder, const ListingOptions& options,
                      const std::atomic<bool>* stop = nullptr,
                      const std::function<void(int)>& found = {});

// The listed files with their marks. A mark belongs to its file: shuffling moves it along.
class AddFileList {
public:
    // A new list (the marks cleared): entries are bare names in `folder`, or full paths.
    void setfiles(const QString& folder, const QStringList& entries, bool fullpaths);
    void clear();
    int size() const { return int(entries_.size()); }
    bool isempty() const { return entries_.isEmpty(); }
    QString entry(int position) const { return entries_.value(position); }
    QStringList entries() const { return entries_; }
    // The file's path: the entry itself, or the folder + "/" + the entry.
    QString path(int position) const;
    QString folder() const { return folder_; }
    bool fullpaths() const { return fullpaths_; }
    bool marked(int position) const;
    void mark(int position);
    void clearmarks();
    // "перемешать": a random remaining entry taken until none is left; marks move with files.
    void shuffle(RandomSource& random = programrandom());

private:
    QString folder_;
    QStringList entries_;
    std::vector<char> marks_;
    bool fullpaths_ = false;
};

// "выделить диапазон": positions X to Y (from 1; past the end ignored) as 0-based positions;
// nothing (no change) when X or Y is below 1 or Y below X. Fields that are not numbers read as
// 1 and 10.
std::optional<QList<int>> rangeselection(const QString& fromfield, const QString& tofield,
                                         int size);

// "выделить n случайных": up to n positions neither chosen nor marked, each found within 301
// draws (the selection ends at the first position not found). n is 10 when unreadable.
QList<int> randomselection(const AddFileList& list, const QString& countfield,
                           RandomSource& random = programrandom());

// The size of the next batch: the batch itself when exact, else batch + a - b with h = batch / 2
// rounded, a from 0 to h and b from 0 to h - 1 (0 when h is 0).
int nextbatchsize(int batch, bool exact, RandomSource& random = programrandom());

// The next batch: unmarked positions from `from` on, until `count` are taken or the list ends
// (a count of 0 or less takes all the rest); files whose names adding refuses are passed over.
QList<int> nextbatch(const AddFileList& list, int from, int count);

// The characters a rubric line keeps: "A" to "z", "А" to "я", digits, blank and "-_)(,.!?;:".
QString rubricfilter(const QString& line);

// The rubric of a file: its line (number from 1 as text; not a number means the first line)
// filtered, cut to 77 characters, trimmed; "nil" when empty, unreadable or missing. With
// `removeline` the line is taken out of the file (a failed write is ignored).
QString getrubrik(const QString& path, const QString& linenumber, bool removeline);

// The first group in tree order, at any level, named as the rubric with letter case ignored;
// nonode when none.
int findrubricgroup(const documents::WorkbenchProject& project, const QString& rubric);

// A path whose name holds a line break (CR or LF): the project file keeps a document's path on
// one line, so such a file is refused wherever files are added.
bool linebreakinpath(const QString& path);
// The message naming the files refused for a line break in their names, with their count.
QString linebreakfilesmessage(const QStringList& paths);

// The system dialog's files added under a group: at most 150 entries handled (missing files
// and files refused for a line break in their names are skipped but counted). `limited` when
// the 150th entry was handled.
struct PickedFilesResult {
    int added = 0;
    bool limited = false;
    QStringList refused;
};
PickedFilesResult addpickedfiles(documents::WorkbenchProject& project, int group,
                                 const QStringList& files);

// One adding run over the file list: into one group, or distributed by the rubric of each file.
// The event loop drives it a slice at a time; a stop is seen between files.
class AddFilesRun : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // The group for adding into one group (nonode for distribution).
        int target = documents::nonode;
        bool distribute = false;
        // Distribution: "брать имя рубрики из n строки каждого файла", "удалять строку из файла".
        QString rubricline = QStringLiteral("1");
        bool removeline = false;
    };

    AddFilesRun(documents::WorkbenchProject& project, AddFileList& list, QObject* parent = nullptr);

    // Starts adding the taken positions (all of them in take-all mode). false when running.
    bool start(const QList<int>& selected, bool takeall, const Settings& settings);
    bool running() const { return running_; }
    void requeststop() { stop_ = true; }

    // Files added by this run; the position after the last added one (-1 when none).
    int added() const { return added_; }
    // The taken files this run refused for a line break in their names (neither added nor
    // marked).
    const QStringList& refused() const { return refused_; }
    int nextposition() const { return next_; }
    // The group of the last added file.
    int lastgroup() const { return lastgroup_; }

signals:
    // Percent of the list done; the files added so far.
    void progress(int percent, int added);
    void finished(bool stopped);

private:
    void slice();
    int rubricgroup(int position);

    documents::WorkbenchProject& project_;
    AddFileList& list_;
    Settings settings_;
    std::vector<char> taken_;
    bool takeall_ = false;
    int position_ = 0;
    int added_ = 0;
    QStringList refused_;
    int next_ = -1;
    int lastgroup_ = documents::nonode;
    bool running_ = false;
    std::atomic<bool> stop_{false};
    // Groups in tree order with their lower-case names, for distribution.
    std::vector<std::pair<QString, int>> groups_;
};

} // namespace hv::workbench
