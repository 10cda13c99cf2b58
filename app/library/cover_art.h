#pragma once

// A cover drawn from a preset: the preset's gradient and pattern (or, for mountains, the
// landscape), or a given background layer in their place; the spine in the preset's end colour;
// and the title on a white label near the top when there is one. The whole is clipped to a
// rounded rectangle of radius 6 and the widget casts the card shadows.

#include "app/library/cover_presets.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace brivane {

namespace components {
class SoftShadowEffect;
}

inline constexpr double kCoverRadius = 6;

// What lies under the spine in place of the preset's own art: a photo scaled to cover the box
// (centred, overflow cropped) or, while it is not there, a flat colour.
struct CoverLayer {
    QImage image; // used when not null
    QColor color;

    static CoverLayer photo(QImage image) { return CoverLayer{std::move(image), {}}; }
    static CoverLayer flat(QColor color) { return CoverLayer{{}, color}; }
};

// Where the title label stands and how big it is on a cover of `size`, for a label whose text
// takes `textHeight`: 72% of the width, at (0.1, -0.45) of the free space (-1 left/top edge,
// 1 right/bottom edge).
QRectF coverTitleRect(QSizeF size, double textHeight);

// Paints the whole cover into (0, 0)-(size). No label when the title is empty.
void paintCoverArt(QPainter& painter, QSizeF size, const CoverPreset& preset,
                   const std::optional<CoverLayer>& background, const QString& title);

class CoverArt : public QWidget {
    Q_OBJECT
public:
    explicit CoverArt(const CoverPreset& preset, QWidget* parent = nullptr);

    void setPreset(const CoverPreset& preset);
    void setBackground(std::optional<CoverLayer> background);
    void setTitle(QString title);

    const CoverPreset& preset() const { return *preset_; }
    const std::optional<CoverLayer>& background() const { return background_; }
    const QString& title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShadows();

    const CoverPreset* preset_;
    std::optional<CoverLayer> background_;
    QString title_;
    components::SoftShadowEffect* shadow_ = nullptr;
};

} // namespace brivane
