#pragma once
// The CSV editor "Редактор CSV файлов": one table loaded from a file, edited in place and by the
// bulk operations of its panels, merged with a second table, undone one step, saved again.

#include "export/csv_operations.h"
#include "export/csv_table_model.h"
#include "export/csv_web.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace Ui {
class TForm78;
}
namespace hv {
class RequestSettings;
}
namespace hv::platform {
class Messages;
}

namespace hv::exporting {

// "Редактор CSV файлов": created once, it keeps its tables while the program runs and stores
// nothing. Long operations run in slices between the window's events, with the gauge of the
// progress panel following them and "остановить" ending them at the next row.
class TForm78 : public QDialog {
    Q_OBJECT
public:
    // programfolder: with its trailing "/"; the picture folder's default lies in it.
    TForm78(platform::Messages& messages, RequestSettings& requests, const QString& programfolder,
            QWidget* parent = nullptr);
    ~TForm78() override;

    // Shows the window modally over the whole program.
    void openwindow();

    CsvTableModel& grid() { return *model_; }
    CsvTableModel& grid2() { return *model2_; }
    bool hassnapshot() const { return hassnapshot_; }
    // An operation, the script or the pictures are under way.
    bool running() const { return busy_; }
    // As the stop buttons do: the operation under way ends at its next row, a web run's request
    // in progress is aborted. Closing the window does the same.
    void stopwork();

    bool loadcsv(const QString& path);
    bool savecsv(const QString& path);
    bool opencsv2(const QString& path);

    std::unique_ptr<Ui::TForm78> ui;

signals:
    // An operation of the window ended (run to its end or stopped).
    void operationended();
    // A slice of an operation ended with the operation still going: the window is about to
    // handle its events, a click on "остановить" among them.
    void sliceended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SpinRule {
        QSpinBox* spin;
        bool column; // else a start row
        QTableView* view;
        QSpinBox* partner; // a column's start row, a start row's column (or none)
        QWidget* run;      // the button the rule enables, or none
        std::function<bool()> enabled;
    };

    void setupcommands();
    void setupspinrules();
    void applyspinrule(const SpinRule& rule);
    void selectcolumn(QTableView* view, int column, int fromrow, bool scroll);
    void togglepanel(QWidget* panel);
    void layoutprogress();
    void layoutmerge();

    void savetabletostringlist();   // the undo snapshot
    void loadtablefromstringlist(); // undo
    void dropsnapshot();
    void setbusy(bool busy);

    // Runs the operation in slices; `ended` follows with whether it ran to its end.
    void startoperation(std::unique_ptr<CsvOperation> operation, bool progress,
                        std::function<void(bool)> ended);
    void runslice();
    // The script and picture runs: the snapshot, the stop button shown with its count, the run
    // started; `ended` tells its end while the window is open.
    void startwebrun(QPushButton* stopbutton, const std::function<void(CsvWebRun&)>& start,
                     std::function<void(const WebRunEnd&)> ended);
    void showprogress();
    void hideprogress();

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void Button1Click();  // merge
    void Button4Click();  // pictures
    void Button5Click();  // the picture folder in the file manager
    void Button6Click();  // ids
    void Button9Click();  // duplicates
    void Button11Click(); // split
    void Button14Click(); // search and replace
    void Button16Click(); // script
    void Button19Click(); // price
    void Button21Click(); // row cleaning
    void Button24Click(); // cell functions
    void columncommand(void (*command)(CsvTable&, int));
    void selectplacedcols();
    int currentcolumn() const;

    platform::Messages& messages_;
    RequestSettings& requests_;
    CsvTableModel* model_;
    CsvTableModel* model2_;
    QStringList snapshot_;
    bool hassnapshot_ = false;
    std::atomic<bool> stop_{false};
    bool busy_ = false;
    CsvWebRun* webrun_ = nullptr; // the script or picture run under way
    std::vector<SpinRule> spinrules_;
    QTimer slices_{this};
    std::unique_ptr<CsvOperation> operation_;
    std::function<void(bool)> ended_;
    int operationrows_ = 0;
    int toprow_ = 0;
    bool movingback_ = false;
};

} // namespace hv::exporting
