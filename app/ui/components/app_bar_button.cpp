#include "app/ui/components/app_bar_button.h"

#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/toolkit_labels.h"

#include <QFont>
#include <QLocale>
#include <QToolButton>

namespace brivane {

QToolButton* appBarButton(const QString& glyph, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    QFont font(fonts::materialIcons);
    font.setPixelSize(22);
    button->setFont(font);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

QToolButton* appBarBackButton(const QString& localeName, QWidget* parent)
{
    QToolButton* button =
        appBarButton(glyphText(icons::material::arrowBack), toolkitLabelsFor(QLocale(localeName)).back, parent);
    button->setObjectName(QStringLiteral("backButton"));
    // A page opens with nothing focused or with focus left where the previous page had it: a
    // back button that could take focus would be pressed by the first Space typed. Escape,
    // Alt+Left and the mouse's back button leave the page from the keyboard instead.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* glyphButton(char32_t glyph, double pixels, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(glyphText(glyph));
    button->setFont(components::iconFont(pixels));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace brivane
