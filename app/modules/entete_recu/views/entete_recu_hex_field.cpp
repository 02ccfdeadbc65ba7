/*
 * Edits one colour as text and hands it to a callback on Enter. The validator lets half-typed text
 * through, so commit() runs it past committedColor() and sends nothing when no full colour
 * results.
 */
#include "app/modules/entete_recu/views/entete_recu_hex_field.h"

#include "app/data/models/entete_recu_line_style.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace app {

EnteteRecuHexField::EnteteRecuHexField(std::function<void(const QString &)> onChanged, QWidget *parent)
    : QLineEdit(parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("entete_recu_hex_field"));
    setPlaceholderText(EnteteRecuLineStyle::standard().color);
    setMaxLength(7);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[#0-9A-Fa-f]{0,7}")), this));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    setFont(mono);
    setFixedSize(88, 34);
    connect(this, &QLineEdit::returnPressed, this, &EnteteRecuHexField::commit);
}

void EnteteRecuHexField::setColorText(const QString &color)
{
    // setText() would move the cursor to the end, so a typed "#1a2b3c" stays when "#1A2B3C" comes
    // back.
    if (text().compare(color, Qt::CaseInsensitive) == 0)
        return;
    setText(color);
}

QString EnteteRecuHexField::committedColor(const QString &typed)
{
    // Capitals first, since the pattern below accepts only A-F: "1a2b3c" becomes "#1A2B3C", while
    // "#12" gives an empty string.
    QString value = typed.trimmed().toUpper();
    if (!value.startsWith(QLatin1Char('#')))
        value.prepend(QLatin1Char('#'));
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-F]{6}$"));
    return hex.match(value).hasMatch() ? value : QString();
}

void EnteteRecuHexField::commit()
{
    const QString color = committedColor(text());
    if (!color.isEmpty() && m_onChanged)
        m_onChanged(color);
}

} // namespace app
