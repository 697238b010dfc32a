#pragma once
// Lists of picture files drawn as thumbnails: 100-pixel rows with a 90 x 90 thumbnail over a
// placeholder, the file name, its extension and a size line. A picture is read only when its row
// is painted and the list has stood still for a moment, never while it scrolls; what was read is
// kept per entry in a record store, the thumbnails within a memory bound.

#include <QImage>
#include <QListView>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <thread>
#include <vector>

class QStringListModel;

namespace hv::widgets {

// A picture's thumbnail: at most 90 x 90, the larger side scaled to 90 keeping proportions; a
// smaller picture keeps its size and is centred in the 90 x 90 square by its offsets (-1 for a
// scaled one).
struct Thumbnail {
    QImage image;
    int offsetx = -1;
    int offsety = -1;
};
Thumbnail makethumbnail(const QImage& picture);

// The thumbnail's size and offsets for a picture of that size (offsets -1 when it is scaled).
struct ThumbGeometry {
    QSize size;
    int offsetx = -1, offsety = -1;
    bool scaled = false;
};
ThumbGeometry thumbnailgeometry(int width, int height);

// "bitmap.bmp" of the program folder (with its trailing "/"), or a built-in framed grey square
// when the folder lacks it.
QImage thumbplaceholder(const QString& programfolder);

// One entry as drawn: -1 in a field means not read yet.
struct ThumbRecord {
    int width = -1, height = -1;
    qint64 size = -1;
    int offsetx = -1, offsety = -1;
    bool failed = false; // the file could not be read as a picture
    QImage thumb;        // null while unread, and after the memory bound pushed it out
    int failedepoch = -1;
};

// Reads the picture at thumbnail size (no automatic rotation) with its size and file size;
// `scaledoffset` is the offset a scaled thumbnail gets.
ThumbRecord readthumbnail(const QString& path, int scaledoffset);

// How a list draws and reads its entries.
struct ThumbStyle {
    QString failedtext = QStringLiteral("не загружена...");
    // Shown while a record is being read off the GUI thread; empty for a list that reads on it.
    QString pendingtext;
    int scaledoffset = -1;
    // The thumbnail's square is cleared before the thumbnail goes on it; else the placeholder
    // stays around it.
    bool clearbox = true;
    // Read off the GUI thread.
    bool background = false;
};
ThumbStyle previewthumbstyle();
ThumbStyle workbenchthumbstyle();

// The records of one list and their reading. In background mode a request goes to a reader
// thread and comes back through recordready; otherwise it is read at once.
class ThumbStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultmemorybound = 64LL * 1024 * 1024;

    explicit ThumbStore(const ThumbStyle& style, QObject* parent = nullptr);
    ~ThumbStore() override;

    // Every record unread, `count` of them; pending reads are dropped.
    void reset(int count);
    // The list grew or shrank at its end; the records kept stay.
    void resize(int count);
    int count() const { return int(records_.size()); }
    const std::vector<ThumbRecord>& records() const { return records_; }
    const ThumbRecord& record(int n) const;
    // Writes a record from outside (a picture just saved).
    void setrecord(int n, ThumbRecord record);

    // Asks for entry n to be read (when it needs it). Returns the record as it stands.
    const ThumbRecord& request(int n, const QString& path);
    // Drops the reads not yet started (the list began to move).
    void cancelpending();
    // A new chance for entries whose file could not be read.
    void newepoch() { ++epoch_; }
    bool pending(int n) const;

    qint64 memorybound() const { return memorybound_; }
    void setmemorybound(qint64 bytes);
    qint64 thumbbytes() const { return thumbbytes_; }
    // Files read so far, and how many of them on the GUI thread.
    int readcount() const { return reads_.load(); }
    int guithreadreads() const { return guireads_.load(); }

signals:
    void recordready(int n);

private:
    struct Job {
        int generation;
        int row;
        QString path;
    };
    void deliver(int generation, int row, ThumbRecord read);
    void store(int n, ThumbRecord read);
    void keepthumb(int n);
    void drop(int n);
    void evict();
    void readerloop();

    ThumbStyle style_;
    std::vector<ThumbRecord> records_;
    std::vector<char> pending_;
    // Least recently drawn first.
    std::list<int> lru_;
    std::vector<std::list<int>::iterator> lrupos_;
    std::vector<char> inlru_;
    qint64 thumbbytes_ = 0;
    qint64 memorybound_ = defaultmemorybound;
    int generation_ = 0;
    int epoch_ = 0;
    std::atomic<int> reads_{0};
    std::atomic<int> guireads_{0};

    QMutex mutex_;
    QWaitCondition wake_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    std::thread reader_;
};

// The texts of a row, as its delegate draws them: the file name at the top, the size line under
// it, the extension under that.
struct ThumbRowTexts {
    QString name;
    QString sizeline;
    QString ending;
};

// The list view: entries are paths (or names that `resolvepath` turns into paths), rows are
// drawn by the thumbnail delegate, and the scroll wait of 187 ms lets pictures be read once two
// ticks passed without the top row changing; the first paint counts as scrolling.
class ThumbnailList : public QListView {
    Q_OBJECT
public:
    explicit ThumbnailList(QWidget* parent = nullptr);
    ~ThumbnailList() override;

    // The style and placeholder; until called the list draws as the preview does with the
    // built-in placeholder.
    void setup(const ThumbStyle& style, const QImage& placeholder);

    QStringListModel* entries() const { return model_; }
    QStringList entrylist() const;
    // Replaces the entries; the records go.
    void setentries(const QStringList& list);
    // Appends at the end; the records stay.
    void appendentries(const QStringList& list);
    // The full path of row n.
    QString path(int n) const;
    std::function<QString(const QString& entry)> resolvepath;

    ThumbStore& store() { return *store_; }
    const ThumbStore& store() const { return *store_; }
    // Every record unread and the list repainted.
    void resetrecords();
    // The list moved lately: nothing is read.
    bool waiting() const { return waiting_; }
    const QImage& placeholder() const { return placeholder_; }
    const ThumbStyle& style() const { return style_; }

    // The record of row n as painting sees it (reading or asking for it unless the list moves).
    const ThumbRecord& thumbrecord(int n);
    // The size line of row n.
    QString thumbtext(int n) const;
    // What row n shows now; its accessible name reads these texts (spokenrow), so a screen
    // reader hears what is drawn, never the path the entry holds.
    ThumbRowTexts rowtexts(int n) const;
    // Rows selected, in list order.
    QList<int> selectedrows() const;

    QTimer Timer1{this};
    void Timer1Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Delegate;
    class Entries;
    void toplinechanged();
    void recordready(int n);

    QStringListModel* model_;
    ThumbStore* store_ = nullptr;
    ThumbStyle style_;
    QImage placeholder_;
    bool waiting_ = false;
    int ticks_ = 0;
    int lasttop_ = -100000;
};

} // namespace hv::widgets
