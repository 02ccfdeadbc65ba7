/*
 * Turns method codes, status words and amounts into what a screen displays: translated labels,
 * icon names, colours and money text. The functions are independent of each other and share no
 * data. Labels and icons are matched here on an upper-cased copy, while colours are left to the
 * palette, which receives the text as given.
 */
#include "app/modules/djomy/utils/djomy_presentation.h"

#include "app/core/constants/djomy_palette.h"
#include "app/translations/app_translations.h"
#include "app/utils/money.h"

#include <cmath>

namespace app {

QString DjomyPresentation::methodLabel(const QString &code)
{
    const QString c = code.toUpper();
    if (c == QLatin1String("OM"))
        return t("djomy_method_om");
    if (c == QLatin1String("MOMO"))
        return t("djomy_method_momo");
    if (c == QLatin1String("SOUTRA_MONEY"))
        return t("djomy_method_soutra");
    if (c == QLatin1String("KULU"))
        return t("djomy_method_kulu");
    if (c == QLatin1String("YMO"))
        return t("djomy_method_ymo");
    if (c == QLatin1String("PAYCARD"))
        return t("djomy_method_paycard");
    if (c == QLatin1String("CARD"))
        return t("djomy_method_card");
    // An unknown code comes back in its original case, unlike an unknown status, which
    // statusLabel() returns upper-cased.
    return code;
}

QString DjomyPresentation::methodIcon(const QString &code)
{
    const QString c = code.toUpper();
    return c == QLatin1String("PAYCARD") || c == QLatin1String("CARD") ? QStringLiteral("wallet")
                                                                          : QStringLiteral("smartphone");
}

QColor DjomyPresentation::methodColor(const QString &code)
{
    return DjomyPalette::method(code);
}

QString DjomyPresentation::statusLabel(const QString &status)
{
    const QString s = status.toUpper();
    if (s.isEmpty())
        return QStringLiteral("-");
    if (s == QLatin1String("SUCCESS"))
        return t("djomy_status_success");
    if (s == QLatin1String("FAILED"))
        return t("djomy_status_failed");
    if (s == QLatin1String("PENDING"))
        return t("djomy_status_pending");
    if (s == QLatin1String("CREATED"))
        return t("djomy_status_created");
    if (s == QLatin1String("CANCELLED"))
        return t("djomy_status_cancelled");
    return s;
}

QString DjomyPresentation::statusIcon(const QString &status)
{
    const QString s = status.toUpper();
    if (s == QLatin1String("SUCCESS"))
        return QStringLiteral("check");
    if (s == QLatin1String("FAILED"))
        return QStringLiteral("alert-circle");
    if (s == QLatin1String("PENDING") || s == QLatin1String("CREATED"))
        return QStringLiteral("clock");
    if (s == QLatin1String("CANCELLED"))
        return QStringLiteral("minus-circle");
    return QStringLiteral("info");
}

QColor DjomyPresentation::statusColor(const QString &status)
{
    return DjomyPalette::status(status);
}

QString DjomyPresentation::formatAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("-");
    const QString text = value.toString();
    bool ok = false;
    // Numbers and numeric texts share this path. Only a dot is read as the decimal mark, so
    // "1500,50" fails and is returned unchanged.
    const double number = text.trimmed().toDouble(&ok);
    // "nan" and "inf" parse successfully, hence the finite check. The 9e15 limit keeps the value
    // within qint64 and below 2^53, where a double still holds whole numbers exactly.
    if (!ok || !std::isfinite(number) || std::fabs(number) > 9e15)
        return text;
    // Halves round away from zero: 1500.5 becomes 1501 and -1500.5 becomes -1501.
    return Money::fromFrancs(qint64(std::llround(number))).toText();
}

} // namespace app
