#pragma once
// The rig of the rental form tests: signed in as the owner (user 7) of shop 12, whose currencies
// are UZS (1, the main one) and USD (2), over a scripted service that accepts every rental write
// unless a test says otherwise; a window whose in-window layer runs on the test's clock, a
// recording navigator, and file dialogs that "pick" what the test says.
#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/world.h"
#include "features/rentals/presentation/add_rental_page.h"
#include "features/rentals/presentation/rental_form_widgets.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace rentalformtest {

using namespace Qt::StringLiterals;
using testkit::Reply;

inline const QString createRoute = u"api/mobile/{shop}/rentals/{client}"_s;
inline const QString paymentRoute = u"api/mobile/{shop}/rentals/{client}/{id}/payments"_s;
inline const QString returnRoute = u"api/mobile/{shop}/rentals/{client}/{id}/return"_s;
inline const QString cancelRoute = u"api/mobile/{shop}/rentals/{client}/{id}/cancel"_s;
inline const QString documentRoute = u"api/mobile/{shop}/rentals/{client}/{id}"_s;

// The text fields and file parts of a multipart body, in the order sent.
struct SentPart {
    QString name;
    QString fileName;
    QByteArray data;
};
inline QList<SentPart> partsOf(const testkit::Request& r) {
    QList<SentPart> out;
    for (const devserver::DemoFormPart& p : devserver::demoFormParts(r.header("Content-Type"), r.body))
        out.push_back({p.name, p.fileName, p.data});
    return out;
}
// "name=value" per text field and "name@file" per file part.
inline QStringList partLines(const QList<SentPart>& parts) {
    QStringList out;
    for (const SentPart& p : parts)
        out << (p.fileName.isEmpty() ? p.name + u'=' + QString::fromUtf8(p.data) : p.name + u'@' + p.fileName);
    return out;
}

// A running open-ended agreement 17 of client 5 in shop 12, paid in USD, started 2023-06-01
// (the test clock starts later in 2023).
inline RentalDetails runningRental() {
    RentalDetails r;
    r.id = 17;
    r.shopId = 12;
    r.clientId = 5;
    r.customerName = u"Aziz Karimov"_s;
    r.propertyName = u"Ombor 2"_s;
    r.rentalFrequency = u"monthly"_s;
    r.ratePerPeriod = u"150"_s;
    r.startDate = u"2023-06-01"_s;
    r.currency = RentalCurrency{2, u"USD"_s};
    r.documentId = u"IJ-0017"_s;
    r.isOpenEnded = true;
    return r;
}

struct Rig : shoptest::Rig {
    // demo: the demo service instead, signed in as its owner in the shop the owner keeps.
    explicit Rig(bool withShop = true, bool demo = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        extraOverrides.push_back(rentalFilePickersProvider.overrideWithValue(
            RentalFilePickers{[this](QWidget*) -> QCoro::Task<QStringList> {
                                  const QStringList out = pickedImages;
                                  co_return out;
                              },
                              [this](QWidget*, QStringList extensions) -> QCoro::Task<std::optional<QString>> {
                                  askedExtensions = extensions;
                                  const std::optional<QString> out = pickedFile;
                                  co_return out;
                              }}));
        start();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        if (demo) {
            // The demo keeps its agreements on the real calendar: its today is ours.
            tc->clock().setNowMs(Clock::system().nowMs());
            signIn(devserver::demoUserId);
            enterShop(devserver::demoOwnedShopId);
            return;
        }
        signIn(7, u"OWNER"_s);
        service.reply(
            "GET", u"api/mobile/shops/{shop}"_s,
            Reply::json(
                200,
                Json{{"data",
                      {{"id", 12}, {"user_type", "OWNER"}, {"currency_id", 1}, {"enabled_currency_ids", {1, 2}}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 12},
                                               {"name", "Bir"},
                                               {"user_type", "OWNER"},
                                               {"currency", {{"id", 1}, {"code", "UZS"}}}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 1}, {"code", "UZS"}, {"name", "So'm"}},
                                              {{"id", 2}, {"code", "USD"}, {"name", "Dollar"}}}}}));
        const Reply ok = Reply::json(200, Json{{"data", {{"id", 99}}}});
        for (const QString& route : {createRoute, paymentRoute, returnRoute, cancelRoute})
            service.reply("POST", route, ok);
        service.reply("PATCH", documentRoute, ok);
        if (withShop) enterShop(12);
    }
    ~Rig() {
        window.reset();
        // What still awaits a dialog of the window hears that it is gone.
        settle();
        currencies = {};
    }

    void enterShop(qint64 shopId) {
        selectShop(shopId);
        currencies = container().listen(shopMainCurrencyProvider, [] {});
        tc->waitForSettled(shopCurrenciesProvider);
        tc->waitForSettled(shopMainCurrencyProvider);
    }

    AddRentalPage* showAddPage(qint64 clientId = 5, std::optional<QString> name = u"Aziz Karimov"_s,
                               QSize size = {1280, 800}) {
        return place(new AddRentalPage(container(), clientId, std::move(name)), size);
    }
    template <class W>
    W* place(W* built, QSize size = {1280, 800}) {
        window->setFixedSize(size);
        window->layout()->addWidget(built);
        built->show();
        settle();
        return built;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Until cond holds (requests on the wire finish on their own).
    template <class F>
    void until(F cond) {
        tc->runUntil(cond);
        settle();
    }

    OverlayDialog* dialog() const { return host->topDialog(); }
    template <class C>
    C* dialogContent() const {
        return dialog() ? dynamic_cast<C*>(dialog()->content()) : nullptr;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // The open date picker's calendar; null when none is open.
    QCalendarWidget* calendar() const {
        return dialog() ? dialog()->findChild<QCalendarWidget*>(u"datePickerCalendar"_s) : nullptr;
    }
    int count(QByteArrayView method, const QString& route) const { return service.count(method, route); }
    std::optional<testkit::Request> last(QByteArrayView method, const QString& route) const {
        return service.lastRequest(method, route);
    }
    QDate today() { return tc->clock().now().date(); }

    testkit::RecordingNavigator nav;  // before the container, which hands it out
    QStringList pickedImages;
    std::optional<QString> pickedFile;
    QStringList askedExtensions;
    Subscription currencies;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

inline void typeInto(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

}  // namespace rentalformtest
