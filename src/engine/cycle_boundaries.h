#pragma once
// Repeating boundaries: every block between a start and an end marker of a text, each rendered
// through its per-cycle template, and ordinary boundaries cut from inside a block.
//
// Callers hold the run's thread_lock: the "<FILE=" lines of the templates advance a counter
// the run's workers share.

#include "engine/run_snapshot.h"
#include "text/macros/macro_random.h"
#include "text/run_context.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace hv::engine {

// At most this many blocks of one repeating boundary go into "<HV_CYCLE_GRAN_ALL!>".
inline constexpr int cycle_all_block_limit = 10000;

// What the block routines read besides their arguments.
struct CycleEnvironment {
    const RunSnapshot& o;
    RunContext& run;
    // The document's line number of the "<FILE=" lines.
    std::int64_t documentline = 0;
    RandomSource& random = programrandom();
};

// Ordinary boundary n (1..20) cut from a block with its own options, as a page's boundary
// would be treated. Placeholders "<HV_GRAN_m!>" in the value are cut from the same block; one
// that names a boundary already being filled gives the empty text.
QString cutgranincycle(const CycleEnvironment& env, const QString& block, int n);

// The rendered blocks of one repeating boundary joined by the cycle separator; empty when no
// block is found.
QString parsecyclegran(const CycleEnvironment& env, const QString& source,
                       const CycleOptions& cycle);

// Every block of one repeating boundary, rendered and trimmed, empty blocks included, at most
// `cycle_all_block_limit`; empty when none is found.
QStringList collectcyclegranall(const CycleEnvironment& env, const QString& source,
                                const CycleOptions& cycle);

// The "<HV_CYCLE_GRAN_ALL!>" text: row i joins the i-th blocks of the boundaries that are on.
QString assemblecyclegranall(const RunSnapshot& o, const std::array<QStringList, 5>& columns);

// A block marker as its head and the tail after its first "{skip}"; one that begins with
// "{skip}" loses them all first. Shared by every block search, so they read markers alike.
struct SplitMarker {
    QString head, tail;
};
SplitMarker splitmarker(QString marker);

// Where a split marker matches at or after `from`: its first head whose tail follows it, as
// [begin, end) of the concrete text; begin is -1 when there is none. A head without its tail
// means no later head has one either, so the search ends there.
struct MarkerMatch {
    qsizetype begin = -1, end = -1;
};
MarkerMatch findmarker(const QString& text, const SplitMarker& m, qsizetype from);

// Calls `use(block)` for every block of a repeating boundary in page order, trimmed, until
// `maxcount` blocks have been passed (0: no limit) or `use` answers false. The boundary
// editor's block view walks the blocks with it too, so that it shows what the run cuts. A
// start without an end after it ends the search: every later start lies further on, so no end
// follows it either.
void foreachblock(const QString& source, const CycleOptions& cycle, int maxcount,
                  const std::function<bool(const QString&)>& use);

} // namespace hv::engine
