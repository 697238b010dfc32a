#pragma once
// The link-list editor: the main link list as plain text, with line tools.

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm7;
}
namespace hv::project {
class SettingsStore;
}

namespace hv::links {

// " Редактор списка ссылок": every opening starts from the main list's text; the tools change
// only the editor's text, and "ok" alone puts it into the list (empty lines dropped, the undo
// copy taken first). "cancel" and Esc leave the list as it was.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm7() override;

    // Run on every showing: the interface language table (localiseform with 7).
    void setlocaliser(std::function<void()> localise) { localise_ = std::move(localise); }

    void Button1Click(); // ok

    std::unique_ptr<Ui::TForm7> ui;

signals:
    // The main list was replaced; its count is to be shown.
    void linklistchanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList lines() const;
    void setlines(const QStringList& lines);
    void change(const std::function<QStringList(const QStringList&)>& tool);

    project::SettingsStore& store_;
    std::function<void()> localise_;
};

} // namespace hv::links
