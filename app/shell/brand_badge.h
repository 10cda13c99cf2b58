#pragma once

// The app's badge at a given edge: a rounded tile in the theme's soft primary colour with the
// initial in the title face. It stands still; the animated badge comes with the animated marks.

#include <QWidget>

namespace brivane {

class BrandBadge : public QWidget {
    Q_OBJECT
public:
    explicit BrandBadge(int edge, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {edge_, edge_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int edge_;
};

} // namespace brivane
