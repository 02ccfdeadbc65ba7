#pragma once

// The answers a local-first creation meets and what each one comes to, for
// a data-driven test: columns "answer" (a status; 0: no answer, -1:
// offline), "kind" (the WriteOutcome kind) and "stored" (the row's
// sync_status after it).
#include "app/utils/write_outcome.h"

#include <QString>
#include <QTest>

namespace testsupport {

inline void addCreationOutcomeRows()
{
    using app::WriteOutcome;
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::newRow("201") << 201 << int(WriteOutcome::Kind::Saved) << "synced";
    QTest::newRow("200") << 200 << int(WriteOutcome::Kind::Saved) << "synced";
    QTest::newRow("422") << 422 << int(WriteOutcome::Kind::Refused) << "error";
    QTest::newRow("404") << 404 << int(WriteOutcome::Kind::Refused) << "error";
    QTest::newRow("429") << 429 << int(WriteOutcome::Kind::KeptLocally) << "pending";
    QTest::newRow("500") << 500 << int(WriteOutcome::Kind::KeptLocally) << "pending";
    QTest::newRow("no answer") << 0 << int(WriteOutcome::Kind::KeptLocally) << "syncing";
    QTest::newRow("offline") << -1 << int(WriteOutcome::Kind::KeptLocally) << "pending";
}

} // namespace testsupport
