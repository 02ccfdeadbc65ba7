// The profile: local-first save online, offline and refused, password,
// photo upload and removal, sign-out with queued changes, and the screen.
#include "tests/support/fake_ui_port.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "tests/services/session_fixture.h"

#include "app/shell/layouts/navbar_user_menu.h"
#include "app/core/service_registry.h"
#include "app/modules/profile/controllers/profile_controller.h"
#include "app/modules/profile/views/profile_view.h"
#include "app/services/auth_service.h"
#include "app/translations/app_translations.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace app;
using namespace testsupport;

// Runs the profile controller against a scripted back end and a fake UI port, then checks both the
// requests that went out and the notices that came back. make() builds the session fixture, the
// port and the controller in that order, with hooks that lead back to this object. A typical slot
// fills the controller's text fields, awaits one action, then reads lastText(), the request count
// or the recorded routes. Queued changes are produced by signing in while connected and then
// marking the server unreachable.
class ProfileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sessiontest::SessionFixture> m_fx;
    std::unique_ptr<ProfileController> m_c;
    // Filled by the notify hook. make() empties it at the end, so a test sees only the notices of
    // its own actions.
    QList<ProfileController::Notice> m_notices;
    // The screen the controller asks and moves: its questions and routes.
    std::unique_ptr<testsupport::FakeUiPort> m_ui;
    // The path the fake picker returns; no value means the user cancelled.
    std::optional<QString> m_picked;

    // Sets up one signed-in, online session by default. With reachable false the sign-in still
    // happens online and the connection is lost afterwards, which leaves a known user whose
    // changes can only be queued.
    void make(bool signedIn = true, bool reachable = true)
    {
        m_fx = std::make_unique<sessiontest::SessionFixture>();
        m_fx->connect(true);
        m_fx->start();
        if (signedIn)
            m_fx->signIn();
        // Pending work finishes first, so that marking the server unreachable does not cut into
        // the sign-in.
        m_fx->settle();
        if (!reachable)
            m_fx->connectivity->markServerUnreachable();
        // make_unique builds the new fake before the assignment destroys the old one, so without
        // this reset the two would overlap.
        m_ui.reset(); // one fake at a time: each gives back the port before it
        m_ui = std::make_unique<testsupport::FakeUiPort>();
        // Questions are refused unless a test says otherwise, so an unexpected question blocks the
        // action and shows up.
        m_ui->confirmAnswer = false;
        ProfileController::Hooks h;
        h.session = [this]() { return m_fx->session.get(); };
        // No older service is supplied, so the controller's own sign-out is tested on the session
        // alone.
        h.authService = []() { return static_cast<AuthService *>(nullptr); };
        h.notify = [this](const ProfileController::Notice &n) { m_notices << n; };
        // Answers without suspending and ignores the source, so gallery and camera behave alike
        // here.
        h.pickImage = [this](ProfileController::PhotoSource) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> picked = m_picked;
            co_return picked;
        };
        // Delays end at once, so they add no time to the tests.
        h.wait = [](int) -> QCoro::Task<void> { co_return; };
        m_c = std::make_unique<ProfileController>(h);
        m_c->onInit();
        // Loading may need the event loop, so this keeps it turning until the controller is ready.
        QTRY_VERIFY(!m_c->isLoading());
        m_notices.clear();
    }

    // Gives an empty string when nothing was notified, because last() on an empty list is not
    // allowed.
    QString lastText() const { return m_notices.isEmpty() ? QString() : m_notices.last().text; }

    // Opens the form and fills in values that pass all the checks, so a test can then spoil a
    // single field. It toggles edit mode, so calling it twice in a row would close the form again.
    // Saving is left to the caller.
    void editValid()
    {
        m_c->toggleEditMode();
        m_c->prenomController()->setText(QStringLiteral("Mariama"));
        m_c->nomController()->setText(QStringLiteral("Bah"));
        m_c->telephoneController()->setText(QStringLiteral("622111222"));
        m_c->emailController()->setText(QStringLiteral("mariama@ecole.gn"));
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        // The controller goes first because its hooks read m_fx and m_ui's answers; the fixture
        // with the session goes last.
        m_c.reset();
        m_ui.reset();
        ServiceRegistry::instance().clear();
        m_fx.reset();
        m_notices.clear();
        m_picked.reset();
    }

    // The full path of an accepted save: one request, a success notice, the form closed and the
    // new name on the user.
    void saveOnline()
    {
        make();
        editValid();
        // Spaces alone are sent as an empty string, not left out of the request, so a user can
        // clear the address.
        m_c->adresseController()->setText(QStringLiteral("   "));
        m_c->professionController()->setText(QString());
        QCoro::waitFor(m_c->saveChanges());
        QCOMPARE(m_fx->backend.count("PUT", "/auth/me"), 1);
        const QJsonObject sent = m_fx->backend.requestsTo("PUT", "/auth/me").first().json().toObject();
        QCOMPARE(sent.value("prenom"), QJsonValue("Mariama"));
        QCOMPARE(sent.value("adresse"), QJsonValue(""));
        QCOMPARE(lastText(), AppTranslations::tr("profile_save_success"));
        QCOMPARE(int(m_notices.last().style), int(ProfileController::NoticeStyle::success));
        QVERIFY(!m_c->isEditing());
        QVERIFY(!m_c->isSaving());
        QVERIFY(!m_c->hasPendingSync());
        QCOMPARE(m_c->user()->prenom, QStringLiteral("Mariama"));
    }

    void saveOfflineQueuesAndShowsTheBanner()
    {
        // Signed in, but with the server out of reach from the start of the test.
        make(true, false);
        // The view is built before the edit, so the banner has to follow a change in the
        // controller and not just the state at construction.
        ProfileView view(m_c.get());
        view.resize(800, 900);
        view.show();
        QCoreApplication::processEvents();
        QVERIFY(!view.pendingBanner()->isVisible());
        editValid();
        QCoro::waitFor(m_c->saveChanges());
        // Nothing is sent at all: the controller queues the change and does not try a request
        // first.
        QCOMPARE(m_fx->backend.count("PUT", "/auth/me"), 0);
        QCOMPARE(lastText(), AppTranslations::tr("profile_save_offline"));
        QCOMPARE(int(m_notices.last().style), int(ProfileController::NoticeStyle::queued));
        QVERIFY(m_c->hasPendingSync());
        QVERIFY(!m_c->isEditing());
        // The user already carries the new name, although the server has not seen it.
        QCOMPARE(m_c->user()->prenom, QStringLiteral("Mariama"));
        // Retried because the view may update on a later turn of the event loop. The pointer is
        // tested first, as the banner is fetched anew on each try.
        QTRY_VERIFY(view.pendingBanner() && view.pendingBanner()->isVisible());
    }

    // A refusal undoes the local change but keeps what was typed: the session user returns to the
    // old name while the form stays open with the new one.
    void refusedSaveRollsBack()
    {
        make();
        const QString before = m_c->user()->prenom;
        // Queues one 422 answer with an error per field. The notice must show that field's own
        // text in place of a general failure message.
        m_fx->backend.enqueue("PUT", "/auth/me",
                              ScriptedAnswer::json(422, QJsonObject{{"success", false},
                                                                    {"errors", QJsonObject{{"email", QJsonArray{"Email déjà pris"}}}}}));
        editValid();
        QCoro::waitFor(m_c->saveChanges());
        QCOMPARE(lastText(), QStringLiteral("Email déjà pris"));
        QCOMPARE(int(m_notices.last().style), int(ProfileController::NoticeStyle::error));
        QVERIFY(m_c->isEditing());
        QCOMPARE(m_c->prenomController()->text(), QStringLiteral("Mariama"));
        QCOMPARE(m_fx->session->user()->prenom, before);
        // A refused change must not be queued, or it would be sent again and refused again.
        QVERIFY(!m_c->hasPendingSync());
    }

    // Each row breaks one rule. Spaces are trimmed before counting, so " M " is one letter and "
    // 62211 " five digits, both too short. The email rows use the six digits 622111 and still get
    // the email message, so six are enough for the telephone.
    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("key");
        QTest::newRow("one-letter prenom") << " M " << "622111222" << "m@ecole.gn" << "profile_field_required";
        QTest::newRow("five-digit phone") << "Mariama" << " 62211 " << "m@ecole.gn" << "profile_field_required";
        QTest::newRow("blank email") << "Mariama" << "622111" << "" << "profile_field_email_invalid";
        QTest::newRow("one-letter tld") << "Mariama" << "622111" << "m@ecole.g" << "profile_field_email_invalid";
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, prenom);
        QFETCH(QString, telephone);
        QFETCH(QString, email);
        QFETCH(QString, key);
        make();
        editValid();
        m_c->prenomController()->setText(prenom);
        m_c->telephoneController()->setText(telephone);
        m_c->emailController()->setText(email);
        QCoro::waitFor(m_c->saveChanges());
        QCOMPARE(lastText(), AppTranslations::tr(key));
        // The checks run before the network, so an invalid form costs no request and stays open.
        QCOMPARE(m_fx->backend.count("PUT", "/auth/me"), 0);
        QVERIFY(m_c->isEditing());
    }

    // Without a session the form can still be opened and filled, but saving and photo upload both
    // answer that the API is needed.
    void notSignedInNeedsTheApi()
    {
        make(false);
        QVERIFY(!m_c->user());
        QVERIFY(!m_c->hasPendingSync());
        editValid();
        QCoro::waitFor(m_c->saveChanges());
        QCOMPARE(lastText(), AppTranslations::tr("profile_save_need_api"));
        // The path does not exist, yet the notice concerns the API: the missing session is
        // reported, not the unreadable file.
        m_picked = QStringLiteral("/nonexistent.png");
        QCoro::waitFor(m_c->pickAndUploadPhoto(ProfileController::PhotoSource::gallery));
        QCOMPARE(lastText(), AppTranslations::tr("profile_save_need_api"));
    }

    // Each row breaks one rule. Seven characters fall under the minimum, while the mismatch row
    // uses eight and gets past it to the comparison. The last column is 0 throughout, as none of
    // these may reach the server.
    void passwordRules_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("sent");
        QTest::newRow("empty current") << "" << "N3w-pass" << "N3w-pass" << "profile_field_required" << 0;
        QTest::newRow("seven") << "x" << "1234567" << "1234567" << "profile_password_min" << 0;
        QTest::newRow("mismatch") << "x" << "12345678" << "12345679" << "profile_password_mismatch" << 0;
    }
    void passwordRules()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(QString, key);
        QFETCH(int, sent);
        make();
        m_c->currentPasswordController()->setText(current);
        m_c->newPasswordController()->setText(next);
        m_c->confirmPasswordController()->setText(confirmation);
        QCoro::waitFor(m_c->changePassword());
        QCOMPARE(lastText(), AppTranslations::tr(key));
        QCOMPARE(m_fx->backend.count("PUT", "/auth/me/password"), sent);
    }

    void passwordChangedClearsTheFields()
    {
        make();
        // Taken from the fake server's own state, so the current password matches and the change
        // is accepted.
        m_c->currentPasswordController()->setText(m_fx->routes->state().password);
        m_c->newPasswordController()->setText(QStringLiteral("N3w-passw"));
        m_c->confirmPasswordController()->setText(QStringLiteral("N3w-passw"));
        QCoro::waitFor(m_c->changePassword());
        QCOMPARE(m_fx->backend.count("PUT", "/auth/me/password"), 1);
        QCOMPARE(lastText(), AppTranslations::tr("profile_password_success"));
        // The typed password must not stay in the form once the change has gone through.
        QVERIFY(m_c->currentPasswordController()->text().isEmpty());
        QVERIFY(!m_c->isChangingPassword());
    }

    // The picked picture goes to the back end as a multipart upload.
    void photoUploadIsMultipart()
    {
        make();
        // Deletes its folder when the slot ends, so it has to outlive the awaited upload that
        // reads the picture.
        QTemporaryDir dir;
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("moi.jpg"));
        QVERIFY(image.save(path));
        m_picked = path;
        QCoro::waitFor(m_c->pickAndUploadPhoto(ProfileController::PhotoSource::gallery));
        QCOMPARE(m_fx->backend.count("POST", "/auth/me/photo"), 1);
        const RecordedRequest r = m_fx->backend.requestsTo("POST", "/auth/me/photo").first();
        // Only the start is compared, because a boundary follows the type. On failure the header
        // itself is printed.
        QVERIFY2(r.header("content-type").startsWith("multipart/form-data"), r.header("content-type").constData());
        QVERIFY(r.body.contains("name=\"photo\""));
        // The picked file is a .jpg, but the uploaded part carries a .png name.
        QVERIFY(r.body.contains(".png\""));
        QCOMPARE(lastText(), AppTranslations::tr("profile_photo_success"));
        // The preview stands in for the picture during the upload and is dropped once the server
        // has it.
        QVERIFY(!m_c->photoPreview());
        QVERIFY(!m_c->isPhotoBusy());
        QVERIFY(m_c->canRemovePhoto());
    }

    void photoOfflineKeepsThePreview()
    {
        make(true, false);
        QTemporaryDir dir;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("moi.png"));
        QVERIFY(image.save(path));
        m_picked = path;
        QCoro::waitFor(m_c->pickAndUploadPhoto(ProfileController::PhotoSource::camera));
        QCOMPARE(m_fx->backend.count("POST", "/auth/me/photo"), 0);
        QCOMPARE(lastText(), AppTranslations::tr("profile_photo_offline"));
        // Offline, the preview is all there is to show, so it stays while the photo waits in the
        // queue.
        QVERIFY(m_c->photoPreview() && !m_c->photoPreview()->isEmpty());
        QVERIFY(m_c->hasPendingSync());
    }

    // Cancelling is not an error: no notice, no request, and the busy state is cleared again.
    void cancelledPickerDoesNothing()
    {
        make();
        m_picked.reset();
        QCoro::waitFor(m_c->pickAndUploadPhoto(ProfileController::PhotoSource::gallery));
        QVERIFY(m_notices.isEmpty());
        QVERIFY(!m_c->isPhotoBusy());
        QCOMPARE(m_fx->backend.count("POST", "/auth/me/photo"), 0);
    }

    // Signing out would lose the queued save, so the user is asked. A refusal leaves both the
    // session and the screen as they were.
    void logoutWithQueuedChangesAsksFirst()
    {
        make(true, false);
        editValid();
        QCoro::waitFor(m_c->saveChanges());
        QVERIFY(m_c->hasPendingSync());
        m_ui->confirmAnswer = false;
        QCoro::waitFor(m_c->logout());
        QCOMPARE(m_ui->confirmations.size(), 1);
        QVERIFY(m_ui->routes.isEmpty());
        QVERIFY(m_fx->session->isLoggedIn());
        // Same question, other answer: this time the session ends and the login page replaces the
        // screens.
        m_ui->confirmAnswer = true;
        QCoro::waitFor(m_c->logout());
        // The fake port records the kind of navigation together with its target.
        QCOMPARE(m_ui->routes, QStringList{"replaceAll:/login"});
        QVERIFY(!m_fx->session->isLoggedIn());
    }

    // The account menu of the shell signs out the same way: it asks before
    // queued profile changes are lost and ends the older session too.
    void menuSignOutAsksFirstAndEndsBothSessions()
    {
        make(true, false);
        editValid();
        QCoro::waitFor(m_c->saveChanges());
        QVERIFY(m_c->hasPendingSync());
        AuthService::Options ao;
        ao.demoCode = QStringLiteral("424242");
        ao.push = [](const QString &, const QVariant &) {};
        ao.currentRoute = []() { return QString(); };
        // The menu is given only the session, so it has to find the older service in the registry.
        // The registry takes ownership, and the returned pointer is valid until cleanup() clears
        // it.
        AuthService *legacy = ServiceRegistry::instance().put<AuthService>(std::make_unique<AuthService>(ao));
        // Signs in with the demonstration code, so there are two open sessions for the menu to
        // end.
        QVERIFY(QCoro::waitFor(legacy->verifyOtp(QStringLiteral("424242"))));
        QVERIFY(legacy->currentUser());
        NavbarUserMenu menu(QColor(Qt::white), m_fx->session.get());
        int asked = 0;
        bool answer = false;
        // answer is captured by reference, so changing it below changes the reply to the next
        // question.
        menu.setConfirmLosePending([&]() -> QCoro::Task<bool> {
            ++asked;
            co_return answer;
        });
        QCoro::waitFor(menu.signOut());
        QCOMPARE(asked, 1);
        // After a refusal both sessions must still be open; ending just one of them would leave
        // the user half signed out.
        QVERIFY(m_fx->session->isLoggedIn());
        QVERIFY(legacy->currentUser());
        answer = true;
        QCoro::waitFor(menu.signOut());
        // The earlier refusal is not remembered: a second sign-out asks again.
        QCOMPARE(asked, 2);
        QVERIFY(!m_fx->session->isLoggedIn());
        QVERIFY(!legacy->currentUser());
        QCoro::waitFor(legacy->logout());
    }

    void logoutWithNothingQueuedDoesNotAsk()
    {
        make();
        // confirmAnswer is still false from make(), so if a question were asked, the sign-out
        // would stop and the route check would fail too.
        QCoro::waitFor(m_c->logout());
        QCOMPARE(m_ui->confirmations.size(), 0);
        QCOMPARE(m_ui->routes, QStringList{"replaceAll:/login"});
    }

    // Stored paths come in several forms that must all lead to the same address: public/ is
    // replaced by /storage/, a bare path gets it added, and an existing storage prefix is not
    // doubled. A full address is only trimmed, and a blank one gives no address.
    void photoAddresses_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("url");
        const QString o = QStringLiteral("https://api.ecole.gn");
        QTest::newRow("public") << "public/avatars/a.png" << o + "/storage/avatars/a.png";
        QTest::newRow("bare") << "avatars/a.png" << o + "/storage/avatars/a.png";
        QTest::newRow("storage") << "storage/avatars/a.png" << o + "/storage/avatars/a.png";
        QTest::newRow("slash storage") << "/storage/avatars/a.png" << o + "/storage/avatars/a.png";
        QTest::newRow("absolute") << " https://cdn.gn/a.png " << "https://cdn.gn/a.png";
        QTest::newRow("blank") << "  " << "";
    }
    void photoAddresses()
    {
        QFETCH(QString, photo);
        QFETCH(QString, url);
        // The origin is the address without its /api path, since pictures are served from /storage
        // beside it.
        const QString origin = ProfileView::apiOrigin(QStringLiteral("https://api.ecole.gn/api"));
        // value_or turns a missing address into an empty string, which is what the blank row
        // expects.
        QCOMPARE(ProfileView::resolveProfilePhotoUrl(photo, origin).value_or(QString()), url);
    }

    // A blank label falls back to the name of the role, and a label with text wins over it after
    // trimming. Initials skip leading spaces and are capitalised, so "  awa" and "diallo" give AD.
    void roleAndInitials()
    {
        User u;
        u.prenom = QStringLiteral("  awa");
        u.nom = QStringLiteral("diallo");
        u.roleLabel = QStringLiteral("   ");
        // The role has not been set yet, so this also pins the text shown for a default User.
        QCOMPARE(ProfileView::roleDisplay(u), QStringLiteral("Étudiant"));
        QCOMPARE(ProfileView::initials(u), QStringLiteral("AD"));
        u.role = UserRole::teacher;
        QCOMPARE(ProfileView::roleDisplay(u), QStringLiteral("Enseignant"));
        u.roleLabel = QStringLiteral(" Comptable ");
        QCOMPARE(ProfileView::roleDisplay(u), QStringLiteral("Comptable"));
        // With no letters in either name, a question mark stands in for the initials.
        u.prenom = u.nom = QStringLiteral(" ");
        QCOMPARE(ProfileView::initials(u), QStringLiteral("?"));
    }

    void screen_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("390") << 390;
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void screen()
    {
        QFETCH(int, width);
        make();
        ProfileView v(m_c.get());
        v.resize(width, 1000);
        v.show();
        QCoreApplication::processEvents();
        // The 32 is taken off the window width before comparing, so the wide layout starts at 932.
        // That gives 358 and 768 for the first two rows, both narrow, and 1248 for the last, which
        // is wide.
        QCOMPARE(v.isWideLayout(), width - 32 >= 900);
        QVERIFY(v.findChild<QWidget *>("profile_edit_button")->isVisible());
        QVERIFY(!v.findChild<QWidget *>("profile_save")->isVisible());
        // Outside edit mode the fields are shown but cannot be typed in, and the save button is
        // hidden.
        QVERIFY(!v.findChild<QWidget *>("profile_prenom")->isEnabled());
        testsupport::saveShot(&v, QStringLiteral("profile_%1").arg(width));
        m_c->toggleEditMode();
        // Lets the view handle the change of mode before the buttons are checked again.
        QCoreApplication::processEvents();
        QVERIFY(!v.findChild<QWidget *>("profile_edit_button")->isVisible());
        QVERIFY(v.findChild<QWidget *>("profile_save")->isVisible());
        QVERIFY(v.findChild<QWidget *>("profile_prenom")->isEnabled());
    }
};

TAVELO_TEST(ProfileTest)
#include "profile_test.moc"
