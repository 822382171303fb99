// bexlora-devserver: the fake service with the demo data set, for the demo and for trying the
// program by hand. Listens on 127.0.0.1:8765 unless told otherwise; with --state it goes on
// from the world a previous run left in that file; --clients N seeds a shop of N clients,
// --products N its warehouse with N products, --supplier-records N gives one of its suppliers a
// history of N records and --supplier-products N the supplier shop a catalog of N products.
#include "core/time/clock.h"
#include "devserver/demo/service.h"
#include "devserver/fake_server.h"
#include "devserver/printer_listener.h"
#include "devserver/realtime_server.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>

#include <tuple>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // The demo draws product pictures with text, which needs the GUI side of Qt but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"bexlora-devserver"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Fake Bexlora service with a demo shop"_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on (default 8765)."_s, u"N"_s, u"8765"_s);
    const QCommandLineOption hostOption(u"host"_s, u"Address to listen on (default 127.0.0.1)."_s, u"address"_s,
                                        u"127.0.0.1"_s);
    const QCommandLineOption stateOption(
        u"state"_s, u"Keep the demo's accounts and data in this file, and start from it when it exists."_s, u"file"_s);
    parser.addOption(portOption);
    parser.addOption(hostOption);
    const QCommandLineOption clientsOption(
        u"clients"_s, u"Seed the demo shop with this many generated clients (a fresh world only)."_s, u"N"_s);
    parser.addOption(stateOption);
    parser.addOption(clientsOption);
    const QCommandLineOption productsOption(
        u"products"_s, u"Seed the demo shop's warehouse with this many generated products."_s, u"N"_s);
    parser.addOption(productsOption);
    const QCommandLineOption supplierRecordsOption(
        u"supplier-records"_s, u"Give the demo shop's long-history supplier this many generated records."_s, u"N"_s);
    parser.addOption(supplierRecordsOption);
    const QCommandLineOption supplierProductsOption(
        u"supplier-products"_s, u"Give the demo supplier shop's catalog this many generated products."_s, u"N"_s);
    parser.addOption(supplierProductsOption);
    const QCommandLineOption printerOption(
        u"printer-port"_s,
        u"Also listen on this loopback port as a network receipt printer that logs what it gets as hex."_s, u"N"_s);
    parser.addOption(printerOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "bexlora-devserver: bad port " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    const QHostAddress host(parser.value(hostOption));
    if (host.isNull()) {
        err << "bexlora-devserver: bad address " << parser.value(hostOption) << Qt::endl;
        return 2;
    }
    if (!host.isLoopback())
        err << "bexlora-devserver: warning: serving plain http on a non-loopback address; the program"
               " only talks plain http to loopback hosts"
            << Qt::endl;

    devserver::DemoService demo;
    // A saved world goes on as it was left: what it holds is not seeded over.
    const bool saved = parser.isSet(stateOption) && QFile::exists(parser.value(stateOption));
    for (const QCommandLineOption* option :
         {&clientsOption, &productsOption, &supplierRecordsOption, &supplierProductsOption}) {
        if (saved && parser.isSet(*option))
            err << "bexlora-devserver: --" << option->names().constFirst() << " ignored: the saved world in "
                << parser.value(stateOption) << " goes on (start afresh to seed it)" << Qt::endl;
    }
    if (parser.isSet(clientsOption)) {
        const int clients = parser.value(clientsOption).toInt(&ok);
        if (!ok || clients < 1 || clients > 1'000'000) {
            err << "bexlora-devserver: bad client count " << parser.value(clientsOption) << Qt::endl;
            return 2;
        }
        if (!saved) demo.seedClients(clients);
    }
    if (parser.isSet(productsOption)) {
        const int products = parser.value(productsOption).toInt(&ok);
        if (!ok || products < 1 || products > 1'000'000) {
            err << "bexlora-devserver: bad product count " << parser.value(productsOption) << Qt::endl;
            return 2;
        }
        if (!saved) demo.seedProducts(products);
    }
    for (const auto& [option, what, seed] :
         {std::tuple{&supplierRecordsOption, "supplier record", &devserver::DemoService::seedSupplierRecords},
          std::tuple{&supplierProductsOption, "supplier product", &devserver::DemoService::seedSupplierProducts}}) {
        if (!parser.isSet(*option)) continue;
        const int count = parser.value(*option).toInt(&ok);
        if (!ok || count < 1 || count > 1'000'000) {
            err << "bexlora-devserver: bad " << what << " count " << parser.value(*option) << Qt::endl;
            return 2;
        }
        if (!saved) (demo.*seed)(count);
    }
    if (parser.isSet(stateOption)) {
        QString error;
        if (!demo.keepStateIn(parser.value(stateOption), &error)) {
            // Left as it is: starting over would throw away what the demo's users entered.
            err << "bexlora-devserver: cannot read " << parser.value(stateOption) << ": " << error << Qt::endl;
            return 1;
        }
    }
    devserver::FakeServer server(Clock::system());
    if (!server.listen(host, static_cast<quint16>(port))) {
        err << "bexlora-devserver: cannot listen on " << host.toString() << ':' << port << Qt::endl;
        return 1;
    }
    demo.install(server);
    // The realtime side on a free loopback port, announced by the "realtime" route.
    devserver::RealtimeServer realtime;
    if (realtime.listen()) {
        realtime.installRoutes(server);
        demo.attachRealtime(server, &realtime);
    } else {
        err << "bexlora-devserver: realtime off, no free loopback port" << Qt::endl;
    }
    QTextStream printerLog(stdout);
    devserver::PrinterListener printer(printerLog);
    if (parser.isSet(printerOption)) {
        const uint printerPort = parser.value(printerOption).toUInt(&ok);
        if (!ok || printerPort < 1 || printerPort > 65535)
            err << "bexlora-devserver: bad printer port " << parser.value(printerOption) << Qt::endl;
        else if (!printer.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(printerPort)))
            err << "bexlora-devserver: printer off, cannot listen on 127.0.0.1:" << printerPort << Qt::endl;
        else
            QTextStream(stdout) << "bexlora-devserver: receipt printer at 127.0.0.1:" << printerPort << Qt::endl;
    }
    QObject::connect(&server, &devserver::FakeServer::requestArrived, &app,
                     [](const devserver::Request& r) { QTextStream(stdout) << r.method << ' ' << r.path << Qt::endl; });
    QTextStream(stdout) << "bexlora-devserver: serving the demo shop at " << server.baseUrl() << Qt::endl;
    return app.exec();
}
