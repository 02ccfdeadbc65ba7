/*
 * Serves fixed legal texts from string constants and cuts a text into numbered sections. A request
 * goes from the document type to a title or body getter, then to legalTextFor, which reduces the
 * locale to one of three languages and decodes the matching constant into a QString. Parsing is a
 * separate step that the caller runs on the returned body: it knows nothing of language or type
 * and relies only on blank lines and numbered headings. The functions keep no state beyond two
 * constant patterns, so they can be called in any order.
 */
#include "app/modules/settings/data/legal_documents.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {

namespace {

// The languages that have texts of their own below. Adding one takes a branch in legalLanguageOf,
// a parameter and a case in legalTextFor, and a new text for each title and body.
enum class LegalLanguage { French, English, NKo };

// Codes are compared exactly and the region plays no part. An unlisted code such as "de", or an
// empty one, reaches the last return and gets French.
LegalLanguage legalLanguageOf(const AppLocale &locale)
{
    const QString code = locale.languageCode();
    if (code == QLatin1String("en"))
        return LegalLanguage::English;
    if (code == QLatin1String("nko"))
        return LegalLanguage::NKo;
    return LegalLanguage::French;
}

// The layout of this text is data for parseSections. A blank line ends a block, so lines inside a
// section are parted by single line feeds; an unnumbered paragraph set off by a blank line would
// be lost. The date line stands before heading 1 and so becomes the introduction. As a raw
// literal, the text keeps its line breaks as typed and ends at the first closing parenthesis
// followed by a double quote.
const char *const kPrivacyFrench = R"(Dernière mise à jour : juillet 2026

1. Responsable du traitement
Les données sont traitées par Tavelo / Brindel, qui conçoit et maintient l'application.
Adresse : Brindel, Conakry, République de Guinée.
Contact : contact@brindel.com

2. Données collectées
• Identité : nom et prénoms, adresse e-mail, téléphone, photo de profil, adresse, profession.
• Compte : rôle, établissement, année scolaire, identifiants de connexion.
• Données scolaires, selon les modules utilisés : élèves, inscriptions, notes, présences, finances.
• Données techniques : jetons d'authentification, préférences de langue et de notifications, données de synchronisation locale.

3. Finalités
Ces données servent à la gestion de l'établissement, à l'authentification des utilisateurs, à la personnalisation de l'application, à la synchronisation en ligne et hors ligne, à l'assistance et à la sécurité.

4. Conservation
Les données sont conservées tant que le compte est utilisé et aussi longtemps que les obligations légales de l'établissement l'exigent.
Selon la configuration, les données enregistrées sur l'appareil peuvent être effacées à la déconnexion.

5. Partage
Les données ne sont jamais vendues.
Elles ne sont visibles que par les utilisateurs autorisés de l'établissement et sont hébergées sur les serveurs de l'institution ou de son prestataire technique.

6. Sécurité
Les échanges passent par une connexion sécurisée (JWT), les jetons sont stockés chiffrés sur l'appareil et l'accès aux données est contrôlé par les rôles et les permissions.

7. Vos droits
Vous pouvez consulter et mettre à jour vos données depuis votre profil.
Pour les faire corriger ou supprimer, adressez-vous à l'administrateur de votre établissement ou écrivez à contact@brindel.com.

8. Données des élèves
Les données des élèves sont traitées par l'établissement pour sa mission éducative.
Les parents et les tuteurs ne voient que les informations qui leur sont attribuées.

9. Modifications
Cette politique peut évoluer. La version affichée dans l'application fait foi.)";

// Has the same nine numbered sections as the French text, in the same order. Nothing in the code
// compares the two, so a change to one has to be carried over by hand.
const char *const kPrivacyEnglish = R"(Last updated: July 2026

1. Data controller
Your data is processed by Tavelo / Brindel, who design and maintain the application.
Address: Brindel, Conakry, Republic of Guinea.
Contact: contact@brindel.com

2. Data collected
• Identity: names, e-mail address, phone number, profile photo, address, profession.
• Account: role, establishment, school year, sign-in identifiers.
• School data, depending on the modules used: students, enrolments, grades, attendance, finances.
• Technical data: authentication tokens, language and notification preferences, local synchronisation data.

3. Purposes
This data is used to run the establishment, to authenticate users, to personalise the application, to synchronise online and offline, and for support and security.

4. Retention
Data is kept while the account is in use and for as long as the establishment's legal duties require.
Depending on the configuration, data stored on the device may be erased at sign-out.

5. Sharing
Your data is never sold.
It is visible only to the establishment's authorised users and is hosted on the servers of the institution or of its technical provider.

6. Security
Exchanges go through a secured connection (JWT), tokens are stored encrypted on the device, and access to data is controlled by roles and permissions.

7. Your rights
You can view and update your data from your profile.
To have it corrected or deleted, ask your establishment's administrator or write to contact@brindel.com.

8. Student data
Student data is processed by the school for its educational mission.
Parents and guardians see only the information assigned to them.

9. Changes
This policy may change. The version shown in the application prevails.)";

// No line here opens with ASCII digits and a dot, so parseSections finds no heading and returns
// the whole text as one untitled section. The blank lines between paragraphs survive because the
// blocks are joined again with two line feeds.
const char *const kPrivacyNKo = R"(߂߀߂߆ ߞߏ߬ߓߊ߬ߟߌ߲߫ ߟߊߓߊ߯ߙߊߟߌ

ߕߊߝߋߟߏ ߣߌ߫ ߓߙߌ߲ߘߍߟ ߦߋ߫ ߌ ߟߊ߫ ߞߎߡߊߘߋ߲ ߠߎ߬ ߟߊߞߊ߲߬ߘߊ߫ ߟߊ߫ ߞߊ߬ߙߊ߲ߕߊ ߓߟߏ߫.

ߞߎߡߊߘߋ߲ ߡߍ߲ ߠߎ߬ ߡߊߟߊߞߊ߲߫: ߕߐ߮، ߢߎߡߍߙߏ، ߡߋߟ، ߞߊ߬ߙߊ߲ߘߋ߲ ߠߎ߬ ߟߊ߫ ߞߎߡߊߘߋ߲߫ ߣߌ߫ ߛߊ߲߬ߓߊ߬ߟߌ ߟߎ߬.

ߞߎߡߊߘߋ߲ ߠߎ߬ ߕߍ߫ ߝߎ߲߬ߞߍ߫ ߡߐ߬ߜߐ߫ ߕߐ߭ ߡߊ߬ ߝߋߛߌ߫. ߞߊ߬ߙߊ߲ߕߊ ߟߊ߫ ߡߐ߰ ߟߊߘߌ߬ߢߍ߬ߣߍ߲ ߠߎ߬ ߘߐߙߐ߲߫ ߟߋ߬ ߓߍ߯ ߊ߬ߟߎ߬ ߦߋ߫ ߟߊ߫.

ߓߊ߯ߛߌ߬ߟߊ߬ߕߊ ߟߎ߬ ߞߊ߬ ߘߋ߲߬ ߠߎ߬ ߟߊ߫ ߞߎߡߊߘߋ߲ ߠߎ߬ ߦߋ߫ ߟߊ߫ ߊ߬ߟߎ߬ ߣߊ߲ ߕߏ߫ ߟߎ߬ ߘߐߙߐ߲߫ ߟߊ߫.

ߌ ߘߌ߫ ߛߴߌ ߟߊ߫ ߞߎߡߊߘߋ߲ ߠߎ߬ ߦߋ߫ ߞߊ߬ ߊ߬ߟߎ߬ ߟߊߓߊ߯ߙߊ߫ ߌ ߕߐ߮ ߞߐߕߊ߲ ߘߐ߫.

ߞߎ߲߬ߠߊ߬ߛߌ߬ߟߌ: contact@brindel.com — ߓߙߌ߲ߘߍߟ، ߞߐߣߊߞߙߌ߫، ߖߌ߬ߣߍ߫)";

// Laid out like the French privacy text. The block "1. Objet" gives number "1" and title "Objet",
// and the two lines under it become the body.
const char *const kTermsFrench = R"(Dernière mise à jour : juillet 2026

1. Objet
Tavelo est une application de gestion scolaire destinée aux établissements, aux enseignants, aux administrateurs et aux parents.
Utiliser l'application vaut acceptation des présentes conditions.

2. Compte utilisateur
Chaque utilisateur dispose d'un compte personnel et sécurisé.
Il garde ses identifiants confidentiels et répond de toute activité réalisée avec son compte.

3. Utilisation autorisée
L'application ne sert qu'aux activités scolaires et administratives de l'établissement.
Toute utilisation frauduleuse, abusive ou illicite est interdite.

4. Données et responsabilités
Les données saisies relèvent de la responsabilité de l'établissement et de ses utilisateurs autorisés.
Tavelo est un outil technique : il ne remplace pas les obligations légales de l'établissement.

5. Propriété intellectuelle
L'application, son logo, son interface et ses contenus sont protégés. Toute reproduction non autorisée est interdite.

6. Disponibilité du service
Brindel fait de son mieux pour que le service reste disponible, y compris hors ligne pour certaines fonctions.
Le service peut être interrompu pour maintenance ou en cas de force majeure.

7. Limitation de responsabilité
Brindel ne répond pas des données perdues du fait d'une mauvaise utilisation, de l'absence de sauvegardes du côté de l'établissement ou d'événements indépendants de sa volonté.

8. Modifications
Ces conditions peuvent évoluer. La version affichée dans l'application est celle en vigueur.

9. Contact
Pour toute question, écrivez à contact@brindel.com.
Brindel, Conakry, République de Guinée.)";

// The closing address line belongs to section 9 only because a single line feed precedes it. After
// a blank line it would be an unnumbered block behind a section, and would be dropped.
const char *const kTermsEnglish = R"(Last updated: July 2026

1. Purpose
Tavelo is a school-management application for establishments, teachers, administrators and parents.
Using the application means accepting these terms.

2. User account
Each user has a personal, secured account.
Users keep their credentials confidential and are responsible for all activity under their account.

3. Permitted use
The application is to be used only for the establishment's school and administrative activities.
Any fraudulent, abusive or unlawful use is forbidden.

4. Data and responsibilities
The data entered is the responsibility of the establishment and of its authorised users.
Tavelo is a technical tool: it does not replace the establishment's legal duties.

5. Intellectual property
The application, its logo, its interface and its content are protected. Any unauthorised reproduction is forbidden.

6. Service availability
Brindel does its best to keep the service available, including offline for some functions.
The service may be interrupted for maintenance or in cases of force majeure.

7. Limitation of liability
Brindel is not liable for data lost through misuse, through missing backups on the establishment's side, or through events beyond its control.

8. Changes
These terms may change. The version shown in the application is the one in force.

9. Contact
For any question, write to contact@brindel.com.
Brindel, Conakry, Republic of Guinea.)";

// Unnumbered, so it also comes back as one untitled section. Numbering a single paragraph with
// ASCII digits would change that for the whole text: the paragraphs before it would turn into the
// introduction and the unnumbered ones after it would vanish.
const char *const kTermsNKo = R"(߂߀߂߆ ߞߏ߬ߓߊ߬ߟߌ߲߫ ߟߊߓߊ߯ߙߊߟߌ

ߕߊߝߋߟߏ ߦߋ߫ ߞߊ߬ߙߊ߲ߕߊ ߢߍߣߊߓߐߟߌ ߟߍߜߍߟߍ߲ ߠߋ߬ ߘߌ߫ ߞߊ߬ߙߊ߲ߕߊ ߟߎ߬، ߞߊ߬ߙߊ߲ߘߋ߲ ߠߎ߬، ߞߎ߲߬ߠߊ߬ߛߌ߬ߟߊ ߟߎ߬ ߣߌ߫ ߓߊ߯ߛߌ߬ߟߊ߬ߕߊ ߟߎ߬ ߦߋ߫. ߊ߬ ߟߊߓߊ߯ߙߊߟߌ ߦߋ߫ ߛߊ߬ߙߌ߬ߦߊ ߣߌ߲߬ ߠߎ߬ ߓߌ߬ߟߊߟߌ ߘߌ߫.

ߡߐ߰ ߓߍ߯ ߟߊ߫ ߘߏ߲߬ߘߐ߬ ߞߊ߲ߞߊ߲ߣߍ߲߫ ߘߏ߫ ߟߋ߬ ߦߋ߫. ߊ߬ ߕߍ߫ ߞߊ߲߫ ߞߊ߬ ߊ߬ ߟߊ߫ ߛߊ߲߬ߓߊ߬ߟߌ ߟߎ߬ ߦߌ߬ߘߊ߬ ߡߐ߰ ߜߘߍ߫ ߡߊ߬.

ߟߍߜߍߟߍ߲ ߞߊ߬ ߟߊߓߊ߯ߙߊ߫ ߞߊ߬ߙߊ߲ߕߊ ߟߊ߫ ߞߊ߬ߙߊ߲ ߣߌ߫ ߞߎ߲߬ߠߊ߬ߛߌ߬ߟߌ ߓߊ߯ߙߊ ߟߎ߬ ߘߐߙߐ߲߫ ߘߐ߫. ߞߎߡߊߘߋ߲ ߡߍ߲ ߠߎ߬ ߛߓߍߣߍ߲߫ ߦߋ߫ ߊ߬ ߘߐ߫، ߞߊ߬ߙߊ߲ߕߊ ߟߋ߬ ߦߋ߫ ߏ߬ ߟߎ߬ ߞߎ߲߬ߠߊ߬ߛߌ߬ߟߌ ߟߊ߫.

ߕߊߝߋߟߏ ߕߐ߮، ߊ߬ ߟߊ߫ ߕߐ߰ߡߊ߬ߛߙߋ ߣߌ߫ ߊ߬ ߞߣߐߘߐ ߟߎ߬ ߦߋ߫ ߓߙߌ߲ߘߍߟ ߕߊ߫ ߘߌ߫.

ߛߊ߬ߙߌ߬ߦߊ ߣߌ߲߬ ߠߎ߬ ߛߋ߫ ߟߊ߫ ߡߊ߬ߝߊ߬ߟߋ߲߬ ߠߊ߫. ߟߍߜߍߟߍ߲ ߘߐ߫ ߞߐߕߊ߲ ߡߍ߲ ߦߴߌ ߢߍ߫، ߏ߬ ߟߋ߬ ߦߋ߫ ߛߊ߬ߙߌ߬ߦߊ ߟߋ߬ ߘߌ߫.

ߞߎ߲߬ߠߊ߬ߛߌ߬ߟߌ: contact@brindel.com — ߓߙߌ߲ߘߍߟ، ߞߐߣߊߞߙߌ߫، ߖߌ߬ߣߍ߫)";

// The three texts share one type, so passing them in another order still compiles and shows the
// wrong language. The bytes are decoded as UTF-8, so the literals must be compiled as UTF-8 or
// accents and N'Ko letters come out garbled.
QString legalTextFor(const char *french, const char *english, const char *nko, const AppLocale &locale)
{
    switch (legalLanguageOf(locale)) {
    case LegalLanguage::English:
        return QString::fromUtf8(english);
    case LegalLanguage::NKo:
        return QString::fromUtf8(nko);
    // French leaves the switch for the shared return below, which also gives the function a result
    // on every path.
    case LegalLanguage::French:
        break;
    }
    return QString::fromUtf8(french);
}

} // namespace

QString LegalDocuments::privacyTitle(const AppLocale &locale)
{
    // The title goes through the same choice as the body, so for one locale both are in the same
    // language.
    return legalTextFor("Politique de confidentialité", "Privacy policy", "ߜߘߍ߬ߦߊ ߞߊ߲ߞߊ߲", locale);
}

QString LegalDocuments::termsTitle(const AppLocale &locale)
{
    return legalTextFor("Conditions d'utilisation", "Terms of use", "ߟߊߓߊ߯ߙߊߟߌ ߛߊ߬ߙߌ߬ߦߊ", locale);
}

QString LegalDocuments::privacyBody(const AppLocale &locale)
{
    return legalTextFor(kPrivacyFrench, kPrivacyEnglish, kPrivacyNKo, locale);
}

QString LegalDocuments::termsBody(const AppLocale &locale)
{
    return legalTextFor(kTermsFrench, kTermsEnglish, kTermsNKo, locale);
}

QString LegalDocuments::title(LegalDocumentType type, const AppLocale &locale)
{
    // Whatever is not Privacy counts as Terms. A third document type would get the terms title
    // here, and the terms text in body(), until both are extended.
    return type == LegalDocumentType::Privacy ? privacyTitle(locale) : termsTitle(locale);
}

QString LegalDocuments::body(LegalDocumentType type, const AppLocale &locale)
{
    return type == LegalDocumentType::Privacy ? privacyBody(locale) : termsBody(locale);
}

// Makes one pass over the blocks. For the English privacy text, the date line matches no heading
// and is set aside, "1. Data controller" opens a section with the three lines under it as body,
// and so on up to 9; the date line is then put on the first section. Blank text gives an empty
// list, any other text at least one section.
QList<LegalSection> LegalDocuments::parseSections(const QString &text)
{
    // A line of spaces between two paragraphs does not part them: only line
    // feeds that follow each other do.
    static const QRegularExpression blockBreak(QStringLiteral("\n{2,}"));
    // ASCII digits only: a N'Ko numeral opening a line is text, not a heading.
    static const QRegularExpression heading(QStringLiteral("^([0-9]+)\\.\\s*(.+)$"));

    QList<LegalSection> sections;
    QStringList introBlocks;
    // Trimming first keeps line feeds at either end from producing empty blocks. A blank text
    // still splits into one empty block, which the check below skips.
    for (const QString &raw : text.trimmed().split(blockBreak)) {
        const QString block = raw.trimmed();
        if (block.isEmpty())
            continue;
        QStringList lines = block.split(QLatin1Char('\n'));
        // Taking the first line out of the list leaves only the body lines to be joined below.
        const QString first = lines.takeFirst().trimmed();
        // The space after the dot is optional, but a title is required: "3.Title" is a heading,
        // "3." alone is not. A paragraph opening with "1.5 km" would be read as number 1 with the
        // title "5 km".
        const QRegularExpressionMatch match = heading.match(first);
        if (match.hasMatch()) {
            // The number is kept as written; order, gaps and repeats are not checked. The body is
            // empty when the heading stands alone.
            sections.append(LegalSection{match.captured(1), match.captured(2).trimmed(), lines.join(QLatin1Char('\n')).trimmed(),
                             std::nullopt});
        } else if (sections.isEmpty()) {
            introBlocks.append(block);
        }
    }
    if (introBlocks.isEmpty())
        return sections;
    // One blank line goes between blocks whatever the gap was, so three line feeds in the source
    // become two.
    const QString intro = introBlocks.join(QStringLiteral("\n\n"));
    // The text goes into the body and the introduction stays unset, so a reader that shows both
    // fields does not show it twice.
    if (sections.isEmpty())
        return {LegalSection{QString(), QString(), intro, std::nullopt}};
    // At least one section exists here, so first() is valid. withIntro returns a changed copy,
    // hence the assignment back into the list.
    sections.first() = sections.first().withIntro(intro);
    return sections;
}

} // namespace app
