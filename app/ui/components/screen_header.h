#pragma once

// The page structure that screens share: ScreenHeader, the top block of the main screens
// (title scaled down to fit, optional subtitle, leading element, actions and a bottom element),
// compact below 600 of window width; and EmptyStateView, an icon tile, a title and a message,
// centred and scrollable.

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace brivane {

class VariantText;

class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle); // empty: none
    // The header owns what it is given.
    void setActions(const QList<QWidget*>& actions);
    void setLeading(QWidget* leading);
    void setBottom(QWidget* bottom);
    // Left, top, right, bottom; unset: 20, 14, 12, 8 when compact, else 40, 34, 28, 12.
    void setOuterSpacing(std::optional<QMargins> spacing);

    bool isCompact() const { return compact_; }
    QMargins shownSpacing() const;
    VariantText* titleView() const { return title_; }
    QLabel* subtitleView() const { return subtitle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();

    QPointer<QWidget> watchedWindow_;
    QVBoxLayout* outer_;
    QHBoxLayout* row_;
    QHBoxLayout* titleRow_;
    QVBoxLayout* titleBlock_;
    QHBoxLayout* actions_;
    VariantText* title_;
    QLabel* subtitle_;
    QPointer<QWidget> leading_;
    QPointer<QWidget> bottom_;
    QList<QPointer<QWidget>> actionWidgets_;
    std::optional<QMargins> spacing_;
    bool compact_ = false;
};

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(char32_t icon, const QString& title, const QString& message, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& message);
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    QLabel* tile_;
    QLabel* title_;
    QLabel* message_;
};

} // namespace brivane
