#pragma once

// The painter shape shared by every drawing of the shell: an immutable object holding the
// drawing's inputs, a paint operation into a size, and a repaint test against the painter it
// replaces. Painters are plain classes, so tests and benchmarks paint them into a QImage; a
// PainterView puts one on screen and repaints only when the test says so.
//
// Painter<Self> supplies the rule that a painter replacing one of another kind always paints;
// Self only writes shouldRepaint(const Self& old).

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <vector>

namespace brivane {

class ArtPainter {
public:
    virtual ~ArtPainter() = default;
    // Draws into (0, 0)-(size); leaves the painter's state as it found it.
    virtual void paint(QPainter& painter, QSizeF size) const = 0;
    // True when this painter, replacing `old`, must paint again.
    virtual bool shouldRepaintAny(const ArtPainter& old) const = 0;
};

template <class Self>
class Painter : public ArtPainter {
public:
    bool shouldRepaintAny(const ArtPainter& old) const final
    {
        const auto* same = dynamic_cast<const Self*>(&old);
        return !same || static_cast<const Self*>(this)->shouldRepaint(*same);
    }
};

// Comparison kinds of the repaint tests. Colours compare by components and colour model;
// numbers numerically, so a NaN always counts as changed.
inline bool differs(const QColor& a, const QColor& b)
{
    return !(a == b);
}
inline bool differs(double a, double b)
{
    return !(a == b);
}
// Element by element, each by value.
inline bool differs(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (differs(a[i], b[i]))
            return true;
    return false;
}

// Shows one painter over its whole area. setPainter repaints only when the new painter's test
// against the current one says so (or when there was none).
class PainterView : public QWidget {
public:
    explicit PainterView(QWidget* parent = nullptr);

    void setPainter(std::shared_ptr<const ArtPainter> painter);
    const ArtPainter* painter() const { return m_painter.get(); }
    // A fixed size hint, or an empty one to take what the layout gives.
    void setFixedHint(QSize size)
    {
        m_hint = size;
        updateGeometry();
    }
    QSize sizeHint() const override { return m_hint.isValid() ? m_hint : QWidget::sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const ArtPainter> m_painter;
    QSize m_hint;
};

// Paints the painter into a new transparent image of that size (premultiplied ARGB), for
// tests and benchmarks.
QImage renderPainter(const ArtPainter& painter, QSize size);

} // namespace brivane
