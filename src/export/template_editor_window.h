#pragma once
// "Редактирование шаблона файла  импорта" (TForm44): the head, body and tail of the template
// export in three code editors, with the macro buttons and the template file's load and save.

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm44;
}
namespace hv::platform {
class Messages;
}

namespace hv::exporting {

class TForm44 : public QDialog {
    Q_OBJECT
public:
    explicit TForm44(platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm44() override;

    std::unique_ptr<Ui::TForm44> ui;

    // The editors' texts with CR LF line breaks, and set from such texts.
    QString head() const;
    QString body() const;
    QString tail() const;
    void settexts(const QString& head, const QString& body, const QString& tail);

    // The template file: read from / written to a chosen file; written as "shablon_export.hve"
    // at closing.
    std::function<void(const QString& path)> loadfile;
    std::function<void(const QString& path)> savefile;
    std::function<void()> savetemplatefile;

protected:
    void done(int result) override;

private:
    void macrobutton(const QString& tag);
    void filemacrobutton();

    platform::Messages& messages_;
};

} // namespace hv::exporting
