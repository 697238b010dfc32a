#include "setup/template_builders.h"

#include "project/settings_store.h"
#include "setup/boundary_slots.h"
#include "text/core/text_core.h"

namespace hv::setup {

namespace {

// The number of positions at which `what` begins in `text`, overlapping ones included.
int countpositions(const QString& text, const QString& what)
{
    if (what.isEmpty()) return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1)) ++count;
    return count;
}

bool complete(const BoundaryState& b)
{
    return b.enabled && !b.start.isEmpty() && !b.end.isEmpty();
}

QString fixedcyclename(int r)
{
    return QStringLiteral("Повторяющиеся границы %1").arg(r);
}

} // namespace

TemplateBoundaries readtemplateboundaries(const project::SettingsStore& store)
{
    auto read = [&](const BoundarySlot& slot) {
        BoundaryState b;
        b.enabled = store.flag(QString::fromLatin1(slot.enable));
        b.name = store.caption(QString::fromLatin1(slot.enable));
        b.start = store.text(QString::fromLatin1(slot.start));
        b.end = store.text(QString::fromLatin1(slot.end));
        return b;
    };
    TemplateBoundaries t;
    for (int n = 1; n <= 20; ++n) t.ordinary[n - 1] = read(ordinaryslot(n));
    for (int r = 1; r <= 5; ++r) t.repeating[r - 1] = read(repeatingslot(r));
    t.header_on = store.flag(QString::fromLatin1(findboundaryslot(10)->enable));
    return t;
}

QString granmacro(int n)
{
    return QStringLiteral("<HV_GRAN_%1!>").arg(n);
}

QString cyclegranmacro(int r)
{
    return QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(r);
}

CsvTemplate AUTOouttemplate(const CsvTemplate& current, const TemplateBoundaries& boundaries,
                            AutoTemplateMode mode, const QString& separator)
{
    const QString& s = separator;
    // 1. Start empty, or from the texts there are.
    QString T, H;
    if (mode == AutoTemplateMode::extend) {
        T = current.body;
        H = current.header;
    }
    // 2. Both get the same number of separators.
    const int t = countpositions(T, s);
    const int h = countpositions(H, s);
    if (h < t) H += s.repeated(t - h);
    if (h > t) T += s.repeated(h - t);

    // A column: the macro behind the template's separator, the name behind the header's. The
    // header takes one too when the template already had a column, even while it is empty.
    auto addcolumn = [&](const QString& macro, const QString& name) {
        const bool hadcolumn = !T.isEmpty();
        if (hadcolumn) T += s;
        T += macro;
        if (!H.isEmpty() || hadcolumn) H += s;
        H += name;
    };
    // 3. Ordinary boundaries.
    for (int n = 1; n <= 20; ++n) {
        const BoundaryState& b = boundaries.ordinary[n - 1];
        if (complete(b) && !T.contains(granmacro(n))) addcolumn(granmacro(n), b.name);
    }
    // 4. Repeating boundaries, unless all of them are already out together.
    for (int r = 1; r <= 5; ++r) {
        const BoundaryState& b = boundaries.repeating[r - 1];
        if (complete(b) && !T.contains(cyclegranmacro(r)) && !T.contains(cycleallmacro))
            addcolumn(cyclegranmacro(r), fixedcyclename(r));
    }
    // 5.
    return {T, H};
}

QString removeunusedmacros(const QString& body, const TemplateBoundaries& boundaries)
{
    QString T = body;
    for (int n = 1; n <= 20; ++n)
        if (!boundaries.ordinary[n - 1].enabled) T = replaceall(T, granmacro(n), QString());
    bool anycycle = false;
    for (int r = 1; r <= 5; ++r) {
        if (boundaries.repeating[r - 1].enabled)
            anycycle = true;
        else
            T = replaceall(T, cyclegranmacro(r), QString());
    }
    if (!anycycle) T = replaceall(T, cycleallmacro, QString());
    if (!boundaries.header_on) T = replaceall(T, headermacro, QString());
    return T;
}

QString onecsvline(const QString& body)
{
    return replaceall(body, CRLF, QStringLiteral(";"));
}

std::optional<TemplateSelection> headercolumn(const QString& header, int headercaret,
                                              const QString& body)
{
    const QString& H = header;
    const QString& T = body;
    // 1. The separator both texts use.
    QChar s;
    if (H.contains(u';') && T.contains(u';'))
        s = u';';
    else if (H.contains(u'^') && T.contains(u'^'))
        s = u'^';
    else
        return std::nullopt;
    // 2. The header's column under the caret.
    int k = 0;
    for (int i = 0; i < std::min<int>(headercaret, H.size()); ++i)
        if (H[i] == s) ++k;
    // 3. Walk the template, 1-based.
    const int n = T.size();
    auto at = [&](int i) { return T[i - 1]; };
    for (int i = 1; i <= n; ++i) {
        if (at(i) == s) --k;
        if (k == -1) return TemplateSelection{0, 0};
        if (k != 0) continue;
        // a. Where the column begins.
        int start = i;
        int e = 0;
        if (i == 1) {
            start = 0;
            if (at(1) == s) {
                start = 1;
                e = 1;
            }
        }
        const int f = i == 1 ? 1 : 0;
        // b. Where it ends.
        int j = i + 1;
        while (j <= n && at(j) != s && j != n) ++j;
        if (j > n) return TemplateSelection{start, 0};
        // c.
        int length = (j == n && at(n) != s) ? j - i + f : j - i - 1 + f - e;
        // d. An empty column selects its two separators.
        if (length == 0) {
            start -= 1;
            length = 2;
        }
        return TemplateSelection{start, length};
    }
    // 4.
    return std::nullopt;
}

} // namespace hv::setup
