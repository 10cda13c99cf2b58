/*
 * Turns a page background into painted output in stages. templateShapes lays the template out as a
 * list of shapes, drawTemplate paints that list in order, and templatePicture records the painting
 * into a process-wide map so that later calls get the stored picture. paintTemplateThumbnail
 * replays the A4 recording into a small image and darkens it. The layouts mix fixed point offsets
 * with fractions of the page size, and list order matters because later shapes cover earlier ones.
 * Measuring and drawing labels share labelFont, which keeps rules placed after a label in step
 * with the painted text.
 */
#include "app/notebook/page_templates.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace brivane {

namespace {

namespace c = templateColors;
// 14.17 points, so an A4 page of 595 x 842 takes 41 vertical and 59 horizontal positions inside
// its edges.
constexpr double kFiveMm = 5.0 * kPointsPerMillimetre;
constexpr double kTenMm = 10.0 * kPointsPerMillimetre;

// Used both to measure and to paint labels; a change to size, weight or spacing here moves the two
// together. The pixel size is a whole number of at least 1, as Qt rejects a size of zero or less.
QFont labelFont(double size, bool bold)
{
    QFont font = QGuiApplication::font();
    // Sizes are page units; a pixel size keeps them independent of the device's resolution.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

// Collects the shapes of one template with the primitives every template shares.
class ShapeList {
public:
    ShapeList(QSizeF size)
        : w_(size.width())
        , h_(size.height())
    {
    }

    std::vector<TemplateShape> shapes;
    double w() const { return w_; }
    double h() const { return h_; }

    void line(double x0, double y0, double x1, double y1, QRgb color, double width)
    {
        shapes.push_back(TemplateLine{{x0, y0}, {x1, y1}, color, width});
    }
    void label(const QString& text, double x, double y, double size, bool bold = false)
    {
        shapes.push_back(TemplateLabel{text, {x, y}, size, bold});
    }
    // The side label starts 206 points from the right edge, and the writing rule after it begins 6
    // points past its measured width and stops at the 36-point margin. On A4 that is a label at x
    // = 389 and a rule ending at 559. The header's lower rule lies at y = 62, so template bodies
    // start below it.
    void header(const QString& title, const QString& sideLabel)
    {
        label(title, 36, 32, 14, true);
        label(sideLabel, w_ - 206, 36, 9);
        const double labelWidth = std::max(0.0, templateLabelWidth(sideLabel, 9, false));
        line(w_ - 206 + labelWidth + 6, 50, w_ - 36, 50, c::lightRule, 0.7);
        line(36, 62, w_ - 36, 62, c::strongRule, 1.0);
    }
    // firstRow is a y on the page, not an offset from r. Rows stop short of the last 2 points of
    // r, so none merges with a box's bottom edge. The spacing must be positive or the loop does
    // not end.
    void ruledRows(const QRectF& r, double spacing, std::optional<double> firstRow = std::nullopt)
    {
        for (double y = firstRow.value_or(r.top()); y < r.bottom() - 2; y += spacing)
            line(r.left() + 6, y, r.right() - 6, y, c::lightRule, 0.6);
    }
    // y is the writing line; the 11-point tick box stands from 13 to 2 points above it. Without
    // firstBaseline the first line leaves room for a box: the to-do page has top 72 and spacing
    // 30, so lines run from 110 to 800 on A4, 24 rows.
    void checkboxRows(const QRectF& r, double spacing, std::optional<double> firstBaseline = std::nullopt)
    {
        for (double y = firstBaseline.value_or(r.top() + spacing + 8); y <= r.bottom() - 4; y += spacing) {
            shapes.push_back(TemplateOutline{QRectF(QPointF(r.left() + 8, y - 13), QPointF(r.left() + 19, y - 2)), 2,
                                             c::strongRule, 0.8});
            line(r.left() + 26, y, r.right() - 6, y, c::lightRule, 0.6);
        }
    }
    // Call this before adding rows inside r: the fill is opaque and would hide shapes already in
    // the list. The title takes the top of the box, which is why several callers start their rows
    // at top + 26.
    void titledBox(const QRectF& r, const QString& text)
    {
        shapes.push_back(TemplateFill{r, 6, c::boxFill});
        shapes.push_back(TemplateOutline{r, 6, c::lightRule, 0.7});
        label(text, r.left() + 8, r.top() + 6, 9, true);
    }
    // Positions are multiplied from i rather than summed, so rounding does not build up across the
    // page. Starting at 1 and stopping before the far edge keeps lines off the page border.
    void gridLines(double step, QRgb color, double width)
    {
        for (int i = 1; i * step < h_; ++i)
            line(0, i * step, w_, i * step, color, width);
        for (int i = 1; i * step < w_; ++i)
            line(i * step, 0, i * step, h_, color, width);
    }

private:
    double w_;
    double h_;
};

// Takes four edges, whereas QRectF's own four-number constructor takes a width and height.
QRectF box(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// On A4 the cue column ends at x = 182.44 and the summary starts at y = 656. The ruled rows span
// the full width and the vertical line is added after them, so it crosses on top.
void addCornell(ShapeList& s, const AppLocalizations& t)
{
    const double w = s.w(), h = s.h();
    s.header(t.pagesLabelTopic(), t.pagesTemplateDate());
    const double cue = 36 + 0.28 * (w - 72);
    const double summaryTop = h - 186;
    s.label(t.pagesLabelQuestionsKeywords(), 36, 84, 8);
    s.label(t.pagesLabelNotes(), cue + 8, 84, 8);
    s.ruledRows(box(36, 80, w - 36, summaryTop - 8), 24, 108);
    s.line(cue, 80, cue, summaryTop, c::strongRule, 0.9);
    s.line(36, summaryTop, w - 36, summaryTop, c::strongRule, 0.9);
    s.label(t.pagesLabelSummary(), 36, summaryTop + 6, 8);
    s.ruledRows(box(36, summaryTop, w - 36, h - 36), 24, summaryTop + 30);
}

// On A4 the six day columns are 80.5 points wide, after a 40-point hour column, and the table ends
// at y = 613.4. The exams box takes what is left above the bottom margin.
void addTimetable(ShapeList& s, const AppLocalizations& t)
{
    const double w = s.w(), h = s.h();
    s.header(t.pagesTemplateClassTimetable(), t.pagesLabelYearTerm());
    const double r = w - 36;
    const double k = (r - 76) / 6;
    const double g = 80 + 0.7 * (h - 80);
    s.shapes.push_back(TemplateFill{box(36, 80, r, 100), 0, c::boxFill});
    const QStringList days = weekdayNames(t, QStringLiteral("EEE"));
    for (int j = 0; j < 6; ++j)
        s.label(days[j], 76 + j * k + 4, 85, 9);
    // Twelve rules bound eleven hour rows, 8:00 to 18:00; the twelfth rule closes the last row and
    // gets no label.
    for (int j = 0; j <= 11; ++j) {
        const double y = 100 + j * (g - 100) / 11;
        s.line(36, y, r, y, c::strongRule, 0.6);
        if (j <= 10)
            s.label(QString::number(8 + j) + QStringLiteral(":00"), 39, y + 3, 8);
    }
    s.line(36, 80, r, 80, c::strongRule, 0.6);
    s.line(36, 80, 36, g, c::strongRule, 0.6);
    for (int j = 0; j <= 6; ++j)
        s.line(76 + j * k, 80, 76 + j * k, g, c::strongRule, 0.6);
    const QRectF exams = box(36, g + 16, r, h - 36);
    s.titledBox(exams, t.pagesLabelExamsDeadlines());
    s.ruledRows(exams, 22, exams.top() + 26);
}

// Seven columns by six weeks, enough for a 31-day month that starts on a Saturday (5 + 31 = 36
// cells, more than five weeks hold). On A4 a week is 86.36 points high and the grid ends at y =
// 618.16.
void addCalendarMonth(ShapeList& s, const AppLocalizations& t)
{
    const double w = s.w(), h = s.h();
    s.header(t.pagesLabelCalendar(), t.pagesLabelMonth());
    const double k = (w - 72) / 7;
    const double weekHeight = 0.68 * (h - 80) / 6;
    s.shapes.push_back(TemplateFill{box(36, 80, w - 36, 100), 0, c::boxFill});
    const QStringList days = weekdayNames(t, QStringLiteral("EEE"));
    for (int j = 0; j < 7; ++j)
        s.label(days[j], 36 + j * k + 4, 85, 9);
    for (int j = 0; j <= 6; ++j)
        s.line(36, 100 + j * weekHeight, w - 36, 100 + j * weekHeight, c::strongRule, 0.6);
    for (int j = 0; j <= 7; ++j)
        s.line(36 + j * k, 80, 36 + j * k, 100 + 6 * weekHeight, c::strongRule, 0.6);
    s.line(36, 80, w - 36, 80, c::strongRule, 0.6);
    const QRectF notes = box(36, 100 + 6 * weekHeight + 16, w - 36, h - 36);
    s.titledBox(notes, t.pagesLabelNotesDeadlines());
    s.ruledRows(notes, 22, notes.top() + 26);
}

void addPlannerWeekly(ShapeList& s, const AppLocalizations& t)
{
    const double w = s.w(), h = s.h();
    s.header(t.pagesTemplateWeeklyPlanner(), t.pagesLabelWeek());
    QStringList labels = weekdayNames(t, QStringLiteral("EEEE"));
    labels.append(t.pagesLabelNotes());
    // 84 is two 36-point margins and one 12-point gutter; 152 below is the 80 points above the
    // boxes, three gutters and the bottom margin. Changing a gutter means changing these sums and
    // the steps in the loop.
    const double b = (w - 84) / 2;
    const double e = (h - 152) / 4;
    // Boxes fill the left column first, then the right. Index 5, Saturday, lands in column 1, row
    // 1: left 303.5 and top 264.5 on A4. Index 7 is the notes box appended after the seven days.
    for (int j = 0; j < 8; ++j) {
        const double left = 36 + (j / 4) * (b + 12);
        const double top = 80 + (j % 4) * (e + 12);
        const QRectF r = box(left, top, left + b, top + e);
        s.titledBox(r, labels[j]);
        s.ruledRows(r, 22, top + 26);
    }
}

void addPlannerDaily(ShapeList& s, const AppLocalizations& t)
{
    const double w = s.w(), h = s.h();
    s.header(t.pagesTemplateDailyPlanner(), t.pagesTemplateDate());
    const double f = 0.56 * w;
    // Sixteen hours between y = 80 and the bottom margin, 45.375 points each on A4. The loop draws
    // 17 hour rules, with labels 07:00 to 22:00 and a fainter half-hour rule in each slot.
    const double slot = (h - 116) / 16;
    for (int j = 0; j <= 16; ++j) {
        const double y = 80 + j * slot;
        s.line(70, y, f - 12, y, c::lightRule, 0.6);
        if (j <= 15) {
            s.line(70, y + slot / 2, f - 12, y + slot / 2, c::faintRule, 0.4);
            s.label(QStringLiteral("%1:00").arg(7 + j, 2, 10, QLatin1Char('0')), 36, y + 2, 8);
        }
    }
    const double x0 = f + 4, x1 = w - 36;
    s.titledBox(box(x0, 80, x1, 190), t.pagesLabelPriorities());
    for (int j = 0; j < 3; ++j) {
        const double y = 106 + 26 * j;
        s.label(QString::number(j + 1), x0 + 2, y - 12, 9);
        s.line(x0 + 14, y, x1, y, c::lightRule, 0.6);
    }
    const QRectF todo = box(x0, 206, x1, 506);
    s.titledBox(todo, t.pagesLabelToDo());
    s.checkboxRows(todo, 24, 248);
    const QRectF notes = box(x0, 522, x1, h - 36);
    s.titledBox(notes, t.pagesLabelNotes());
    s.ruledRows(notes.adjusted(2, 2, -2, -2), 22, 544);
}

// Sizes are compared exactly, so pages that differ by a fraction of a point get separate pictures.
// The language belongs to the key because the recording contains translated labels.
struct PictureKey {
    PageBackground background;
    double width;
    double height;
    QString language;
    bool operator<(const PictureKey& o) const
    {
        return std::tie(background, width, height, language) < std::tie(o.background, o.width, o.height, o.language);
    }
};

// Created on first use and never trimmed: it grows by one picture for each distinct key. There is
// no lock around it.
std::map<PictureKey, std::shared_ptr<const QPicture>>& templatePictureCache()
{
    static std::map<PictureKey, std::shared_ptr<const QPicture>> cache;
    return cache;
}

// Must agree with the cases of templateShapes that add nothing; otherwise an empty picture would
// be recorded and cached.
bool isDrawnTemplate(PageBackground background)
{
    return background != PageBackground::blank && background != PageBackground::pdf &&
        background != PageBackground::image;
}

} // namespace

double templateLabelWidth(const QString& text, double size, bool bold)
{
    return QFontMetricsF(labelFont(size, bold)).horizontalAdvance(text);
}

std::vector<TemplateShape> templateShapes(PageBackground background, QSizeF pageSize, const AppLocalizations& texts)
{
    ShapeList s(pageSize);
    const double w = s.w(), h = s.h();
    switch (background) {
    case PageBackground::blank:
    case PageBackground::pdf:
    case PageBackground::image:
        break;
    case PageBackground::ruled:
        s.ruledRows(box(0, 72, w, h), 28, 72);
        s.line(56, 0, 56, h, c::marginLine, 0.8);
        break;
    case PageBackground::grid:
        s.gridLines(kFiveMm, c::lightRule, 0.5);
        break;
    case PageBackground::graph:
        // The ten-millimetre lines fall on every second fine line and come later in the list, so
        // the stronger colour covers the faint one.
        s.gridLines(kFiveMm, c::faintRule, 0.4);
        s.gridLines(kTenMm, c::strongRule, 0.7);
        break;
    case PageBackground::dotted:
        for (int j = 1; j * kFiveMm < h; ++j)
            for (int i = 1; i * kFiveMm < w; ++i)
                s.shapes.push_back(TemplateDot{{i * kFiveMm, j * kFiveMm}, 0.8, c::strongRule});
        break;
    case PageBackground::todo:
        s.header(texts.pagesTemplateTodoList(), texts.pagesTemplateDate());
        s.checkboxRows(box(36, 72, w - 36, h - 36), 30);
        break;
    case PageBackground::cornell:
        addCornell(s, texts);
        break;
    case PageBackground::timetable:
        addTimetable(s, texts);
        break;
    case PageBackground::calendarMonth:
        addCalendarMonth(s, texts);
        break;
    case PageBackground::plannerWeekly:
        addPlannerWeekly(s, texts);
        break;
    case PageBackground::plannerDaily:
        addPlannerDaily(s, texts);
        break;
    }
    // shapes is a member of s, not a local variable, so without the move the return would copy the
    // whole list.
    return std::move(s.shapes);
}

void drawTemplate(QPainter& painter, QSizeF pageSize, PageBackground background, const AppLocalizations& texts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen or brush set for one shape stays set for the next, so each branch sets what its own
    // drawing call uses. The surrounding save and restore give the caller its state back.
    for (const TemplateShape& shape : templateShapes(background, pageSize, texts)) {
        if (const auto* l = std::get_if<TemplateLine>(&shape)) {
            painter.setPen(QPen(QColor::fromRgba(l->color), l->width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(l->from, l->to);
        } else if (const auto* f = std::get_if<TemplateFill>(&shape)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(f->color));
            painter.drawRoundedRect(f->rect, f->radius, f->radius);
        } else if (const auto* o = std::get_if<TemplateOutline>(&shape)) {
            painter.setPen(QPen(QColor::fromRgba(o->color), o->width, Qt::SolidLine, Qt::FlatCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(o->rect, o->radius, o->radius);
        } else if (const auto* d = std::get_if<TemplateDot>(&shape)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(d->color));
            painter.drawEllipse(d->centre, d->radius, d->radius);
        } else if (const auto* t = std::get_if<TemplateLabel>(&shape)) {
            const QFont font = labelFont(t->size, t->bold);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(c::labelText));
            // drawText takes the baseline, while a label stores its top; the font's ascent bridges
            // the two.
            painter.drawText(t->topLeft + QPointF(0, QFontMetricsF(font).ascent()), t->text);
        }
    }
    painter.restore();
}

std::shared_ptr<const QPicture> templatePicture(PageBackground background, QSizeF pageSize,
                                                const AppLocalizations& texts)
{
    if (!isDrawnTemplate(background))
        return nullptr;
    const PictureKey key{background, pageSize.width(), pageSize.height(), texts.localeName()};
    auto& cache = templatePictureCache();
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    auto picture = std::make_shared<QPicture>();
    {
        // The inner scope ends the painter, and with it the recording, before the picture is
        // cached and handed out.
        QPainter painter(picture.get());
        drawTemplate(painter, pageSize, background, texts);
    }
    cache.emplace(key, picture);
    return picture;
}

qsizetype templatePictureCacheSize()
{
    return qsizetype(templatePictureCache().size());
}

void paintTemplateThumbnail(QPainter& painter, QSizeF tileSize, PageBackground background,
                            const AppLocalizations& texts)
{
    const QRectF tile(QPointF(0, 0), tileSize);
    painter.fillRect(tile, Qt::white);
    // Recorded at A4 size whatever the tile, so tiles of different sizes share one cache entry.
    // Blank, pdf and image give no picture and leave the tile white.
    const auto picture = templatePicture(background, kA4PageSize, texts);
    if (!picture)
        return;
    // Scaled to a fifth or less, a page's hairlines and dots cover a small part of each pixel and
    // fade to almost white: the pattern is drawn at the tile's resolution, then its ink is
    // deepened so that each template can be told from a blank page.
    const double ratio = painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    // In device pixels: a 119 x 168 tile at ratio 2 becomes 238 x 336, and the scale below is 238
    // / 595 = 0.4. toSize rounds, so a tiny tile can come out empty, and there would be no image
    // to paint on.
    const QSize pixels = (tileSize * ratio).toSize();
    if (pixels.isEmpty())
        return;
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter inner(&image);
        inner.setRenderHints(painter.renderHints());
        // Scaled by width alone to keep the page's proportions; a tile of another shape shows
        // white below the page or cuts off its bottom.
        const double scale = pixels.width() / kA4PageSize.width();
        inner.scale(scale, scale);
        inner.drawPicture(0, 0, *picture);
    }
    // The gain brings the darkest ink up to a plain grey, at most 24 times what was drawn.
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, 255 - std::min({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}));
    }
    constexpr int kWantedInk = 96;
    constexpr double kMostGain = 24;
    // With a strongest ink of 12 the gain is 8 and a channel of 243 becomes 159; with 2 the gain
    // stops at 24 and 253 becomes 207. The lower bound of 1 keeps already dark ink from fading,
    // and an image with no ink avoids a division by zero.
    const double gain = strongest > 0 ? std::clamp(double(kWantedInk) / strongest, 1.0, kMostGain) : 1.0;
    // Scales the distance from white, so white stays white, and one gain for the three channels
    // keeps the tint of a line.
    const auto deepen = [gain](int channel) { return 255 - std::min(255, int(std::lround((255 - channel) * gain))); };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(deepen(qRed(line[x])), deepen(qGreen(line[x])), deepen(qBlue(line[x])));
    }
    // Set only after the pixels are done: a painter opened on an image with this ratio would apply
    // it on top of the scale above. It makes the 238-pixel image cover 119 units again.
    image.setDevicePixelRatio(ratio);
    painter.drawImage(tile.topLeft(), image);
}

// Any pattern other than "EEEE" gives the short names. The list has seven entries even if a name
// is empty, which the templates rely on when they index it by day.
QStringList weekdayNames(const AppLocalizations& texts, const QString& datePattern)
{
    // The catalogue's patterns are ICU skeletons; QLocale writes weekday names as ddd/dddd.
    const QString format = datePattern == QStringLiteral("EEEE") ? QStringLiteral("dddd") : QStringLiteral("ddd");
    const QLocale locale(texts.localeName());
    QStringList names;
    for (int day = 1; day <= 7; ++day) {
        QString name = locale.toString(QDate(2024, 1, day), format);
        // Some locales write weekdays in lower case, such as "lundi", which becomes "Lundi". An
        // empty name has no first character to change.
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        names.append(name);
    }
    return names;
}

} // namespace brivane
