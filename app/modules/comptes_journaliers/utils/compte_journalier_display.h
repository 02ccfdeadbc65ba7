#pragma once

#include "app/utils/precise_date_time.h"

#include <QMap>
#include <QString>

#include <optional>

namespace app {

// How the daily accounts screens write an account's figures.
class CompteJournalierDisplay
{
public:
    enum class Tone { Positive, Negative, Neutral };

    // A balance as stored: "0 GNF" when empty, whole francs grouped by
    // three ("-2 500 GNF"), a decimal with two decimals ("1250.50 GNF"),
    // any other text as it is, followed by " GNF".
    static QString formatMontant(const std::optional<QString> &solde);
    // Above zero, below zero, or zero and unreadable.
    static Tone soldeTone(const std::optional<QString> &solde);
    // dd/MM/yyyy in local time.
    static QString formatDate(const PreciseDateTime &date);
    // The text of a key whose placeholders are written "{name}".
    static QString filled(const char *key, const QMap<QString, QString> &values);
    // The badge letter of a name: its first letter, upper case; "?" when blank.
    static QString initialOf(const QString &nom);
};

} // namespace app
