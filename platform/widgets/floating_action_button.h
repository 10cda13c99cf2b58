#pragma once

// The floating action button: a raised stadium with an icon glyph, extended with a label when
// one is given. The widget keeps a margin around the button for its shadow; only the button
// itself takes clicks.

#include <QAbstractButton>

namespace brivane {

class FloatingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FloatingActionButton(const QString& iconGlyph, const QString& label = QString(),
                                  QWidget* parent = nullptr);

    void setIconGlyph(const QString& glyph);
    bool isExtended() const { return !text().isEmpty(); }
    // The button's own rectangle inside the widget (the rest is shadow room).
    QRect buttonRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kShadowMargin = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString glyph_;
};

} // namespace brivane
