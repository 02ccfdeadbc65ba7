/*
 * Arranges two buttons made by the caller in one row and supplies the style sheet for the first.
 * build() gives that button its object name, and styleSheet() selects it by name, so both need the
 * same buttonName.
 */
#include "app/widgets/picker_button_row.h"

#include "app/core/constants/style_sheet_builder.h"
#include "app/core/constants/theme_tokens.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace app {

void PickerButtonRow::build(QWidget *field, QPushButton *button, const QString &buttonName, QToolButton *clear,
                            const QString &clearName)
{
    button->setObjectName(buttonName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    AppIcons::setButtonIcon(button, QStringLiteral("calendar"), QStringLiteral("primary"), 18);
    clear->setObjectName(clearName);
    clear->setAutoRaise(true);
    clear->setToolTip(AppTranslations::tr(QStringLiteral("common_clear")));
    AppIcons::setButtonIcon(clear, QStringLiteral("close"), QStringLiteral("textMuted"), 16);
    // The layout is installed on the field, which must not have one yet, and adding the buttons
    // makes them the field's children. The stretch of 1 gives the value button all the spare
    // width.
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeTokens::current().spacing.xs);
    row->addWidget(button, 1);
    row->addWidget(clear);
}

QString PickerButtonRow::styleSheet(const QString &buttonName)
{
    const QString id = QLatin1Char('#') + buttonName;
    // The rule on "empty" takes effect only once the button is repolished after the property
    // changes, so setting the property alone does not recolour it.
    return StyleSheetBuilder()
        .rule(id, QStringLiteral("text-align:left;background:{inputFill};border:1px solid {border};"
                                 "border-radius:{radius.md};padding:0 {space.md};color:{textPrimary};"
                                 "font-size:{type.body};"))
        .rule(id + QStringLiteral("[empty=\"true\"]"), QStringLiteral("color:{textDisabled};"))
        .rule(id + QStringLiteral(":focus"), QStringLiteral("border:2px solid {primary};"))
        .build();
}

} // namespace app
