#pragma once

// What the flashcard session and the quiz have in common: the material's header above a body
// that shows one view at a time, centred and at most 720 wide, with the keyboard held while the
// practice is shown, and the wrapped labels and the thin progress bar they are drawn with.

#include "app/ui/translated_screen.h"

#include <QColor>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace brivane {

struct AppPalette;
struct TextStyle;

class PracticeView : public TranslatedScreen {
public:
    using TranslatedScreen::TranslatedScreen;

protected:
    // The column a view is filled in, and the view as the parent of what goes in it.
    struct Page {
        QWidget* view = nullptr;
        QVBoxLayout* column = nullptr;
    };

    // The header (when there is one) and the body under it; once, from the constructor.
    void setUpPage(QWidget* header);
    // Takes the view shown away and puts an empty one in its place. The old view goes on a later
    // turn (its button may be the one whose click is running); the keyboard stays with the
    // practice when one of the old view's widgets had it.
    Page replaceView();
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* body_ = nullptr;
    QPointer<QWidget> view_;
};

// A plain-text label that wraps, in `style` and `color`.
QLabel* practiceLabel(const QString& text, const TextStyle& style, std::optional<QColor> color, QWidget* parent);

// The 6-pixel bar of how far the run has come, `fraction` from 0 to 1.
QProgressBar* practiceProgressBar(double fraction, QColor accent, const AppPalette& palette, QWidget* parent);

} // namespace brivane
