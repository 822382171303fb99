// Timing of the recipient picker over the demo service's shop of 10,000 clients, the whole list
// in one answer as the create-mailing dialogs fetch it. One run times the bare JSON decode of the
// answer (the floor), then the decode into clients, then the road from the answer to the first
// paint of the picker (decode, clients, the picker and its model, the paint, offscreen); then
// keystrokes into the search, each timed until the filtered list is repainted, beside one
// repaint of the list.
// Built, not run by CTest: `bench_recipient_picker` (medians of 5; add a number of runs).
#include "core/time/clock.h"
#include "devserver/demo/world.h"
#include "features/mailings_common/data/mailing_common.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int pickerBenchClients = 10000;
constexpr double pickerBenchDecodeRatio = 3;
constexpr double pickerBenchFrameMs = 16;

double pickerBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double pickerBenchFloor(const QByteArray& body) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    const double ms = pickerBenchMs(t);
    if (!json.is_object()) std::fprintf(stderr, "recipient_picker: the answer is not JSON\n");
    return ms;
}

double pickerBenchDecode(const QByteArray& body, qsizetype* count) {
    QElapsedTimer t;
    t.start();
    const QList<mailings::MailingClient> clients =
        mailings::mailingClientsFromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    const double ms = pickerBenchMs(t);
    *count = clients.size();
    return ms;
}

std::unique_ptr<mailings::RecipientPicker> pickerBenchPicker(QList<mailings::MailingClient> clients) {
    mailings::RecipientPicker::Options options{
        .debtorTest = [](const mailings::MailingClient& c) { return c.isDebtorWithFallback(); },
        .creditorTest = [](const mailings::MailingClient& c) { return c.isCreditorWithFallback(); }};
    auto picker = std::make_unique<mailings::RecipientPicker>(
        std::move(clients), false, mailings::RecipientIds{}, [](mailings::RecipientIds) {}, std::move(options));
    // The dialog's right-hand side in a 1600 x 900 window.
    picker->resize(900, 680);
    picker->show();
    return picker;
}

struct PickerBenchSteps {
    double decode = 0, picker = 0, paint = 0;
};

double pickerBenchFirstPaint(const QByteArray& body, PickerBenchSteps* steps) {
    QElapsedTimer t;
    t.start();
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    QList<mailings::MailingClient> clients =
        mailings::mailingClientsFromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    steps->decode = lap();
    const auto picker = pickerBenchPicker(std::move(clients));
    steps->picker = lap();
    (void)picker->grab();
    steps->paint = lap();
    return pickerBenchMs(t);
}

// Each key from its event until the list it filtered is painted; the floor: one repaint.
QList<double> pickerBenchKeys(mailings::RecipientPicker& picker, const QString& typed, double* repaint,
                              int* narrowest) {
    QList<double> keys;
    *narrowest = picker.model()->rowCount();
    picker.searchField()->setFocus();
    const auto timeKey = [&](auto press) {
        QElapsedTimer t;
        t.start();
        press();
        (void)picker.listView()->grab();
        keys << pickerBenchMs(t);
        *narrowest = std::min(*narrowest, picker.model()->rowCount());
    };
    for (QChar c : typed) timeKey([&] { QTest::keyClicks(picker.searchField(), QString(c)); });
    for (qsizetype i = 0; i < typed.size(); ++i)
        timeKey([&] { QTest::keyClick(picker.searchField(), Qt::Key_Backspace); });
    QElapsedTimer t;
    t.start();
    (void)picker.listView()->grab();
    *repaint = pickerBenchMs(t);
    return keys;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    rig.demo.seedClients(pickerBenchClients);
    if (!rig.start("recipient_picker")) return 1;
    const QByteArray body = rig.get(u"api/mobile/shops/%1/clients/all-for-selection"_s.arg(devserver::demoOwnedShopId));
    const QList<mailings::MailingClient> check =
        mailings::mailingClientsFromJson(Json::parse(body.begin(), body.end(), nullptr, false));
    std::printf("recipients: %lld clients, %lld bytes\n", qlonglong(check.size()), qlonglong(body.size()));
    if (check.size() < pickerBenchClients) {
        std::fprintf(stderr, "recipient_picker: the demo shop offers %lld clients\n", qlonglong(check.size()));
        return 1;
    }
    // A name from the middle of the list, typed and taken back key by key.
    const QString typed = check.at(check.size() / 2).name.left(6);

    QList<double> floors, decodes, paints, filters, repaints;
    int narrowest = 0;
    for (int i = 0; i < runs; ++i) {
        floors << pickerBenchFloor(body);
        qsizetype decoded = 0;
        decodes << pickerBenchDecode(body, &decoded);
        PickerBenchSteps steps;
        paints << pickerBenchFirstPaint(body, &steps);
        const auto picker = pickerBenchPicker(check);
        (void)picker->grab();
        double repaint = 0;
        const QList<double> keys = pickerBenchKeys(*picker, typed, &repaint, &narrowest);
        filters << bench::median(keys);
        repaints << repaint;
        std::printf(
            "run %d: json_floor_ms=%.1f decode_ms=%.1f (%lld clients) first_paint_ms=%.1f (clients %.1f, picker "
            "%.1f, paint %.1f); %lld keys median_ms=%.2f max_ms=%.2f narrowest=%d; repaint_ms=%.2f\n",
            i + 1, floors.last(), decodes.last(), qlonglong(decoded), paints.last(), steps.decode, steps.picker,
            steps.paint, qlonglong(keys.size()), filters.last(), *std::max_element(keys.begin(), keys.end()), narrowest,
            repaint);
        QCoreApplication::processEvents();
    }
    const double floor = bench::median(floors);
    const double decode = bench::median(decodes);
    const double paint = bench::median(paints);
    const double filter = bench::median(filters);
    std::printf("goal: decode_ms at most %.0f x json_floor_ms (%s: ratio %.2f)\n", pickerBenchDecodeRatio,
                decode <= pickerBenchDecodeRatio * floor ? "met" : "missed", floor > 0 ? decode / floor : 0);
    std::printf("goal: filter_ms within a %.0f ms frame a key (%s); one repaint of the list %.2f ms\n",
                pickerBenchFrameMs, filter <= pickerBenchFrameMs ? "met" : "missed", bench::median(repaints));
    std::printf("recipient_picker: json_floor_ms=%.1f decode_ms=%.1f first_paint_ms=%.1f filter_ms=%.1f\n", floor,
                decode, paint, filter);
    return narrowest < pickerBenchClients ? 0 : 1;
}
