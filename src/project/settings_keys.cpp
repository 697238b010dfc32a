/*
 * Gives the rest of the program the names of the controls that hold settings, in two forms. One is
 * a flat list of key records, generated from a single macro list. The other is three constant
 * tables for settings that repeat in numbered sets, where a caller passes a number and gets back
 * the whole row of keys for that set. Nothing here reads or changes a setting: the keys carry slot
 * names such as "TForm1.CheckBox11", which a settings store is then asked about. All the data is
 * fixed at compile time, so no call has to come before another.
 */
#include "project/settings_keys.h"

namespace hv::project {

// Builds its result by expanding HV_SETTINGS_KEYS with a macro defined just for this function, so
// a key added to that list turns up here without an edit to this body. The entries keep the order
// of the list.
std::span<const KeyInfo> allkeys()
{
// Turns one list entry into one KeyInfo initialiser. The first argument must be an enumerator of
// KeyUse, since it is pasted after the scope operator. The second becomes a string through #name,
// so the text is the identifier exactly as spelled in the list, and renaming a key changes that
// string too. The comma at the end separates the entries, and the one after the last entry is
// allowed in a braced list.
#define HV_KEY_INFO(use, name, slot) KeyInfo{KeyUse::use, #name, slot},
    // The array has to be static: the span returned below only points at it and would dangle if
    // the array ended with the call. Its length is counted from the initialisers, so there is no
    // number to keep in step with the list.
    static constexpr KeyInfo all[] = {HV_SETTINGS_KEYS(HV_KEY_INFO)};
#undef HV_KEY_INFO
    // Converts to a span over the whole array, with the size taken from the array type.
    return all;
}

// clang-format off
constexpr BoundaryKeys boundaries[20] = {
    {{u"TForm1.CheckBox11"}, {u"TForm1.Edit5"}, {u"TForm1.Edit6"}, {u"TForm1.Edit14"}, {u"TForm1.Edit15"}, {u"TForm1.CheckBox26"}, {u"TForm1.CheckBox48"}},
    {{u"TForm1.CheckBox16"}, {u"TForm1.Edit27"}, {u"TForm1.Edit29"}, {u"TForm1.Edit26"}, {u"TForm1.Edit28"}, {u"TForm1.CheckBox25"}, {u"TForm1.CheckBox2"}},
    {{u"TForm1.CheckBox3"}, {u"TForm1.Edit38"}, {u"TForm1.Edit40"}, {u"TForm1.Edit11"}, {u"TForm1.Edit39"}, {u"TForm1.CheckBox4"}, {u"TForm1.CheckBox50"}},
    {{u"TForm1.CheckBox31"}, {u"TForm1.Edit54"}, {u"TForm1.Edit56"}, {u"TForm1.Edit53"}, {u"TForm1.Edit55"}, {u"TForm1.CheckBox32"}, {u"TForm1.CheckBox51"}},
    {{u"TForm1.CheckBox5"}, {u"TForm1.Edit42"}, {u"TForm1.Edit44"}, {u"TForm1.Edit41"}, {u"TForm1.Edit43"}, {u"TForm1.CheckBox14"}, {u"TForm1.CheckBox52"}},
    {{u"TForm1.CheckBox27"}, {u"TForm1.Edit46"}, {u"TForm1.Edit48"}, {u"TForm1.Edit45"}, {u"TForm1.Edit47"}, {u"TForm1.CheckBox28"}, {u"TForm1.CheckBox53"}},
    {{u"TForm1.CheckBox29"}, {u"TForm1.Edit50"}, {u"TForm1.Edit52"}, {u"TForm1.Edit49"}, {u"TForm1.Edit51"}, {u"TForm1.CheckBox30"}, {u"TForm1.CheckBox54"}},
    {{u"TForm1.CheckBox33"}, {u"TForm1.Edit58"}, {u"TForm1.Edit60"}, {u"TForm1.Edit57"}, {u"TForm1.Edit59"}, {u"TForm1.CheckBox34"}, {u"TForm1.CheckBox55"}},
    {{u"TForm1.CheckBox40"}, {u"TForm1.Edit64"}, {u"TForm1.Edit67"}, {u"TForm1.Edit61"}, {u"TForm1.Edit70"}, {u"TForm1.CheckBox41"}, {u"TForm1.CheckBox56"}},
    {{u"TForm1.CheckBox42"}, {u"TForm1.Edit65"}, {u"TForm1.Edit68"}, {u"TForm1.Edit62"}, {u"TForm1.Edit71"}, {u"TForm1.CheckBox43"}, {u"TForm1.CheckBox57"}},
    {{u"TForm1.CheckBox44"}, {u"TForm1.Edit66"}, {u"TForm1.Edit69"}, {u"TForm1.Edit63"}, {u"TForm1.Edit72"}, {u"TForm1.CheckBox45"}, {u"TForm1.CheckBox58"}},
    {{u"TForm1.CheckBox46"}, {u"TForm1.Edit74"}, {u"TForm1.Edit75"}, {u"TForm1.Edit73"}, {u"TForm1.Edit76"}, {u"TForm1.CheckBox47"}, {u"TForm1.CheckBox59"}},
    {{u"TForm1.CheckBox66"}, {u"TForm1.Edit80"}, {u"TForm1.Edit82"}, {u"TForm1.Edit79"}, {u"TForm1.Edit81"}, {u"TForm1.CheckBox67"}, {u"TForm1.CheckBox68"}},
    {{u"TForm1.CheckBox69"}, {u"TForm1.Edit84"}, {u"TForm1.Edit86"}, {u"TForm1.Edit83"}, {u"TForm1.Edit85"}, {u"TForm1.CheckBox70"}, {u"TForm1.CheckBox71"}},
    {{u"TForm1.CheckBox72"}, {u"TForm1.Edit88"}, {u"TForm1.Edit90"}, {u"TForm1.Edit87"}, {u"TForm1.Edit89"}, {u"TForm1.CheckBox73"}, {u"TForm1.CheckBox74"}},
    {{u"TForm1.CheckBox75"}, {u"TForm1.Edit92"}, {u"TForm1.Edit94"}, {u"TForm1.Edit91"}, {u"TForm1.Edit93"}, {u"TForm1.CheckBox76"}, {u"TForm1.CheckBox77"}},
    {{u"TForm1.CheckBox82"}, {u"TForm1.Edit97"}, {u"TForm1.Edit99"}, {u"TForm1.Edit96"}, {u"TForm1.Edit98"}, {u"TForm1.CheckBox83"}, {u"TForm1.CheckBox84"}},
    {{u"TForm1.CheckBox85"}, {u"TForm1.Edit101"}, {u"TForm1.Edit103"}, {u"TForm1.Edit100"}, {u"TForm1.Edit102"}, {u"TForm1.CheckBox86"}, {u"TForm1.CheckBox87"}},
    {{u"TForm1.CheckBox88"}, {u"TForm1.Edit105"}, {u"TForm1.Edit107"}, {u"TForm1.Edit104"}, {u"TForm1.Edit106"}, {u"TForm1.CheckBox89"}, {u"TForm1.CheckBox90"}},
    {{u"TForm1.CheckBox91"}, {u"TForm1.Edit109"}, {u"TForm1.Edit111"}, {u"TForm1.Edit108"}, {u"TForm1.Edit110"}, {u"TForm1.CheckBox92"}, {u"TForm1.CheckBox93"}},
};

// Twelve keys a row, eleven from TForm57 and the last from TForm61. Row n is for set n, and the
// position in the row decides which member a slot goes to, so the order must follow
// BoundaryOptionKeys. Some columns are regular: the spin edit and the memo carry n itself, and the
// TForm61 box carries n + 1. Others are not: the third key is Edit1 to Edit6 for the first six
// rows, then jumps to Edit19, because Edit7 is already the eighth key of row 1. Do not replace the
// table with computed names.
constexpr BoundaryOptionKeys boundaryoptions[20] = {
    {{u"TForm57.CheckBox1"}, {u"TForm57.SpinEdit1"}, {u"TForm57.Edit1"}, {u"TForm57.CheckBox17"}, {u"TForm57.CheckBox81"}, {u"TForm57.CheckBox41"}, {u"TForm57.CheckBox42"}, {u"TForm57.Edit7"}, {u"TForm57.Edit8"}, {u"TForm57.CheckBox107"}, {u"TForm57.Memo1"}, {u"TForm61.CheckBox2"}},
    {{u"TForm57.CheckBox2"}, {u"TForm57.SpinEdit2"}, {u"TForm57.Edit2"}, {u"TForm57.CheckBox18"}, {u"TForm57.CheckBox94"}, {u"TForm57.CheckBox43"}, {u"TForm57.CheckBox44"}, {u"TForm57.Edit9"}, {u"TForm57.Edit10"}, {u"TForm57.CheckBox108"}, {u"TForm57.Memo2"}, {u"TForm61.CheckBox3"}},
    {{u"TForm57.CheckBox3"}, {u"TForm57.SpinEdit3"}, {u"TForm57.Edit3"}, {u"TForm57.CheckBox19"}, {u"TForm57.CheckBox95"}, {u"TForm57.CheckBox45"}, {u"TForm57.CheckBox46"}, {u"TForm57.Edit11"}, {u"TForm57.Edit12"}, {u"TForm57.CheckBox109"}, {u"TForm57.Memo3"}, {u"TForm61.CheckBox4"}},
    {{u"TForm57.CheckBox4"}, {u"TForm57.SpinEdit4"}, {u"TForm57.Edit4"}, {u"TForm57.CheckBox20"}, {u"TForm57.CheckBox96"}, {u"TForm57.CheckBox47"}, {u"TForm57.CheckBox48"}, {u"TForm57.Edit13"}, {u"TForm57.Edit14"}, {u"TForm57.CheckBox110"}, {u"TForm57.Memo4"}, {u"TForm61.CheckBox5"}},
    {{u"TForm57.CheckBox5"}, {u"TForm57.SpinEdit5"}, {u"TForm57.Edit5"}, {u"TForm57.CheckBox21"}, {u"TForm57.CheckBox106"}, {u"TForm57.CheckBox49"}, {u"TForm57.CheckBox50"}, {u"TForm57.Edit15"}, {u"TForm57.Edit16"}, {u"TForm57.CheckBox111"}, {u"TForm57.Memo5"}, {u"TForm61.CheckBox6"}},
    {{u"TForm57.CheckBox6"}, {u"TForm57.SpinEdit6"}, {u"TForm57.Edit6"}, {u"TForm57.CheckBox22"}, {u"TForm57.CheckBox97"}, {u"TForm57.CheckBox51"}, {u"TForm57.CheckBox52"}, {u"TForm57.Edit17"}, {u"TForm57.Edit18"}, {u"TForm57.CheckBox112"}, {u"TForm57.Memo6"}, {u"TForm61.CheckBox7"}},
    {{u"TForm57.CheckBox7"}, {u"TForm57.SpinEdit7"}, {u"TForm57.Edit19"}, {u"TForm57.CheckBox23"}, {u"TForm57.CheckBox24"}, {u"TForm57.CheckBox53"}, {u"TForm57.CheckBox54"}, {u"TForm57.Edit59"}, {u"TForm57.Edit60"}, {u"TForm57.CheckBox113"}, {u"TForm57.Memo7"}, {u"TForm61.CheckBox8"}},
    {{u"TForm57.CheckBox8"}, {u"TForm57.SpinEdit8"}, {u"TForm57.Edit20"}, {u"TForm57.CheckBox26"}, {u"TForm57.CheckBox25"}, {u"TForm57.CheckBox55"}, {u"TForm57.CheckBox56"}, {u"TForm57.Edit33"}, {u"TForm57.Edit34"}, {u"TForm57.CheckBox114"}, {u"TForm57.Memo8"}, {u"TForm61.CheckBox9"}},
    {{u"TForm57.CheckBox9"}, {u"TForm57.SpinEdit9"}, {u"TForm57.Edit21"}, {u"TForm57.CheckBox28"}, {u"TForm57.CheckBox27"}, {u"TForm57.CheckBox57"}, {u"TForm57.CheckBox58"}, {u"TForm57.Edit35"}, {u"TForm57.Edit36"}, {u"TForm57.CheckBox115"}, {u"TForm57.Memo9"}, {u"TForm61.CheckBox10"}},
    {{u"TForm57.CheckBox10"}, {u"TForm57.SpinEdit10"}, {u"TForm57.Edit22"}, {u"TForm57.CheckBox34"}, {u"TForm57.CheckBox29"}, {u"TForm57.CheckBox59"}, {u"TForm57.CheckBox60"}, {u"TForm57.Edit37"}, {u"TForm57.Edit38"}, {u"TForm57.CheckBox116"}, {u"TForm57.Memo10"}, {u"TForm61.CheckBox11"}},
    {{u"TForm57.CheckBox11"}, {u"TForm57.SpinEdit11"}, {u"TForm57.Edit23"}, {u"TForm57.CheckBox31"}, {u"TForm57.CheckBox30"}, {u"TForm57.CheckBox61"}, {u"TForm57.CheckBox62"}, {u"TForm57.Edit39"}, {u"TForm57.Edit40"}, {u"TForm57.CheckBox117"}, {u"TForm57.Memo11"}, {u"TForm61.CheckBox12"}},
    {{u"TForm57.CheckBox12"}, {u"TForm57.SpinEdit12"}, {u"TForm57.Edit24"}, {u"TForm57.CheckBox33"}, {u"TForm57.CheckBox32"}, {u"TForm57.CheckBox63"}, {u"TForm57.CheckBox64"}, {u"TForm57.Edit41"}, {u"TForm57.Edit42"}, {u"TForm57.CheckBox118"}, {u"TForm57.Memo12"}, {u"TForm61.CheckBox13"}},
    {{u"TForm57.CheckBox13"}, {u"TForm57.SpinEdit13"}, {u"TForm57.Edit25"}, {u"TForm57.CheckBox86"}, {u"TForm57.CheckBox105"}, {u"TForm57.CheckBox65"}, {u"TForm57.CheckBox66"}, {u"TForm57.Edit43"}, {u"TForm57.Edit44"}, {u"TForm57.CheckBox119"}, {u"TForm57.Memo13"}, {u"TForm61.CheckBox14"}},
    {{u"TForm57.CheckBox14"}, {u"TForm57.SpinEdit14"}, {u"TForm57.Edit26"}, {u"TForm57.CheckBox87"}, {u"TForm57.CheckBox98"}, {u"TForm57.CheckBox67"}, {u"TForm57.CheckBox68"}, {u"TForm57.Edit45"}, {u"TForm57.Edit46"}, {u"TForm57.CheckBox120"}, {u"TForm57.Memo14"}, {u"TForm61.CheckBox15"}},
    {{u"TForm57.CheckBox15"}, {u"TForm57.SpinEdit15"}, {u"TForm57.Edit27"}, {u"TForm57.CheckBox88"}, {u"TForm57.CheckBox99"}, {u"TForm57.CheckBox69"}, {u"TForm57.CheckBox70"}, {u"TForm57.Edit47"}, {u"TForm57.Edit48"}, {u"TForm57.CheckBox121"}, {u"TForm57.Memo15"}, {u"TForm61.CheckBox16"}},
    {{u"TForm57.CheckBox16"}, {u"TForm57.SpinEdit16"}, {u"TForm57.Edit28"}, {u"TForm57.CheckBox93"}, {u"TForm57.CheckBox100"}, {u"TForm57.CheckBox71"}, {u"TForm57.CheckBox72"}, {u"TForm57.Edit49"}, {u"TForm57.Edit50"}, {u"TForm57.CheckBox122"}, {u"TForm57.Memo16"}, {u"TForm61.CheckBox17"}},
    {{u"TForm57.CheckBox82"}, {u"TForm57.SpinEdit17"}, {u"TForm57.Edit29"}, {u"TForm57.CheckBox89"}, {u"TForm57.CheckBox101"}, {u"TForm57.CheckBox73"}, {u"TForm57.CheckBox74"}, {u"TForm57.Edit51"}, {u"TForm57.Edit52"}, {u"TForm57.CheckBox123"}, {u"TForm57.Memo17"}, {u"TForm61.CheckBox18"}},
    {{u"TForm57.CheckBox83"}, {u"TForm57.SpinEdit18"}, {u"TForm57.Edit30"}, {u"TForm57.CheckBox90"}, {u"TForm57.CheckBox102"}, {u"TForm57.CheckBox75"}, {u"TForm57.CheckBox76"}, {u"TForm57.Edit53"}, {u"TForm57.Edit54"}, {u"TForm57.CheckBox124"}, {u"TForm57.Memo18"}, {u"TForm61.CheckBox19"}},
    {{u"TForm57.CheckBox84"}, {u"TForm57.SpinEdit19"}, {u"TForm57.Edit31"}, {u"TForm57.CheckBox91"}, {u"TForm57.CheckBox103"}, {u"TForm57.CheckBox77"}, {u"TForm57.CheckBox78"}, {u"TForm57.Edit55"}, {u"TForm57.Edit56"}, {u"TForm57.CheckBox125"}, {u"TForm57.Memo19"}, {u"TForm61.CheckBox20"}},
    {{u"TForm57.CheckBox85"}, {u"TForm57.SpinEdit20"}, {u"TForm57.Edit32"}, {u"TForm57.CheckBox92"}, {u"TForm57.CheckBox104"}, {u"TForm57.CheckBox79"}, {u"TForm57.CheckBox80"}, {u"TForm57.Edit57"}, {u"TForm57.Edit58"}, {u"TForm57.CheckBox126"}, {u"TForm57.Memo20"}, {u"TForm61.CheckBox21"}},
};

// Seven keys a row, from TForm1 and TForm50, matched by position to the members of CycleKeys. The
// numbering has gaps and the control type varies: the fifth key is an Edit in the first two rows
// and a RichEdit in the other three, and the combo boxes run 2, 3, 4, 6, 7. Copy a slot name from
// its window instead of continuing the pattern.
constexpr CycleKeys cycles[5] = {
    {{u"TForm1.CheckBox18"}, {u"TForm1.Edit31"}, {u"TForm1.Edit32"}, {u"TForm1.CheckBox20"}, {u"TForm50.Edit1"}, {u"TForm50.SpinEdit1"}, {u"TForm1.ComboBox2"}},
    {{u"TForm1.CheckBox8"}, {u"TForm1.Edit33"}, {u"TForm1.Edit34"}, {u"TForm1.CheckBox24"}, {u"TForm50.Edit3"}, {u"TForm50.SpinEdit2"}, {u"TForm1.ComboBox3"}},
    {{u"TForm1.CheckBox64"}, {u"TForm1.Edit77"}, {u"TForm1.Edit78"}, {u"TForm1.CheckBox65"}, {u"TForm50.RichEdit1"}, {u"TForm50.SpinEdit3"}, {u"TForm1.ComboBox4"}},
    {{u"TForm1.CheckBox98"}, {u"TForm1.Edit112"}, {u"TForm1.Edit115"}, {u"TForm1.CheckBox99"}, {u"TForm50.RichEdit3"}, {u"TForm50.SpinEdit4"}, {u"TForm1.ComboBox6"}},
    {{u"TForm1.CheckBox100"}, {u"TForm1.Edit116"}, {u"TForm1.Edit117"}, {u"TForm1.CheckBox101"}, {u"TForm50.RichEdit5"}, {u"TForm50.SpinEdit5"}, {u"TForm1.ComboBox7"}},
};
// clang-format on

const BoundaryKeys& boundarykeys(int n)
{
    // Sets are numbered from 1, and staying in range is the caller's duty: Q_ASSERT is compiled
    // out when QT_NO_DEBUG is defined.
    Q_ASSERT(n >= 1 && n <= 20);
    // Shifts the number to a zero-based row: n = 1 gives boundaries[0], which begins with
    // TForm1.CheckBox11, and n = 20 gives boundaries[19], which begins with TForm1.CheckBox91. The
    // reference is to constant static data, so a caller may keep it.
    return boundaries[n - 1];
}

// Takes the same 1 to 20 range as boundarykeys, but looks in the table of TForm57 and TForm61
// slots.
const BoundaryOptionKeys& boundaryoptionkeys(int n)
{
    Q_ASSERT(n >= 1 && n <= 20);
    // For n = 7 this is boundaryoptions[6], whose third key is TForm57.Edit19 and whose last is
    // TForm61.CheckBox8.
    return boundaryoptions[n - 1];
}

const CycleKeys& cyclekeys(int n)
{
    // The limit is 5 here, not 20, so a loop over the boundary sets cannot share its counter with
    // this call. The bound has to change together with the size of the cycles array.
    Q_ASSERT(n >= 1 && n <= 5);
    // For n = 4 this is cycles[3], the row that starts with TForm1.CheckBox98 and ends with
    // TForm1.ComboBox6.
    return cycles[n - 1];
}

} // namespace hv::project
