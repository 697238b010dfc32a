#include "text/macro_scanner.h"

#include <algorithm>
#include <utility>

namespace hv {

namespace {

// Where one use stands in the live text (indexes into the buffer).
struct Found {
    qsizetype end = -1; // one past the last character of the use; -1: the use is incomplete
    MacroUse use;
};

Found finduse(const QString& buf, qsizetype start, const MacroForm& form)
{
    Found f;
    const qsizetype afteropen = start + form.open.size();
    const QStringView all(buf);
    if (form.argument == MacroArgument::before) {
        const qsizetype a = buf.indexOf(form.argumentend, afteropen);
        if (a < 0) return f;
        f.use.argument = all.mid(afteropen, a - afteropen);
        const qsizetype aftersep = a + form.argumentend.size();
        if (form.close.isEmpty()) {
            f.end = aftersep;
            return f;
        }
        const qsizetype c = buf.indexOf(form.close, aftersep);
        if (c < 0) return f;
        f.use.text = all.mid(aftersep, c - aftersep);
        f.end = c + form.close.size();
        return f;
    }
    const qsizetype c = buf.indexOf(form.close, afteropen);
    if (c < 0) return f;
    const QStringView enclosed = all.mid(afteropen, c - afteropen);
    f.end = c + form.close.size();
    f.use.text = enclosed;
    if (form.argument == MacroArgument::inside) {
        const qsizetype a = enclosed.indexOf(form.argumentend);
        f.use.argumentfound = a >= 0;
        if (a >= 0) {
            f.use.argument = enclosed.left(a);
            f.use.text = enclosed.mid(a + form.argumentend.size());
        }
    }
    return f;
}

} // namespace

std::optional<QString> scanmacro(const QString& text, const MacroForm& form, const MacroStep& step)
{
    if (form.open.isEmpty() || !text.contains(form.open)) return text;
    const bool closeless = form.close.isEmpty();
    if (closeless && (form.argument != MacroArgument::before || form.argumentend.isEmpty()))
        return text;

    // Every use ends with a closing tag (or argument end) of its own. While the results have
    // used no more of them than the text brought along, every use came from the text; beyond
    // that, results are writing their own macro again and are no longer scanned.
    const QString& ending = closeless ? form.argumentend : form.close;
    qsizetype rescans = text.count(ending);
    const qsizetype sizelimit = std::max<qsizetype>(4 * text.size(), qsizetype(1) << 20);

    // The text still to scan is buf[k..]. A replacement goes in front of the rest by writing it
    // into the consumed part of the buffer when it fits, so long texts with many uses are not
    // copied once per use.
    QString out;
    QString buf = text;
    qsizetype k = 0;
    for (;;) {
        const qsizetype s = buf.indexOf(form.open, k);
        if (s < 0) break;
        const Found f = finduse(buf, s, form);
        // Without its ending after it, no later use can have one either: the rest stays.
        if (f.end < 0) break;
        const std::optional<QString> result = step(f.use);
        if (!result) return std::nullopt;
        const QString& r = *result;

        out.append(QStringView(buf).mid(k, s - k));
        qsizetype keep =
            form.continuation == MacroContinuation::again ? 0 : std::min<qsizetype>(1, r.size());
        const qsizetype total = out.size() + r.size() + (buf.size() - f.end);
        if (rescans <= 0 || total > sizelimit) keep = r.size();
        --rescans;
        out.append(QStringView(r).left(keep));

        const qsizetype m = r.size() - keep;
        if (m <= f.end) {
            k = f.end - m;
            if (m > 0) std::copy_n(r.constData() + keep, m, buf.data() + k);
        } else {
            QString joined;
            joined.reserve(m + buf.size() - f.end);
            joined.append(QStringView(r).mid(keep));
            joined.append(QStringView(buf).mid(f.end));
            buf = std::move(joined);
            k = 0;
        }
    }
    out.append(QStringView(buf).mid(k));
    return out;
}

QString expandmacro(const QString& text, const MacroForm& form, const MacroExpander& expand)
{
    return *scanmacro(text, form,
                      [&](const MacroUse& use) -> std::optional<QString> { return expand(use); });
}

} // namespace hv
