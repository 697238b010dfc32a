#pragma once
// The boundary slot table: for each boundary slot code, the settings slots that hold that
// boundary (enable box, markers, occurrence numbers, keep-markers and "x" boxes, its tab of the
// per-boundary options) and the controls that open the boundary editor for it. The boundaries
// tab, the editor's write-back and the template editor all read boundaries through it.

#include <QString>

#include <array>
#include <span>

namespace hv::setup {

enum class BoundaryFamily : quint8 {
    ordinary,  // boundaries 1 to 20
    link,      // the links tab's boundary
    title,     // the title boundary
    repeating, // repeating boundaries 1 to 5
    further,   // the markers of the further-content macro builder
};

// Store keys ("TForm1.Edit5"); nullptr where the row has no such control.
struct BoundarySlot {
    int code;
    BoundaryFamily family;
    int number;         // 1..20 for an ordinary boundary, 1..5 for a repeating one, else 0
    const char* enable; // for an ordinary boundary its caption is the boundary's name
    const char* start;
    const char* end;
    const char* startnumber;
    const char* endnumber;
    const char* keepmarkers;
    const char* closingtag;             // the "x" box
    int optionstab;                     // page of TForm57, 0 when none
    const char* htmtotxt;               // that page's "htm to txt" box
    std::array<const char*, 2> setters; // the second may be nullptr
};

// The 28 rows: codes 1 to 27 and 777.
std::span<const BoundarySlot> boundaryslots();
// The row of a slot code, or nullptr (0 and every other code select no row).
const BoundarySlot* findboundaryslot(int code);

// Ordinary boundary n has code n for 1..8 and n + 2 for 9..20; repeating boundary r has 22 + r.
int ordinaryslotcode(int n);
int repeatingslotcode(int r);
const BoundarySlot& ordinaryslot(int n);  // n in 1..20
const BoundarySlot& repeatingslot(int r); // r in 1..5

// The editor's boundary list: items 0..19 are the ordinary boundaries, 20..24 the repeating
// ones. The slot code of an item, 0 for an index outside the list.
int boundarylistcode(int index);

} // namespace hv::setup
