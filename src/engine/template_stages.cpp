// The output template, the document finishing and the macros that run after the naming.

#include "engine/template_stages.h"
#include "engine/further_content.h"
#include "engine/item_record.h"
#include "engine/item_stages.h"
#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine/run_host.h"
#include "net/macros/network_macros.h"
#include "text/core/text_core.h"
#include "text/core/wide_scan.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_expansion.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/rules/regex_dialect.h"
#include "text/tools/synonymizer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace hv::engine {

namespace {

// The table's parts that the item stages run, each by its first step; the engine's own stages
// (finishing and naming, keyword filters and pictures) stand between them.
constexpr std::string_view template_part = "[HV_DATE_";
constexpr std::string_view finishing_part = "document_finishing";
constexpr std::string_view late_part = "download_files";
constexpr std::string_view filters_part = "keywords_and_pictures";
constexpr std::string_view last_part = "<NIMG>";

QString headertext(const RunSnapshot& o, const ItemRecord& it)
{
    return it.titletext.isEmpty() ? QString()
                                  : o.opt_title_open_tag + it.titletext + o.opt_title_close_tag;
}

QString documentpath(const ItemRecord& it)
{
    return it.requestaddress.left(it.requestaddress.lastIndexOf(u'/') + 1);
}

// The tags of the item's texts and what each is filled with.
enum class FillKind {
    cycle,
    allcycles,
    header,
    autoheader,
    boundary,
    source,
    folder,
    param,
    autotext,
    docurl,
    docpath
};

struct FillTag {
    QString tag;
    FillKind kind;
    size_t index = 0;
};

const std::vector<FillTag>& filltags()
{
    static const std::vector<FillTag> tags = [] {
        std::vector<FillTag> t;
        for (size_t k = 0; k < std::tuple_size_v<decltype(ItemRecord::cycletexts)>; ++k)
            t.push_back({QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k + 1), FillKind::cycle, k});
        t.push_back({QStringLiteral("<HV_CYCLE_GRAN_ALL!>"), FillKind::allcycles});
        t.push_back({QStringLiteral("<HV_HEADER!>"), FillKind::header});
        t.push_back({QStringLiteral("<HV_AUTO_HEADER!>"), FillKind::autoheader});
        for (size_t n = 0; n < std::tuple_size_v<decltype(ItemRecord::boundarytexts)>; ++n)
            t.push_back({QStringLiteral("<HV_GRAN_%1!>").arg(n + 1), FillKind::boundary, n});
        t.push_back({QStringLiteral("[DOCSOURCE]"), FillKind::source});
        t.push_back({QStringLiteral("<FOLDER>"), FillKind::folder});
        t.push_back({QStringLiteral("[PARAM]"), FillKind::param});
        t.push_back({QStringLiteral("<HV_AUTO!>"), FillKind::autotext});
        t.push_back({QStringLiteral("<HV_DOCURL!>"), FillKind::docurl});
        t.push_back({QStringLiteral("<HV_DOCPATH!>"), FillKind::docpath});
        return t;
    }();
    return tags;
}

QString fillvalue(const FillTag& f, const RunSnapshot& o, const ItemRecord& it)
{
    switch (f.kind) {
    case FillKind::cycle:
        return it.cycletexts[f.index];
    case FillKind::allcycles:
        return it.allcyclestext;
    case FillKind::header:
        return headertext(o, it);
    case FillKind::autoheader:
        return it.titletext;
    case FillKind::boundary:
        return it.boundarytexts[f.index];
    case FillKind::source:
        return it.sourcetext;
    // The link list's values are data like the page: link lists are often harvested.
    case FillKind::folder:
        return inerttext(it.folderparameter);
    case FillKind::param:
        return inerttext(it.parametervalue);
    case FillKind::autotext:
        return it.autotext;
    case FillKind::docurl:
        return inerttext(it.documentaddress);
    case FillKind::docpath:
        return inerttext(documentpath(it));
    }
    return {};
}

// Finds the tags in any letter case. Every tag is one bracket, upper-case letters, digits and
// signs, and one closing bracket, so two occurrences of tags never overlap and a text has one
// set of them, whichever way it is read.
class FillTagScanner {
public:
    FillTagScanner() : up_(platformuppertable()), tags_(filltags())
    {
        slots_.fill(-1);
        for (size_t n = 0; n < tags_.size(); ++n) {
            const QString& tag = tags_[n].tag;
            const char16_t second = tag[1].unicode();
            if (second < 64 || second >= 128)
                anysecond_ = true;
            else
                seconds_[tag[0] == u'<' ? 0 : 1] |= quint64(1) << (second - 64);
            longest_ = std::max(longest_, tag.size());
            // A tag ends at its first closing bracket, so the text at a place can be one tag
            // only, and is found by where its closing bracket is.
            for (qsizetype k = 1; k < tag.size(); ++k)
                if (closing(tag[k].unicode()) != (k == tag.size() - 1)) byend_ = false;
            size_t slot = hash(reinterpret_cast<const char16_t*>(tag.constData()), tag.size());
            while (slots_[slot % slots_.size()] >= 0) ++slot;
            slots_[slot % slots_.size()] = int(n);
        }
    }

    // The tag whose occurrence starts at `i`, or -1.
    int tagat(QStringView text, qsizetype i) const
    {
        const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
        const char16_t first = t[i];
        if ((first != u'<' && first != u'[') || i + 1 >= text.size()) return -1;
        const char16_t second = up_[t[i + 1]];
        // Markup has a bracket every few characters; most are followed by no tag's second
        // character, and are passed over without a look at every tag.
        if (!anysecond_ && (second < 64 || second >= 128 ||
                            !(seconds_[first == u'<' ? 0 : 1] & (quint64(1) << (second - 64)))))
            return -1;
        const qsizetype left = text.size() - i;
        if (byend_) {
            // The letters up to the first closing bracket, in upper case, are looked up.
            std::array<char16_t, 32> word;
            const qsizetype most = std::min<qsizetype>({left, longest_, qsizetype(word.size())});
            word[0] = first;
            qsizetype m = 1;
            while (m < most && !closing(word[size_t(m)] = up_[t[i + m]])) ++m;
            if (m == most) return -1;
            ++m;
            for (size_t slot = hash(word.data(), m);; ++slot) {
                const int n = slots_[slot % slots_.size()];
                if (n < 0) return -1;
                // The table is shared by every worker and its tags are literals: read through
                // constData(), which never reallocates, never utf16(), which makes a literal's
                // data its own by writing to the shared string.
                const QString& tag = tags_[size_t(n)].tag;
                if (tag.size() == m &&
                    std::equal(word.data(), word.data() + m,
                               reinterpret_cast<const char16_t*>(tag.constData())))
                    return n;
            }
        }
        for (size_t n = 0; n < tags_.size(); ++n) {
            const char16_t* w = reinterpret_cast<const char16_t*>(tags_[n].tag.constData());
            const qsizetype m = tags_[n].tag.size();
            if (w[0] != first || w[1] != second || m > left) continue;
            qsizetype k = 2;
            while (k < m && up_[t[i + k]] == w[k]) ++k;
            if (k == m) return int(n);
        }
        return -1;
    }
    // The tag whose marked form (user_marks.h) starts at `i`, or -1: a tag a user's text
    // brought into an item's text.
    int markedtagat(QStringView text, qsizetype i) const
    {
        if (i + 1 >= text.size() || text[i + 1] != user_mark) return -1;
        std::array<char16_t, 32> plain;
        const qsizetype m = std::min<qsizetype>(text.size() - i - 1, qsizetype(plain.size()));
        plain[0] = text[i].unicode();
        for (qsizetype k = 1; k < m; ++k) plain[size_t(k)] = text[i + 1 + k].unicode();
        return tagat(QStringView(plain.data(), m), 0);
    }
    // The next bracket that may open a tag at or after `from`, or the text's size.
    static qsizetype nextbracket(QStringView text, qsizetype from)
    {
        return findanyof(text, from, u"<[");
    }
    const FillTag& tag(int n) const { return tags_[size_t(n)]; }

private:
    static bool closing(char16_t c) { return c == u'>' || c == u']'; }
    static size_t hash(const char16_t* w, qsizetype m)
    {
        size_t h = size_t(m);
        for (qsizetype k = 0; k < m; ++k) h = h * 31 + w[k];
        return h;
    }

    const char16_t* up_;
    const std::vector<FillTag>& tags_;
    // The second characters of the tags (U+0040..U+007F) after "<" and after "[".
    std::array<quint64, 2> seconds_{};
    bool anysecond_ = false;
    // Every tag ends with its first closing bracket; the tags by their hash, -1 for none.
    bool byend_ = true;
    qsizetype longest_ = 0;
    std::array<int, 128> slots_{};
};

} // namespace

namespace {

const FillTagScanner& fillscanner();

// The text the steps fill, and for each of its characters whether the user wrote it: the
// template's characters, and in the item's texts the tags the user's own texts carried in
// (in their marked form, user_marks.h), which take their plain form here. A tag is filled only
// where all its characters are the user's, so what a text brings in from a page is copied and
// never looked at again, while a tag the user wrote in a text before a boundary or in a
// repeating template is filled by the steps after the one that put it in, as the second pass
// is there for.
class OwnedText {
public:
    explicit OwnedText(const QString& templ) { append(templ, true); }

    // Every place where the tag stands in the user's characters, in any letter case, gets the
    // value, when one of them is in the tag's own case.
    void fill(const QString& tag, const QString& value)
    {
        const char16_t* up = platformuppertable();
        const char16_t* w = reinterpret_cast<const char16_t*>(tag.constData());
        const qsizetype m = tag.size();
        const char16_t* t = reinterpret_cast<const char16_t*>(text_.constData());
        std::vector<qsizetype> places;
        bool exact = false;
        // Every tag begins with a bracket, which no letter case maps to or from.
        const QChar bracket(w[0]);
        for (qsizetype i = text_.indexOf(bracket); i >= 0 && i + m <= text_.size();
             i = text_.indexOf(bracket, i + 1)) {
            qsizetype k = 0;
            while (k < m && user_[size_t(i + k)] && up[t[i + k]] == w[k]) ++k;
            if (k < m) continue;
            places.push_back(i);
            exact = exact || std::equal(w, w + m, t + i);
            i += m - 1;
        }
        if (!exact) return;
        OwnedText filled;
        qsizetype copied = 0;
        for (const qsizetype at : places) {
            filled.copy(*this, copied, at);
            filled.append(value, false);
            copied = at + m;
        }
        filled.copy(*this, copied, text_.size());
        *this = std::move(filled);
    }

    QString text() && { return std::move(text_); }

private:
    OwnedText() = default;

    void copy(const OwnedText& from, qsizetype begin, qsizetype end)
    {
        text_.append(QStringView(from.text_).mid(begin, end - begin));
        user_.insert(user_.end(), from.user_.begin() + begin, from.user_.begin() + end);
    }
    // A text whose characters are the user's or not; the tags in it in their marked form are
    // the user's either way, found by their marks.
    void append(QStringView value, bool user)
    {
        const FillTagScanner& scan = fillscanner();
        const auto plain = [&](qsizetype begin, qsizetype end) {
            text_.append(value.mid(begin, end - begin));
            user_.insert(user_.end(), size_t(end - begin), user);
        };
        qsizetype copied = 0;
        for (qsizetype mark = value.indexOf(user_mark, 1); mark > 0;
             mark = value.indexOf(user_mark, mark + 1)) {
            const int n = scan.markedtagat(value, mark - 1);
            if (n < 0) continue;
            plain(copied, mark - 1);
            const qsizetype m = scan.tag(n).tag.size();
            text_.append(value[mark - 1]);
            text_.append(value.mid(mark + 1, m - 1));
            user_.insert(user_.end(), size_t(m), 1);
            copied = mark + m;
            mark = copied - 1;
        }
        plain(copied, value.size());
    }

    QString text_;
    std::vector<char> user_;
};

} // namespace

void fillitemtextsstepwise(QString& text, const RunSnapshot& o, const ItemRecord& it)
{
    OwnedText owned(text);
    const auto cycles = [&] {
        for (size_t k = 0; k < it.cycletexts.size(); ++k)
            owned.fill(QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k + 1), it.cycletexts[k]);
        owned.fill(QStringLiteral("<HV_CYCLE_GRAN_ALL!>"), it.allcyclestext);
    };
    const auto boundaries = [&] {
        for (size_t n = 0; n < it.boundarytexts.size(); ++n)
            owned.fill(QStringLiteral("<HV_GRAN_%1!>").arg(n + 1), it.boundarytexts[n]);
    };
    cycles();
    owned.fill(QStringLiteral("<HV_HEADER!>"), headertext(o, it));
    owned.fill(QStringLiteral("<HV_AUTO_HEADER!>"), it.titletext);
    boundaries();
    // Once more, for the tags the user's texts among the first pass's brought in.
    cycles();
    boundaries();
    owned.fill(QStringLiteral("[DOCSOURCE]"), it.sourcetext);
    // The link list's values are data like the page: link lists are often harvested.
    owned.fill(QStringLiteral("<FOLDER>"), inerttext(it.folderparameter));
    owned.fill(QStringLiteral("[PARAM]"), inerttext(it.parametervalue));
    owned.fill(QStringLiteral("<HV_AUTO!>"), it.autotext);
    owned.fill(QStringLiteral("<HV_DOCURL!>"), inerttext(it.documentaddress));
    owned.fill(QStringLiteral("<HV_DOCPATH!>"), inerttext(documentpath(it)));
    text = std::move(owned).text();
}

namespace {

// The scan is shared by every worker and never changes after it is built.
const FillTagScanner& fillscanner()
{
    static const FillTagScanner scan;
    return scan;
}

constexpr QStringView counttag(u"[COUNT]");
// The longest text "[COUNT]" becomes.
constexpr qsizetype longestcount = 20;

// What the one pass needs to know of the template part of the table, taken from the table once.
struct TemplatePart {
    // The characters a look at a place begins with: the tags' brackets and the first characters
    // of the table's triggers (unused places repeat the first).
    std::array<char16_t, 4> firsts{};
    // How far back from the place where two pieces of the result meet a tag or a trigger may
    // begin and still run across it.
    qsizetype reach = 0;
    // The steps between the date step and "[COUNT]": while none of them runs, "[COUNT]" can be
    // filled in the same pass, as the date step's values never make nor break a "[COUNT]".
    std::vector<size_t> beforecount;
    bool countinline = false;
    // The triggers can be found on the way.
    bool usable = false;
};

const TemplatePart& templatepart()
{
    static const TemplatePart part = [] {
        TemplatePart p;
        QString firsts = QStringLiteral("<[");
        const QString triggers = triggerfirsts({}, {});
        for (const QChar c : triggers)
            if (!firsts.contains(c)) firsts.append(c);
        p.usable = !triggers.isEmpty() && firsts.size() <= 4;
        for (size_t k = 0; k < p.firsts.size(); ++k)
            p.firsts[k] = firsts[qsizetype(k) < firsts.size() ? qsizetype(k) : 0].unicode();
        qsizetype longest = std::max(longesttrigger(), counttag.size());
        for (const FillTag& f : filltags()) longest = std::max(longest, f.tag.size());
        p.reach = longest - 1;
        const std::vector<TemplateStep>& steps = templatesteps();
        size_t date = steps.size(), count = steps.size();
        for (size_t k = 0; k < steps.size(); ++k) {
            if (steps[k].name == template_part) date = k;
            if (std::string_view(steps[k].name) == "[COUNT]" && steps[k].trigger == counttag &&
                !steps[k].applies)
                count = k;
        }
        p.countinline = p.usable && date < count && count < steps.size();
        for (size_t k = date + 1; p.countinline && k < count; ++k) {
            // A step that may run without a trigger could change the text before "[COUNT]".
            if (steps[k].trigger.isEmpty()) p.countinline = false;
            p.beforecount.push_back(k);
        }
        return p;
    }();
    return part;
}

enum class OnePass {
    done,
    // A user's text brings in a fill tag, or one runs across the edges of the pieces: the steps
    // one by one fill the template.
    stepwise,
    // A "[COUNT]" comes in with the texts, or a step before "[COUNT]" is to run: the pass is
    // made again leaving "[COUNT]" to its step.
    countlater,
};

// Copies `n` places from `from` to `to` and calls look(i) for every place i that holds one of
// the characters of `set`, in order, while it returns true.
template <class Look>
bool copyandlook(char16_t* to, const char16_t* from, qsizetype n, const char16_t* set, Look&& look)
{
    qsizetype i = 0;
    const auto places = [&](qsizetype at, auto mask) {
        while (mask) {
            if (!look(at + __builtin_ctz(mask))) return false;
            mask &= mask - 1;
        }
        return true;
    };
#if defined(HV_WIDE_SCAN)
    if (hasnarrowscan()) {
        if (haswidescan()) {
            for (; i + 32 <= n; i += 32) {
                const auto* a = reinterpret_cast<const __m128i*>(from + i);
                auto* b = reinterpret_cast<__m128i*>(to + i);
                for (int k = 0; k < 4; ++k) _mm_storeu_si128(b + k, _mm_loadu_si128(a + k));
                if (!places(i, placesofany(from + i, set))) return false;
            }
        }
        const NarrowAnyOf any(set);
        for (; i + 16 <= n; i += 16) {
            const auto* a = reinterpret_cast<const __m128i*>(from + i);
            const __m128i lo = _mm_loadu_si128(a), hi = _mm_loadu_si128(a + 1);
            auto* b = reinterpret_cast<__m128i*>(to + i);
            _mm_storeu_si128(b, lo);
            _mm_storeu_si128(b + 1, hi);
            const unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_packs_epi16(any.eight(lo), any.eight(hi))));
            if (!places(i, mask)) return false;
        }
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = to[i] = from[i];
        if ((c == set[0] || c == set[1] || c == set[2] || c == set[3]) && !look(i)) return false;
    }
    return true;
}

// The template with the item's texts written into `out` in one pass over the template and the
// texts, as fillitemtexts describes, with "[COUNT]" too where `countinline`; `present` gets
// the table's triggers that stand in the result.
OnePass fillonce(QString& out, QStringView templ, const RunSnapshot& o, const ItemRecord& it,
                 const DateMacroValues* dates, bool countinline, std::vector<char>& present)
{
    const FillTagScanner& scan = fillscanner();
    const TemplatePart& part = templatepart();
    countinline = countinline && part.countinline;
    present.assign(templatesteps().size(), 0);
    const auto beforecount = [&] {
        for (const size_t k : part.beforecount)
            if (present[k]) return true;
        return false;
    };

    // The tags of the template: a fill tag (`tag` its place in the table), a date tag (-1, its
    // value in `date`) or a "[COUNT]" (-2).
    struct Found {
        qsizetype at;
        qsizetype length;
        int tag;
        const QString* date = nullptr;
    };
    std::vector<Found> found;
    std::vector<char> exact(filltags().size(), 0);
    const QStringView datelead = DateMacroValues::lead();
    for (qsizetype i = scan.nextbracket(templ, 0); i < templ.size();
         i = scan.nextbracket(templ, i)) {
        if (const int n = scan.tagat(templ, i); n >= 0) {
            const QString& tag = scan.tag(n).tag;
            found.push_back({i, tag.size(), n});
            if (!exact[size_t(n)] && templ.mid(i, tag.size()) == tag) exact[size_t(n)] = 1;
            i += tag.size();
            continue;
        }
        const QStringView rest = templ.mid(i);
        const QString* value = nullptr;
        if (const qsizetype length =
                dates && rest.startsWith(datelead) ? dates->tagat(templ, i, &value) : 0) {
            found.push_back({i, length, -1, value});
            i += length;
        } else if (countinline && rest.startsWith(counttag)) {
            // The user mark after it (user_marks.h) goes with it.
            const qsizetype length = counttag.size() + (rest.size() > counttag.size() &&
                                                        rest[counttag.size()] == user_mark);
            found.push_back({i, length, -2});
            i += length;
        } else {
            ++i;
        }
    }
    // A tag not written in its own case anywhere stays: it is template text like the rest.
    std::erase_if(found, [&](const Found& f) { return f.tag >= 0 && !exact[size_t(f.tag)]; });

    // The triggers in the template's own pieces; one that runs on into what replaces a tag is
    // looked at where the pieces meet.
    const QStringView firsts(part.firsts.data(), qsizetype(part.firsts.size()));
    const auto marktemplate = [&](qsizetype from, qsizetype to) {
        const QStringView piece = templ.left(to);
        for (qsizetype i = findanyof(piece, from, firsts); i < to;
             i = findanyof(piece, i + 1, firsts))
            marktriggersat(piece, i, present);
    };
    qsizetype copied = 0;
    for (const Found& f : found) {
        marktemplate(copied, f.at);
        copied = f.at + f.length;
    }
    marktemplate(copied, templ.size());
    if (countinline && beforecount()) return OnePass::countlater;

    std::vector<QString> values(filltags().size());
    for (size_t n = 0; n < values.size(); ++n)
        if (exact[n]) values[n] = fillvalue(filltags()[n], o, it);
    qsizetype size = templ.size();
    for (const Found& f : found) {
        const qsizetype value = f.tag >= 0    ? values[size_t(f.tag)].size()
                                : f.tag == -1 ? f.date->size()
                                              : longestcount;
        size += value - f.length;
    }
    // The buffer's room is kept; what it held is not.
    out.resize(0);
    out.resize(size);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    const char16_t* t = reinterpret_cast<const char16_t*>(templ.data());
    qsizetype at = 0;
    // Where two pieces meet in the result.
    std::vector<qsizetype> joins;
    joins.reserve(2 * found.size());
    // A text that fills several tags is read once, where it first stands.
    std::vector<char> read(values.size(), 0);
    CountValues counts(o.opt_count_start, o.opt_count_step);
    OnePass end = OnePass::done;
    copied = 0;
    for (const Found& f : found) {
        std::copy_n(t + copied, f.at - copied, w + at);
        at += f.at - copied;
        joins.push_back(at);
        copied = f.at + f.length;
        if (f.tag == -1) {
            std::copy_n(reinterpret_cast<const char16_t*>(f.date->constData()), f.date->size(),
                        w + at);
            at += f.date->size();
        } else if (f.tag == -2) {
            const QString value = counts.next();
            std::copy_n(reinterpret_cast<const char16_t*>(value.constData()), value.size(), w + at);
            at += value.size();
        } else {
            const QString& value = values[size_t(f.tag)];
            const char16_t* v = reinterpret_cast<const char16_t*>(value.constData());
            if (read[size_t(f.tag)]) {
                std::copy_n(v, value.size(), w + at);
            } else {
                read[size_t(f.tag)] = 1;
                const QStringView text(value);
                const bool whole =
                    copyandlook(w + at, v, value.size(), part.firsts.data(), [&](qsizetype i) {
                        // A tag a user's text brought in is for the steps to fill; the same
                        // tag in page text is text, copied like the rest.
                        if (scan.markedtagat(text, i) >= 0) {
                            end = OnePass::stepwise;
                            return false;
                        }
                        if (countinline && text[i] == u'[' && text.mid(i).startsWith(counttag)) {
                            end = OnePass::countlater;
                            return false;
                        }
                        marktriggersat(text, i, present);
                        return true;
                    });
                if (!whole) return end;
            }
            at += value.size();
        }
        joins.push_back(at);
    }
    std::copy_n(t + copied, templ.size() - copied, w + at);
    at += templ.size() - copied;
    out.resize(at);

    // Where pieces meet, what begins shortly before and runs across.
    const QStringView result(out);
    qsizetype looked = 0;
    for (const qsizetype p : joins) {
        if (p <= 0 || p >= result.size()) continue;
        for (qsizetype q = std::max(looked, p - part.reach); q < p; ++q) {
            const char16_t c = result[q].unicode();
            if (c != part.firsts[0] && c != part.firsts[1] && c != part.firsts[2] &&
                c != part.firsts[3])
                continue;
            if (const int n = scan.tagat(result, q); n >= 0 && q + scan.tag(n).tag.size() > p)
                return OnePass::stepwise;
            if (countinline && result.mid(q).startsWith(counttag) && q + counttag.size() > p)
                return OnePass::countlater;
            marktriggersat(result, q, present);
        }
        looked = std::max(looked, p);
    }
    if (countinline && beforecount()) return OnePass::countlater;
    return OnePass::done;
}

} // namespace

void fillitemtexts(QString& text, const RunSnapshot& o, const ItemRecord& it, const QDateTime* now)
{
    std::vector<char> present;
    QString out;
    filltemplate(out, text, o, it, now, present, false);
    text = std::move(out);
}

void filltemplate(QString& out, const QString& templ, const RunSnapshot& o, const ItemRecord& it,
                  const QDateTime* now, std::vector<char>& present, bool count)
{
    // The steps one by one fill a tag only when it stands in the user's characters in its own
    // letter case, then every such occurrence in any case; of what they bring in, only the
    // tags the user's own texts carried (marked) are looked at by the steps after them, page
    // text never. When no text brings in such a tag and no tag runs across the edges of the
    // pieces, that comes down to: each tag written in its own case somewhere in the template is
    // filled everywhere in it, the others stay. That is built here in one pass that reads the
    // template and each text once, and on its way finds whatever the steps would fill, else
    // the steps run one by one.
    //
    // With a time, the date tags of the template are filled in the same pass. Their values hold
    // no bracket, so they neither make nor break a date tag; date tags the texts bring in stay
    // for the date step, which then finds what it would have found after the fill. "[COUNT]"
    // likewise, when no step between the date step and it is to run: its values neither make
    // nor break a date tag, so the date step finds the same tags after it as before.
    //
    // The same pass finds the table's triggers in the result: in the template's pieces,
    // in each text, and where the pieces meet.
    std::optional<DateMacroValues> dates;
    if (now) dates.emplace(*now);
    const DateMacroValues* d = dates ? &*dates : nullptr;
    OnePass end = fillonce(out, templ, o, it, d, count, present);
    if (end == OnePass::countlater) end = fillonce(out, templ, o, it, d, false, present);
    if (end == OnePass::done && templatepart().usable) return;
    present.clear();
    if (end == OnePass::done) return;
    out = templ;
    fillitemtextsstepwise(out, o, it);
}

namespace {

// Runs one part of the template table on the item's document. False when a step ended the
// item; its code is then the item's.
bool runtemplatepart(ItemContext& c, bool templatestage, std::string_view first,
                     std::string_view stop, const QDateTime* now = nullptr)
{
    ItemRecord& it = c.item;
    // The triggers the last part (or the template's fill) found, while the document is the one
    // they were found in.
    std::vector<char> present;
    if (it.pagetext.constData() == it.scannedtext.constData() &&
        it.pagetext.size() == it.scannedtext.size())
        present = std::move(it.scannedtriggers);
    it.scannedtext = QString();
    it.scannedtriggers.clear();
    TemplateDocument doc;
    doc.text = it.pagetext;
    // The outbound links are the page's as loaded, before the main-code rules.
    doc.page_code = it.sourcetext;
    doc.page_url = it.documentaddress;
    doc.line_number = it.documentlinenumber;
    doc.template_stage = templatestage;
    doc.values = it.document;
    TemplateHooks hooks = maketemplatehooks(c);
    // A length-rejected document downloads no files.
    if (it.lengthrejected) hooks.download_files = nullptr;
    TemplateExpansion expansion(c.run.context, std::move(hooks));
    // The date step reads the clock the template's fill read.
    if (now) expansion.clock = [at = *now] { return at; };
    try {
        expansion.expand(doc, first, stop, present);
    } catch (const RegexError&) {
        // A rule that does not compile ends the macro steps of this part; the document goes on
        // as the steps before it left it.
    }
    it.pagetext = doc.text;
    it.document = doc.values;
    if (doc.cut_short) {
        it.cutshort = true;
        return false;
    }
    // After the table's last part nothing looks again.
    if (!stop.empty() && !present.empty()) {
        it.scannedtext = it.pagetext;
        it.scannedtriggers = std::move(present);
    }
    if (doc.end_code == 0) return true;
    it.resultcode = doc.end_code;
    return false;
}

} // namespace

TemplateHooks maketemplatehooks(ItemContext& c)
{
    Run& run = c.run;
    TemplateHooks hooks;
    hooks.int_id = [&run](TemplateDocument& d) {
        // Only the user's "[INT_ID]" (user_marks.h) takes a number: one a page names is text,
        // and a document that holds no other takes none.
        const QString tag = macroopener(u"[INT_ID]");
        if (!d.text.contains(tag)) return;
        // Called under thread_lock: one value per document, the next document the next one.
        const qint64 value = run.int_id_value.fetch_add(1);
        d.text = replaceall(d.text, tag, QString::number(value));
        if (run.opt().opt_int_id_increment) run.post([&host = run.host] { host.incrementintid(); });
    };
    installnetworkmacros(hooks, run.context, run.services);
    // Both further-content macros of a document draw on one budget of expansions.
    auto further = std::make_shared<FurtherContentDocument>(
        FurtherContentDocument{c.item.documentaddress, c.item.pagecode, 0});
    // A page of further content that the stop cut short is only a piece missing from the text.
    hooks.get_more_cycle_content = [further, &run](TemplateDocument& d) {
        d.text = expandgetmorecyclecontentmacro(d.text, *further, run);
        if (run.context.run_stop_flag.load()) d.cut_short = true;
    };
    hooks.get_more_content = [further, &run](TemplateDocument& d) {
        d.text = expandgetmorecontentmacro(d.text, *further, run);
        if (run.context.run_stop_flag.load()) d.cut_short = true;
    };
    hooks.download_files = [&c](TemplateDocument& d) {
        d.text = expanddocumentfiles(c, d.text);
        if (c.item.cutshort) d.cut_short = true;
    };
    return hooks;
}

StageEnd expandtemplate(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    // The whole page without a template goes on unchanged; so does the emptied document of an
    // item in which nothing was found.
    if (!o.opt_parse_parts && it.fallbacktext.isEmpty() && !o.opt_use_template)
        return StageEnd::next;
    if (it.resultcode == code::allempty) return StageEnd::next;
    if (o.opt_use_template || !it.fallbacktext.isEmpty()) {
        // The clock is read only for a template with date tags, as the date step reads it only
        // when there are some.
        const bool dated = it.templ.contains(DateMacroValues::lead());
        const QDateTime now = dated ? QDateTime::currentDateTime() : QDateTime();
        // The worker writes every document's template into the buffer it keeps, once the
        // document it last wrote there has let go of it.
        thread_local QString room;
        QString out = std::move(room);
        room = QString();
        if (!out.isDetached()) out = QString();
        std::vector<char> present;
        filltemplate(out, it.templ, o, it, dated ? &now : nullptr, present);
        it.pagetext = out;
        // Kept buffers stay outside the memory budget: one of a page near the size limit is not
        // kept.
        if (qint64(out.capacity()) * 2 <= c.run.memory.limit() / 256) room = std::move(out);
        if (!present.empty()) {
            it.scannedtext = it.pagetext;
            it.scannedtriggers = std::move(present);
        }
        return runtemplatepart(c, true, template_part, finishing_part, dated ? &now : nullptr)
                   ? StageEnd::next
                   : StageEnd::enditem;
    }
    QString joined = it.boundarytexts[0];
    const auto add = [&](const QString& text) {
        if (text.isEmpty()) return;
        joined = joined.isEmpty() ? text : joined + CRLF + text;
    };
    for (size_t n = 1; n < it.boundarytexts.size(); ++n) add(it.boundarytexts[n]);
    for (const QString& cycle : it.cycletexts) add(cycle);
    it.pagetext = joined;
    return StageEnd::next;
}

StageEnd finishdocument(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    it.pagetext = replaceall(it.pagetext, QStringLiteral("{tandz}"), QStringLiteral(";"));
    if (o.opt_remove_link_tags) it.pagetext = deletetags(it.pagetext, QStringLiteral("a"));
    if (o.opt_source_link) {
        QString host = it.requestaddress;
        for (const QString& scheme : {QStringLiteral("http://"), QStringLiteral("https://")})
            if (host.startsWith(scheme)) host = host.mid(scheme.size());
        host = host.left(host.indexOf(u'/') < 0 ? host.size() : host.indexOf(u'/'));
        const QString q(u'"');
        const QString line = QStringLiteral("<p>Источник: <a href=") + q + it.requestaddress + q +
                             QStringLiteral(" target=") + q + QStringLiteral("_blank") + q +
                             QStringLiteral(" rel=") + q + QStringLiteral("nofollow") + q +
                             QStringLiteral(">") + host + QStringLiteral("</a></p>");
        if (!it.pagetext.isEmpty() && !it.pagetext.endsWith(LF) && !it.pagetext.endsWith(CR))
            it.pagetext += CRLF;
        it.pagetext += line;
    }
    if (o.opt_title_into_text && !it.titletext.isEmpty() && !it.pagetext.isEmpty() &&
        !o.opt_use_template)
        it.pagetext =
            o.opt_title_open_tag + it.titletext + o.opt_title_close_tag + CRLF + it.pagetext;
    if (o.opt_synonymize) it.pagetext = synonymize(it.pagetext, *c.run.context.synonyms);
    return StageEnd::next;
}

StageEnd downloadfiles(ItemContext& c)
{
    takedownloadfilename(c, c.item.pagetext);
    return runtemplatepart(c, false, late_part, filters_part) ? StageEnd::next : StageEnd::enditem;
}

StageEnd expandlastmacros(ItemContext& c)
{
    const bool goon = runtemplatepart(c, false, last_part, {});
    return goon ? StageEnd::next : StageEnd::enditem;
}

} // namespace hv::engine
