/*
 * Turns the window width and the enrolment controller's state into the sizes, amounts and flags
 * that the form dialog shows. The functions are static and keep no state, so each result depends
 * on the arguments and on what the controller or theme returns at that moment. The money rules
 * come in two layers: footerAdvance and gatewayLock work on plain values, while footerAdvanceOf
 * and gatewayLockOf collect those values from the controller and pass them on.
 */
#include "app/modules/inscriptions/views/inscription_form_rules.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/modules/inscriptions/views/inscription_amount_formats.h"
#include "app/utils/djomy_api_detector.h"
#include "app/services/config_app/theme_service.h"

#include <cmath>

namespace app {

InscriptionFormRules::WidthClass InscriptionFormRules::widthClassFor(int windowWidth)
{
    // Starts from the narrow defaults declared in the struct. The middle class replaces only three
    // of them, so its header and title sizes stay those of the narrow class.
    WidthClass c;
    if (ResponsiveLayout::isLargeForm(windowWidth)) {
        c.widthFactor = 0.70;
        c.radius = 20;
        c.headerInset = 28;
        c.headerIcon = 28;
        c.closeIcon = 22;
        c.titleSize = 22;
        c.subtitleSize = 13;
        c.panelInset = 32;
    } else if (ResponsiveLayout::isAbovePhone(windowWidth)) {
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

// The 72 is 2 x (20 + 16). A dialog 680.5 wide is floored to 680 and leaves 608, which
// indicatorCompact then judges.
int InscriptionFormRules::indicatorWidthFor(double dialogWidth)
{
    // 20 px outside the card on each side, 16 px inside.
    return int(std::floor(dialogWidth)) - 72;
}

bool InscriptionFormRules::indicatorCompact(int availableWidth)
{
    return !ResponsiveLayout::isAtLeastTablet(availableWidth);
}

std::optional<Money> InscriptionFormRules::digitsAmount(const QString &text)
{
    QString digits;
    // Anything but ASCII digits is dropped, including spaces, currency text and signs: "150 000
    // GNF" becomes 150000.
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // A digit string too long for 64 bits also gives none, so footerAdvance falls back as it does
    // for an empty text.
    if (!ok)
        return std::nullopt;
    return Money::fromFrancs(value);
}

Money InscriptionFormRules::footerAdvance(const QString &payerAvance, const QString &advanceText,
                                          std::optional<double> avancePayer)
{
    if (payerAvance != QLatin1String("OUI"))
        return Money();
    // A typed "0" is a value and wins over the computed advance; only a text without a usable
    // number reaches the fallback.
    if (const std::optional<Money> typed = digitsAmount(advanceText))
        return *typed;
    // llround rounds halves away from zero: 1499.5 becomes 1500 francs.
    if (avancePayer)
        return Money::fromFrancs(qint64(std::llround(*avancePayer)));
    return Money();
}

bool InscriptionFormRules::gatewayLock(const LockInputs &in)
{
    const bool advance = in.payerAvance == QLatin1String("OUI");
    // In edit mode, chosen supplies alone do not make money due: the advance must be "OUI" and the
    // amount above 0. Outside it, either the advance or chosen supplies is enough.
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
    // Edit mode does not fall back on totalNet: with nothing to collect the result is none.
    if (editMode) {
        if (amountToCollect.francs() > 0)
            return double(amountToCollect.francs());
        return std::nullopt;
    }
    return totalNet;
}

QColor InscriptionFormRules::themeColor()
{
    return ThemeService::schoolColor();
}

bool InscriptionFormRules::gatewayAccountChosen(const InscriptionApiController &controller)
{
    const std::optional<qint64> chosen = controller.selectedApiExterneInscription();
    if (!chosen)
        return false;
    // The first account whose id matches decides the answer; entries whose id does not read as a
    // number are skipped.
    for (const QVariantMap &account : controller.apiExternesInscription()) {
        bool ok = false;
        const qint64 id = account.value(QStringLiteral("id")).toLongLong(&ok);
        if (ok && id == *chosen)
            return isDjomyApiMap(account);
    }
    return false;
}

bool InscriptionFormRules::gatewayCollected(const InscriptionApiController &controller)
{
    // The collection lives in the controller's online-payment part.
    if (const auto *mixin = dynamic_cast<const InscriptionDjomyPaymentMixin *>(
            static_cast<const QObject *>(&controller)))
        return mixin->isDjomyCollected();
    return false;
}

Money InscriptionFormRules::editAmountToCollect(const InscriptionApiController &controller)
{
    if (!controller.isEditMode())
        return Money();
    return InscriptionAmountFormats::toMoney(controller.djomyAmountToCollect()).value_or(Money());
}

Money InscriptionFormRules::footerAdvanceOf(const InscriptionApiController &controller)
{
    std::optional<double> computed;
    if (controller.fraisData())
        computed = controller.fraisData()->avancePayer;
    return footerAdvance(controller.payerAvance(), controller.avanceController()->text(), computed);
}

bool InscriptionFormRules::gatewayLockOf(const InscriptionApiController &controller)
{
    LockInputs in;
    in.editMode = controller.isEditMode();
    in.payerAvance = controller.payerAvance();
    // This is 0 outside edit mode, where gatewayLock does not read it.
    in.amountToCollect = editAmountToCollect(controller);
    in.suppliesChosen = !controller.fraisFournitureIds().isEmpty();
    in.gatewayAccountChosen = gatewayAccountChosen(controller);
    in.collected = gatewayCollected(controller);
    return gatewayLock(in);
}

} // namespace app
