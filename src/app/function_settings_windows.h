#pragma once
// The settings windows of single functions of the content run: htm-to-txt, article detection,
// picture download, file names from titles, the one-line output, the translator languages, the
// search-and-replace rules, the keyword filters and their word characters. Their controls are
// project settings bound to the settings store; the windows keep only the behaviour that goes
// beyond showing a value.

#include "app/macro_settings_windows.h"

#include <memory>

class QAction;

namespace Ui {
class TForm24;
class TForm39;
class TForm49;
class TForm51;
class TForm56;
class TForm61;
class TForm63;
class TForm67;
class TForm92;
} // namespace Ui

namespace hv::platform {
class Messages;
}

namespace hv::app {

class InterfaceLocalisation;

// A settings window with no behaviour beyond closing: "готово" (Button1) and Esc close it.
template <typename Form> class PlainSettingsWindow : public MacroSettingsWindow {
public:
    explicit PlainSettingsWindow(project::SettingsStore& store, QWidget* parent = nullptr);
    ~PlainSettingsWindow() override;
    std::unique_ptr<Form> ui;
};

// "Настройка функции преобразования htm to txt": options of the shared htm-to-txt converter.
using TForm39 = PlainSettingsWindow<Ui::TForm39>;
// "Настройка функции автоопределения текста статьи": the article div's attributes.
using TForm49 = PlainSettingsWindow<Ui::TForm49>;
// "Настройка функции использования заголовков в именах файлов".
using TForm51 = PlainSettingsWindow<Ui::TForm51>;
// " Параметры": the one-line conversion.
using TForm56 = PlainSettingsWindow<Ui::TForm56>;
// " Настройка переводчика": the translator's language pair.
using TForm63 = PlainSettingsWindow<Ui::TForm63>;
// " Настройка функции поиска слов": characters the keyword filters' word search counts as
// part of a word.
using TForm92 = PlainSettingsWindow<Ui::TForm92>;

extern template class PlainSettingsWindow<Ui::TForm39>;
extern template class PlainSettingsWindow<Ui::TForm49>;
extern template class PlainSettingsWindow<Ui::TForm51>;
extern template class PlainSettingsWindow<Ui::TForm56>;
extern template class PlainSettingsWindow<Ui::TForm63>;
extern template class PlainSettingsWindow<Ui::TForm92>;

// " Дополнительные параметры загрузки изображений": the run's picture download.
class TForm24 : public MacroSettingsWindow {
    Q_OBJECT
public:
    TForm24(project::SettingsStore& store, const InterfaceLocalisation& localisation,
            QWidget* parent = nullptr);
    ~TForm24() override;

    // Name options only while pictures are renamed and their names come from boundary 1.
    void UpdateCheckboxes();

    std::unique_ptr<Ui::TForm24> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const InterfaceLocalisation& localisation_;
};

// " Настройка поиск-замены": the run's search-and-replace rules and where they apply.
class TForm61 : public MacroSettingsWindow {
    Q_OBJECT
public:
    TForm61(project::SettingsStore& store, platform::Messages& messages, QWidget* parent = nullptr);
    ~TForm61() override;

    // The 20 boundary boxes are enabled only while "применять только в" is chosen.
    void cbcheckenable();
    // Inserts text at the rule editor's caret, replacing its selection.
    void insertintorules(const QString& text);

    std::unique_ptr<Ui::TForm61> ui;
    QAction* N1 = nullptr; // "вставить разделитель", on the rule editor's context menu

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rulesmenu(const QPoint& pos);
    void closed();

    project::SettingsStore& store_;
};

// " Настройка функции фильтрации документов по списку ключевых слов": two keyword filters
// (a third is kept in the project but never shown).
class TForm67 : public MacroSettingsWindow {
    Q_OBJECT
public:
    TForm67(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm67() override;

    std::unique_ptr<Ui::TForm67> ui;

signals:
    // Image1 or Image2: the word-characters window is wanted.
    void wordcharacterswanted();
};

} // namespace hv::app
