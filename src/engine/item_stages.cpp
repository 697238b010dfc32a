/*
 * Puts the item stages into one ordered table and implements the short ones, with longer work
 * handed to helpers such as nameoutput, checklength and saveoutput. Stages share no state except
 * through the ItemContext: each reads what earlier ones left in the item record and changes it in
 * place, with pagetext turning from the decoded page into the output document. A stage returns
 * next to go on, and the save returns enditem.
 */
#include "engine/item_stages.h"

#include "engine/item_text.h"
#include "engine/output_files.h"
#include "engine/page_decoding.h"
#include "engine/run.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <array>

namespace hv::engine {

namespace {

// Row order is the run order. adjustpreview rewrites the path and text that the save uses, so it
// has to stay just before it.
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

} // namespace

std::span<const Stage> itemstages()
{
    return stages;
}

StageEnd decodepagetext(ItemContext& c)
{
    ItemRecord& it = c.item;
    // The worker's buffer from an earlier page takes the text when the item's share of the
    // budget covers all of it, so the share still bounds what the item holds.
    QString room = std::move(it.textroom);
    it.textroom = QString();
    // A QString unit takes two bytes: a buffer of 1000 units is reused only when heldbytes is at
    // least 2000.
    if (qint64(room.capacity()) * 2 > it.heldbytes) room = QString();
    it.pagetext = pagetext(it.pagebytes, c.run.opt().input_encoding, std::move(room));
    // Shares the buffer instead of copying it, which is what pagetextasdecoded tests by comparing
    // data pointers.
    it.decodedtext = it.pagetext;
    // The bytes are not needed once decoded; the item keeps its share of the budget for the
    // text alone.
    it.pagebytes = QByteArray();
    const qint64 textbytes = qint64(it.pagetext.capacity()) * 2;
    // With 50000 bytes held and a capacity of 20000 units, 10000 go back and 40000 stay. A larger
    // text leaves the share as it is.
    if (it.heldbytes > textbytes) {
        c.run.memory.release(it.heldbytes - textbytes);
        it.heldbytes = textbytes;
    }
    it.documentlinenumber = c.run.context.takedocumentlinenumber();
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
    // Tested after the rules, so a page they leave blank still gets the fallback text as its
    // template.
    if (!isblanktext(it.pagetext)) it.fallbacktext.clear();
    if (!it.fallbacktext.isEmpty()) it.templ = it.fallbacktext;
    it.pagecode = it.pagetext;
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
    // A dot in a folder name is no extension: "out/a.b/page" becomes "out/a.b/page.htm".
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
