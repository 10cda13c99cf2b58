/*
 * Builds the page around a practice and swaps the view shown in its body. setUpPage must run
 * first, since it creates the body layout that replaceView fills. Each replaceView call retires
 * the old view and hands back an empty column for the caller to fill. The two free functions make
 * the label and progress bar that go into such a column.
 */
#include "app/study/practice_view.h"

#include "app/study/study_output_views.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivane {

void PracticeView::setUpPage(QWidget* header)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    if (header) {
        auto* margins = new QVBoxLayout;
        margins->setContentsMargins(16, 8, 16, 0);
        margins->addWidget(header);
        outer->addLayout(margins);
    }
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 0, 16, 16);
    outer->addLayout(body_);
    // Takes the spare height below the body, so a short view stays at the top.
    outer->addStretch();
}

PracticeView::Page PracticeView::replaceView()
{
    // Asked before the old view is hidden, because hiding a focused widget takes the focus off it.
    const bool keyboard = keyboardWithin(this);
    if (view_) {
        view_->hide();
        // Out of the layout now, as deleteLater leaves the widget alive until a later turn of the
        // event loop.
        body_->removeWidget(view_);
        view_->deleteLater();
    }
    keepKeyboard(this, keyboard);
    auto* view = new QWidget(this);
    view->setMaximumWidth(720);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Centred, up to 720 wide: the stretches on either side take what is left.
    auto* centred = new QWidget(this);
    auto* across = new QHBoxLayout(centred);
    across->setContentsMargins(0, 0, 0, 0);
    across->addStretch(1);
    view->setParent(centred);
    // The factor 1000 against 1 and 1 gives the view nearly the whole width until it reaches its
    // maximum. In a body 1000 wide it stops at 720 and each side gets 140.
    across->addWidget(view, 1000);
    across->addStretch(1);
    body_->addWidget(centred);
    view_ = centred;
    return {view, column};
}

void PracticeView::showEvent(QShowEvent* event)
{
    TranslatedScreen::showEvent(event);
    takeKeyboard(this);
}

QLabel* practiceLabel(const QString& text, const TextStyle& style, std::optional<QColor> color, QWidget* parent)
{
    QLabel* label = plainWrappedLabel(text, parent);
    styleLabel(label, style, color);
    return label;
}

QProgressBar* practiceProgressBar(double fraction, QColor accent, const AppPalette& palette, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 1000);
    // Thousandths keep the bar finer than whole percentages: 0.3337 becomes 334. Fractions outside
    // 0 to 1 are clamped to an empty or a full bar.
    bar->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                      " QProgressBar::chunk { border-radius: 3px; background: %2; }")
                           .arg(palette.track.name(), accent.name()));
    return bar;
}

} // namespace brivane
