/*
 * Stateless helpers that assemble an account page from common pieces. brandAndForm installs the
 * page's layout and returns the form, which can go to centredColumn to get the column that holds
 * headings and cards. Each widget made here ends up owned by the page or by the parent passed in.
 */
#include "app/modules/auth/views/widgets/auth_page_parts.h"

#include "app/core/constants/app_logo.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/auth/views/widgets/auth_brand_panel.h"
#include "app/widgets/app_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

void AuthPageParts::stylePage(QWidget *page, const QString &objectName)
{
    page->setObjectName(objectName);
    page->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background off the children, and a plain QWidget paints it only
    // with WA_StyledBackground set.
    page->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("#%1{background:{surfaceMuted};}")).arg(objectName));
}

AuthPageParts::Panes AuthPageParts::brandAndForm(QWidget *page, AuthBrandPanel *brand, const QString &scrollName,
                                                 const QString &formName)
{
    auto *root = new QHBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(brand, 1);
    auto *scroll = new QScrollArea(page);
    if (!scrollName.isEmpty())
        scroll->setObjectName(scrollName);
    // Lets the form follow the viewport's width; otherwise it would keep its own size inside the
    // scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll, 1);
    auto *form = new AppForm;
    if (!formName.isEmpty())
        form->setObjectName(formName);
    // The form is created without a parent because setWidget takes ownership of it.
    scroll->setWidget(form);
    return {root, form};
}

QVBoxLayout *AuthPageParts::centredColumn(AppForm *form)
{
    auto *outer = new QHBoxLayout(form);
    auto *column = new QVBoxLayout;
    // Stretches of 1, 100 and 1 share the width: of 1020 px, about 10 go to either side and 1000
    // to the column. The form must not have a layout yet.
    outer->addStretch(1);
    outer->addLayout(column, 100);
    outer->addStretch(1);
    return column;
}

QWidget *AuthPageParts::heading(QWidget *parent, int logoSize, const QString &title, int titlePixels,
                                const QString &subtitle, bool centred)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    // The logo is centred even when `centred` is false, which affects only the two labels.
    if (logoSize > 0)
        column->addWidget(new AppLogo(logoSize, block), 0, Qt::AlignHCenter);
    const auto add = [&](const QString &text, const QString &style) {
        auto *l = new QLabel(text, block);
        l->setStyleSheet(style);
        l->setWordWrap(true);
        if (centred)
            l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    };
    add(title,
        StyleSheetBuilder::themed(QStringLiteral("color:{primary};font-size:%1px;font-weight:bold;")).arg(titlePixels));
    add(subtitle, StyleSheetBuilder::themed(QStringLiteral("color:{textSecondary};")));
    return block;
}

QWidget *AuthPageParts::card(const QString &objectName, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        StyleSheetBuilder::themed(QStringLiteral("#%1{background:white;border:1px solid {border};border-radius:16px;}"))
            .arg(objectName));
    // The card comes back without a layout; the caller installs one.
    return card;
}

} // namespace app
