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
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_expansion.h"
#include "text/macros/macro_text_blocks.h"
#include "text/macros/user_marks.h"
#include "text/rules/regex_dialect.h"
#include "text/tools/synonymizer.h"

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

// The worker's own replacement: every occurrence, any letter case, once the tag is there.
void fill(QString& text, const QString& tag, const QString& value)
{
    if (text.contains(tag)) text = replaceallci(text, tag, value);
}

void fillboundarymacros(QString& text, const ItemRecord& it)
{
    for (size_t k = 0; k < it.cycletexts.size(); ++k)
        fill(text, QStringLiteral("<HV_CYCLE_GRAN_%1!>").arg(k + 1), it.cycletexts[k]);
    fill(text, QStringLiteral("<HV_CYCLE_GRAN_ALL!>"), it.allcyclestext);
}

void fillordinarymacros(QString& text, const ItemRecord& it)
{
    for (size_t n = 0; n < it.boundarytexts.size(); ++n)
        fill(text, QStringLiteral("<HV_GRAN_%1!>").arg(n + 1), it.boundarytexts[n]);
}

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
        for (const FillTag& f : tags_) {
            const char16_t second = f.tag[1].unicode();
            if (second < 64 || second >= 128)
                anysecond_ = true;
            else
                seconds_[f.tag[0] == u'<' ? 0 : 1] |= quint64(1) << (second - 64);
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
        for (size_t n = 0; n < tags_.size(); ++n) {
            // The table is shared by every worker and its tags are literals: read through
            // constData(), which never reallocates, never utf16(), which makes a literal's data
            // its own by writing to the shared string.
            const char16_t* w = reinterpret_cast<const char16_t*>(tags_[n].tag.constData());
            const qsizetype m = tags_[n].tag.size();
            if (w[0] != first || w[1] != second || m > left) continue;
            qsizetype k = 2;
            while (k < m && up_[t[i + k]] == w[k]) ++k;
            if (k == m) return int(n);
        }
        return -1;
    }
    // The next bracket that may open a tag at or after `from`, or the text's size.
    static qsizetype nextbracket(QStringView text, qsizetype from)
    {
        return findanyof(text, from, u"<[");
    }
    const FillTag& tag(int n) const { return tags_[size_t(n)]; }

private:
    const char16_t* up_;
    const std::vector<FillTag>& tags_;
    // The second characters of the tags (U+0040..U+007F) after "<" and after "[".
    std::array<quint64, 2> seconds_{};
    bool anysecond_ = false;
};

} // namespace

void fillitemtextsstepwise(QString& text, const RunSnapshot& o, const ItemRecord& it)
{
    fillboundarymacros(text, it);
    fill(text, QStringLiteral("<HV_HEADER!>"), headertext(o, it));
    fill(text, QStringLiteral("<HV_AUTO_HEADER!>"), it.titletext);
    fillordinarymacros(text, it);
    // Once more, for the macros the texts of the first pass brought in.
    fillboundarymacros(text, it);
    fillordinarymacros(text, it);
    fill(text, QStringLiteral("[DOCSOURCE]"), it.sourcetext);
    // The link list's values are data like the page: link lists are often harvested.
    fill(text, QStringLiteral("<FOLDER>"), inerttext(it.folderparameter));
    fill(text, QStringLiteral("[PARAM]"), inerttext(it.parametervalue));
    fill(text, QStringLiteral("<HV_AUTO!>"), it.autotext);
    fill(text, QStringLiteral("<HV_DOCURL!>"), inerttext(it.documentaddress));
    fill(text, QStringLiteral("<HV_DOCPATH!>"), inerttext(documentpath(it)));
}

void fillitemtexts(QString& text, const RunSnapshot& o, const ItemRecord& it, const QDateTime* now)
{
    // The steps one by one fill a tag only when it stands in the text in its own letter case,
    // then every occurrence in any case; the texts they bring in are looked at by the steps
    // after them. When nothing brought in makes a tag (neither inside a text nor across the
    // edges of the texts), that comes down to: each tag written in its own case somewhere in
    // the template is filled everywhere, the others stay. That is built here in one pass over
    // the template; a look at the result confirms that it holds no tag that did not stand in
    // the template, else the steps run one by one.
    //
    // With a time, the date tags of the template are filled in the same pass. Their values hold
    // no bracket, so they neither make nor break a date tag; date tags the texts bring in stay
    // for the date step, which then finds what it would have found after the fill. A fill tag
    // that a date value completes fails the look at the result, and the steps leave every date
    // tag to the date step.
    const FillTagScanner scan;
    std::optional<DateMacroValues> dates;
    if (now) dates.emplace(*now);
    struct Found {
        qsizetype at;
        qsizetype length;
        int tag;                       // a fill tag, or -1 for a date tag
        const QString* date = nullptr; // the date tag's value
    };
    std::vector<Found> found;
    std::vector<char> exact(filltags().size(), 0);
    const QStringView templ(text);
    const QStringView datelead = DateMacroValues::lead();
    for (qsizetype i = scan.nextbracket(templ, 0); i < templ.size();
         i = scan.nextbracket(templ, i)) {
        const int n = scan.tagat(templ, i);
        if (n < 0) {
            const QString* value = nullptr;
            const qsizetype length =
                dates && templ.mid(i).startsWith(datelead) ? dates->tagat(templ, i, &value) : 0;
            if (length == 0) {
                ++i;
                continue;
            }
            found.push_back({i, length, -1, value});
            i += length;
            continue;
        }
        const QString& tag = scan.tag(n).tag;
        found.push_back({i, tag.size(), n});
        if (!exact[size_t(n)] && templ.mid(i, tag.size()) == tag) exact[size_t(n)] = 1;
        i += tag.size();
    }
    if (found.empty()) return;

    std::vector<QString> values(filltags().size());
    for (size_t n = 0; n < values.size(); ++n)
        if (exact[n]) values[n] = fillvalue(filltags()[n], o, it);
    const auto filled = [&](const Found& f) -> const QString* {
        if (f.tag < 0) return f.date;
        return exact[size_t(f.tag)] ? &values[size_t(f.tag)] : nullptr;
    };
    qsizetype size = templ.size();
    for (const Found& f : found)
        if (const QString* value = filled(f)) size += value->size() - f.length;
    QString out;
    out.reserve(size);
    // Where the tags that stay are in the result.
    std::vector<qsizetype> kept;
    qsizetype copied = 0;
    for (const Found& f : found) {
        out.append(templ.mid(copied, f.at - copied));
        if (const QString* value = filled(f)) {
            out.append(*value);
        } else {
            kept.push_back(out.size());
            out.append(templ.mid(f.at, f.length));
        }
        copied = f.at + f.length;
    }
    out.append(templ.mid(copied));

    const QStringView result(out);
    size_t next = 0;
    for (qsizetype i = scan.nextbracket(result, 0); i < result.size();
         i = scan.nextbracket(result, i)) {
        const int n = scan.tagat(result, i);
        if (n < 0) {
            ++i;
            continue;
        }
        if (next >= kept.size() || kept[next] != i) {
            fillitemtextsstepwise(text, o, it);
            return;
        }
        ++next;
        i += scan.tag(n).tag.size();
    }
    text = std::move(out);
}

namespace {

// Runs one part of the template table on the item's document. False when a step ended the
// item; its code is then the item's.
bool runtemplatepart(ItemContext& c, bool templatestage, std::string_view first,
                     std::string_view stop, const QDateTime* now = nullptr)
{
    ItemRecord& it = c.item;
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
        expansion.expand(doc, first, stop);
    } catch (const RegexError&) {
        // A rule that does not compile ends the macro steps of this part; the document goes on
        // as the steps before it left it.
    }
    it.pagetext = doc.text;
    it.document = doc.values;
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
        // Called under thread_lock: one value per document, the next document the next one.
        const qint64 value = run.int_id_value.fetch_add(1);
        d.text = replaceall(d.text, QStringLiteral("[INT_ID]"), QString::number(value));
        if (run.opt().opt_int_id_increment) run.post([&host = run.host] { host.incrementintid(); });
    };
    installnetworkmacros(hooks, run.context, run.services);
    // Both further-content macros of a document draw on one budget of expansions.
    auto further = std::make_shared<FurtherContentDocument>(
        FurtherContentDocument{c.item.documentaddress, c.item.pagecode, 0});
    hooks.get_more_cycle_content = [further, &run](TemplateDocument& d) {
        d.text = expandgetmorecyclecontentmacro(d.text, *further, run);
    };
    hooks.get_more_content = [further, &run](TemplateDocument& d) {
        d.text = expandgetmorecontentmacro(d.text, *further, run);
    };
    hooks.download_files = [&c](TemplateDocument& d) { d.text = expanddocumentfiles(c, d.text); };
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
        QString text = it.templ;
        // The clock is read only for a template with date tags, as the date step reads it only
        // when there are some.
        const bool dated = text.contains(DateMacroValues::lead());
        const QDateTime now = dated ? QDateTime::currentDateTime() : QDateTime();
        fillitemtexts(text, o, it, dated ? &now : nullptr);
        it.pagetext = text;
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
