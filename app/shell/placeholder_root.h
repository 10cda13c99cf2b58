#pragma once

// What the window shows while no app scope is mounted: the background colour with a centred
// circular progress indicator.

#include <QWidget>

class QTimer;

namespace brivane {

class PlaceholderRoot : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderRoot(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int angle_ = 0;
};

} // namespace brivane
