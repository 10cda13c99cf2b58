#include "platform/widgets/toolkit_labels.h"

#include <QHash>

namespace brivane {

const ToolkitLabels& toolkitLabelsFor(const QLocale& locale)
{
    static const QHash<QLocale::Language, ToolkitLabels> labels{
        {QLocale::English, {"Cancel", "OK", "Close", "Back", "Delete"}},
        {QLocale::Italian, {"Annulla", "OK", "Chiudi", "Indietro", "Elimina"}},
        {QLocale::Spanish, {"Cancelar", "Aceptar", "Cerrar", "Atrás", "Eliminar"}},
        {QLocale::French, {"Annuler", "OK", "Fermer", "Retour", "Supprimer"}},
        {QLocale::German, {"Abbrechen", "OK", "Schließen", "Zurück", "Löschen"}},
        {QLocale::Portuguese, {"Cancelar", "OK", "Fechar", "Voltar", "Excluir"}},
        {QLocale::Romanian, {"Anulează", "OK", "Închide", "Înapoi", "Șterge"}},
        {QLocale::Polish, {"Anuluj", "OK", "Zamknij", "Wstecz", "Usuń"}},
    };
    const auto found = labels.constFind(locale.language());
    return found != labels.constEnd() ? *found : *labels.constFind(QLocale::English);
}

} // namespace brivane
