#pragma once

// The column beside a wide editor pane's canvas, top to bottom: previous page, the position as
// "{page}/{pageCount}" (scaled down to fit 48 pixels, "Page {page} of {total}" as tooltip), next
// page, a separator, new page, delete page (only with at least two pages) and the page options
// menu, whose entries the owner adds each time it opens. The strip decides nothing itself: it
// reports through the callbacks.

#include "app/editor/pane/page_stepper.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace brivane {

namespace pane {
class GlyphButton;
class MenuOnPress;
class ScaledDownLabel;
} // namespace pane

class EditorSideStrip : public PageStepper {
    Q_OBJECT
public:
    explicit EditorSideStrip(QWidget* parent = nullptr);

    std::function<void()> newPage;
    std::function<void()> deletePage;
    std::function<void(QMenu&)> fillPageMenu; // called each time the menu opens

    pane::GlyphButton* previousButton() const { return previous_; }
    pane::GlyphButton* nextButton() const { return next_; }
    pane::ScaledDownLabel* positionText() const { return position_; }
    pane::GlyphButton* newPageButton() const { return newPage_; }
    pane::GlyphButton* deletePageButton() const { return delete_; }
    pane::GlyphButton* pageMenuButton() const { return menuButton_; }
    QMenu* shownMenu() const; // the page menu while it is open

    static constexpr int kLabelWidth = 48;

private:
    void retranslate() override;

    pane::GlyphButton* previous_;
    pane::ScaledDownLabel* position_;
    pane::GlyphButton* next_;
    pane::GlyphButton* newPage_;
    pane::GlyphButton* delete_;
    pane::GlyphButton* menuButton_;
    pane::MenuOnPress* menu_;
};

} // namespace brivane
