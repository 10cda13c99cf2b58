#pragma once

// A row of pages, one shown at a time, that the student moves through by dragging with the
// mouse or a finger, or by scrolling sideways on a trackpad or with a tilting wheel. A drag or
// a scroll that goes far enough (or a quick flick) changes the page; a shorter one slides back.
// Page changes slide over 320 ms on an ease-out cubic curve, and jump at once while motion is
// reduced (animationsDisabled).

#include "app/ui/art/animation_clock.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace brivane {

class SwipePager : public QWidget {
    Q_OBJECT
public:
    explicit SwipePager(QWidget* parent = nullptr);

    // The pager owns its pages.
    void addPage(QWidget* page);
    int count() const { return static_cast<int>(pages_.size()); }
    QWidget* page(int index) const { return pages_.value(index); }
    int currentIndex() const { return index_; }
    // Slides to the page (jumps without `animate` or while motion is reduced) and reports it.
    void setCurrentIndex(int index, bool animate = true);

    bool isAnimating() const;
    // How far the row has moved, in pages: 0 shows the first page, 1 the second.
    double position() const;

    // The time a drag's speed and the pause before letting go are measured in (the system's
    // monotonic clock unless set).
    void setClock(AnimationClock clock) { clock_ = std::move(clock); }

    static constexpr int kSlideMs = 320;

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const QPointF& globalAt);
    void finishDrag();
    void endPress();
    void place();
    void moveTo(double offset);
    void slideTo(int index, bool animate);
    // After a drag or a scroll: the page it points at, given how far and how fast it went.
    int pageAfterGesture(double velocity) const;
    double maxOffset() const;

    QList<QWidget*> pages_;
    int index_ = 0;
    double offset_ = 0; // pixels; index x width when at rest
    QVariantAnimation* slide_;

    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    double pressOffset_ = 0;
    AnimationClock clock_ = systemAnimationClock();
    QPointF lastAt_;
    qint64 lastMs_ = 0;
    double velocity_ = 0; // pixels per millisecond, positive towards later pages

    QTimer* scrollSettle_;
    double wheelSteps_ = 0; // eighths of a degree from a wheel without pixel deltas
};

} // namespace brivane
