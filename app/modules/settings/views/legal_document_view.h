#pragma once

#include "app/modules/settings/data/legal_document_type.h"
#include "app/translations/app_locale.h"

#include <QWidget>

#include <functional>

namespace app {

// A legal document on the settings page: a top bar with the way back and
// the title, the scrolling sections (an intro banner, a card per numbered
// section, plain blocks for untitled text) and a bottom bar with the way
// back. Both back buttons call `onBack`; nothing else closes it.
class LegalDocumentContent : public QWidget {
    Q_OBJECT
public:
    LegalDocumentContent(LegalDocumentType documentType, std::function<void()> onBack, QWidget *parent = nullptr);

    LegalDocumentType documentType() const { return m_type; }
    // The language service's locale, else the translations' current one,
    // else French.
    static AppLocale documentLocale();

private:
    LegalDocumentType m_type;
    std::function<void()> m_onBack;
};

} // namespace app
