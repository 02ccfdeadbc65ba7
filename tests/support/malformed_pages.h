#pragma once

#include <QByteArray>
#include <QTest>

namespace testsupport {

// The kinds of malformed list page a back end was seen to send, each as a
// raw body answered with status 200 ("body", "contentType" columns).
// `goodRow` is a row that reads, so that the bad one stands beside it.
inline void addMalformedPages(const QByteArray &goodRow)
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray json = "application/json";
    QTest::newRow("invalid JSON") << QByteArray("{\"success\":true,\"data\":[" + goodRow + ",}") << json;
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>")
                               << QByteArray("text/html");
    QTest::newRow("empty body") << QByteArray() << json;
    QTest::newRow("truncated body") << QByteArray("{\"success\":true,\"data\":[" + goodRow + ",{\"id\":8") << json;
    QTest::newRow("data null") << QByteArray("{\"success\":true,\"data\":null}") << json;
    QTest::newRow("data a text") << QByteArray("{\"success\":true,\"data\":\"9\"}") << json;
    QTest::newRow("list sent as an object") << QByteArray("{\"success\":true,\"data\":" + goodRow + "}") << json;
    QTest::newRow("row without id")
        << QByteArray("{\"success\":true,\"data\":[" + goodRow + ",{\"nom\":\"Sans id\"}]}") << json;
    QTest::newRow("number for a name")
        << QByteArray("{\"success\":true,\"data\":[" + goodRow + ",{\"id\":61,\"nom\":9}]}") << json;
    QTest::newRow("text for an id")
        << QByteArray("{\"success\":true,\"data\":[" + goodRow + ",{\"id\":\"CE2\",\"nom\":\"CE2\"}]}") << json;
    QTest::newRow("text for a number")
        << QByteArray("{\"success\":true,\"data\":[" + goodRow +
                      ",{\"id\":62,\"nom\":\"CE2\",\"instance_id\":\"sept\"}]}")
        << json;
}

} // namespace testsupport
