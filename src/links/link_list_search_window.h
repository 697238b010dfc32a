#pragma once
// The link-list search window: finds a text in one of the link lists and selects its line.

#include <QDialog>
#include <QPointer>

#include <map>
#include <memory>

class QAbstractItemView;

namespace Ui {
class TForm86;
}
namespace hv::platform {
class Messages;
}

namespace hv::links {

// " Поиск по списку ссылок": a tool window on top of the others that does not block them. The
// opener sets the mode (1 the main list, 2 the scanner's found links, 3 its queue) before
// showing it; each mode searches the list view registered for it.
class TForm86 : public QDialog {
    Q_OBJECT
public:
    explicit TForm86(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm86() override;

    // The list view a mode searches (its model's rows, as shown).
    void settarget(int mode, QAbstractItemView* view);
    void setmode(int mode) { list_search_mode = mode; }
    int mode() const { return list_search_mode; }

    void Button1Click(); // "искать": from the first line
    void Button2Click(); // "искать далее": from list_search_position

    std::unique_ptr<Ui::TForm86> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void search(int start);

    platform::Messages& messages_;
    int list_search_mode = 1;
    std::map<int, QPointer<QAbstractItemView>> targets_;
};

} // namespace hv::links
