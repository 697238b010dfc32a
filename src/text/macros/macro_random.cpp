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
    // the groups are found once by matching braces and chosen in the order the passes would
    // choose them: by depth below them, then by position. A choice is kept as the place of the
    // chosen alternative in the text, not as a copy, so that a deep group whose alternative
    // holds the choice of its inner group does not copy that choice again at every level; the
    // result is put together once at the end.
    struct Group {
        qsizetype open;  // the "{"
        qsizetype close; // the "}"
        int height;      // the pass that chooses it: 1 for a group without inner groups
        bool chosen;     // it has alternatives and every inner group is chosen
        std::vector<int> inner;
        qsizetype from = 0; // the chosen alternative: from..to in the text, inner groups by
        qsizetype to = 0;   // their own choices
        qsizetype length = 0;
        qsizetype order = 0; // place of its "{" among all "{"
    };
    struct Frame {
        qsizetype open;
        qsizetype order;
        int height = 0;
        bool bar = false;     // a "|" outside its inner groups
        bool blocked = false; // an inner group stays as written, so this one does too
        std::vector<int> inner;
    };
    std::vector<Group> groups;
    std::vector<Frame> open;
    qsizetype opened = 0;
    const qsizetype n = text.size();
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'{') {
            open.push_back(Frame{i, opened++});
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
            groups.push_back(Group{f.open, i, f.height + 1, chosen, std::move(f.inner)});
            groups.back().order = f.order;
            if (!open.empty()) {
                Frame& parent = open.back();
                parent.inner.push_back(g);
                parent.height = std::max(parent.height, f.height + 1);
                if (!chosen) parent.blocked = true;
            }
        }
    }

    // The groups by the place of their "{" (every group once), then the chosen ones by height.
    std::vector<int> byopen(size_t(opened), -1);
    int maxheight = 0;
    for (int g = 0; g < int(groups.size()); ++g) {
        byopen[size_t(groups[size_t(g)].order)] = g;
        maxheight = std::max(maxheight, groups[size_t(g)].height);
    }
    std::vector<std::vector<int>> byheight(size_t(maxheight) + 1);
    for (const int g : byopen)
        if (g >= 0 && groups[size_t(g)].chosen)
            byheight[size_t(groups[size_t(g)].height)].push_back(g);

    // The alternatives of a group are the lines of its text with every "|" taken for a line
    // break (CR LF), its inner groups standing for their choices: CR LF, a lone CR or a lone LF
    // ends a line, the text ends at its first U+0000 and a break at its very end opens no
    // further line. A choice holds no line break, so only an empty one can stand between the CR
    // and the LF of one break.
    struct Line {
        qsizetype from, to, length;
    };
    std::vector<Line> lines;
    for (const std::vector<int>& level : byheight) {
        for (const int g : level) {
            Group& group = groups[size_t(g)];
            lines.clear();
            qsizetype start = group.open + 1, length = 0;
            bool aftercr = false;
            qsizetype end = group.close;
            size_t k = 0;
            for (qsizetype i = group.open + 1; i < group.close;) {
                if (k < group.inner.size() && groups[size_t(group.inner[k])].open == i) {
                    const Group& in = groups[size_t(group.inner[k])];
                    if (in.length > 0) aftercr = false;
                    length += in.length;
                    i = in.close + 1;
                    ++k;
                    continue;
                }
                const QChar c = t[i];
                if (c == QChar(0)) {
                    end = i;
                    break;
                }
                if (aftercr && c == LF) {
                    aftercr = false;
                    start = i + 1;
                } else if (c == CR || c == LF || c == u'|') {
                    lines.push_back({start, i, length});
                    aftercr = c == CR;
                    start = i + 1;
                    length = 0;
                } else {
                    aftercr = false;
                    ++length;
                }
                ++i;
            }
            if (length > 0) lines.push_back({start, end, length});
            if (lines.empty()) continue;
            const Line& chosen = lines[size_t(random.below(qsizetype(lines.size())))];
            group.from = chosen.from;
            group.to = chosen.to;
            group.length = chosen.length;
        }
    }

    // The outermost chosen groups give way to their choice; a group that stays keeps its
    // braces, and its inner groups are looked at in turn. A group inside a chosen one is
    // written with it, or not at all.
    std::vector<char> within(groups.size(), 0); // inside a chosen group
    QString out;
    out.reserve(n);
    qsizetype copied = 0;
    // Writes a chosen group's choice, its inner groups by theirs, without recursion.
    const auto writechoice = [&](int top) {
        struct Step {
            int group;
            size_t next; // the next inner group to look at
            qsizetype at;
        };
        std::vector<Step> stack{{top, 0, groups[size_t(top)].from}};
        while (!stack.empty()) {
            Step& s = stack.back();
            const Group& group = groups[size_t(s.group)];
            while (s.next < group.inner.size() &&
                   groups[size_t(group.inner[s.next])].open < group.from)
                ++s.next;
            if (s.next < group.inner.size() &&
                groups[size_t(group.inner[s.next])].open < group.to) {
                const int k = group.inner[s.next++];
                out.append(QStringView(t + s.at, groups[size_t(k)].open - s.at));
                s.at = groups[size_t(k)].close + 1;
                stack.push_back({k, 0, groups[size_t(k)].from});
                continue;
            }
            out.append(QStringView(t + s.at, group.to - s.at));
            stack.pop_back();
        }
    };
    bool any = false;
    for (const int g : byopen) {
        if (g < 0) continue;
        const Group& group = groups[size_t(g)];
        // Inside a chosen group: written with it (or not at all), as is everything inside it.
        // The inner groups of a group that stays are reached as outermost ones of their own.
        if (within[size_t(g)] || group.chosen)
            for (const int k : group.inner) within[size_t(k)] = 1;
        if (within[size_t(g)] || !group.chosen) continue;
        out.append(QStringView(t + copied, group.open - copied));
        writechoice(g);
        copied = group.close + 1;
        any = true;
    }
    if (!any) return text;
    out.append(QStringView(t + copied, n - copied));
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
