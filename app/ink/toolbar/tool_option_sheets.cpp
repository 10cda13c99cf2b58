/*
 * Builds the option sheet of the current ink tool and keeps it in step with the shared tool
 * settings. A control never updates its neighbours itself: it writes through change(), the
 * settings tell their listeners, and onSettingsChanged() brings the controls up to date. Each
 * build function therefore pairs a control with a refresher that copies the setting back into it.
 * If the change calls for different controls, the whole column is rebuilt instead. The settings
 * are used only while the screen exists, because they may not outlive it.
 */
#include "app/ink/toolbar/tool_option_sheets.h"

#include "app/ink/ink_tool_settings.h"
#include "app/ink/toolbar/sheet_support.h"
#include "app/ink/toolbar/tool_names.h"
#include "app/ink/toolbar/toolbar_widgets.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/text_box_layout.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// Controls of the toolkit draw their icons from the style's icon font: here the Material one.
void useMaterialIcons(QWidget* widget)
{
    // The style is read, changed in one field and written back, so the widget keeps the rest of
    // it.
    WidgetStyle style = widgetStyleOf(widget);
    style.iconFamily = fonts::materialIcons;
    setWidgetStyle(widget, style);
}

QString glyph(MaterialGlyph icon)
{
    return materialGlyphText(icon);
}

// A choice chip whose label is written in its own text-box font.
class FontChip : public QAbstractButton {
public:
    // Only the font of the text style is kept; the black passed here is never painted, as
    // paintEvent() takes the text colour from the theme.
    FontChip(const QString& label, InkTextFont font, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , font_(textStyleFor(font, 0xFF000000, 16, false).font())
    {
        setText(label);
        setCheckable(true);
        setChecked(selected);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the chip when the mouse enters or leaves; the veil in paintEvent()
        // depends on that.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font_);
        // 12 pixels of padding on each side and 2 more for the outline: a label 50.3 wide gives 51
        // + 24 + 2 = 77. The height is the font's plus 10 but at least 34, so a font 20 high gives
        // 34 and one 27 high gives 37.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * 12 + 2,
                     std::max(34, int(std::ceil(metrics.height())) + 10));
    }

protected:
    // Empty so that a click doesn't toggle the chip. The checked state follows the settings
    // through the refresher, and a tap on the selected font leaves it selected.
    void nextCheckState() override { }
    void paintEvent(QPaintEvent*) override
    {
        const AppColorScheme& scheme = appThemeOrLight(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the 1-pixel outline on whole pixels, sharp and inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = 8;
        painter.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(scheme.outline, 1));
        painter.setBrush(isChecked() ? scheme.secondaryContainer : QColor(Qt::transparent));
        painter.drawRoundedRect(box, radius, radius);
        // Painted over the fill but before the label, so the veil tints the chip and leaves the
        // text clear.
        if (isDown() || underMouse() || showsFocusRing(this)) {
            QColor veil = scheme.onSurface;
            veil.setAlphaF(isDown() ? 0.12f : 0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(veil);
            painter.drawRoundedRect(box, radius, radius);
        }
        painter.setFont(font_);
        painter.setPen(scheme.onSurface);
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    QFont font_;
};

} // namespace

// ---- ToolOptionsSheet

ToolOptionsSheet::ToolOptionsSheet(InkToolSettings* settings, QWidget* screen, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , screen_(screen)
    , scroll_(new QScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    listener_ = settings_->addListener([self = QPointer<ToolOptionsSheet>(this)] {
        if (self)
            self->onSettingsChanged();
    });
    // Needs the parent to be set already: the texts are looked up from this widget, and without
    // them the sheet stays empty.
    rebuild();
}

ToolOptionsSheet::~ToolOptionsSheet()
{
    // Without the screen the settings may be gone already; the listener then stays inert.
    if (screen_)
        settings_->removeListener(listener_);
}

QSize ToolOptionsSheet::sizeHint() const
{
    return body_ ? body_->sizeHint() : QWidget::sizeHint();
}

// Wrapped labels make the column taller as it gets narrower, so the width counts where the layout
// supports it. Otherwise the plain size hint is the answer.
int ToolOptionsSheet::heightForWidth(int width) const
{
    if (!body_)
        return sizeHint().height();
    return body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height();
}

void ToolOptionsSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitScrollBar();
}

void ToolOptionsSheet::fitScrollBar()
{
    if (!body_)
        return;
    // The scroll area measures the column at the width left beside a scroll bar it shows (as it
    // does while the sheet is still small): wrapped lines make the column taller there, and a
    // bar once shown would stay although the column fits the sheet at its full width.
    const QSize room = scroll_->maximumViewportSize();
    // The column is measured at the full width, as if no bar were there. With room for 400 by 300,
    // a column 290 high at width 400 turns the bar off; one 310 high lets it appear.
    const bool fits = heightForWidth(room.width()) <= room.height();
    scroll_->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// The way for the controls to write a setting. Once the screen is gone it does nothing, so a late
// signal can't touch settings that no longer exist.
void ToolOptionsSheet::change(const std::function<void(InkToolSettings&)>& change)
{
    if (screen_)
        settings_->changeToolSettings(change);
}

// Rebuilds only when the set of controls differs; otherwise the controls stay alive, which matters
// while a slider is being dragged. Going from the partial to the whole-stroke eraser only
// refreshes, while going to the lasso eraser rebuilds, as a hint takes the place of the size
// slider.
void ToolOptionsSheet::onSettingsChanged()
{
    if (!screen_)
        return;
    // Has to be the same condition as the one rebuild() stores, or every change would look like a
    // new column.
    const bool eraserLasso = settings_->tool == InkTool::eraser && settings_->eraserMode == InkEraserMode::lasso;
    if (settings_->tool != shownTool_ || eraserLasso != shownEraserLasso_) {
        rebuild();
        // The sheet measures its content when placed: place it again for the new column.
        if (ModalBottomSheet* sheet = ModalBottomSheet::enclosing(this); sheet && sheet->isOpen())
            sheet->setContent(this);
        // No refresh is needed here: the new controls were created with the current values.
        return;
    }
    for (const auto& refresh : refreshers_)
        refresh();
}

void ToolOptionsSheet::rebuild()
{
    // takeWidget() hands the old column over to the caller, so it has to be deleted here.
    if (QWidget* old = scroll_->takeWidget()) {
        // The control whose change got us here may be inside: it goes once its signal returned.
        old->hide();
        old->deleteLater();
    }
    // Cleared before the early return below, so that the size functions don't use the column that
    // is going away.
    body_ = nullptr;
    // The refreshers hold plain pointers to the old controls and must not run once those are
    // deleted.
    refreshers_.clear();
    const AppLocalizations* t = findAppTexts(this);
    if (!t || !screen_)
        return;
    // Remembers what this column was built for; onSettingsChanged() compares against it.
    shownTool_ = settings_->tool;
    shownEraserLasso_ = shownTool_ == InkTool::eraser && settings_->eraserMode == InkEraserMode::lasso;

    body_ = new QWidget(this); // parented first, so that it finds the window's theme and texts
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(kToolSheetPadding, 0, kToolSheetPadding, kToolSheetPadding);
    column->setSpacing(0);
    column->addWidget(new OptionHeader(inkToolName(*t, shownTool_), body_));
    switch (shownTool_) {
    case InkTool::pen:
        buildPen(body_);
        break;
    case InkTool::highlighter:
        buildHighlighter(body_);
        break;
    case InkTool::eraser:
        buildEraser(body_);
        break;
    case InkTool::text:
        buildText(body_);
        break;
    case InkTool::lasso:
        column->addWidget(new OptionHint(t->inkLassoHint(), body_));
        break;
    case InkTool::hand:
        column->addWidget(new OptionHint(t->inkHandHint(), body_));
        break;
    }
    // Takes up spare height, so a short column keeps its controls at the top instead of spreading
    // them out.
    column->addStretch(1);
    setSeeThroughScrollContent(scroll_, body_);
    fitScrollBar();
    // Tells the surrounding layout that the size hint, which comes from the column, has changed.
    updateGeometry();
}

// Shared by the pen and the highlighter, which write the same setting: switching it for one
// switches it for the other. The caller adds the row to its column. Call it only while building,
// because it registers a refresher for the row.
QWidget* ToolOptionsSheet::shapeSwitch(QWidget* body)
{
    const AppLocalizations& t = appTextsOf(this);
    auto* row = new OptionSwitchRow(
        t.inkShapeSnap(), t.inkShapeSnapHint(), settings_->shapeRecognition,
        [this](bool on) { change([on](InkToolSettings& s) { s.shapeRecognition = on; }); }, body);
    refreshers_.push_back([this, row] { row->setOn(settings_->shapeRecognition); });
    return row;
}

// Like the other build functions, it expects the body to have its QVBoxLayout already, as
// rebuild() sets it; the cast doesn't check.
void ToolOptionsSheet::buildPen(QWidget* body)
{
    const AppLocalizations& t = appTextsOf(this);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    auto* preview = new StrokePreviewBox(settings_, body);
    column->addWidget(preview);
    // The preview was given the settings themselves, so a repaint is enough and no value is
    // copied.
    refreshers_.push_back([preview] { preview->update(); });

    column->addWidget(new OptionSectionLabel(t.inkPenTypeLabel(), body));
    auto* types = new SegmentedButtons(SegmentedButtons::Mode::single, body);
    useMaterialIcons(types);
    // The segment index is cast to the pen type and back, so the segments have to stand in the
    // order of the enum's values. Moving one here alone would store a different pen than the one
    // tapped.
    types->setSegments({{penTypeName(t, InkPenType::fountain), glyph(material_icons::historyEdu)},
                        {penTypeName(t, InkPenType::ballpoint), glyph(material_icons::create)},
                        {penTypeName(t, InkPenType::marker), glyph(material_icons::brush)}});
    types->setCurrentIndex(int(settings_->penType));
    connect(types, &SegmentedButtons::currentChanged, this,
            [this](int index) { change([index](InkToolSettings& s) { s.penType = InkPenType(index); }); });
    refreshers_.push_back([this, types] { types->setCurrentIndex(int(settings_->penType)); });
    column->addWidget(types);

    column->addWidget(new OptionSectionLabel(t.inkLineStyle(), body));
    auto* lines = new SegmentedButtons(SegmentedButtons::Mode::single, body);
    // The same rule as for the pen types: the position is the line style's numeric value.
    lines->setSegments({{t.inkLineSolid(), {}}, {t.inkLineDashed(), {}}, {t.inkLineDotted(), {}}});
    lines->setCurrentIndex(int(settings_->lineStyle));
    connect(lines, &SegmentedButtons::currentChanged, this,
            [this](int index) { change([index](InkToolSettings& s) { s.lineStyle = InkLineStyle(index); }); });
    refreshers_.push_back([this, lines] { lines->setCurrentIndex(int(settings_->lineStyle)); });
    column->addWidget(lines);

    // The clamp repeats the slider's own limits, so what is stored stays within 0.5 to 30 even if
    // the control reports more; 31 would be stored as 30. Change both pairs of numbers together.
    auto* width = new OptionValueSlider(
        t.inkThickness(), settings_->penWidth, 0.5, 30,
        [this](double value) { change([value](InkToolSettings& s) { s.penWidth = std::clamp(value, 0.5, 30.0); }); },
        body);
    refreshers_.push_back([this, width] { width->setValue(settings_->penWidth); });
    column->addWidget(width);

    column->addWidget(shapeSwitch(body));
    // The scribble switch's explanation is the one the welcome pages show for the same gesture.
    auto* scribble = new OptionSwitchRow(
        t.inkScribbleToEraseToggle(), t.welcomeScribbleBody(), settings_->scribbleErase,
        [this](bool on) { change([on](InkToolSettings& s) { s.scribbleErase = on; }); }, body);
    refreshers_.push_back([this, scribble] { scribble->setOn(settings_->scribbleErase); });
    column->addWidget(scribble);
}

void ToolOptionsSheet::buildHighlighter(QWidget* body)
{
    const AppLocalizations& t = appTextsOf(this);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    auto* preview = new StrokePreviewBox(settings_, body);
    column->addWidget(preview);
    refreshers_.push_back([preview] { preview->update(); });
    auto* width = new OptionValueSlider(
        t.inkThickness(), settings_->highlighterWidth, 4, 80,
        [this](double value) {
            change([value](InkToolSettings& s) { s.highlighterWidth = std::clamp(value, 4.0, 80.0); });
        },
        body);
    // Runs for changes made elsewhere too, so the slider follows a width set outside this sheet.
    refreshers_.push_back([this, width] { width->setValue(settings_->highlighterWidth); });
    column->addWidget(width);
    column->addWidget(shapeSwitch(body));
}

void ToolOptionsSheet::buildEraser(QWidget* body)
{
    const AppLocalizations& t = appTextsOf(this);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    // The heading is the same text as on the pen's sheet; rewording it changes both.
    column->addWidget(new OptionSectionLabel(t.inkPenTypeLabel(), body));
    auto* modes = new ChipGroup(ChipGroup::Mode::choice, body);
    useMaterialIcons(modes);
    const std::array<std::pair<InkEraserMode, MaterialGlyph>, 3> chips{
        {{InkEraserMode::partial, material_icons::contentCut},
         {InkEraserMode::stroke, material_icons::gesture},
         {InkEraserMode::lasso, material_icons::highlightAlt}}};
    // Unlike the pen's segments, each chip carries its own mode into the handler, so writing
    // doesn't depend on the chip's position.
    for (const auto& [mode, icon] : chips) {
        const int index = modes->addChip(eraserModeName(t, mode), glyph(icon));
        // Every tap writes its mode, the selected chip's too.
        connect(modes->chip(index), &QAbstractButton::clicked, this,
                [this, mode] { change([mode](InkToolSettings& s) { s.eraserMode = mode; }); });
    }
    // Selecting does go by position: the chips above have to be in the order of the enum's values,
    // or the wrong one is marked.
    modes->setCurrentIndex(int(settings_->eraserMode));
    refreshers_.push_back([this, modes] { modes->setCurrentIndex(int(settings_->eraserMode)); });
    column->addWidget(modes);

    // The lasso eraser gets a hint and no size slider. This branch is why a switch to or from that
    // mode needs a rebuild rather than a refresh.
    if (settings_->eraserMode == InkEraserMode::lasso) {
        column->addWidget(new OptionHint(t.inkEraserLoopHint(), body));
        return;
    }
    auto* size = new OptionValueSlider(
        t.inkTextSize(), settings_->eraserRadius, 2, 100,
        [this](double value) {
            change([value](InkToolSettings& s) { s.eraserRadius = std::clamp(value, 2.0, 100.0); });
        },
        body);
    refreshers_.push_back([this, size] { size->setValue(settings_->eraserRadius); });
    column->addWidget(size);
}

void ToolOptionsSheet::buildText(QWidget* body)
{
    const AppLocalizations& t = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    auto* hint = new QLabel(t.inkTextToolHint(), body);
    styleLabel(hint, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(8);
    auto* preview = new TextPreviewBox(settings_, t.inkTextFontSample(), body);
    column->addWidget(preview);
    refreshers_.push_back([preview] { preview->update(); });

    column->addWidget(new OptionSectionLabel(t.inkTextFont(), body));
    auto* fonts = new QWidget(body);
    auto* flow = new FlowLayout(fonts, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // One chip for each entry of the font table, so a new entry gets its chip without a change
    // here. The table's name goes unused because the label is the localized one.
    for (const auto& [font, name] : inkTextFontNames.entries) {
        (void)name;
        const InkTextFont member = font;
        auto* chip = new FontChip(textFontName(t, member), member, settings_->textFont == member, fonts);
        connect(chip, &QAbstractButton::clicked, this,
                [this, member] { change([member](InkToolSettings& s) { s.textFont = member; }); });
        // These refreshers together keep a single chip checked: after a tap on the serif chip,
        // each chip compares its own font with the setting, and only that one matches. No button
        // group is involved.
        refreshers_.push_back([this, chip, member] { chip->setChecked(settings_->textFont == member); });
        flow->addWidget(chip);
    }
    column->addWidget(fonts);

    auto* size = new OptionValueSlider(
        t.inkTextSize(), settings_->textSize, 8, 72,
        [this](double value) { change([value](InkToolSettings& s) { s.textSize = std::clamp(value, 8.0, 72.0); }); },
        body);
    refreshers_.push_back([this, size] { size->setValue(settings_->textSize); });
    column->addWidget(size);
    auto* bold = new OptionSwitchRow(
        t.inkTextBold(), QString(), settings_->textBold,
        [this](bool on) { change([on](InkToolSettings& s) { s.textBold = on; }); }, body);
    refreshers_.push_back([this, bold] { bold->setOn(settings_->textBold); });
    column->addWidget(bold);
}

// Does nothing when either pointer is null. The settings have to live as long as the screen, since
// the sheet takes the screen's existence as the sign that it may still use them.
void showToolOptionsSheet(QWidget* screen, InkToolSettings* settings)
{
    if (!screen || !settings)
        return;
    // The new content is a child of the sheet and so is deleted with it at the latest.
    openToolSheet(screen, [&](ModalBottomSheet* sheet) { return new ToolOptionsSheet(settings, screen, sheet); });
}

} // namespace brivane
