#pragma once

// A sheet of paper: a white box of a given aspect ratio centred in the space the widget is
// given, with rounded corners (radius 8) and the card shadows, holding an optional child laid
// over the whole box. Children that paint up to the edge clip themselves to the same corners
// (PagePreview::setCornerRadius), since widgets cannot clip their children with anti-aliasing.

#include <QPointer>
#include <QWidget>

namespace brivane {

inline constexpr double kPageSheetRadius = 8;
// An A4 page, portrait (595 / 842).
inline constexpr double kA4AspectRatio = 0.7066508313539193;

// The largest rectangle of `aspectRatio` (width / height) that fits `space`, centred in it.
QRectF centredAspectRect(QRectF space, double aspectRatio);

class PageSheet : public QWidget {
    Q_OBJECT
public:
    explicit PageSheet(QWidget* parent = nullptr);

    // Width / height; values that are not positive and finite read as A4.
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return aspectRatio_; }
    // Takes ownership; none leaves the sheet empty white. A previous child is deleted.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // The white box, in the sheet's coordinates.
    QWidget* box() const { return box_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    double aspectRatio_ = kA4AspectRatio;
    QWidget* box_;
    QPointer<QWidget> child_;
};

} // namespace brivane
