#include "theme/widget_tree_watch.h"

#include "shared/widgets/restyle_later.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// A card that makes its label anew on every theme change: at once (the fault Qt's style sheet
// walk reads after), or through RestyleLater.
class RebuildingCard : public QWidget {
public:
    explicit RebuildingCard(bool later) : later_(later) {
        setObjectName(u"card"_s);
        new QVBoxLayout(this);
        rebuild();
    }
    int rebuilds = 0;

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (!isThemeChange(event)) return;
        if (later_)
            restyle_.onChange(event);
        else
            rebuild();
    }

private:
    void rebuild() {
        delete label_;
        label_ = new QLabel(u"x"_s, this);
        layout()->addWidget(label_);
        ++rebuilds;
    }
    bool later_;
    QLabel* label_ = nullptr;
    RestyleLater restyle_{this, [this] { rebuild(); }};
};

// Reports instead of stopping, for the length of one test.
struct LenientWatch {
    LenientWatch() { qputenv("BEXLORA_STRICT_WIDGET_TREE", "0"); }
    ~LenientWatch() { qputenv("BEXLORA_STRICT_WIDGET_TREE", "1"); }
};
}  // namespace

class WidgetTreeWatchTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { AppTheme::apply(Brightness::Light); }

    void aChildDeletedInAThemeChangeIsNamed() {
        const LenientWatch lenient;
        RebuildingCard card(false);
        card.show();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^A widget was deleted while a theme change was delivered"_s));
        WidgetTreeWatch watch("theme");
        card.setPalette(QPalette(Qt::darkBlue));
        QCOMPARE(watch.deletions().size(), 1);
        QVERIFY(watch.deletions().first().contains(u"\"card\""_s));
    }

    void aMovedChildIsNoDeletion() {
        const LenientWatch lenient;
        QWidget parent;
        QWidget other;
        auto* moved = new QWidget(&parent);
        WidgetTreeWatch watch("theme");
        moved->setParent(&other);
        moved->setParent(&parent);
        QVERIFY(watch.deletions().isEmpty());
    }

    // The rebuild waits for the switch to be delivered, and three changes of one switch (style,
    // palette, font) make one rebuild.
    void restyleLaterRebuildsOnceAfterTheSwitch() {
        RebuildingCard card(true);
        card.show();
        const int before = card.rebuilds;
        {
            WidgetTreeWatch watch("theme");
            AppTheme::apply(Brightness::Dark);
            QVERIFY(watch.deletions().isEmpty());
        }
        QCOMPARE(card.rebuilds, before);
        QCoreApplication::processEvents();
        QCOMPARE(card.rebuilds, before + 1);
    }
};

BEXLORA_TEST(WidgetTreeWatchTest)
#include "widget_tree_watch_test.moc"
