#include "app/l10n/app_texts_scope.h"

#include "app/l10n/app_texts_lookup.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace brivane {

namespace {

class AppTextsHolder;

// The scopes by widget, so that a look-up from deep in a screen asks each ancestor once instead
// of going through each ancestor's children (a page of a hundred tiles made every tile's look-up
// cost microseconds). Never destroyed: a holder may go after static destruction has begun.
QHash<const QWidget*, AppTextsHolder*>& holders()
{
    static auto* byScope = new QHash<const QWidget*, AppTextsHolder*>;
    return *byScope;
}

// Held as a child object of the scope's widget, so the catalogue goes with the widget.
class AppTextsHolder final : public QObject {
public:
    AppTextsHolder(QWidget* scope, std::shared_ptr<const AppLocalizations> texts)
        : QObject(scope)
        , texts(std::move(texts))
        , scope_(scope)
    {
        holders().insert(scope, this);
    }
    ~AppTextsHolder() override { holders().remove(scope_); }
    std::shared_ptr<const AppLocalizations> texts;

private:
    const QWidget* scope_;
};

AppTextsHolder* holderOf(const QWidget* widget)
{
    return holders().value(widget, nullptr);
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
