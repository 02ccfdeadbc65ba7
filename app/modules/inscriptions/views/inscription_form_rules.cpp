#include "app/modules/inscriptions/views/inscription_form_rules.h"

#include "app/core/service_registry.h"
#include "app/services/config_app/theme_service.h"

#include <cmath>

namespace app {

InscriptionFormRules::WidthClass InscriptionFormRules::widthClassFor(int windowWidth)
{
    WidthClass c;
    if (windowWidth > 1024) {
        c.widthFactor = 0.70;
        c.radius = 20;
        c.headerInset = 28;
        c.headerIcon = 28;
        c.closeIcon = 22;
        c.titleSize = 22;
        c.subtitleSize = 13;
        c.panelInset = 32;
    } else if (windowWidth > 600) {
        c.widthFactor = 0.85;
        c.radius = 16;
        c.panelInset = 24;
    }
    return c;
}

double InscriptionFormRules::dialogMaxWidth(int windowWidth)
{
    return widthClassFor(windowWidth).widthFactor * windowWidth;
}

int InscriptionFormRules::indicatorWidthFor(double dialogWidth)
{
    // 20 px outside the card on each side, 16 px inside.
    return int(std::floor(dialogWidth)) - 72;
}

bool InscriptionFormRules::indicatorCompact(int availableWidth)
{
    return availableWidth < 600;
}

std::optional<Money> InscriptionFormRules::digitsAmount(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Money::fromFrancs(value);
}

Money InscriptionFormRules::footerAdvance(const QString &payerAvance, const QString &advanceText,
                                          std::optional<double> avancePayer)
{
    if (payerAvance != QLatin1String("OUI"))
        return Money();
    if (const std::optional<Money> typed = digitsAmount(advanceText))
        return *typed;
    if (avancePayer)
        return Money::fromFrancs(qint64(std::llround(*avancePayer)));
    return Money();
}

bool InscriptionFormRules::gatewayLock(const LockInputs &in)
{
    const bool advance = in.payerAvance == QLatin1String("OUI");
    const bool due = in.editMode ? (advance && in.amountToCollect.francs() > 0) : (advance || in.suppliesChosen);
    return due && in.gatewayAccountChosen && !in.collected;
}

std::optional<QString> InscriptionFormRules::studentName(const QString &prenom, const QString &nom)
{
    QStringList parts;
    for (const QString &part : {prenom.trimmed(), nom.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

std::optional<double> InscriptionFormRules::confirmTotal(bool editMode, Money amountToCollect,
                                                         std::optional<double> totalNet)
{
    if (editMode) {
        if (amountToCollect.francs() > 0)
            return double(amountToCollect.francs());
        return std::nullopt;
    }
    return totalNet;
}

QColor InscriptionFormRules::themeColor()
{
    if (ThemeService *theme = ServiceRegistry::instance().findOrNull<ThemeService>())
        return theme->navbarColor();
    return ThemeService::defaultNavbarColor();
}

QString InscriptionFormRules::formatGnf(double amount)
{
    const qint64 whole = qint64(std::llround(amount));
    const QString digits = QString::number(whole < 0 ? -whole : whole);
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped.append(QLatin1Char(' '));
        grouped.append(digits.at(i));
    }
    return (whole < 0 ? QStringLiteral("-") : QString()) + grouped + QStringLiteral(" FGN");
}

} // namespace app
