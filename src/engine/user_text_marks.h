#pragma once
// The user's texts of a run marked once at its start, so that only their macros act and only
// the tags they carry into an item's texts are filled (see text/macros/user_marks.h for the
// mechanism): the output template and the fallback text, the per-boundary texts before, after
// and for the empty case, the repeating boundaries' templates, the title tags, and what the
// rule lists write. Page text is never marked; it is made inert where it enters (page decoding,
// further content, script and search answers).

namespace hv::engine {

struct RunSnapshot;

// Marks the user's texts of `s` and records that its workers take marked openers only.
void markusertexts(RunSnapshot& s);

} // namespace hv::engine
