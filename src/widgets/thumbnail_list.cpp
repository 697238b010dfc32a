/*
 * Shows a list of picture files as rows with a thumbnail, the file name, its extension and a size
 * line, reading pictures only for rows that are painted once scrolling has paused. Painting goes
 * through the delegate to thumbrecord, which asks ThumbStore for the row's record. The store reads
 * the file at once or queues it for its reader thread, whose result comes back through deliver and
 * recordready and repaints the row. Records are kept by row number, so a change of rows other than
 * appending resets the store. The thumbnails held are bounded in bytes, and the least recently
 * used go first.
 */
#include "widgets/thumbnail_list.h"

#include "text/files/file_helpers.h"
#include "widgets/screen_reader.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QThread>

#include <cmath>

namespace hv::widgets {

namespace {

constexpr int kThumbSide = 90;
constexpr int kRowHeight = 100;
constexpr int kScrollWaitMs = 187;

// Halves go to the even neighbour under the default rounding mode: 28.5 gives 28 and 29.5 gives
// 30.
int roundhalfeven(double v)
{
    return int(std::nearbyint(v));
}

QImage builtinplaceholder()
{
    QImage image(kThumbSide, kThumbSide, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setPen(QColor(0xB0, 0xB0, 0xB0));
    // A one-pixel outline covers one pixel more than the width given, so 89 puts its far side on
    // the image's last pixel.
    p.drawRect(0, 0, kThumbSide - 1, kThumbSide - 1);
    p.drawLine(0, kThumbSide - 1, kThumbSide - 1, 0);
    return image;
}

bool onguithread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// Fits a picture into the 90 x 90 box. A larger one gets its longer side set to 90 and the other
// in proportion: 1920 x 1080 gives 1080 * 90 / 1920 = 50.625, so 90 x 51. A very flat one keeps at
// least one pixel. A picture that fits keeps its size and is centred: a width of 33 gives 45 -
// 16.5 = 28.5, so an offset of 28.
ThumbGeometry thumbnailgeometry(int w, int h)
{
    ThumbGeometry g;
    if (w > kThumbSide || h > kThumbSide) {
        int tw = kThumbSide, th = kThumbSide;
        if (w > h)
            th = std::max(1, roundhalfeven(double(h) * kThumbSide / w));
        else
            tw = std::max(1, roundhalfeven(double(w) * kThumbSide / h));
        g.size = QSize(tw, th);
        g.scaled = true;
    } else {
        g.size = QSize(w, h);
        g.offsetx = roundhalfeven(45.0 - w / 2.0);
        g.offsety = roundhalfeven(45.0 - h / 2.0);
    }
    return g;
}

Thumbnail makethumbnail(const QImage& picture)
{
    const ThumbGeometry g = thumbnailgeometry(picture.width(), picture.height());
    Thumbnail t;
    t.image = g.scaled ? picture.scaled(g.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       : picture;
    t.offsetx = g.offsetx;
    t.offsety = g.offsety;
    return t;
}

// The folder must end with its separator, as none is added here. A bitmap that is absent or cannot
// be read gives the built-in picture.
QImage thumbplaceholder(const QString& programfolder)
{
    const QImage bitmap(programfolder + QStringLiteral("bitmap.bmp"));
    return bitmap.isNull() ? builtinplaceholder() : bitmap;
}

// Touches no state of the store, so the reader thread and a direct call in request can both use
// it. Width and height in the record are those of the file's picture, not of the thumbnail.
ThumbRecord readthumbnail(const QString& path, int scaledoffset)
{
    ThumbRecord r;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QSize size = reader.size();
    QImage thumb;
    int offsetx = -1, offsety = -1;
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        const ThumbGeometry g = thumbnailgeometry(size.width(), size.height());
        // Set before read(), so that a format able to scale while decoding need not produce the
        // full picture. The size check further down covers a reader that returns another size.
        if (g.scaled) reader.setScaledSize(g.size);
        QImage read = reader.read();
        if (read.isNull()) {
            r.failed = true;
            return r;
        }
        if (read.size() != g.size)
            read = read.scaled(g.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        thumb = std::move(read);
        offsetx = g.offsetx;
        offsety = g.offsety;
    } else {
        // A format whose size is known only once it is read.
        const QImage picture = reader.read();
        if (picture.isNull() || picture.width() == 0) {
            r.failed = true;
            return r;
        }
        size = picture.size();
        Thumbnail t = makethumbnail(picture);
        thumb = std::move(t.image);
        offsetx = t.offsetx;
        offsety = t.offsety;
    }
    r.width = size.width();
    r.height = size.height();
    // An offset of -1 marks a scaled picture, whose place comes from the style. A picture that
    // fits cannot give -1, as its offsets run from 0 to 45.
    r.offsetx = offsetx == -1 ? scaledoffset : offsetx;
    r.offsety = offsety == -1 ? scaledoffset : offsety;
    // Converted once here, to a format QPainter draws quickly, instead of at each paint. At four
    // bytes a pixel a full 90 x 90 thumbnail counts 32400 bytes against the memory bound.
    r.thumb = thumb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    r.size = findfilesize(path);
    return r;
}

ThumbStyle previewthumbstyle()
{
    return ThumbStyle{};
}

ThumbStyle workbenchthumbstyle()
{
    ThumbStyle s;
    s.failedtext = QStringLiteral("формат не поддерживается...");
    s.pendingtext = QStringLiteral("получение данных...");
    s.scaledoffset = 0;
    s.clearbox = false;
    s.background = true;
    return s;
}

// ---- The store ----

ThumbStore::ThumbStore(const ThumbStyle& style, QObject* parent) : QObject(parent), style_(style)
{
    // Started in the constructor's body, when all members are built, because the loop takes mutex_
    // at once.
    if (style_.background) reader_ = std::thread([this] { readerloop(); });
}

// The flag is set under the mutex, so the reader cannot miss it between its test and its wait. The
// join lasts until a read in progress ends; results still queued for this object are discarded
// with it.
ThumbStore::~ThumbStore()
{
    if (reader_.joinable()) {
        {
            QMutexLocker lock(&mutex_);
            quit_ = true;
            jobs_.clear();
        }
        wake_.wakeAll();
        reader_.join();
    }
}

void ThumbStore::readerloop()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&mutex_);
            while (jobs_.empty() && !quit_) wake_.wait(&mutex_);
            // Tested before the queue, so quitting does not wait for the jobs left in it.
            if (quit_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Read without the lock, so that request and cancelpending are not held up by a slow file.
        ThumbRecord read = readthumbnail(job.path, style_.scaledoffset);
        ++reads_;
        // The result is handed over to the store's own thread, so records_, pending_ and the order
        // of use are changed there and need no lock; the mutex guards the queue and the quit flag.
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, row = job.row, read = std::move(read)]() mutable {
                deliver(generation, row, std::move(read));
            },
            Qt::QueuedConnection);
    }
}

void ThumbStore::reset(int count)
{
    // A read already taken from the queue cannot be stopped. Its result carries the old number,
    // and deliver drops it instead of putting it on a row that may now stand for another file.
    ++generation_;
    ++epoch_;
    cancelpending();
    records_.assign(size_t(std::max(0, count)), ThumbRecord());
    pending_.assign(records_.size(), 0);
    lru_.clear();
    lrupos_.assign(records_.size(), {});
    inlru_.assign(records_.size(), 0);
    thumbbytes_ = 0;
}

// Keeps the records of the rows that remain, and the generation too, so reads under way for them
// still arrive. Rows cut off are dropped first, while their places in the order of use and their
// byte counts can still be taken back.
void ThumbStore::resize(int count)
{
    const size_t n = size_t(std::max(0, count));
    if (n < records_.size()) {
        for (size_t i = n; i < records_.size(); ++i) drop(int(i));
    }
    records_.resize(n);
    pending_.resize(n, 0);
    lrupos_.resize(n);
    inlru_.resize(n, 0);
}

const ThumbRecord& ThumbStore::record(int n) const
{
    static const ThumbRecord none;
    if (n < 0 || n >= count()) return none;
    return records_[size_t(n)];
}

void ThumbStore::setrecord(int n, ThumbRecord record)
{
    if (n < 0 || n >= count()) return;
    pending_[size_t(n)] = 0;
    store(n, std::move(record));
    emit recordready(n);
}

bool ThumbStore::pending(int n) const
{
    return n >= 0 && n < count() && pending_[size_t(n)];
}

// Clearing the marks lets a row be asked for again. A job the reader has already taken goes on,
// and its result is still accepted unless the generation has changed as well.
void ThumbStore::cancelpending()
{
    {
        QMutexLocker lock(&mutex_);
        jobs_.clear();
    }
    std::fill(pending_.begin(), pending_.end(), 0);
}

const ThumbRecord& ThumbStore::request(int n, const QString& path)
{
    static const ThumbRecord none;
    if (n < 0 || n >= count()) return none;
    ThumbRecord& r = records_[size_t(n)];
    const bool unread = r.width == -1;
    // An evicted row still has its dimensions, only its picture is gone, so it is read again when
    // painted.
    const bool evicted = !unread && r.thumb.isNull();
    bool wanted = unread || evicted;
    // In the background style a failed file is tried once per epoch, otherwise each repaint would
    // queue it anew. In the other style it is not tried again while the failed record stands.
    if (r.failed) wanted = style_.background && r.failedepoch != epoch_;
    if (!wanted || pending_[size_t(n)]) {
        if (!r.thumb.isNull()) keepthumb(n);
        return r;
    }
    if (!style_.background) {
        ThumbRecord read = readthumbnail(path, style_.scaledoffset);
        ++reads_;
        if (onguithread()) ++guireads_;
        store(n, std::move(read));
        return records_[size_t(n)];
    }
    pending_[size_t(n)] = 1;
    {
        QMutexLocker lock(&mutex_);
        jobs_.push_back(Job{generation_, n, path});
    }
    wake_.wakeOne();
    // The record as it is now: an evicted row goes on showing its size line while its picture is
    // read again.
    return r;
}

void ThumbStore::deliver(int generation, int row, ThumbRecord read)
{
    if (generation != generation_ || row < 0 || row >= count()) return;
    pending_[size_t(row)] = 0;
    store(row, std::move(read));
    emit recordready(row);
}

void ThumbStore::store(int n, ThumbRecord read)
{
    ThumbRecord& r = records_[size_t(n)];
    // Takes the old thumbnail out of the byte count and the order of use before the record is
    // overwritten; afterwards its size would be lost and thumbbytes_ would stay too high.
    drop(n);
    if (read.failed) {
        // A file that cannot be read now stays unread; it is tried again later.
        r = ThumbRecord();
        r.failed = true;
        r.failedepoch = epoch_;
        return;
    }
    r = std::move(read);
    r.failed = false;
    if (!r.thumb.isNull()) {
        thumbbytes_ += r.thumb.sizeInBytes();
        keepthumb(n);
        evict();
    }
}

// Moves the row to the end of lru_, where the most recently used stand. A position in lrupos_ is
// valid only while the row's inlru_ flag is set, hence the test before erasing.
void ThumbStore::keepthumb(int n)
{
    const size_t i = size_t(n);
    if (inlru_[i]) lru_.erase(lrupos_[i]);
    lrupos_[i] = lru_.insert(lru_.end(), n);
    inlru_[i] = 1;
}

// Only the picture goes; dimensions, file size and offsets stay for the texts. The row's flag, its
// place in lru_ and thumbbytes_ must change together, as evict relies on them.
void ThumbStore::drop(int n)
{
    const size_t i = size_t(n);
    if (inlru_[i]) {
        lru_.erase(lrupos_[i]);
        inlru_[i] = 0;
    }
    ThumbRecord& r = records_[i];
    if (!r.thumb.isNull()) {
        thumbbytes_ -= r.thumb.sizeInBytes();
        r.thumb = QImage();
    }
}

// Drops from the front, the longest unused. With a bound of 100000 and four thumbnails of 32400
// bytes, the total of 129600 falls to 97200 after one drop.
void ThumbStore::evict()
{
    // The most recent thumbnail always stays, so a row being drawn keeps its picture.
    while (thumbbytes_ > memorybound_ && lru_.size() > 1) drop(lru_.front());
}

void ThumbStore::setmemorybound(qint64 bytes)
{
    memorybound_ = bytes;
    evict();
}

// ---- The delegate ----

// Placeholder, thumbnail, file name in green 18 pt, extension in grey 12 pt, the size line.
class ThumbnailList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(ThumbnailList* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kRowHeight);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const int h = r.height();
        const int n = index.row();
        // Asked for before the texts: reading the picture changes its size line.
        const ThumbRecord& record = list_->thumbrecord(n);
        // rowtexts only reads the store, so the reference in record stays valid through the rest
        // of the paint.
        const ThumbRowTexts texts = list_->rowtexts(n);
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor brush = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        p->fillRect(r, brush);
        const QRect area(r.left() + 2, r.top() + 2, h - 2, h - 2);
        const int textx = r.left() + h + 6;
        QFont font = option.font;
        font.setPointSize(18);
        p->setFont(font);
        p->setPen(QColor(0x00, 0x80, 0x00));
        p->drawText(QRect(textx, r.top(), r.width() - textx, 30), Qt::AlignLeft | Qt::AlignTop,
                    texts.name);
        font.setPointSize(12);
        p->setFont(font);
        p->setPen(QColor(160, 160, 164));
        p->drawText(QRect(textx, r.top() + 48, r.width() - textx, 24), Qt::AlignLeft | Qt::AlignTop,
                    texts.ending);
        p->drawImage(area.topLeft(), list_->placeholder_);

        if (!record.thumb.isNull()) {
            // The placeholder is already drawn, so without this its edges show around a smaller
            // thumbnail.
            if (list_->style_.clearbox) p->fillRect(area, option.palette.color(QPalette::Base));
            // With the 2 of the area and the 3 here, a 90-pixel thumbnail at offset 0 starts 5
            // pixels in and leaves 5 below it in a row of 100.
            p->drawImage(QPoint(area.left() + record.offsetx + 3, area.top() + record.offsety + 3),
                         record.thumb);
        }
        const QRect band(r.left() + 101, r.top() + 30, r.width() - 101, h - 30 - 49);
        p->fillRect(band, brush);
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                           : option.palette.color(QPalette::Text));
        p->drawText(QRect(textx, r.top() + 30, r.width() - textx, 20), Qt::AlignLeft | Qt::AlignTop,
                    texts.sizeline);
        p->restore();
    }

private:
    ThumbnailList* list_;
};

// The entries, each read by a screen reader as its row shows it.
class ThumbnailList::Entries : public QStringListModel {
public:
    explicit Entries(ThumbnailList* list) : QStringListModel(list), list_(list) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::AccessibleTextRole || !index.isValid() || index.row() >= rowCount())
            return QStringListModel::data(index, role);
        const ThumbRowTexts texts = list_->rowtexts(index.row());
        // The order follows the rows from top to bottom: the name at 0, the size line at 30, the
        // extension at 48.
        return spokenrow({texts.name, texts.sizeline, texts.ending});
    }
    // A letter typed in the list goes to the row whose file name it begins, as the row shows
    // it: the entries are full paths, which all begin alike.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override
    {
        if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith)
            return QStringListModel::match(start, role, value, hits, flags);
        QModelIndexList found;
        const int rows = rowCount();
        if (!start.isValid() || rows == 0) return found;
        QString wanted = value.toString();
        // The same letter typed again goes on to the next row it begins (the view has moved the
        // start past the current row): it is looked for alone.
        if (wanted.size() > 1 && wanted.count(wanted.front()) == wanted.size()) wanted.truncate(1);
        const Qt::CaseSensitivity cs =
            flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // With wrapping, a start at row 3 of 5 tries 3, 4, 0, 1, 2; without it, only 3 and 4.
        const int last = flags & Qt::MatchWrap ? rows : rows - start.row();
        for (int k = 0; k < last && (hits < 0 || found.size() < hits); ++k) {
            const int row = (start.row() + k) % rows;
            if (list_->rowtexts(row).name.startsWith(wanted, cs)) found << index(row);
        }
        return found;
    }

private:
    ThumbnailList* list_;
};

// ---- The list ----

ThumbnailList::ThumbnailList(QWidget* parent) : QListView(parent), model_(new Entries(this))
{
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeholder_ = builtinplaceholder();
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(kScrollWaitMs);
    connect(&Timer1, &QTimer::timeout, this, &ThumbnailList::Timer1Timer);
    // Creates store_, which the handlers connected below use, so it must come before them.
    setup(previewthumbstyle(), placeholder_);

    // Appending keeps the records; anything else that changes the rows drops them.
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) {
                // With 5 records, rows inserted at 5 leave the others in place, while rows
                // inserted at 2 shift those behind them, and their records would belong to the
                // wrong files.
                if (first >= store_->count())
                    store_->resize(model_->rowCount());
                else
                    store_->reset(model_->rowCount());
            });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this] { store_->reset(model_->rowCount()); });
    connect(model_, &QAbstractItemModel::rowsMoved, this,
            [this] { store_->reset(model_->rowCount()); });
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this] { store_->reset(model_->rowCount()); });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this] { store_->reset(model_->rowCount()); });
}

ThumbnailList::~ThumbnailList() = default;

void ThumbnailList::setup(const ThumbStyle& style, const QImage& placeholder)
{
    style_ = style;
    placeholder_ = placeholder;
    // Deleting the old store waits for its reader thread. The model's handlers look up store_ when
    // they run, so they need no new connection, unlike recordready.
    delete store_;
    store_ = new ThumbStore(style_, this);
    store_->reset(model_->rowCount());
    connect(store_, &ThumbStore::recordready, this, &ThumbnailList::recordready);
}

QStringList ThumbnailList::entrylist() const
{
    return model_->stringList();
}

void ThumbnailList::setentries(const QStringList& list)
{
    model_->setStringList(list);
}

void ThumbnailList::appendentries(const QStringList& list)
{
    if (list.isEmpty()) return;
    const int row = model_->rowCount();
    // This emits rowsInserted while the rows are still empty, which makes the store grow before
    // the texts are set.
    model_->insertRows(row, int(list.size()));
    // The new rows get their texts quietly: they were announced as appended, and a change of
    // data would drop every record.
    const QSignalBlocker quiet(model_);
    for (int i = 0; i < list.size(); ++i) model_->setData(model_->index(row + i), list[i]);
}

QString ThumbnailList::path(int n) const
{
    const QString entry = model_->index(n).data().toString();
    return resolvepath ? resolvepath(entry) : entry;
}

void ThumbnailList::resetrecords()
{
    store_->reset(model_->rowCount());
    viewport()->update();
}

QList<int> ThumbnailList::selectedrows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row();
    // The selection model gives rows in the order of its ranges, not from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ThumbnailList::paintEvent(QPaintEvent* event)
{
    // Runs before the rows are drawn, so a paint after a scroll already finds waiting_ set and
    // starts no reads.
    toplinechanged();
    QListView::paintEvent(event);
}

void ThumbnailList::hideEvent(QHideEvent* event)
{
    // A hidden list waits for nothing; shown again, its first paint starts the wait afresh.
    if (Timer1.isActive()) {
        Timer1.stop();
        // A value indexAt cannot give, as rows start at 0 and an empty place gives -1, so the next
        // toplinechanged sees a move.
        lasttop_ = -100000;
    }
    QListView::hideEvent(event);
}

void ThumbnailList::toplinechanged()
{
    const int top = indexAt(QPoint(0, 0)).row();
    if (top == lasttop_) return;
    waiting_ = true;
    ticks_ = 0;
    // Starting a running timer begins its interval again, so steady scrolling keeps putting the
    // reads off.
    Timer1.start();
    lasttop_ = top;
    // Reads asked for before the move are no longer wanted.
    store_->cancelpending();
}

// The first tick only counts and the second ends the wait, so reading starts about 2 * 187 = 374
// ms after the last move. The repaint then asks for the rows in view.
void ThumbnailList::Timer1Timer()
{
    if (ticks_ > 0) {
        waiting_ = false;
        Timer1.stop();
        store_->newepoch();
        viewport()->update();
        return;
    }
    ++ticks_;
}

const ThumbRecord& ThumbnailList::thumbrecord(int n)
{
    if (waiting_) return store_->record(n);
    return store_->request(n, path(n));
}

QString ThumbnailList::thumbtext(int n) const
{
    const ThumbRecord& record = store_->record(n);
    // Tested first, because a failed record also counts as unread and would otherwise show the
    // waiting text.
    if (record.failed) return style_.failedtext;
    if (record.width == -1 || record.size == -1) {
        if (waiting_ || style_.pendingtext.isEmpty()) return QStringLiteral("ожидание...");
        return style_.pendingtext;
    }
    // A picture of 1920 x 1080 in 150000 bytes gives "1920x1080 (146kb)"; a file under half a
    // kilobyte shows 0.
    return QString::number(record.width) + u'x' + QString::number(record.height) +
           QStringLiteral(" (") +
           QString::number(std::nearbyint(double(record.size) / 1024.0), 'f', 0) +
           QStringLiteral("kb)");
}

ThumbRowTexts ThumbnailList::rowtexts(int n) const
{
    ThumbRowTexts texts;
    texts.name = filenamepart(model_->index(n).data().toString());
    const int dot = int(texts.name.lastIndexOf(u'.'));
    // The name keeps its extension: "a.tar.gz" is shown whole, with "gz" as the ending. Without a
    // dot the ending stays empty.
    if (dot >= 0) texts.ending = texts.name.mid(dot + 1);
    texts.sizeline = thumbtext(n);
    return texts;
}

void ThumbnailList::recordready(int n)
{
    viewport()->update(visualRect(model_->index(n)));
}

} // namespace hv::widgets

#include "moc_thumbnail_list.cpp"
