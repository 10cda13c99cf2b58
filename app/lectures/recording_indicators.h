#pragma once

// What shows a running recording: the live screen at "/recording/live", the strip at the top of
// the main frame, the record button of the notebook editor and the level meter. They only read
// the recorder's state and call its operations.

#include "app/lectures/recorder_service.h"

#include <QFrame>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class PulsingDot;
class ThemedButton;

// Bars highest in the middle, following the level over 150 ms; an inactive meter shows every
// bar at the minimum height in the outline-variant colour.
class RecordingLevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit RecordingLevelMeter(int bars = 24, int height = 56, QWidget* parent = nullptr);
    void setLevel(double level, bool active);
    // The height bar `index` moves to.
    double targetHeight(int index) const;
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bars_;
    int height_;
    double level_ = 0.0;
    bool active_ = false;
    std::vector<double> from_;
    std::vector<double> shown_;
    QVariantAnimation motion_;
};

class LiveRecordingScreen : public QWidget {
    Q_OBJECT
public:
    explicit LiveRecordingScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    ~LiveRecordingScreen() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* scope_;
    QLabel* title_;
    QToolButton* back_;
    QWidget* body_;
    PulsingDot* dot_;
    QLabel* status_;
    QLabel* elapsed_;
    RecordingLevelMeter* meter_;
    QLabel* marks_;
    ThemedButton* mark_;
    ThemedButton* pause_;
    ThemedButton* stop_;
    ThemedButton* openNotebook_;
    QLabel* hint_;
};

// The strip over the main sections while a recording runs; tapping it opens the live screen.
class RecordingStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit RecordingStatusBar(ProviderContainer& scope, QWidget* parent = nullptr);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* scope_;
    PulsingDot* dot_;
    QLabel* text_;
    QLabel* chevron_;
};

// The editor's record button: a microphone that starts a recording of this notebook at once
// (no dialog, no move), or, while any recording runs, a chip with its time that opens it.
class NotebookRecordButton : public QWidget {
    Q_OBJECT
public:
    NotebookRecordButton(ProviderContainer& scope, QString notebookId, std::function<QString()> notebookTitle,
                         QWidget* parent = nullptr);
    QToolButton* micButton() const { return mic_; }
    QToolButton* chip() const { return chip_; }

private:
    void refresh();

    ProviderContainer* scope_;
    QString notebookId_;
    std::function<QString()> notebookTitle_;
    QToolButton* mic_;
    QToolButton* chip_;
    PulsingDot* dot_;
};

} // namespace brivane
