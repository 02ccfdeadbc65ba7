/*
 * Supplies the console lines of the synchronisation steps from one constant table, searched in two
 * passes. The first pass looks for a line written for the given key and event; the second falls
 * back to the line shared by every key and puts the caller's label into it. The choice is made
 * event by event, so a key may word some moments itself and leave the others to the shared lines.
 * The %1 mark stays in the returned text for the caller to fill. Nothing here keeps state, so
 * calls may come in any order.
 */
#include "app/services/sync/sync_log_texts.h"


namespace app {

namespace {

// One row of the table. It holds plain pointers to string literals so that the whole table can be
// constexpr; a QString is made when a line is asked for.
struct SyncLogLine
{
    // Compared as Latin-1 with the caller's key, exactly and with case, so a key added here has to
    // be plain ASCII.
    const char *key; // nullptr: the common line, with {label}
    SyncLogEvent event;
    // UTF-8 bytes with up to two marks: {label}, replaced in the shared lines alone, and %1, left
    // for the caller. A keyed line must spell out its own wording, since a {label} in it would be
    // printed as it stands.
    const char *text;
};

// Kept in UTF-8 as the console shows them.
constexpr SyncLogLine kSyncLogLines[] = {
    {nullptr, SyncLogEvent::Start, "🔄 SyncService: Début de la synchronisation des {label}..."},
    {nullptr, SyncLogEvent::End, "✅ SyncService: Synchronisation des {label} terminée"},
    {nullptr, SyncLogEvent::Failed, "❌ SyncService: Erreur lors de la synchronisation des {label} - %1"},
    {nullptr, SyncLogEvent::PullStart, "📥 SyncService: Récupération des {label} du serveur..."},
    {nullptr, SyncLogEvent::Pulled, "✅ SyncService: %1 {label} récupérées du serveur"},
    {nullptr, SyncLogEvent::PullFailed, "❌ SyncService: Erreur lors de la récupération des {label} - %1"},
    {nullptr, SyncLogEvent::DeletionsToSend, "📤 SyncService: %1 {label} supprimées à synchroniser"},
    {nullptr, SyncLogEvent::ChangesToSend, "📤 SyncService: %1 {label} à synchroniser"},
    {nullptr, SyncLogEvent::PushFailed, "❌ SyncService: Erreur lors de l'envoi des {label} - %1"},
    {nullptr, SyncLogEvent::ParseFailed, "❌ SyncService: Erreur lors du parsing ({label}) - %1"},

    {"annees", SyncLogEvent::Start, "🔄 SyncService: Début de la synchronisation des années scolaires..."},
    {"annees", SyncLogEvent::End, "✅ SyncService: Synchronisation des années scolaires terminée"},
    {"annees", SyncLogEvent::Failed, "❌ SyncService: Erreur lors de la synchronisation des années scolaires - %1"},
    {"annees", SyncLogEvent::PullStart, "📥 SyncService: Récupération des années scolaires du serveur..."},
    {"annees", SyncLogEvent::Pulled, "✅ SyncService: %1 années scolaires récupérées du serveur"},
    {"annees", SyncLogEvent::PullFailed, "❌ SyncService: Erreur lors de la récupération des années scolaires - %1"},
    {"annees", SyncLogEvent::ChangesToSend, "📤 SyncService: %1 années scolaires à synchroniser"},
    {"annees", SyncLogEvent::PushFailed, "❌ SyncService: Erreur lors de l'envoi des années scolaires - %1"},

    {"matiere_classes", SyncLogEvent::Start, "🔄 SyncService: Début de la synchronisation des matières de classe..."},
    {"matiere_classes", SyncLogEvent::End, "✅ SyncService: Synchronisation des matières de classe terminée"},
    {"matiere_classes", SyncLogEvent::Failed,
     "❌ SyncService: Erreur lors de la synchronisation des matières de classe - %1"},
    {"matiere_classes", SyncLogEvent::PullStart, "📥 SyncService: Récupération des matières de classe du serveur..."},
    {"matiere_classes", SyncLogEvent::Pulled, "✅ SyncService: %1 matières de classe récupérées du serveur"},
    {"matiere_classes", SyncLogEvent::PullFailed,
     "❌ SyncService: Erreur lors de la récupération des matières de classe - %1"},
    {"matiere_classes", SyncLogEvent::DeletionsToSend, "📤 SyncService: %1 matières de classe supprimées à synchroniser"},
    {"matiere_classes", SyncLogEvent::ChangesToSend, "📤 SyncService: %1 matières de classe à synchroniser"},
    {"matiere_classes", SyncLogEvent::PushFailed, "❌ SyncService: Erreur lors de l'envoi des matières de classe - %1"},

    {"groupes", SyncLogEvent::Pulled, "✅ SyncService: %1 groupes récupérés du serveur"},
    {"groupes", SyncLogEvent::DeletionsToSend, "📤 SyncService: %1 groupes supprimés à synchroniser"},

    {"parametres_paiement", SyncLogEvent::Start, "🔄 SyncService: Début de la synchronisation des paramètres de paiement..."},
    {"parametres_paiement", SyncLogEvent::End, "✅ SyncService: Synchronisation des paramètres de paiement terminée"},
    {"parametres_paiement", SyncLogEvent::Failed,
     "❌ SyncService: Erreur lors de la synchronisation des paramètres de paiement - %1"},
    {"parametres_paiement", SyncLogEvent::PullStart,
     "📥 SyncService: Récupération des paramètres de paiement du serveur..."},
    {"parametres_paiement", SyncLogEvent::Pulled, "✅ SyncService: %1 paramètres de paiement récupérés du serveur"},
    {"parametres_paiement", SyncLogEvent::PullFailed,
     "❌ SyncService: Erreur lors de la récupération des paramètres de paiement - %1"},
    {"parametres_paiement", SyncLogEvent::DeletionsToSend,
     "📤 SyncService: %1 paramètres paiement supprimés à synchroniser"},
    {"parametres_paiement", SyncLogEvent::ChangesToSend, "📤 SyncService: %1 paramètres de paiement à synchroniser"},
    {"parametres_paiement", SyncLogEvent::PushFailed,
     "❌ SyncService: Erreur lors de l'envoi des paramètres de paiement - %1"},

    {"parametres_frais_scolarite", SyncLogEvent::Start,
     "🔄 SyncService: Début de la synchronisation des paramètres de frais de scolarité..."},
    {"parametres_frais_scolarite", SyncLogEvent::End,
     "✅ SyncService: Synchronisation des paramètres de frais de scolarité terminée"},
    {"parametres_frais_scolarite", SyncLogEvent::Failed,
     "❌ SyncService: Erreur lors de la synchronisation des paramètres de frais de scolarité - %1"},
    {"parametres_frais_scolarite", SyncLogEvent::Pulled,
     "✅ SyncService: %1 paramètres de frais de scolarité reçus du serveur"},
    {"parametres_frais_scolarite", SyncLogEvent::PullFailed,
     "❌ SyncService: Erreur lors de la récupération des paramètres de frais de scolarité du serveur - %1"},
    {"parametres_frais_scolarite", SyncLogEvent::DeletionsToSend,
     "📤 SyncService: %1 paramètres frais scolarité supprimés à synchroniser"},
    {"parametres_frais_scolarite", SyncLogEvent::ChangesToSend,
     "📤 SyncService: %1 paramètres frais scolarité à synchroniser"},
    {"parametres_frais_scolarite", SyncLogEvent::PushFailed,
     "❌ SyncService: Erreur lors de l'envoi des paramètres de frais de scolarité locaux - %1"},

    {"frais_fournitures", SyncLogEvent::End, "✅ SyncService: Synchronisation frais fournitures terminée"},
    {"frais_fournitures", SyncLogEvent::Failed, "❌ SyncService: Erreur sync frais fournitures - %1"},
    {"frais_fournitures", SyncLogEvent::PullFailed, "❌ SyncService: Erreur pull frais fournitures - %1"},
    {"frais_fournitures", SyncLogEvent::PushFailed, "❌ SyncService: Erreur push frais fournitures - %1"},

    {"historiques_journaux_comptables", SyncLogEvent::End,
     "✅ SyncService: historiques journaux comptables synchronisés"},
    {"historiques_journaux_comptables", SyncLogEvent::Failed, "❌ SyncService: syncHistoriquesJournauxComptables - %1"},
};

// Gives the line that `key` words itself for `event`, or nullptr when it has none. The pointer
// leads into the constant table, so it stays valid for the whole run of the program and nobody has
// to free it.
const SyncLogLine *findSyncLogLine(SyncLogEvent event, const QString &key)
{
    // The first match wins, so a second row with the same key and event would not be reached. The
    // test of entry.key keeps the shared rows out: a QLatin1String made from nullptr is empty and
    // would equal an empty key, and the raw text with {label} would then be returned as if it were
    // that key's own.
    for (const SyncLogLine &entry : kSyncLogLines)
        if (entry.event == event && entry.key && key == QLatin1String(entry.key))
            return &entry;
    // An ordinary result rather than an error: "groupes" words Pulled and DeletionsToSend, for
    // instance, and comes through here for Start.
    return nullptr;
}

} // namespace

// Two calls show both paths. Start with "annees" returns that key's own line and ignores the
// label. Start with "groupes" and the label "groupes" finds no own line and gives "Début de la
// synchronisation des groupes...". An unknown or empty key takes the second path too, where a
// label left out leaves a gap after "des".
QString SyncLogTexts::line(SyncLogEvent event, const QString &key, const QString &label)
{
    // The own line has to be tried first, because the shared one exists for each event and would
    // otherwise hide it. fromUtf8 is needed for the accents and symbols, which a Latin-1
    // conversion would garble.
    if (const SyncLogLine *own = findSyncLogLine(event, key))
        return QString::fromUtf8(own->text);
    // The label goes in before the caller fills %1, so it must not hold a percent sign followed by
    // a digit: arg() would take that for a place to fill. Each current event has one shared row,
    // and ParseFailed has no other kind.
    for (const SyncLogLine &entry : kSyncLogLines)
        if (!entry.key && entry.event == event)
            return QString::fromUtf8(entry.text).replace(QStringLiteral("{label}"), label);
    // Reached when an event has neither kind of row, as would happen to a value added to the enum
    // without a shared line; the caller then gets an empty text.
    return {};
}

} // namespace app
