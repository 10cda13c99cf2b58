#pragma once

// A layout that places its items in rows from left to right and starts a new row when the
// width runs out (wrapping rows of chips or swatches). Rows start at the left, or sit in the
// middle of the width when centred. An item wider than the width is given the width.

#include <QLayout>
#include <QList>

namespace brivane {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void setCentred(bool centred);

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontal_;
    int vertical_;
    bool centred_ = false;
};

} // namespace brivane
