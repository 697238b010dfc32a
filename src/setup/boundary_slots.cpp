/*
 * Ties each boundary to the names of its controls in one constant table that is searched by code.
 * Three other numberings lead to a code: ordinary boundaries 1 to 20, repeating boundaries 1 to 5,
 * and list positions 0 to 24. Small functions convert a number to a code, and the slot getters
 * look that code up and return the row itself. The table lives as long as the program, so the
 * pointers, references and span handed out stay valid and are not to be freed.
 */
#include "setup/boundary_slots.h"

#include <stdexcept>

namespace hv::setup {

namespace {

// clang-format off
const BoundarySlot slottable[] = {
    {1, BoundaryFamily::ordinary, 1, "TForm1.CheckBox11", "TForm1.Edit5", "TForm1.Edit6", "TForm1.Edit14", "TForm1.Edit15", "TForm1.CheckBox26", "TForm1.CheckBox48", 1, "TForm57.CheckBox1", {"TForm1.Button10", "TForm1.N110"}},
    {2, BoundaryFamily::ordinary, 2, "TForm1.CheckBox16", "TForm1.Edit27", "TForm1.Edit29", "TForm1.Edit26", "TForm1.Edit28", "TForm1.CheckBox25", "TForm1.CheckBox2", 2, "TForm57.CheckBox2", {"TForm1.Button23", "TForm1.N210"}},
    {3, BoundaryFamily::ordinary, 3, "TForm1.CheckBox3", "TForm1.Edit38", "TForm1.Edit40", "TForm1.Edit11", "TForm1.Edit39", "TForm1.CheckBox4", "TForm1.CheckBox50", 3, "TForm57.CheckBox3", {"TForm1.Button16", "TForm1.N310"}},
    {4, BoundaryFamily::ordinary, 4, "TForm1.CheckBox31", "TForm1.Edit54", "TForm1.Edit56", "TForm1.Edit53", "TForm1.Edit55", "TForm1.CheckBox32", "TForm1.CheckBox51", 4, "TForm57.CheckBox4", {"TForm1.Button34", "TForm1.N410"}},
    {5, BoundaryFamily::ordinary, 5, "TForm1.CheckBox5", "TForm1.Edit42", "TForm1.Edit44", "TForm1.Edit41", "TForm1.Edit43", "TForm1.CheckBox14", "TForm1.CheckBox52", 5, "TForm57.CheckBox5", {"TForm1.Button32", "TForm1.N56"}},
    {6, BoundaryFamily::ordinary, 6, "TForm1.CheckBox27", "TForm1.Edit46", "TForm1.Edit48", "TForm1.Edit45", "TForm1.Edit47", "TForm1.CheckBox28", "TForm1.CheckBox53", 6, "TForm57.CheckBox6", {"TForm1.Button33", "TForm1.N61"}},
    {7, BoundaryFamily::ordinary, 7, "TForm1.CheckBox29", "TForm1.Edit50", "TForm1.Edit52", "TForm1.Edit49", "TForm1.Edit51", "TForm1.CheckBox30", "TForm1.CheckBox54", 7, "TForm57.CheckBox7", {"TForm1.Button36", "TForm1.N71"}},
    {8, BoundaryFamily::ordinary, 8, "TForm1.CheckBox33", "TForm1.Edit58", "TForm1.Edit60", "TForm1.Edit57", "TForm1.Edit59", "TForm1.CheckBox34", "TForm1.CheckBox55", 8, "TForm57.CheckBox8", {"TForm1.Button35", "TForm1.N81"}},
    {9, BoundaryFamily::link, 0, "TForm1.CheckBox9", "TForm1.Edit8", "TForm1.Edit9", "TForm1.Edit16", "TForm1.Edit17", nullptr, nullptr, 0, nullptr, {"TForm1.Button11"}},
    {10, BoundaryFamily::title, 0, "TForm1.CheckBox12", "TForm1.Edit20", "TForm1.Edit22", "TForm1.Edit19", "TForm1.Edit21", nullptr, nullptr, 0, nullptr, {"TForm1.Button12", "TForm1.N57"}},
    {11, BoundaryFamily::ordinary, 9, "TForm1.CheckBox40", "TForm1.Edit64", "TForm1.Edit67", "TForm1.Edit61", "TForm1.Edit70", "TForm1.CheckBox41", "TForm1.CheckBox56", 9, "TForm57.CheckBox9", {"TForm1.Button41", "TForm1.N91"}},
    {12, BoundaryFamily::ordinary, 10, "TForm1.CheckBox42", "TForm1.Edit65", "TForm1.Edit68", "TForm1.Edit62", "TForm1.Edit71", "TForm1.CheckBox43", "TForm1.CheckBox57", 10, "TForm57.CheckBox10", {"TForm1.Button42", "TForm1.N101"}},
    {13, BoundaryFamily::ordinary, 11, "TForm1.CheckBox44", "TForm1.Edit66", "TForm1.Edit69", "TForm1.Edit63", "TForm1.Edit72", "TForm1.CheckBox45", "TForm1.CheckBox58", 11, "TForm57.CheckBox11", {"TForm1.Button43", "TForm1.N111"}},
    {14, BoundaryFamily::ordinary, 12, "TForm1.CheckBox46", "TForm1.Edit74", "TForm1.Edit75", "TForm1.Edit73", "TForm1.Edit76", "TForm1.CheckBox47", "TForm1.CheckBox59", 12, "TForm57.CheckBox12", {"TForm1.Button44", "TForm1.N121"}},
    {15, BoundaryFamily::ordinary, 13, "TForm1.CheckBox66", "TForm1.Edit80", "TForm1.Edit82", "TForm1.Edit79", "TForm1.Edit81", "TForm1.CheckBox67", "TForm1.CheckBox68", 13, "TForm57.CheckBox13", {"TForm1.Button40"}},
    {16, BoundaryFamily::ordinary, 14, "TForm1.CheckBox69", "TForm1.Edit84", "TForm1.Edit86", "TForm1.Edit83", "TForm1.Edit85", "TForm1.CheckBox70", "TForm1.CheckBox71", 14, "TForm57.CheckBox14", {"TForm1.Button46"}},
    {17, BoundaryFamily::ordinary, 15, "TForm1.CheckBox72", "TForm1.Edit88", "TForm1.Edit90", "TForm1.Edit87", "TForm1.Edit89", "TForm1.CheckBox73", "TForm1.CheckBox74", 15, "TForm57.CheckBox15", {"TForm1.Button47"}},
    {18, BoundaryFamily::ordinary, 16, "TForm1.CheckBox75", "TForm1.Edit92", "TForm1.Edit94", "TForm1.Edit91", "TForm1.Edit93", "TForm1.CheckBox76", "TForm1.CheckBox77", 16, "TForm57.CheckBox16", {"TForm1.Button48"}},
    {19, BoundaryFamily::ordinary, 17, "TForm1.CheckBox82", "TForm1.Edit97", "TForm1.Edit99", "TForm1.Edit96", "TForm1.Edit98", "TForm1.CheckBox83", "TForm1.CheckBox84", 17, "TForm57.CheckBox82", {"TForm1.Button39"}},
    {20, BoundaryFamily::ordinary, 18, "TForm1.CheckBox85", "TForm1.Edit101", "TForm1.Edit103", "TForm1.Edit100", "TForm1.Edit102", "TForm1.CheckBox86", "TForm1.CheckBox87", 18, "TForm57.CheckBox83", {"TForm1.Button51"}},
    {21, BoundaryFamily::ordinary, 19, "TForm1.CheckBox88", "TForm1.Edit105", "TForm1.Edit107", "TForm1.Edit104", "TForm1.Edit106", "TForm1.CheckBox89", "TForm1.CheckBox90", 19, "TForm57.CheckBox84", {"TForm1.Button52"}},
    {22, BoundaryFamily::ordinary, 20, "TForm1.CheckBox91", "TForm1.Edit109", "TForm1.Edit111", "TForm1.Edit108", "TForm1.Edit110", "TForm1.CheckBox92", "TForm1.CheckBox93", 20, "TForm57.CheckBox85", {"TForm1.Button53"}},
    {23, BoundaryFamily::repeating, 1, "TForm1.CheckBox18", "TForm1.Edit31", "TForm1.Edit32", nullptr, nullptr, "TForm1.CheckBox20", nullptr, 0, nullptr, {"TForm1.Image10"}},
    {24, BoundaryFamily::repeating, 2, "TForm1.CheckBox8", "TForm1.Edit33", "TForm1.Edit34", nullptr, nullptr, "TForm1.CheckBox24", nullptr, 0, nullptr, {"TForm1.Image11"}},
    {25, BoundaryFamily::repeating, 3, "TForm1.CheckBox64", "TForm1.Edit77", "TForm1.Edit78", nullptr, nullptr, "TForm1.CheckBox65", nullptr, 0, nullptr, {"TForm1.Image12"}},
    {26, BoundaryFamily::repeating, 4, "TForm1.CheckBox98", "TForm1.Edit112", "TForm1.Edit115", nullptr, nullptr, "TForm1.CheckBox99", nullptr, 0, nullptr, {"TForm1.Image14"}},
    {27, BoundaryFamily::repeating, 5, "TForm1.CheckBox100", "TForm1.Edit116", "TForm1.Edit117", nullptr, nullptr, "TForm1.CheckBox101", nullptr, 0, nullptr, {"TForm1.Image15"}},
    {777, BoundaryFamily::further, 0, nullptr, "TForm46.Edit2", "TForm46.Edit3", "TForm46.SpinEdit1", "TForm46.SpinEdit2", nullptr, nullptr, 0, nullptr, {"TForm80.Button1"}},
};
// clang-format on

} // namespace

// The rows come in the order of their codes, 1 to 27 and then 777. The families are not all in one
// block each: link and title, 9 and 10, stand between the eighth and ninth ordinary rows, so a
// caller after one family has to test for it.
std::span<const BoundarySlot> boundaryslots()
{
    return slottable;
}

// Gives null for a code without a row, such as the 0 that boundarylistcode returns for an index
// off the list, so the result has to be tested.
const BoundarySlot* findboundaryslot(int code)
{
    // Codes cannot serve as table indexes, since they start at 1 and jump from 27 to 777.
    for (const BoundarySlot& s : slottable)
        if (s.code == code) return &s;
    return nullptr;
}

// Codes 9 and 10 belong to the link and title rows, so ordinary numbers from 9 on move up by two:
// 8 stays 8, 9 becomes 11 and 20 becomes 22. The range is left to the caller; 21 would give 23,
// the first repeating boundary.
int ordinaryslotcode(int n)
{
    return n <= 8 ? n : n + 2;
}

// Repeating codes follow straight after 22, the last ordinary one, so r = 1 gives 23 and r = 5
// gives 27.
int repeatingslotcode(int r)
{
    return 22 + r;
}

const BoundarySlot& ordinaryslot(int n)
{
    if (n < 1 || n > 20) throw std::out_of_range("ordinary boundary number");
    // The pointer is used without a test because each number from 1 to 20 has a row. Removing a
    // row or changing its code breaks that.
    return *findboundaryslot(ordinaryslotcode(n));
}

// The range check has to come before the lookup: 0 would become 22, the last ordinary boundary,
// and 6 would become 28, which has no row.
const BoundarySlot& repeatingslot(int r)
{
    if (r < 1 || r > 5) throw std::out_of_range("repeating boundary number");
    return *findboundaryslot(repeatingslotcode(r));
}

// The list order is the twenty ordinary boundaries, then the five repeating ones. Index 8 is
// ordinary boundary 9 and gives code 11; index 20 is repeating boundary 1 and gives 23.
int boundarylistcode(int index)
{
    if (index >= 0 && index < 20) return ordinaryslotcode(index + 1);
    if (index >= 20 && index < 25) return repeatingslotcode(index - 19);
    // No row has code 0, so it marks an index off the list, including the -1 that a combo box
    // reports when nothing is selected. The link, title and further rows have no list index and
    // are reached by code.
    return 0;
}

} // namespace hv::setup
