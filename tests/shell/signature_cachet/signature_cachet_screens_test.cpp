// The signatories and document types screens over the fake back end (and a
// real database file for the types): the rights table of the signatories
// (the configuration's view key only shows), what the form sends for a
// drawn signature and a picked stamp, the certificate addresses that may
// open, the clear cross only on a file just chosen, the document types'
// refusal shown in red and kept on the row, and both routes drawn at 390,
// 800 and 1280 pixels (PNGs saved when TAVELO_SHOTS_DIR is set).
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/signature_cachet/controllers/signature_cachet_controller.h"
#include "app/modules/signature_cachet/views/signature_cachet_view.h"
#include "app/modules/signature_cachet/widgets/signature_cachet_form_panel.h"
#include "app/modules/type_document/controllers/type_document_controller.h"
#include "app/modules/type_document/controllers/type_document_form.h"
#include "app/modules/type_document/views/type_document_view.h"
#include "app/services/config_app/logo_background_remover.h"
#include "app/services/signature_cachet/signature_cachet_api_service.h"
#include "app/services/type_document/type_document_api_service.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/list_screen_header.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::FormPart;
using testsupport::ScriptedAnswer;

namespace {

// Builds one signatory as the list endpoint would send it. Odd ids carry a post and even ids a
// JSON null, so both shapes get parsed; without a certificate the key is left out altogether
// rather than sent empty.
QJsonObject signatureScreenRow(int id, const QString &nom, const QString &type, bool certified)
{
    QJsonObject row{{"id", id},
                    {"nom_complet_signataire", nom},
                    {"poste_signataire", id % 2 ? QJsonValue("Directeur des études") : QJsonValue()},
                    {"type_signature", type},
                    {"signature_url", QStringLiteral("signatures/%1.png").arg(id)},
                    {"updated_at", "2025-03-04T10:00:00"}};
    if (certified)
        row.insert("certificat_url", QStringLiteral("https://cdn.example.org/%1.pdf").arg(id));
    return row;
}

// The ground the signatory tests stand on: a session holding just the given keys, the service in
// the registry and a scripted back end with five rows. A test that needs another answer scripts
// the same route again after building the world, as the drawn signature test does for its POST.
struct SignatureScreenWorld {
    explicit SignatureScreenWorld(const QStringList &keys)
    {
        f.signIn(keys);
        auto made = std::make_unique<SignatureCachetApiService>(f.restContext());
        // Awaited before the service goes into the registry, so nothing can look it up half
        // initialised.
        QCoro::waitFor(made->onInit());
        // The registry takes the ownership. The member is a borrowed pointer, good until cleanup()
        // clears the registry after the test function.
        service = ServiceRegistry::instance().put<SignatureCachetApiService>(std::move(made));
        QJsonArray rows;
        const QStringList types{"recu", "bulletin_note", "attestation", "recu", "diplome"};
        // Ids run from 1 to 5 while the types are read from 0. Ids 1 and 4 are "recu", ids 2 and 4
        // have a certificate: the counts of two and two in the render test come from here and
        // change with this list.
        for (int i = 1; i <= 5; ++i)
            rows.append(signatureScreenRow(i, QStringLiteral("Signataire %1").arg(i), types.at(i - 1), i % 2 == 0));
        // The total says 12 while five rows are sent, which lets a test tell the server's total
        // from the number of loaded items.
        f.backend.on("GET", "/signatures-cachets",
                     ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", rows}, {"total", 12}}));
        f.backend.on("GET", "/storage/signatures/{}", ScriptedAnswer::raw(404, "", "text/plain"));
        f.backend.on("POST", "/signatures-cachets", ScriptedAnswer::json(201, QJsonObject{{"success", true}}));
    }

    FeatureFixture f;
    SignatureCachetApiService *service = nullptr;
};

// Writes an opaque white picture of 60 by 40 pixels with a dark red line on row 20, from x 15 to
// 44. The white corner is what the background removal has to turn transparent. The file lives in
// the given directory, which must outlast the controller's reading of it.
QString signatureScreenPngFile(testsupport::TempDir &dir, const QString &name)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int x = 15; x < 45; ++x)
        image.setPixelColor(x, 20, Qt::darkRed);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Gives nullptr when no part has that name, which the tests use to prove that a field was not
// sent. The result points into the list, so the caller must hold the list in a variable; on a
// temporary the pointer would dangle.
const FormPart *signatureScreenPart(const QList<FormPart> &parts, const QString &name)
{
    for (const FormPart &part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

} // namespace

class SignatureCachetScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Texts come from the translation files of the source tree, and the locale is fixed to French
    // so that they do not follow the machine's language.
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is a shared instance, so the choice made above is taken back once the class has
    // run.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each test function and each data row, so the next world starts with
    // an empty registry.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Which keys give which rights: the configuration's view key shows the
    // screen only; its edit key, or the record's own keys, write.
    void rightsTable_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("flags"); // view, create, edit, delete
        QTest::newRow("none") << QStringList{"afficher_eleve"} << "0000";
        QTest::newRow("configuration view only") << QStringList{"afficher_configuration"} << "1000";
        QTest::newRow("own view") << QStringList{"afficher_signature_cachet"} << "1000";
        QTest::newRow("own edit") << QStringList{"afficher_signature_cachet", "modifier_signature_cachet"} << "1010";
        // Creating and deleting do not bring editing with them: the third flag stays 0.
        QTest::newRow("own create and delete")
            << QStringList{"afficher_signature_cachet", "créer_signature_cachet", "supprimer_signature_cachet"}
            << "1101";
        // No signature key at all here, yet the four rights are given through the configuration's
        // edit key.
        QTest::newRow("configuration edit") << QStringList{"afficher_configuration", "modifier_configuration"}
                                            << "1111";
    }
    void rightsTable()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, flags);
        SignatureScreenWorld w(keys);
        SignatureCachetController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        QCoro::waitFor(controller.refreshOnScreenEnter());
        QVERIFY(controller.permissionsReady());
        // QString::number turns each bool into 0 or 1, so the four calls must stay in the order of
        // the flags column. With the "own edit" keys they read 1, 0, 1, 0 and give "1010".
        const QString got = QString::number(controller.canView()) + QString::number(controller.canCreate()) +
                            QString::number(controller.canEdit()) + QString::number(controller.canDelete());
        QCOMPARE(got, flags);
        // Items and requests are both checked: an empty list alone would not show that the request
        // was held back from a user without the view right.
        QCOMPARE(controller.items().size(), controller.canView() ? 5 : 0);
        QCOMPARE(w.f.backend.count("GET", "/signatures-cachets"), controller.canView() ? 1 : 0);

        // Without the right, a save or a deletion sends nothing.
        w.f.backend.clearRequests();
        // The name is a valid one, so a refusal below comes from the missing right and not from
        // the check on the name.
        controller.setNom(QStringLiteral("Awa Camara"));
        const bool saved = QCoro::waitFor(controller.submitForm());
        // No record is being edited, so this save is a creation: with the "own edit" keys it must
        // fail although editing is allowed.
        QCOMPARE(saved, controller.canCreate());
        if (!controller.canCreate()) {
            QCOMPARE(w.f.backend.count("POST", "/signatures-cachets"), 0);
            QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        }
        // The view right is needed as well, since first() requires a loaded row and the "none"
        // case has an empty list.
        if (!controller.canDelete() && controller.canView()) {
            QVERIFY(!QCoro::waitFor(controller.deleteItem(controller.items().first())));
            QCOMPARE(w.f.backend.count("DELETE", "/signatures-cachets/{}"), 0);
        }
    }

    // A drawn signature goes as "signature.png"; a picked stamp goes
    // transparent as "cachet_<ms>.png"; a short name is refused in orange.
    void drawnSignatureAndPickedStamp()
    {
        SignatureScreenWorld w({"afficher_signature_cachet", "créer_signature_cachet"});
        // Replaces the world's plain answer with one that has a message, so that the notice can be
        // checked to repeat the server's words.
        w.f.backend.on("POST", "/signatures-cachets",
                       ScriptedAnswer::json(201, QJsonObject{{"success", true}, {"message", "Enregistré"}}));
        SignatureCachetController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        QCoro::waitFor(controller.refreshOnScreenEnter());
        testsupport::TempDir dir;

        QImage drawing(30, 20, QImage::Format_ARGB32);
        drawing.fill(Qt::transparent);
        const QByteArray drawn = LogoBackgroundRemover::encodePng(drawing);
        w.f.ui.dialogAnswer = drawn;
        QCoro::waitFor(controller.drawSignature());
        QCOMPARE(w.f.ui.dialogs.last(), SignatureCachetController::kDrawDialog);
        QVERIFY(controller.selectedSignature());
        // Cancelling the pad keeps the drawing.
        w.f.ui.dialogAnswer = QVariant();
        QCoro::waitFor(controller.drawSignature());
        // The bytes are compared and not just the presence, since an empty answer that overwrote
        // the drawing could still leave a file selected.
        QCOMPARE(controller.selectedSignature()->bytes, drawn);

        // The file's own name must not reach the request: the pattern checked further down expects
        // a name made from digits.
        w.f.ui.pickedFile = signatureScreenPngFile(dir, "tampon.png");
        QCoro::waitFor(controller.pickCachetFromGallery());
        QVERIFY(controller.selectedCachet());

        // Trimmed, this is a single letter. The refusal comes before any request, hence the count
        // of zero below.
        controller.setNom(QStringLiteral(" A "));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.backend.count("POST", "/signatures-cachets"), 0);

        // The blanks round the name are cut before sending. The drawing and the stamp survived the
        // refusal above and go out with this second try.
        controller.setNom(QStringLiteral("  Awa Camara "));
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Enregistré"));
        const QList<FormPart> parts = w.f.backend.requestsTo("POST", "/signatures-cachets").last().formParts();
        QCOMPARE(signatureScreenPart(parts, "nom_complet_signataire")->content, QByteArray("Awa Camara"));
        // The post was never filled in, so its part is missing rather than sent empty.
        QVERIFY(!signatureScreenPart(parts, "poste_signataire"));
        QCOMPARE(signatureScreenPart(parts, "signature")->fileName, QStringLiteral("signature.png"));
        const FormPart *cachet = signatureScreenPart(parts, "cachet");
        QVERIFY(QRegularExpression("^cachet_\\d+\\.png$").match(cachet->fileName).hasMatch());
        // Decoded from the bytes really sent. Pixel (0, 0) was opaque white in the file, so an
        // alpha of 0 shows that the background was removed before the upload.
        const QImage sent = QImage::fromData(cachet->content, "PNG");
        QCOMPARE(sent.pixelColor(0, 0).alpha(), 0);
        // Saved: the form is empty again.
        QVERIFY(!controller.selectedSignature() && !controller.selectedCachet());
        QCOMPARE(controller.nom(), QString());
    }

    // Only an https address is handed to the system; anything else is told
    // as a failure and never opened.
    void certificateAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://cdn.example.org/c.pdf" << true;
        QTest::newRow("http") << "http://cdn.example.org/c.pdf" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme is right but the host is empty, so a check of the scheme alone would let this
        // one through.
        QTest::newRow("no host") << "https:///c.pdf" << false;
    }
    void certificateAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        SignatureScreenWorld w({"afficher_signature_cachet"});
        QStringList launched;
        // Takes the place of the system's opener and always answers true, so a false result must
        // come from the controller's own check. Recording each call tells an address that was
        // refused from one that was tried.
        SignatureCachetController controller(*w.service, [&launched](QString url) -> QCoro::Task<bool> {
            launched << url;
            co_return true;
        });
        controller.setUiPort(&w.f.ui);
        QCOMPARE(QCoro::waitFor(controller.openCertificatUrl(address)), opened);
        QCOMPARE(launched.size(), opened ? 1 : 0);
        if (!opened)
            QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    // A stored image shows without a clear cross; a file just chosen has
    // one, and taking it back sends no file part.
    void clearCrossOnlyOnANewFile()
    {
        SignatureScreenWorld w({"afficher_signature_cachet", "modifier_signature_cachet"});
        // An edit travels as a POST on the record's address with a _method part saying PUT, so the
        // scripted route is a POST.
        w.f.backend.on("POST", "/signatures-cachets/{}",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true}}));
        SignatureCachetController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        QCoro::waitFor(controller.refreshOnScreenEnter());
        // The first row is id 1, which has a stored signature address. The form takes its values
        // from the record, so the save below needs no setNom() call.
        controller.editItem(controller.items().first());
        SignatureCachetFormPanel panel(controller);
        // The panel itself is never shown, so isVisible() would be false for its children whatever
        // their state. isVisibleTo() asks whether the button would show if the panel did.
        QVERIFY(!panel.signatureClear()->isVisibleTo(&panel));
        QVERIFY(!panel.cachetClear()->isVisibleTo(&panel));
        testsupport::TempDir dir;
        w.f.ui.pickedFile = signatureScreenPngFile(dir, "nouvelle.png");
        QCoro::waitFor(controller.pickSignatureFromGallery());
        QVERIFY(panel.signatureClear()->isVisibleTo(&panel));
        // A picked signature keeps the file's own name, where a picked stamp is renamed.
        QCOMPARE(controller.selectedSignature()->name, QStringLiteral("nouvelle.png"));
        // Goes through the button and not the controller, so the panel's wiring is tested too.
        panel.signatureClear()->click();
        QVERIFY(!controller.selectedSignature());
        QVERIFY(!panel.signatureClear()->isVisibleTo(&panel));
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        const QList<FormPart> parts = w.f.backend.requestsTo("POST", "/signatures-cachets/{}").last().formParts();
        QCOMPARE(signatureScreenPart(parts, "_method")->content, QByteArray("PUT"));
        QVERIFY(!signatureScreenPart(parts, "signature"));
        QVERIFY(!signatureScreenPart(parts, "cachet"));
    }

    void signaturesRenderAtThreeWidths()
    {
        SignatureScreenWorld w({"afficher_signature_cachet", "créer_signature_cachet", "modifier_signature_cachet",
                                "supprimer_signature_cachet"});
        // A new controller and view for each width, so no list or layout carries over. The view is
        // declared after the controller it reads and is therefore destroyed first.
        for (int width : testsupport::screenWidths()) {
            SignatureCachetController controller(*w.service);
            controller.setUiPort(&w.f.ui);
            SignatureCachetView view(controller);
            view.resize(width, 844);
            view.show();
            QCoro::waitFor(controller.refreshOnScreenEnter());
            // The previews' downloads end (404: the fallback icon).
            QVERIFY(testsupport::settleNetwork());
            QTest::qWait(50);
            QCOMPARE(view.cards().size(), 5);
            // The widths 390, 800 and 1280 give one, two and two columns; a third would start at
            // 1400.
            QCOMPARE(view.columnCount(), width < 600 ? 1 : (width < 1400 ? 2 : 3));
            QVERIFY(view.header()->addButton()->isVisibleTo(&view));
            // The server's total, not the five cards. The two counts after it match rows 1 and 4
            // ("recu") and rows 2 and 4 (certified).
            QCOMPARE(controller.shownCount(), 12);
            QCOMPARE(controller.countOfType("recu"), 2);
            QCOMPARE(controller.certificatCount(), 2);
            testsupport::renderAtWidth(&view, QStringLiteral("signatures_cachets"), width);
        }
    }

    // The document types: drawn at three widths from the local table, and a
    // refused creation shown in red, kept on its row as an error.
    void typesRenderAndRefusal()
    {
        FeatureFixture f;
        f.signIn({"afficher_type_document", "créer_type_document", "modifier_type_document",
                  "supprimer_type_document"});
        TypeDocumentApiService *service = f.putService<TypeDocumentApiService>();
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        const QString at = QStringLiteral("2025-02-01T08:00:00");
        const QStringList names{"Reçu", "Bulletin de notes", "Attestation", "Certificat de scolarité"};
        // Written straight into the local table as already synced, with ids 1 to 4. The second has
        // a null description, so the view is drawn with and without one.
        for (int i = 1; i <= names.size(); ++i)
            db->execute("INSERT INTO types_document (id, nom, description, instance_id, is_deleted, created_at, "
                        "updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 'synced')",
                        {i, names.at(i - 1), i == 2 ? QVariant() : QVariant(QStringLiteral("Document officiel")),
                         FeatureFixture::kInstance, at, at, at});
        // The list request would fail and the network is cut as well, so the four rows drawn below
        // can only come from the local table.
        f.backend.on("GET", "/types-document", ScriptedAnswer::json(503, Envelope().success(false)));
        f.goOffline();
        for (int width : testsupport::screenWidths()) {
            TypeDocumentController controller(*service);
            controller.setUiPort(&f.ui);
            TypeDocumentView view(controller);
            view.resize(width, 844);
            view.show();
            // Nothing here calls a refresh: the view starts the load by itself and it may end
            // later, hence the retrying check.
            QTRY_COMPARE(controller.model()->rowCount(), 4);
            testsupport::renderAtWidth(&view, QStringLiteral("types_document"), width);
        }

        f.startSync();
        f.goOnline();
        f.backend.on("POST", "/types-document",
                     ScriptedAnswer::json(422, Envelope().success(false).message("Ce nom existe déjà")));
        TypeDocumentController controller(*service);
        controller.setUiPort(&f.ui);
        QCoro::waitFor(controller.refreshOnScreenEnter());
        QVERIFY(controller.showForm());
        controller.form()->setValue(TypeDocumentForm::kNom, QStringLiteral("Reçu"));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        QCOMPARE(f.ui.notices.last().message, QStringLiteral("Ce nom existe déjà"));
        // The seeded rows have ids 1 to 4, so a negative id picks out the row that the creation
        // wrote locally. Finding it with "error" shows that the refused record is kept, neither
        // deleted nor left pending.
        const auto rows = db->query("SELECT sync_status FROM types_document WHERE id < 0");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("error"));
    }
};

TAVELO_TEST(SignatureCachetScreensTest)
#include "signature_cachet_screens_test.moc"
