#pragma once
// "Предпросмотр элемента": what a preview run wrote, as a page, as text with a search bar or as a
// table of cells, beside the main link list (to preview or remove another entry) and the
// pictures the run handled, with thumbnails.

#include "project/project_services.h"
#include "widgets/thumbnail_list.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QStringListModel;
class QTableWidget;

namespace Ui {
class TForm42;
}
namespace hv::engine {
class ContentEngine;
}
namespace hv::platform {
class Messages;
}
namespace hv::project {
class SettingsStore;
}
namespace hv::widgets {
class PageView;
class SettingsBinder;
} // namespace hv::widgets

namespace hv::setup {

class PreviewHost;

// The message a preview shows instead of the document for a result code; empty for a code that
// has a document to show (0 and every code not in the list).
QString previewresultmessage(int code);

// What the text page shows for a result code: the message above, or for another failure the
// run report's reason (a document that could not be written); empty for a saved document.
QString previewfailuremessage(int code);

// The page a new result opens on for the run's output extension: ".htm"/".html" 0, ".csv" 2,
// any other 1.
int previewpageforextension(const QString& extension);

// The picture list's pieces, shared with the workbench's picture windows.
using widgets::makethumbnail;
using widgets::Thumbnail;
using widgets::ThumbRecord;

class TForm42 : public QWidget, public project::PreviewServices {
    Q_OBJECT
public:
    // programfolder holds "bitmap.bmp", the placeholder of a thumbnail not read yet.
    TForm42(project::SettingsStore& store, platform::Messages& messages, PreviewHost& host,
            engine::ContentEngine& engine, const QString& programfolder, QWidget* parent = nullptr);
    ~TForm42() override;

    // The end of a preview run: nothing for a stopped run; with the window open the result
    // refreshes it on the page the user is on, else it opens (application-modal, without
    // waiting) on the page of the output extension.
    void finishpreview(int resultcode, const QString& resultfile, const QStringList& files,
                       bool stopped, const QString& outputextension);
    // The caption while a preview runs.
    void previewstep(const QString& step);

    void f42show();
    void loadpreview42();
    void searchmore42();
    void loadcsvws(const QString& path);
    void cleargrid();
    QString getcsvpart(const QString& line) const;
    QString cutcsvpart(const QString& line) const;

    // project::PreviewServices
    void scrollpreviewtostart() override;

    // Link list commands.
    void previewentry(int position); // double click, Left/Right/Enter released
    void deleteentry(int position);  // Delete released, Del1
    void N1Click();
    void N2Click();
    void Button3Click();
    // Picture list commands.
    void ListBox2DblClick();
    void N3Click();
    void Timer1Timer();
    void CheckBoxClick();

    // State, for the windows around it and the tests.
    int preview_result_code() const { return preview_result_code_; }
    QString preview_result_file() const { return preview_result_file_; }
    int preview_page_index() const { return preview_page_index_; }
    int preview_search_pos() const { return preview_search_pos_; }
    QString preview_csv_separator() const { return preview_csv_separator_; }
    bool preview_view_loaded() const { return preview_view_loaded_; }
    bool preview_thumbs_waiting() const;
    const std::vector<ThumbRecord>& preview_thumb_cache() const;
    // The record of picture n after it was drawn (reads the file unless the list scrolls).
    const ThumbRecord& thumbrecord(int n);
    // The size line drawn beside picture n.
    QString thumbtext(int n) const;
    widgets::PageView* preview_web_view() const;
    QImage placeholder() const;

    std::unique_ptr<Ui::TForm42> ui;
    // Clears the link under the pointer from the status bar once the pointer leaves the view:
    // it runs while a shown result has a link there.
    QTimer Timer1{this};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LinkDelegate;
    // The window's close, however it comes: the preview run and the page view stop.
    void stopwork();
    void followhoveredlink();
    void FormShow();
    void setupview(widgets::PageView* view);
    void fillpictures(const QStringList& files);
    void showcell();
    void newsearch();
    void openpage0();
    void showtextfile(const QString& path);
    void viewdownload(QObject* request);
    bool openabletarget(const QString& target) const;

    project::SettingsStore& store_;
    platform::Messages& messages_;
    PreviewHost& host_;
    engine::ContentEngine& engine_;
    widgets::SettingsBinder* binder_ = nullptr;
    QStringListModel* links_ = nullptr;

    int preview_result_code_ = 0;
    QString preview_result_file_;
    QStringList preview_file_list_;
    int preview_page_index_ = 0;
    int preview_search_pos_ = 1;
    bool preview_search_continued_ = false;
    QString preview_csv_separator_ = QStringLiteral(";");
    int preview_key_index_ = -1;
    bool preview_view_loaded_ = false;
    bool showing_ = false;        // f42show is switching pages: one load, not two
    bool followinghover_ = false; // from a shown result until the window closes
    int gridkeycell_[2] = {0, 0};
};

} // namespace hv::setup
