/*
 * Shows the two legal documents and collects consent to them. A checkbox line carries a link that
 * opens a dialog with a viewer; the viewer first loads a PDF made by the program and replaces it
 * with the service's file if that arrives in time and can be loaded. The consent dialog puts two
 * such lines above a save button and stores the acceptance through the auth controller. Both
 * dialog functions are coroutines that find the overlay host from a widget, open their content and
 * wait for the dialog's result. The content closes itself by looking up its dialog among its
 * parents.
 */
#include "features/auth/presentation/legal_docs.h"

#include "core/network/request_client.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/presentation/auth_form.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/pdf_pane.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The names are in lower case because they are set in the middle of the consent sentence; the
// viewer capitalises them for its title.
QString legalDocTitle(LegalDocType type) {
    return type == LegalDocType::policy ? l10n::tr(u"политики конфиденциальности", u"maxfiylik siyosati")
                                        : l10n::tr(u"публичной оферты", u"ommaviy oferta");
}

namespace {

QString capitalised(QString s) {
    // The guard matters because an empty string has no first character to index.
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

// The program's copies are written once per run and kept.
QByteArray writeBundled(LegalDocType type) {
    // The PDF is written to memory: the painter draws a text document on the writer, and the
    // writer puts its bytes into this buffer.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Page size and resolution have to be set before writer.width() is read below, because that
    // width is counted in dots at this resolution and becomes the wrapping width of the text.
    writer.setResolution(96);
    writer.setTitle(type == LegalDocType::policy ? u"Maxfiylik siyosati"_s : u"Ommaviy oferta"_s);
    QPainter p(&writer);
    QTextDocument doc;
    doc.setDefaultFont(theme::uiFont(13));
    doc.setTextWidth(writer.width());
    const QString heading = type == LegalDocType::policy ? u"Maxfiylik siyosati / Политика конфиденциальности"_s
                                                         : u"Ommaviy oferta / Публичная оферта"_s;
    const QString body =
        type == LegalDocType::policy
            ? u"Bexlora foydalanuvchi ma'lumotlarini faqat xizmat ko'rsatish uchun ishlatadi va uchinchi "
              u"shaxslarga bermaydi.\n\nBexlora использует данные пользователя только для оказания услуг и не "
              u"передаёт их третьим лицам.\n\nTo'liq matn xizmat saytida e'lon qilingan. / Полный текст "
              u"опубликован на сайте сервиса."_s
            : u"Ushbu oferta Bexlora xizmatidan foydalanish shartlarini belgilaydi. Ro'yxatdan o'tish orqali "
              u"foydalanuvchi shartlarni qabul qiladi.\n\nНастоящая оферта определяет условия использования "
              u"сервиса Bexlora. Регистрируясь, пользователь принимает условия.\n\nTo'liq matn xizmat saytida "
              u"e'lon qilingan. / Полный текст опубликован на сайте сервиса."_s;
    // Escaping comes before the line breaks are turned into tags; the other way round, the tags
    // would be escaped too and show as text.
    doc.setHtml(
        u"<h2>%1</h2><p>%2</p>"_s.arg(heading.toHtmlEscaped(), body.toHtmlEscaped().replace(u"\n"_s, u"<br>"_s)));
    // Draws the whole document on the current page without page breaks, so the text has to stay
    // short enough for one page.
    doc.drawContents(&p);
    // Ending the painter finishes the PDF, so the buffer must not be read before this.
    p.end();
    return out.data();
}

// Matches http and https in any letter case. It only tells an address from other kinds of path;
// safeToFetch() decides whether the address may be loaded.
bool isWebAddress(const QString& path) { return path.startsWith(u"http", Qt::CaseInsensitive); }

// Plain http only to this machine (the local fake service); anything else must be https.
bool safeToFetch(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    if (scheme != u"http") return false;
    const QString host = url.host().toLower();
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

// Starts at the widget itself and climbs through its parents. Returns null when the widget is not
// inside an overlay dialog, so callers test the result before closing.
OverlayDialog* dialogOf(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* d = qobject_cast<OverlayDialog*>(w)) return d;
    return nullptr;
}

}  // namespace

QByteArray bundledLegalDoc(LegalDocType type) {
    static QByteArray policy;
    static QByteArray offer;
    // The reference picks the static array to fill, and an empty one means not written yet.
    // Filling takes no lock, so calls belong on one thread.
    QByteArray& slot = type == LegalDocType::policy ? policy : offer;
    if (slot.isEmpty()) slot = writeBundled(type);
    return slot;
}

// ---- LegalDocCheckbox --------------------------------------------------------------------

LegalDocCheckbox::LegalDocCheckbox(ProviderContainer& container, LegalDocType type, bool value,
                                   std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), container_(container), type_(type), onChanged_(std::move(onChanged)) {
    setObjectName(type == LegalDocType::policy ? u"policyLine"_s : u"offerLine"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    box_ = new QCheckBox(this);
    // Set before the signal is connected, so the initial value does not call onChanged_.
    box_->setChecked(value);
    row->addWidget(box_, 0, Qt::AlignTop);
    sentence_ = new QLabel(this);
    sentence_->setWordWrap(true);
    sentence_->setTextFormat(Qt::RichText);
    // Makes the link clickable, while the next setting keeps Qt from opening it in a browser; the
    // click arrives as linkActivated instead.
    sentence_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    sentence_->setOpenExternalLinks(false);
    sentence_->installEventFilter(this);
    row->addWidget(sentence_, 1);

    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        // The callback is copied before the call, so it stays alive even if running it destroys
        // this widget. An empty callback is skipped.
        if (auto fn = onChanged_) fn(on);
    });
    connect(sentence_, &QLabel::linkActivated, this, [this] {
        // The queued check in eventFilter() reads this flag to know that the release belonged to
        // the link.
        linkActivated_ = true;
        openDocument();
    });
    retranslate();

    // Loads the address in the background while the line is shown.
    const auto& provider = type == LegalDocType::policy ? privacyPolicyProvider : publicOfferProvider;
    subs_ += container_.listen(provider, [] {});
}

bool LegalDocCheckbox::value() const { return box_->isChecked(); }
// A call that changes the value emits toggled, so onChanged_ runs for changes made by code as well
// as by the user.
void LegalDocCheckbox::setValue(bool value) { box_->setChecked(value); }

void LegalDocCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    // A release on the sentence is handled by the filter, which knows about the link.
    const QPoint at = event->position().toPoint();
    // A release outside the line does nothing, so a press can be cancelled by dragging away. The
    // sentence is excluded because the filter already toggles for it, and two toggles would cancel
    // out.
    if (event->button() == Qt::LeftButton && rect().contains(at) && childAt(at) != sentence_)
        box_->setChecked(!box_->isChecked());
    QWidget::mouseReleaseEvent(event);
}

bool LegalDocCheckbox::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the label handles the release, so the decision is queued. It clears
    // the flag, then the label gets the event and sets the flag if the link was hit, and then the
    // queued call runs. On plain text the flag is still false and the box toggles; on the link the
    // box keeps its value.
    if (watched == sentence_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The label tells only afterwards whether the release hit the link.
            linkActivated_ = false;
            QPointer<LegalDocCheckbox> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self && !self->linkActivated_) self->box_->setChecked(!self->box_->isChecked());
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LegalDocCheckbox::openDocument() {
    const auto& provider = type_ == LegalDocType::policy ? privacyPolicyProvider : publicOfferProvider;
    const auto current = container_.read(provider);
    std::optional<QString> path;
    // The first test asks whether the provider has a value yet, the second whether that value
    // holds a document. If either fails the path stays empty, and the viewer keeps to the
    // program's copy.
    if (const auto* doc = current.valueIf(); doc && *doc) path = (*doc)->filePath;
    spawn(showLegalDocDialog(this, container_, type_, path), this);
}

void LegalDocCheckbox::changeEvent(QEvent* event) {
    // The sentence carries the theme's colours in its markup.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
    QWidget::changeEvent(event);
}

void LegalDocCheckbox::retranslate() {
    const QString sentence =
        l10n::tr(u"Регистрируясь в мобильном приложении, вы соглашаетесь с условиями $doc",
                 u"Mobil ilovada ro'yxatdan o'tish orqali siz $doc shartlariga rozilik bildirasiz");
    // The marker stands at a different place in each language, so the sentence is cut around it;
    // the 4 below is the length of "$doc". Each translation must contain the marker.
    const qsizetype at = sentence.indexOf(u"$doc");
    const QString before = sentence.left(at);
    const QString after = sentence.mid(at + 4);
    const QString colour = AppColors::primaryColor().name();
    // The href is just a marker, since the handler of linkActivated ignores its value. The title
    // is escaped here because the finished link goes into the sentence as markup, while the text
    // around it is escaped separately.
    const QString link = u"<a href=\"doc\" style=\"color: %1; text-decoration: underline;\">%2</a>"_s.arg(
        colour, legalDocTitle(type_).toHtmlEscaped());
    sentence_->setText(u"<span style=\"font-size: 13px; color: %1;\">%2%3%4</span>"_s.arg(
        AppTheme::colors().onSurface.name(), before.toHtmlEscaped(), link, after.toHtmlEscaped()));
}

// ---- LegalDocViewer ----------------------------------------------------------------------

LegalDocViewer::LegalDocViewer(ProviderContainer& container, LegalDocType type, std::optional<QString> filePath,
                               Clock& clock, QWidget* parent)
    : QWidget(parent), type_(type) {
    setObjectName(u"legalDocViewer"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    auto* title = plainLabel(u"dialogTitle"_s, this);
    title->setText(capitalised(legalDocTitle(type)));
    header->addWidget(title, 1);
    close_ = new AppButton(AppButton::Variant::Text, this);
    close_->setObjectName(u"closeButton"_s);
    close_->setFont(theme::iconFont(20));
    close_->setText(QString(QChar(icons::close)));
    close_->setFixedSize(36, 36);
    close_->setProperty("role", u"roundSmall"_s);
    close_->setToolTip(l10n::tr(u"Закрыть", u"Yopish"));
    connect(close_, &QPushButton::clicked, this, [this] {
        // Outside an overlay dialog there is nothing to close, and the click has no effect.
        if (OverlayDialog* d = dialogOf(this)) d->done(true);
    });
    header->addWidget(close_);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setProperty("role", u"divider"_s);
    column->addWidget(divider);

    pane_ = newPdfPane(this);
    column->addWidget(pane_, 1);

    // The program's copy is loaded first, so there is something to read at once and the viewer
    // stays filled if the download is refused, fails or takes too long.
    showBundled();
    if (filePath && isWebAddress(*filePath)) fetch(container, *filePath, clock);
}

bool LegalDocViewer::isDocumentReady() const { return pane_->isReady(); }
int LegalDocViewer::pageCount() const { return pane_->pageCount(); }

// Stops a download that is still running when the dialog is closed.
LegalDocViewer::~LegalDocViewer() { fetching_.cancel(); }

void LegalDocViewer::showBundled() {
    pane_->load(bundledLegalDoc(type_));
    source_ = u"bundled"_s;
    // The first emission comes from the constructor, before a listener can have connected.
    emit sourceChanged(source_);
}

void LegalDocViewer::fetch(ProviderContainer& container, const QString& address, Clock& clock) {
    if (!safeToFetch(QUrl(address))) return;
    AuthController& auth = container.read(authControllerProvider);
    // A file that fails or does not come leaves the program's copy in place.
    spawn(auth.legalDocumentFile(address, fetching_), this, [this](ApiResult<QByteArray> r) {
        // The timer is stopped first, as the answer is here. A download cancelled by the timer is
        // one of the failures that end at the next line, with the program's copy still shown.
        giveUp_.cancel();
        if (r.isFailure()) return;
        // Bytes may arrive and still not load. The pane has then been given the bad data, so the
        // program's copy is loaded into it again.
        if (!pane_->load(r.takeData())) {
            showBundled();
            return;
        }
        source_ = u"remote"_s;
        emit sourceChanged(source_);
    });
    // The time limit works through the same cancel object that was given to the request.
    giveUp_ = clock.after(fetchTimeoutMs, this, [this] { fetching_.cancel(); });
}

QCoro::Task<void> showLegalDocDialog(QWidget* context, ProviderContainer& container, LegalDocType type,
                                     std::optional<QString> filePath) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    // The dialog takes eight tenths of the window's width, held between 420 and 900: a window of
    // 1000 gives 800, one of 1920 would give 1536 and is cut to 900, and one of 400 is raised to
    // 420.
    QWidget* window = context->window();
    auto* viewer = new LegalDocViewer(container, type, std::move(filePath), host->clock());
    // The frame adds its padding and a 1-pixel border around the content.
    const int width = std::clamp(window->width() * 8 / 10, 420, 900);
    // Takes 85 percent of the window's height less 24 of padding and 1 of border at top and
    // bottom: a window 800 high gives 680 - 48 - 2 = 630. It does not go below 200.
    viewer->setFixedHeight(std::max(200, window->height() * 85 / 100 - 2 * 24 - 2));
    DialogOptions options;
    options.width = width;
    options.maxWidth = width;
    options.margin = 0;
    OverlayDialog* dialog = host->open(viewer, options);
    // Waits until the dialog closes; the result is dropped, since reading a document gives no
    // answer.
    co_await dialog->result();
}

// ---- Terms consent -----------------------------------------------------------------------

TermsConsentContent::TermsConsentContent(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"termsConsent"_s);
    // This width is repeated in showTermsConsentDialog(), which adds 24 of padding on each side;
    // change the two together.
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    // The lines are made before save_, which refresh() uses. That works because a line sets its
    // initial value before it connects the signal, so no callback runs during construction.
    policy_ = new LegalDocCheckbox(
        container, LegalDocType::policy, false, [this](bool) { refresh(); }, this);
    offer_ = new LegalDocCheckbox(
        container, LegalDocType::offer, false, [this](bool) { refresh(); }, this);
    column->addWidget(policy_);
    column->addWidget(offer_);
    column->addSpacing(8);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    save_ = new AppButton(AppButton::Variant::Filled, this);
    save_->setObjectName(u"saveButton"_s);
    save_->setMinimumWidth(140);
    connect(save_, &QPushButton::clicked, this, [this] {
        // The conditions are tested again at the click, and saving_ keeps a second request from
        // starting while one is running.
        if (!saving_ && policy_->value() && offer_->value()) spawn(save(), this);
    });
    actions->addWidget(save_);
    column->addLayout(actions);
    retranslate();
    refresh();
}

void TermsConsentContent::refresh() {
    save_->setBusy(saving_);
    // While saving, the enabled flag is left alone; the refresh() after the answer works it out
    // again from both boxes.
    if (!saving_) save_->setEnabled(policy_->value() && offer_->value());
}

QCoro::Task<void> TermsConsentContent::save() {
    QPointer<TermsConsentContent> self(this);
    saving_ = true;
    refresh();
    auto accepting = container_.read(authControllerProvider).acceptTerms();
    const AuthWriteOutcome<> result = co_await std::move(accepting);
    // The content may be destroyed during the await, so no member may be used before this check.
    if (!self) co_return;
    saving_ = false;
    refresh();
    if (!result.failure) {
        // The true passed here is what showTermsConsentDialog() returns to its caller as consent
        // given.
        if (OverlayDialog* d = dialogOf(this)) d->done(true);
    } else {
        // After a failure the dialog stays open with both boxes still ticked, so the button is
        // enabled again and the user can retry.
        showError(this, result.failure->message);
    }
}

void TermsConsentContent::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The two document lines are missing here because each one renews its own sentence in its own
// changeEvent().
void TermsConsentContent::retranslate() {
    title_->setText(l10n::tr(u"Согласие на использование", u"Foydalanishga rozilik"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
}

QCoro::Task<bool> showTermsConsentDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    // With no host the question cannot be asked, and that counts as no consent.
    if (!host) co_return false;
    auto* content = new TermsConsentContent(container);
    DialogOptions options;
    options.dismissible = false;
    options.width = 460 + 2 * 24;
    options.maxWidth = options.width;
    OverlayDialog* dialog = host->open(content, options);
    const QVariant result = co_await dialog->result();
    // Consent needs a valid result that converts to true; a dialog that ends without a result
    // gives false.
    co_return result.isValid() && result.toBool();
}
