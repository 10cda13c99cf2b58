#pragma once

// Typed text boxes: their text style (six bundled families, line height 1.25), the cache of
// laid-out texts that painting, hit testing and selection share, their painting over a page's
// ink and the rectangle a box occupies. A cached layout is valid only while the box on the page
// is the very object it was made from; any edit makes a new object and so a new layout.

#include "app/notebook/ink_values.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace brivane {

struct TextBoxTextStyle {
    QColor color;
    double size = 18;
    int weight = 400;                   // 700 when bold
    double lineHeight = 22.5;           // 1.25 x size
    QString family;                     // "Nunito", "Lora", "Caveat", "PatrickHand", "JetBrainsMono", "DMSerifDisplay"
    std::optional<int> weightVariation; // the "wght" axis value, for variable families only

    QFont font() const;
};

// The family of a text-box font and whether it is a variable font.
QString textFontFamily(InkTextFont font);
bool textFontIsVariable(InkTextFont font);
TextBoxTextStyle textStyleFor(InkTextFont font, qint64 colorArgb, double size, bool bold);
TextBoxTextStyle textBoxTextStyle(const PageTextBox& box);

// A box's text laid out at its width, lines 1.25 x the size apart.
struct LaidOutText {
    std::unique_ptr<QTextLayout> layout;
    TextBoxTextStyle style;
    double width = 0;  // the widest line
    double height = 0; // lines x line height
};

class TextLayoutCache {
public:
    const LaidOutText& layoutFor(const TextBoxPtr& box);
    void pruneTextLayouts(const std::vector<TextBoxPtr>& boxes);
    qsizetype size() const { return entries_.size(); }
    // How many layouts were made, for tests and benchmarks.
    int layoutsMade() const { return layoutsMade_; }

private:
    struct Entry {
        TextBoxPtr box;
        std::shared_ptr<LaidOutText> text;
    };
    QHash<QString, Entry> entries_;
    int layoutsMade_ = 0;
};

// Paints the boxes in page coordinates, laid out exactly as the editor lays them out (line
// breaks kept, lines 1.25 x the size apart): what exports and previews draw.
void paintPageTextBoxes(QPainter& painter, const std::vector<TextBoxPtr>& boxes);

} // namespace brivane
