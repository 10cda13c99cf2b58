#include "app/l10n/app_texts_scope.h"

#include "app/l10n/app_texts_lookup.h"

#include <QObject>
#include <QWidget>

namespace brivane {

namespace {

// Held as a child object of the scope's widget, so the catalogue goes with the widget.
class AppTextsHolder final : public QObject {
public:
    AppTextsHolder(QWidget* scope, std::shared_ptr<const AppLocalizations> texts)
        : QObject(scope)
        , texts(std::move(texts))
    {
    }
    std::shared_ptr<const AppLocalizations> texts;
};

AppTextsHolder* holderOf(const QWidget* widget)
{
    for (QObject* child : widget->children()) {
        if (auto* holder = dynamic_cast<AppTextsHolder*>(child))
            return holder;
    }
    return nullptr;
}

} // namespace

void installAppTexts(QWidget* scope, std::shared_ptr<const AppLocalizations> texts)
{
    if (!scope)
        return;
    AppTextsHolder* holder = holderOf(scope);
    if (!texts) {
        delete holder;
        return;
    }
    if (holder)
        holder->texts = std::move(texts);
    else
        new AppTextsHolder(scope, std::move(texts));
}

const AppLocalizations* findAppTexts(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (const AppTextsHolder* holder = holderOf(widget))
            return holder->texts.get();
    }
    return nullptr;
}

const AppLocalizations& appTextsOf(const QWidget* context)
{
    if (const AppLocalizations* texts = findAppTexts(context))
        return *texts;
    throw AppTextsNotInstalled();
}

const AppLocalizations& appTextsOrEnglish(const QWidget* context)
{
    if (const AppLocalizations* texts = findAppTexts(context))
        return *texts;
    static const std::unique_ptr<AppLocalizations> english = lookupAppTexts(u"en");
    return *english;
}

} // namespace brivane
