#pragma once
// The stages of one item, in the order a worker runs them on the item record. Each stage
// either lets the item go on or ends it (its result code is then final). Stages of the engine
// still to come are named here and pass the item on unchanged, each group in a file of its
// own: boundary_stages.cpp, template_stages.cpp, filter_stages.cpp, picture_stages.cpp.

#include <QString>

#include <span>

namespace hv::engine {

class Run;
struct ItemRecord;

enum class StageEnd { next, enditem };

struct ItemContext {
    Run& run;
    ItemRecord& item;
};

using StageFunction = StageEnd (*)(ItemContext&);

struct Stage {
    const char* name;
    StageFunction run;
};

// Every stage from the download to the save, in order.
std::span<const Stage> itemstages();

// The stages themselves.
StageEnd downloadpage(ItemContext& c);     // local file or HTTP, attempts, proxies, fallback
StageEnd decodepagetext(ItemContext& c);   // bytes to text by the input encoding
StageEnd preparepage(ItemContext& c);      // source text, main-code rules, fallback text
StageEnd cuttitle(ItemContext& c);         // title boundary
StageEnd cutboundaries(ItemContext& c);    // ordinary boundaries 1..20 and their options
StageEnd cutcycles(ItemContext& c);        // repeating boundaries
StageEnd choosearticle(ItemContext& c);    // automatic article and whole-document modes
StageEnd finishboundaries(ItemContext& c); // auto text, empty check, rules, conversions
StageEnd expandtemplate(ItemContext& c);   // output template or joined texts
StageEnd finishdocument(ItemContext& c);   // "{tandz}", link tags, source link, title line
StageEnd namedocument(ItemContext& c);     // synonymizer, folders, output name
StageEnd limitlength(ItemContext& c);      // minimum and maximum length
StageEnd downloadfiles(ItemContext& c);    // "<DOWNLOADFILE>" and the late macros
StageEnd filterkeywords(ItemContext& c);   // keyword filters 1 and 2
StageEnd loadpictures(ItemContext& c);     // pictures and their codes
StageEnd expandlastmacros(ItemContext& c); // "<NIMG>", "[REPLACE(", ..., "[MUSTBE]"
StageEnd adjustpreview(ItemContext& c);    // preview output path and length message
StageEnd savedocument(ItemContext& c);     // the write

// The address a failed page request is tried again with (the page download, the further-content
// fetches): "www." put in front of the host, the scheme kept, so an "https://" address is never
// retried in clear; the empty text when there is no retry (a numeric host or "localhost").
QString retryaddress(const QString& address);

} // namespace hv::engine
