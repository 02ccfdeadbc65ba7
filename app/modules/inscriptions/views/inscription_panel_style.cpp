/*
 * Gives the enrolment panels one place for turning colours into style sheet text and for making
 * small labels. The colour helpers hand over to the shared palette and style builder; the label
 * makers return a new widget owned by the parent given.
 */
#include "app/modules/inscriptions/views/inscription_panel_style.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/inscription_panel_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/widgets/app_icons.h"

#include <QLabel>

namespace app {

QString InscriptionPanelStyle::tint(const QColor &color, double alpha)
{
    return InscriptionPanelPalette::rgba(color, alpha);
}

QString InscriptionPanelStyle::css(const QColor &color)
{
    return StyleSheetBuilder::css(color);
}

QColor InscriptionPanelStyle::accentOr(const QColor &accent)
{
    // A default-constructed QColor is invalid, so a host that sets no accent gets the theme's
    // primary colour.
    return accent.isValid() ? accent : DynamicAppColors::defaultPrimary();
}

QLabel *InscriptionPanelStyle::icon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Drawn for the parent's pixel ratio to stay sharp on dense screens; without a parent the
    // ratio is 1.
    label->setPixmap(AppIcons::pixmap(name, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background:transparent;"));
    return label;
}

QLabel *InscriptionPanelStyle::text(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    // Set before the text, so names or translations containing tags appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

} // namespace app
