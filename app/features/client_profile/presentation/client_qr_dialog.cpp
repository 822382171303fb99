/*
 * Shows a share link as a QR image in an overlay dialog, from which the link can be copied or
 * printed as a PDF in one of two formats. The constructor builds the widgets and leaves the
 * translated wording to retranslate(), which it calls last. A print menu entry goes through
 * print(), which reads the printer function from the container, so the dialog itself knows nothing
 * about building or printing a PDF. openClientQrDialog() puts the dialog into the overlay host and
 * returns at once, while showClientQrDialog() also waits for the overlay's result.
 */
#include "features/client_profile/presentation/client_qr_dialog.h"

#include "core/printer/printer_service.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/qr_image.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The provider's value is itself a function. The inner lambda captures nothing and takes its
// strings by value, so they live in the coroutine frame and stay valid while printing is awaited.
const Provider<ClientQrPrinter> clientQrPrinterProvider([](Ref) {
    return ClientQrPrinter([](ClientQrPrintFormat format, QString title, std::optional<QString> caption,
                              QString shareUrl) -> QCoro::Task<bool> {
        std::optional<PdfDocument> document = ClientQrPdfBuilder::build(format, title, caption, shareUrl);
        if (!document) co_return false;
        // What the user does in the print dialog is not looked at.
        co_await PrinterService::printPdf(std::move(*document), u"client_qr"_s);
        co_return true;
    });
});

// The container is kept by reference and read again on each print, so it must outlive the dialog.
ClientQrDialog::ClientQrDialog(ProviderContainer& container, std::optional<QString> name, QString shareUrl,
                               QWidget* parent)
    : DialogContent(parent), container_(container), clientName_(std::move(name)), shareUrl_(std::move(shareUrl)) {
    setObjectName(u"clientQrDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    title_ = plainLabel(u"dialogTitle"_s, this);
    name_ = plainLabel(u"caption"_s, this);
    name_->setObjectName(u"qrClientName"_s);
    // A missing name, an empty one and one made of spaces all end as an empty string here, which
    // hides the line. Only the label is trimmed: print() passes clientName_ on as it was given.
    const QString shownName = clientName_.value_or(QString()).trimmed();
    name_->setText(shownName);
    name_->setVisible(!shownName.isEmpty());
    column->addWidget(title_);
    column->addWidget(name_);
    image_ = new QrImage(shareUrl_, 220, this);
    column->addWidget(image_, 0, Qt::AlignHCenter);
    hint_ = plainLabel(u"secondary"_s, this, true);
    hint_->setAlignment(Qt::AlignCenter);
    column->addWidget(hint_);
    url_ = plainLabel(u"caption"_s, this, true);
    url_->setObjectName(u"qrShareUrl"_s);
    url_->setAlignment(Qt::AlignCenter);
    url_->setText(shareUrl_);
    url_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(url_);

    auto* foot = new QHBoxLayout;
    print_ = new AppButton(AppButton::Variant::Outlined, this);
    print_->setObjectName(u"qrPrint"_s);
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(print_);
    // Both actions start with an empty text and are kept as members so that retranslate() can name
    // them.
    card_ = menu->addAction(QString(), this, [this] { print(ClientQrPrintFormat::card); });
    keychain_ = menu->addAction(QString(), this, [this] { print(ClientQrPrintFormat::keychain); });
    print_->setMenu(menu);
    // The menu's arrow would eat into the label.
    print_->setProperty("menuIndicator", false);
    foot->addWidget(print_);
    foot->addStretch(1);
    share_ = new AppButton(AppButton::Variant::Text, this);
    share_->setObjectName(u"qrShare"_s);
    connect(share_, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(shareUrl_);
        showSuccess(this, l10n::tr(u"Ссылка скопирована", u"Havola nusxalandi"));
    });
    close_ = new AppButton(AppButton::Variant::Filled, this);
    close_->setObjectName(u"qrClose"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    foot->addWidget(share_);
    foot->addWidget(close_);
    column->addLayout(foot);
    // Must stay last, since retranslate() dereferences the labels, buttons and menu actions
    // created above.
    retranslate();
}

void ClientQrDialog::retranslate() {
    title_->setText(l10n::tr(u"QR-код", u"QR-kod"));
    hint_->setText(l10n::tr(u"Отсканируйте, чтобы посмотреть историю расчётов клиента",
                            u"Mijoz hisob-kitob tarixini ko'rish uchun skanerlasin"));
    const QString download = l10n::tr(u"Скачать PDF", u"PDF yuklab olish");
    print_->setIcon(glyphIcon(icons::print, palette().color(QPalette::ButtonText), 18));
    print_->setText(download);
    print_->setToolTip(download);
    card_->setText(l10n::tr(u"Карточка клиента", u"Mijoz kartochkasi"));
    keychain_->setText(l10n::tr(u"Брелок", u"Brelok"));
    share_->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
    share_->setText(l10n::tr(u"Поделиться", u"Ulashish"));
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
}

// The title handed to the printer is the cutting and handling instruction, in the language active
// at the moment of the click.
void ClientQrDialog::print(ClientQrPrintFormat format) {
    const QString title = l10n::tr(
        u"Печатайте в масштабе 100% и вырежьте по контуру. QR открывает личную историю расчётов. Передайте только "
        u"этому клиенту.",
        u"100% o‘lchamda chop eting va cheti bo‘ylab kesing. Bu QR-kod shaxsiy hisob-kitob tarixini ochadi. Faqat "
        u"shu mijozga bering.");
    const ClientQrPrinter printer = container_.read(clientQrPrinterProvider);
    spawn(printer(format, title, clientName_, shareUrl_), this, [this](bool ok) {
        if (!ok) showError(this, l10n::tr(u"Не удалось подготовить PDF", u"PDF tayyorlab bo‘lmadi"));
    });
}

// Returns null and creates nothing when the context has no overlay host. The dialog is created
// without a parent and then handed to the host.
ClientQrDialog* openClientQrDialog(QWidget* context, ProviderContainer& container, std::optional<QString> name,
                                   QString shareUrl) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new ClientQrDialog(container, std::move(name), std::move(shareUrl));
    host->open(dialog, {.width = 500, .maxWidth = 520});
    return dialog;
}

QCoro::Task<void> showClientQrDialog(QWidget* context, ProviderContainer& container, std::optional<QString> name,
                                     QString shareUrl) {
    ClientQrDialog* dialog = openClientQrDialog(context, container, std::move(name), std::move(shareUrl));
    if (!dialog) co_return;
    // Guarded, since the frame may be absent; the coroutine then finishes without waiting, just as
    // it does when there was no host.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
