#pragma once

#include "app/data/models/entete_recu_free_line.h"
#include "app/data/models/entete_recu_image_slot.h"
#include "app/data/models/entete_recu_line_style.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// How the header of a receipt is drawn: free lines in four columns framed
// by two image slots ("builder"), or a banner image ("image"). Still reads
// the older form of five fixed lines and a logo position.
struct EnteteRecuStyle
{
    qint64 version = 2;
    QString mode = QStringLiteral("builder");
    QString documentType = QStringLiteral("recu"); // "recu", "carte" or "autre"
    bool isApplicable = false;
    QString logoPosition = QStringLiteral("left"); // older form
    double logoSize = 48; // older form, 24 to 120
    EnteteRecuLineStyle titre = defaultTitre();
    EnteteRecuLineStyle sousTitre = defaultSmallLine();
    EnteteRecuLineStyle ligne3 = defaultSmallLine();
    EnteteRecuLineStyle ecole = defaultEcole();
    EnteteRecuLineStyle devise = defaultDevise();
    bool borderEnabled = false;
    QString borderColor = QStringLiteral("#2E7D32");
    double borderWidth = 1.5; // 0.5 to 6
    EnteteRecuImageSlot leftImage{QStringLiteral("logo"), 64};
    EnteteRecuImageSlot rightImage{QStringLiteral("none"), 64};
    QList<EnteteRecuFreeLine> leftMeta; // the lines of column "left"
    QList<EnteteRecuFreeLine> lines; // the lines of the other columns
    QString footerText;
    EnteteRecuLineStyle footerStyle = defaultFooter();

    // A value that is not an object gives the default style.
    static EnteteRecuStyle fromVariant(const QVariant &value);
    static EnteteRecuStyle fromJson(const QJsonValue &value);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<qint64> version;
        std::optional<QString> mode;
        std::optional<QString> documentType; // normalised
        std::optional<bool> isApplicable;
        std::optional<bool> borderEnabled;
        std::optional<QString> borderColor;
        std::optional<double> borderWidth;
        std::optional<EnteteRecuImageSlot> leftImage;
        std::optional<EnteteRecuImageSlot> rightImage;
        std::optional<QList<EnteteRecuFreeLine>> leftMeta;
        std::optional<QList<EnteteRecuFreeLine>> lines;
        std::optional<QString> footerText;
        std::optional<EnteteRecuLineStyle> footerStyle;
    };
    EnteteRecuStyle copyWith(const Changes &changes) const;

    // Every free line in header order, those of leftMeta in column "left".
    QList<EnteteRecuFreeLine> allZones() const;
    QList<EnteteRecuFreeLine> zonesIn(const QString &column) const;
    // A copy whose leftMeta and lines are the given lines split by column.
    EnteteRecuStyle withAllZones(const QList<EnteteRecuFreeLine> &zones) const;
    // The lines to draw: the free lines, or else the five texts of the older
    // form (title, subtitle, third line, school name, motto).
    QList<EnteteRecuFreeLine> effectiveLines(const std::optional<QString> &titreText,
                                             const std::optional<QString> &sousTitreText,
                                             const std::optional<QString> &ligne3Text,
                                             const std::optional<QString> &ecoleText,
                                             const std::optional<QString> &deviseText) const;
    // The style is in use and made for receipts.
    bool appliesToDocument() const;

    // "recu", "carte" or "autre" (lower-cased, trimmed); "recu" otherwise.
    static QString normalizeDocumentType(const std::optional<QString> &type);
    // A ready-made header for a Guinean school.
    static EnteteRecuStyle guineeSchoolPreset(const std::optional<QString> &dceName,
                                              const std::optional<QString> &schoolName,
                                              const std::optional<QString> &email,
                                              const std::optional<QString> &ireName,
                                              const std::optional<QString> &phones);

    // What a frame colour that cannot be read becomes.
    static QString defaultBorderColor() { return QStringLiteral("#2E7D32"); }

    static EnteteRecuLineStyle defaultTitre();
    static EnteteRecuLineStyle defaultSmallLine();
    static EnteteRecuLineStyle defaultEcole();
    static EnteteRecuLineStyle defaultDevise();
    static EnteteRecuLineStyle defaultFooter();

    bool operator==(const EnteteRecuStyle &) const = default;
};

} // namespace app
