#pragma once
// " Изменение размеров изображений" (TForm28): resizes, crops and saves the project's pictures
// one at a time; changed names go back to the project when the window closes.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <memory>

class QFrame;
class QMenu;

namespace Ui {
class TForm28;
}
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
class ThumbnailList;
}

namespace hv::workbench {

class TForm28 : public QDialog {
    Q_OBJECT
public:
    TForm28(platform::Messages& messages, const QString& programfolder, QWidget* parent = nullptr);
    ~TForm28() override;

    std::unique_ptr<Ui::TForm28> ui;
    widgets::ThumbnailList& list();

    // The list and its focused entry (the first when `focused` is -1).
    void setentries(const QStringList& entries, int focused);
    QStringList entries() const;
    // Shown application-modal and maximised, without a nested loop.
    void openwindow();

    void loadimages();
    void resizeproc();
    void cutproc();
    void saveproc();
    void reseteditorimageinfo();

    const QImage& editor_source_picture() const { return source_; }
    const QImage& editor_current_picture() const { return current_; }
    double editor_aspect_ratio = 1.0;
    // The size the size fields return to; kept between pictures and showings.
    int editor_target_width = 0;
    int editor_target_height = 0;
    bool editor_crop_mode = false;
    bool editor_busy = false;

    void cutenable();
    void cutdisable();
    // The handles at a size in picture coordinates, the size fields showing it.
    void movehandles(int w, int h);
    QFrame* Panel5 = nullptr; // right handle
    QFrame* Panel6 = nullptr; // bottom handle
    QFrame* cutleft = nullptr;
    QFrame* cutright = nullptr;
    QFrame* cuttop = nullptr;
    QFrame* cutbottom = nullptr;
    // The blink of the focused margin's line, while a margin field has the focus.
    QTimer Timer2{this};
    // The handles' return to the target size once the mouse is away, while they stand
    // elsewhere.
    QTimer Timer3{this};

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Loads the picture of that row (none for -1) and remembers where it came from.
    void loadrow(int row);
    // The row that holds the picture on view: the row it was loaded from while that row still
    // names its file, else the first row that does; -1 when none does.
    int loadedentry() const;
    void showpicture();
    void showstatus(int w, int h);
    void placecutlines();
    void sizeedited(bool width);
    QString focusedpath() const;
    int focusedrow() const;
    void blink();
    void returnhandles();
    // The handles or the size fields stand elsewhere than at the target size.
    bool handlesaway() const;
    void followhandles();
    bool cursorinarea() const;
    QPoint pictureorigin() const;
    void placeoverlays();
    void paintruler(QWidget* ruler, bool horizontal);

    platform::Messages& messages_;
    // The file the picture on view was loaded from, and its row: a save writes there and
    // nowhere else, wherever the list's current row has gone since.
    QString loadedpath_;
    int loadedrow_ = -1;
    // Loads so far; a click whose press moved the current row has loaded already.
    int loads_ = 0;
    int loadsatpress_ = -1;
    bool choosingfirst_ = false;
    QImage source_;
    // What resizing the source reads when the source has transparent pixels (see
    // premultipliedcopy); made when the source changes.
    QImage sourcescaling_;
    QImage current_;
    QMenu* menu_ = nullptr;
    bool blinkwhite_ = false;
    // The box the handles mark, in picture coordinates.
    int handlew_ = 0;
    int handleh_ = 0;
};

} // namespace hv::workbench
