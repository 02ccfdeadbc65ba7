/*
 * Builds the styled bands, scroll area and buttons from which a dialog is put together. Each
 * function makes a new widget, gives it the caller's object name and style, and hands it back
 * without keeping any state. The widget belongs to the parent passed in; with a null parent the
 * caller has to delete it.
 */
#include "app/modules/schools/views/widgets/school_dialog_parts.h"
#include "app/core/constants/style_sheet_builder.h"
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace app {

QWidget *SchoolDialogParts::headerBand(QWidget *parent, const QString &objectName, bool onPrimaryLabels)
{
    auto *band = new QWidget(parent);
    band->setObjectName(objectName);
    // Makes the style paint the background of this plain QWidget, which the fill and rounded
    // corners rely on.
    band->setAttribute(Qt::WA_StyledBackground);
    StyleSheetBuilder sheet;
    // The rule is tied to the object name so that the fill and corners stay off the widgets placed
    // inside. Renaming the band later would cut it off from its style.
    sheet.rule(QStringLiteral("QWidget#") + objectName,
               QStringLiteral("background:{primary};border-top-left-radius:{radius.xl};"
                              "border-top-right-radius:{radius.xl};"));
    if (onPrimaryLabels)
        sheet.rule(QStringLiteral("QLabel"), QStringLiteral("background:transparent;color:{onPrimary};"));
    band->setStyleSheet(sheet.build());
    return band;
}

QWidget *SchoolDialogParts::footerBand(QWidget *parent, const QString &objectName)
{
    auto *band = new QWidget(parent);
    band->setObjectName(objectName);
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(StyleSheetBuilder()
                            .rule(QStringLiteral("QWidget#") + objectName,
                                  QStringLiteral("background:{surfaceMuted};border-top:1px solid {border};"
                                                 "border-bottom-left-radius:{radius.xl};"
                                                 "border-bottom-right-radius:{radius.xl};"))
                            .build());
    return band;
}

QScrollArea *SchoolDialogParts::scrollBody(QWidget *parent, const QString &objectName)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    // The content follows the width of the viewport; with the horizontal bar off, anything that
    // cannot shrink or wrap to that width is cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QPushButton *SchoolDialogParts::secondaryButton(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:transparent;border:1px solid {borderStrong};border-radius:8px;"
                       "padding:8px 14px;color:{textPrimary};}")));
    return button;
}

QPushButton *SchoolDialogParts::primaryButton(const QString &text, QWidget *parent, const QString &objectName,
                                              int sidePadding)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // The padding is filled in before the theme is applied: the default 14 gives "padding:8px
    // 14px", the same as the secondary button.
    button->setStyleSheet(StyleSheetBuilder::themed(
        QStringLiteral("QPushButton{background:{primary};color:{onPrimary};border:none;border-radius:8px;"
                       "padding:8px %1px;font-weight:700;}")
            .arg(sidePadding)));
    return button;
}

} // namespace app
