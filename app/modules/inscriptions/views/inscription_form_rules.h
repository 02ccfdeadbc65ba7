#pragma once

#include "app/utils/money.h"

#include <QColor>
#include <QString>

#include <optional>

namespace app {

class InscriptionApiController;

// What the enrolment form dialog derives from the window and from the
// controller's values on each redraw: its size class, the step indicator's
// variant, the footer's advance and the save-confirmation inputs.
class InscriptionFormRules {
public:
    // Sizes of one width class of the dialog.
    struct WidthClass {
        double widthFactor = 0.95; // of the window width
        int radius = 12;
        int headerInset = 24;
        int headerIcon = 24;
        int closeIcon = 20;
        int titleSize = 18;
        int subtitleSize = 12;
        int panelInset = 20;
    };

    // Wide above 1024, middle above 600, narrow otherwise.
    static WidthClass widthClassFor(int windowWidth);
    static double dialogMaxWidth(int windowWidth);
    // The width the indicator's card leaves inside a dialog of that width.
    static int indicatorWidthFor(double dialogWidth);
    // Below 600 available pixels: the compact variant.
    static bool indicatorCompact(int availableWidth);

    // The footer's advance A: with "OUI", the text's digits read as a number,
    // else the computed advance, else 0; any other choice gives 0.
    static Money footerAdvance(const QString &payerAvance, const QString &advanceText,
                               std::optional<double> avancePayer);
    // The digits of a text as francs; none when it holds no digit.
    static std::optional<Money> digitsAmount(const QString &text);

    // The gateway lock L: money due through the form, the gateway account
    // chosen, and not collected yet.
    struct LockInputs {
        bool editMode = false;
        QString payerAvance;
        Money amountToCollect; // edit mode only
        bool suppliesChosen = false;
        bool gatewayAccountChosen = false;
        bool collected = false;
    };
    static bool gatewayLock(const LockInputs &in);

    // First and last name, trimmed, the non-empty ones joined by a space;
    // none when both are empty.
    static std::optional<QString> studentName(const QString &prenom, const QString &nom);
    // The amount the save confirmation shows: the amount to collect in edit
    // mode when above 0, else the computed net total.
    static std::optional<double> confirmTotal(bool editMode, Money amountToCollect, std::optional<double> totalNet);

    // The school's colour (`ThemeService::schoolColor`).
    static QColor themeColor();

    // The chosen external account of the registration payment designates
    // the payment gateway, and whether its collection succeeded.
    static bool gatewayAccountChosen(const InscriptionApiController &controller);
    static bool gatewayCollected(const InscriptionApiController &controller);
    // The lock as the footer reads it from the controller.
    static bool gatewayLockOf(const InscriptionApiController &controller);
    // The amount to collect in edit mode (0 outside it).
    static Money editAmountToCollect(const InscriptionApiController &controller);
    static Money footerAdvanceOf(const InscriptionApiController &controller);
};

} // namespace app
