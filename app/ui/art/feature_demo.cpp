/*
 * Connects the welcome scenes to their names, still frames, labels and drawing routines, and runs
 * them in a widget. A controller supplies the progress; for each paint event the view takes a
 * snapshot painter with the current progress, labels and theme colours, and that painter picks the
 * scene routine. Changes to the scene, reduced motion, visibility, palette or style all go through
 * refresh(), which chooses between looping and a still frame. Labels are held in a shared
 * immutable list, so painters can keep it without copying.
 */
#include "app/ui/art/feature_demo.h"

#include "app/l10n/app_localizations.h"
#include "app/ui/art/frame_ticker.h"
#include "app/ui/art/internal/demo_scenes.h"
#include "app/ui/theme/app_theme.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace brivane {

using namespace art;

QString onboardingSceneName(OnboardingScene scene)
{
    switch (scene) {
    case OnboardingScene::write:
        return QStringLiteral("write");
    case OnboardingScene::scribble:
        return QStringLiteral("scribble");
    case OnboardingScene::ruler:
        return QStringLiteral("ruler");
    case OnboardingScene::highlight:
        return QStringLiteral("highlight");
    case OnboardingScene::keyboard:
        return QStringLiteral("keyboard");
    case OnboardingScene::move:
        return QStringLiteral("move");
    case OnboardingScene::split:
        return QStringLiteral("split");
    case OnboardingScene::shared:
        return QStringLiteral("shared");
    case OnboardingScene::record:
        return QStringLiteral("record");
    case OnboardingScene::planner:
        return QStringLiteral("planner");
    case OnboardingScene::study:
        return QStringLiteral("study");
    }
    // Reached only for a value outside the enumerators; the result is then a null string.
    return {};
}

double featureDemoStillFrame(OnboardingScene scene)
{
    switch (scene) {
    case OnboardingScene::write:
        return 1.0;
    case OnboardingScene::scribble:
        return 0.61;
    case OnboardingScene::ruler:
    case OnboardingScene::highlight:
    case OnboardingScene::keyboard:
        return 0.9;
    case OnboardingScene::move:
        return 0.5;
    case OnboardingScene::split:
        return 0.3;
    case OnboardingScene::shared:
        return 0.95;
    case OnboardingScene::record:
        return 0.9;
    case OnboardingScene::planner:
    case OnboardingScene::study:
        return 1.0;
    }
    return 1.0;
}

QStringList featureDemoLabels(OnboardingScene scene, const AppLocalizations& texts)
{
    switch (scene) {
    case OnboardingScene::scribble:
        return {texts.welcomeScribbleOverWriting(), texts.welcomeScribbleOnEmpty()};
    case OnboardingScene::shared:
        return {texts.welcomeSharedYou(), QStringLiteral("Sam")};
    default:
        return {};
    }
}

// A null label list is replaced by an empty one, so paint() can dereference it freely. Each
// replacement is a new object, so two painters built from null count as different in
// shouldRepaint().
FeatureDemoPainter::FeatureDemoPainter(OnboardingScene scene, double progress,
                                       std::shared_ptr<const QStringList> labels, FeatureDemoColors colors)
    : m_scene(scene)
    , m_progress(progress)
    , m_labels(labels ? std::move(labels) : std::make_shared<const QStringList>())
    , m_colors(std::move(colors))
{
}

void FeatureDemoPainter::paint(QPainter& p, QSizeF size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The axes scale separately, so a size that is not 300:220 stretches the scene; the view
    // avoids this by passing the size of demoRect().
    p.scale(size.width() / kFeatureDemoWidth, size.height() / kFeatureDemoHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    // The canvas keeps references to the painter and the colours, so it must not outlive this
    // call.
    const DemoCanvas canvas(p, m_colors);
    const double t = std::clamp(m_progress, 0.0, 1.0);
    switch (m_scene) {
    case OnboardingScene::write:
        paintWriteDemo(canvas, t);
        break;
    case OnboardingScene::scribble:
        paintScribbleDemo(canvas, t, *m_labels);
        break;
    case OnboardingScene::ruler:
        paintRulerDemo(canvas, t);
        break;
    case OnboardingScene::highlight:
        paintHighlightDemo(canvas, t);
        break;
    case OnboardingScene::keyboard:
        paintKeyboardDemo(canvas, t);
        break;
    case OnboardingScene::move:
        paintMoveDemo(canvas, t);
        break;
    case OnboardingScene::split:
        paintSplitDemo(canvas, t);
        break;
    case OnboardingScene::shared:
        paintSharedDemo(canvas, t, *m_labels);
        break;
    case OnboardingScene::record:
        paintRecordDemo(canvas, t);
        break;
    case OnboardingScene::planner:
        paintPlannerDemo(canvas, t);
        break;
    case OnboardingScene::study:
        paintStudyDemo(canvas, t);
        break;
    }
    // Matches the save above only if the scene routine has balanced its own saves, including the
    // one paintViewport() leaves open.
    p.restore();
}

FeatureDemoView::FeatureDemoView(OnboardingScene scene, QStringList labels, AnimationClock clock, QWidget* parent)
    : QWidget(parent)
    , m_scene(scene)
    , m_labels(std::make_shared<const QStringList>(std::move(labels)))
    , m_controller(std::move(clock), kFeatureDemoLoopMs)
    , m_frames(new FrameTicker(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Mouse events pass through to whatever lies beneath, in keeping with a view that is only
    // decoration.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, &FeatureDemoView::refresh);
    // Sets the first state at once, as the signal above reports only later changes.
    refresh();
}

void FeatureDemoView::setScene(OnboardingScene scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    // Needed even when motion is off, because the still frame depends on the scene: write rests at
    // 1.0, split at 0.3.
    refresh();
}

void FeatureDemoView::setLabels(QStringList labels)
{
    // A new list object is made instead of editing the old one, because painters compare labels by
    // pointer and earlier painters may still hold the old list.
    m_labels = std::make_shared<const QStringList>(std::move(labels));
    update();
}

void FeatureDemoView::refresh()
{
    if (animationsDisabled()) {
        m_controller.setValue(featureDemoStillFrame(m_scene));
        m_frames->setWanted(false);
    } else {
        // refresh() runs for many reasons, such as a palette change; this check keeps a running
        // loop from starting over each time.
        if (!m_controller.isAnimating())
            m_controller.repeat();
        m_frames->setWanted(true);
    }
    // Repaints in both branches, since a still view has no ticks to show a new scene or new
    // colours.
    update();
}

void FeatureDemoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void FeatureDemoView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

std::shared_ptr<const FeatureDemoPainter> FeatureDemoView::currentPainter() const
{
    // The colours are read from the theme for every painter, so nothing cached has to be renewed
    // when the theme changes.
    return std::make_shared<const FeatureDemoPainter>(m_scene, m_controller.value(), m_labels,
                                                      featureDemoColors(appThemeOrLight(this)));
}

// Tries the full width first and falls back to the full height if that is too tall. A view of 600
// x 220 would need a height of 440, so it gets 300 x 220 with a left margin of 150.
QRectF FeatureDemoView::demoRect() const
{
    const double ratio = kFeatureDemoWidth / kFeatureDemoHeight;
    double w = width(), h = w / ratio;
    if (h > height()) {
        h = height();
        w = h * ratio;
    }
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

int FeatureDemoView::heightForWidth(int width) const
{
    // The design height is a double, so the division is not truncated: a width of 450 gives 330.
    return int(std::lround(width * kFeatureDemoHeight / kFeatureDemoWidth));
}

QSize FeatureDemoView::sizeHint() const
{
    return QSize(int(kFeatureDemoWidth), int(kFeatureDemoHeight));
}

void FeatureDemoView::paintEvent(QPaintEvent*)
{
    const QRectF area = demoRect();
    if (area.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter draws from the origin, so the origin is moved to the corner of the centred area.
    p.translate(area.topLeft());
    currentPainter()->paint(p, area.size());
}

} // namespace brivane
