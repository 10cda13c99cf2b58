#pragma once

// A push button whose width is that of the widest of a set of labels it may show, so that
// what sits beside it in a row stays where it is while its text changes (a date between two
// arrows that a student clicks through). Measured in the button's own font whenever the layout
// asks, so a change of font or style keeps it right.

#include <QPushButton>
#include <QStringList>

namespace brivane {

class SteadyWidthButton : public QPushButton {
    Q_OBJECT
public:
    explicit SteadyWidthButton(QWidget* parent = nullptr);

    // The labels the button may show; the current text counts too.
    void setWidthLabels(QStringList labels);
    const QStringList& widthLabels() const { return labels_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QStringList labels_;
};

} // namespace brivane
