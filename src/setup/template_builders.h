#pragma once
// The template builders of the output template editor: the automatic CSV template, the removal
// of the macros of switched-off boundaries, the joining into one CSV line, and the template
// column that a header line's caret points at. Pure functions over plain values; the window
// fills `TemplateBoundaries` from the settings store.

#include <QString>

#include <array>
#include <optional>

namespace hv::project {
class SettingsStore;
}

namespace hv::setup {

// What the builders read of one boundary.
struct BoundaryState {
    bool enabled = false;
    QString name; // the enable box's caption
    QString start, end;
};

struct TemplateBoundaries {
    std::array<BoundaryState, 20> ordinary; // boundary 1 at index 0
    std::array<BoundaryState, 5> repeating; // repeating boundary 1 at index 0
    bool header_on = false;                 // "сохранять заголовок"
};

// The boundaries as the store holds them now.
TemplateBoundaries readtemplateboundaries(const project::SettingsStore& store);

// "<HV_GRAN_n!>", "<HV_CYCLE_GRAN_r!>", "<HV_CYCLE_GRAN_ALL!>", "<HV_HEADER!>".
QString granmacro(int n);
QString cyclegranmacro(int r);
inline const QString cycleallmacro = QStringLiteral("<HV_CYCLE_GRAN_ALL!>");
inline const QString headermacro = QStringLiteral("<HV_HEADER!>");

// The template (`SynEdit1`) and the header line (`Edit1`).
struct CsvTemplate {
    QString body;
    QString header;
    bool operator==(const CsvTemplate&) const = default;
};

// Build a new CSV template, or extend the current one with the columns it lacks.
enum class AutoTemplateMode { replace, extend };

// `TForm46.AUTOouttemplate`: one column per enabled boundary with both markers that the
// template does not hold yet, ordinary boundaries first. A new name goes behind a separator
// whenever the template already held a column, so each name stays over its own macro.
CsvTemplate AUTOouttemplate(const CsvTemplate& current, const TemplateBoundaries& boundaries,
                            AutoTemplateMode mode, const QString& separator = QStringLiteral(";"));

// "удалить неиспользуемые макросы": the macros of boundaries whose enable box is off go; the
// text around them stays.
QString removeunusedmacros(const QString& body, const TemplateBoundaries& boundaries);

// "выстроить макросы для вывода в CSV": every CR LF becomes ";".
QString onecsvline(const QString& body);

// Where the template editor puts its caret or selection (0-based, as the editor counts).
struct TemplateSelection {
    int start = 0;
    int length = 0;
    bool operator==(const TemplateSelection&) const = default;
};

// The template column under the header line's caret (`headercaret` characters before it):
// nothing when the two texts share no separator (";" first, then "^") or the header names more
// columns than the template has.
std::optional<TemplateSelection> headercolumn(const QString& header, int headercaret,
                                              const QString& body);

} // namespace hv::setup
