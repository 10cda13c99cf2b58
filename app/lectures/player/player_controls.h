#pragma once

// The round controls of the lecture players: the speed chip, the 10-second skips and the
// outlined round button a player panel ends with.

#include <QToolButton>

namespace brivane {

// A 44 x 44 circle showing the speed label; the owner sets the label and its accessible name.
class PlaybackSpeedChip : public QToolButton {
    Q_OBJECT
public:
    explicit PlaybackSpeedChip(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The circular arrow with the figure "10" over it: back turns counter-clockwise.
class SkipTenButton : public QToolButton {
    Q_OBJECT
public:
    enum class Direction { back, forward };
    explicit SkipTenButton(Direction direction, QWidget* parent = nullptr);
    Direction direction() const { return direction_; }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction direction_ = Direction::back;
};

// A 44 x 44 outlined circle with the open-arrow icon; the owner sets the tooltip.
class PanelRoundButton : public QToolButton {
    Q_OBJECT
public:
    explicit PanelRoundButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brivane
