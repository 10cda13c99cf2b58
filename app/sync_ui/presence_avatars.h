#pragma once

// Who is in a shared notebook: a round avatar with the first letter of a member's name, and the
// row of present members that the notebook screens show in their bar (one avatar below 600
// points of width, two from 600 on, then "+N"), which takes no room while nobody is there.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace brivane {

class ProviderContainer;

inline constexpr QRgb kPresenceGreen = 0xFF5E8C73;

class MemberAvatar : public QWidget {
public:
    // `text` is shown as given ("A", "+3"); `online` adds the green dot at the lower right.
    MemberAvatar(QString text, int diameter, bool ring, bool online, QWidget* parent = nullptr);
    static QString initialOf(const QString& name);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int diameter_;
    bool ring_;
    bool online_;
};

class PresenceAvatars : public QWidget {
    Q_OBJECT
public:
    PresenceAvatars(ProviderContainer& container, QString notebookId, QWidget* parent = nullptr);
    // For the present names and the screen's width: the texts of the circles shown.
    static QStringList circleTexts(const QStringList& names, int screenWidth);
    const QStringList& names() const { return names_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();

    ProviderContainer& container_;
    QString notebookId_;
    QStringList names_;
    int builtWidthClass_ = -1;
};

} // namespace brivane
