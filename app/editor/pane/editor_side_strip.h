#pragma once

// The column beside a wide editor pane's canvas, top to bottom: previous page, the position as
// "{page}/{pageCount}" (scaled down to fit 48 pixels, "Page {page} of {total}" as tooltip), next
// page, a separator, new page, delete page (only with at least two pages) and the page options
// menu, whose entries the owner adds each time it opens. The strip decides nothing itself: it
// reports through the callbacks.

#include <QWidget>

#include <functional>

class QMenu;

namespace brivane {

namespace pane {
class GlyphButton;
class MenuOnPress;
class ScaledDownLabel;
} // namespace pane

class EditorSideStrip : public QWidget {
    Q_OBJECT
public:
    explicit EditorSideStrip(QWidget* parent = nullptr);

    // The 0-based index of the page shown and the notebook's page count.
    void setPage(int index, int count);

    std::function<void(int)> goToPage;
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

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    int index_ = 0;
    int count_ = 1;
    pane::GlyphButton* previous_;
    pane::ScaledDownLabel* position_;
    pane::GlyphButton* next_;
    pane::GlyphButton* newPage_;
    pane::GlyphButton* delete_;
    pane::GlyphButton* menuButton_;
    pane::MenuOnPress* menu_;
};

} // namespace brivane
