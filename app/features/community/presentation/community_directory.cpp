/*
 * Builds the business directory widget and keeps its filters, result grid and status widgets in
 * step with data fetched by coroutine. A filter change calls load(), which gives the request a new
 * number and starts run(). That coroutine reads the shop's context and rights, then the
 * categories, then one page of search results, and skips the first two once they have succeeded.
 * The loading, failure and paging flags and the model's row count are shared state, which
 * showState() turns into widget visibility. After a suspension, a coroutine must check that the
 * widget still exists before it touches a member.
 */
#include "features/community/presentation/community_directory.h"

#include "core/desktop/url_opener.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/community/community_routes.h"
#include "features/community/data/community_repository.h"
#include "features/community/presentation/community_directory_card_delegate.h"
#include "features/community/presentation/community_directory_model.h"
#include "features/community/presentation/community_page_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>

#include <cmath>

using namespace Qt::StringLiterals;

namespace community {

// The whole widget tree and the model must exist before retranslate() and load() run at the end.
// Both reach showState(), which uses model_ and the widgets without null checks.
CommunityDirectory::CommunityDirectory(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), repository_(container.read(communityRepositoryProvider)) {
    setObjectName(u"communityDirectory"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The filters scroll on their own.
    auto* filtersScroll = new QScrollArea(this);
    filtersScroll->setFixedWidth(300);
    filtersScroll->setWidgetResizable(true);
    filtersScroll->setFrameShape(QFrame::NoFrame);
    filtersScroll->setProperty("role", u"clearScroll"_s);
    filtersScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* filters = new QWidget;
    auto* column = new QVBoxLayout(filters);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    intro_ = wrappedTextLabel(u"secondary"_s, filters);
    column->addWidget(intro_);
    profile_ = new AppButton(QString(), AppButton::Variant::Outlined, filters);
    profile_->setObjectName(u"communityProfileButton"_s);
    profile_->setIcon(glyphIcon(icons::storefront, AppColors::primaryColor(), 18));
    connect(profile_, &QAbstractButton::clicked, this, [this] { editProfile(); });
    column->addWidget(profile_);
    activityLabel_ = plainLabel(u"inputLabel"_s, filters);
    column->addWidget(activityLabel_);
    activity_ = new QComboBox(filters);
    activity_->setObjectName(u"communityActivity"_s);
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so refilling
    // the box does not start another load.
    connect(activity_, &QComboBox::activated, this, [this](int index) { chooseCategory(index); });
    column->addWidget(activity_);
    sort_ = new QComboBox(filters);
    sort_->setObjectName(u"communitySort"_s);
    connect(sort_, &QComboBox::activated, this, [this](int index) { chooseSort(index); });
    column->addWidget(sort_);
    note_ = wrappedTextLabel(u"secondary"_s, filters);
    note_->setObjectName(u"communityLocationNote"_s);
    column->addWidget(note_);
    shops_ = new AppButton(QString(), AppButton::Variant::Text, filters);
    shops_->setObjectName(u"communityShopButton"_s);
    connect(shops_, &QAbstractButton::clicked, this, [this] { container_.read(navigatorProvider).go(u"/shop"_s); });
    column->addWidget(shops_, 0, Qt::AlignLeft);
    // radiusOn_ is set before load() because run() reads it when it builds the search. The lambda
    // can use radiusSwitch_ because it runs only after the assignment.
    radiusSwitch_ = new SwitchRow(QString(), QString(), false, [this](bool on) {
        radiusOn_ = on;
        radiusSwitch_->setValue(on);
        load();
    });
    radiusSwitch_->setObjectName(u"communityRadiusSwitch"_s);
    column->addWidget(radiusSwitch_);
    radiusLine_ = plainLabel(u"body"_s, filters);
    radiusLine_->setObjectName(u"communityRadiusLine"_s);
    column->addWidget(radiusLine_);
    slider_ = new QSlider(Qt::Horizontal, filters);
    slider_->setObjectName(u"communityRadiusSlider"_s);
    // One slider step is 2 km, so the range is 0 to 700 steps for 0 to 1400 km. A page step of 5
    // moves by 10 km.
    slider_->setRange(0, maxRadiusKm / 2);
    slider_->setSingleStep(1);
    slider_->setPageStep(5);
    // 25 / 2 is 12.5, cut to step 12. This must come before the connect below: the handler would
    // otherwise overwrite radiusKm_ with 24 and call showState() while model_ is still null.
    slider_->setValue(int(startRadiusKm / 2));
    connect(slider_, &QSlider::valueChanged, this, [this](int steps) {
        radiusKm_ = steps * 2.0;
        showState();
        // A drag loads only when the slider is let go; the keyboard has no release.
        if (!slider_->isSliderDown()) load();
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] { load(); });
    column->addWidget(slider_);
    column->addStretch(1);
    filtersScroll->setWidget(filters);
    row->addWidget(filtersScroll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setProperty("role", u"divider"_s);
    row->addWidget(divider);

    auto* results = new QWidget(this);
    auto* resultColumn = new QVBoxLayout(results);
    resultColumn->setContentsMargins(16, 16, 4, 12);
    resultColumn->setSpacing(8);
    bigSpinner_ = new Spinner(36, 4, {}, results);
    resultColumn->addWidget(bigSpinner_, 0, Qt::AlignHCenter);
    failure_ = new QWidget(results);
    failure_->setObjectName(u"communityDirectoryFailure"_s);
    auto* failureColumn = new QVBoxLayout(failure_);
    failureText_ = wrappedTextLabel(u"body"_s, failure_);
    failureText_->setAlignment(Qt::AlignCenter);
    failureColumn->addWidget(failureText_);
    retry_ = new AppButton(QString(), AppButton::Variant::Text, failure_);
    retry_->setObjectName(u"communityDirectoryRetry"_s);
    // With rows on screen the failed request was for a further page, so that page is asked for
    // again. With none, the list starts over. page_ moves only on success: if page 3 failed, it is
    // still 2 and the retry asks for 3.
    connect(retry_, &QAbstractButton::clicked, this, [this] { load(model_->rowCount() > 0); });
    failureColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    resultColumn->addWidget(failure_);
    empty_ = wrappedTextLabel(u"secondary"_s, results);
    empty_->setAlignment(Qt::AlignCenter);
    resultColumn->addWidget(empty_);

    model_ = new CommunityDirectoryModel(this);
    delegate_ = new CommunityDirectoryCardDelegate(this);
    grid_ = new QListView(results);
    grid_->setObjectName(u"communityDirectoryGrid"_s);
    setUpCommunityDirectoryGrid(grid_);
    grid_->setModel(model_);
    grid_->setItemDelegate(delegate_);
    addPaintedActionKeys(grid_, delegate_);
    connect(delegate_, &CommunityDirectoryCardDelegate::callPressed, this, [this](const QString& p) { call(p); });
    resultColumn->addWidget(grid_, 1);
    smallSpinner_ = new Spinner(20, 2.5, {}, results);
    resultColumn->addWidget(smallSpinner_, 0, Qt::AlignHCenter);
    more_ = new AppButton(QString(), AppButton::Variant::Text, results);
    more_->setObjectName(u"communityShowMore"_s);
    connect(more_, &QAbstractButton::clicked, this, [this] { load(true); });
    resultColumn->addWidget(more_, 0, Qt::AlignHCenter);
    resultColumn->addStretch(0);
    row->addWidget(results, 1);

    // Gives the widgets their texts and the activity box its first entry. loading_ is already true
    // here, so the empty grid shows as loading and not as having no businesses.
    retranslate();
    load();
}

// Settles the shop id on the first call and keeps it in shop_ for the widget's life, so a later
// change of the selected shop is not picked up here. The stored id serves when no shop is
// selected. Zero or less counts as no shop in run() and showState().
qint64 CommunityDirectory::shopId() {
    if (!shop_) {
        const std::optional<UserShop> shop = container_.read(selectedShopProvider);
        shop_ = shop ? shop->id : container_.read(localStorageProvider).getSelectedShopId();
    }
    return *shop_;
}

// Raising counter_ makes any run still waiting out of date. With more set, the rows stay and the
// next page is appended; otherwise the list is emptied and paging restarts at 1.
void CommunityDirectory::load(bool more) {
    const int number = ++counter_;
    loading_ = true;
    failed_ = false;
    if (!more) {
        model_->setBusinesses({});
        page_ = 1;
    }
    // Shown before run() starts, because a QCoro task begins at once and its own showState() must
    // come last.
    showState();
    spawn(run(more, number), this);
}

// Both arguments are taken by value, so they live in the coroutine frame after load() has
// returned. A failed step clears ok instead of returning, so that the shared ending still resets
// loading_ and shows the failure.
QCoro::Task<void> CommunityDirectory::run(bool more, int number) {
    QPointer<CommunityDirectory> self(this);
    CommunityRepository& repository = repository_;
    // The pointer is tested first, since counter_ cannot be read once the widget is gone. An
    // outdated run leaves without touching the flags, which by then belong to the newer one.
    auto current = [&] { return self && self->counter_ == number; };
    bool ok = true;
    const qint64 shop = shopId();
    // Without a shop there is no context to read: the search still runs, with no coordinates, and
    // contextRead_ stays false.
    if (!contextRead_ && shop > 0) {
        QCoro::Task<ApiResult<CommunityShopContext>> contextTask = repository.shopContext(shop);
        ApiResult<CommunityShopContext> context = co_await std::move(contextTask);
        if (!current()) co_return;
        if (context.isFailure()) ok = false;
        if (ok) {
            QCoro::Task<ApiResult<bool>> manageTask = repository.canManage(shop);
            const ApiResult<bool> manage = co_await std::move(manageTask);
            if (!current()) co_return;
            if (manage.isFailure()) {
                ok = false;
            } else {
                canManage_ = manage.data();
                const auto& location = context.data().location;
                latitude_ = location ? std::optional(location->first) : std::nullopt;
                longitude_ = location ? std::optional(location->second) : std::nullopt;
                // Set only after both requests have succeeded. If the rights request fails, the
                // context just read is dropped and the next load asks for both again.
                contextRead_ = true;
                // The location is known only now, so the sort box is filled again to offer sorting
                // by distance where there is one.
                fillSorts();
            }
        }
    }
    if (ok && !categoriesLoaded_) {
        QCoro::Task<ApiResult<QList<CommunityMap>>> categoriesTask = repository.categories();
        ApiResult<QList<CommunityMap>> categories = co_await std::move(categoriesTask);
        if (!current()) co_return;
        if (categories.isFailure()) {
            ok = false;
        } else {
            categories_ = categories.takeData();
            categoriesLoaded_ = true;
            fillActivities();
        }
    }
    if (ok) {
        // Taken from the members after the waits above, so it uses the location just read. An
        // unset category or a switched-off radius goes in as an empty optional. With page_ at 2,
        // showing more asks for page 3.
        CommunitySearch search{.categoryId = categoryId_,
                               .latitude = latitude_,
                               .longitude = longitude_,
                               .page = more ? page_ + 1 : 1,
                               .radiusKm = radiusOn_ ? std::optional(radiusKm_) : std::nullopt,
                               .sort = sortKey_};
        QCoro::Task<ApiResult<CommunityPageData>> searchTask = repository.search(search);
        ApiResult<CommunityPageData> found = co_await std::move(searchTask);
        if (!current()) co_return;
        if (found.isFailure()) {
            ok = false;
        } else {
            CommunityPageData page = found.takeData();
            if (more)
                model_->append(std::move(page.data));
            else
                model_->setBusinesses(std::move(page.data));
            // The page number comes from the reply, not from the request. Page 2 of 3 leaves
            // morePages_ true and page 3 of 3 makes it false.
            page_ = int(page.currentPage);
            morePages_ = page.currentPage < page.lastPage;
        }
    }
    if (!ok) failed_ = true;
    loading_ = false;
    showState();
}

// Rebuilds the box and selects the entry that matches categoryId_. The first entry carries no
// data, which chooseCategory() reads as no filter.
void CommunityDirectory::fillActivities() {
    const QSignalBlocker quiet(activity_);
    activity_->clear();
    activity_->addItem(pageL().allActivities());
    int shown = 0;
    for (const CommunityMap& c : categories_) {
        const std::optional<qint64> id = communityMapId(c);
        if (!id) continue;
        activity_->addItem(communityField(c, "name").value_or(QString()), *id);
        // Taken from the box's own count because entries without an id are skipped. If the second
        // of three categories has no id, the third sits at index 2, after the entry for all.
        if (categoryId_ == id) shown = activity_->count() - 1;
    }
    activity_->setCurrentIndex(shown);
}

// Called again on a language change, so the selection is found by its key and not by its text. An
// unknown key shows the first entry but leaves sortKey_ as it was.
void CommunityDirectory::fillSorts() {
    const QSignalBlocker quiet(sort_);
    sort_->clear();
    sort_->addItem(pageL().newest(), u"newest"_s);
    if (hasLocation()) sort_->addItem(pageL().nearest(), u"distance"_s);
    const int at = sort_->findData(sortKey_);
    sort_->setCurrentIndex(at < 0 ? 0 : at);
}

void CommunityDirectory::chooseCategory(int index) {
    const QVariant value = activity_->itemData(index);
    categoryId_ = value.isValid() ? std::optional(value.toLongLong()) : std::nullopt;
    load();
}

void CommunityDirectory::chooseSort(int index) {
    sortKey_ = sort_->itemData(index).toString();
    load();
}

// Derives visibility from the flags, so it must be called after any change to them. An empty grid
// that is loading shows the big spinner; a filled one keeps its rows and shows the small one
// below.
void CommunityDirectory::showState() {
    const bool shown = model_->rowCount() > 0;
    const bool manageable = canManage_ && shop_.value_or(0) > 0;
    profile_->setVisible(manageable);
    // runEdit() passes categories_ to the profile route, so the button waits until they have
    // arrived.
    profile_->setEnabled(categoriesLoaded_);
    // Tied to contextRead_ so that the note does not appear while the location is still unknown,
    // or when there is no shop.
    note_->setVisible(!hasLocation() && contextRead_);
    shops_->setVisible(!hasLocation() && manageable);
    radiusSwitch_->setVisible(hasLocation());
    radiusLine_->setVisible(hasLocation() && radiusOn_);
    slider_->setVisible(hasLocation() && radiusOn_);
    radiusLine_->setText(pageL().distance() + u": "_s + QString::number(std::lround(radiusKm_)) + u" km"_s);
    slider_->setToolTip(QString::number(slider_->value() * 2) + u" km"_s);

    bigSpinner_->setVisible(loading_ && !shown);
    failure_->setVisible(failed_);
    empty_->setVisible(!loading_ && !failed_ && !shown);
    grid_->setVisible(shown);
    smallSpinner_->setVisible(loading_ && shown);
    more_->setVisible(!loading_ && !failed_ && morePages_);
}

// Tries to hand the number to the system as a tel URL, so "123" becomes tel:123. An invalid URL,
// an empty opener, a false result or an exception all end in copying the number to the clipboard.
void CommunityDirectory::call(const QString& phone) {
    QUrl url;
    url.setScheme(u"tel"_s);
    url.setPath(phone);
    bool opened = false;
    if (url.isValid()) {
        try {
            const UrlOpener& opener = container_.read(urlOpenerProvider);
            opened = opener && opener(url);
        } catch (...) {
            opened = false;
        }
    }
    if (opened) return;
    QGuiApplication::clipboard()->setText(phone);
    showSuccess(this, l10n::tr(u"Номер скопирован: ", u"Telefon raqam nusxalandi: ") + phone);
}

void CommunityDirectory::editProfile() { spawn(runEdit(), this); }

// Opens the profile route and waits for its result. Only a bool of true counts as saved; any other
// result leaves the list alone. A saved profile reloads from the first page, since the change may
// alter what the search finds.
QCoro::Task<void> CommunityDirectory::runEdit() {
    QPointer<CommunityDirectory> self(this);
    QVariantList extra;
    for (const CommunityMap& c : categories_) extra << QVariant::fromValue(c);
    const ResultPromise popped =
        container_.read(navigatorProvider).pushForResult(QStringView(CommunityRoutes::profile).toString(), extra);
    const QVariant result = co_await popped;
    if (!self || result.typeId() != QMetaType::Bool || !result.toBool()) co_return;
    showSuccess(this, pageL().saved());
    load();
}

void CommunityDirectory::retranslate() {
    const CommunityPageStrings s = pageL();
    intro_->setText(s.intro());
    profile_->setText(s.myProfile());
    activityLabel_->setText(s.activity());
    note_->setText(s.locationNote());
    shops_->setText(s.myBusinesses());
    radiusSwitch_->setTitle(s.distance());
    failureText_->setText(s.loadFailed());
    retry_->setText(s.retryShort());
    empty_->setText(s.noBusinesses());
    more_->setText(s.showMore());
    // The box is empty only on the first call, from the constructor. Later only entry 0 is
    // renamed, as the other names come from the loaded categories.
    if (activity_->count() > 0)
        activity_->setItemText(0, s.allActivities());
    else
        activity_->addItem(s.allActivities());
    fillSorts();
    showState();
}

void CommunityDirectory::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace community
