#pragma once

// Every test compiles with this header (the tests' precompiled header): the
// QTRY_* checks without their own limit wait up to 20 s instead of Qt's 5 s.
// A condition that holds ends the wait at once; the limit only matters on a
// loaded machine, where a few seconds can pass between two turns of the loop.
#include <QtTest/QTest>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE

#define TAVELO_QTRY_TIMEOUT 20000
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TAVELO_QTRY_TIMEOUT)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, TAVELO_QTRY_TIMEOUT)
