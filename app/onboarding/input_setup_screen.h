#pragma once

// The second first-run screen ("/input"; "/input?again=1" from settings): how the student
// writes on this computer. A try pad recognises the pointer the student uses, the three cards
// (pen, keyboard, touch) offer the modes that can really be used here, and continue stores the
// choice. Pen and touch stay dimmed until they were seen once on this computer.

#include "app/base/tablet_pen.h"
#include "app/settings/input_setup.h"

#include "app/ui/translated_screen.h"
#include <QCoro/QCoroTask>
#include <QPointF>

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace brivane {

class PillButton;
class ProviderContainer;

// What the hardware reports; this desktop build has neither flag.
struct InputCapabilities {
    bool penHardware = false;
    bool touchScreen = false;
};

// Keyboard always; pen and touch when their hardware is there, they were tried, or chosen.
InputSetupSet availableInputSetups(const InputCapabilities& capabilities, const InputSetupSet& proven,
                                   const std::optional<InputSetup>& current);

enum class PointerKind { mouse, trackpad, stylus, invertedStylus, touch, unknown };
struct PointerSample {
    PointerKind kind = PointerKind::mouse;
    double pressure = 0.0;
    double pressureMin = 0.0;
    double pressureMax = 0.0;
};
// The mode a pointer-down shows: a pen for styluses (and for a mouse while the tablet reports
// its pen down, or with real pressure), touch for fingers, keyboard for other mice.
std::optional<InputSetup> detectInputKind(const PointerSample& sample, bool tabletPenDown);

// The field the student scribbles on; keeps the last 12 strokes.
class InputTryPad : public QWidget {
    Q_OBJECT
public:
    // The tablet pen state makes a mouse-kind press count as a pen while the host reports the
    // pen down; it may be null.
    explicit InputTryPad(std::shared_ptr<const TabletPenState> tabletPen = nullptr, QWidget* parent = nullptr);
    int strokeCount() const { return static_cast<int>(strokes_.size()); }
    void setHint(const QString& hint);
    // One pointer-down, as the events deliver it (also what tests drive).
    void pointerDown(const PointerSample& sample, QPointF at);
    QSize sizeHint() const override { return {400, 132}; }

signals:
    void detected(InputSetup mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::shared_ptr<const TabletPenState> tabletPen_;
    struct Point {
        QPointF at;
        double pressure;
    };
    void extend(QPointF at, double pressure);

    QString hint_;
    std::vector<std::vector<Point>> strokes_;
};

class InputSetupScreen : public TranslatedScreen {
    Q_OBJECT
public:
    InputSetupScreen(ProviderContainer& container, bool again, QWidget* parent = nullptr);

    std::optional<InputSetup> selected() const { return selected_; }
    std::optional<InputSetup> lastDetected() const { return lastDetected_; }
    InputTryPad* tryPad() const { return pad_; }

    // What the pad reports: marks the mode as tried and selects it.
    void pickInputSetup(InputSetup mode);
    // A tap on an available card that is not the selection; gives a fresh pad.
    void selectCard(InputSetup mode);
    // Continue: stores the selection and goes on ("/home" or "/welcome"; back with "again").
    QCoro::Task<> finishInputSetup();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildPad();
    void retranslate() override;
    void refresh();

    ProviderContainer& container_;
    bool again_;
    std::optional<InputSetup> selected_;
    std::optional<InputSetup> lastDetected_;
    bool busy_ = false;

    QWidget* padSlot_ = nullptr;
    InputTryPad* pad_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* detectedLine_ = nullptr;
    QWidget* cardBox_ = nullptr;
    QWidget* cards_[3] = {};
    PillButton* continue_ = nullptr;
    QLabel* caption_ = nullptr;
};

} // namespace brivane
