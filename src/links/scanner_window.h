#pragma once
// The site scanner's window " Сканер сайтов" and its two small settings windows. The crawl and
// its lists belong to the ScanEngine, which the Session owns: closing the window leaves a scan
// running, and the window shows the engine's lists through models it updates in batches.

#include "links/link_tools_host.h"
#include "project/project_services.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QTimer;

namespace Ui {
class TForm48;
class TForm88;
class TForm90;
} // namespace Ui
namespace hv::widgets {
class CodeEdit;
}

namespace hv::links {

class ScanEngine;
struct ScanSettings;
struct ScanViewChanges;

// The found list as the window shows it: the links in discovery order, row inserts as they
// come; above the notice limit the one notice line instead.
class ScanFoundModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr qsizetype notice_limit = 870000;
    static const QString& notice();

    using QAbstractListModel::QAbstractListModel;
    // The found set's size decides the notice.
    void apply(const ScanViewChanges& changes, qsizetype foundcount);
    bool shownotice() const { return notice_; }
    QStringList lines() const { return notice_ ? QStringList{notice()} : lines_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList lines_;
    bool notice_ = false;
};

// TForm90 " Удаление перечисленных параметров из списка ссылок очереди".
class TForm90 : public QDialog {
    Q_OBJECT
public:
    TForm90(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm90() override;

    std::unique_ptr<Ui::TForm90> ui;
};

// TForm88 " Настройка поиск-замены для списков ссылок сканера сайтов".
class TForm88 : public QDialog {
    Q_OBJECT
public:
    TForm88(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm88() override;

    std::unique_ptr<Ui::TForm88> ui;
};

// TForm48 " Сканер сайтов".
class TForm48 : public QDialog, public project::ScannerServices {
    Q_OBJECT
public:
    // `showfilters` opens the link-filter window TForm9 modally; `opensearch` the link-list
    // search window in mode 2 (found list) or 3 (queue), `closesearch` closes it when shown.
    struct Windows {
        std::function<void()> showfilters;
        std::function<void(int mode)> opensearch;
        std::function<void()> closesearch;
    };
    TForm48(LinkToolsContext context, ScanEngine& engine, Windows windows,
            QWidget* parent = nullptr);
    ~TForm48() override;

    void Button1Click(); // "начать/продолжить сканирование"
    void Button2Click(); // "приостановить"
    void Button4Click(); // "добавить полученные ссылки к списку парсинга"
    void Button6Click(); // "очистить список очереди"
    void Button7Click(); // "очистить список найденных ссылок"
    void Button9Click(); // "редактировать список очереди" / "закончить редактирование"
    void Button10Click(); // "скопировать все в буфер обмена"
    void Button11Click(); // "добавить ссылки из списка парсинга"
    void Button12Click(); // "сделать бекап"
    void Button14Click(); // "восстановить"
    void Button15Click(); // "очистить список парсинга"
    void Button17Click(); // "поиск-замена"
    void Button18Click(); // "скопировать список незагруженных ссылок в буфер обмена"
    void Label6Click();   // "удаление параметров"
    void Button3Click();  // "фильтры ссылок"
    void N20Click(); // "применить фильтры к списку очереди ссылок"
    void N13Click(); // found list: "отсортировать по алфавиту"
    void N12Click(); // found list: "сохранить в файл"
    void deletequeueselection();
    void deletefoundselection();
    // TForm48.recheckcounts: the status panels.
    void recheckcounts();
    QString statuspanel(int panel) const;
    QString threadlabel() const;
    ScanFoundModel& foundmodel() { return found_; }
    QListView* queueview() const;
    QListView* foundview() const;
    widgets::CodeEdit* queueeditor() const;
    QPushButton* startbutton() const;
    QPushButton* pausebutton() const;
    QSpinBox* backupinterval() const;
    // Takes the engine's changes into the views and the store's queue now.
    void syncviews();

    // ScannerServices: the project reader and reset.
    void pressscannerpause() override;
    void pressscannerclearqueue() override;
    void pressscannerclearfound() override;
    void setscannerseenlinks(const QStringList& sortedlinks) override;
    void setscannerstatus(int panel, const QString& text) override;

    std::unique_ptr<Ui::TForm48> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanSettings readsettings();
    void livesettingschanged();
    void workerended(int remaining);
    void countdown();
    void speed();
    void buildmenus();
    QStringList mainlist() const;

    LinkToolsContext c_;
    ScanEngine& engine_;
    Windows windows_;
    ScanFoundModel found_;
    QLabel* panels_[5] = {};
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    int countdown_ = 0;
    QList<qint64> speedsamples_;
    QList<int> listeners_;
    QPointer<TForm88> tform88_;
    QPointer<TForm90> tform90_;
};

} // namespace hv::links
