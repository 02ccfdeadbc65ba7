#pragma once

#include "app/modules/settings/data/legal_document_type.h"
#include "app/modules/settings/data/legal_section.h"
#include "app/translations/app_locale.h"

#include <QList>
#include <QString>

namespace app {

// The privacy policy and the terms of use as built into the application, in
// French, English and N'Ko, and the reading of a document into its sections.
// "en" gives English, "nko" N'Ko, every other language French.
class LegalDocuments {
public:
    static QString privacyTitle(const AppLocale &locale);
    static QString termsTitle(const AppLocale &locale);
    static QString privacyBody(const AppLocale &locale);
    static QString termsBody(const AppLocale &locale);

    static QString title(LegalDocumentType type, const AppLocale &locale);
    static QString body(LegalDocumentType type, const AppLocale &locale);

    // Blocks are separated by two or more line feeds; a block whose first
    // line reads "<digits>.<title>" is a section. Unnumbered blocks before
    // the first section are the introduction, carried by the first section
    // (or, with no section at all, one untitled section holding them);
    // unnumbered blocks after it are dropped.
    static QList<LegalSection> parseSections(const QString &text);
};

} // namespace app
