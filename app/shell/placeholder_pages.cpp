#include "placeholder_pages.h"

#include "app/l10n/app_texts_scope.h"
#include "app/shell/theme/app_theme.h"
#include "app/shell/theme/text_styles.h"
#include "platform/router/router.h"
#include "platform/widgets/navigation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace brivane {

PlaceholderPage::PlaceholderPage(QString objectName, TitleOf title, QWidget* parent)
    : QWidget(parent)
    , titleOf_(std::move(title))
    , title_(new QLabel)
{
    setObjectName(std::move(objectName));
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(title_);
}

QString PlaceholderPage::title() const
{
    return title_->text();
}

void PlaceholderPage::retranslate()
{
    try {
        title_->setText(titleOf_(appTextsOf(this)));
    } catch (const AppTextsNotInstalled&) {
        return; // not inside the app root yet
    }
    const AppPalette& palette = appPaletteOf(this);
    title_->setFont(serifTitleStyle(palette, 32).font());
    QPalette colors = title_->palette();
    colors.setColor(QPalette::WindowText, palette.title);
    title_->setPalette(colors);
}

void PlaceholderPage::showEvent(QShowEvent* event)
{
    retranslate();
    QWidget::showEvent(event);
}

void PlaceholderPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

namespace {

class SectionFrame : public QWidget {
public:
    SectionFrame(Router& router, QWidget* content)
        : router_(&router)
        , rail_(new NavigationRail)
    {
        setObjectName(QStringLiteral("sectionFrame"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(rail_);
        layout->addWidget(content, 1);
        connect(rail_, &NavigationView::destinationSelected, this, [this](int index) {
            if (router_)
                router_->goBranch(index);
        });
        connect(router_, &Router::changed, this, [this] {
            if (router_ && router_->currentBranch() >= 0)
                rail_->setCurrentIndex(router_->currentBranch());
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        retranslate();
        QWidget::showEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate()
    {
        const AppLocalizations* texts = nullptr;
        try {
            texts = &appTextsOf(this);
        } catch (const AppTextsNotInstalled&) {
            return;
        }
        const int current = router_ ? router_->currentBranch() : 0;
        rail_->setDestinations({{QString(), texts->navHome()},
                                {QString(), texts->navNotebooks()},
                                {QString(), texts->navPlanner()},
                                {QString(), texts->lectures()},
                                {QString(), texts->studyHubTitle()}});
        for (int i = 0; i < rail_->count(); ++i)
            rail_->destinationButton(i)->setObjectName(QStringLiteral("nav-%1").arg(i));
        rail_->setCurrentIndex(current);
    }

    QPointer<Router> router_;
    NavigationRail* rail_;
};

} // namespace

QWidget* buildSectionFrame(Router& router, QWidget* content)
{
    return new SectionFrame(router, content);
}

} // namespace brivane
