#pragma once
// "Задание параметров отложенной публикации" (TForm45): the publication schedule of the
// template export.

#include "export/publication_dates.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm45;
}

namespace hv::exporting {

class TForm45 : public QDialog {
    Q_OBJECT
public:
    explicit TForm45(QWidget* parent = nullptr);
    ~TForm45() override;

    std::unique_ptr<Ui::TForm45> ui;

    // Closing writes the template file that keeps the nine values.
    std::function<void()> savetemplatefile;

    // The schedule's parameters as the window holds them, starting at start.
    ScheduleParameters parameters(const QDateTime& start) const;

protected:
    void done(int result) override;
};

} // namespace hv::exporting
