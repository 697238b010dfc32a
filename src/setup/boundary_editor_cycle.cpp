// The boundary editor in cycle mode: one block of a repeating boundary in place of the page, so
// that ordinary boundaries are marked in the very text the run seeks them in, and the boundary
// tags gathered for the repeating boundary's template.

#include "setup/boundary_editor_window.h"
#include "setup/boundary_slots.h"
#include "setup/cycle_block.h"
#include "setup/setup_state.h"
#include "ui_boundary_editor_window.h"

#include <QSpinBox>

namespace hv::setup {

void TForm5::setupcycle()
{
    connect(ui->SpinEdit1, &QSpinBox::valueChanged, this, &TForm5::SpinEdit1Change);
}

void TForm5::writecyclelabels()
{
    const SetupState& s = c_.state;
    ui->Label8->setText(QStringLiteral("повторяющиеся границы ") + QString::number(s.cycle_number));
    ui->Label9->setText(QStringLiteral("начало: ") + s.cycle_start);
    ui->Label10->setText(QStringLiteral("конец: ") + s.cycle_end);
    ui->Label11->setText(QStringLiteral("всего циклов: -"));
    // Long markers are read in the tooltip.
    for (QLabel* label : {ui->Label9, ui->Label10}) label->setToolTip(label->text());
}

// Block n of the page with the repeating boundary's present markers; counts all blocks too.
QString TForm5::cycleblock(int n)
{
    SetupState& s = c_.state;
    const bool keep = cyclekeepmarkers(c_.store, s.cycle_number);
    const QString text =
        getcycleblock(s.cycle_full_page, s.cycle_start, s.cycle_end, keep, s.cycle_number, n).text;
    s.cycle_block_count =
        getcycleblock(s.cycle_full_page, s.cycle_start, s.cycle_end, keep, s.cycle_number, 1000000)
            .count;
    return text;
}

void TForm5::SpinEdit1Change()
{
    SetupState& s = c_.state;
    if (!s.cycle_mode_flag || s.cycle_view_pending) return;
    s.editor_cycle_index = ui->SpinEdit1->value();
    showpagetext(cycleblock(s.editor_cycle_index));
}

// The boundary list switched to `code`: a repeating boundary is marked on the whole page, an
// ordinary one in the block again.
void TForm5::cycleboundaryswitched(int code)
{
    SetupState& s = c_.state;
    if (!s.cycle_mode_flag) return;
    const BoundarySlot* row = findboundaryslot(code);
    if (!row) return;
    if (row->family == BoundaryFamily::repeating) {
        ui->Panel7->hide();
        setviewtext(s.cycle_full_page);
        s.cycle_view_pending = true;
    } else if (row->family == BoundaryFamily::ordinary && s.cycle_view_pending) {
        ui->Panel7->show();
        writecyclelabels();
        setviewtext(cycleblock(s.editor_cycle_index));
        ui->Label11->setText(QStringLiteral("всего циклов: ") +
                             QString::number(s.cycle_block_count));
        s.cycle_view_pending = false;
    }
}

// The tag of the ordinary boundary being saved, for the repeating boundary's template; a tag
// that the template or the gathering already holds is not added again.
void TForm5::gathercycletag()
{
    SetupState& s = c_.state;
    if (!s.cycle_mode_flag) return;
    if (ui->Edit1->text().isEmpty() && ui->Edit2->text().isEmpty()) return;
    const BoundarySlot* row = findboundaryslot(s.boundaryslot);
    if (!row || row->family != BoundaryFamily::ordinary) return;
    const QString tag = QStringLiteral("[GRAN%1]").arg(row->number);
    if (cycletemplatetext && cycletemplatetext().contains(tag)) return;
    if (s.cycle_gran_tags.contains(tag)) return;
    s.cycle_gran_tags += tag;
}

} // namespace hv::setup
