#pragma once
// The two small windows that edit a list file of the program folder: the invalid tags
// " Управление списком невалидных меток" ("bad_keywords.hvc") and the rubric list
// " Автоматическое создание рубрик" ("cats.hvc", with how many rubrics "авторубрики" adds and in
// which order). Each loads its file at every show and writes it at every close.

#include <QDialog>

#include <memory>

namespace Ui {
class ListFileWindow;
}
namespace hv::platform {
class Messages;
}

namespace hv::workbench {

class ListFileWindow : public QDialog {
    Q_OBJECT
public:
    ~ListFileWindow() override;
    std::unique_ptr<Ui::ListFileWindow> ui;

    // Shown application-modal without a nested loop.
    void openwindow();

protected:
    ListFileWindow(platform::Messages& messages, const QString& path, const QString& caption,
                   QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    platform::Messages& messages_;
    QString path_;
};

// The invalid tags.
class TForm33 : public ListFileWindow {
    Q_OBJECT
public:
    TForm33(platform::Messages& messages, const QString& programfolder, QWidget* parent = nullptr);
};

// The rubric list.
class TForm35 : public ListFileWindow {
    Q_OBJECT
public:
    TForm35(platform::Messages& messages, const QString& programfolder, QWidget* parent = nullptr);
    // "количество добавляемых рубрик" as typed; "рандомно".
    QString countfield() const;
    bool randomorder() const;
};

} // namespace hv::workbench
