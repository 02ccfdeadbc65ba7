#pragma once

#include "app/data/models/frais_detail.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class TextController;

// The collapsible discounts section of the fees step: the automatic tuition
// discounts of the last computation and the extra discount typed as an
// amount or a percentage. The text belongs to the owner's controller; every
// edit and every type change is reported, the fees are the owner's business.
// Collapsed when created; the state survives `setInputs`.
class InscriptionDynamicRemisesSection : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // Owned by the owner; read and edited here, never deleted.
        TextController *remiseController = nullptr;
        std::optional<FraisDetail> fraisScolarite;
        QString remiseType = QStringLiteral("montant"); // or "pourcentage"
        std::function<void()> onRemiseTextChanged;
        std::function<void(const QString &type)> onRemiseTypeChanged;
        QColor accentColor;
    };

    explicit InscriptionDynamicRemisesSection(Inputs inputs, QWidget *parent = nullptr);

    // The owner's rebuild with new inputs.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // Rules shown by the section, on the owner's values.
    static bool hasAutomaticRemises(const std::optional<FraisDetail> &frais);
    // Non-zero: not blank, not "0", not read as zero; an unreadable text
    // ("." or "12,5") counts as non-zero.
    static bool isTypedNonZero(const QString &text);
    // The typed value as the error line reads it: spaces out, "," as ".",
    // 0 when unreadable.
    static double typedValue(const QString &text);

    // For tests and the owner's layout.
    QWidget *header() const { return m_header; }
    QLabel *badge() const { return m_badge; }
    QWidget *body() const { return m_body; }
    QLineEdit *field() const { return m_field; }
    QLabel *captionLine() const { return m_caption; }
    QLabel *errorLine() const { return m_error; }
    QLabel *note() const { return m_note; }
    QPushButton *amountSegment() const { return m_amountSegment; }
    QPushButton *percentSegment() const { return m_percentSegment; }
    QWidget *chipRow() const { return m_chips; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();
    void onEdited(const QString &text);

    Inputs m_inputs;
    bool m_expanded = false;
    QWidget *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_typeCaption = nullptr;
    QPushButton *m_amountSegment = nullptr;
    QPushButton *m_percentSegment = nullptr;
    QLabel *m_fieldLabel = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_note = nullptr;
    QMetaObject::Connection m_textLink;
};

} // namespace app
