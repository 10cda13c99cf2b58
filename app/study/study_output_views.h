#pragma once

// The views of a saved material: the hub's drawing, the header with its source chips, the
// reading view of summaries and outlines and the small reference elements. Each shows what it
// is given and calls back; the hosting screen owns the data and the actions.

#include "app/ai/study_material.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

namespace brivane {

// Views that answer keys of their own (a card to flip, options to choose) hold the keyboard
// while they are shown: `takeKeyboard` gives it to the view once it is on screen, unless a
// text field of the window has it; `keepKeyboard` gives it back to the view when the widget
// that had it, one of the view's own, is about to be replaced.
void takeKeyboard(QWidget* view);
bool keyboardWithin(const QWidget* view);
void keepKeyboard(QWidget* view, bool hadIt);

class ThemedButton;

// The hub's desk drawing at 17 : 6 with a short text written on its sheet.
class StudyHubIllustration : public QWidget {
    Q_OBJECT
public:
    explicit StudyHubIllustration(QString text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 6 / 17; }
    QSize sizeHint() const override { return {510, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The facts line of a material (kind, date, engine) and one chip per source.
class StudyMaterialHeader : public QWidget {
    Q_OBJECT
public:
    using OpenSource = std::function<void(int index)>;
    StudyMaterialHeader(const StudyDoc& doc, OpenSource openSource, QWidget* parent = nullptr);
    QLabel* facts() const { return facts_; }
    const QList<QAbstractButton*>& chips() const { return chips_; }

private:
    QLabel* facts_ = nullptr;
    QList<QAbstractButton*> chips_;
};

// A section title with an optional number badge and reference label.
class StudySectionHeading : public QWidget {
    Q_OBJECT
public:
    StudySectionHeading(const QString& title, std::optional<int> number, std::optional<QString> label, QColor accent,
                        QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    QLabel* badge() const { return badge_; }
    QLabel* label() const { return label_; }

private:
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* label_ = nullptr;
};

// One point of an outline; tappable only when it says where it comes from.
class StudyPointRow : public QFrame {
    Q_OBJECT
public:
    StudyPointRow(const SourceRef& point, std::function<void()> tap, QWidget* parent = nullptr);
    bool isTappable() const { return label_ != nullptr; }
    QLabel* text() const { return text_; }
    QLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> tap_;
    QLabel* text_ = nullptr;
    QLabel* label_ = nullptr;
};

// A summary section as one paragraph of rich text; each point with a position or page is a
// link, and the first of them is repeated as a closing label.
class StudySummaryParagraph : public QLabel {
    Q_OBJECT
public:
    using OpenRef = std::function<void(const SourceRef&)>;
    StudySummaryParagraph(const StudySection& section, OpenRef openRef, QWidget* parent = nullptr);
    void setSection(const StudySection& section);
    const StudySection& section() const { return section_; }
    // The point each anchor opens, in paragraph order (the closing label last).
    QStringList anchors() const;
    // Opens the point of an anchor as a click on it would.
    void activate(const QString& anchor);

private:
    void rebuild();

    StudySection section_;
    OpenRef openRef_;
};

// A compact, inert chip with a reference's label; empty without one.
class SourceRefChip : public QWidget {
    Q_OBJECT
public:
    explicit SourceRefChip(const SourceRef& ref, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* label_ = nullptr;
};

// A text button opening a reference; empty without a label.
class OpenSourceButton : public QWidget {
    Q_OBJECT
public:
    OpenSourceButton(const SourceRef& ref, std::function<void(const SourceRef&)> open, QWidget* parent = nullptr);
    ThemedButton* button() const { return button_; }

private:
    ThemedButton* button_ = nullptr;
};

// A turning arc shown while something of unknown length runs; it turns only while shown.
class StudyBusyRing : public QWidget {
    Q_OBJECT
public:
    explicit StudyBusyRing(int edge, QWidget* parent = nullptr);
    ~StudyBusyRing() override;
    QSize sizeHint() const override { return {edge_, edge_}; }
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int edge_ = 20;
    double angle_ = 0;
    QVariantAnimation* turn_ = nullptr;
};

// The scrolling reading view of a summary or an outline, at most 820 pixels wide.
class StudyTextView : public QWidget {
    Q_OBJECT
public:
    StudyTextView(const StudyDoc& doc, QWidget* header, std::function<void(const SourceRef&)> openRef, QWidget* footer,
                  QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QScrollArea* scroll_ = nullptr;
};

} // namespace brivane
