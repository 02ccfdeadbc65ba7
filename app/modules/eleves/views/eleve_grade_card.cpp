/*
 * Builds a student's grades summary once, in the constructor, from an EleveGrades and an accent
 * colour. The pass or repeat status is worked out first because it decides the card's border and
 * background as well as the badge. The rows are then stacked from top to bottom, and those for the
 * year, the class and group, and the option are left out when their data is absent. Texts exposed
 * by the accessors are stored as the matching labels are made, so they repeat what is on screen.
 * The card has no setter: new grades need a new card.
 */
#include "app/modules/eleves/views/eleve_grade_card.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/modules/eleves/controllers/eleve_detail_rules.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

QString gradeCardText(const QString &key)
{
    return AppTranslations::tr(key);
}

// Makes a row with a small icon and a text that takes the remaining width. The returned widget
// belongs to `parent`, and the caller still has to put it in a layout. `name` becomes the label's
// object name, not the row's.
QWidget *gradeCardIconLine(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(AppIcons::label(icon, QStringLiteral("textSecondary"), 14, holder));
    auto *label = new QLabel(text, holder);
    label->setObjectName(name);
    label->setMinimumWidth(0);
    // With the Ignored policy and a zero minimum width, a long text no longer dictates the row's
    // width: the label is cut to the room it gets instead of widening the card.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    line->addWidget(label, 1);
    return holder;
}

} // namespace

EleveGradeCard::EleveGradeCard(const EleveGrades &grades, const QColor &accent, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("eleve_grade_card"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeTokens &tokens = ThemeTokens::current();
    const EleveDetailRules::GradeStatus status = EleveDetailRules::gradeStatus(grades);
    // These neutral colours stay when the status is neither passed nor repeated, so a card without
    // a result looks like an ordinary one.
    QColor border = tokens.border;
    QColor tint = tokens.card;
    if (status == EleveDetailRules::GradeStatus::Passed) {
        border = tokens.success;
        tint = tokens.successContainer;
    } else if (status == EleveDetailRules::GradeStatus::Repeated) {
        border = tokens.error;
        tint = tokens.errorContainer;
    }
    // The rule names the object because QLabel is itself a QFrame: a bare QFrame selector would
    // also draw the border and background around the labels inside the card.
    setStyleSheet(QStringLiteral("QFrame#eleve_grade_card{background:%1;border:1px solid %2;border-radius:12px;}")
                      .arg(StyleSheetBuilder::css(tint), StyleSheetBuilder::css(border)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto *header = new QHBoxLayout();
    m_title = EleveDetailRules::gradeSessionLabel(grades.session);
    auto *title = new QLabel(m_title, this);
    title->setObjectName(QStringLiteral("eleve_grade_title"));
    title->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textPrimary};font-weight:700;")));
    header->addWidget(title, 1);
    // Without a status no badge is made and m_badge stays empty, which is how callers of badge()
    // can tell. A status other than None that is not Passed takes the repeated text and the error
    // colour.
    if (status != EleveDetailRules::GradeStatus::None) {
        const bool passed = status == EleveDetailRules::GradeStatus::Passed;
        m_badge = gradeCardText(passed ? QStringLiteral("eleve_detail_admitted") : QStringLiteral("eleve_detail_redoubled"));
        auto *badge = new QLabel(m_badge, this);
        badge->setObjectName(QStringLiteral("eleve_grade_badge"));
        const QColor colour = passed ? tokens.success : tokens.error;
        badge->setStyleSheet(QStringLiteral("color:white;background:%1;border-radius:10px;padding:2px 8px;font-weight:600;")
                                 .arg(StyleSheetBuilder::css(colour)));
        header->addWidget(badge);
    }
    column->addLayout(header);

    // Two conditions must hold: a year map exists and its "nom" is not empty. Otherwise the row is
    // left out, with no placeholder.
    if (grades.annee) {
        if (const auto year = EleveDetailRules::nonEmptyText(*grades.annee, QStringLiteral("nom")))
            column->addWidget(gradeCardIconLine(QStringLiteral("calendar"),
                                                gradeCardText(QStringLiteral("eleve_detail_school_year"))
                                                    + QStringLiteral(": ") + *year,
                                                QStringLiteral("eleve_grade_year"), this));
    }
    // The class and group share one row with equal stretch, so they split the width in two, and
    // one alone takes it whole.
    if (grades.classe || grades.groupe) {
        auto *line = new QHBoxLayout();
        // Unlike the year, a class or group that exists without a name keeps its place and shows
        // "N/A".
        const auto nameOf = [](const QVariantMap &map) {
            return EleveDetailRules::present(map, QStringLiteral("nom")) ? map.value(QStringLiteral("nom")).toString()
                                                                         : QStringLiteral("N/A");
        };
        if (grades.classe)
            line->addWidget(gradeCardIconLine(QStringLiteral("school"), nameOf(*grades.classe),
                                              QStringLiteral("eleve_grade_classe"), this), 1);
        if (grades.groupe)
            line->addWidget(gradeCardIconLine(QStringLiteral("users"), nameOf(*grades.groupe),
                                              QStringLiteral("eleve_grade_groupe"), this), 1);
        column->addLayout(line);
    }

    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(8);
    const QStringList keys = EleveDetailRules::averageTileKeys(grades);
    // Averages are matched to the tile keys by position, so the keys must follow this order and
    // number three at most, or at(i) would go out of bounds. With two keys, moyenne3 simply gets
    // no tile.
    const QList<double> values{grades.moyenne1, grades.moyenne2, grades.moyenne3};
    for (int i = 0; i < keys.size(); ++i) {
        auto *tile = new QFrame(this);
        tile->setObjectName(QStringLiteral("eleve_grade_tile"));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(StyleSheetBuilder::themed(
            QStringLiteral("QFrame#eleve_grade_tile{background:{card};border:1px solid {border};border-radius:8px;}")));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(8, 6, 8, 6);
        tileColumn->setSpacing(2);
        // Both lists grow together, so index i in tileLabels() and tileValues() describes the same
        // tile. The labels below read their text back from the lists, which keeps the two in step.
        m_tileLabels << gradeCardText(keys.at(i));
        m_tileValues << EleveDetailRules::averageText(values.at(i));
        auto *tileLabel = new QLabel(m_tileLabels.last(), tile);
        tileLabel->setMinimumWidth(0);
        // Lets a long caption be cut, so that the equal stretch given to the tiles below decides
        // their widths and not the length of their texts.
        tileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tileLabel->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};font-size:{type.caption};")));
        tileColumn->addWidget(tileLabel);
        auto *tileValue = new QLabel(m_tileValues.last(), tile);
        // The averages use the caller's accent whatever their value: a low mark is not coloured
        // differently from a high one.
        tileValue->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(StyleSheetBuilder::css(accent)));
        tileColumn->addWidget(tileValue);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    auto *general = new QHBoxLayout();
    auto *generalLabel = new QLabel(gradeCardText(QStringLiteral("eleve_detail_general_average")), this);
    general->addWidget(generalLabel, 1);
    auto *generalValue = new QLabel(EleveDetailRules::averageText(grades.moyenneGenerale), this);
    generalValue->setObjectName(QStringLiteral("eleve_grade_general"));
    generalValue->setStyleSheet(QStringLiteral("color:%1;font-weight:700;").arg(StyleSheetBuilder::css(accent)));
    general->addWidget(generalValue);
    column->addLayout(general);

    // An absent option and an empty one are treated alike: no row is added.
    if (grades.option && !grades.option->isEmpty())
        column->addWidget(gradeCardIconLine(
            QStringLiteral("book"),
            AppTranslations::trParams(QStringLiteral("eleve_detail_option_label"), {{QStringLiteral("option"), *grades.option}}),
            QStringLiteral("eleve_grade_option"), this));
}

} // namespace app
