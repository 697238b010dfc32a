#pragma once
// A row of controls that wraps onto further lines when the width runs short, so that a window
// can get narrower than the row without squeezing a control or drawing one over another.
//
// Each line is laid out like a horizontal box: items take their preferred width, and what is
// left goes to the items that expand horizontally (spacers, line edits), each up to its maximum.
// A nested layout is one unit that wraps whole, so controls that belong together stay together.
// A spacer stays with what follows it: at a line break it opens the next line, so a group it
// pushes to the right edge stays at the right edge on its own line. Hidden controls take no room.
// The height follows the width (height for width), so a parent box layout gives the row the
// lines it needs.

#include <QLayout>
#include <QList>
#include <QStyle>

namespace hv::widgets {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Space between the items of a line and between lines; -1 (the default) takes the parent
    // layout's spacing, or the style's when there is none.
    void sethorizontalspacing(int space) { hspace_ = space; }
    void setverticalspacing(int space) { vspace_ = space; }
    int horizontalspacing() const;
    int verticalspacing() const;

    // A nested layout as one unit of the row.
    void addLayout(QLayout* layout);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // Number of lines at the given outer width.
    int linecount(int width) const;

private:
    struct Placed {
        QLayoutItem* item;
        QRect rect;
    };
    // Lays the items out in rect (contents margins included); returns the height used and, when
    // placed is given, where each shown item goes.
    int dolayout(const QRect& rect, QList<Placed>* placed, int* lines = nullptr) const;
    int smartspacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> items_;
    int hspace_ = -1;
    int vspace_ = -1;
};

} // namespace hv::widgets
