#pragma once
// The two option windows of the workbench's tag toolbar: " Параметры тега ссылки" (TForm23) and
// " Параметры вставки тега картинки" (TForm21). They keep their settings while the program runs
// and start from their design values at every start.

#include "workbench/tag_commands.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm21;
class TForm23;
} // namespace Ui

namespace hv::workbench {

// " Параметры тега ссылки": the link tag's options.
class TForm23 : public QDialog {
    Q_OBJECT
public:
    explicit TForm23(QWidget* parent = nullptr);
    ~TForm23() override;
    std::unique_ptr<Ui::TForm23> ui;
    LinkOptions options() const;
    // Application-modal, centred on its owner.
    void openwindow();
};

// " Параметры вставки тега картинки": the picture tag's options.
class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);
    ~TForm21() override;
    std::unique_ptr<Ui::TForm21> ui;
    PictureOptions options() const;
    void openwindow();

private:
    void enablegroups();
};

} // namespace hv::workbench
