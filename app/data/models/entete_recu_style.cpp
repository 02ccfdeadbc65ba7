/*
 * Holds the whole style of a receipt header: reading it from loosely formed JSON, saving it,
 * editing it and working out the lines to draw. fromVariant gathers the free lines into one list,
 * which split divides into leftMeta for the left column and lines for the others; allZones joins
 * them again for saving, searching and drawing. When no free lines exist, effectiveLines builds
 * them from the five named styles and the caller's texts. guineeSchoolPreset fills a style ready
 * for use.
 */
#include "app/data/models/entete_recu_style.h"

#include "app/data/models/entete_recu_values.h"
#include "app/utils/json_reader.h"

#include <QJsonValue>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace app {

using namespace app::json;

namespace {

const QString leftColumn = QStringLiteral("left");
const QString centerColumn = QStringLiteral("center");

// Underline cannot be set here and stays off.
EnteteRecuLineStyle lineStyle(const char *align, double size, const char *color, bool bold, bool italic = false,
                              bool uppercase = false)
{
    EnteteRecuLineStyle s;
    s.align = QString::fromLatin1(align);
    s.fontSize = size;
    s.color = QString::fromLatin1(color);
    s.bold = bold;
    s.italic = italic;
    s.uppercase = uppercase;
    return s;
}

// The free lines of one array; the fallback id counts every element.
QList<EnteteRecuFreeLine> readLines(const QVariantMap &map, const QString &key, const QString &defaultColumn)
{
    QList<EnteteRecuFreeLine> out;
    const auto items = list(at(map, key));
    if (!items)
        return out;
    // With an object, a number and an object under "zones", the result has two lines whose
    // fallback ids are zones_0 and zones_2. Skipped elements therefore leave gaps and do not shift
    // later ids.
    for (qsizetype i = 0; i < items->size(); ++i) {
        if (const auto line = object(items->at(i)))
            out.append(EnteteRecuFreeLine::fromMap(*line, defaultColumn, key + QLatin1Char('_') + QString::number(i)));
    }
    return out;
}

// Tests only that the array has elements, not that they are usable objects.
bool nonEmptyList(const QVariantMap &map, const char *key)
{
    const auto items = list(at(map, QString::fromUtf8(key)));
    return items && !items->isEmpty();
}

QVariantList toList(const QList<EnteteRecuFreeLine> &lines)
{
    QVariantList out;
    for (const EnteteRecuFreeLine &line : lines)
        out.append(line.toMap());
    return out;
}

// Replaces both lists and keeps the relative order within each. "right" and "full" lines go to
// style.lines along with "center". The zones argument must not be one of the style's own lists,
// since both are cleared before it is read.
void split(EnteteRecuStyle &style, const QList<EnteteRecuFreeLine> &zones)
{
    style.leftMeta.clear();
    style.lines.clear();
    for (const EnteteRecuFreeLine &line : zones) {
        if (line.column == leftColumn)
            style.leftMeta.append(line);
        else
            style.lines.append(line);
    }
}

// The column is stored unchecked, so callers pass a name already in normal form.
EnteteRecuFreeLine plainLine(const QString &id, const QString &text, const EnteteRecuLineStyle &style,
                             const QString &column)
{
    EnteteRecuFreeLine line;
    line.id = id;
    line.text = text;
    line.style = style;
    line.column = column;
    return line;
}

} // namespace

EnteteRecuLineStyle EnteteRecuStyle::defaultTitre()
{
    return lineStyle("center", 8, "#0D47A1", true);
}

EnteteRecuLineStyle EnteteRecuStyle::defaultSmallLine()
{
    return lineStyle("center", 7, "#0D47A1", false);
}

// The last flag asks for capitals when the text is drawn; the school name itself is not changed.
EnteteRecuLineStyle EnteteRecuStyle::defaultEcole()
{
    return lineStyle("center", 12, "#0D47A1", true, false, true);
}

EnteteRecuLineStyle EnteteRecuStyle::defaultDevise()
{
    return lineStyle("center", 8, "#616161", false, true);
}

EnteteRecuLineStyle EnteteRecuStyle::defaultFooter()
{
    return lineStyle("center", 8, "#000000", true);
}

// No type, or an unknown one, counts as "recu"; " Carte " gives "carte".
QString EnteteRecuStyle::normalizeDocumentType(const std::optional<QString> &type)
{
    const QString t = type.value_or(QStringLiteral("recu")).trimmed().toLower();
    if (t == QLatin1String("recu") || t == QLatin1String("carte") || t == QLatin1String("autre"))
        return t;
    return QStringLiteral("recu");
}

EnteteRecuStyle EnteteRecuStyle::fromVariant(const QVariant &value)
{
    const auto found = object(value);
    if (!found)
        return {};
    const QVariantMap &map = *found;
    EnteteRecuStyle s;

    // A real number is cut to its whole part, so 2.9 gives 2. The finite test comes first because
    // converting infinity or NaN to an integer is undefined. Without a usable number, the presence
    // of a "lines" array decides between 2 and 1.
    const QVariant version = at(map, QStringLiteral("version"));
    if (isInteger(version))
        s.version = *integer(version);
    else if (isReal(version) && std::isfinite(*decimal(version)))
        s.version = qint64(std::trunc(*decimal(version)));
    else
        s.version = isList(at(map, QStringLiteral("lines"))) ? 2 : 1;

    const QVariant mode = at(map, QStringLiteral("mode"));
    // Only the exact text "image" selects that mode; other values mean "builder".
    s.mode = textOr(mode, QStringLiteral("builder")) == QLatin1String("image") ? QStringLiteral("image")
                                                                                : QStringLiteral("builder");
    s.documentType = normalizeDocumentType(text(firstOf(map, {"document_type", "type_document", "documentType"})));

    // Looks at the raw arrays and matters only when the map has no explicit applicable key.
    const bool hasLines = nonEmptyList(map, "lines") || nonEmptyList(map, "zones") || nonEmptyList(map, "left_meta");
    // A key that is present wins over the guess: is_applicable false keeps a header with lines
    // switched off. With neither spelling present, one stored line or the mode "image" is enough
    // to switch it on.
    if (map.contains(QStringLiteral("is_applicable")) || map.contains(QStringLiteral("isApplicable")))
        s.isApplicable = enteteAsBool(firstOf(map, {"is_applicable", "isApplicable"}), false);
    else
        s.isApplicable = hasLines || (isText(mode) && textForm(mode) == QLatin1String("image"));

    const QString position = textOr(firstOf(map, {"logo_position", "logoPosition"}), leftColumn);
    const bool knownPosition = position == QLatin1String("left") || position == QLatin1String("right")
        || position == QLatin1String("top") || position == QLatin1String("hidden");
    // The name is compared exactly, and an unknown position becomes "left".
    s.logoPosition = knownPosition ? position : leftColumn;
    const double logoSizeRead = decimalOr(firstOf(map, {"logo_size", "logoSize"}), 48);

    // "zones" comes first because toMap writes the same lines again under "left_meta" and "lines".
    // Reading all three would double each line of a saved style.
    QList<EnteteRecuFreeLine> zones = readLines(map, QStringLiteral("zones"), centerColumn);
    if (zones.isEmpty()) {
        for (EnteteRecuFreeLine line : readLines(map, QStringLiteral("left_meta"), leftColumn)) {
            // Lines here default to the left, so this affects only those that name the center
            // themselves. A "right" or "full" line keeps its column, and split later puts it in
            // s.lines.
            if (line.column == centerColumn)
                line.column = leftColumn;
            zones.append(line);
        }
        // Left lines come before the others, the same order that allZones produces.
        zones.append(readLines(map, QStringLiteral("lines"), centerColumn));
    }

    const QVariant left = at(map, QStringLiteral("left_image"));
    const QVariant right = at(map, QStringLiteral("right_image"));
    // One image key is enough to make both slots come from the keys: with only "left_image" given,
    // the right slot becomes ("none", 64). The logo position then has no say in the slots.
    if (!isNone(left) || !isNone(right)) {
        s.leftImage = EnteteRecuImageSlot::fromVariant(left);
        // Without image keys the slots follow the logo position. "right" puts the logo in the
        // right slot, "left" in the left one, and "hidden" and "top" leave both empty.
        s.rightImage = EnteteRecuImageSlot::fromVariant(right);
    } else if (s.logoPosition == QLatin1String("hidden") || s.logoPosition == QLatin1String("top")) {
        s.leftImage = {};
        s.rightImage = {};
    } else if (s.logoPosition == QLatin1String("right")) {
        s.leftImage = {};
        s.rightImage = {QStringLiteral("logo"), logoSizeRead};
    } else {
        s.leftImage = {QStringLiteral("logo"), logoSizeRead};
        s.rightImage = {};
    }
    s.logoSize = std::clamp(logoSizeRead, 24.0, 120.0);

    // Each named style has its own default for missing keys. An "ecole" object holding just a
    // colour still gets 12 pt, bold and capitals.
    s.titre = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("titre")), defaultTitre());
    s.sousTitre = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("sous_titre")), defaultSmallLine());
    s.ligne3 = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("ligne3")), defaultSmallLine());
    s.ecole = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("ecole")), defaultEcole());
    s.devise = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("devise")), defaultDevise());

    s.borderEnabled = enteteAsBool(at(map, QStringLiteral("border_enabled")), false);
    s.borderColor = normalizeEnteteHex(text(at(map, QStringLiteral("border_color"))), QStringLiteral("#2E7D32"));
    s.borderWidth = enteteSize(at(map, QStringLiteral("border_width")), 1.5, 0.5, 6);

    // Also empties whatever the lists held, so leftMeta and lines come solely from the gathered
    // zones.
    split(s, zones);
    s.footerText = textOr(at(map, QStringLiteral("footer_text")));
    s.footerStyle = EnteteRecuLineStyle::fromVariant(at(map, QStringLiteral("footer_style")), defaultFooter());
    return s;
}

EnteteRecuStyle EnteteRecuStyle::fromJson(const QJsonValue &value)
{
    return fromVariant(value.toVariant());
}

QVariantMap EnteteRecuStyle::toMap() const
{
    QVariantMap m;
    // Always 2, whatever the version field holds, because the layout written below is the one with
    // "lines".
    m.insert(QStringLiteral("version"), qlonglong(2));
    m.insert(QStringLiteral("mode"), mode);
    m.insert(QStringLiteral("document_type"), documentType);
    m.insert(QStringLiteral("is_applicable"), isApplicable);
    m.insert(QStringLiteral("logo_position"), logoPosition);
    m.insert(QStringLiteral("logo_size"), logoSize);
    m.insert(QStringLiteral("titre"), titre.toMap());
    m.insert(QStringLiteral("sous_titre"), sousTitre.toMap());
    m.insert(QStringLiteral("ligne3"), ligne3.toMap());
    m.insert(QStringLiteral("ecole"), ecole.toMap());
    m.insert(QStringLiteral("devise"), devise.toMap());
    m.insert(QStringLiteral("border_enabled"), borderEnabled);
    m.insert(QStringLiteral("border_color"), borderColor);
    m.insert(QStringLiteral("border_width"), borderWidth);
    m.insert(QStringLiteral("left_image"), leftImage.toMap());
    m.insert(QStringLiteral("right_image"), rightImage.toMap());
    // Holds every free line; "left_meta" and "lines" below repeat them in two parts. On reading,
    // fromVariant takes this array and ignores the other two unless it yields no lines.
    m.insert(QStringLiteral("zones"), toList(allZones()));
    QList<EnteteRecuFreeLine> left;
    // Works on a copy, so the column can be set to "left" without touching the member.
    for (EnteteRecuFreeLine line : leftMeta) {
        line.column = leftColumn;
        left.append(line);
    }
    m.insert(QStringLiteral("left_meta"), toList(left));
    m.insert(QStringLiteral("lines"), toList(lines));
    m.insert(QStringLiteral("footer_text"), footerText);
    m.insert(QStringLiteral("footer_style"), footerStyle.toMap());
    return m;
}

QJsonObject EnteteRecuStyle::toJson() const
{
    return toJsonObject(toMap());
}

// Fields not assigned here, such as the logo position and the five named styles, keep their
// values. Only the document type is normalised; the other values are stored as given.
EnteteRecuStyle EnteteRecuStyle::copyWith(const Changes &c) const
{
    EnteteRecuStyle s = *this;
    s.version = c.version.value_or(version);
    s.mode = c.mode.value_or(mode);
    if (c.documentType)
        s.documentType = normalizeDocumentType(c.documentType);
    s.isApplicable = c.isApplicable.value_or(isApplicable);
    s.borderEnabled = c.borderEnabled.value_or(borderEnabled);
    s.borderColor = c.borderColor.value_or(borderColor);
    s.borderWidth = c.borderWidth.value_or(borderWidth);
    s.leftImage = c.leftImage.value_or(leftImage);
    s.rightImage = c.rightImage.value_or(rightImage);
    s.leftMeta = c.leftMeta.value_or(leftMeta);
    s.lines = c.lines.value_or(lines);
    s.footerText = c.footerText.value_or(footerText);
    s.footerStyle = c.footerStyle.value_or(footerStyle);
    return s;
}

QList<EnteteRecuFreeLine> EnteteRecuStyle::allZones() const
{
    QList<EnteteRecuFreeLine> out;
    // Membership of leftMeta decides the column, not the value in the line. Forcing "left" makes
    // split send these lines back to leftMeta when the list returns through withAllZones.
    for (EnteteRecuFreeLine line : leftMeta) {
        line.column = leftColumn;
        out.append(line);
    }
    out.append(lines);
    return out;
}

// The comparison is exact, so the column must be given in lower case and without spaces.
QList<EnteteRecuFreeLine> EnteteRecuStyle::zonesIn(const QString &column) const
{
    QList<EnteteRecuFreeLine> out;
    for (const EnteteRecuFreeLine &line : allZones())
        if (line.column == column)
            out.append(line);
    return out;
}

// Lines from different columns may be mixed in the argument, but allZones will then return the
// left ones first.
EnteteRecuStyle EnteteRecuStyle::withAllZones(const QList<EnteteRecuFreeLine> &zones) const
{
    EnteteRecuStyle s = *this;
    split(s, zones);
    return s;
}

QList<EnteteRecuFreeLine> EnteteRecuStyle::effectiveLines(const std::optional<QString> &titreText,
                                                          const std::optional<QString> &sousTitreText,
                                                          const std::optional<QString> &ligne3Text,
                                                          const std::optional<QString> &ecoleText,
                                                          const std::optional<QString> &deviseText) const
{
    // A single free line is enough to make the five texts and the named styles unused.
    const QList<EnteteRecuFreeLine> zones = allZones();
    if (!zones.isEmpty())
        return zones;
    auto trimmed = [](const std::optional<QString> &t) { return t.value_or(QString()).trimmed(); };
    QList<EnteteRecuFreeLine> out;
    // The title and school lines are added even when blank, while the other three need text. With
    // only a school name the result is two lines: an empty title, then the school.
    out.append(plainLine(QStringLiteral("titre"), trimmed(titreText), titre, centerColumn));
    if (!trimmed(sousTitreText).isEmpty())
        out.append(plainLine(QStringLiteral("sous_titre"), trimmed(sousTitreText), sousTitre, centerColumn));
    if (!trimmed(ligne3Text).isEmpty())
        out.append(plainLine(QStringLiteral("ligne3"), trimmed(ligne3Text), ligne3, centerColumn));
    out.append(plainLine(QStringLiteral("ecole"), trimmed(ecoleText), ecole, centerColumn));
    if (!trimmed(deviseText).isEmpty())
        out.append(plainLine(QStringLiteral("devise"), trimmed(deviseText), devise, centerColumn));
    return out;
}

bool EnteteRecuStyle::appliesToDocument() const
{
    // Both conditions must hold: an applicable style for "carte" or "autre" is not used on
    // receipts.
    return isApplicable && documentType == QLatin1String("recu");
}

EnteteRecuStyle EnteteRecuStyle::guineeSchoolPreset(const std::optional<QString> &dceName,
                                                    const std::optional<QString> &schoolName,
                                                    const std::optional<QString> &email,
                                                    const std::optional<QString> &ireName,
                                                    const std::optional<QString> &phones)
{
    auto trimmed = [](const std::optional<QString> &t) { return t.value_or(QString()).trimmed(); };
    const QString ire = trimmed(ireName);
    const QString dce = trimmed(dceName);
    const QString school = trimmed(schoolName);

    EnteteRecuStyle s;
    s.isApplicable = true;
    s.borderEnabled = true;
    // The slots are set directly; logoPosition and logoSize keep their defaults.
    s.leftImage = {QStringLiteral("custom"), 72};
    s.rightImage = {QStringLiteral("logo"), 72};

    const EnteteRecuLineStyle meta = lineStyle("left", 8, "#000000", true);
    // A blank region or authority name is replaced by "CONAKRY" or a dash, so the left block has
    // three lines whatever the input.
    s.leftMeta = {
        plainLine(QStringLiteral("meta_1"), QStringLiteral("MENA-TFP"), meta, leftColumn),
        plainLine(QStringLiteral("meta_2"), QStringLiteral("IRE: ") + (ire.isEmpty() ? QStringLiteral("CONAKRY") : ire),
                  meta, leftColumn),
        plainLine(QStringLiteral("meta_3"), QStringLiteral("DCE: ") + (dce.isEmpty() ? QStringLiteral("—") : dce), meta,
                  leftColumn),
    };

    EnteteRecuFreeLine motto = plainLine(QStringLiteral("l2"), QStringLiteral("Travail-Justice-Solidarité"),
                                         lineStyle("center", 10, "#000000", false, true), centerColumn);
    // Set before the motto is copied into s.lines, or the copy would lack its colours. The plain
    // text spells the same motto, for uses that ignore the runs.
    motto.spans = EnteteRecuSpan::mottoSpans();
    s.lines = {
        plainLine(QStringLiteral("l1"), QStringLiteral("REPUBLIQUE DE GUINEE"),
                  lineStyle("center", 12, "#000000", true, false, true), centerColumn),
        motto,
        plainLine(QStringLiteral("l3"), school.isEmpty() ? QStringLiteral("NOM DE L'ÉCOLE") : school.toUpper(),
                  lineStyle("center", 13, "#1B5E20", true, false, true), centerColumn),
        plainLine(QStringLiteral("l4"), QStringLiteral("MATERNELLE - PRIMAIRE - COLLEGE - LYCEE"),
                  lineStyle("center", 9, "#000000", true, false, true), centerColumn),
    };

    // Collects only the parts that have text, so the two-space separator appears just when both
    // phones and e-mail are given. With neither, the footer text is empty.
    QStringList footer;
    if (!trimmed(phones).isEmpty())
        footer << QStringLiteral("CONTACTS : ") + trimmed(phones);
    if (!trimmed(email).isEmpty())
        footer << QStringLiteral("E-mail : ") + trimmed(email);
    s.footerText = footer.join(QStringLiteral("  "));
    return s;
}

} // namespace app
