/*
 * Offers a colour in two ways, by swatch or by typed code, and hands each choice straight to the
 * write callback it was given. The dialog stores no result, so the caller learns the colour from
 * the callback and not from how the dialog closed. The preview and the code field are both filled
 * from the value passed in.
 */
#include "app/modules/config_app/widgets/config_color_picker_dialog.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/core/constants/dynamic_app_colors.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/widgets/config_colors_card.h"
#include "app/translations/app_translations.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

ConfigColorPickerDialog::ConfigColorPickerDialog(const QString &value, std::function<void(const QString &)> write,
                                                 bool narrow, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("config_color_picker"));
    setModal(true);
    setWindowTitle(AppTranslations::tr(QStringLiteral("config_select_color")));
    if (!narrow)
        setMaximumWidth(500);
    const QColor current = ConfigScreenPalette::displayColor(value);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(AppTranslations::tr(QStringLiteral("config_select_color")), this);
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:16px;"));
    column->addWidget(title);
    auto *preview = new QLabel(value, this);
    preview->setObjectName(QStringLiteral("config_color_preview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setFixedHeight(narrow ? 80 : 100);
    // The value is written on top of its own colour, so the text colour is worked out from that
    // background.
    preview->setStyleSheet(QStringLiteral("background:%1;color:%2;font-weight:700;border-radius:10px;")
                               .arg(current.name(QColor::HexArgb),
                                    DynamicAppColors::getContrastColor(current).name()));
    column->addWidget(preview);
    auto *swatches = new QWidget(this);
    auto *flow = new FlowLayout(swatches);
    const int side = narrow ? 40 : 50;
    for (const QString &swatch : ConfigScreenPalette::pickerSwatches()) {
        auto *button = new QPushButton(swatches);
        button->setObjectName(QStringLiteral("config_swatch_") + swatch.mid(1));
        button->setFixedSize(side, side);
        button->setStyleSheet(StyleSheetBuilder::themed(QStringLiteral("background:%1;border:1px solid {borderStrong};"
                                                                       "border-radius:8px;"))
                                  .arg(ConfigScreenPalette::displayColor(swatch).name()));
        // write and swatch are captured by copy because the constructor's parameters and the loop
        // variable are gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, write, swatch]() {
            write(swatch);
            accept();
        });
        flow->addWidget(button);
    }
    column->addWidget(swatches);
    m_hex = new QLineEdit(value, this);
    m_hex->setObjectName(QStringLiteral("config_color_hex"));
    m_hex->setPlaceholderText(AppTranslations::tr(QStringLiteral("config_color_hex_hint")));
    m_hex->setToolTip(AppTranslations::tr(QStringLiteral("config_color_hex_label")));
    // Connected after the field got its starting text, so opening the dialog writes nothing.
    // Half-typed text is held back: "#12AB3" has six characters and is ignored, and with one more
    // digit "#12AB34" is written at once. Deleting a character afterwards leaves the last written
    // colour in place.
    connect(m_hex, &QLineEdit::textChanged, this, [write](const QString &text) {
        if (ConfigColorsCard::isTypedColor(text))
            write(text);
    });
    column->addWidget(m_hex);
    auto *close = new QPushButton(AppTranslations::tr(QStringLiteral("common_close")), this);
    close->setObjectName(QStringLiteral("config_color_close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close);
}

} // namespace app
