/*
 * Builds the home screen and places its parts by hand inside a scroll area. The constructor
 * creates the child widgets once, retranslate() fills in texts and colours, and arrange() then
 * measures those texts and sets each geometry for one of three forms. Changes of events, tasks or
 * subjects go through refreshPlannerCards(), which refills two cards and, in the narrow form,
 * posts one layout request that event() turns into arrange(). The screen keeps its cards as
 * general widget pointers and casts them back, so each pointer must go on holding the class the
 * constructor gave it.
 */
#include "app/home/home_screen.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/daily_quotes.h"
#include "app/base/date_words.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/home/home_planner_cards.h"
#include "app/home/home_study_slot.h"
#include "app/home/home_texts.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/library_tiles.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_item_rows.h"
#include "app/settings/profile_name.h"
#include "app/ui/art/decoration_views.h"
#include "app/ui/art/decorations.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/fitted_text.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/see_through_scroll.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

// The notebooks section: its title and a link to all notebooks over the strip of recent ones.
class HomeNotebooksCard : public SurfaceCard {
public:
    // The labels are made without a parent and get one from the layout of the content widget.
    HomeNotebooksCard(ProviderContainer& scope, QWidget* screen, QWidget* parent)
        : SurfaceCard(nullptr, parent)
        , title_(new QLabel)
        , link_(new LinkText(QString()))
    {
        setObjectName(QStringLiteral("home-notebooks"));
        setRadius(22);
        setPadding(QMargins(22, 18, 22, 18));
        setTappable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        title_->setTextFormat(Qt::PlainText);
        // The label lets the mouse through, so a tap on the title reaches the card below it.
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title_, 1, Qt::AlignVCenter);
        row->addWidget(link_, 0, Qt::AlignVCenter);
        column->addLayout(row);
        column->addSpacing(10);
        // The callback may run when the screen is already gone: the QPointer is then null and
        // nothing happens. The container is held as a plain pointer and has to outlive the strip.
        QPointer<QWidget> from(screen);
        ProviderContainer* container = &scope;
        strip_ = new RecentNotebooksStrip(
            scope, kRecentTileWidth,
            [from, container] {
                if (from)
                    createNotebookAndOpen(from, container);
            },
            content);
        column->addWidget(strip_);
        column->addStretch(1);
        // The link is a button of its own and would keep its clicks; passing them on as a click of
        // the card leaves one place, the card's clicked signal, where the navigation is connected.
        connect(link_, &QAbstractButton::clicked, this, [this] { click(); });
        setContent(content);
    }
    void setTexts(const QString& title, const QString& link, const AppPalette& palette)
    {
        title_->setText(title);
        styleCardLabel(title_, serifTitleStyle(palette, 21));
        link_->setText(link);
        // The new text changes the width the link asks for, so the row has to be laid out again.
        link_->updateGeometry();
    }
    // arrange() calls this before it sizes the card, with 150, 180 or 140 for the wide, medium and
    // narrow form; the card itself is higher, to fit the title row and the padding.
    void setStripHeight(int height) { strip_->setFixedHeight(height); }

private:
    static constexpr double kRecentTileWidth = 150;

    QLabel* title_;
    LinkText* link_;
    RecentNotebooksStrip* strip_;
};

// The saying: near-white text over a faint shadow one pixel below, so it reads on any sky.
class QuoteLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the text itself instead of calling QLabel, so the label's palette does not decide the
    // colour. Both passes need the same font, flags and width, or the shadow's lines would break
    // at other words than the text's.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        painter.setPen(QColor(0, 0, 0, 70));
        painter.drawText(rect().translated(0, 1), flags, text());
        painter.setPen(QColor(0xFB, 0xF8, 0xF2));
        painter.drawText(rect(), flags, text());
    }
};

// A dashboard card: a tinted icon tile, a serif title, a line of text and a link at the
// bottom; a tap anywhere on it (the link included) goes to the card's feature. A card of rows
// (the planner's) keeps its tile beside the title, so that its rows have the room, and shows
// either its rows or the line of text.
class HomeCard : public SurfaceCard {
public:
    enum class Form { text, rows };

    HomeCard(QString objectName, char32_t icon, AppTint tint, Form form = Form::text, QWidget* parent = nullptr)
        : SurfaceCard(nullptr, parent)
        , title_(new QLabel)
        , body_(new QLabel)
        , link_(new LinkText(QString()))
        , badge_(new QLabel)
    {
        // The parameter is moved from here, so the names of the badge and the rows are built from
        // this->objectName().
        setObjectName(std::move(objectName));
        setRadius(22);
        setPadding(form == Form::rows ? QMargins(20, 18, 20, 18) : QMargins(22, 22, 22, 18));
        setTappable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(12);
        top->addWidget(new TintIconTile(icon, tint, form == Form::rows ? 36 : 44), 0, Qt::AlignLeft);
        title_->setTextFormat(Qt::PlainText);
        if (form == Form::rows) {
            // Beside the badge a long title ("Prossima lezione") takes a second line rather
            // than lose its end.
            title_->setWordWrap(true);
            // An ignored width lets the title shrink below its own hint and, with the stretch of
            // 1, take just what the tile and the badge leave over.
            title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            top->addWidget(title_, 1, Qt::AlignVCenter);
        } else
            top->addStretch(1);
        // The name has to be set on the card before this line, as the badge's name is derived from
        // it: "home-tasks" gives "home-tasks-badge".
        badge_->setObjectName(this->objectName() + QStringLiteral("-badge"));
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Hidden until setBadge() brings a text; the visibility flag is also what badgeText() goes
        // by.
        badge_->hide();
        top->addWidget(badge_, 0, form == Form::rows ? Qt::AlignVCenter : Qt::AlignTop);
        column->addLayout(top);
        // In the text form the title comes under the tile; in the rows form it is already in the
        // top line, so only a gap follows.
        if (form == Form::text) {
            column->addSpacing(16);
            column->addWidget(title_);
            column->addSpacing(6);
        } else {
            column->addSpacing(8);
        }
        body_->setWordWrap(true);
        body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(body_);
        if (form == Form::rows) {
            // The rows get a widget of their own rather than a bare layout, so that setRows() can
            // hide them as a whole and rowsParent() has something to hand out.
            auto* rows = new QWidget;
            rows->setObjectName(this->objectName() + QStringLiteral("-rows"));
            rows_ = new QVBoxLayout(rows);
            rows_->setContentsMargins(0, 0, 0, 0);
            rows_->setSpacing(0);
            column->addWidget(rows);
        }
        // The stretch takes up spare height, so the link stays at the bottom when arrange() makes
        // the card higher than its content.
        column->addStretch(1);
        column->addSpacing(8);
        column->addWidget(link_, 0, Qt::AlignLeft);
        // These labels cover much of the card; without this, taps on them might not count as taps
        // on the card. The badge was given the same attribute above.
        for (QLabel* label : {title_, body_})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(link_, &QAbstractButton::clicked, this, [this] { click(); });
        setContent(content);
    }
    // Answers whether anything changed. The planner's lists arrive at every start after the
    // cards are filled, mostly with what they show already; restyling the labels anyway would
    // change their fonts (the style sheet resolves them anew) and lay the card out again.
    bool setTexts(const QString& title, const QString& body, const QString& link, const AppPalette& palette)
    {
        // textsPalette_ is empty before the first call and so equals no palette: the first call
        // styles the labels even if the texts happen to match. A change of theme alone also gets
        // past this test.
        if (textsPalette_ == palette && title_->text() == title && body_->text() == body && link_->text() == link)
            return false;
        textsPalette_ = palette;
        title_->setText(title);
        styleCardLabel(title_, serifTitleStyle(palette, 21));
        body_->setText(body);
        // A hidden label takes no room in the layout, so a card with rows has no blank line above
        // them.
        body_->setVisible(!body.isEmpty());
        styleCardLabel(body_, bodyTextStyle(palette, true));
        link_->setText(link);
        link_->updateGeometry();
        return true;
    }
    // The rows in order, a thin line between two; none shows the line of text instead. Answers
    // whether anything changed.
    bool setRows(const std::vector<QWidget*>& rows, const AppPalette& palette)
    {
        // A card of the text form has no rows_ and answers false, as does one that was empty and
        // stays empty. Going from rows to none is a change and goes on.
        if (!rows_ || (rows.empty() && shownRows_.empty()))
            return false;
        // Takes out the old rows and dividers. takeAt() hands over the layout item only, so its
        // widget is deleted separately. The new rows are already children of the same parent but
        // not yet in the layout, which is why this loop leaves them alone.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        shownRows_.clear();
        for (QWidget* row : rows) {
            // A divider goes before each row but the first: three rows make five layout items,
            // while shownRows_ holds just the three rows.
            if (!shownRows_.empty()) {
                auto* divider = new QWidget;
                divider->setObjectName(QStringLiteral("homeRowDivider"));
                divider->setFixedHeight(1);
                divider->setAttribute(Qt::WA_StyledBackground);
                divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name(QColor::HexArgb)));
                rows_->addWidget(divider);
                divider->show();
            }
            rows_->addWidget(row);
            // Shown now, not on the next turn, so that the card's height counts them at once.
            row->show();
            shownRows_.push_back(row);
        }
        // From here the answer is true even if the new rows look like the old ones: they are new
        // widgets and are not compared.
        rows_->parentWidget()->setVisible(!rows.empty());
        return true;
    }
    // A parent for rows about to be given to setRows: inside the card, so they take its theme.
    QWidget* rowsParent() const { return rows_ ? rows_->parentWidget() : nullptr; }
    // The pointers are good until the next setRows() that replaces the rows, as that deletes them.
    const std::vector<QWidget*>& rows() const { return shownRows_; }
    // A tinted pill at the top right; empty hides it. Answers whether anything changed.
    bool setBadge(const QString& text, const TintSwatch& tint)
    {
        // The second test is true when the label's visibility does not fit the new text: shown
        // with an empty text, or hidden with a real one. isVisibleTo(this) leaves the card's own
        // state out, so the answer is also right while the screen is hidden.
        const bool changed = badge_->text() != text || badge_->isVisibleTo(this) == text.isEmpty();
        badge_->setText(text);
        badge_->setVisible(!text.isEmpty());
        // Setting a sheet polishes the label again even when it is the same one, and the planner
        // cards set their badge on every update of their rows.
        const QString sheet = QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;padding:3px 10px;}")
                                  .arg(tint.chip.name(QColor::HexArgb), tint.chipText.name(QColor::HexArgb));
        // A new tint alone counts as a change: the sheet differs although the text may be the
        // same.
        if (badge_->styleSheet() == sheet)
            return changed;
        badge_->setStyleSheet(sheet);
        return true;
    }
    QString bodyText() const { return body_->text(); }
    // A hidden badge reads as empty, whatever text the label holds.
    QString badgeText() const { return badge_->isVisibleTo(this) ? badge_->text() : QString(); }

private:
    QLabel* title_;
    QLabel* body_;
    LinkText* link_;
    QLabel* badge_;
    // Null in the text form; setRows() and rowsParent() test for that.
    QVBoxLayout* rows_ = nullptr;
    // The rows without their dividers, in the order shown. The widgets belong to the rows'
    // container, not to this list.
    std::vector<QWidget*> shownRows_;
    std::optional<AppPalette> textsPalette_; // the palette the texts were last styled in
};

// The coming reminders in a sheet: the first 12, or why there are none. The sheet takes at most
// `maxHeight`; a longer list scrolls inside it.
class UpcomingRemindersSheet : public QWidget {
public:
    // The content is read once, while the sheet is built; nothing is listened to, so a sheet that
    // stays open keeps the list it started with. With a note in place of the list, the constructor
    // returns early and leaves scroll_ null.
    UpcomingRemindersSheet(ProviderContainer& scope, const AppLocalizations& texts, const AppPalette& palette,
                           int maxHeight)
    {
        setObjectName(QStringLiteral("upcomingRemindersSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 16, 24, 16);
        column->setSpacing(12);
        auto* title = new QLabel(texts.homeUpcomingReminders(), this);
        styleCardLabel(title, serifTitleStyle(palette, 21));
        column->addWidget(title);
        auto note = [&](const QString& text) {
            auto* label = new QLabel(text, this);
            label->setObjectName(QStringLiteral("upcomingRemindersNote"));
            label->setWordWrap(true);
            styleCardLabel(label, bodyTextStyle(palette, true));
            column->addWidget(label);
        };
        // Asked before the list: with notifications off, reminders may still be computed, and
        // showing them would promise what does not come.
        if (!scope.read(notificationsEnabledProvider)) {
            note(texts.plannerRemindersOff());
            return;
        }
        const QList<ScheduledNotification> reminders = scope.read(upcomingRemindersProvider);
        if (reminders.isEmpty()) {
            note(texts.plannerNoReminders());
            return;
        }
        // One reading of the clock for the whole list, so that the day words of its rows agree
        // with each other.
        const QDateTime now = scope.read(appClockProvider)();
        const DateTexts dates(texts);
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("upcomingRemindersList"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        // The template argument gives both sides of std::min one type; a list of 5 stops at 5, one
        // of 30 at 12.
        for (qsizetype i = 0; i < std::min<qsizetype>(12, reminders.size()); ++i) {
            const ScheduledNotification& n = reminders[i];
            if (i > 0) {
                auto* divider = new QWidget(list);
                divider->setFixedHeight(1);
                divider->setAttribute(Qt::WA_StyledBackground);
                divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name(QColor::HexArgb)));
                rows->addWidget(divider);
            }
            auto* row = new QWidget(list);
            row->setObjectName(QStringLiteral("upcomingReminder"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            line->addWidget(new TintIconTile(icons::bell, AppTint::lavender, 40), 0, Qt::AlignTop);
            auto* texts2 = new QVBoxLayout;
            auto* name = new QLabel(n.title, row);
            styleCardLabel(name, bodyTextStyle(palette, false));
            // The detail line runs day word, comma, time of day, and then the reminder's body
            // after a dot if there is one.
            QString when = relativeDayWord(texts, n.time, now) + QStringLiteral(", ") + dates.formatTimeOfDay(n.time);
            if (!n.body.isEmpty())
                when += QStringLiteral(" · ") + n.body;
            auto* detail = new QLabel(when, row);
            detail->setWordWrap(true);
            styleCardLabel(detail, bodyTextStyle(palette, true));
            texts2->addWidget(name);
            texts2->addWidget(detail);
            line->addLayout(texts2, 1);
            rows->addWidget(row);
        }
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("upcomingRemindersScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        setSeeThroughScrollContent(scroll, list);
        // As high as the rows need, up to what the sheet leaves below its title.
        const int room = std::max(80, maxHeight - title->sizeHint().height() - 12 - 32);
        // In the room worked out above, 12 is the column's spacing and 32 its top and bottom
        // margins of 16. With a maxHeight of 560 and a title 30 high, 560 - 30 - 12 - 32 leaves
        // 486; on a very low window it stays at 80. resizeEvent() takes a set scroll_ to mean that
        // list_ and room_ are set as well.
        list_ = list;
        room_ = room;
        scroll_ = scroll;
        // A first estimate: the final width is not known yet, so the wrapped detail lines may
        // still need more or less height. resizeEvent() corrects it.
        scroll->setFixedHeight(std::min(room, list->sizeHint().height()));
        column->addWidget(scroll);
    }

protected:
    // Wrapped lines make the list's height depend on its width, so the scroll area is fitted again
    // at each new width, still within room_.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!scroll_)
            return;
        // heightForWidth() answers -1 when the height does not depend on the width; the size hint
        // is used then.
        const int needed = list_->heightForWidth(scroll_->viewport()->width());
        scroll_->setFixedHeight(std::min(room_, needed > 0 ? needed : list_->sizeHint().height()));
    }

private:
    QWidget* list_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    int room_ = 0;
};

// The daily saying on the dusk landscape, with the card's soft shadow.
class DailyQuoteCard : public SurfaceCard {
public:
    // The backdrop is a child of the card itself and in no layout, so resizeEvent() has to place
    // it. The saying and the sprout are in the content's layout.
    explicit DailyQuoteCard(QWidget* parent = nullptr)
        : SurfaceCard(nullptr, parent)
        , backdrop_(new LandscapeBackdrop(duskLandscape(), this))
        , quote_(new QuoteLabel)
    {
        setObjectName(QStringLiteral("home-quote"));
        setRadius(22);
        setShadow(true);
        // A transparent border keeps a line from being drawn around the picture.
        setBorderColor(QColor(Qt::transparent));
        setPadding(QMargins(28, 22, 28, 20));
        backdrop_->setObjectName(QStringLiteral("quoteBackdrop"));
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        quote_->setWordWrap(true);
        // Keeps the lines of the saying short on a wide card, leaving the right side to the
        // landscape.
        quote_->setMaximumWidth(290);
        column->addWidget(quote_);
        column->addStretch(1);
        QColor sprout(Qt::white);
        sprout.setAlphaF(0.9f);
        column->addWidget(new SproutMark(sprout, 38), 0, Qt::AlignLeft);
        setContent(content);
    }
    // Lets the screen set the text and font itself; the card goes on owning the label.
    QLabel* quote() const { return quote_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        SurfaceCard::resizeEvent(event);
        backdrop_->setGeometry(rect());
        // Put below its siblings, or it would cover the saying.
        backdrop_->lower();
        // The landscape keeps to the card's rounded corners; the shadow stays outside them.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius(), radius());
        // The mask cuts the child widget to the rounded shape. It is made from the current size,
        // so it must be set again at each resize; an old one would clip a grown card.
        backdrop_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    LandscapeBackdrop* backdrop_;
    QLabel* quote_;
};

// The round profile button: the first letter of the profile name, or a person, in white on a
// lavender dark enough for the letter to reach 4.5:1.
class ProfileButton : public QAbstractButton {
public:
    explicit ProfileButton(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("home-profile"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // arrange() counts on this size: its sums for the header use 40 for each round button.
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x76, 0x6B, 0xBB));
        // Drawn half a pixel inside the widget, so the smoothed edge of the circle is not cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(Qt::white);
        // The text is empty while the name is loading, after an error and when no name is set; the
        // person icon stands for all three.
        if (text().isEmpty()) {
            paintIconGlyph(painter, rect(), components::iconFont(19), glyphText(icons::user));
        } else {
            QFont initial(fonts::figtree);
            initial.setPixelSize(17);
            initial.setWeight(QFont::DemiBold);
            painter.setFont(initial);
            painter.drawText(rect(), Qt::AlignCenter, text().left(1).toUpper());
        }
    }
};

} // namespace

// The limits belong to the wider form: 639 is narrow, 640 medium, 899 still medium and 900 wide.
HomeLayout homeLayoutFor(int width)
{
    if (width < 640)
        return HomeLayout::narrow;
    return width < 900 ? HomeLayout::medium : HomeLayout::wide;
}

// Stacked means that the search field gets a line of its own below the date. It is decided apart
// from the form, since height counts too: 800 x 560 is stacked, 800 x 559 is not although both are
// medium. The wide form never is, as it starts at 900.
bool homeHeaderStacked(QSize size)
{
    return size.width() < 900 && size.height() >= 560;
}

HomeScreen::HomeScreen(ProviderContainer& container, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("homeScreen"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // This widget has no layout: arrange() places its children, and its minimum height tells the
    // scroll area how far to scroll.
    content_ = new QWidget;
    setSeeThroughScrollContent(scroll, content_);

    // In the narrow form's heading style until arrange() picks the form: it is measured as soon
    // as it is shown.
    date_ = new VariantText({}, displayTitleStyle(appPaletteOf(this), true).withSize(21), content_);
    date_->setObjectName(QStringLiteral("home-date"));
    greeting_ = new QLabel(content_);
    greeting_->setObjectName(QStringLiteral("home-greeting"));
    sparkle_ = new SparkleMark(appPaletteOf(this).accent, 15, content_);

    // The handlers below keep this pointer, so the container has to outlive the screen.
    ProviderContainer* scope = &container_;
    auto* search = new SearchPill(SearchPill::Form::button, QString(), content_);
    search->setObjectName(QStringLiteral("home-search"));
    connect(search, &QAbstractButton::clicked, this,
            [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/search")); });
    search_ = search;
    auto* reminders = new HeaderIconButton(QString(), content_);
    reminders->setObjectName(QStringLiteral("home-reminders"));
    connect(reminders, &QAbstractButton::clicked, this, [this] { openUpcomingReminders(); });
    reminders_ = reminders;
    auto* profile = new ProfileButton(content_);
    connect(profile, &QAbstractButton::clicked, this,
            [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings")); });
    profile_ = profile;
    // The button carries the name; it draws only its first letter.
    const auto showName = [profile](const AsyncValue<std::optional<QString>>& name) {
        // Loading, an error and a missing name all come out as an empty text.
        profile->setText(name.hasValue() ? name.value().value_or(QString()) : QString());
        profile->update();
    };
    // Shows the value there is now; the listener below brings later ones.
    showName(container_.read(profileNameProvider));
    keepWhileAlive(
        this, container_.listen(profileNameProvider, [showName](const auto&, const auto& next) { showName(next); }));

    auto* quoteCard = new DailyQuoteCard(content_);
    quoteCard_ = quoteCard;
    quote_ = quoteCard->quote();

    // Expects a card that is a button, since the cast is not checked at run time. The navigator is
    // fetched at the click, not here, and may be null, in which case the tap does nothing.
    const auto cardTo = [this, scope](QWidget* card, QString location) {
        connect(static_cast<QAbstractButton*>(card), &QAbstractButton::clicked, this, [scope, location] {
            if (auto navigator = scope->read(navigatorProvider))
                navigator->go(location);
        });
    };
    plannerCard_ =
        new HomeCard(QStringLiteral("home-planner"), icons::calendarDays, AppTint::sky, HomeCard::Form::rows, content_);
    cardTo(plannerCard_, QStringLiteral("/planner"));
    tasksCard_ =
        new HomeCard(QStringLiteral("home-tasks"), icons::listChecks, AppTint::mint, HomeCard::Form::rows, content_);
    cardTo(tasksCard_, QStringLiteral("/planner/tasks"));
    notebooks_ = new HomeNotebooksCard(container_, this, content_);
    cardTo(notebooks_, QStringLiteral("/notebooks"));
    studyCard_ =
        new HomeCard(QStringLiteral("home-study"), icons::sparkles, AppTint::lavender, HomeCard::Form::text, content_);
    cardTo(studyCard_, QStringLiteral("/ai"));
    // Without a slot the study card itself is what arrange() places. A slot gets the card and
    // answers the widget to place instead; it must keep the card alive, because retranslate() goes
    // on writing to studyCard_.
    studySlot_ = studyCard_;
    if (const HomeStudySlot slot = container_.read(homeStudySlotProvider))
        studySlot_ = slot(content_, studyCard_);
    // Events and tasks arrive separately, and either one refills both cards; their setters report
    // when nothing changed.
    keepWhileAlive(
        this, container_.listen(plannerEventsProvider, [this](const auto&, const auto&) { refreshPlannerCards(); }));
    keepWhileAlive(
        this, container_.listen(plannerTasksProvider, [this](const auto&, const auto&) { refreshPlannerCards(); }));
    // The task rows name and colour a task by its subject.
    keepWhileAlive(this, container_.listen(subjectsById, [this](const auto&, const auto&) { refreshPlannerCards(); }));
}

// The wide and medium forms give the planner cards fixed heights, so there new rows need no new
// arrangement of the screen.
void HomeScreen::refreshPlannerCards()
{
    const bool changed = fillPlannerCards();
    // The narrow form stacks the cards at their contents' heights. The planner's lists arrive
    // one after another at start: they are laid out once, on the next turn of the event loop.
    if (changed && form_ == HomeLayout::narrow && !arrangePending_) {
        // The flag keeps it to one posted event: if tasks arrive after events in the same turn,
        // the second call finds it set and posts nothing.
        arrangePending_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

// Qt sends layout requests of its own too; only one that comes while arrangePending_ is set leads
// to arrange(). If a resize has arranged the screen in the meantime, the flag is already down and
// the posted event does nothing more.
bool HomeScreen::event(QEvent* event)
{
    const bool handled = TranslatedScreen::event(event);
    if (event->type() == QEvent::LayoutRequest && arrangePending_)
        arrange();
    return handled;
}

// Reads the current lists and fills both planner cards; the answer tells refreshPlannerCards()
// whether heights may have changed. Without texts it does nothing, and what arrived by then is
// picked up when retranslate() calls it later. A list that has no value yet counts as empty.
bool HomeScreen::fillPlannerCards()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return false;
    bool changed = false;
    const AppPalette& palette = appPaletteOf(this);
    const QDateTime now = container_.read(appClockProvider)();
    auto* planner = static_cast<HomeCard*>(plannerCard_);
    const std::optional<EventOccurrence> next =
        nextClassOccurrence(container_.read(plannerEventsProvider).valueOr({}), now);
    if (next) {
        // The answers are joined with |= and not with ||, which would skip the remaining setters
        // after the first change.
        changed |= planner->setTexts(texts->homeNextClass(), QString(), texts->homeSeeWholePlanner(), palette);
        // The row is built anew each time and setRows() deletes the one before, so with a class to
        // show the result is true at every refill.
        changed |= planner->setRows({new NextClassRow(&container_, *next, planner->rowsParent())}, palette);
        // The same test as in nextClassBadge(), so the mint tint goes with the text for a class in
        // progress.
        const bool running = next->start <= now;
        changed |= planner->setBadge(nextClassBadge(*texts, *next, now),
                                     palette.tint(running ? AppTint::mint : AppTint::periwinkle));
    } else {
        changed |= planner->setTexts(texts->homeNextClass(),
                                     texts->homeNoClassesComingUp() + QLatin1Char('\n') + texts->homeAddClassesHint(),
                                     texts->homeSeeWholePlanner(), palette);
        // Removes the row of a class that is over; the text set just before is shown in its place.
        changed |= planner->setRows({}, palette);
        changed |= planner->setBadge(QString(), palette.tint(AppTint::periwinkle));
    }
    auto* tasks = static_cast<HomeCard*>(tasksCard_);
    const std::vector<PlannerTask> due = openTasksDueByToday(container_.read(plannerTasksProvider).valueOr({}), now);
    std::vector<QWidget*> rows;
    // At most three rows, the earliest due as the list is sorted; with five tasks due, two are
    // found only through the link.
    for (size_t i = 0; i < std::min<size_t>(3, due.size()); ++i)
        rows.push_back(new CompactTaskRow(&container_, due[i], tasks->rowsParent()));
    // The line of text is given only when there are no rows, so the card shows one or the other.
    changed |= tasks->setTexts(texts->homeToDoToday(), rows.empty() ? texts->homeNothingToDoToday() : QString(),
                               texts->homeSeeAllTasks(), palette);
    changed |= tasks->setRows(rows, palette);
    return changed;
}

QString HomeScreen::nextClassBadgeText() const
{
    return static_cast<HomeCard*>(plannerCard_)->badgeText();
}

QStringList HomeScreen::nextClassLines() const
{
    const auto& rows = static_cast<HomeCard*>(plannerCard_)->rows();
    // The cast holds because fillPlannerCards() puts nothing but a NextClassRow into this card.
    return rows.empty() ? QStringList() : static_cast<NextClassRow*>(rows.front())->lines();
}

QString HomeScreen::todayTasksText() const
{
    const auto* card = static_cast<HomeCard*>(tasksCard_);
    // With no rows the card shows its line of text, so that is the answer; otherwise it is the
    // first line of each row, one per line.
    if (card->rows().empty())
        return card->bodyText();
    QStringList titles;
    for (QWidget* row : card->rows())
        titles << static_cast<CompactTaskRow*>(row)->firstLine();
    return titles.join(QLatin1Char('\n'));
}

// The rows belong to the card and are deleted at the next refill, so a caller must not keep them
// past a change of the planner's data.
std::vector<CompactTaskRow*> HomeScreen::todayTaskRows() const
{
    std::vector<CompactTaskRow*> rows;
    for (QWidget* row : static_cast<HomeCard*>(tasksCard_)->rows())
        rows.push_back(static_cast<CompactTaskRow*>(row));
    return rows;
}

void HomeScreen::openUpcomingReminders()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    // The sheet gets up to 70 percent of the window's height, cut to whole pixels: 560 of 800. It
    // is made without a parent and handed to the bottom sheet.
    ModalBottomSheet::open(
        window(), new UpcomingRemindersSheet(container_, *texts, appPaletteOf(this), int(window()->height() * 0.7)));
}

QString HomeScreen::greetingText() const
{
    return greeting_->text();
}

QString HomeScreen::dateText() const
{
    // The wording picked for the present width, which can change when the screen is resized.
    return date_->shownText();
}

QString HomeScreen::quoteText() const
{
    return quote_->text();
}

// Refills whatever depends on language, theme or the time, then arranges the screen. Without texts
// it leaves everything as it is.
void HomeScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    const QDateTime now = container_.read(appClockProvider)();
    // Kept in a field because arrange() hands them to the heading again at each resize, without
    // asking for the texts.
    dateCandidates_ = homeDateCandidates(*texts, now);
    greeting_->setText(greetingFor(*texts, now.time().hour()));
    quote_->setText(pickDailyItem(dailyQuotes(*texts), now.date()));
    // The form as last noted. If a resize then brings another one, resizeEvent() calls this method
    // again.
    const bool narrow = form_ == HomeLayout::narrow;
    TextStyle greeting = displayTitleStyle(palette, narrow);
    greeting.size = narrow ? 16 : 19;
    greeting.color = palette.accent;
    // The colour goes into the label's own style sheet: when the theme's style sheet is set again
    // above it, Qt puts back the palette the label had before it was styled (black text).
    styleCardLabel(greeting_, greeting);
    // The mark holds a fixed colour, so a change of theme needs a new painter with the new accent.
    static_cast<SparkleMark*>(sparkle_)->setPainter(std::make_shared<SparkleMarkPainter>(palette.accent));
    QFont quoteFont(fonts::dmSerifText);
    quoteFont.setPixelSize(21);
    quote_->setFont(quoteFont);

    static_cast<SearchPill*>(search_)->setHint(texts->homeSearchHint());
    reminders_->setToolTip(texts->homeUpcomingReminders());
    profile_->setToolTip(texts->homeProfileAndSettings());
    // The answer can be dropped here, as arrange() follows in any case.
    fillPlannerCards();
    static_cast<HomeNotebooksCard*>(notebooks_)->setTexts(texts->navNotebooks(), texts->homeSeeAll(), palette);
    static_cast<HomeCard*>(studyCard_)
        ->setTexts(texts->studyHubTitle(), texts->homeStudyCardText(), texts->homeStudyStart(), palette);
    // Must stay last: the greeting, the date and, in the narrow form, the planner cards are
    // measured with the texts set above.
    arrange();
}

// Places everything from top to bottom, with y as the running top edge. It may be called at any
// time after construction and sets each geometry anew, so nothing depends on the arrangement
// before.
void HomeScreen::arrange()
{
    // Lowered first, so that a request still in the queue does not arrange the screen a second
    // time.
    arrangePending_ = false;
    // Below 320 the layout stops shrinking: the narrow form then has 320 - 20 - 16 = 284 for its
    // content.
    const int w = std::max(width(), 320);
    noteForm();
    const bool narrow = form_ == HomeLayout::narrow;
    const int left = narrow ? 20 : 40;
    const int right = narrow ? 16 : 28;
    const int inner = w - left - right;
    const AppPalette& palette = appPaletteOf(this);

    // Header: the date heading is the longest candidate that fits on one line.
    int y = stacked_ && narrow ? 14 : 30;
    // The room the controls take from the heading. Stacked, these are the two buttons with their
    // gaps: 88 in the narrow form, 96 in the medium one. Otherwise the search field joins them: 16
    // + 270 + 10 + 40 + 8 + 40 = 384.
    const int controlsWidth = stacked_ ? (40 + 8 + (narrow ? 0 : 8) + 40) : (16 + 270 + 10 + 40 + 8 + 40);
    const int textWidth = inner - controlsWidth;
    TextStyle heading = displayTitleStyle(palette, narrow);
    heading.size = narrow ? 21 : 25;
    date_->setTextStyle(heading);
    // Style and candidates come before the size hint is read, as the height follows from them.
    date_->setVariants(dateCandidates_);
    const int dateHeight = date_->sizeHint().height();
    date_->setGeometry(left, y, textWidth, dateHeight);
    const int greetY = y + dateHeight + 2;
    // The greeting keeps its sparkle on the line: shrunk a little when that is enough, else wrapped.
    TextStyle greetingStyle = displayTitleStyle(palette, narrow);
    greetingStyle.size = narrow ? 16 : 19;
    QFont greetingFont = greetingStyle.font();
    const int sparkleRoom = 8 + (narrow ? 13 : 15);
    const double needed = QFontMetricsF(greetingFont).horizontalAdvance(greeting_->text());
    // An empty result means that shrinking is not enough and the text has to wrap; below 1 the
    // font is scaled, otherwise it stays as it is.
    const auto scale = fittedTextScale(needed, std::max(1, textWidth - sparkleRoom));
    if (scale && *scale < 1.0)
        greetingFont.setPointSizeF(greetingFont.pointSizeF() * *scale);
    greeting_->setFont(greetingFont);
    greeting_->setWordWrap(!scale);
    // On one line the label is only as wide as its text plus 2 spare pixels, so the sparkle stands
    // right after the last word. Wrapped, it takes the full width less the sparkle's room.
    const int greetWidth = scale
        ? std::min(textWidth - sparkleRoom, QFontMetrics(greetingFont).horizontalAdvance(greeting_->text()) + 2)
        : textWidth - sparkleRoom;
    const int greetHeight = scale ? QFontMetrics(greetingFont).height() : greeting_->heightForWidth(greetWidth);
    greeting_->setGeometry(left, greetY, greetWidth, greetHeight);
    const int sparkleSide = narrow ? 13 : 15;
    sparkle_->setGeometry(left + greetWidth + 8, greetY + (greetHeight - sparkleSide) / 2, sparkleSide, sparkleSide);
    const int headerBottom = greetY + greetHeight;
    // Centres the 40 high buttons on date and greeting together: from 30 to 86 they start at 30 +
    // (56 - 40) / 2 = 38.
    const int controlsY = y + (headerBottom - y - 40) / 2;
    // The controls are placed from the right edge inwards. At a width of 1000 the profile button
    // is at 932, the reminders at 884 and an unstacked search field at 884 - 10 - 270 = 604.
    int x = left + inner - 40;
    profile_->setGeometry(x, controlsY, 40, 40);
    x -= 8 + 40;
    reminders_->setGeometry(x, controlsY, 40, 40);
    if (stacked_) {
        y = headerBottom + (narrow ? 12 : 16);
        search_->setGeometry(left, y, inner, 44);
        y += 44;
    } else {
        // The field is 44 high beside buttons of 40, so it starts 2 higher to share their centre
        // line.
        search_->setGeometry(x - 10 - 270, controlsY - 2, 270, 44);
        y = headerBottom;
    }
    y += narrow ? 14 : 18;

    const int gap = 18;
    switch (form_) {
    case HomeLayout::wide: {
        // Two gaps go off first, then the shares are cut to whole pixels. At a width of 1000,
        // inner is 932 and row 896: 344 for the quote, 241 for the tasks, and the planner takes
        // the remaining 311, so that rounding leaves no gap at the right.
        const int row = inner - 2 * gap;
        const int quoteWidth = static_cast<int>(row * 0.385);
        const int tasksWidth = static_cast<int>(row * 0.27);
        const int plannerWidth = row - quoteWidth - tasksWidth;
        quoteCard_->setGeometry(left, y, quoteWidth, 272);
        plannerCard_->setGeometry(left + quoteWidth + gap, y, plannerWidth, 272);
        tasksCard_->setGeometry(left + quoteWidth + plannerWidth + 2 * gap, y, tasksWidth, 272);
        y += 272 + 22;
        static_cast<HomeNotebooksCard*>(notebooks_)->setStripHeight(150);
        // The lower row reuses tasksWidth, so the study slot stands exactly under the tasks card:
        // at a width of 1000 both start at 731.
        notebooks_->setGeometry(left, y, inner - tasksWidth - gap, 280);
        studySlot_->setGeometry(left + inner - tasksWidth, y, tasksWidth, 280);
        y += 280;
        break;
    }
    case HomeLayout::medium: {
        quoteCard_->setGeometry(left, y, inner, 220);
        y += 220 + gap;
        const int half = (inner - gap) / 2;
        plannerCard_->setGeometry(left, y, half, 262);
        // Takes what is left instead of a second half, so an odd pixel is not lost: 633 gives 307
        // and 308 with the gap of 18.
        tasksCard_->setGeometry(left + half + gap, y, inner - half - gap, 262);
        y += 262 + 22;
        static_cast<HomeNotebooksCard*>(notebooks_)->setStripHeight(180);
        notebooks_->setGeometry(left, y, inner, 290);
        y += 290 + gap;
        studySlot_->setGeometry(left, y, inner, 220);
        y += 220;
        break;
    }
    case HomeLayout::narrow: {
        quoteCard_->setGeometry(left, y, inner, 190);
        y += 190 + 16;
        // The planner's cards take the height their content needs.
        const auto needed = [inner](const QWidget* card) {
            // Wrapped titles and texts make the height depend on the width; a result that is not
            // positive means it does not, and the size hint serves.
            const int height = card->heightForWidth(inner);
            return height > 0 ? height : card->sizeHint().height();
        };
        const int plannerHeight = needed(plannerCard_);
        plannerCard_->setGeometry(left, y, inner, plannerHeight);
        y += plannerHeight + 16;
        // Measured anew at each call, since the number of rows changes with the tasks; the cards
        // below move down with it.
        const int tasksHeight = needed(tasksCard_);
        tasksCard_->setGeometry(left, y, inner, tasksHeight);
        y += tasksHeight + 20;
        static_cast<HomeNotebooksCard*>(notebooks_)->setStripHeight(140);
        notebooks_->setGeometry(left, y, inner, 262);
        y += 262 + 16;
        studySlot_->setGeometry(left, y, inner, 220);
        y += 220;
        break;
    }
    }
    // The last 28 are the margin under the bottom card. The scroll area may stretch the content
    // beyond this height but not squeeze it below, so a low window scrolls.
    content_->setMinimumHeight(y + 28);
}

// The one place where form_ and stacked_ are set, shared by arrange() and by resizes of a hidden
// screen, so both go by the same limits.
void HomeScreen::noteForm()
{
    form_ = homeLayoutFor(std::max(width(), 320));
    stacked_ = homeHeaderStacked(size());
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden, the screen only notes its form: showing it fills it in and lays it out once.
    if (!isVisible()) {
        noteForm();
        return;
    }
    // Remembered before arrange(), which notes the new form.
    const HomeLayout before = form_;
    arrange();
    // The greeting's style is chosen by form in retranslate(), so crossing a limit, say from 650
    // to 630, needs the texts styled again. That call ends in a second arrange(), which measures
    // them in their new style; a resize within one form does without it.
    if (before != form_)
        retranslate();
}

} // namespace brivane
