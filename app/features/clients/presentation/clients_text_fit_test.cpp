// The clients page and its dialogs as a shop owner sees them at the smallest window and a wide
// one, in both languages: nothing cut, every button reachable. A full page of long names owing in
// two currencies. Screenshots: build/screenshots/clients_fit_*.png.
#include "core/state/spawn.h"
#include "features/clients/clients_test_support.h"
#include "features/clients/presentation/add_client_dialog.h"
#include "features/clients/presentation/clients_page.h"
#include "features/clients/presentation/import_clients_dialog.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using clientstest::Reply;

namespace {
namespace fittest {

Json fullPage() {
    Json rows = Json::array();
    for (int i = 0; i < 30; ++i) {
        const std::string name =
            "Abdurahmonov Muhammadali Shavkatovich " + std::to_string(i + 1) + " (Chilonzor bozori, 3-qator)";
        rows.push_back(
            Json{{"id", 100 + i},
                 {"name", name},
                 {"phone_number", "998901234567"},
                 {"balance", "-125000000.5"},
                 {"balances", Json::array({{{"currency_id", 1}, {"currency_code", "UZS"}, {"balance", "-125000000.5"}},
                                           {{"currency_id", 2}, {"currency_code", "USD"}, {"balance", "-1250.75"}}})}});
    }
    return Json{{"data", rows},
                {"paginator", {{"current_page", 2}, {"last_page", 12}, {"per_page", 30}, {"total", 356}}}};
}

// A button squeezed below the width its text and padding need: the shared check lets the
// padding go, but a chip's label then runs into its rounded edge.
QStringList squeezedButtons(QWidget* root) {
    QStringList out;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        // Glyph buttons (an icon font's sign, no letter) keep their fixed round size.
        if (b->isVisible() && std::ranges::any_of(b->text(), [](QChar ch) { return ch.isLetter(); }) &&
            b->width() < b->sizeHint().width())
            out << u"%1 \"%2\" is %3 px wide, it needs %4"_s.arg(b->objectName(), b->text())
                       .arg(b->width())
                       .arg(b->sizeHint().width());
    return out;
}

QString caseName(const QString& what, QSize window, const QString& language) {
    return u"clients_fit_%1_%2_%3"_s.arg(what).arg(window.width()).arg(language);
}

}  // namespace fittest
}  // namespace

class ClientsTextFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void thePageFits_data() { testkit::addWindowRows(); }
    void thePageFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        clientstest::UiRig<clientstest::Rig> ui;
        l10n::setLanguage(language);
        ui.rig.service.reply("GET", u"api/mobile/clients/search"_s, Reply::json(200, fittest::fullPage()));
        ui.host.window->resize(testkit::pageSizeIn(window));
        auto* page = ui.host.setContent(new ClientsPage(ui.container()));
        ui.settle();
        QVERIFY(ui.runUntil([&] { return page->model()->rowCount() == 30; }));
        ui.settle();
        const QStringList problems = testkit::textFitProblems(page) + fittest::squeezedButtons(page);
        QVERIFY(
            !testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(u"page"_s, window, language)).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void theDialogsFit_data() { testkit::addWindowRows(); }
    void theDialogsFit() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        clientstest::UiRig<clientstest::Rig> ui({}, window);
        l10n::setLanguage(language);
        QWidget* w = ui.host.page;
        ProviderContainer& c = ui.container();
        const QList<std::pair<QString, std::function<void()>>> dialogs{
            {u"add"_s, [&] { spawn(showAddClientDialog(w, c)); }},
            {u"import"_s, [&] { spawn(showImportClientsDialog(w, c)); }},
        };
        QStringList problems;
        for (const auto& [name, open] : dialogs) {
            open();
            ui.settle();
            OverlayDialog* dialog = ui.dialog();
            QVERIFY2(dialog, qPrintable(name));
            for (const QString& p : testkit::textFitProblems(dialog->frame()) + fittest::squeezedButtons(dialog))
                problems << name + u": "_s + p;
            QVERIFY(
                !testkit::saveScreenshot(ui.host.window.get(), fittest::caseName(name, window, language)).isEmpty());
            while (OverlayDialog* d = ui.dialog()) {
                d->dismiss();
                ui.settle();
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ClientsTextFitTest)
#include "clients_text_fit_test.moc"
