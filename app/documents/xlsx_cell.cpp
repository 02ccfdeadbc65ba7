/*
 * Builds typed cells by setting the kind and the one field that kind uses, the rest staying at
 * their defaults. Whole numbers, money and booleans share m_whole, and the kind tells them apart.
 */
#include "app/documents/xlsx_cell.h"

namespace app {

XlsxCell XlsxCell::text(const QString &value)
{
    XlsxCell cell;
    cell.m_kind = Kind::Text;
    cell.m_text = value;
    return cell;
}

XlsxCell XlsxCell::whole(qint64 value)
{
    XlsxCell cell;
    cell.m_kind = Kind::WholeNumber;
    cell.m_whole = value;
    return cell;
}

XlsxCell XlsxCell::money(qint64 value)
{
    XlsxCell cell;
    cell.m_kind = Kind::Money;
    cell.m_whole = value;
    return cell;
}

XlsxCell XlsxCell::number(double value)
{
    XlsxCell cell;
    cell.m_kind = Kind::Number;
    cell.m_number = value;
    return cell;
}

XlsxCell XlsxCell::date(const QDate &value)
{
    XlsxCell cell;
    // An invalid date becomes an empty cell, so a date cell holds a valid date.
    cell.m_kind = value.isValid() ? Kind::Date : Kind::Empty;
    cell.m_date = value;
    return cell;
}

XlsxCell XlsxCell::boolean(bool value)
{
    XlsxCell cell;
    cell.m_kind = Kind::Boolean;
    cell.m_whole = value ? 1 : 0;
    return cell;
}

} // namespace app
