/*
 * Shows the schedule panel and hands its fields over as raw texts, which makepublicationdates
 * turns into numbers.
 */
#include "export/publication_schedule_window.h"

#include "ui_publication_schedule_window.h"

namespace hv::exporting {

TForm45::TForm45(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm45>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the unique_ptr needs the complete Ui class, which the header only declares.
TForm45::~TForm45() = default;

ScheduleParameters TForm45::parameters(const QDateTime& start) const
{
    ScheduleParameters p;
    p.atonce = ui->Edit18->text();
    p.interval = ui->Edit19->text();
    p.lowest = ui->Edit20->text();
    p.highest = ui->Edit21->text();
    p.format = ui->Edit22->text();
    p.futuresuffix = ui->Edit23->text();
    p.publishsuffix = ui->Edit24->text();
    p.dateforpublished = ui->CheckBox9->isChecked();
    p.backwards = ui->CheckBox10->isChecked();
    p.start = start;
    return p;
}

// Accepting and rejecting both come through here, so the values are saved whatever the result is.
void TForm45::done(int result)
{
    if (savetemplatefile) savetemplatefile();
    QDialog::done(result);
}

} // namespace hv::exporting

#include "moc_publication_schedule_window.cpp"
