/*
 * Turns a folder listing into documents of the tree, with AddFileList holding the state that the
 * steps share. listfiles yields entries for setfiles to store; rangeselection, randomselection and
 * nextbatch pick 0-based positions, and AddFilesRun::start takes such positions. slice then walks
 * the list from the event loop, asks rubricgroup for a group when distributing, and marks a file
 * as it adds it, which keeps later batches and runs from taking it again. getrubrik can rewrite
 * the file it reads, so slice turns away paths with a line break before it gets that far.
 */
#include "workbench/file_adding.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/folder_order.h"
#include "text/files/text_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace hv::workbench {

using documents::nonode;

// The compared part starts at the last dot and includes it: "a.txt.bak" is turned down, while a
// file named just ".txt" is listed.
bool listedfile(const QString& name, const ListingOptions& options)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QStringView ext = QStringView(name).mid(dot);
    if (options.txt && ext == u".txt") return true;
    return options.htm && (ext == u".htm" || ext == u".html");
}

namespace {

void listinto(const QString& folder, const ListingOptions& options, const std::atomic<bool>* stop,
              const std::function<void(int)>& found, QStringList& out)
{
    // Folders are asked for only when they will be entered; without subfolders the entries are
    // plain files.
    const QDir::Filters filters =
        QDir::Files | QDir::Hidden | QDir::System |
        (options.subfolders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Filters());
    // In name order, as the Windows file system gives a folder; a subfolder's files at the
    // subfolder's place.
    for (const QFileInfo& info : folderentries(folder, filters, stop)) {
        if (stop && *stop) return;
        // A link to a folder is not entered, so a link back to a parent cannot make the recursion
        // go round. It falls through to the name test below.
        if (info.isDir() && !info.isSymLink()) {
            if (options.subfolders) listinto(info.filePath(), options, stop, found, out);
            continue;
        }
        if (!listedfile(info.fileName(), options)) continue;
        out << (options.subfolders ? info.filePath() : info.fileName());
        // The recursion shares one output list, so the count keeps rising across subfolders
        // instead of starting again in each.
        if (found) found(int(out.size()));
    }
}

} // namespace

QStringList listfiles(const QString& folder, const ListingOptions& options,
                      const std::atomic<bool>* stop, const std::function<void(int)>& found)
{
    QStringList out;
    if (!folder.isEmpty()) listinto(folder, options, stop, found, out);
    return out;
}

void AddFileList::setfiles(const QString& folder, const QStringList& entries, bool fullpaths)
{
    folder_ = folder;
    entries_ = entries;
    fullpaths_ = fullpaths;
    // A position indexes both entries_ and marks_, so the two must keep the same length.
    marks_.assign(size_t(entries_.size()), 0);
}

// The folder and the path mode stay as they were; the next setfiles replaces both.
void AddFileList::clear()
{
    entries_.clear();
    marks_.clear();
}

QString AddFileList::path(int position) const
{
    const QString e = entry(position);
    if (fullpaths_) return e;
    // A root such as "C:/" already ends with the slash and must not get a second one.
    if (folder_.endsWith(QLatin1Char('/'))) return folder_ + e;
    return folder_ + QLatin1Char('/') + e;
}

bool AddFileList::marked(int position) const
{
    return position >= 0 && size_t(position) < marks_.size() && marks_[size_t(position)] != 0;
}

// A position outside the list is ignored here, and marked answers false for it, so callers need no
// range check.
void AddFileList::mark(int position)
{
    if (position >= 0 && size_t(position) < marks_.size()) marks_[size_t(position)] = 1;
}

void AddFileList::clearmarks()
{
    std::fill(marks_.begin(), marks_.end(), 0);
}

void AddFileList::shuffle(RandomSource& random)
{
    QStringList entries;
    std::vector<char> marks;
    entries.reserve(entries_.size());
    marks.reserve(marks_.size());
    // Take a random remaining entry until none is left (the remaining ones keep their order).
    std::vector<int> remaining(size_t(entries_.size()));
    for (size_t i = 0; i < remaining.size(); ++i) remaining[i] = int(i);
    while (!remaining.empty()) {
        // For entries a, b, c the draws 2, 0, 0 take c from {a, b, c}, a from {a, b} and then b,
        // giving c, a, b.
        const size_t at = size_t(random.below(qsizetype(remaining.size())));
        const int from = remaining[at];
        remaining.erase(remaining.begin() + qsizetype(at));
        entries << entries_[from];
        // The mark is copied from the same old position as the entry, so a file already added
        // stays marked wherever it lands.
        marks.push_back(marks_[size_t(from)]);
    }
    entries_ = entries;
    marks_ = marks;
}

std::optional<QList<int>> rangeselection(const QString& fromfield, const QString& tofield, int size)
{
    bool okx = false;
    bool oky = false;
    int x = fromfield.toInt(&okx, 10);
    int y = tofield.toInt(&oky, 10);
    // One unreadable field replaces both numbers: "5" with an empty second field selects 1 to 10,
    // not 5 to 10.
    if (!okx || !oky) {
        x = 1;
        y = 10;
    }
    if (x < 1 || y < 1 || y < x) return std::nullopt;
    QList<int> positions;
    // With X = 3, Y = 5 and 4 files this gives positions 2 and 3. An X past the end gives an empty
    // list, which differs from the nullopt of a bad range.
    for (int p = x; p <= y && p <= size; ++p) positions << p - 1;
    return positions;
}

QList<int> randomselection(const AddFileList& list, const QString& countfield, RandomSource& random)
{
    bool ok = false;
    int n = countfield.toInt(&ok, 10);
    if (!ok) n = 10;
    // An empty list brings n to 0 and a negative count stays negative; either way the loop does
    // not run, so below is not asked for a number out of nothing.
    n = std::min(n, list.size());
    QList<int> chosen;
    std::vector<char> taken(size_t(list.size()), 0);
    for (int i = 0; i < n; ++i) {
        int found = -1;
        // The limit on draws ends the search when nearly all files are marked or taken, where
        // drawing until a free one turns up might not end.
        for (int draw = 0; draw < 301; ++draw) {
            const int p = int(random.below(list.size()));
            if (!taken[size_t(p)] && !list.marked(p)) {
                found = p;
                break;
            }
        }
        if (found < 0) break;
        taken[size_t(found)] = 1;
        chosen << found;
    }
    return chosen;
}

int nextbatchsize(int batch, bool exact, RandomSource& random)
{
    if (exact) return batch;
    // For a batch of 10, h is 5, a is 0 to 5 and b is 0 to 4, so the result lies between 6 and 15.
    // For 5, the half 2.5 rounds to the even 2 and the result lies between 4 and 7. A batch of 1
    // has h = 0 and stays 1.
    const int h = roundhalfeven(double(batch) / 2.0);
    const int a = h >= 0 ? int(random.below(h + 1)) : 0;
    const int b = h > 0 ? int(random.below(h)) : 0;
    return batch + a - b;
}

QList<int> nextbatch(const AddFileList& list, int from, int count)
{
    QList<int> positions;
    for (int p = std::max(from, 0); p < list.size(); ++p) {
        // Only positions that were kept count towards the limit, so marked files do not make a
        // batch smaller.
        if (count > 0 && positions.size() >= count) break;
        // A file that adding refuses would only be refused again.
        if (!list.marked(p) && !linebreakinpath(list.path(p))) positions << p;
    }
    return positions;
}

QString rubricfilter(const QString& line)
{
    static const QString signs = QStringLiteral(" -_)(,.!?;:");
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // The first range also lets through the six signs that lie between "Z" and "a", the square
        // brackets among them.
        if ((u >= u'A' && u <= u'z') || (u >= u'А' && u <= u'я') || (u >= u'0' && u <= u'9') ||
            signs.contains(c))
            out += c;
    }
    return out;
}

namespace {

// Line k of the text by the line-split rule, but over the whole text: a NUL is a character of
// its line here, so what follows it is neither lost nor taken for another line.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;  // where its line break starts
    qsizetype next = 0; // where the next line starts
};
std::optional<LineSpan> linespan(const QString& text, int k)
{
    const qsizetype n = text.size();
    LineSpan span;
    for (int line = 0; span.start < n; ++line) {
        span.end = span.start;
        while (span.end < n && text[span.end] != CR && text[span.end] != LF) ++span.end;
        span.next = span.end;
        // CR LF counts as one break of two characters; a lone CR or LF is one of its own. The last
        // line may have no break, and then next equals end.
        if (span.next < n)
            span.next +=
                (text[span.next] == CR && span.next + 1 < n && text[span.next + 1] == LF) ? 2 : 1;
        if (line == k) return span;
        span.start = span.next;
    }
    return std::nullopt;
}

} // namespace

QString getrubrik(const QString& path, const QString& linenumber, bool removeline)
{
    bool number = false;
    const int n = linenumber.toInt(&number, 10);
    // "3" becomes index 2; "0" and an unreadable number both give the first line.
    const int line = number ? std::max(0, n - 1) : 0;
    bool ok = false;
    QString text = readtextfile(path, &ok);
    if (!ok) return QStringLiteral("nil");
    const std::optional<LineSpan> span = linespan(text, line);
    if (!span) return QStringLiteral("nil");
    // The cut comes before the trim, so a blank left at the end by the cut goes too.
    const QString rubric =
        trimtext(rubricfilter(text.mid(span->start, span->end - span->start)).left(77));
    if (removeline) {
        // Only the line goes: the rest of the file stays as it was. After a bare CR a next line
        // that begins with its LF would make one CR LF with it, and an empty line would be
        // lost: there the line before takes over the removed line's break instead of its CR.
        const bool merges = span->start > 0 && text[span->start - 1] == CR &&
                            span->next < text.size() && text[span->next] == LF;
        // Take "a", CR, "x", LF, LF, "b" and remove "x": start is 2 and end is 3, so the CR and
        // "x" go and "a", LF, LF, "b" is left, with the empty line still there.
        if (merges)
            text.remove(span->start - 1, span->end - span->start + 1);
        else
            text.remove(span->start, span->next - span->start);
        // The line has been taken out even if filtering leaves nothing of it and the result is
        // "nil".
        writesidefile(path, text);
    }
    return rubric.isEmpty() ? QStringLiteral("nil") : rubric;
}

int findrubricgroup(const documents::WorkbenchProject& project, const QString& rubric)
{
    // Both sides go through the same lower-casing, here as in rubricgroup; changing it in one
    // place would make the two match groups differently.
    const QString wanted = lowercasetext(rubric);
    for (int i = 0; i < project.nodecount(); ++i) {
        const int id = project.nodeat(i);
        if (project.isgroup(id) && lowercasetext(project.text(id)) == wanted) return id;
    }
    return nonode;
}

bool linebreakinpath(const QString& path)
{
    return path.contains(CR) || path.contains(LF);
}

QString linebreakfilesmessage(const QStringList& paths)
{
    constexpr int shown = 10;
    QString text = QStringLiteral("Не добавлены файлы, в имени которых есть перевод строки: ") +
                   QString::number(paths.size());
    for (qsizetype i = 0; i < paths.size() && i < shown; ++i) {
        // The break is shown as a sign, so that each name keeps one line of the message.
        QString name = paths[i];
        // The pair is replaced first; otherwise CR LF would show as two signs.
        name.replace(QStringLiteral("\r\n"), QStringLiteral("⏎"));
        name.replace(CR, u'⏎');
        name.replace(LF, u'⏎');
        text += QStringLiteral("\n\r") + name;
    }
    if (paths.size() > shown)
        text += QStringLiteral("\n\r… и еще ") + QString::number(paths.size() - shown);
    return text;
}

PickedFilesResult addpickedfiles(documents::WorkbenchProject& project, int group,
                                 const QStringList& files)
{
    PickedFilesResult result;
    for (int i = 0; i < files.size(); ++i) {
        if (linebreakinpath(files[i])) {
            result.refused << files[i];
        } else if (QFileInfo(files[i]).isFile()) {
            project.adddocument(group, files[i]);
            ++result.added;
        }
        // The entry's index is tested, not the number added, so skipped files use up the limit.
        // Exactly 150 files also set limited.
        if (i + 1 == 150) {
            result.limited = true;
            break;
        }
    }
    if (project.highlight_on()) project.resetpodsvetka();
    return result;
}

AddFilesRun::AddFilesRun(documents::WorkbenchProject& project, AddFileList& list, QObject* parent)
    : QObject(parent), project_(project), list_(list)
{
}

bool AddFilesRun::start(const QList<int>& selected, bool takeall, const Settings& settings)
{
    if (running_) return false;
    settings_ = settings;
    takeall_ = takeall;
    // Sized to the list as it is now and indexed by position, so the list must keep its length and
    // order until the run ends. Repeated positions in the selection fall together.
    taken_.assign(size_t(list_.size()), 0);
    for (int p : selected)
        if (p >= 0 && p < list_.size()) taken_[size_t(p)] = 1;
    position_ = 0;
    added_ = 0;
    refused_.clear();
    next_ = -1;
    lastgroup_ = settings.target;
    // Clears a stop left from an earlier run, which would otherwise end this one after its first
    // position.
    stop_ = false;
    running_ = true;
    groups_.clear();
    if (settings_.distribute) {
        for (int i = 0; i < project_.nodecount(); ++i) {
            const int id = project_.nodeat(i);
            if (project_.isgroup(id)) groups_.emplace_back(lowercasetext(project_.text(id)), id);
        }
    }
    // The first slice waits for the event loop, so start returns before any progress or finished
    // signal is sent.
    QTimer::singleShot(0, this, &AddFilesRun::slice);
    return true;
}

// Gives the group for one file and creates it if needed. With removeline this changes the file, so
// it must be called once per file.
int AddFilesRun::rubricgroup(int position)
{
    QString rubric = getrubrik(list_.path(position), settings_.rubricline, settings_.removeline);
    if (rubric == QLatin1String("nil")) {
        // The first group of the tree.
        for (int i = 0; i < project_.nodecount(); ++i) {
            const int id = project_.nodeat(i);
            if (project_.isgroup(id)) return id;
        }
        return project_.addgroup(QStringLiteral("Новости"));
    }
    const QString wanted = lowercasetext(rubric);
    // The names were gathered at the start, and a group may be deleted between slices, so its id
    // is checked before use.
    for (const auto& [name, id] : groups_)
        if (name == wanted && project_.contains(id)) return id;
    const int id = project_.addgroup(rubric);
    // Remembered so that the next file with this rubric joins the new group instead of making
    // another.
    groups_.emplace_back(wanted, id);
    return id;
}

void AddFilesRun::slice()
{
    // A slice of about 20 ms keeps the window responsive.
    QElapsedTimer clock;
    clock.start();
    const int size = list_.size();
    while (position_ < size) {
        // The position moves on before the file is handled, so the next slice resumes after it.
        const int p = position_++;
        if ((takeall_ || taken_[size_t(p)]) && !list_.marked(p) && linebreakinpath(list_.path(p))) {
            refused_ << list_.path(p);
        } else if ((takeall_ || taken_[size_t(p)]) && !list_.marked(p)) {
            const int group = settings_.distribute ? rubricgroup(p) : settings_.target;
            list_.mark(p);
            project_.adddocument(group, list_.path(p));
            lastgroup_ = group;
            ++added_;
            // May equal the list size after the last file; nextbatch then gives an empty batch.
            next_ = p + 1;
        }
        // Tested after the position is handled, so a stop requested before the first slice still
        // lets one position through.
        if (stop_) {
            running_ = false;
            emit progress(roundhalfeven(double(p + 1) * 100.0 / double(size)), added_);
            emit finished(true);
            return;
        }
        // Tested after the work, so a slice gets through at least one position even when a single
        // file takes longer than the limit.
        if (clock.elapsed() >= 20) break;
    }
    // With 50 of 200 positions passed this reports 25. An empty list skips the loop and reports
    // 100, avoiding a division by zero.
    emit progress(size > 0 ? roundhalfeven(double(position_) * 100.0 / double(size)) : 100, added_);
    if (position_ < size) {
        QTimer::singleShot(0, this, &AddFilesRun::slice);
        return;
    }
    // Cleared before finished is sent, so a slot connected to it can start the next run at once.
    running_ = false;
    if (project_.highlight_on()) project_.resetpodsvetka();
    emit finished(false);
}

} // namespace hv::workbench

#include "moc_file_adding.cpp"
