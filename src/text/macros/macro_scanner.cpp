#include "text/macros/macro_scanner.h"

#include "text/core/text_core.h"
#include "text/macros/user_marks.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace hv {

MacroMatch findmacrouse(const QString& text, const MacroForm& form, qsizetype from)
{
    MacroMatch m;
    if (form.open.isEmpty()) return m;
    // In a run's item only the user's own openers count (user_marks.h).
    const QString open = macroopener(form.open);
    const qsizetype start = from < 0 ? text.indexOf(open, from) : findtext(text, open, from);
    if (start < 0) return m;
    const qsizetype afteropen = start + open.size();
    const QStringView all(text);
    if (form.argument == MacroArgument::before) {
        if (form.argumentend.isEmpty()) return m;
        const qsizetype a = findtext(text, form.argumentend, afteropen);
        if (a < 0) return m;
        const qsizetype aftersep = a + form.argumentend.size();
        qsizetype end = aftersep;
        if (!form.close.isEmpty()) {
            const qsizetype c = findtext(text, form.close, aftersep);
            if (c < 0) return m;
            m.use.text = all.mid(aftersep, c - aftersep);
            end = c + form.close.size();
        }
        m.use.argument = all.mid(afteropen, a - afteropen);
        m.start = start;
        m.end = end;
        return m;
    }
    if (form.close.isEmpty()) return m;
    const qsizetype c = findtext(text, form.close, afteropen);
    if (c < 0) return m;
    const QStringView enclosed = all.mid(afteropen, c - afteropen);
    m.use.text = enclosed;
    if (form.argument == MacroArgument::inside) {
        const qsizetype a = enclosed.indexOf(form.argumentend);
        m.use.argumentfound = a >= 0;
        if (a >= 0) {
            m.use.argument = enclosed.left(a);
            m.use.text = enclosed.mid(a + form.argumentend.size());
        }
    }
    m.start = start;
    m.end = c + form.close.size();
    return m;
}

namespace {

// Whether an opening tag stands in `part`, or begins in it and runs on into `after`.
bool bringsopener(QStringView part, QStringView after, QStringView open)
{
    if (part.isEmpty()) return false;
    if (findtext(part, open, 0) >= 0) return true;
    const qsizetype tail = std::min(part.size(), open.size() - 1);
    for (qsizetype t = tail; t > 0; --t)
        if (open.startsWith(part.right(t)) && after.startsWith(open.mid(t))) return true;
    return false;
}

} // namespace

namespace {

// The scan of scanmacro, with a step that writes the replacement of a use at the end of the
// result itself; false abandons the text.
template <class Write>
std::optional<QString> scanwith(const QString& text, const MacroForm& form, Write&& write)
{
    const QString open = macroopener(form.open);
    if (form.open.isEmpty() || !text.contains(open)) return text;
    const bool closeless = form.close.isEmpty();
    if (closeless && (form.argument != MacroArgument::before || form.argumentend.isEmpty()))
        return text;

    // Every use ends with a closing tag (or argument end) of its own. While the results have
    // used no more of them than the text brought along, every use came from the text; beyond
    // that, results are writing their own macro again and are no longer scanned. The count
    // matters only once a replacement brings in an opener, so the text is counted only then.
    const QString& ending = closeless ? form.argumentend : form.close;
    qsizetype uses = 0;
    std::optional<qsizetype> endings;
    const qsizetype sizelimit = std::max<qsizetype>(4 * text.size(), qsizetype(1) << 20);

    // The text still to scan is buf[k..]. A replacement goes in front of the rest by writing it
    // into the consumed part of the buffer when it fits, so long texts with many uses are not
    // copied once per use.
    QString out;
    // The result is mostly about as long as the text: one allocation instead of one per growth.
    out.reserve(text.size());
    QString buf = text;
    qsizetype k = 0;
    for (;;) {
        // Without its ending after it, no later use can have one either: the rest stays.
        const MacroMatch f = findmacrouse(buf, form, k);
        if (!f.found()) break;
        out.append(QStringView(buf).mid(k, f.start - k));
        // The replacement is out[at..].
        const qsizetype at = out.size();
        if (!write(f.use, out)) return std::nullopt;
        const qsizetype size = out.size() - at;

        const qsizetype advance = form.continuation == MacroContinuation::again ? 0 : 1;
        const qsizetype keep = std::min(advance, size);
        ++uses;
        // An empty replacement: the step of one position lands past the character after it.
        qsizetype end = f.end;
        if (keep < advance && end < buf.size()) {
            out.append(buf[end++]);
            k = end;
            continue;
        }
        // A rest of the replacement that cannot begin a use (no opening tag in it, nor one
        // running on from its end into the text after the use) is not scanned again: it stays
        // as it is and the scan goes on after the use, with the text left unchanged. So it does
        // when the results have used up the text's endings, or the text has grown too far.
        const qsizetype total = out.size() + (buf.size() - f.end);
        if (!bringsopener(QStringView(out).mid(at + keep), QStringView(buf).mid(end), open) ||
            total > sizelimit || (endings ? *endings : *(endings = text.count(ending))) < uses) {
            k = end;
            continue;
        }
        // The rest of the replacement goes in front of the text still to scan.
        const qsizetype m = size - keep;
        if (m <= end) {
            k = end - m;
            if (m > 0) std::copy_n(out.constData() + at + keep, m, buf.data() + k);
        } else {
            QString joined;
            joined.reserve(m + buf.size() - end);
            joined.append(QStringView(out).mid(at + keep));
            joined.append(QStringView(buf).mid(end));
            buf = std::move(joined);
            k = 0;
        }
        out.truncate(at + keep);
    }
    out.append(QStringView(buf).mid(k));
    return out;
}

} // namespace

std::optional<QString> scanmacro(const QString& text, const MacroForm& form, const MacroStep& step)
{
    return scanwith(text, form, [&](const MacroUse& use, QString& out) {
        const std::optional<QString> result = step(use);
        if (!result) return false;
        out.append(*result);
        return true;
    });
}

QString expandmacrointo(const QString& text, const MacroForm& form, const MacroWriter& write)
{
    return *scanwith(text, form, [&](const MacroUse& use, QString& out) {
        write(use, out);
        return true;
    });
}

QString expandmacro(const QString& text, const MacroForm& form, const MacroExpander& expand)
{
    return *scanmacro(text, form,
                      [&](const MacroUse& use) -> std::optional<QString> { return expand(use); });
}

} // namespace hv
