#include "text/macros/macro_file_lines.h"

#include "platform/program_folder.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/user_marks.h"
#include "text/rules/rule_engine.h"

#include <QHash>

namespace hv {

namespace {

MacroForm pathform(const char16_t* open)
{
    MacroForm f;
    f.open = QString::fromUtf16(open);
    f.argument = MacroArgument::before;
    f.argumentend = QStringLiteral(">");
    f.continuation = MacroContinuation::next;
    return f;
}

// The files named in one call, each read once however often the text names it.
class FileLines {
public:
    // The lines of the file at the path as the template writes it; ok is false when it could
    // not be read.
    QStringList load(QStringView path, bool* ok)
    {
        const QString key = path.toString();
        auto it = files_.constFind(key);
        if (it == files_.cend()) {
            bool read = false;
            const QString text = readtextfile(platform::mapwindowspath(key), &read);
            it = files_.insert(key, Loaded{read ? splitlines(text) : QStringList(), read});
        }
        *ok = it->ok;
        return it->lines;
    }

private:
    struct Loaded {
        QStringList lines;
        bool ok = false;
    };
    QHash<QString, Loaded> files_;
};

qsizetype wrapline(std::int64_t position, qsizetype count)
{
    std::int64_t p = position % std::int64_t(count);
    if (p < 0) p += count;
    return qsizetype(p);
}

std::atomic<std::int64_t>& counterof(RunContext& run, FileLineCounter counter)
{
    return counter == FileLineCounter::cycle ? run.file_line_index_cycle
                                             : run.file_line_index_template;
}

// The line at the position, passed through the global rules when they are on; the result
// stands for that line for the rest of the use.
const QString& takeline(QStringList& lines, qsizetype at, const RunOptions& o)
{
    if (o.opt_replace_enabled)
        lines[at] = searchreplace(lines[at], o.opt_replace_rules, o.opt_replace_ignore_case);
    return lines[at];
}

// Lines of a file the user's template names are the user's own text: their macros work as
// the template's do, and the tags they carry into an item's texts are filled (user_marks.h).
QString ownlines(const QStringList& lines)
{
    const QString text = lines.join(CRLF);
    return MarkedOpeners::active() ? markusertags(markuseropeners(text)) : text;
}

} // namespace

QString expandfilemacro(const QString& text, FileLineCounter counter, std::int64_t documentline,
                        RunContext& run, RandomSource& random)
{
    const RunOptions& o = *run.opt;
    std::atomic<std::int64_t>& index = counterof(run, counter);
    const bool perdocument = o.opt_one_line_number_per_document;
    std::int64_t position = perdocument ? documentline : 0;
    bool picked = false;
    FileLines files;
    return expandmacro(text, pathform(u"<FILE="), [&](const MacroUse& use) {
        bool ok = false;
        QStringList lines = files.load(use.argument, &ok);
        // One random line for the whole document: drawn once per call, from the first file
        // read, and shared by every use.
        if (ok && o.opt_file_lines_random && perdocument && !picked) {
            position = random.below(lines.size());
            picked = true;
        }
        if (lines.isEmpty()) return QString();
        const qsizetype n = lines.size();
        if (!perdocument) position = index.load();
        std::int64_t sequence = documentline;
        QStringList insertion;
        for (int c = 0; c < o.opt_file_lines_count; ++c) {
            if (o.opt_file_lines_random && !perdocument) position = random.below(n);
            if (o.opt_file_lines_count > 1 && perdocument) {
                position = sequence++;
                if (o.opt_file_lines_random) position = random.below(n);
            }
            position = wrapline(position, n);
            insertion.append(takeline(lines, qsizetype(position), o));
            if (!perdocument) ++position;
            index.fetch_add(1);
        }
        return ownlines(insertion);
    });
}

QString expandfilerandommacro(const QString& text, FileLineCounter counter, RunContext& run,
                              RandomSource& random)
{
    const RunOptions& o = *run.opt;
    std::atomic<std::int64_t>& index = counterof(run, counter);
    FileLines files;
    return expandmacro(text, pathform(u"<FILE_RANDOM="), [&](const MacroUse& use) {
        bool ok = false;
        QStringList lines = files.load(use.argument, &ok);
        if (lines.isEmpty()) return QString();
        QStringList insertion;
        for (int c = 0; c < o.opt_file_lines_count; ++c) {
            insertion.append(takeline(lines, random.below(lines.size()), o));
            index.fetch_add(1);
        }
        return ownlines(insertion);
    });
}

QString expandfilemacrosimple(const QString& text, std::int64_t line)
{
    FileLines files;
    return expandmacro(text, pathform(u"<FILE="), [&](const MacroUse& use) {
        bool ok = false;
        const QStringList lines = files.load(use.argument, &ok);
        return lines.isEmpty() ? QString() : lines[wrapline(line, lines.size())];
    });
}

} // namespace hv
