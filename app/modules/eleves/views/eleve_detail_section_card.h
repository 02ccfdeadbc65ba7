#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class QVBoxLayout;

namespace app {

// A card of the student page: a band tinted with the accent colour holding
// an icon and a title, then labelled rows (a framed icon, the label in
// small grey type above the value in bold), or any other content.
class EleveDetailSectionCard : public QFrame
{
    Q_OBJECT
public:
    struct Row
    {
        QString icon;
        QString label;
        QString value;
    };

    EleveDetailSectionCard(const QString &title, const QString &icon, const QColor &accent, QWidget *parent = nullptr);

    // The card with these rows; with none, an empty widget that takes no
    // room.
    static QWidget *withRows(const QString &title, const QString &icon, const QColor &accent, const QList<Row> &rows,
                             const QString &objectName, QWidget *parent = nullptr);
    // One row, as a widget of its own.
    static QWidget *infoRow(const Row &row, const QColor &accent, QWidget *parent);

    void addRow(const Row &row);
    // Where other content goes, under the band.
    QVBoxLayout *body() const { return m_body; }
    // The widget at the right of the title (a badge).
    void setTrailing(QWidget *widget);
    // The texts of the rows' labels and values, in order (for tests).
    QStringList rowTexts() const;

private:
    QColor m_accent;
    QWidget *m_band = nullptr;
    QVBoxLayout *m_body = nullptr;
    QList<Row> m_rows;
};

} // namespace app
