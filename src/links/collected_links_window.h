#pragma once
// The collected-links window: what a stopped link run (or one that could not write its file)
// collected, to copy out.

#include <QDialog>

#include <memory>

namespace Ui {
class TForm85;
}

namespace hv::links {

// " Собранные ссылки": a read-only list of links, its line count in the caption, and a button
// that copies them all and closes the window. Esc closes it.
class TForm85 : public QDialog {
    Q_OBJECT
public:
    explicit TForm85(QWidget* parent = nullptr);
    ~TForm85() override;

    void settext(const QString& text);
    QString text() const;
    // Shown modally with open(), as the program opens its modal windows; never a nested event
    // loop.
    void openmodal();

    std::unique_ptr<Ui::TForm85> ui;

private:
    void showcount();
    void Button1Click();
};

} // namespace hv::links
