#pragma once

// The bar that stands in for a screen's app bar while items are selected: close, the count,
// then a toggle that selects or deselects everything and a delete button that is enabled only
// while something is selected. Taps arrive as the three signals.

#include <QWidget>

class QLabel;
class QToolButton;

namespace brivane {

class SelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectionBar(QWidget* parent = nullptr);

    void setSelection(int count, bool allSelected);
    int count() const { return count_; }
    bool allSelected() const { return allSelected_; }

    QToolButton* closeButton() const { return close_; }
    QToolButton* toggleButton() const { return toggle_; }
    QToolButton* deleteButton() const { return delete_; }
    QString titleText() const;

    QSize sizeHint() const override;

signals:
    void closeRequested();
    void toggleAllRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    int count_ = 0;
    bool allSelected_ = false;
    QToolButton* close_;
    QLabel* title_;
    QToolButton* toggle_;
    QToolButton* delete_;
};

} // namespace brivane
