/*
 * Turns the text boxes of a page into laid-out lines and paints them. A box's font, colour, size
 * and weight become a text style, the style gives the font, and the layout cache breaks the body
 * into lines with it. Styles carry the compact family name, which is mapped back to the registered
 * family when a font is made. Layouts are kept by box id and reused as long as the same box object
 * is passed in.
 */
#include "app/notebook/text_box_layout.h"

#include "app/base/font_families.h"

#include <QTextOption>

#include <algorithm>

namespace brivane {

namespace {

// The registered family behind each compact family name.
QString registeredFamily(InkTextFont font)
{
    switch (font) {
    case InkTextFont::sans:
        return fonts::nunito;
    case InkTextFont::serif:
        return fonts::lora;
    case InkTextFont::handwriting:
        return fonts::caveat;
    case InkTextFont::print:
        return fonts::patrickHand;
    case InkTextFont::mono:
        return fonts::jetBrainsMono;
    case InkTextFont::title:
        return fonts::dmSerifDisplay;
    }
    return fonts::nunito;
}

// Reverses textFontFamily() by trying each font in turn, so the two cannot drift apart, but a new
// font must be added to this list as well. An unknown name gives sans.
InkTextFont fontOfFamily(const QString& family)
{
    for (InkTextFont font : {InkTextFont::sans, InkTextFont::serif, InkTextFont::handwriting, InkTextFont::print,
                             InkTextFont::mono, InkTextFont::title}) {
        if (textFontFamily(font) == family)
            return font;
    }
    return InkTextFont::sans;
}

} // namespace

// These names must differ from one another, because fontOfFamily() finds the font again by its
// name.
QString textFontFamily(InkTextFont font)
{
    switch (font) {
    case InkTextFont::sans:
        return QStringLiteral("Nunito");
    case InkTextFont::serif:
        return QStringLiteral("Lora");
    case InkTextFont::handwriting:
        return QStringLiteral("Caveat");
    case InkTextFont::print:
        return QStringLiteral("PatrickHand");
    case InkTextFont::mono:
        return QStringLiteral("JetBrainsMono");
    case InkTextFont::title:
        return QStringLiteral("DMSerifDisplay");
    }
    return QStringLiteral("Nunito");
}

bool textFontIsVariable(InkTextFont font)
{
    return font != InkTextFont::print && font != InkTextFont::title;
}

TextBoxTextStyle textStyleFor(InkTextFont font, qint64 colorArgb, double size, bool bold)
{
    TextBoxTextStyle style;
    style.color = QColor::fromRgba(QRgb(quint32(colorArgb)));
    style.size = size;
    style.weight = bold ? 700 : 400;
    style.lineHeight = 1.25 * size;
    style.family = textFontFamily(font);
    // Only variable families get a weight variation; for the others the field keeps its default.
    if (textFontIsVariable(font))
        style.weightVariation = style.weight;
    return style;
}

TextBoxTextStyle textBoxTextStyle(const PageTextBox& box)
{
    return textStyleFor(box.font, box.colorArgb, box.fontSize, box.bold);
}

QFont TextBoxTextStyle::font() const
{
    // The weight picks the instance of a variable family as well: the toolkit maps a requested
    // weight onto the font's "wght" axis.
    QFont font(registeredFamily(fontOfFamily(family)));
    // Sizes that round to 0 or less become 1, since Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Box must not be null. A hit needs the same object and not just the same id, so an edited box has
// to arrive as a new object to be laid out again. Use the returned reference only until this box's
// entry is replaced or pruned.
const LaidOutText& TextLayoutCache::layoutFor(const TextBoxPtr& box)
{
    auto it = entries_.find(box->id);
    if (it != entries_.end() && it->box == box)
        return *it->text;
    auto text = std::make_shared<LaidOutText>();
    text->style = textBoxTextStyle(*box);
    text->layout = std::make_unique<QTextLayout>(box->body, text->style.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    text->layout->setTextOption(option);
    // Line breaks in the body are kept as paragraph breaks for the layout.
    QString body = box->body;
    // QTextLayout does not break lines at a newline character, but it does at a line separator.
    body.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text->layout->setText(body);
    text->layout->beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = text->layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0.0, box->width));
        // Lines sit 1.25 x the size apart, the glyphs centred in their line box.
        const double leading = text->style.lineHeight - line.height();
        line.setPosition(QPointF(0, lines * text->style.lineHeight + leading / 2));
        text->width = std::max(text->width, line.naturalTextWidth());
        ++lines;
    }
    text->layout->endLayout();
    text->height = lines * text->style.lineHeight;
    ++layoutsMade_;
    entries_.insert(box->id, Entry{box, text});
    return *text;
}

// Drops the layouts of boxes that are gone, by id alone. An outdated layout of a box that still
// exists stays until layoutFor() replaces it.
void TextLayoutCache::pruneTextLayouts(const std::vector<TextBoxPtr>& boxes)
{
    QSet<QString> ids;
    for (const TextBoxPtr& box : boxes)
        ids.insert(box->id);
    entries_.removeIf([&ids](const auto& entry) { return !ids.contains(entry.key()); });
}

void paintPageTextBoxes(QPainter& painter, const std::vector<TextBoxPtr>& boxes)
{
    // The cache lasts for this one call, so each painting lays the boxes out anew. Boxes are drawn
    // in list order, later ones on top.
    TextLayoutCache layouts;
    painter.save();
    for (const TextBoxPtr& box : boxes) {
        const LaidOutText& text = layouts.layoutFor(box);
        painter.setPen(text.style.color);
        text.layout->draw(&painter, QPointF(box->x, box->y));
    }
    painter.restore();
}

} // namespace brivane
