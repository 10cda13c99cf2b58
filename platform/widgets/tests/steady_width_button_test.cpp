#include "platform/widgets/steady_width_button.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include <optional>

namespace brivane {
namespace {

// A row of arrow, label, arrow as a date switcher has it: clicking through labels of different
// lengths leaves the arrows where they are, and every label shows whole.
TEST(SteadyWidthButtonTest, TheNeighboursStayPutAsTheTextChanges)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* previous = new QWidget;
    previous->setFixedSize(36, 36);
    auto* label = new SteadyWidthButton;
    auto* next = new QWidget;
    next->setFixedSize(36, 36);
    row->addWidget(previous);
    row->addWidget(label);
    row->addWidget(next);
    row->addStretch(1);
    const QStringList labels{QStringLiteral("Mon, May 5"), QStringLiteral("Wednesday, September 24"),
                             QStringLiteral("Tue, Jul 1"), QStringLiteral("Sat, Dec 27")};
    label->setWidthLabels(labels);
    window.resize(600, 60);
    window.show();

    std::optional<int> nextAt;
    for (const QString& text : labels) {
        label->setText(text);
        testing::drainEvents();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        if (!nextAt)
            nextAt = next->x();
        EXPECT_EQ(next->x(), *nextAt) << text.toStdString();
    }

    // A text wider than every label still shows whole; a bigger font widens the button.
    label->setText(QStringLiteral("Wednesday, September 24, 2025"));
    testing::drainEvents();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    const int before = label->width();
    QFont bigger = label->font();
    bigger.setPixelSize(2 * QFontInfo(bigger).pixelSize());
    label->setFont(bigger);
    label->setText(labels[0]);
    testing::drainEvents();
    EXPECT_GT(label->width(), before);
    EXPECT_GE(label->width(), QFontMetrics(bigger).horizontalAdvance(labels[1]));
}

} // namespace
} // namespace brivane
