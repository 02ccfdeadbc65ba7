#pragma once

#include "app/translations/app_locale.h"

#include <QPixmap>
#include <QWidget>

namespace app {

// The flag of a language: France for "fr", the United Kingdom for "en",
// Guinea for "nko", blue grey for any other. It is 1.4 × h wide and h high,
// with corners rounded at radius 2.
class LanguageFlagIcon : public QWidget {
    Q_OBJECT
public:
    LanguageFlagIcon(const AppLocale &locale, double height, QWidget *parent = nullptr);

    static QSizeF flagSize(double height) { return {1.4 * height, height}; }
    // Paints the flag of `languageCode` on the whole of `rect`, clipped to
    // the rounded corners.
    static void paintFlag(QPainter &painter, const QRectF &rect, const QString &languageCode);
    // The flag as a pixmap for `devicePixelRatio`.
    static QPixmap flagPixmap(const QString &languageCode, double height, qreal devicePixelRatio = 1.0);

    QString languageCode() const { return m_languageCode; }
    // Repaints only when the language changes.
    void setLocale(const AppLocale &locale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_languageCode;
    double m_height;
};

} // namespace app
