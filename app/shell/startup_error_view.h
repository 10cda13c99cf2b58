#pragma once

// Shown when no app scope could be built (at start or after a restart): a short notice in the
// device's language, the error's text, and a button that quits the app.

#include <QWidget>

class QLabel;

namespace brivane {

class StartupErrorView : public QWidget {
    Q_OBJECT
public:
    explicit StartupErrorView(QWidget* parent = nullptr);
    void setMessage(const QString& detail);

signals:
    void quitRequested();

private:
    QLabel* detail_;
};

} // namespace brivane
