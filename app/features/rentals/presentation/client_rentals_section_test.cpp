#include "features/rentals/presentation/client_rentals_section.h"

#include "features/rentals/presentation/client_rentals_list_model.h"
#include "features/rentals/presentation/client_rentals_row_delegate.h"
#include "features/rentals/presentation/rental_pages_test_support.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_routes.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/progress_line.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>

#include <QtGui/QAction>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using rentalpagestest::agreement;
using rentalpagestest::Reply;
using rentalpagestest::Rig;

namespace {
namespace sectiontest {

QList<qint64> shownIds(const ClientRentalsSection& section) {
    QList<qint64> ids;
    for (const RentalItem& item : section.model()->items()) ids << item.id.value_or(-1);
    return ids;
}

void clickRow(ClientRentalsSection& section, int row) {
    const QRect r = section.list()->visualRect(section.model()->index(row));
    QTest::mouseClick(section.list()->viewport(), Qt::LeftButton, {}, clientrentals::columnRects(r).at(5).center());
}

}  // namespace sectiontest
}  // namespace

class ClientRentalsListModelTest : public QObject {
    Q_OBJECT
private slots:
    // The same agreements change in place; another list, or the same ids in another order,
    // replaces the rows.
    void theSameAgreementsChangeInPlace() {
        ClientRentalsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const auto item = [](qint64 id, const char* paid) {
            RentalItem i;
            i.id = id;
            i.totalPaid = QString::fromLatin1(paid);
            i.status = u"active"_s;
            return i;
        };
        model.setItems({item(1, "0"), item(2, "0")});
        QCOMPARE(resets.count(), 1);
        model.setItems({item(1, "0"), item(2, "500")});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.at(1).totalPaid, u"500"_s);
        model.setItems({item(2, "500"), item(1, "0")});
        QCOMPARE(resets.count(), 2);
        QCOMPARE(model.data(model.index(0), ClientRentalsListModel::IdRole).toLongLong(), 2);
        QCOMPARE(model.data(model.index(0), ClientRentalsListModel::StatusRole).toString(), u"active"_s);
        model.setItems({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The number and badge columns keep their widths; the five between share the rest 4:3:2:3:2.
    void theColumnsShareTheWidth() {
        const QList<QRect> cells = clientrentals::columnRects(QRect(0, 0, 16 + 70 + 140 * 5 + 110 + 16, 60));
        QCOMPARE(cells.size(), 7);
        QCOMPARE(cells[0].left(), 16);
        QCOMPARE(cells[1].left(), 16 + 70);
        QCOMPARE(cells[6].width(), 110);
        QCOMPARE(cells[6].right() + 1, 16 + 70 + 700 + 110);
        const int widths[] = {200, 150, 100, 150, 100};
        for (int i = 0; i < 5; ++i) QCOMPARE(cells[i + 1].width() + clientrentals::columnGap, widths[i]);
        QVERIFY(clientrentals::columnAlignment(1) & Qt::AlignLeft);
        for (int column : {2, 3, 4, 5}) QVERIFY(clientrentals::columnAlignment(column) & Qt::AlignRight);
    }
};

class ClientRentalsSectionTest : public QObject {
    Q_OBJECT
private slots:
    // The whole list in the service's order; the rows paint the service's texts.
    void theListComesWholeInTheServicesOrder() {
        Rig rig;
        for (qint64 id : {31, 7, 19}) rig.store->agreements.push_back(agreement(id));
        rig.store->agreements[1]["status"] = "cancelled";
        rig.store->agreements[2].erase("id");
        ClientRentalsSection* section = rig.showSection();
        QCOMPARE(sectiontest::shownIds(*section), (QList<qint64>{31, 7, -1}));
        QCOMPARE(section->body()->currentWidget(), static_cast<QWidget*>(section->list()));
        QVERIFY(!section->progress()->isVisible());
        QCOMPARE(rig.lastDocumentQuery(), std::nullopt);
        QVERIFY(!section->grab().isNull());  // the rows paint

        // A row without an id opens nothing; one with an id opens its details.
        sectiontest::clickRow(*section, 2);
        QVERIFY(rig.nav.calls.empty());
        sectiontest::clickRow(*section, 1);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/5/rentals/7"_s});
        // Keyboard too: Enter on the current row.
        section->list()->setFocus();
        section->list()->setCurrentIndex(section->model()->index(0));
        QTest::keyClick(section->list(), Qt::Key_Return);
        QCOMPARE(rig.nav.lastLocation(), u"/clients/5/rentals/31"_s);

        // The language changes under it.
        QCOMPARE(section->createButton()->text(), u"Ijara shartnoma yaratish"_s);
        l10n::setLanguage(u"ru"_s);
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"_s); });
        rig.settle();
        QCOMPARE(section->createButton()->text(), u"Создать договор аренды"_s);
        QCOMPARE(section->searchField()->placeholderText(), u"Поиск по ID документа"_s);
    }

    // Only Enter or the button applies the field: typing alone keeps the list whole and the
    // search button; the button follows the filter, not the text; blank is no filter.
    void theFilterAppliesOnlyOnEnterOrTheButton() {
        Rig rig;
        for (qint64 id : {1, 2, 3}) rig.store->agreements.push_back(agreement(id));
        ClientRentalsSection* section = rig.showSection();
        QLineEdit* field = section->searchField();
        const int loads = rig.listRequests();

        field->setFocus();
        QTest::keyClicks(field, u"  IJ-2 "_s);
        rig.settle();
        QCOMPARE(rig.listRequests(), loads);
        QCOMPARE(sectiontest::shownIds(*section).size(), 3);
        QVERIFY(!section->filterButtonClears());

        QTest::keyClick(field, Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.lastDocumentQuery(), u"IJ-2"_s);
        QCOMPARE(sectiontest::shownIds(*section), QList<qint64>{2});
        QVERIFY(section->filterButtonClears());
        QCOMPARE(section->filterAction()->toolTip(), u"Tozalash"_s);

        // Changing the text without applying keeps the clear button; pressing it empties the
        // field and shows the whole list again.
        QTest::keyClicks(field, u"9"_s);
        rig.settle();
        QVERIFY(section->filterButtonClears());
        section->filterAction()->trigger();
        rig.settle();
        QCOMPARE(field->text(), QString());
        QCOMPARE(rig.lastDocumentQuery(), std::nullopt);
        QCOMPARE(sectiontest::shownIds(*section).size(), 3);
        QVERIFY(!section->filterButtonClears());

        // With no filter the button searches for what is typed.
        QTest::keyClicks(field, u"IJ-3"_s);
        section->filterAction()->trigger();
        rig.settle();
        QCOMPARE(sectiontest::shownIds(*section), QList<qint64>{3});

        // A filter that matches nothing is the empty list, not an error.
        field->clear();
        QTest::keyClicks(field, u"NONE"_s);
        QTest::keyClick(field, Qt::Key_Enter);
        rig.settle();
        QCOMPARE(section->body()->currentWidget(), section->emptyView());
        QCOMPARE(section->emptyText()->text(), u"Ijara shartnomalari mavjud emas"_s);

        // Spaces alone drop the filter: the next request has no query.
        field->setText(u"   "_s);
        QTest::keyClick(field, Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.lastDocumentQuery(), std::nullopt);
        QCOMPARE(sectiontest::shownIds(*section).size(), 3);
    }

    // A filter still alive shows its text again in a new section; once nothing watched it, a
    // new section starts without one.
    void aLiveFilterShowsAgainAndADroppedOneIsGone() {
        Rig rig;
        rig.store->agreements.push_back(agreement(4));
        ClientRentalsSection* first = rig.showSection();
        first->searchField()->setText(u"IJ-4"_s);
        first->applyFilter();
        rig.settle();
        auto* second = new ClientRentalsSection(rig.container(), 5, QString(), rig.window.get());
        QCOMPARE(second->searchField()->text(), u"IJ-4"_s);
        QVERIFY(second->filterButtonClears());
        delete first;
        delete second;
        rig.settle();
        ClientRentalsSection* third = rig.showSection();
        QCOMPARE(third->searchField()->text(), QString());
        QCOMPARE(rig.lastDocumentQuery(), std::nullopt);
    }

    // A first load that fails shows the error and a retry; a reload that fails keeps the rows
    // without a message, and a reload shows the thin bar over the old rows.
    void aFailedFirstLoadShowsTheErrorAFailedReloadKeepsTheRows() {
        Rig rig;
        rig.store->agreements.push_back(agreement(8));
        rig.store->listFailure = Reply::json(500, Json{{"message", "Server xatosi"}});
        ClientRentalsSection* section = rig.showSection();
        // The client's own retries of a GET run first.
        QVERIFY(rig.tc->runUntil([&] { return section->body()->currentWidget() == section->errorView(); }));
        QCOMPARE(section->errorView()->message(), u"Server xatosi"_s);

        rig.store->listFailure.reset();
        QTest::mouseClick(section->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(sectiontest::shownIds(*section), QList<qint64>{8});

        Reply slow = Reply::json(500, Json{{"message", "Yana xato"}});
        slow.delayMs = 2000;
        rig.store->listFailure = slow;
        QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        rig.tc->settle();
        QVERIFY(section->progress()->isVisible());
        QCOMPARE(section->body()->currentWidget(), static_cast<QWidget*>(section->list()));
        rig.tc->runUntil([&] { return !rig.container().read(clientRentalsProvider(5)).isLoading(); });
        rig.settle();
        QCOMPARE(section->body()->currentWidget(), static_cast<QWidget*>(section->list()));
        QCOMPARE(sectiontest::shownIds(*section), QList<qint64>{8});
        QVERIFY(!section->progress()->isVisible());
        QVERIFY(rig.toasts().isEmpty());
    }

    // Back from an agreement the list reloads, whatever the page returned; the add page gets the
    // client's name and a true answer reloads, another does not.
    void returningFromThePagesReloads() {
        Rig rig;
        rig.store->agreements.push_back(agreement(12));
        ClientRentalsSection* section = rig.showSection();
        int loads = rig.listRequests();

        sectiontest::clickRow(*section, 0);
        QCOMPARE(rig.nav.calls.size(), std::size_t(1));
        rig.store->agreements[0]["total_paid"] = "4500000";
        rig.nav.calls.back().result->complete(QVariant());
        rig.settle();
        QCOMPARE(rig.listRequests(), loads + 1);
        QCOMPARE(section->model()->at(0).totalPaid, u"4500000"_s);

        loads = rig.listRequests();
        QTest::mouseClick(section->createButton(), Qt::LeftButton);
        QCOMPARE(rig.nav.lastLocation(), RentalsRoutes::add(5));
        QCOMPARE(RentalsRoutes::clientNameOf(rig.nav.calls.back().extra), u"Aziz Karimov"_s);
        rig.nav.calls.back().result->complete(false);
        rig.settle();
        QCOMPARE(rig.listRequests(), loads);
        QTest::mouseClick(section->createButton(), Qt::LeftButton);
        rig.nav.calls.back().result->complete(true);
        rig.settle();
        QCOMPARE(rig.listRequests(), loads + 1);

        // Gone before the page closed: nothing happens.
        QTest::mouseClick(section->createButton(), Qt::LeftButton);
        const ResultPromise late = *rig.nav.calls.back().result;
        delete section;
        late.complete(true);
        rig.settle();
        QCOMPARE(rig.listRequests(), loads + 1);
    }

    // Closed while its list is on the wire: no crash and no late toast.
    void closingWhileItLoadsIsSafe() {
        Rig rig;
        Reply slow = Reply::json(200, Json{{"data", Json::array({agreement(3)})}});
        slow.delayMs = 1500;
        rig.store->listFailure = slow;
        auto* section = new ClientRentalsSection(rig.container(), 5, QString(), rig.window.get());
        rig.tc->settle();
        delete section;
        rig.tc->advance(2000);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
    }
};

BEXLORA_TEST(ClientRentalsListModelTest)
BEXLORA_TEST(ClientRentalsSectionTest)
#include "client_rentals_section_test.moc"
