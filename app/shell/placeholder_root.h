#pragma once

// What the window shows while no app scope is mounted: the background colour with a centred
// circular progress indicator, which turns only while it is on screen.

#include <QWidget>

namespace brivane {

class FrameTicker;

class PlaceholderRoot : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderRoot(QWidget* parent = nullptr);

    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameTicker* frames_;
    int angle_ = 0;
};

} // namespace brivane
