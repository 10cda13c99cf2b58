#pragma once

// A row of joined segments inside one stadium outline: single selection (exactly one segment
// on) or multiple selection (any number, optionally none). Selected segments are filled with
// the primary colour. Arrow keys move between segments; in single selection they select,
// in multiple selection Space toggles the focused segment.

#include <QList>
#include <QString>
#include <QWidget>

namespace brivane {

class SegmentedButtons : public QWidget {
    Q_OBJECT
public:
    enum class Mode { single, multiple };

    struct Segment {
        QString label;
        QString iconGlyph; // glyph of the style's icon font, or empty
    };

    explicit SegmentedButtons(Mode mode, QWidget* parent = nullptr);

    void setSegments(const QList<Segment>& segments);
    int count() const { return static_cast<int>(segments_.size()); }
    // Multiple selection: whether the last selected segment may be switched off (on by default).
    void setEmptySelectionAllowed(bool allowed) { emptyAllowed_ = allowed; }

    int currentIndex() const;
    QList<int> selectedIndexes() const;
    // Sets the selection without emitting signals. Single selection keeps only the first index.
    void setSelectedIndexes(const QList<int>& indexes);
    void setCurrentIndex(int index) { setSelectedIndexes({index}); }

    // The segment under a point in this widget's coordinates, -1 outside all.
    int segmentAt(const QPoint& point) const;
    // The labels' size in logical pixels (14 unless told); a change lays the row out again.
    void setLabelPixels(double pixels);
    double labelPixels() const { return labelPixels_; }
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Emitted when the user changes the selection.
    void selectionChanged(const QList<int>& indexes);
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate(int index);
    int segmentWidth() const;

    Mode mode_;
    bool emptyAllowed_ = true;
    QList<Segment> segments_;
    QList<bool> selected_;
    int focusIndex_ = 0;
    int pressed_ = -1;
    double labelPixels_ = 14;
};

} // namespace brivane
