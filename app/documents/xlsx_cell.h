#pragma once

#include <QDate>
#include <QString>

namespace app {

// One typed spreadsheet cell. Whole numbers and money are whole values
// (francs have no decimals); a spreadsheet keeps numbers as doubles, so
// they stay exact up to 2^53.
class XlsxCell {
public:
    enum class Kind { Empty, Text, WholeNumber, Money, Number, Date, Boolean };

    XlsxCell() = default;
    static XlsxCell text(const QString &value);
    static XlsxCell whole(qint64 value);
    // Whole francs, shown with thousands separators and "GNF". Read back
    // as a whole number.
    static XlsxCell money(qint64 value);
    static XlsxCell number(double value);
    static XlsxCell date(const QDate &value);
    static XlsxCell boolean(bool value);

    // Largest whole number a spreadsheet keeps exactly.
    static constexpr qint64 kMaxExactWhole = (qint64(1) << 53);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    QString textValue() const { return m_text; }
    qint64 wholeValue() const { return m_whole; }
    double numberValue() const { return m_number; }
    QDate dateValue() const { return m_date; }
    bool boolValue() const { return m_whole != 0; }

    bool operator==(const XlsxCell &) const = default;

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    qint64 m_whole = 0;
    double m_number = 0.0;
    QDate m_date;
};

} // namespace app
