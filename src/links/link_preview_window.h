#pragma once
// The preview window of the link run: the links one entry's page gives, with a find.

#include <QDialog>

#include <memory>

class QLabel;

namespace Ui {
class TForm75;
}
namespace hv::platform {
class Messages;
}

namespace hv::links {

// "Предпросмотр элемента": stays on top of the other windows without blocking them. The find
// goes on from where the last match began, letter case ignored, and offers to start again
// from the top once it has passed the last match.
class TForm75 : public QDialog {
    Q_OBJECT
public:
    explicit TForm75(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm75() override;

    void settext(const QString& text);
    QString text() const;
    void setstatus(const QString& text);
    QString status() const;

    // The find step, from preview_find_position on.
    void searchmore75();
    // Button1Click ("искать"): a new search from the top.
    void Button1Click();
    // Action1Execute (F3, "искать далее"): the search goes on; with no find text the find
    // field gets the focus.
    void Action1Execute();

    int preview_find_position() const { return preview_find_position_; }
    bool preview_find_started() const { return preview_find_started_; }

    std::unique_ptr<Ui::TForm75> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetfind();
    void textchanged();

    platform::Messages& messages_;
    QLabel* statuspanel_ = nullptr;
    int preview_find_position_ = 1;
    bool preview_find_started_ = false;
};

} // namespace hv::links
