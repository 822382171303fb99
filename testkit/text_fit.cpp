#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace testkit {

namespace {

QString fitName(const QWidget* w) {
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) return cls + u'#' + w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w)) return cls + u" \""_s + label->text().left(40) + u'"';
    return cls;
}

// Shown on screen: visible up to root and not squeezed to nothing by an outer layout.
bool fitShownUnder(const QWidget* w, const QWidget* root) {
    for (const QWidget* c = w; c; c = c->parentWidget()) {
        if (!c->isVisible()) return false;
        if (c == root) return true;
    }
    return false;
}

// The first parent up to the root that w reaches outside of, if any. What a scroll area's
// viewport hides is reachable by scrolling, so the walk ends there.
const QWidget* fitOutside(const QWidget* w, const QWidget* root) {
    QRect r = w->rect();
    while (w != root && w->parentWidget()) {
        r.translate(w->pos());
        w = w->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return nullptr;
        if (!w->rect().contains(r)) return w;
    }
    return nullptr;
}

void fitCheckLabel(const QLabel* label, const QWidget* root, QStringList& out) {
    const QRect contents = label->contentsRect();
    if (label->wordWrap() && !label->text().isEmpty()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height())
            out << fitName(label) + u": "_s + QString::number(label->height()) + u" px high, its text needs "_s +
                       QString::number(need);
    }
    if (!label->wordWrap() && !label->text().isEmpty() && label->textFormat() == Qt::PlainText &&
        label->sizeHint().width() > label->width() + 1 && contents.width() > 0) {
        out << fitName(label) + u": "_s + QString::number(label->width()) + u" px wide, its text needs "_s +
                   QString::number(label->sizeHint().width());
    }
    if (const QWidget* outer = fitOutside(label, root))
        out << fitName(label) + u": reaches outside "_s + fitName(outer);
}

// A button whose text is wider than the button, or that lies outside a parent (a save button
// pushed below a dialog's edge).
void fitCheckButton(const QAbstractButton* button, const QWidget* root, QStringList& out) {
    // The text's own width (and the icon's beside it): a style's padding may be given up.
    QString text = button->text();
    text.remove(u'&');
    int need = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull() && need > 0) need += button->iconSize().width() + 4;
    if (need > button->width())
        out << fitName(button) + u" \""_s + text.left(40) + u"\": "_s + QString::number(button->width()) +
                   u" px wide, its text needs "_s + QString::number(need);
    if (const QWidget* outer = fitOutside(button, root))
        out << fitName(button) + u" \""_s + button->text().left(40) + u"\": reaches outside "_s + fitName(outer);
}

// Whether a layout of parent places w; a floating overlay lies over the rest on purpose.
bool fitLaidOut(const QWidget* parent, QWidget* w) {
    for (const QLayout* l : parent->findChildren<QLayout*>())
        if (l->parentWidget() == parent && l->indexOf(w) >= 0) return true;
    return false;
}

void fitCheckSiblings(const QWidget* parent, const QWidget* root, QStringList& out) {
    if (!parent->layout()) return;
    QList<const QWidget*> kids;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !fitShownUnder(w, root) || w->geometry().isEmpty()) continue;
        if (fitLaidOut(parent, w)) kids << w;
    }
    for (qsizetype i = 0; i < kids.size(); ++i)
        for (qsizetype j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                out << fitName(kids[i]) + u" and "_s + fitName(kids[j]) + u" overlap"_s;
}

}  // namespace

QStringList textFitProblems(QWidget* root) {
    QStringList out;
    if (!root) return out;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (w->isWindow() || !fitShownUnder(w, root)) continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            fitCheckLabel(label, root, out);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            fitCheckButton(button, root, out);
        fitCheckSiblings(w, root, out);
    }
    fitCheckSiblings(root, root, out);
    return out;
}

void addWindowRows() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("language");
    for (const QSize window : {QSize(1024, 640), QSize(1600, 900)})
        for (const QString& language : {u"uz"_s, u"ru"_s})
            QTest::newRow(qPrintable(u"%1x%2 %3"_s.arg(window.width()).arg(window.height()).arg(language)))
                << window << language;
}

void addWindowRows(const QStringList& views) {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("view");
    for (const QString& view : views)
        for (const QSize window : {QSize(1024, 640), QSize(1600, 900)})
            for (const QString& language : {u"uz"_s, u"ru"_s})
                QTest::newRow(
                    qPrintable(u"%1 %2x%3 %4"_s.arg(view).arg(window.width()).arg(window.height()).arg(language)))
                    << window << language << view;
}

void addThemedWindowRows() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    for (const QSize window : {QSize(1024, 640), QSize(1600, 900)})
        for (const QString& language : {u"uz"_s, u"ru"_s})
            for (const bool dark : {false, true})
                QTest::newRow(qPrintable(u"%1x%2 %3 %4"_s.arg(window.width())
                                             .arg(window.height())
                                             .arg(language, dark ? u"dark"_s : u"light"_s)))
                    << window << language << dark;
}

QSize pageSizeIn(QSize window) { return pageSizeIn(window, window.width() >= 1400); }

QSize bannerHostSizeIn(QSize window) { return bannerHostSizeIn(window, window.width() >= 1400); }

QSize bannerHostSizeIn(QSize window, bool sidebarPinned) {
    // The shell's top bar and its divider, and the free band below the pages, both thinner on
    // a short window.
    const bool folded = window.height() < 720;
    return {window.width() - (sidebarPinned ? 303 : 73), window.height() - (folded ? 49 + 8 : 61 + 44)};
}

QSize pageSizeIn(QSize window, bool sidebarPinned) {
    // The in-app banner above the page: a strip below 800 px of its host and thinner still
    // below 640 px. The sweep over the real window holds these to what the shell gives.
    const QSize host = bannerHostSizeIn(window, sidebarPinned);
    const int banner = host.height() < 640 ? 30 : host.height() < 800 ? 38 : 68;
    return {host.width(), host.height() - banner};
}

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

int wholeRowsShown(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model || !view->isVisible()) return 0;
    const QRect port = view->viewport()->rect();
    int whole = 0;
    // A table may hide its first columns: a row is measured by its first shown cell.
    const int columns = std::max(1, model->columnCount(view->rootIndex()));
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        QRect r;
        for (int column = 0; column < columns && r.isEmpty(); ++column)
            r = view->visualRect(model->index(row, column, view->rootIndex()));
        if (!r.isEmpty() && r.top() >= port.top() && r.bottom() <= port.bottom()) ++whole;
    }
    return whole;
}

QStringList widerThanTheirView(QWidget* root) {
    QStringList out;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        QWidget* body = area->widget();
        if (!area->isVisible() || !body || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) continue;
        if (body->width() > area->viewport()->width())
            out << u"the body of %1 is %2 px wide in a view of %3"_s
                       .arg(QString::fromLatin1(area->parentWidget()->metaObject()->className()))
                       .arg(body->width())
                       .arg(area->viewport()->width());
    }
    return out;
}

}  // namespace testkit
