// Payment receipts: one receipt (an A4 page of two copies with the
// verification code; first run and median of 20), then a batch document of
// 30 students (one page each), as the print entries build them.
#include "app/documents/receipts/inscription_receipt_service.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times the PDF building of InscriptionReceiptService on fixed data made up in memory, so a run
// needs no database or files. The bench* helpers build the branding, fee lines and inputs; main()
// feeds them to the service and blocks on its coroutines with QCoro::waitFor. The single receipt
// is timed first, so its first run also carries whatever start-up cost the service and Qt have.
// Both figures are compared with kReceiptTargetMs, the batch after division by its number of
// students.
constexpr double kReceiptTargetMs = 50.0;
constexpr int kBatchStudents = 30;

// Encodes a flat 240x160 image as PNG in memory, so the service gets encoded bytes as it would
// from an image file. The buffer writes straight into bytes, which must therefore be declared
// before it.
QByteArray benchImage(const QColor &color)
{
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

app::ReceiptBranding benchBranding()
{
    app::ReceiptBranding b;
    b.ecoleNom = QStringLiteral("Groupe scolaire Horizon de Kaloum");
    b.ecoleDevise = QStringLiteral("Travail - Rigueur - Réussite");
    b.enteteTitre = QStringLiteral("République de Guinée");
    // The preset takes the school name from b.ecoleNom, so that field has to be filled first.
    b.enteteStyle = app::EnteteRecuStyle::guineeSchoolPreset(QStringLiteral("Kaloum"), b.ecoleNom,
                                                             QStringLiteral("contact@horizon.gn"),
                                                             QStringLiteral("Conakry"), QStringLiteral("620 00 00 00"));
    b.logoBytes = benchImage(QColor(0x1A, 0x52, 0x76));
    b.signatureBytes = benchImage(QColor(0x20, 0x20, 0x80));
    b.cachetBytes = benchImage(QColor(0x80, 0x20, 0x20));
    b.nomSignataire = QStringLiteral("Mamadou Camara");
    b.posteSignataire = QStringLiteral("Comptable");
    b.instanceId = 2;
    return b;
}

// Gives three monthly lines and one supply line. The student index shifts the monthly amount so
// that pages differ: student 0 pays 150000 a month, student 29 pays 152900.
QList<app::ReceiptDetailLine> benchLines(int student)
{
    QList<app::ReceiptDetailLine> lines;
    const QStringList months{"Octobre", "Novembre", "Décembre"};
    for (const QString &month : months)
        lines << app::ReceiptDetailLine{150000.0 + student * 100, QStringLiteral("Avance scolarite - ") + month};
    lines << app::ReceiptDetailLine{25000, QString::fromUtf8("Fourniture · Cahiers")};
    return lines;
}

app::InscriptionReceiptInputs benchInputs()
{
    app::InscriptionReceiptInputs in;
    in.branding = benchBranding();
    in.anneeScolaire = QStringLiteral("2024-2025");
    in.classeNom = QStringLiteral("7e année");
    in.groupeNom = QStringLiteral("A");
    in.date = QStringLiteral("2024-09-05T10:12:00");
    in.matricule = QStringLiteral("ELV-2024-0042");
    in.nom = QStringLiteral("Diallo");
    in.prenom = QStringLiteral("Fatoumata Binta");
    in.nomParent = QStringLiteral("Ibrahima Diallo");
    in.telephoneParent = QStringLiteral("+224 620 00 00 00");
    in.montantInscription = 50000;
    in.remise = QStringLiteral("5000");
    in.lignesDetail = benchLines(0);
    // The receipt number is passed as a full storage URL; its file name ends in the same 154 as
    // paiementId.
    in.numeroRecu = QStringLiteral("https://api.ecole.gn/storage/recus/recu_paiement_154.pdf");
    in.paiementId = 154;
    in.montantRestant = 900000;
    return in;
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty. An even count
// gives the upper of the two middle values: for 20 runs, index 10, the eleventh smallest.
double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already given by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const app::InscriptionReceiptService service;

    const app::InscriptionReceiptInputs inputs = benchInputs();
    std::vector<double> runs;
    qsizetype size = 0;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        // waitFor returns once the coroutine has finished, so the elapsed time covers the whole
        // build. The size printed later is that of the last run.
        size = QCoro::waitFor(service.buildReceiptPdf(inputs)).size();
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = runs.front();
    // The first run is reported apart and removed here, which leaves exactly 20 values for the
    // median.
    runs.erase(runs.begin());
    const double typical = benchMedian(runs);
    std::printf("one receipt (A4, two copies, QR code; %lld bytes): first %.1f ms, median of 20 %.1f ms a receipt "
                "(%s %.0f ms)\n",
                static_cast<long long>(size), first, typical, typical < kReceiptTargetMs ? "under" : "NOT under",
                kReceiptTargetMs);

    QList<app::InscriptionReceiptFormEntry> entries;
    for (int s = 0; s < kBatchStudents; ++s) {
        app::InscriptionReceiptFormEntry e;
        e.nom = QStringLiteral("Bah");
        e.prenom = QStringLiteral("Élève %1").arg(s + 1);
        // Pads the number to four digits: s = 0 gives ELV-2024-0001 and s = 29 gives
        // ELV-2024-0030.
        e.matricule = QStringLiteral("ELV-2024-%1").arg(s + 1, 4, 10, QLatin1Char('0'));
        e.classeNom = QStringLiteral("CP1");
        e.groupeNom = QStringLiteral("B");
        e.annee = QStringLiteral("2024-2025");
        e.montantInscription = 50000;
        e.remiseInscription = QStringLiteral("5000");
        // Batch entries carry the date as day/month/year text, where the single receipt uses an
        // ISO date and time.
        e.date = QStringLiteral("05/09/2024");
        e.lignesDetail = benchLines(s);
        e.montantRestant = 600000;
        e.montantTotal = 500000;
        entries << e;
    }
    std::vector<double> batches;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The branding is rebuilt inside the timed call, so encoding its three images counts in
        // the batch time.
        size = QCoro::waitFor(service.buildMultipleReceiptsPdf(benchBranding(), entries)).size();
        batches.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double batch = benchMedian(batches);
    // The verdict uses the time per receipt: with 30 students and a 50 ms target, the document has
    // to take less than 1500 ms.
    std::printf("%d-student document (%d pages, %lld bytes): median of 5 %.0f ms, %.1f ms a receipt (%s %.0f ms)\n",
                kBatchStudents, kBatchStudents, static_cast<long long>(size), batch, batch / kBatchStudents,
                batch / kBatchStudents < kReceiptTargetMs ? "under" : "NOT under", kReceiptTargetMs);
    return 0;
}
