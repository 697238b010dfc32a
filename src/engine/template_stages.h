#pragma once
// The hooks the template table of an item calls back into the engine with.

#include "text/macros/macro_expansion.h"

#include <QDateTime>

namespace hv::engine {

struct ItemContext;
struct ItemRecord;
struct RunSnapshot;

// The template with the item's texts filled in: the repeating boundaries, the title, the
// boundaries (twice, so that tags their texts bring in are filled too), the source text, the
// link list's values and the document's address. One pass over the template where the texts
// bring in no tag, else the steps one by one. With a time, the template's date tags get their
// values at that time in the same pass; what the date step finds afterwards is then what it would
// have found after the fill alone.
void fillitemtexts(QString& text, const RunSnapshot& o, const ItemRecord& it,
                   const QDateTime* now = nullptr);
// The same by the steps one by one, each over the whole text.
void fillitemtextsstepwise(QString& text, const RunSnapshot& o, const ItemRecord& it);

// Every hook of the engine and of the request layer for one item's template steps: the
// "[INT_ID]" counter, the script posts, the picture search and the file download.
TemplateHooks maketemplatehooks(ItemContext& c);

} // namespace hv::engine
