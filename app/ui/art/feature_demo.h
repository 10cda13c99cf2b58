#pragma once

// The looping feature demos of the welcome pages. FeatureDemoPainter draws one scene at a
// progress t (0 to 1 over a 4.8 s loop) on a 300 x 220 design canvas scaled to its size;
// FeatureDemoView hosts it, drives t from an AnimationClock, and shows the scene's still frame
// while animationsDisabled() is true.

#include "app/ui/art/animation_clock.h"
#include "app/ui/art/art_painter.h"
#include "app/ui/art/feature_demo_kit.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

namespace brivane {

class AppLocalizations;
class FrameTicker;

enum class OnboardingScene { write, scribble, ruler, highlight, keyboard, move, split, shared, record, planner, study };
inline constexpr std::array<OnboardingScene, 11> kOnboardingScenes = {
    OnboardingScene::write,    OnboardingScene::scribble, OnboardingScene::ruler, OnboardingScene::highlight,
    OnboardingScene::keyboard, OnboardingScene::move,     OnboardingScene::split, OnboardingScene::shared,
    OnboardingScene::record,   OnboardingScene::planner,  OnboardingScene::study};

QString onboardingSceneName(OnboardingScene scene);
// The progress that tells the scene's message in one picture, shown when motion is reduced.
double featureDemoStillFrame(OnboardingScene scene);
// The labels a scene shows, looked up in the catalogue: scribble and shared have two, the
// others none. The other member of the shared notebook is the fixed sample name "Sam".
QStringList featureDemoLabels(OnboardingScene scene, const AppLocalizations& texts);

inline constexpr qint64 kFeatureDemoLoopMs = 4800;
inline constexpr double kFeatureDemoWidth = 300;
inline constexpr double kFeatureDemoHeight = 220;

// Repaints when: scene, labels (the list object, by identity), card colour, ink colour; and on
// every animation tick (the view makes a new painter per frame).
class FeatureDemoPainter : public Painter<FeatureDemoPainter> {
public:
    FeatureDemoPainter(OnboardingScene scene, double progress, std::shared_ptr<const QStringList> labels,
                       FeatureDemoColors colors);
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const FeatureDemoPainter& old) const
    {
        return m_scene != old.m_scene || m_labels != old.m_labels || differs(m_colors.card, old.m_colors.card) ||
            differs(m_colors.ink, old.m_colors.ink);
    }

    OnboardingScene scene() const { return m_scene; }
    double progress() const { return m_progress; }

private:
    OnboardingScene m_scene;
    double m_progress;
    std::shared_ptr<const QStringList> m_labels;
    FeatureDemoColors m_colors;
};

// Hosts one demo at the largest 300:220 size its area allows (centred), decorative only.
class FeatureDemoView : public QWidget {
    Q_OBJECT
public:
    FeatureDemoView(OnboardingScene scene, QStringList labels, AnimationClock clock = systemAnimationClock(),
                    QWidget* parent = nullptr);

    OnboardingScene scene() const { return m_scene; }
    void setScene(OnboardingScene scene);
    void setLabels(QStringList labels);
    // The progress shown now.
    double progress() const { return m_controller.value(); }
    bool isAnimating() const { return m_controller.isAnimating(); }
    // The painter of the frame shown now, from the current theme.
    std::shared_ptr<const FeatureDemoPainter> currentPainter() const;
    // The rectangle the demo occupies inside the view.
    QRectF demoRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Loops while motion is allowed, else holds the still frame.
    void refresh();

    OnboardingScene m_scene;
    std::shared_ptr<const QStringList> m_labels;
    AnimationController m_controller;
    FrameTicker* m_frames; // nothing to tick while unseen; the loop time keeps running
};

} // namespace brivane
