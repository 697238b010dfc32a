// The output template, the document finishing and the macros that run after the naming.

#include "engine/template_stages.h"
#include "engine/further_content.h"
#include "engine/item_record.h"
#include "engine/item_stages.h"
#include "engine/page_macro_guard.h"
#include "engine/pictures.h"
#include "engine/result_codes.h"
#include "engine/run.h"
#include "engine/run_host.h"
#include "net/macros/network_macros.h"
#include "text/core/text_core.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_expansion.h"
#include "text/rules/regex_dialect.h"
#include "text/tools/synonymizer.h"

#include <memory>
#include <string_view>
#include <utility>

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

// The engine's steps of the template before the table's: the texts of the item.
void fillitemtexts(QString& text, const RunSnapshot& o, const ItemRecord& it)
{
    fillboundarymacros(text, it);
    fill(text, QStringLiteral("<HV_HEADER!>"),
         it.titletext.isEmpty() ? QString()
                                : o.opt_title_open_tag + it.titletext + o.opt_title_close_tag);
    fill(text, QStringLiteral("<HV_AUTO_HEADER!>"), it.titletext);
    fillordinarymacros(text, it);
    // Once more, for the macros the texts of the first pass brought in.
    fillboundarymacros(text, it);
    fillordinarymacros(text, it);
    fill(text, QStringLiteral("[DOCSOURCE]"), it.sourcetext);
    fill(text, QStringLiteral("<FOLDER>"), it.folderparameter);
    fill(text, QStringLiteral("[PARAM]"), it.parametervalue);
    fill(text, QStringLiteral("<HV_AUTO!>"), it.autotext);
    fill(text, QStringLiteral("<HV_DOCURL!>"), it.documentaddress);
    fill(text, QStringLiteral("<HV_DOCPATH!>"),
         it.requestaddress.left(it.requestaddress.lastIndexOf(u'/') + 1));
}

// Runs one part of the template table on the item's document. False when a step ended the
// item; its code is then the item's.
bool runtemplatepart(ItemContext& c, bool templatestage, std::string_view first,
                     std::string_view stop)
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
    const TemplateExpansion expansion(c.run.context, std::move(hooks));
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
    hooks.keep_page_text_inert = disarmaddedpagemacros;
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
        fillitemtexts(text, o, it);
        it.pagetext = text;
        return runtemplatepart(c, true, template_part, finishing_part) ? StageEnd::next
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
    // The title now only names files; page text in it is plain text again.
    it.titletext = rearmpagemacros(it.titletext);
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
    // Every macro step has run: what the page brought in is its own text again.
    c.item.pagetext = rearmpagemacros(c.item.pagetext);
    return goon ? StageEnd::next : StageEnd::enditem;
}

} // namespace hv::engine
