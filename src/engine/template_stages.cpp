// The output template, the document finishing and the macros that run after the naming.

#include "engine/item_stages.h"

#include "engine/item_record.h"
#include "engine/run.h"
#include "text/text_core.h"

namespace hv::engine {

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

// Until the template stage is built, the document goes on as it is through the finishing,
// the file downloads with the late macros and the last macros.
StageEnd finishdocument(ItemContext&)
{
    return StageEnd::next;
}
StageEnd downloadfiles(ItemContext&)
{
    return StageEnd::next;
}
StageEnd expandlastmacros(ItemContext&)
{
    return StageEnd::next;
}

} // namespace hv::engine
