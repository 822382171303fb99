// The import page on the demo service: access, the free scan, the review list and its save
// state, the photo copies; and the road a new owner walks from the warehouse's button through a
// photo, a scan, edits, a restart, a conflict and the confirmation to the new products listed.
// Pictures: build/screenshots/catalog_import_*.png.
#include "features/sklad/presentation/catalog_import/catalog_import_page.h"

#include "core/storage/local_storage.h"
#include "devserver/demo/catalog_import.h"
#include "devserver/demo/world.h"
#include "features/sklad/presentation/catalog_import/catalog_import_widgets.h"
#include "features/sklad/presentation/product_table_model.h"
#include "features/sklad/presentation/sklad_page.h"
#include "features/sklad/sklad_routes.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/overlay_testing.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace catalog_import;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1600, 1000}})

namespace {

const QString importBase = u"api/mobile/shops/{shopId}/catalog-imports"_s;

// A shelf photo the demo reads (noise keeps it above its size floor).
QString writeShelfPhoto(const QString& path, quint32 seed) {
    QImage image(320, 240, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, random.generate() | 0xFF000000u);
    image.save(path, "PNG");
    return path;
}

struct PageRig {
    explicit PageRig(qint64 shopId = devserver::demoOwnedShopId, QSize size = {1400, 900}) : rig(true) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig, size);
        photo = writeShelfPhoto(dir.filePath(u"shelf.png"_s), 7);
    }
    CatalogImportPage* open() {
        page = window->setContent(new CatalogImportPage(rig.container()));
        settle();
        return page;
    }
    void settle() {
        // A reply the service holds back on its own clock is not waited for: it comes only once
        // that clock moves, so waiting for it would only run out the real-time limit.
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() <= testkit::heldWork(); }, 0);
        rig.tc->settle();
    }
    // Lets the demo's scan think and answer.
    void answerScan() {
        settle();
        rig.serviceClock.advance(devserver::demoCatalogScanMs);
        rig.tc->runUntil([this] { return !view() || !view()->controller().busy(); });
        settle();
    }
    // The page opened, the shelf photo taken and scanned: a draft under review.
    void openScanned() {
        open();
        view()->takePhoto(photo);
        settle();
        button(u"Найти товары на фото"_s)->click();
        answerScan();
    }
    CatalogImportView* view() const { return page ? page->view() : nullptr; }
    CatalogImportController& c() const { return view()->controller(); }
    // The newest shown button whose text begins so (a column is rebuilt on every change).
    AppButton* button(const QString& text) const {
        AppButton* found = nullptr;
        for (AppButton* b : page->findChildren<AppButton*>())
            if (b->isVisibleTo(page) && b->text().startsWith(text)) found = b;
        return found;
    }
    int importRequests() const {
        int n = 0;
        for (const devserver::Request& r : rig.service.requests())
            if (r.path.contains(u"catalog-imports"_s)) ++n;
        return n;
    }
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(window->host->topDialog(), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(window->window.get(), name).isEmpty()); }
    // What the owner would find cut off or squeezed on the page as it is shown now.
    QStringList fitProblems() const {
        return testkit::textFitProblems(page) + testkit::squeezedButtons(page) + testkit::widerThanTheirView(page);
    }

    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    CatalogImportPage* page = nullptr;
    QTemporaryDir dir;
    QString photo;
};

}  // namespace

class CatalogImportPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void aSellerSeesTheWarehousesNoAccessView() {
        PageRig r(devserver::demoServedShopId);
        r.open();
        QVERIFY(r.page->noAccess()->isVisible());
        QCOMPARE(r.page->noAccess()->title()->text(), u"У вас нет доступа к этому разделу"_s);
        QVERIFY(!r.view());
        QCOMPARE(r.importRequests(), 0);
    }

    void aFreeScanAsksNothingAndSendsZero() {
        PageRig r;
        r.open();
        QVERIFY(r.view());
        QVERIFY(r.c().options());
        QCOMPARE(r.c().freeRemaining(), devserver::demoCatalogFreeScans);
        r.view()->takePhoto(r.photo);
        r.settle();
        AppButton* scan = r.button(u"Найти товары на фото"_s);
        QVERIFY(scan && scan->isEnabled());
        r.shot(u"catalog_import_scan_panel"_s);
        scan->click();
        r.settle();
        QVERIFY(!r.window->host->topDialog());  // nothing asked
        // While the scan is out the panel stays as it was, its controls disabled.
        QVERIFY(r.c().busy());
        QCOMPARE(r.button(u"Найти товары на фото"_s), scan);
        QVERIFY(!scan->isEnabled());
        QVERIFY(!r.button(u"Выбрать фото"_s)->isEnabled());
        QVERIFY(!r.view()->findChild<CatalogImportScanPanel*>()->languageChoice()->isEnabled());
        r.answerScan();
        const auto sent = r.rig.service.lastRequest("POST", importBase + u"/scan"_s);
        QVERIFY(sent);
        QVERIFY(sent->body.contains("name=\"max_charge\"\r\n\r\n0\r\n"));
        QVERIFY(r.c().draft());
        QVERIFY(!r.view()->shownLines().isEmpty());
    }

    void aPaidScanAsksThePriceFirst() {
        PageRig r;
        const Json options{{"data",
                            {{"units", {{{"id", 1}, {"name", "dona"}}}},
                             {"currencies", {{{"id", 1}, {"code", "UZS"}}}},
                             {"billing", {{"rate", "500"}, {"free_remaining", 0}, {"currency_code", "UZS"}}}}}};
        r.rig.service.reply("GET", importBase + u"/options"_s, devserver::Reply::json(200, options));
        r.open();
        r.view()->takePhoto(r.photo);
        r.settle();
        r.button(u"Найти товары на фото"_s)->click();
        r.settle();
        QVERIFY(r.window->host->topDialog());
        QVERIFY(
            overlaytest::labelTexts(r.window->host->topDialog()).contains(u"Стоимость следующего скана: 500 UZS"_s));
        QVERIFY(r.press(u"Отмена"_s));
        QCOMPARE(r.rig.service.count("POST", importBase + u"/scan"_s), 0);
        r.button(u"Найти товары на фото"_s)->click();
        r.settle();
        QVERIFY(r.press(u"Подтвердить"_s));
        r.answerScan();
        const auto sent = r.rig.service.lastRequest("POST", importBase + u"/scan"_s);
        QVERIFY(sent && sent->body.contains("name=\"max_charge\"\r\n\r\n500\r\n"));
    }

    void reviewOnlyDropsALineOnceItIsFine() {
        PageRig r;
        r.openScanned();
        // The first line (never warned) made a new product with a price it cannot take.
        QVERIFY(!r.view()->shownLines().isEmpty());
        r.view()->openLine(0);
        CatalogImportLineCard* card = r.view()->editor();
        QVERIFY(card);
        QComboBox* action = card->actionChoice();
        action->setCurrentIndex(action->findData(u"create"_s));
        emit action->activated(action->currentIndex());
        r.settle();
        card->priceField()->setFocus();
        QTest::keyClicks(card->priceField(), u"1.2.3"_s);
        r.settle();
        QVERIFY(!r.c().draft()->lines.front().valid());
        QVERIFY(card->invalidNote()->isVisible());

        r.page->findChild<AppButton*>(u"reviewOnly"_s)->click();
        r.settle();
        const int review = r.c().draft()->reviewCount();
        QCOMPARE(r.view()->shownLines().size(), review);
        QCOMPARE(r.view()->shownLines().value(0), 0);
        card = r.view()->editor();  // the open line is still open in the shorter list
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->priceField()->text(), u"1.2.3"_s);
        card->priceField()->setFocus();
        card->priceField()->end(false);
        QTest::keyClick(card->priceField(), Qt::Key_Backspace);
        QTest::keyClick(card->priceField(), Qt::Key_Backspace);
        r.settle();
        QVERIFY(r.c().draft()->lines.front().valid());
        QCOMPARE(r.view()->shownLines().size(), review - 1);
        QVERIFY(!r.view()->shownLines().contains(0));
        QVERIFY(!r.view()->editor());
    }

    void expandingACardMarksTheDraftChanged() {
        PageRig r;
        r.openScanned();
        QVERIFY(r.view()->saveState() && !r.view()->shownLines().isEmpty());
        QCOMPARE(r.view()->saveState()->text(), u"Сохранено"_s);
        QVERIFY(!r.view()->editor());
        // The painted card's expander, pressed as the owner would.
        CatalogImportLineList* list = r.view()->lineList();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        const QRect expander =
            CatalogImportLineDelegate::expanderRect(row.adjusted(0, 0, -1, -CatalogImportLineDelegate::gap - 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, expander.center());
        r.settle();
        QVERIFY(r.view()->editor() && r.view()->editor()->nameField()->isVisible());
        QVERIFY(r.c().draft()->lines.front().expanded);
        // The tick of the next painted card, below the editor.
        QVERIFY(r.view()->shownLines().size() > 1);
        const int next = r.view()->shownLines().value(1);
        CatalogImportLine expected = r.c().draft()->lines[next];
        expected.select(!expected.selected());
        const QRect nextRow = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CatalogImportLineDelegate::tickRect(nextRow).center());
        r.settle();
        QCOMPARE(r.c().draft()->lines[next].action, expected.action);
        QCOMPARE(r.c().draft()->lines[next].expanded, expected.expanded);
        QCOMPARE(r.view()->saveState()->text(), u"Изменения сохраняются на устройстве"_s);
        QVERIFY(r.c().dirty());
    }

    // Going back to the list and into the draft again: the column comes back as the draft is now,
    // its filter still shown as set, the list at its start.
    void aReopenedDraftShowsNothingOfTheLastVisit() {
        PageRig r;
        r.openScanned();
        QVERIFY(r.c().draft() && r.view()->shownLines().size() > 1);
        const QString draftId = r.c().draft()->id;
        r.view()->openLine(0);
        QVERIFY(r.view()->editor());
        auto* filter = r.page->findChild<AppButton*>(u"reviewOnly"_s);
        filter->click();
        r.settle();
        r.view()->lineList()->verticalScrollBar()->setValue(r.view()->lineList()->verticalScrollBar()->maximum());

        r.button(u"Незавершённые импорты каталога"_s)->click();
        r.settle();
        QVERIFY(!r.c().draft());
        QVERIFY(!r.view()->editor() && r.view()->shownLines().isEmpty());
        QVERIFY(!r.button(u"Сохранить черновик"_s));
        const QPointer<CardFrame> entry = r.page->findChild<CardFrame*>(u"draft-"_s + draftId);
        QVERIFY(entry && entry->isVisible());

        QTest::mouseClick(entry, Qt::LeftButton);
        r.settle();
        QVERIFY(r.c().draft() && r.c().draft()->id == draftId);
        QVERIFY(r.button(u"Сохранить черновик"_s));
        QVERIFY(entry && !entry->isVisibleTo(r.page));
        QVERIFY(filter->isChecked() && r.view()->reviewOnly());
        QList<int> needReview;
        for (int i = 0; i < r.c().draft()->lines.size(); ++i)
            if (r.c().draft()->lines[i].needsReview()) needReview << i;
        QCOMPARE(r.view()->shownLines(), needReview);
        QCOMPARE(r.view()->lineList()->verticalScrollBar()->value(), 0);
        QVERIFY(r.button(u"Добавить выбранные"_s)->text().contains(QString::number(r.c().draft()->selectedCount())));

        // Back to the list once more: its column is shown again and the draft's hidden.
        r.button(u"Незавершённые импорты каталога"_s)->click();
        r.settle();
        QVERIFY(!r.c().draft());
        QVERIFY(!r.button(u"Незавершённые импорты каталога"_s));
        // The same list as before, shown again rather than made anew.
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(r.page->findChild<CardFrame*>(u"draft-"_s + draftId), entry.data());
        int picks = 0;
        for (AppButton* b : r.page->findChildren<AppButton*>())
            if (b->isVisibleTo(r.page) && b->text() == u"Выбрать фото"_s) ++picks;
        QCOMPARE(picks, 1);
    }

    // The cards' list paints every pixel of its viewport itself, the open row's editor over it
    // included: nothing under the viewport shows through, so it need not be painted first.
    void theLinesPaintTheirWholeViewport() {
        PageRig r;
        r.openScanned();
        QVERIFY(r.view()->shownLines().size() > 1);
        r.view()->openLine(0);
        r.settle();
        QVERIFY(r.view()->editor());
        QWidget* viewport = r.view()->lineList()->viewport();
        const auto over = [viewport](const QColor& under) {
            QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(under);
            viewport->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        QCOMPARE(over(Qt::magenta), over(Qt::green));
    }

    // A ticked line is expanded: its painted card grows by the fields' line, and shrinks back
    // when expanded no more, though the rows' heights are kept between layouts.
    // The open card's row is as tall as the card is now: after an action that shows more
    // fields, and a price that shows the note under them, each typed before the page settles.
    void theOpenCardsRowHoldsItsFields() {
        PageRig r;
        r.openScanned();
        r.view()->openLine(0);
        CatalogImportLineCard* card = r.view()->editor();
        QVERIFY(card);
        CatalogImportLineList* list = r.view()->lineList();
        const auto misfit = [&]() -> QString {
            const int needed = card->heightForWidth(list->viewport()->width());
            const QRect row = list->visualRect(list->model()->index(list->editorRow(), 0));
            if (card->height() != needed || row.height() != needed + CatalogImportLineDelegate::gap ||
                card->geometry().top() != row.top())
                return u"card %1 of %2 needed, row %3"_s.arg(card->height()).arg(needed).arg(row.height());
            return {};
        };
        r.settle();
        QCOMPARE(misfit(), QString());
        const int before = card->height();
        QComboBox* action = card->actionChoice();
        const int create = action->findData(u"create"_s);
        QVERIFY(create >= 0);
        action->setCurrentIndex(create);
        emit action->activated(create);
        card->nameField()->setFocus();
        QTest::keyClicks(card->nameField(), u" 2"_s);
        r.settle();
        QCOMPARE(r.view()->editor(), card);
        QVERIFY(card->priceField()->isVisible());
        QVERIFY(card->height() > before);
        QCOMPARE(misfit(), QString());
        card->priceField()->setFocus();
        card->priceField()->selectAll();
        QTest::keyClicks(card->priceField(), u"1.1234567"_s);
        r.settle();
        QVERIFY(card->invalidNote()->isVisible());
        QCOMPARE(misfit(), QString());
    }

    void aTickedCardGrowsByItsFieldsLine() {
        PageRig r;
        r.openScanned();
        int row = -1;
        for (int i = 0; i < r.view()->shownLines().size() && row < 0; ++i)
            if (!r.c().draft()->lines[r.view()->shownLines()[i]].selected()) row = i;
        QVERIFY(row >= 0);
        CatalogImportLineList* list = r.view()->lineList();
        const auto height = [list, row] { return list->visualRect(list->model()->index(row, 0)).height(); };
        const int before = height();
        r.view()->tickLine(row);
        r.settle();
        QVERIFY(!r.view()->editor());
        QVERIFY2(height() > before, qPrintable(QString::number(height()) + u" <= "_s + QString::number(before)));
        r.c().editableDraft()->lines[r.view()->shownLines()[row]].expanded = false;
        r.c().changed();
        r.settle();
        QCOMPARE(height(), before);
    }

    // The cards' tags are made once and kept between paints: a line whose other prices change
    // shows its new tags on its card.
    void aCardsTagsFollowItsLine() {
        PageRig r;
        r.openScanned();
        const QList<int>& shown = r.view()->shownLines();
        int row = -1;
        for (int i = 0; i < shown.size() && row < 0; ++i) {
            const CatalogImportLine& l = r.c().draft()->lines[shown[i]];
            if (l.hasOtherPrices() && (l.hasWarnings() || l.hasSuggestions()) && !l.expanded) row = i;
        }
        QVERIFY(row >= 0);
        CatalogImportLineList* list = r.view()->lineList();
        list->scrollTo(list->model()->index(row, 0));
        r.settle();
        const auto card = [list, row] {
            return list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
        };
        const QImage before = card();
        CatalogImportLine& line = r.c().editableDraft()->lines[shown[row]];
        line.changeTuple(std::nullopt, devserver::demoDollarId);
        QVERIFY(!line.hasOtherPrices());
        r.c().changed();
        r.settle();
        const QImage after = card();
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
    }

    // The copy's extension comes from the file's own name: a dot in a folder is no extension.
    void photoCopiesAreNamedForUserShopAndRequest() {
        struct Case {
            QString folder, name, extension;
        };
        const QList<Case> cases{{u"shots"_s, u"a.PNG"_s, u"PNG"_s},
                                {u"shots"_s, u"a.tar.gz"_s, u"gz"_s},
                                {u"v1.2"_s, u"photo"_s, u"jpg"_s},
                                {u"shots"_s, u"a.abcdefghijk"_s, u"jpg"_s},
                                {u"shots"_s, u"a.j-g"_s, u"jpg"_s}};
        PageRig r;
        r.open();
        const QString support = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        static const QRegularExpression shape(
            u"^catalog-1-1-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.(.+)$"_s);
        QString picked;
        QString copy;
        for (const Case& k : cases) {
            QVERIFY(QDir(r.dir.path()).mkpath(k.folder));
            picked = writeShelfPhoto(r.dir.filePath(k.folder + u'/' + k.name), 3);
            r.view()->takePhoto(picked);
            r.settle();
            copy = r.c().photo().value_or(QString());
            QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(support).absoluteFilePath());
            const QRegularExpressionMatch m = shape.match(QFileInfo(copy).fileName());
            QVERIFY2(m.hasMatch(), qPrintable(copy));
            QCOMPARE(m.captured(1), k.extension);
            QVERIFY(QFile::exists(copy));
        }
        // Scanned, the copy is gone; the picked file stays.
        r.button(u"Найти товары на фото"_s)->click();
        r.answerScan();
        QVERIFY(r.c().draft());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(picked));
    }
};

// The scan panel, a review with an open card and the done view, whole in the smallest and a
// wide window in both languages.
class CatalogImportLookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void everyStepFitsTheWindow_data() { testkit::addWindowRows(); }
    void everyStepFitsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        PageRig r(devserver::demoOwnedShopId, testkit::pageSizeIn(window));
        r.open();
        const QString size = QString::number(window.width()) + u'x' + QString::number(window.height());
        const auto look = [&r, &size, &language](const QString& step) {
            r.shot(u"catalog_import_"_s + step + u'_' + size + u'_' + language);
            const QStringList problems = r.fitProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(step + u": "_s + problems.join(u'\n')));
            // Neither column scrolls sideways.
            for (QWidget* column : {r.view()->leftColumn(), r.view()->rightColumn()})
                QVERIFY2(column->width() <= column->parentWidget()->width(), qPrintable(step));
        };
        r.view()->takePhoto(r.photo);
        r.settle();
        look(u"scan"_s);
        if (QTest::currentTestFailed()) return;

        r.button(l10n::tr(u"Найти товары на фото", u"Rasmdagi mahsulotlarni topish"))->click();
        r.answerScan();
        QVERIFY(r.c().draft() && !r.view()->shownLines().isEmpty());
        r.view()->openLine(0);
        r.settle();
        QVERIFY(r.view()->editor());
        look(u"review"_s);
        if (QTest::currentTestFailed()) return;

        r.c().selectAll(true);
        r.settle();
        QVERIFY(*r.rig.run(r.c().confirm()));
        r.settle();
        QVERIFY(r.c().draft() && r.c().draft()->isConfirmed());
        look(u"done"_s);
    }
};

// The road on its own: it loads the whole demo warehouse twice.
class CatalogImportRoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void init() { l10n::setLanguage(u"ru"); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theRoadOfANewOwner() {
        PageRig r;
        // The warehouse's header button leads here.
        SkladPage* sklad = r.window->setContent(new SkladPage(r.rig.container()));
        r.rig.tc->runUntil([sklad] { return sklad->model()->rowCount() > 0; }, 60'000);
        AppButton* entry = nullptr;
        for (AppButton* b : sklad->findChildren<AppButton*>())
            if (b->text() == u"Добавить товары с полки") entry = b;
        QVERIFY(entry && entry->isVisible());
        r.shot(u"catalog_import_road_warehouse"_s);
        entry->click();
        QCOMPARE(r.rig.nav.lastLocation(), SkladRoutes::catalogImport.toString());
        sklad->hide();
        sklad->deleteLater();

        r.open();
        r.shot(u"catalog_import_road_opened"_s);
        r.view()->takePhoto(r.photo);
        r.settle();
        r.shot(u"catalog_import_road_photo"_s);
        r.button(u"Найти товары на фото"_s)->click();
        r.answerScan();
        QVERIFY(r.c().draft());
        const QString draftId = r.c().draft()->id;
        r.shot(u"catalog_import_road_scanned"_s);

        // Edits: every line ticked, the first renamed and priced.
        r.button(u"Выбрать все"_s)->click();
        r.settle();
        QVERIFY(!r.view()->shownLines().isEmpty());
        r.view()->openLine(0);
        CatalogImportLineCard* first = r.view()->editor();
        QVERIFY(first);
        QComboBox* action = first->actionChoice();
        action->setCurrentIndex(action->findData(u"create"_s));
        emit action->activated(action->currentIndex());
        first->nameField()->setFocus();
        first->nameField()->selectAll();
        QTest::keyClicks(first->nameField(), u"Cola Zero 1.5 l"_s);
        first->priceField()->setFocus();
        QTest::keyClicks(first->priceField(), u"12500,5"_s);
        r.settle();
        QVERIFY(r.c().dirty());
        r.shot(u"catalog_import_review"_s);

        // A restart midway: the edits come back from the device.
        r.page->hide();
        r.page->deleteLater();
        r.page = nullptr;
        r.settle();
        r.window.reset();
        r.rig.start();
        r.window = std::make_unique<skladtest::Window>(r.rig, QSize(1400, 900));
        r.open();
        QVERIFY(r.view());
        QCOMPARE(r.c().drafts().size(), 1);
        r.shot(u"catalog_import_road_restarted"_s);
        auto* draftEntry = r.page->findChild<CardFrame*>(u"draft-"_s + draftId);
        QVERIFY(draftEntry && draftEntry->isVisible() && draftEntry->isEnabled());
        // Its date as dates read elsewhere, not the service's raw instant.
        static const QRegularExpression shownDate(u"^\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}$"_s);
        QStringList entryTexts;
        for (QLabel* l : draftEntry->findChildren<QLabel*>()) entryTexts << l->text();
        QVERIFY2(entryTexts.indexOf(shownDate) >= 0, qPrintable(entryTexts.join(u" | "_s)));
        QTest::mouseClick(draftEntry, Qt::LeftButton);
        r.settle();
        QVERIFY(r.c().draft());
        QCOMPARE(r.c().draft()->id, draftId);
        QVERIFY(r.c().dirty() && !r.c().conflict());
        QCOMPARE(r.c().draft()->lines.front().name, u"Cola Zero 1.5 l"_s);
        r.shot(u"catalog_import_road_reopened"_s);

        // Saved here, changed elsewhere meanwhile: a conflict, resolved by the service's copy.
        QVERIFY(*r.rig.run(r.c().save()));
        auto& repo = r.rig.container().read(catalogImportRepositoryProvider);
        CatalogImportLine elsewhereLine = r.c().draft()->lines.front();
        elsewhereLine.name = u"Cola Light 1.5 l"_s;
        const Json elsewhere = Json::array({elsewhereLine.toPatch()});
        QVERIFY(r.rig.run(repo.save(1, draftId, r.c().draft()->version, elsewhere))->isSuccess());
        r.c().editableDraft()->lines.front().name = u"Cola Mine"_s;
        r.c().changed();
        r.settle();
        r.button(u"Сохранить черновик"_s)->click();
        r.settle();
        QVERIFY(r.c().conflict());
        QCOMPARE(r.c().errorKind(), std::optional(CatalogImportErrorKind::conflict));
        r.settle();
        r.shot(u"catalog_import_conflict"_s);
        AppButton* reload = r.button(u"Загрузить версию сервера"_s);
        QVERIFY(reload);
        reload->click();
        r.settle();
        QVERIFY(r.window->host->topDialog());
        QVERIFY(r.press(u"Подтвердить"_s));
        r.settle();
        QVERIFY(!r.c().conflict() && !r.c().dirty());

        // Confirmed: the warehouse shows the new products.
        AppButton* add = r.page->findChild<AppButton*>(u"confirmDraft"_s);
        QVERIFY(add->isEnabled());
        add->click();
        r.settle();
        QVERIFY(r.press(u"Подтвердить"_s));
        r.settle();
        QVERIFY(r.c().draft() && r.c().draft()->isConfirmed());
        QVERIFY(r.c().draft()->createdCount() > 0);
        r.shot(u"catalog_import_done"_s);
        QCOMPARE(r.rig.service.count("POST", importBase + u"/{draftId}/confirm"_s), 1);

        r.page->hide();
        SkladPage* after = r.window->setContent(new SkladPage(r.rig.container()));
        r.settle();
        after->searchField()->setFocus();
        QTest::keyClicks(after->searchField(), u"Cola Light"_s);
        const auto listed = [after] {
            for (const SkladProduct& p : after->visibleItems())
                if (p.displayName() == u"Cola Light 1.5 l") return true;
            return false;
        };
        r.rig.tc->runUntil(listed, 60'000);
        QVERIFY(listed());
        r.shot(u"catalog_import_road_listed"_s);
    }
};

BEXLORA_TEST(CatalogImportPageTest)
BEXLORA_TEST(CatalogImportLookTest)
BEXLORA_TEST(CatalogImportRoadTest)
#include "catalog_import_page_test.moc"
