/*
 * Lays out the screen where the owner turns shelf photos into catalog drafts, reviews the lines
 * and confirms them. The page picks what its stack shows from the selected shop, the session and
 * the capabilities, and makes one view per shop and user. The view owns the controller: its
 * updated signal leads through onChanged to render, which redraws the left scan column and the
 * right list, review or result. Presses go the other way, into controller steps spawned as
 * coroutines or into the editable draft followed by changed(). Widgets are kept and compared by
 * keys of what they show, so anything new that is shown must join its key.
 */
#include "features/sklad/presentation/catalog_import/catalog_import_page.h"

#include "core/network/api_client_provider.h"
#include "core/network/parse_date.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/uploads/file_pickers.h"
#include "features/sklad/presentation/catalog_import/catalog_import_widgets.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"

#include "shared/models/json_io.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace catalog_import {

using format::formatTradeMoney;
using format::TradeValue;

// The page's heading and the confirmation dialogs asked by the view share this text.
QString catalogImportTitle() { return l10n::tr(u"Добавить товары с полки", u"Tokchadan mahsulot qo‘shish"); }

namespace {

// The copy's extension from the file's own name only: 1 to 10 letters or digits, else "jpg".
QString copyExtension(const QString& picked) {
    static const QRegularExpression plain(u"^[A-Za-z0-9]{1,10}$"_s);
    // The folder part is cut off first, with either kind of slash, so a dot in a folder name is
    // not taken for the extension: "C:\shelf.v2\photo" leaves "photo", which has no dot and gives
    // "jpg". With no slash at all the cut is -1 and the whole text is the name.
    const qsizetype cut = std::max(picked.lastIndexOf(u'/'), picked.lastIndexOf(u'\\'));
    const QString name = picked.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    return plain.match(ext).hasMatch() ? ext : u"jpg"_s;
}

// Hands back the area and, through the two references, the inner widget and its layout, which the
// caller fills later. The parent owns all of them.
QScrollArea* scrolling(QWidget* parent, QWidget*& inner, QVBoxLayout*& box) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    inner = new QWidget(area);
    box = new QVBoxLayout(inner);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(12);
    // Set only after the layout is in place, since a scroll area sizes its widget by the layout it
    // already has.
    area->setWidget(inner);
    return area;
}

QLabel* boldLabel(QWidget* parent, const QString& text) {
    QLabel* l = plainLabel({}, parent, true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setText(text);
    return l;
}

// The counts wrap in a narrow window. Every layout pass after the review is shown again asks
// their height for a width anew, and a label measures its wrapped text each time: the heights
// are kept per width until the text or the font changes.
class CountsLabel : public QLabel {
public:
    explicit CountsLabel(QWidget* parent) : QLabel(parent) {}

    int heightForWidth(int width) const override {
        // setText is not virtual, so a new text cannot be caught when it is set; comparing here
        // drops the heights measured for the old one.
        if (text() != measured_) {
            heights_.clear();
            measured_ = text();
        }
        const auto it = heights_.constFind(width);
        if (it != heights_.cend()) return *it;
        // Dragging the window's edge asks for many widths. The cache starts over once it holds
        // more than 64, which bounds it without tracking which entries are still useful.
        if (heights_.size() > 64) heights_.clear();
        const int height = QLabel::heightForWidth(width);
        heights_.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent* event) override {
        // A new font or style changes the wrapped height while the text stays the same, so the
        // comparison in heightForWidth would not notice it.
        heights_.clear();
        QLabel::changeEvent(event);
    }

private:
    // Mutable because heightForWidth is const and fills them as it measures.
    mutable QString measured_;
    mutable QHash<int, int> heights_;
};

// The constructor gives this folder to the controller and takePhoto copies into it. Both must use
// the same one, since the controller chooses the copy's name.
QString photoFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

// Controls that only an idle controller may use; a busy one disables them in place.
constexpr const char* idleOnly = "catalogIdleOnly";

// A widget without the property yields an invalid value, which reads as false, so unmarked
// controls are left alone.
bool isIdleOnly(const QWidget* w) { return w->property(idleOnly).toBool(); }

void enableIdleOnly(QWidget* column, bool idle) {
    for (QWidget* w : column->findChildren<QWidget*>())
        if (isIdleOnly(w)) w->setEnabled(idle);
}

}  // namespace

// ---- View ----

CatalogImportView::CatalogImportView(ProviderContainer& container, qint64 shopId, qint64 userId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      key_(u"catalog-"_s + QString::number(shopId) + u'-' + QString::number(userId)),
      shopId_(shopId),
      userId_(userId) {
    // The view is bound to this one shop and user for its whole life; the page makes another view
    // when either changes.
    LocalStorage& store = container.read(localStorageProvider);
    auto cache = std::make_shared<CatalogImportCache>(store, userId, shopId);
    LocalStorage* storeP = &store;
    // The check reads the storage afresh at each call and turns false once another user or shop is
    // selected, so the controller can tell that a late result no longer belongs here. The storage
    // must outlive the controller, because only a plain pointer to it is kept.
    c_ = std::make_shared<CatalogImportController>(
        cache, [storeP, shopId, userId] { return storeP->getID() == userId && storeP->getSelectedShopId() == shopId; },
        initialLanguage(store.getLang()), container.read(catalogImportRepositoryProvider), shopId);
    // Set before initialize runs below, so the controller knows the folder from its first step.
    c_->setPhotoFolder(photoFolder());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Over the columns' top margins rather than above them: showing it for every request
    // would move and repaint both columns, the whole draft's list laid out again.
    progress_ = new ProgressLine(3, this);
    progress_->setValue(std::nullopt);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    QScrollArea* leftArea = scrolling(this, left_, leftBox_);
    leftArea->setFixedWidth(360);
    // The column's content stands at its own height, the room under it left empty: putting
    // another content in its place repaints what the two cover, not the whole column.
    leftBox_->setSpacing(0);
    // This stretch stays the last item; renderLeft inserts each new column just before it.
    leftBox_->addStretch(1);
    row->addWidget(leftArea);
    QScrollArea* rightArea = scrolling(this, right_, rightBox_);
    row->addWidget(rightArea, 1);
    col->addLayout(row, 1);

    model_ = new CatalogImportLinesModel(this);
    // A weak pointer, because the delegate is a child of the view and is deleted after the view's
    // members, c_ among them. Its callbacks then return null instead of reaching a controller that
    // is gone. They also check the index, since a newer draft may have fewer lines.
    QPointer<CatalogImportController> lines(c_.get());
    delegate_ = new CatalogImportLineDelegate(
        [lines](int i) -> const CatalogImportLine* {
            const CatalogImportDraft* d = lines && lines->draft() ? &*lines->draft() : nullptr;
            return d && i >= 0 && i < d->lines.size() ? &d->lines[i] : nullptr;
        },
        [lines]() -> const CatalogImportOptions* { return lines && lines->options() ? &*lines->options() : nullptr; },
        this);

    // Connected before initialize is started, so the updates of that first step are seen; the
    // render in between gives the columns their first content.
    connect(c_.get(), &CatalogImportController::updated, this, [this] { onChanged(); });
    render();
    spawn(c_->initialize(), this);
}

// A running step may hold its own shared pointer, so the controller can outlive the view; dispose
// tells it that nobody is showing its results any more.
CatalogImportView::~CatalogImportView() { c_->dispose(); }

void CatalogImportView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The progress line is in no layout, so it is placed by hand at each resize and raised above
    // the columns it overlaps.
    progress_->setGeometry(0, 0, width(), progress_->sizeHint().height());
    progress_->raise();
}

void CatalogImportView::onChanged() {
    const std::optional<QString> status = c_->draft() ? std::optional(c_->draft()->status) : std::nullopt;
    // Only the change to "confirmed" refreshes the shop's products: the controller may report many
    // updates for the same confirmed draft, and each would otherwise reload them. Once the draft
    // is closed lastStatus_ is empty again, so the next confirmation counts as a change too.
    if (status == u"confirmed"_s && lastStatus_ != u"confirmed"_s) invalidateSkladProducts(container_);
    lastStatus_ = status;
    render();
}

void CatalogImportView::render() {
    progress_->setVisible(c_->busy());
    renderLeft();
    renderRight();
}

void CatalogImportView::renderLeft() {
    // The column is made again only when something it shows has changed, never for a line edit.
    const CatalogImportController& k = *c_;
    const std::optional<double> charge = k.options() ? k.scanCharge() : std::nullopt;
    // Whatever the column shows has to appear here, or a change would leave the old column
    // standing. The three digits are conflict, busy without options, and options loaded: "001" is
    // the ordinary idle state and "010" the first load. The price is written with 17 digits so
    // that two different values never look alike, and the photo's bytes are told apart by size and
    // address instead of being read through.
    const QStringList shown{
        l10n::tr(u"ru", u"uz"),
        k.errorKind() ? k.errorText() : QString(),
        // Being busy only disables the column's controls, unless it hides the options' retry.
        QString::number(int(k.conflict())) + QString::number(int(k.busy() && !k.options())) +
            QString::number(int(k.options().has_value())),
        // Which draft is open the column does not show, only whether one is.
        k.draft() ? (k.draft()->isConfirmed() ? u"confirmed"_s : u"open"_s) : QString(),
        k.language(),
        k.options() ? QString::number(k.freeRemaining()) + u'/' +
                          (charge ? QString::number(*charge, 'g', 17) : u"-"_s) + u'/' + k.currencyCode()
                    : QString(),
        k.photo().value_or(QString()),
        k.imageBytes()
            ? QString::number(k.imageBytes()->size()) + u'@' + QString::number(quintptr(k.imageBytes()->constData()))
            : QString(),
    };
    // The separator keeps neighbouring fields apart: joined with nothing between them, "ab" and
    // "c" would equal "a" and "bc".
    const QString key = shown.join(u'\x1f');
    if (leftContent_ && key == leftKey_) {
        enableLeft();
        return;
    }
    // Opening a draft from the list and going back to it switch between two columns: the one
    // left last is kept and shown again, rather than made, polished and laid out anew.
    if (leftSpare_ && key == leftSpareKey_) {
        // Widget, key and parts must change places together, or enableLeft would act on the wrong
        // column. A spare exists only after a second column was made, so leftContent_ is not null
        // here.
        std::swap(leftContent_, leftSpare_);
        std::swap(leftKey_, leftSpareKey_);
        std::swap(leftParts_, leftSpareParts_);
        leftSpare_->hide();
        // Whether the photo section is open is not part of the key, as the user may have toggled
        // it. It is set again from the chosen photo, just as in a newly made column.
        if (auto* more = leftContent_->findChild<AppButton*>(u"morePhotos"_s))
            more->setChecked(c_->photo().has_value());
        leftContent_->show();
        enableLeft();
        return;
    }
    // At most two columns are kept. With A shown, a need for B makes A the spare; a need for C
    // then deletes A and keeps B. Deletion is deferred because a render can start from a press on
    // one of the column's own buttons.
    if (leftSpare_) leftSpare_->deleteLater();
    leftSpare_ = leftContent_;
    leftSpareKey_ = leftKey_;
    leftSpareParts_ = std::move(leftParts_);
    // Hidden at once: a column waiting to be shown again must not take room.
    if (leftSpare_) leftSpare_->hide();
    leftKey_ = key;
    leftContent_ = new QWidget(left_);
    auto* box = new QVBoxLayout(leftContent_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    CatalogImportController& c = *c_;
    // True for a draft that can still be edited. With no draft the scan panel stands alone, and a
    // confirmed one gets neither panel nor draft buttons.
    const bool open = c.draft() && !c.draft()->isConfirmed();
    if (c.errorKind()) {
        QLabel* error = plainLabel(u"errorBox"_s, leftContent_, true);
        setTone(error, u"danger"_s);
        error->setText(c.errorText());
        box->addWidget(error);
    }
    const QString reload = l10n::tr(u"Загрузить версию сервера", u"Serverdagi nusxani ochish");
    // In a conflict this is the way forward: saving and confirming are disabled until the
    // service's copy is taken.
    if (c.conflict() && c.draft()) {
        auto* b = new AppButton(reload, AppButton::Variant::Outlined, leftContent_);
        b->setProperty(idleOnly, true);
        connect(b, &QPushButton::clicked, this, [this] { spawn(reloadServerVersion(), this); });
        box->addWidget(b);
    }
    // This button needs no idle mark: going busy without options changes the key, and the column
    // is made again without it.
    if (!c.options() && !c.busy()) {
        auto* b = new AppButton(reload, AppButton::Variant::Outlined, leftContent_);
        b->setObjectName(u"retryOptions"_s);
        connect(b, &QPushButton::clicked, this, [this] { spawn(c_->initialize(), this); });
        box->addWidget(b);
    }
    // Makes the scan panel for either place that shows it. The parent is read when the lambda
    // runs, after leftContent_ has been replaced, and the photo's bytes are looked up again at the
    // press, since they may have gone by then.
    const auto panel = [this] {
        return new CatalogImportScanPanel(
            *c_, [this] { spawn(pickPhoto(), this); }, [this] { spawn(scanPhoto(), this); },
            [this] {
                if (c_->imageBytes()) openCatalogPhotoViewer(this, *c_->imageBytes());
            },
            leftContent_);
    };
    if (!c.draft()) {
        box->addWidget(panel());
    } else if (open) {
        // A collapsed section: its title opens and closes it.
        const QString title = l10n::tr(u"Добавить ещё фото", u"Yana rasm qo‘shish");
        auto* more = new AppButton(AppButton::Variant::Text, leftContent_);
        more->setObjectName(u"morePhotos"_s);
        more->setCheckable(true);
        more->setChecked(c.photo().has_value());
        const auto titled = [more, title](bool open) { more->setText((open ? u"▾  "_s : u"▸  "_s) + title); };
        // The title is set by hand once, because the checked state was chosen before the toggled
        // signal is connected.
        titled(more->isChecked());
        box->addWidget(more, 0, Qt::AlignLeft);
        QWidget* section = panel();
        section->setVisible(more->isChecked());
        // The section is the connection's context, so the connection ends when the section is
        // deleted.
        connect(more, &QPushButton::toggled, section, [section, titled](bool open) {
            titled(open);
            section->setVisible(open);
        });
        box->addWidget(section);
    }
    if (open && c.imageBytes()) {
        auto* b =
            new AppButton(l10n::tr(u"Посмотреть фото", u"Rasmni ko‘rish"), AppButton::Variant::Text, leftContent_);
        connect(b, &QPushButton::clicked, this, [this] {
            if (c_->imageBytes()) openCatalogPhotoViewer(this, *c_->imageBytes());
        });
        box->addWidget(b);
    }
    if (open) {
        auto* b = new AppButton(l10n::tr(u"Незавершённые импорты каталога", u"Tugallanmagan kataloglar"),
                                AppButton::Variant::Outlined, leftContent_);
        b->setProperty(idleOnly, true);
        connect(b, &QPushButton::clicked, this, [this] { spawn(c_->startNew(), this); });
        box->addWidget(b);
    }
    // Count minus one is the place before the closing stretch, which keeps the content at the top.
    leftBox_->insertWidget(leftBox_->count() - 1, leftContent_);
    leftParts_ = {};
    // Collected once while the column is new, so that enableLeft, which runs at each render, need
    // not search the widget tree.
    for (QWidget* w : leftContent_->findChildren<QWidget*>())
        if (isIdleOnly(w)) leftParts_.idleOnly << w;
    for (auto* panel : leftContent_->findChildren<CatalogImportScanPanel*>()) leftParts_.panels << panel;
    enableLeft();
}

// What being busy changes in a column that is not made again for it.
void CatalogImportView::enableLeft() {
    const CatalogImportController& c = *c_;
    // The kept column too: it is shown again as it stands.
    for (const ColumnParts* parts : {&leftParts_, &leftSpareParts_}) {
        // The lists hold weak pointers, so a control deleted on its own is skipped.
        for (const QPointer<QWidget>& w : parts->idleOnly)
            if (w) w->setEnabled(!c.busy());
        for (const QPointer<CatalogImportScanPanel>& panel : parts->panels)
            if (panel) panel->refreshEnabled();
    }
}

// Shows one of two widgets in the column: the review for an open draft, or rightContent_, which
// holds the list of drafts or the result of a confirmed one. The one not in use is hidden and
// kept, so going back and forth costs little.
void CatalogImportView::renderRight() {
    CatalogImportController& c = *c_;
    const bool open = c.draft() && !c.draft()->isConfirmed();
    if (!open) {
        // Made again only when its list or result changed; being busy disables its entries.
        QString key = l10n::tr(u"ru", u"uz") + u'|' + (c.draft() ? c.draft()->id + u':' + c.draft()->status : u"-"_s);
        // The summaries count only while the list is shown; a confirmed draft's result is told by
        // its id and status alone.
        if (!c.draft())
            for (const CatalogDraftSummary& d : c.drafts())
                key += u'|' + d.id + u':' + QString::number(d.lineCount) + u':' + d.createdAt;
        if (reviewShown_) {
            // The review stays made for the next draft; only its lines are let go.
            dropEditor();
            // The model is emptied here, so the old key must go too: the same draft opened again
            // at the same version would otherwise match it and show no lines.
            cardsKey_.reset();
            delegate_->forgetHeights();
            model_->setLines({});
            review_->hide();
            reviewShown_ = false;
        }
        if (rightContent_ && key == rightKey_) {
            // The kept widget may have been last shown while busy, or the reverse, so its entries
            // are set again before it appears.
            enableIdleOnly(rightContent_, !c.busy());
            rightContent_->show();
            return;
        }
        rightKey_ = key;
        if (rightContent_) {
            // Hidden right away because deleteLater waits for the event loop, and until then the
            // old content would share the column with the new.
            rightContent_->hide();
            rightContent_->deleteLater();
        }
        rightContent_ = new QWidget(right_);
        auto* box = new QVBoxLayout(rightContent_);
        box->setContentsMargins(0, 0, 0, 0);
        if (!c.draft()) {
            box->addWidget(
                boldLabel(rightContent_, l10n::tr(u"Незавершённые импорты каталога", u"Tugallanmagan kataloglar")));
            if (c.drafts().isEmpty()) box->addWidget(plainLabel(u"secondary"_s, rightContent_));
            // Item 0 is the heading, so item 1 is the label just added.
            if (c.drafts().isEmpty())
                qobject_cast<QLabel*>(box->itemAt(1)->widget())
                    ->setText(l10n::tr(u"Данные не найдены", u"Ma'lumot topilmadi"));
            for (const CatalogDraftSummary& s : c.drafts()) {
                auto* entry = new CardFrame(rightContent_);
                entry->setObjectName(u"draft-"_s + s.id);
                entry->setClickable(true);
                entry->setPadding(12);
                entry->setProperty(idleOnly, true);
                // Set here as well, because enableIdleOnly runs only on later renders that reuse
                // this widget.
                entry->setEnabled(!c.busy());
                auto* row = new QHBoxLayout();
                auto* texts = new QVBoxLayout();
                texts->setSpacing(2);
                texts->addWidget(
                    boldLabel(entry, l10n::tr(u"Найдено", u"Topilgan") + u": "_s + QString::number(s.lineCount)));
                QLabel* when = plainLabel(u"secondary"_s, entry);
                // The service's instant as the owner reads dates elsewhere; a text it cannot
                // read is shown as it came.
                const std::optional<QDateTime> created = parseDate(QStringView(s.createdAt));
                // With no date the draft's id stands in, so the entry still has something to be
                // recognised by.
                when->setText(s.createdAt.isEmpty() ? s.id : created ? format::formatDateTime(*created) : s.createdAt);
                texts->addWidget(when);
                row->addLayout(texts, 1);
                QLabel* arrow = plainLabel({}, entry);
                arrow->setText(u"→"_s);
                row->addWidget(arrow, 0, Qt::AlignVCenter);
                entry->body()->addLayout(row);
                // The id is copied because the list of summaries may be replaced before the entry
                // is pressed, which would leave a reference to it dangling.
                const QString id = s.id;
                connect(entry, &CardFrame::clicked, this, [this, id] { spawn(c_->openDraft(id), this); });
                box->addWidget(entry);
            }
        } else {
            const CatalogImportDraft& d = *c.draft();
            auto* check = plainLabel(u"doneMark"_s, rightContent_);
            check->setText(u"✓"_s);
            QFont big = check->font();
            big.setPointSize(48);
            check->setFont(big);
            setTone(check, u"primary"_s);
            check->setAlignment(Qt::AlignCenter);
            box->addWidget(check);
            QLabel* added = boldLabel(rightContent_, l10n::tr(u"Добавлено в каталог", u"Katalogga qo‘shildi"));
            added->setAlignment(Qt::AlignCenter);
            box->addWidget(added);
            for (const QString& t : {l10n::tr(u"Создать новый товар", u"Yangi mahsulot yaratish") + u": "_s +
                                         QString::number(d.createdCount()),
                                     l10n::tr(u"Связать с существующим", u"Mavjud mahsulotga bog‘lash") + u": "_s +
                                         QString::number(d.linkedCount())}) {
                QLabel* l = plainLabel({}, rightContent_);
                l->setText(t);
                l->setAlignment(Qt::AlignCenter);
                box->addWidget(l);
            }
            QLabel* note = plainLabel(u"secondary"_s, rightContent_, true);
            note->setText(catalogOnlyNote());
            note->setAlignment(Qt::AlignCenter);
            // Centred by stretches rather than by an alignment: an aligned item is asked its
            // height for the column's whole width and the wrapped note lost its last lines.
            note->setMaximumWidth(420);
            auto* noteRow = new QHBoxLayout();
            noteRow->addStretch(1);
            // The note takes nearly the whole row until its maximum stops it. In a row of 1000
            // pixels, leaving spacing aside, its share would be about 980; it stays at 420, and
            // the two stretches split the other 580 evenly.
            noteRow->addWidget(note, 100);
            noteRow->addStretch(1);
            box->addLayout(noteRow);
            auto* buttons = new QHBoxLayout();
            auto* again = new AppButton(l10n::tr(u"Добавить ещё фото", u"Yana rasm qo‘shish"),
                                        AppButton::Variant::Outlined, rightContent_);
            connect(again, &QPushButton::clicked, this, [this] { spawn(c_->startNew(), this); });
            auto* products =
                new AppButton(l10n::tr(u"Товары", u"Mahsulotlar"), AppButton::Variant::Filled, rightContent_);
            connect(products, &QPushButton::clicked, this,
                    [this] { container_.read(navigatorProvider).go(SkladRoutes::page.toString()); });
            buttons->addStretch(1);
            buttons->addWidget(again);
            buttons->addWidget(products);
            buttons->addStretch(1);
            box->addLayout(buttons);
        }
        box->addStretch(1);
        rightBox_->addWidget(rightContent_);
        return;
    }

    const CatalogImportDraft& d = *c.draft();
    // True on the first render of a draft after the list or the result: the review is then filled
    // while hidden and shown at the end.
    const bool showing = !reviewShown_;
    if (showing) {
        // The list of drafts is kept, hidden, and shown again when the page goes back to it
        // unchanged: going back from a draft then makes nothing anew.
        if (rightContent_) rightContent_->hide();
        if (!review_) makeReview();
    }
    summary_->setText(l10n::tr(u"Найдено", u"Topilgan") + u": "_s + QString::number(d.lines.size()) + u" · "_s +
                      l10n::tr(u"Есть похожие товары", u"O‘xshash mahsulot bor") + u": "_s +
                      QString::number(d.matchedCount()) + u" · "_s + l10n::tr(u"Нужно проверить", u"Tekshirish kerak") +
                      u": "_s + QString::number(d.reviewCount()));
    // The buttons are found by the object names makeReview gives them. The two places must agree,
    // because the result is used without a null check.
    for (const char* name : {"selectAll", "selectNone"})
        review_->findChild<AppButton*>(QString::fromLatin1(name))->setEnabled(!c.busy() && !c.confirming());
    saveState_->setText(c.dirty()
                            ? l10n::tr(u"Изменения сохраняются на устройстве", u"O‘zgarishlar telefonda saqlanmoqda")
                            : l10n::tr(u"Сохранено", u"Saqlandi"));
    review_->findChild<AppButton*>(u"saveDraft"_s)->setEnabled(!c.busy() && !c.conflict());
    auto* add = review_->findChild<AppButton*>(u"confirmDraft"_s);
    add->setText(l10n::tr(u"Добавить выбранные", u"Tanlanganlarni qo‘shish") + u" ("_s +
                 QString::number(d.selectedCount()) + u")"_s);
    // Stricter than saving: the draft itself must also say that it can be confirmed.
    add->setEnabled(!c.busy() && !c.conflict() && d.canConfirm());
    renderCards();
    if (showing) {
        // Shown once it holds the draft: its lines and texts are laid out with it, once.
        review_->show();
        // Another draft starts at its first line.
        list_->scrollToTop();
        reviewShown_ = true;
    }
}

// The open draft's column, made once: opening a draft then only fills it.
void CatalogImportView::makeReview() {
    // Made hidden and left empty; renderRight fills its texts and renderCards its lines before it
    // is shown. Buttons reach the controller through c_ when pressed, so the same review serves
    // one draft after another.
    review_ = new QWidget(right_);
    auto* box = new QVBoxLayout(review_);
    box->setContentsMargins(0, 0, 0, 0);
    // The counts and the save state on one line, the list's tools under them: in a narrow
    // window a single row pushed the column wider than its view.
    auto* counts = new QHBoxLayout();
    summary_ = new CountsLabel(review_);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    QFont bold = summary_->font();
    bold.setBold(true);
    summary_->setFont(bold);
    counts->addWidget(summary_, 1);
    auto* head = new QHBoxLayout();
    auto* all = new AppButton(l10n::tr(u"Выбрать все", u"Hammasini tanlash"), AppButton::Variant::Text, review_);
    all->setObjectName(u"selectAll"_s);
    connect(all, &QPushButton::clicked, this, [this] { c_->selectAll(true); });
    auto* none = new AppButton(l10n::tr(u"Снять выбор", u"Tanlovni bekor qilish"), AppButton::Variant::Text, review_);
    none->setObjectName(u"selectNone"_s);
    connect(none, &QPushButton::clicked, this, [this] { c_->selectAll(false); });
    auto* filter = new AppButton(l10n::tr(u"Нужно проверить", u"Tekshirish kerak"), AppButton::Variant::Chip, review_);
    filter->setObjectName(u"reviewOnly"_s);
    filter->setCheckable(true);
    // The filter belongs to the review, not to a draft, so it stays on when another draft is
    // opened. The render that follows changes the list of shown lines, and with it the cards' key.
    connect(filter, &QPushButton::toggled, this, [this](bool on) {
        reviewOnly_ = on;
        render();
    });
    saveState_ = plainLabel(u"secondary"_s, review_);
    counts->addWidget(saveState_, 0, Qt::AlignTop);
    head->addWidget(all);
    head->addWidget(none);
    head->addWidget(filter);
    head->addStretch(1);
    box->addLayout(counts);
    box->addLayout(head);
    list_ = new CatalogImportLineList(review_);
    list_->setObjectName(u"catalogLines"_s);
    // The list takes ownership of neither the delegate nor the model; both belong to the view and
    // were made in its constructor.
    list_->setItemDelegate(delegate_);
    list_->setModel(model_);
    list_->setMinimumHeight(240);
    // One press has one meaning, taken in this order: the tick selects, the expander opens or
    // closes, and the rest of the card opens the line or moves the editor to it.
    connect(list_, &CatalogImportLineList::cardPressed, this, [this](int row, bool onTick, bool onExpander) {
        if (onTick)
            tickLine(row);
        else if (onExpander)
            toggleLine(row);
        else
            openLine(row);
    });
    box->addWidget(list_, 1);
    auto* bottom = new QHBoxLayout();
    auto* save =
        new AppButton(l10n::tr(u"Сохранить черновик", u"Qoralamani saqlash"), AppButton::Variant::Outlined, review_);
    save->setObjectName(u"saveDraft"_s);
    connect(save, &QPushButton::clicked, this, [this] { spawn(c_->save(), this); });
    auto* add = new AppButton(AppButton::Variant::Filled, review_);
    add->setObjectName(u"confirmDraft"_s);
    connect(add, &QPushButton::clicked, this, [this] { spawn(confirmDraft(), this); });
    bottom->addWidget(save);
    bottom->addStretch(1);
    bottom->addWidget(add);
    box->addLayout(bottom);
    review_->hide();
    rightBox_->addWidget(review_);
}

// Gives the draft's line indexes in row order, which differ from the row numbers while the filter
// is on.
const QList<int>& CatalogImportView::shownLines() const { return model_->lines(); }

void CatalogImportView::renderCards() {
    CatalogImportController& c = *c_;
    const CatalogImportDraft& d = *c.draft();
    QList<int> shown;
    if (c.options())
        for (int i = 0; i < d.lines.size(); ++i)
            if (!reviewOnly_ || d.lines[i].needsReview()) shown << i;
    // Holds what decides which cards exist: the draft and its version, the shown lines and their
    // ids. A changed name or price is left out on purpose, since it needs a repaint and not a new
    // list.
    CardsKey key{
        .options = c.options().has_value(), .draft = d.id, .version = d.version, .shown = shown, .lineIds = {}};
    key.lineIds.reserve(size_t(shown.size()));
    for (int i : shown) {
        // Compared as the service wrote them: every render asks, and most find them unchanged.
        const Json& line = d.lines[i].raw();
        const auto id = line.find("id");
        key.lineIds.push_back(id == line.end() ? std::string() : id->is_string() ? id->get<std::string>() : id->dump());
    }
    const bool enabled = !c.busy() && !c.conflict() && !c.confirming();
    // Compared before the new value is set, or the change could not be seen.
    const bool enabledChanged = delegate_->isEnabled() != enabled;
    delegate_->setEnabled(enabled);
    // The open line is forgotten when the draft has become shorter or the line is no longer
    // expanded, as after another version is loaded.
    if (openLine_ >= d.lines.size() || (openLine_ >= 0 && !d.lines[openLine_].expanded)) openLine_ = -1;
    if (key != cardsKey_) {
        cardsKey_ = std::move(key);
        // Other lines or another version: an editor made for the old ones would show stale choices.
        dropEditor();
        delegate_->forgetHeights();
        // Reached with the editor already dropped and the measured heights forgotten, so the new
        // rows are measured from their own lines.
        model_->setLines(shown);
    } else if (!editingFromCard_ || enabledChanged) {
        delegate_->forgetHeights();
        // The lines are the same but their content may have changed, so they are measured and
        // painted again. An edit made in the editor card skips this, unless it also changed
        // whether the cards are enabled.
        model_->refreshAll();
    }
    placeEditor();
}

// The one editor card lies over the open line's row; the other rows are painted.
void CatalogImportView::placeEditor() {
    // A line hidden by the filter has no row: its editor goes, but openLine_ stays, so the editor
    // comes back when the filter is switched off.
    const int row = openLine_ >= 0 && list_ ? model_->rowOf(openLine_) : -1;
    if (row < 0) {
        dropEditor();
        return;
    }
    const bool enabled = delegate_->isEnabled();
    // An editor is bound to one line index, so another open line needs a new one.
    if (!editor_ || editorLine_ != openLine_) {
        dropEditor();
        QPointer<CatalogImportController> ctl(c_.get());
        const int i = openLine_;
        // The card asks for its line each time instead of keeping a pointer, because loading or
        // saving can replace the draft's lines. The index is checked at each call for the same
        // reason.
        editor_ = new CatalogImportLineCard(
            [ctl, i]() -> CatalogImportLine* {
                CatalogImportDraft* draft = ctl ? ctl->editableDraft() : nullptr;
                return draft && i < draft->lines.size() ? &draft->lines[i] : nullptr;
            },
            *c_->options(),
            [this, ctl] {
                // The card shows its own change; the painted rows stay as they are.
                editingFromCard_ = true;
                // The flag is up only during this call, so a render that runs inside it sees that
                // the edit came from the card and leaves the painted rows and the editor's fields
                // alone.
                if (ctl) ctl->changed();
                editingFromCard_ = false;
            },
            list_->viewport());
        // Set before fitEditor runs below, which finds the row through it.
        editorLine_ = openLine_;
        editor_->setCardEnabled(enabled);
        // Fields shown or hidden inside it are measured only once their own layouts have
        // caught up: the card asks for its layout again then, and its row is measured anew.
        editor_->installEventFilter(this);
    } else {
        editor_->setCardEnabled(enabled);
        if (!editingFromCard_) editor_->refresh();
    }
    fitEditor();
}

// The open line's row as tall as its editor is for the list's width, the editor over it.
void CatalogImportView::fitEditor() {
    // Looks for the editor's own line rather than openLine_, because a layout request can arrive
    // between renders.
    const int row = editor_ && list_ ? model_->rowOf(editorLine_) : -1;
    if (row < 0) return;
    const int width = list_->viewport()->width();
    // The card's height depends on its width when its texts wrap, so it is measured for the width
    // the list has now; a card without that dependence gives its plain size hint.
    const int height = editor_->hasHeightForWidth() ? editor_->heightForWidth(width) : editor_->sizeHint().height();
    // The delegate must know the new height before the row is reported as resized, since the list
    // then asks it for the size.
    delegate_->setOpenLine(editorLine_, height);
    // The row is reported only when the editor, its row or its height is new. Layout requests come
    // often, and each would otherwise make the list lay itself out again.
    if (list_->editorWidget() != editor_ || list_->editorRow() != row || editor_->height() != height)
        delegate_->openRowResized(model_->index(row));
    list_->setEditorWidget(editor_, row);
}

bool CatalogImportView::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the usual handling, so the editor still does its
    // own layout.
    if (watched == editor_ && event->type() == QEvent::LayoutRequest) fitEditor();
    return QWidget::eventFilter(watched, event);
}

void CatalogImportView::dropEditor() {
    // The delegate forgets the open line first, so the row measured below gets the height of a
    // painted card again.
    delegate_->setOpenLine(-1, 0);
    if (list_ && list_->editorRow() >= 0) {
        // Taken before the list's editor row is reset on the next line, after which the row could
        // no longer be found. It can be invalid when the model already has fewer rows.
        const QModelIndex was = model_->index(list_->editorRow());
        list_->setEditorWidget(nullptr, -1);
        if (was.isValid()) delegate_->openRowResized(was);
    }
    if (editor_) {
        // Possibly called from inside the editor's own signal: it goes once that has returned.
        editor_->removeEventFilter(this);
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    editorLine_ = -1;
}

// Turns the row into a draft line and flips its selection. A disabled delegate means a running
// step, a conflict or an open confirmation, and the draft must not change then.
void CatalogImportView::tickLine(int row) {
    CatalogImportDraft* d = c_->editableDraft();
    const int i = model_->lineAt(row);
    if (!d || i < 0 || i >= d->lines.size() || !delegate_->isEnabled()) return;
    d->lines[i].select(!d->lines[i].selected());
    c_->changed();
}

void CatalogImportView::toggleLine(int row) {
    CatalogImportDraft* d = c_->editableDraft();
    const int i = model_->lineAt(row);
    if (!d || i < 0 || i >= d->lines.size()) return;
    CatalogImportLine& l = d->lines[i];
    // Several lines can be expanded at once, but only the one opened last has the editor. Closing
    // a line takes the editor away only if it was that line's.
    l.expanded = !l.expanded;
    if (l.expanded)
        openLine_ = i;
    else if (openLine_ == i)
        openLine_ = -1;
    c_->changed();
    // The editor is placed here directly, so the press takes effect without relying on a render
    // from changed().
    renderCards();
}

void CatalogImportView::openLine(int row) {
    CatalogImportDraft* d = c_->editableDraft();
    const int i = model_->lineAt(row);
    if (!d || i < 0 || i >= d->lines.size()) return;
    if (!d->lines[i].expanded) {
        toggleLine(row);
        return;
    }
    openLine_ = i;
    renderCards();
}

// The message is taken by value because the coroutine is suspended while the dialog is open, and a
// reference could outlive the caller's text.
QCoro::Task<bool> CatalogImportView::ask(QString message) {
    co_return co_await confirm(this, catalogImportTitle(), message, l10n::tr(u"Подтвердить", u"Tasdiqlash"));
}

QCoro::Task<> CatalogImportView::reloadServerVersion() {
    QPointer<CatalogImportView> self(this);
    const bool yes = co_await ask(catalog_import::errorText(CatalogImportErrorKind::conflict));
    // The view may be gone or the draft closed by the time the dialog is answered, so both are
    // checked before anything is read from c_.
    if (!self || !yes || !c_->draft()) co_return;
    // The local copy keeps the controller alive through the load even if the view is deleted
    // meanwhile. The true passed below discards the local edits, which is what the owner has just
    // agreed to.
    auto c = c_;
    co_await c->openDraft(c->draft()->id, true);
}

QCoro::Task<> CatalogImportView::pickPhoto() {
    QPointer<CatalogImportView> self(this);
    const QStringList picked = co_await uploads::pickImages(this);
    if (!self || picked.isEmpty()) co_return;
    // Only the first file is used when several are picked.
    takePhoto(picked.front());
}

// Works on a copy in the app's own folder, so a scan repeated after a restart still finds its
// photo even if the picked file was moved or deleted.
void CatalogImportView::takePhoto(const QString& picked) {
    const QString folder = photoFolder();
    const QString copy = QDir(folder).filePath(c_->photoCopyName(copyExtension(picked)));
    const bool copied = QDir().mkpath(folder) && QFile::copy(picked, copy);
    // If the folder cannot be made or the copy fails, as it does when the target already exists,
    // the picked file itself is used and the scan can still go ahead.
    c_->chooseImage(copied ? copy : picked);
}

QCoro::Task<> CatalogImportView::scanPhoto() {
    QPointer<CatalogImportView> self(this);
    auto c = c_;
    // The price is loaded anew before it is shown, so the owner agrees to the current one. A
    // failed load stops here, and the scan is not sent.
    const bool fresh = co_await c->refreshOptions();
    if (!self || !fresh) co_return;
    const std::optional<double> charge = c->scanCharge();
    if (!charge) co_return;
    // A free scan starts without a question. At 500 the owner is asked first, and the same 500
    // goes to scan, so the agreed price is the most that can be charged.
    if (*charge > 0) {
        const bool yes = co_await ask(l10n::tr(u"Стоимость следующего скана", u"Keyingi skan narxi") + u": "_s +
                                      formatTradeMoney(*charge, c->currencyCode()) + u' ' + c->currencyCode());
        if (!self || !yes) co_return;
    }
    co_await c->scan(*charge);
}

QCoro::Task<> CatalogImportView::confirmDraft() {
    QPointer<CatalogImportView> self(this);
    auto c = c_;
    if (!c->draft()) co_return;
    // The dialog names the number of selected lines and adds the catalog note. The controller
    // saves the draft and confirms it only after a yes, and not if the view has gone in the
    // meantime.
    const bool yes = co_await ask(l10n::tr(u"Добавить выбранные", u"Tanlanganlarni qo‘shish") + u": "_s +
                                  QString::number(c->draft()->selectedCount()) + u"\n\n"_s + catalogOnlyNote());
    if (!self || !yes) co_return;
    co_await c->confirm();
}

// ---- Page ----

CatalogImportPage::CatalogImportPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout();
    head->setContentsMargins(16, 12, 16, 4);
    back_ = new QToolButton(this);
    back_->setText(u"←"_s);
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this, [this] { handleBackRequest(); });
    head->addWidget(back_);
    // The theme's page-title rule gives its size in pixels.
    title_ = plainLabel(u"pageTitle"_s, this);
    title_->setText(catalogImportTitle());
    head->addWidget(title_, 1);
    col->addLayout(head);
    body_ = new QStackedWidget(this);
    empty_ = new QWidget(body_);
    body_->addWidget(empty_);
    spinner_ = new Spinner(36, 4, {}, body_);
    body_->addWidget(spinner_);
    noAccess_ = new NoAccessView(body_);
    // uzRu takes the Uzbek text first and the Russian second, the reverse of tr.
    noAccess_->setTexts(
        l10n::uzRu(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q", u"У вас нет доступа к этому разделу"),
        l10n::uzRu(u"Ruxsatni do'kon egasi berishi mumkin.", u"Доступ может выдать владелец магазина."));
    body_->addWidget(noAccess_);
    col->addWidget(body_, 1);

    // Any of the four sources can change what may be shown, and refresh reads them all again
    // instead of using the value that changed. The subscriptions are members because the callback
    // holds a plain pointer to the page.
    const auto again = [this] { refresh(); };
    subs_ += container_.listen(capabilitiesProvider, again);
    subs_ += container_.listen(currentCapabilitiesProvider, again);
    subs_ += container_.listen(selectedShopProvider, again);
    subs_ += container_.listen(sessionProvider, again);
    refresh();
}

CatalogImportPage::~CatalogImportPage() = default;

void CatalogImportPage::refresh() {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    const qint64 userId = container_.read(sessionProvider).id;
    const AsyncValue<Capabilities> loading = container_.read(capabilitiesProvider);
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Capabilities of another shop count as still loading. After a switch from shop 3 to shop 8,
    // the ones for 3 may still be there, and judging by them could open or refuse the wrong shop.
    const bool capsLoading = !loading.hasValue() || loading.isLoading() || caps.shopId != shopId;
    // Deletion is deferred because refresh may have been set off from inside the view; clearing
    // the pointer at once lets a new view be made in the same call.
    const auto dropView = [this] {
        if (!view_) return;
        view_->hide();
        view_->deleteLater();
        view_ = nullptr;
    };
    // The order of these checks matters: without a shop nothing else applies, and ownership is
    // judged only once the capabilities for this shop are known.
    if (!shopId) {
        dropView();
        body_->setCurrentWidget(empty_);
        return;
    }
    if (capsLoading && !view_) {
        body_->setCurrentWidget(spinner_);
        return;
    }
    if (!capsLoading && !caps.isOwner) {
        dropView();
        body_->setCurrentWidget(noAccess_);
        return;
    }
    // Reached only when a view exists already: it stays as it is while the capabilities reload, so
    // a short reload does not throw away an open draft.
    if (capsLoading) return;
    // Must be built just as the view's constructor builds its key, or the view would be made anew
    // at each refresh. Shop 7 and user 42 give "catalog-7-42".
    const QString key = u"catalog-"_s + QString::number(*shopId) + u'-' + QString::number(userId);
    if (!view_ || view_->key() != key) {
        dropView();
        view_ = new CatalogImportView(container_, *shopId, userId, body_);
        body_->addWidget(view_);
    }
    body_->setCurrentWidget(view_);
}

void CatalogImportPage::goBack() { container_.read(navigatorProvider).backOrReplace(SkladRoutes::page.toString()); }

// A press while the controller is busy is ignored, not remembered. With no view, as on the spinner
// or the no-access page, going back works at once.
void CatalogImportPage::handleBackRequest() {
    // A step on its way to the service is never left behind half done.
    if (view_ && view_->controller().busy()) return;
    goBack();
}

}  // namespace catalog_import
