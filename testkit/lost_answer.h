#pragma once
// The faults a write's answer meets on its way back, as the lost-answer tests of the write
// families table them, and how the fake service is made to play one on a route.
#include "core/network/settled_write.h"
#include "testkit/fake_service.h"

#include <QtTest/QTest>

namespace testkit {

enum LostAnswerFault {
    cutAfterRecord = 0,  // recorded, then the answer is cut off
    noAnswerInTime = 1,  // nothing recorded, no answer before the time-out
    resetBeforeRecord = 2,
    heldAfterRecord = 3,  // recorded, and no answer before the time-out
    halfThenReset = 4,    // recorded, the head and half the body arrive, then a reset
    halfAsWhole = 5,      // recorded, and what arrives is a whole answer of half the body
};

// The columns "fault" (a LostAnswerFault), "checkFails" (the check's read fails too) and
// "settled" (the WriteState the check comes to), and a row of each case.
inline void addLostAnswerRows() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("checkFails");
    QTest::addColumn<int>("settled");
    QTest::newRow("cut after the record: found") << int(cutAfterRecord) << false << int(WriteState::found);
    QTest::newRow("no answer before the time-out: not made")
        << int(noAnswerInTime) << false << int(WriteState::notMade);
    QTest::newRow("no answer in time, recorded: found") << int(heldAfterRecord) << false << int(WriteState::found);
    QTest::newRow("reset before the record: not made") << int(resetBeforeRecord) << false << int(WriteState::notMade);
    QTest::newRow("cut, and the check fails: unsettled") << int(cutAfterRecord) << true << int(WriteState::unsettled);
    QTest::newRow("half an answer, then a reset: found") << int(halfThenReset) << false << int(WriteState::found);
    QTest::newRow("half an answer as a whole: found") << int(halfAsWhole) << false << int(WriteState::found);
}

// The next request of method to route meets the fault (its answers come far past the time-out).
inline void plantLostAnswer(FakeService& service, QByteArray method, const QString& route, int fault) {
    constexpr qint64 late = 600'000;
    switch (fault) {
    case cutAfterRecord: service.loseAnswers(method, route); break;
    case noAnswerInTime: service.reply(method, route, Reply::empty(200).after(late)); break;
    case resetBeforeRecord: service.reply(method, route, Reply::disconnect()); break;
    case heldAfterRecord: service.holdAnswers(method, route, late); break;
    case halfThenReset: service.halveAnswers(method, route, FakeService::Half::thenReset); break;
    case halfAsWhole: service.halveAnswers(method, route, FakeService::Half::asWhole); break;
    }
}

}  // namespace testkit
