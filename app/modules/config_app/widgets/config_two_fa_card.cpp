/*
 * Edits the second-factor policy with one main toggle and four method tiles in two groups. Clicks
 * only call the controller; on formChanged, sync reads the policy back and sets ticks, visibility
 * and enabled state. The tiles' object names carry the method names, and both sync and methodTile
 * rely on them. The two rows of tiles are kept so that applyWidthClass can turn them.
 */
#include "app/modules/config_app/widgets/config_two_fa_card.h"

#include "app/core/constants/config_screen_palette.h"
#include "app/core/constants/style_sheet_builder.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/translations/app_translations.h"
#include "app/widgets/app_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace app {

namespace {

// Gives a tile its neutral look and, when checked, a faint wash of its own colour with a solid
// border and text. The %1 and %2 marks have to survive themed, because the colours are filled in
// afterwards.
QString configTileStyle(const QColor &color)
{
    QColor tint = color;
    // HexArgb below writes the alpha first: 0.08 of 255 is about 20, so an opaque #ff8800 gives
    // #14ff8800 for the background, while name() without a format gives the plain #ff8800 for
    // border and text.
    tint.setAlphaF(0.08);
    return StyleSheetBuilder::themed(
               QStringLiteral("QPushButton{text-align:left;padding:10px 12px;background:{surfaceMuted};"
                              "border:1px solid {border};border-radius:{radius.md}px;color:{textSecondary};}"
                              "QPushButton:checked{background:%1;border:2px solid %2;color:%2;font-weight:600;}"))
        .arg(tint.name(QColor::HexArgb), color.name());
}

} // namespace

ConfigTwoFaCard::ConfigTwoFaCard(ConfigAppController &controller, QWidget *parent)
    : ConfigCard(QStringLiteral("config_two_fa_card"), AppTranslations::tr(QStringLiteral("config_2fa_title")),
                 QStringLiteral("shield"), ConfigScreenPalette::twoFaOrange(), parent)
    , m_controller(controller)
{
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("config_2fa_toggle"));
    m_toggle->setCheckable(true);
    // Long texts must not widen the card past a phone's width.
    m_toggle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_toggle->setMinimumHeight(64);
    m_toggle->setText(AppTranslations::tr(QStringLiteral("config_2fa_enable")) + QStringLiteral("\n")
                      + AppTranslations::tr(QStringLiteral("config_2fa_description")));
    m_toggle->setStyleSheet(configTileStyle(ConfigScreenPalette::twoFaOrange()));
    // clicked carries the state after the click and is not emitted by setChecked, so sync needs no
    // signal blocker here.
    connect(m_toggle, &QPushButton::clicked, this, [this](bool on) { m_controller.setTwoFaEnabled(on); });
    body()->addWidget(m_toggle);

    m_methods = new QWidget(this);
    m_methods->setObjectName(QStringLiteral("config_2fa_methods"));
    auto *column = new QVBoxLayout(m_methods);
    column->setContentsMargins(0, 0, 0, 0);
    struct Method {
        const char *value;
        const char *title;
        const char *description;
        QColor color;
        const char *icon;
    };
    // The first index is the group: 0 holds the one-time-code channels and 1 the biometric
    // methods. The click handler picks its controller call from that index, and headings follows
    // the same order.
    const Method groups[2][2] = {
        {{"sms", "config_2fa_otp_sms", "config_2fa_otp_sms_desc", ConfigScreenPalette::smsBlue(), "message"},
         {"email", "config_2fa_otp_email", "config_2fa_otp_email_desc", ConfigScreenPalette::emailOrange(), "mail"}},
        {{"fingerprint", "config_2fa_fingerprint", "config_2fa_fingerprint_desc",
          ConfigScreenPalette::biometricGreen(), "fingerprint"},
         {"face", "config_2fa_face", "config_2fa_face_desc", ConfigScreenPalette::facePurple(), "face"}}};
    const char *headings[2] = {"config_2fa_otp_section", "config_2fa_biometric_section"};
    for (int g = 0; g < 2; ++g) {
        auto *heading = new QLabel(AppTranslations::tr(QString::fromLatin1(headings[g])), m_methods);
        heading->setStyleSheet(QStringLiteral("font-weight:600;"));
        column->addWidget(heading);
        auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
        row->setSpacing(12);
        for (const Method &m : groups[g]) {
            auto *tile = new QPushButton(m_methods);
            const QString value = QString::fromLatin1(m.value);
            // The method name has to stay the fourth part of this name, after three underscores,
            // because sync cuts it out again.
            tile->setObjectName(QStringLiteral("config_2fa_method_") + value);
            tile->setCheckable(true);
            tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            tile->setMinimumHeight(64);
            tile->setText(AppTranslations::tr(QString::fromLatin1(m.title)) + QStringLiteral("\n")
                          + AppTranslations::tr(QString::fromLatin1(m.description)));
            tile->setIcon(AppIcons::icon(QString::fromLatin1(m.icon), m.color, 22));
            tile->setStyleSheet(configTileStyle(m.color));
            // Both captured values are copies, as the loop variables are gone by the time a tile
            // is clicked.
            const bool otp = g == 0;
            // Qt flips the clicked tile by itself before this runs; sync then sets every tile from
            // the selection the controller reports.
            connect(tile, &QPushButton::clicked, this, [this, value, otp]() {
                if (otp)
                    m_controller.toggleOtpMethod(value);
                else
                    m_controller.toggleBiometricMethod(value);
            });
            row->addWidget(tile, 1);
            m_tiles << tile;
        }
        column->addLayout(row);
        m_groups << row;
    }
    body()->addWidget(m_methods);
    connect(&controller, &ConfigAppController::formChanged, this, &ConfigTwoFaCard::sync);
    // Runs last, as it walks m_tiles and touches m_methods.
    sync();
}

// Finds a tile by the end of its object name. The underscore in front makes the whole word count:
// "print" does not find the fingerprint tile. An unknown method gives nullptr, so callers have to
// test the result.
QPushButton *ConfigTwoFaCard::methodTile(const QString &method) const
{
    for (QPushButton *tile : m_tiles)
        if (tile->objectName().endsWith(QLatin1Char('_') + method))
            return tile;
    return nullptr;
}

void ConfigTwoFaCard::sync()
{
    m_toggle->setChecked(m_controller.twoFaEnabled());
    m_toggle->setEnabled(m_controller.canSave());
    m_methods->setVisible(m_controller.twoFaEnabled());
    const std::optional<QString> otp = m_controller.selectedOtpMethod();
    const std::optional<QString> bio = m_controller.selectedBiometricMethod();
    for (QPushButton *tile : std::as_const(m_tiles)) {
        // Section 3 counts from zero and runs to the end: "config_2fa_method_sms" splits into
        // config, 2fa, method and sms, which leaves "sms".
        const QString method = tile->objectName().section(QLatin1Char('_'), 3);
        // An empty optional equals no method name, so a group without a selection has no ticked
        // tile; each group has at most one, since each optional holds a single name.
        tile->setChecked(otp == method || bio == method);
        tile->setEnabled(m_controller.canSave());
    }
}

void ConfigTwoFaCard::applyWidthClass(ConfigScreenMetrics::WidthClass widthClass)
{
    ConfigCard::applyWidthClass(widthClass);
    // Only the rows of tiles turn; the two groups stay one below the other at every width.
    for (QBoxLayout *row : std::as_const(m_groups))
        row->setDirection(widthClass == ConfigScreenMetrics::WidthClass::Narrow ? QBoxLayout::TopToBottom
                                                                                 : QBoxLayout::LeftToRight);
}

} // namespace app
