#pragma once

// The controls an editor pane places around its canvas:
// - PageNavigationBar: a floating pill with previous page, "Page {page} of {total}", next page,
//   a separator, add page (a text button when wide, an icon button otherwise) and a more menu
//   whose entries the owner adds each time it opens;
// - CompactPageNavigation: previous page, the position text and next page only;
// - PaneHeader: a notebook's title over its pane in the split view, with a close button;
// - FloatingBar: a centred pill holding any controls in one row.
// Page changes are reported through goToPage with the new 0-based index; the owner decides.

#include "app/editor/pane/page_stepper.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;

namespace brivane {

class FitLineText;
class ThemedButton;

namespace pane {
class GlyphButton;
class MenuOnPress;
class PillSurface;
} // namespace pane

class PageNavigationBar : public PageStepper {
    Q_OBJECT
public:
    explicit PageNavigationBar(QWidget* parent = nullptr);

    void setWide(bool wide);

    std::function<void()> addPage;
    std::function<void(QMenu&)> fillMoreMenu; // called each time the menu opens

    pane::GlyphButton* previousButton() const { return previous_; }
    pane::GlyphButton* nextButton() const { return next_; }
    FitLineText* positionText() const { return position_; }
    ThemedButton* addTextButton() const { return addText_; }
    pane::GlyphButton* addIconButton() const { return addIcon_; }
    pane::GlyphButton* moreButton() const { return more_; }
    QMenu* shownMenu() const; // the more menu while it is open

private:
    void retranslate() override;

    bool wide_ = false;
    pane::PillSurface* pill_;
    pane::GlyphButton* previous_;
    FitLineText* position_;
    pane::GlyphButton* next_;
    ThemedButton* addText_;
    pane::GlyphButton* addIcon_;
    pane::GlyphButton* more_;
    pane::MenuOnPress* menu_;
};

class CompactPageNavigation : public PageStepper {
    Q_OBJECT
public:
    explicit CompactPageNavigation(QWidget* parent = nullptr);

    pane::GlyphButton* previousButton() const { return previous_; }
    pane::GlyphButton* nextButton() const { return next_; }
    FitLineText* positionText() const { return position_; }

private:
    void retranslate() override;

    pane::GlyphButton* previous_;
    FitLineText* position_;
    pane::GlyphButton* next_;
};

class PaneHeader : public QWidget {
    Q_OBJECT
public:
    explicit PaneHeader(QWidget* parent = nullptr);

    void setTitle(QString title);
    // The active pane shows its book icon in the primary colour.
    void setActive(bool active);
    bool isActive() const { return active_; }
    std::function<void()> close;

    pane::GlyphButton* bookIcon() const { return book_; }
    FitLineText* titleText() const { return title_; }
    pane::GlyphButton* closeButton() const { return close_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    bool active_ = false;
    pane::GlyphButton* book_;
    FitLineText* title_;
    pane::GlyphButton* close_;
};

class FloatingBar : public QWidget {
    Q_OBJECT
public:
    explicit FloatingBar(QList<QWidget*> controls = {}, QWidget* parent = nullptr);

    // Appends a control to the row; the bar takes ownership.
    void addControl(QWidget* control);

private:
    pane::PillSurface* pill_;
    QHBoxLayout* row_;
};

} // namespace brivane
