#pragma once

#include "app/data/models/frais_detail.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace app {

// The discounts of a fee as chips (annual, family, typed); nothing without
// a discount above 0.
class InscriptionConfirmationRemiseChips : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionConfirmationRemiseChips(const std::optional<FraisDetail> &detail, QWidget *parent = nullptr);

    // The chip texts in order ("<label>: <amount> GNF").
    static QStringList chipTexts(const std::optional<FraisDetail> &detail);
    bool isShown() const { return m_shown; }

private:
    bool m_shown = false;
};

} // namespace app
