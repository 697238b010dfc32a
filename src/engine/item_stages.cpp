#include "engine/item_stages.h"

#include "engine/output_files.h"
#include "engine/page_decoding.h"
#include "engine/run.h"
#include "text/line_routines.h"
#include "text/regex_dialect.h"
#include "text/rule_engine.h"
#include "text/text_core.h"

#include <array>

namespace hv::engine {

namespace {

const std::array<Stage, 18> stages = {{
    {"download", &downloadpage},
    {"decode", &decodepagetext},
    {"prepare", &preparepage},
    {"title", &cuttitle},
    {"boundaries", &cutboundaries},
    {"cycles", &cutcycles},
    {"article", &choosearticle},
    {"boundary finishing", &finishboundaries},
    {"template", &expandtemplate},
    {"document finishing", &finishdocument},
    {"naming", &namedocument},
    {"length", &limitlength},
    {"files and late macros", &downloadfiles},
    {"keyword filters", &filterkeywords},
    {"pictures", &loadpictures},
    {"last macros", &expandlastmacros},
    {"preview", &adjustpreview},
    {"save", &savedocument},
}};

// The rules' result, or the text unchanged when a rule's expression is not valid.
QString applyrules(const QString& text, const QString& rules, bool ignorecase)
{
    try {
        return searchreplace(text, rules, ignorecase);
    } catch (const RegexError&) {
        return text;
    }
}

} // namespace

std::span<const Stage> itemstages()
{
    return stages;
}

StageEnd decodepagetext(ItemContext& c)
{
    c.item.pagetext = decodepage(c.item.pagebytes, c.run.opt().input_encoding);
    c.item.documentlinenumber = c.run.context.takedocumentlinenumber();
    return StageEnd::next;
}

StageEnd preparepage(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    c.run.previewstep(QStringLiteral("обработка кода"));
    it.sourcetext = it.pagetext;
    if (!o.opt_main_code_rules.isEmpty())
        it.pagetext = applyrules(it.pagetext, o.opt_main_code_rules, true);
    if (!trimtext(it.pagetext).isEmpty()) it.fallbacktext.clear();
    if (!it.fallbacktext.isEmpty()) it.templ = it.fallbacktext;
    it.pagecode = it.pagetext;
    return StageEnd::next;
}

// Stages of the boundary cutter, the repeating boundaries, the article search and the
// boundary finishing; until they are built the page goes on as it is.
StageEnd cuttitle(ItemContext&)
{
    return StageEnd::next;
}
StageEnd cutboundaries(ItemContext&)
{
    return StageEnd::next;
}
StageEnd cutcycles(ItemContext&)
{
    return StageEnd::next;
}
StageEnd choosearticle(ItemContext&)
{
    return StageEnd::next;
}
StageEnd finishboundaries(ItemContext&)
{
    return StageEnd::next;
}

StageEnd expandtemplate(ItemContext& c)
{
    const RunSnapshot& o = c.run.opt();
    ItemRecord& it = c.item;
    // The whole page without a template goes on unchanged.
    if (!o.opt_parse_parts && it.fallbacktext.isEmpty() && !o.opt_use_template)
        return StageEnd::next;
    if (o.opt_use_template || !it.fallbacktext.isEmpty()) {
        // The macros are expanded by the template stage still to come; the text is the
        // template's own.
        it.pagetext = it.templ;
        return StageEnd::next;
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

// Document finishing, the late macros with the file downloads, the keyword filters, the
// pictures and the last macros; until they are built the document goes on as it is.
StageEnd finishdocument(ItemContext&)
{
    return StageEnd::next;
}
StageEnd downloadfiles(ItemContext&)
{
    return StageEnd::next;
}
StageEnd filterkeywords(ItemContext&)
{
    return StageEnd::next;
}
StageEnd loadpictures(ItemContext&)
{
    return StageEnd::next;
}
StageEnd expandlastmacros(ItemContext&)
{
    return StageEnd::next;
}

StageEnd namedocument(ItemContext& c)
{
    nameoutput(c);
    return StageEnd::next;
}

StageEnd limitlength(ItemContext& c)
{
    checklength(c);
    return StageEnd::next;
}

StageEnd adjustpreview(ItemContext& c)
{
    if (!c.run.opt().preview_flag) return StageEnd::next;
    ItemRecord& it = c.item;
    const qsizetype slash = it.outputpath.lastIndexOf(u'/');
    const qsizetype dot = it.outputpath.lastIndexOf(u'.');
    if (dot > slash) it.outputpath.truncate(dot);
    it.outputpath += QStringLiteral(".htm");
    it.pagetext = replaceallci(it.pagetext, QStringLiteral("charset"), QString());
    if (it.lengthrejected) {
        it.pagetext = QStringLiteral("Длина статьи меньше минимального заданного значения (") +
                      u'"' + QStringLiteral("дополнительно") + u'"' + QStringLiteral(" - ") + u'"' +
                      QStringLiteral("минимальная длина статьи") + u'"' +
                      QStringLiteral("). Документ не сохранен.");
        it.lengthrejected = false;
    }
    return StageEnd::next;
}

StageEnd savedocument(ItemContext& c)
{
    saveoutput(c);
    return StageEnd::enditem;
}

} // namespace hv::engine
