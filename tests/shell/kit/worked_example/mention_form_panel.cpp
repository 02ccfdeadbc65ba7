/*
 * Lays out the mention form as one card, with a caption, an editor and an error label per field,
 * and binds each pair to the form controller. Saving is only announced by a signal, so whoever
 * owns the panel does the writing.
 */
#include "tests/shell/kit/worked_example/mention_form_panel.h"

#include "tests/shell/kit/worked_example/mention_form.h"

#include "app/widgets/app_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace example {

MentionFormPanel::MentionFormPanel(MentionForm &form, QWidget *parent)
    : AppForm(parent)
{
    auto *outer = new QVBoxLayout(this);
    auto *card = new app::AppCard(this);
    outer->addWidget(card);
    outer->addStretch(1);
    // The first of each pair must be a field name the form declares, as it is the key used for
    // binding; the second is only displayed.
    const QList<QPair<QString, QString>> fields{{QStringLiteral("libelle"), QStringLiteral("Libellé")},
                                                {QStringLiteral("moyenne_min"), QStringLiteral("Moyenne minimale")},
                                                {QStringLiteral("moyenne_max"), QStringLiteral("Moyenne maximale")},
                                                {QStringLiteral("commentaire"), QStringLiteral("Commentaire")}};
    for (const auto &[name, label] : fields) {
        auto *caption = new QLabel(label, card);
        auto *editor = new QLineEdit(card);
        editor->setObjectName(name);
        auto *error = new QLabel(card);
        // Derived from the field name, "libelle" giving "libelle_error"; errorLabel() rebuilds the
        // same name to find the label.
        error->setObjectName(name + QStringLiteral("_error"));
        card->contentLayout()->addWidget(caption);
        card->contentLayout()->addWidget(editor);
        card->contentLayout()->addWidget(error);
        bind(&form, name, editor, error);
    }
    // A separate label for the error of the form as a whole, which belongs to no single field.
    auto *formError = new QLabel(card);
    formError->setObjectName(QStringLiteral("form_error"));
    card->contentLayout()->addWidget(formError);
    bindFormError(&form, formError);
    m_save = new QPushButton(QStringLiteral("Enregistrer"), card);
    card->contentLayout()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &MentionFormPanel::saveRequested);
}

QLineEdit *MentionFormPanel::editor(const QString &field) const
{
    // The search is recursive, which is needed because the editors are children of the card, not
    // of the panel. An unknown name gives null.
    return findChild<QLineEdit *>(field);
}

QLabel *MentionFormPanel::errorLabel(const QString &field) const
{
    return findChild<QLabel *>(field + QStringLiteral("_error"));
}

} // namespace example
