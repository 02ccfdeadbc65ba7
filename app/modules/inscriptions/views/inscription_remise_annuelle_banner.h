#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace app {

// The notice that the annual discount applies, with its amount when known.
// Whether it shows at all is the owner's decision.
class InscriptionRemiseAnnuelleBanner : public QWidget {
    Q_OBJECT
public:
    explicit InscriptionRemiseAnnuelleBanner(std::optional<qint64> remiseAnnuelle, QWidget *parent = nullptr);

    void setRemiseAnnuelle(std::optional<qint64> remiseAnnuelle);
    // The key's text, then " (<amount> GNF)" for an amount of at least 1.
    static QString text(std::optional<qint64> remiseAnnuelle);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};

} // namespace app
