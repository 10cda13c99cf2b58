/*
 * Builds the frame around a section's screen and keeps it fitted to the window. Width picks the
 * form through sectionFrameFormFor, height picks how much decoration the rail carries, and
 * applyForm joins the two: it calls retranslate when the set of parts changes, then placeParts for
 * the geometry. retranslate rebuilds the rail and bar from appSections, so the pointers to the
 * rail's decorations are valid only until its next run. Selection goes out through switchSection
 * to the router and comes back through Router::changed into syncCurrent. While hidden the frame
 * only places its parts; showEvent does the full build.
 */
#include "app/shell/section_scaffold.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recording_indicators.h"
#include "app/shell/navigation_tiles.h"
#include "app/shell/section_rail.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/art/decoration_views.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/updates_ui/update_views.h"
#include "platform/providers/provider_subscription.h"
#include "platform/router/router.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Shared by both top corners of the content panel; placeParts passes 0 instead where a corner has
// to stay square.
constexpr int kPanelRadius = 22;

// The strip under the top of the panel while the device is offline; closing it keeps it away
// until the device was online again.
class OfflineBannerView : public QWidget {
public:
    // The subscription is handed to keepWhileAlive together with this banner because the callback
    // captures it. Colours, fonts and texts are not set here; they come with the first restyle,
    // which the frame calls at the end of retranslate.
    OfflineBannerView(ProviderContainer& container, QWidget* parent = nullptr)
        : QWidget(parent)
        , text_(new QLabel)
        , close_(new QToolButton)
    {
        setObjectName(QStringLiteral("offlineBanner"));
        setAutoFillBackground(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 4, 6);
        row->setSpacing(8);
        icon_ = new QLabel(glyphText(icons::cloudOff));
        row->addWidget(icon_);
        text_->setWordWrap(true);
        row->addWidget(text_, 1);
        close_->setObjectName(QStringLiteral("offlineBannerClose"));
        close_->setText(glyphText(icons::x));
        close_->setAutoRaise(true);
        row->addWidget(close_);
        connect(close_, &QToolButton::clicked, this, [this] {
            dismissed_ = true;
            refresh();
        });
        keepWhileAlive(this, container.listen(onlineProvider, [this](const auto&, const AsyncValue<bool>& next) {
            // Only a known "online" lifts the dismissal. After the user closes the strip, a run of
            // offline, unknown, offline keeps it away, while offline, online, offline brings it
            // back.
            if (next.valueOrNull() == std::optional<bool>(true))
                dismissed_ = false;
            // A state that is still loading or failed without a value counts as online, so the
            // strip shows only when the device is known to be offline.
            online_ = next.valueOrNull().value_or(true);
            refresh();
        }));
        // The state already known is read here, so the banner starts out right without waiting for
        // the next change.
        online_ = container.read(onlineProvider).valueOrNull().value_or(true);
        refresh();
    }

    // The banner does not react to theme or language changes by itself;
    // SectionScaffold::retranslate calls this for both. The palette set here reaches the child
    // labels and the button by Qt's inheritance, which is why both WindowText and ButtonText are
    // set.
    void restyle()
    {
        const AppPalette& palette = appPaletteOf(this);
        QPalette colors = this->palette();
        colors.setColor(QPalette::Window, palette.primarySoft);
        colors.setColor(QPalette::WindowText, palette.onSoft);
        colors.setColor(QPalette::ButtonText, palette.onSoft);
        setPalette(colors);
        // The cloud and the cross are characters of the icon font, so both widgets need it to draw
        // them.
        const QFont iconFont = components::iconFont(18);
        icon_->setFont(iconFont);
        close_->setFont(iconFont);
        QFont textFont(fonts::figtree);
        textFont.setPixelSize(13);
        text_->setFont(textFont);
        // Without installed texts the colours and fonts still apply and the earlier wording stays.
        try {
            const AppLocalizations& texts = appTextsOf(this);
            text_->setText(texts.aiOfflineBanner());
            close_->setToolTip(texts.close());
        } catch (const AppTextsNotInstalled&) {
        }
    }

private:
    // The single place that decides visibility; whoever changes online_ or dismissed_ has to call
    // it afterwards.
    void refresh() { setVisible(!online_ && !dismissed_); }

    QLabel* icon_ = nullptr;
    QLabel* text_;
    QToolButton* close_;
    bool online_ = true;
    bool dismissed_ = false;
};

// The content panel: the palette's background with rounded top corners, the banners above
// the section's screen.
class SectionPanelView : public QWidget {
public:
    // The layout takes the widgets over as children of the panel, so the banners may be created
    // without a parent. A null update banner is left out; the other widgets must exist. Only the
    // content stretches, so a banner that appears takes its height from the screen below it.
    SectionPanelView(QWidget* update, QWidget* banner, QWidget* recording, QWidget* content, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("sectionPanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (update)
            column->addWidget(update);
        column->addWidget(banner);
        column->addWidget(recording);
        column->addWidget(content, 1);
    }

    // The mask depends on the radii as well as on the size, so it is renewed here and in
    // resizeEvent.
    void setCorners(int topLeft, int topRight)
    {
        topLeft_ = topLeft;
        topRight_ = topRight;
        updateMask();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(), appPaletteOf(this).background);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        updateMask();
        QWidget::resizeEvent(event);
    }

private:
    // The outline runs clockwise from the bottom left. Qt counts angles anticlockwise from three
    // o'clock, so the left arc starts at 180 and the right one at 90, each sweeping -90. With a
    // radius of 0 the arc's rectangle is empty and the corner stays square.
    QPainterPath shape() const
    {
        const QRectF r = rect();
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + topLeft_);
        path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft_, 2 * topLeft_), 180, -90);
        path.lineTo(r.right() + 1 - topRight_, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * topRight_, r.top(), 2 * topRight_, 2 * topRight_), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        return path;
    }
    // Children (banners, screens that fill their background) stay inside the corners too.
    void updateMask() { setMask(QRegion(shape().toFillPolygon().toPolygon())); }

    int topLeft_ = kPanelRadius;
    int topRight_ = 0;
};

} // namespace

// Built once on first use. Labels and descriptions are functions of the texts rather than strings,
// so a language change needs no new table. The order must match the router's branches, because
// indexes from the rail and bar go straight to goBranch.
const std::array<AppSection, 5>& appSections()
{
    static const std::array<AppSection, 5> sections = {
        AppSection{glyphText(icons::house), [](const AppLocalizations& t) { return t.navHome(); },
                   [](const AppLocalizations& t) { return t.navHomeTagline(); }, QStringLiteral("/home")},
        AppSection{glyphText(icons::bookOpen), [](const AppLocalizations& t) { return t.navNotebooks(); },
                   [](const AppLocalizations& t) { return t.navNotebooksTagline(); }, QStringLiteral("/notebooks")},
        AppSection{glyphText(icons::calendarDays), [](const AppLocalizations& t) { return t.navPlanner(); },
                   [](const AppLocalizations& t) { return t.navPlannerTagline(); }, QStringLiteral("/planner")},
        AppSection{glyphText(icons::mic), [](const AppLocalizations& t) { return t.lectures(); },
                   [](const AppLocalizations& t) { return t.navLecturesTagline(); }, QStringLiteral("/recorder")},
        AppSection{glyphText(icons::sparkles), [](const AppLocalizations& t) { return t.studyHubTitle(); },
                   [](const AppLocalizations& t) { return t.navStudyTagline(); }, QStringLiteral("/ai")},
    };
    return sections;
}

// The lower limits are inclusive: 599 gives the bar, 600 and 999 the compact rail, 1000 the
// expanded one.
SectionFrameForm sectionFrameFormFor(int windowWidth)
{
    if (windowWidth < 600)
        return SectionFrameForm::bar;
    return windowWidth < 1000 ? SectionFrameForm::compactRail : SectionFrameForm::expandedRail;
}

int expandedRailWidth(int windowWidth)
{
    // A width of 1000 gives 155 and is raised to 180, 1200 gives 186, and 1400 gives 217 and is
    // cut to 216.
    return std::clamp(static_cast<int>(std::lround(windowWidth * 0.155)), 180, 216);
}

// The bottom margin grows by the band's height so that the footer's text ends above the wave. At
// 900 high the band is 180 and the margin 198; at 699 there is no band and the margin stays 18.
ExpandedRailLayout expandedRailLayout(int windowHeight)
{
    ExpandedRailLayout layout;
    if (windowHeight >= 700) {
        layout.waveHeight = static_cast<int>(std::lround(windowHeight * 0.2));
        layout.bottomMargin = 18 + layout.waveHeight;
    }
    return layout;
}

// Decoration goes in steps as the window gets lower: both parts from 640, the brand mark alone
// from 520 to 639, neither below that.
CompactRailLayout compactRailLayout(int windowHeight)
{
    return CompactRailLayout{windowHeight >= 520, windowHeight >= 640};
}

void switchSection(Router& router, int index)
{
    // The second argument is true only for the section already shown: on branch 2, choosing 2
    // calls goBranch(2, true) and choosing 3 calls goBranch(3, false).
    router.goBranch(index, index == router.currentBranch());
}

// Only creates and connects the parts. The rail and the bar get their destinations in retranslate,
// which first runs when the frame is shown.
SectionScaffold::SectionScaffold(ProviderContainer& container, Router& router, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , router_(&router)
    , rail_(new SectionRail(this))
    , bar_(new CompactNavigationBar(this))
    , banner_(new OfflineBannerView(container))
{
    setObjectName(QStringLiteral("sectionFrame"));
    // The update banner sits above the offline one, only in a build that updates itself.
    QWidget* update = container.read(updatesSupportedProvider) ? new UpdateBanner(container) : nullptr;
    panel_ = new SectionPanelView(update, banner_, new RecordingStatusBar(container), content, this);
    // The guarded pointer turns null when the router is destroyed, so a click arriving after that
    // does nothing.
    QPointer<Router> target(&router);
    for (SectionNavigation* view : {static_cast<SectionNavigation*>(rail_), static_cast<SectionNavigation*>(bar_)})
        connect(view, &SectionNavigation::destinationSelected, this, [target](int index) {
            if (target)
                switchSection(*target, index);
        });
    connect(&router, &Router::changed, this, [this] { syncCurrent(); });
}

// Follows the router without rebuilding anything, so the brand mark's animation goes on. A
// negative branch means nothing to select yet and leaves the current selection.
void SectionScaffold::syncCurrent()
{
    const int current = router_ ? router_->currentBranch() : -1;
    if (current < 0)
        return;
    rail_->setCurrentIndex(current);
    bar_->setCurrentIndex(current);
    // Set only while the expanded rail is built. A new description may have another height, so it
    // is fitted again at once.
    if (description_) {
        try {
            description_->setText(appSections().at(current).description(appTextsOf(this)));
            fitDescription();
        } catch (const AppTextsNotInstalled&) {
        }
    }
}

void SectionScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden, the frame is filled in by its show, once. Its parts are placed now all the same:
    // Qt shows the children before it tells this frame it is shown, and a section's screen shown
    // at a stale size lays itself out twice, the first time for nothing.
    if (isVisible())
        applyForm();
    else
        placeParts(sectionFrameFormFor(width()));
}

void SectionScaffold::showEvent(QShowEvent* event)
{
    // Forced, because changeEvent skips theme and language changes while hidden and the layout key
    // would not reveal them.
    applyForm(true);
    QWidget::showEvent(event);
}

void SectionScaffold::changeEvent(QEvent* event)
{
    // Hidden, it catches up when shown: at start the theme and the texts arrive before then.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && isVisible())
        retranslate();
    QWidget::changeEvent(event);
}

void SectionScaffold::paintEvent(QPaintEvent*)
{
    // This colour shows wherever the panel does not reach: behind its masked corners and in the
    // gaps placeParts leaves around it.
    QPainter(this).fillRect(rect(), appPaletteOf(this).railBackground);
}

void SectionScaffold::applyForm(bool force)
{
    const SectionFrameForm form = sectionFrameFormFor(width());
    // Rebuilding the rail replays its brand mark, so only a change of what it holds does.
    const CompactRailLayout compact = compactRailLayout(height());
    // One number for everything that decides the rail's contents: the form times 8, then one bit
    // each for the wave, the brand mark and the sprout. An expanded rail at 800 high gives 16 + 4
    // + 2 + 1 = 23, and at 650 high, without the wave, 19. The bits must stay below 8 or forms
    // would share keys.
    const int key = static_cast<int>(form) * 8 + (expandedRailLayout(height()).waveHeight > 0 ? 4 : 0) +
        (compact.brandMark ? 2 : 0) + (compact.sprout ? 1 : 0);
    const bool changed = force || key != layoutKey_;
    form_ = form;
    layoutKey_ = key;
    // The form and key are stored before this, since retranslate reads form_ to choose what to
    // build. With an equal key the height may still have changed: from 800 to 900 the key stays 23
    // but the bottom margin goes from 178 to 198, so the description is fitted without a rebuild.
    if (changed)
        retranslate();
    else if (form == SectionFrameForm::expandedRail)
        fitDescription();
    placeParts(form);
}

// Sets geometry and visibility only and creates nothing, so resizeEvent can call it on a hidden
// frame that has no destinations yet. The form is a parameter because form_ is not updated on that
// path.
void SectionScaffold::placeParts(SectionFrameForm form)
{
    const int w = width();
    const int h = height();
    auto* panel = static_cast<SectionPanelView*>(panel_);
    if (form == SectionFrameForm::bar) {
        rail_->hide();
        bar_->show();
        if (bar_->layout())
            bar_->layout()->activate(); // the destinations may have just been set
        // Before the first retranslate the bar has no button to measure, and 50 stands in for its
        // height.
        const int buttonHeight = bar_->count() > 0 ? bar_->destinationButton(0)->sizeHint().height() : 50;
        // The bar is at least 20 higher than a button. With buttons of 50 and a smaller size hint
        // it is 70 high, so in a window of 800 it starts at 730 and the panel ends there.
        const int barHeight = std::max(bar_->sizeHint().height(), buttonHeight + 20);
        bar_->setGeometry(0, h - barHeight, w, barHeight);
        panel->setCorners(kPanelRadius, kPanelRadius);
        panel_->setGeometry(0, 0, w, h - barHeight);
        return;
    }
    bar_->hide();
    rail_->show();
    const bool expanded = form == SectionFrameForm::expandedRail;
    const int railWidth = expanded ? expandedRailWidth(w) : SectionRail::kCompactWidth;
    rail_->setGeometry(0, 0, railWidth, h);
    const int top = 8;
    const int right = expanded ? 7 : 0;
    // In the compact form the panel touches the window's right edge, so that corner is square; the
    // expanded form leaves a gap of 7 and rounds both. At 1200 by 800 the rail is 186 wide and the
    // panel is 1007 by 792, placed at (186, 8).
    panel->setCorners(kPanelRadius, expanded ? kPanelRadius : 0);
    panel_->setGeometry(railWidth, top, w - railWidth - right, h - top);
    if (wave_) {
        const int waveHeight = expandedRailLayout(h).waveHeight;
        wave_->setGeometry(0, h - waveHeight, railWidth, waveHeight);
        // The band is a child of the rail, so its position is in the rail's coordinates, and
        // lowering it keeps it behind the header, destinations and footer.
        wave_->lower();
    }
}

// Works from the window's height rather than the rail's layout, which may not have settled when
// this runs. Does nothing unless the expanded footer exists.
void SectionScaffold::fitDescription()
{
    if (!description_ || !footerColumn_)
        return;
    const int h = height();
    const ExpandedRailLayout layout = expandedRailLayout(h);
    footerColumn_->setContentsMargins(24, 0, 12, layout.bottomMargin);
    // Shown whole or not at all, the sprout under it only when there is room for both.
    const int textHeight = description_->sizeHint().height();
    // The header's top margin, brand mark and bottom margin as set in retranslate, then 50 for
    // each of the five sections. Changing those sizes or the number of sections means changing
    // this sum.
    const int used = 22 + 38 + 34 + 5 * 50;
    const int room = h - used - layout.bottomMargin;
    // Take a text 40 high, which needs 99 with the sprout. At 500 high the room is 500 - 344 - 18
    // = 138 and both show; at 440 it is 78 and the text stands alone; at 400 it is 38 and both are
    // hidden.
    const bool sprout = room >= 12 + textHeight + 47;
    description_->setVisible(sprout || textHeight <= room);
    if (sprout_)
        sprout_->setVisible(sprout);
}

// Rebuilds everything that depends on texts, theme or form. Without texts it returns before
// touching anything, so the existing contents stay. It reads form_, which applyForm must have set.
void SectionScaffold::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    QList<NavigationItem> items;
    for (const AppSection& section : appSections())
        items.append({section.glyph, section.label(*texts)});
    if (form_ == SectionFrameForm::expandedRail)
        rail_->setMode(SectionRail::Mode::expanded);
    else
        rail_->setMode(SectionRail::Mode::compact);
    for (SectionNavigation* view : {static_cast<SectionNavigation*>(rail_), static_cast<SectionNavigation*>(bar_)})
        view->setItems(items);
    // The index is used with at() below, so a missing router or a negative branch falls back to
    // the first section.
    const int current = router_ && router_->currentBranch() >= 0 ? router_->currentBranch() : 0;
    const int h = height();
    // The band hangs directly on the rail, not in the footer, so replacing the footer would not
    // remove it. The other pointers lead into the footer about to be replaced; clearing them makes
    // fitDescription and syncCurrent skip them when the new form has none.
    delete wave_;
    wave_ = nullptr;
    description_ = nullptr;
    sprout_ = nullptr;
    footerColumn_ = nullptr;

    if (form_ == SectionFrameForm::expandedRail) {
        auto* header = new QWidget;
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(20, 22, 8, 34);
        row->setSpacing(12);
        row->addWidget(new AnimatedBrandMark(38, palette.railText, palette.railBackground, 12000));
        auto* title = new QLabel(texts->appName());
        title->setObjectName(QStringLiteral("railTitle"));
        QFont titleFont(fonts::dmSerifText);
        titleFont.setPixelSize(19);
        title->setFont(titleFont);
        title->setWordWrap(true);
        QPalette titleColors = title->palette();
        titleColors.setColor(QPalette::WindowText, palette.railText);
        title->setPalette(titleColors);
        row->addWidget(title, 1);
        rail_->setHeader(header);

        const ExpandedRailLayout layout = expandedRailLayout(h);
        auto* footer = new QWidget;
        auto* column = new QVBoxLayout(footer);
        column->setContentsMargins(24, 0, 12, layout.bottomMargin);
        column->setSpacing(12);
        // The stretch pushes the description and the sprout to the bottom, just above the margin
        // kept for the wave.
        column->addStretch(1);
        auto* description = new SlantedText(appSections().at(current).description(*texts), 15.5, palette.railCaption);
        description->setObjectName(QStringLiteral("sectionDescription"));
        column->addWidget(description, 0, Qt::AlignLeft);
        sprout_ = new SproutMark(palette.railAccent, 50);
        column->addWidget(sprout_, 0, Qt::AlignLeft);
        rail_->setFooter(footer);
        description_ = description;
        footerColumn_ = column;
        // Needs description_, sprout_ and footerColumn_, all assigned above.
        fitDescription();
        if (layout.waveHeight > 0) {
            wave_ = new WaveBand(palette.waveUpper, palette.waveLower, layout.waveHeight, rail_);
            // A new theme builds the band again without a resize to place it.
            wave_->setGeometry(0, h - layout.waveHeight, rail_->width(), layout.waveHeight);
            wave_->lower();
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            wave_->show();
        }
    } else {
        // Runs for the bottom bar as well: the rail is filled in compact form although placeParts
        // hides it.
        const CompactRailLayout layout = compactRailLayout(h);
        // Labels and the brand mark share one limit, so a low window has icons alone and no
        // header.
        rail_->setLabelsVisible(layout.brandMark);
        if (layout.brandMark) {
            auto* header = new QWidget;
            auto* column = new QVBoxLayout(header);
            column->setContentsMargins(0, 18, 0, 22);
            column->addWidget(new AnimatedBrandMark(36, palette.railText, palette.railBackground), 0, Qt::AlignHCenter);
            rail_->setHeader(header);
        } else {
            rail_->setHeader(nullptr);
        }
        if (layout.sprout) {
            auto* footer = new QWidget;
            auto* column = new QVBoxLayout(footer);
            column->setContentsMargins(0, 0, 0, 12);
            column->addStretch(1);
            column->addWidget(new SproutMark(palette.railAccent, 40), 0, Qt::AlignHCenter);
            rail_->setFooter(footer);
        } else {
            rail_->setFooter(nullptr);
        }
    }
    // The destinations were just set anew, so the selection is applied to both views again,
    // including the hidden one.
    rail_->setCurrentIndex(current);
    bar_->setCurrentIndex(current);
    static_cast<OfflineBannerView*>(banner_)->restyle();
}

} // namespace brivane
