#pragma once
// The run report window: one line per processed address of the content runs, as the engine's
// report holds them, with the shell and clipboard commands on them and the report options.

#include "app/side_files.h"
#include "project/project_services.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;

namespace Ui {
class TForm70;
}
namespace hv::engine {
class RunReport;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::platform {
class Messages;
}

namespace hv::app {

// What one cell shows: a result code's message in red, a saved document that lacks pictures or
// files as their count before its path in red, the missing proxy as words, anything else as it
// stands.
struct ReportCell {
    QString text;
    bool red = false;
};

// The report lines as a table: number, address, status, user agent, proxy. Rows are only ever
// added at the end or all removed at once. A cell's display text is the whole of what the window
// draws there, and its foreground is its colour: the view paints them and a screen reader reads
// them from the same place, the whole text where the column cuts it off. The status cell also
// gives, under its own roles, the addresses of the pictures and files its document lacks, and
// names them in its tool tip and its description.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { numbercolumn, addresscolumn, statuscolumn, useragentcolumn, proxycolumn };
    enum Role { missingpicturesrole = Qt::UserRole, missingfilesrole };

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void appendlines(const QStringList& lines);
    void clear();
    const QStringList& lines() const { return lines_; }

    // The cell of a column for the text the report line holds there, and for the status the
    // addresses of the pictures and files its document lacks.
    static ReportCell cell(int column, const QString& raw, const QStringList& missingpictures = {},
                           const QStringList& missingfiles = {});

private:
    QStringList lines_;
};

// " Отчет парсинга контента": follows the engine's report through its queued signals.
class TForm70 : public QWidget, public project::ReportServices {
    Q_OBJECT
public:
    TForm70(engine::RunReport& report, project::SettingsStore& store, platform::Messages& messages,
            QWidget* parent = nullptr);
    ~TForm70() override;

    // The project reset's part: empties the report (the reset has asked "не очищать отчет").
    void clearrunreport() override;
    // Status panel 0 (" сохранено: 0 из 0" at a run's start).
    void setstatus(const QString& text);
    QString statustext() const;

    // The program-wide options kept in "programmoptions.ini".
    ReportOptions options() const;
    void setoptions(const ReportOptions& options);

    ReportModel& model() { return model_; }
    // Lines that arrived and are not yet shown go into the view now (they otherwise follow
    // within a few hundredths of a second, many at once).
    void flush();
    // The report has news (lines, a clear, a saved count) that the next flush shows.
    bool flushdue() const { return !pending_.isEmpty() || pendingclear_ || statusdue_; }

    // Context menu of the list, on the selected line.
    void N1Click(); // the address in the browser (also a double click)
    void N2Click(); // the saved file
    void N3Click(); // the saved file in its folder
    void url1Click();
    void url2Click();
    void N7Click();
    void N6Click();

    std::unique_ptr<Ui::TForm70> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lineadded(const QString& line, qint64 savedcount);
    void reportcleared();
    QString selectedline() const;
    void copyaddresses(bool saved);

    engine::RunReport& report_;
    platform::Messages& messages_;
    ReportModel model_;
    QLabel* status_ = nullptr;
    QMenu* menu_ = nullptr;
    QTimer flushtimer_{this};
    QStringList pending_;
    bool pendingclear_ = false;
    bool statusdue_ = false;
    qint64 lastsaved_ = 0;
    bool centred_ = false;
};

} // namespace hv::app
