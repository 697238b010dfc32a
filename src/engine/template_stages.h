#pragma once
// The hooks the template table of an item calls back into the engine with.

#include "text/macros/macro_expansion.h"

#include <QDateTime>

#include <vector>

namespace hv::engine {

struct ItemContext;
struct ItemRecord;
struct RunSnapshot;

// The template with the item's texts filled in: the repeating boundaries, the title, the
// boundaries (twice, so that tags the user's texts among them bring in are filled too), the
// source text, the link list's values and the document's address. What a page brings in is
// never looked at again: only a tag the user wrote (in the template, or marked in a text
// before or after a boundary, a repeating template, a rule's replacement, user_marks.h) is
// filled. One pass over the template and the texts where the texts bring in no user's tag,
// else the steps one by one. With a time, the template's date tags get their values at that
// time in the same pass; what the date step finds afterwards is then what it would have found
// after the fill alone.
void fillitemtexts(QString& text, const RunSnapshot& o, const ItemRecord& it,
                   const QDateTime* now = nullptr);
// The same written into `out` (a buffer the caller keeps; its room is used, not what it held),
// for the template part of the table that follows: with `count`, the template's "[COUNT]" uses
// get their values in the same pass too, where the part would give them the same. `present`
// gets a place per step of the table and says which of the steps' triggers stand in `out`; it
// is left empty when the steps are to look for themselves.
void filltemplate(QString& out, const QString& templ, const RunSnapshot& o, const ItemRecord& it,
                  const QDateTime* now, std::vector<char>& present, bool count = true);
// The same by the steps one by one, each over the user's characters of the whole text.
void fillitemtextsstepwise(QString& text, const RunSnapshot& o, const ItemRecord& it);

// Every hook of the engine and of the request layer for one item's template steps: the
// "[INT_ID]" counter, the script posts, the picture search and the file download.
TemplateHooks maketemplatehooks(ItemContext& c);

} // namespace hv::engine
