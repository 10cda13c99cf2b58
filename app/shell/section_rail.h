#pragma once

// The side rail of the navigation frame: compact (RailDestinationTile, with labels or icons
// alone, in a column that scrolls when the window is low) or expanded (ExpandedRailItem rows),
// between an optional header and footer that the frame provides.

#include "app/shell/navigation_tiles.h"

class QScrollArea;
class QVBoxLayout;

namespace brivane {

class SectionRail : public SectionNavigation {
    Q_OBJECT
public:
    enum class Mode { compact, expanded };

    explicit SectionRail(QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // Compact mode: labels under the icons (on by default) or icons alone.
    void setLabelsVisible(bool visible);
    bool labelsVisible() const { return labels_; }
    // Widgets above and below the destinations; owned by the rail.
    void setHeader(QWidget* header);
    void setFooter(QWidget* footer);

    QSize sizeHint() const override;

    static constexpr int kCompactWidth = 88;

protected:
    NavigationTileButton* makeButton(const NavigationItem& item) override;
    QBoxLayout* destinationLayout() const override;

private:
    Mode mode_ = Mode::compact;
    bool labels_ = true;
    QVBoxLayout* outer_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
};

} // namespace brivane
