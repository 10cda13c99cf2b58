#pragma once

// A small circular progress indicator without a value: an arc that turns while it is shown,
// in the theme's primary colour.

#include <QWidget>

class QVariantAnimation;

namespace brivane {

class SpinningIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SpinningIndicator(int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* turn_;
    double angle_ = 0;
};

} // namespace brivane
