#include "text/macros/macro_random.h"

#include "text/core/text_core.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/user_marks.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace hv {

qsizetype RandomSource::below(qsizetype bound)
{
    if (bound <= 0) return 0;
    std::uint64_t old = state_.load(std::memory_order_relaxed);
    std::uint64_t next;
    do {
        next = old * 6364136223846793005ULL + 1442695040888963407ULL;
    } while (!state_.compare_exchange_weak(old, next, std::memory_order_relaxed));
    // The high bits of an LCG are its good ones.
    const std::uint64_t high = next >> 32;
    if (std::uint64_t(bound) <= 0xFFFFFFFFULL)
        return qsizetype((high * std::uint64_t(bound)) >> 32);
    return qsizetype(next % std::uint64_t(bound));
}

RandomSource& programrandom()
{
    static RandomSource generator([] {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000003ULL ^
               std::uint64_t(ticks);
    }());
    return generator;
}

namespace {

// The lines in random order: each step draws one of the lines left.
QString shuffled(QStringList lines, RandomSource& random)
{
    QStringList out;
    out.reserve(lines.size());
    while (!lines.isEmpty()) {
        const qsizetype j = random.below(lines.size());
        out.append(std::move(lines[j]));
        lines[j] = std::move(lines.back());
        lines.removeLast();
    }
    return out.join(CRLF);
}

QStringList nonemptylines(const QString& text)
{
    QStringList lines = splitlines(text);
    lines.removeAll(QString());
    return lines;
}

} // namespace

QString shufflelines(const QString& text, RandomSource& random)
{
    return shuffled(nonemptylines(text), random);
}

QString expandrandomalternatives(const QString& text, RandomSource& random)
{
    if (!text.contains(u'{') || !text.contains(u'|') || !text.contains(u'}')) return text;

    // The choice is made in passes, innermost groups first: a group is chosen in the pass after
    // the last of its inner groups, and within a pass from left to right. Passing over the whole
    // text once per nesting level would cost a hostile page with thousands of levels minutes, so
    // the groups are found once by matching braces, and chosen in the order the passes would
    // choose them: by depth below them, then by position.
    struct Group {
        qsizetype open;  // the "{"
        qsizetype close; // the "}"
        int height;      // the pass that chooses it: 1 for a group without inner groups
        bool chosen;     // it has alternatives and every inner group is chosen
        std::vector<int> inner;
        QString result;
    };
    struct Frame {
        qsizetype open;
        int height = 0;
        bool bar = false;     // a "|" outside its inner groups
        bool blocked = false; // an inner group stays as written, so this one does too
        std::vector<int> inner;
    };
    std::vector<Group> groups;
    std::vector<Frame> open;
    std::vector<int> outermost; // groups inside no other group, in text order
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'{') {
            open.push_back(Frame{i});
        } else if (c == u'|') {
            if (!open.empty()) open.back().bar = true;
        } else if (c == u'}' && !open.empty()) {
            Frame f = std::move(open.back());
            open.pop_back();
            const bool chosen = f.bar && !f.blocked;
            if (!chosen && f.inner.empty()) {
                // Stays as written with all it holds ("{br}"): only its group needs to know.
                if (!open.empty()) open.back().blocked = true;
                continue;
            }
            const int g = int(groups.size());
            groups.push_back(Group{f.open, i, f.height + 1, chosen, std::move(f.inner), QString()});
            if (open.empty()) {
                outermost.push_back(g);
            } else {
                Frame& parent = open.back();
                parent.inner.push_back(g);
                parent.height = std::max(parent.height, f.height + 1);
                if (!chosen) parent.blocked = true;
            }
        }
    }
    // A "{" that is never closed chooses nothing; the groups inside it are chosen as usual.
    for (const Frame& f : open) outermost.insert(outermost.end(), f.inner.begin(), f.inner.end());
    std::sort(outermost.begin(), outermost.end(),
              [&](int a, int b) { return groups[a].open < groups[b].open; });

    std::vector<int> order;
    for (int g = 0; g < int(groups.size()); ++g)
        if (groups[g].chosen) order.push_back(g);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Group& x = groups[a];
        const Group& y = groups[b];
        return x.height != y.height ? x.height < y.height : x.open < y.open;
    });
    for (int g : order) {
        Group& group = groups[g];
        // The group text with its inner groups already chosen.
        QString content;
        qsizetype from = group.open + 1;
        for (int k : group.inner) {
            content.append(QStringView(text).mid(from, groups[k].open - from));
            content.append(groups[k].result);
            from = groups[k].close + 1;
        }
        content.append(QStringView(text).mid(from, group.close - from));
        const QStringList alternatives = splitlines(content.replace(u'|', CRLF));
        if (!alternatives.isEmpty()) group.result = alternatives[random.below(alternatives.size())];
    }

    // The outermost chosen groups give way to their choice; a group that stays keeps its
    // braces, and its inner groups are looked at in turn.
    std::vector<int> replaced;
    std::vector<int> pending(outermost.rbegin(), outermost.rend());
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        if (groups[g].chosen) {
            replaced.push_back(g);
            continue;
        }
        const std::vector<int>& inner = groups[g].inner;
        pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
    if (replaced.empty()) return text;
    std::sort(replaced.begin(), replaced.end(),
              [&](int a, int b) { return groups[a].open < groups[b].open; });
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    for (int g : replaced) {
        out.append(QStringView(text).mid(copied, groups[g].open - copied));
        out.append(groups[g].result);
        copied = groups[g].close + 1;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

QString expandshakestringsmacro(const QString& text, RandomSource& random)
{
    MacroForm form;
    form.open = QStringLiteral("<SHAKESTRINGS>");
    form.close = QStringLiteral("</SHAKESTRINGS>");
    form.continuation = MacroContinuation::next;
    return expandmacro(
        text, form, [&](const MacroUse& use) { return shufflelines(use.text.toString(), random); });
}

QString expandshakemacro(const QString& text, RandomSource& random)
{
    MacroForm form;
    form.open = QStringLiteral("<SHAKE(");
    form.close = QStringLiteral("</SHAKE>");
    return expandmacro(text, form, [&](const MacroUse& use) {
        const QString whole = joinlines(splitlines(use.text.toString()));
        const qsizetype end = whole.indexOf(QStringLiteral(")>"));
        const QString separator = end >= 0 ? whole.left(end) : QString();
        QString body = end >= 0 ? whole.mid(end + 2) : whole;
        body = replaceall(replaceall(body, QStringLiteral("{br}"), CRLF), separator, CRLF);
        // A separator inside a macro opener parts it from its user mark (user_marks.h): the
        // mark that begins a part would follow another part's text, so it goes.
        if (body.contains(user_mark)) {
            body.replace(CRLF + user_mark, CRLF);
            if (body.startsWith(user_mark)) body.remove(0, 1);
        }
        return replaceall(shufflelines(body, random), CRLF, separator);
    });
}

} // namespace hv
