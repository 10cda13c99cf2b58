/*
 * Turns a locale's language into one shared row of captions. The table is built once, on the first
 * call, and callers get a reference into it that stays valid while the program runs.
 */
#include "platform/widgets/toolkit_labels.h"

#include <QHash>

namespace brivane {

const ToolkitLabels& toolkitLabelsFor(const QLocale& locale)
{
    // The strings fill ToolkitLabels by position, so each row must keep the order of the struct's
    // fields; two swapped captions would still compile.
    static const QHash<QLocale::Language, ToolkitLabels> labels{
        {QLocale::English,
         {"Cancel", "OK", "Close", "Back", "Delete", "Select date", "Select time", "Previous", "Next", "Open"}},
        {QLocale::Italian,
         {"Annulla", "OK", "Chiudi", "Indietro", "Elimina", "Seleziona data", "Seleziona ora", "Precedente",
          "Successivo", "Apri"}},
        {QLocale::Spanish,
         {"Cancelar", "Aceptar", "Cerrar", "Atrás", "Eliminar", "Seleccionar fecha", "Seleccionar hora", "Anterior",
          "Siguiente", "Abrir"}},
        {QLocale::French,
         {"Annuler", "OK", "Fermer", "Retour", "Supprimer", "Choisir une date", "Choisir une heure", "Précédent",
          "Suivant", "Ouvrir"}},
        {QLocale::German,
         {"Abbrechen", "OK", "Schließen", "Zurück", "Löschen", "Datum auswählen", "Uhrzeit auswählen", "Zurück",
          "Weiter", "Öffnen"}},
        {QLocale::Portuguese,
         {"Cancelar", "OK", "Fechar", "Voltar", "Excluir", "Selecionar data", "Selecionar hora", "Anterior", "Próximo",
          "Abrir"}},
        {QLocale::Romanian,
         {"Anulează", "OK", "Închide", "Înapoi", "Șterge", "Selectează data", "Selectează ora", "Înapoi", "Înainte",
          "Deschide"}},
        {QLocale::Polish,
         {"Anuluj", "OK", "Zamknij", "Wstecz", "Usuń", "Wybierz datę", "Wybierz godzinę", "Poprzedni", "Następny",
          "Otwórz"}},
    };
    // Only the language counts, not the country: de_AT and de_CH both find the German row. The
    // fallback is dereferenced without a test, so the English row must stay in the table.
    const auto found = labels.constFind(locale.language());
    return found != labels.constEnd() ? *found : *labels.constFind(QLocale::English);
}

} // namespace brivane
