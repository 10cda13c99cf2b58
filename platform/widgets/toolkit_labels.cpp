#include "platform/widgets/toolkit_labels.h"

#include <QHash>

namespace brivane {

const ToolkitLabels& toolkitLabelsFor(const QLocale& locale)
{
    static const QHash<QLocale::Language, ToolkitLabels> labels{
        {QLocale::English, {"Cancel", "OK", "Close", "Back"}},
        {QLocale::Italian, {"Annulla", "OK", "Chiudi", "Indietro"}},
        {QLocale::Spanish, {"Cancelar", "Aceptar", "Cerrar", "Atrás"}},
        {QLocale::French, {"Annuler", "OK", "Fermer", "Retour"}},
        {QLocale::German, {"Abbrechen", "OK", "Schließen", "Zurück"}},
        {QLocale::Portuguese, {"Cancelar", "OK", "Fechar", "Voltar"}},
        {QLocale::Romanian, {"Anulează", "OK", "Închide", "Înapoi"}},
        {QLocale::Polish, {"Anuluj", "OK", "Zamknij", "Wstecz"}},
    };
    const auto found = labels.constFind(locale.language());
    return found != labels.constEnd() ? *found : *labels.constFind(QLocale::English);
}

} // namespace brivane
