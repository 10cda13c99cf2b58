/*
 * Maps an app locale to one of eight recognition languages, looking only at its language part.
 */
#include "app/library/handwriting/handwriting_recognizer.h"

#include "app/l10n/app_texts_lookup.h"

#include <QRegularExpression>

namespace brivane {

QString handwritingLanguageFor(const QString& appLocale)
{
    // Without a separator indexOf gives -1 and the whole locale is used; "pt_BR.UTF-8" is cut at
    // index 2 to "pt".
    const qsizetype end = appLocale.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    const QString language = canonicalLanguageCode(end < 0 ? QStringView(appLocale) : QStringView(appLocale).left(end));
    if (language == u"it" || language == u"es" || language == u"fr" || language == u"de" || language == u"pl")
        return language;
    if (language == u"pt")
        return QStringLiteral("pt-BR");
    if (language == u"ro")
        return QStringLiteral("ro-RO");
    return QStringLiteral("en-US");
}

} // namespace brivane
