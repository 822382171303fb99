#pragma once
// The controls the rental forms share: the image-and-PDF pair, the payment method segments, a
// day shown as a field that opens the picker, and what an amount field lets through.
//
//   auto* picker = new AttachmentPicker(image, file, pickImage, pickFile, removeImage, removeFile, this);
//   picker->setPaths(image_, file_);     // after every pick or removal: it keeps no state
#include "core/network/api_result.h"
#include "core/state/provider.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QToolButton;

// The file dialogs of the rental forms; a test puts its own in the container.
struct RentalFilePickers {
    std::function<QCoro::Task<QStringList>(QWidget*)> images;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QStringList extensions)> file;
};
extern const Provider<RentalFilePickers> rentalFilePickersProvider;

// One image: the first path the image dialog gives, none when it is cancelled.
QCoro::Task<std::optional<QString>> pickRentalImage(ProviderContainer& container, QWidget* context);
// One PDF, none when cancelled.
QCoro::Task<std::optional<QString>> pickRentalPdf(ProviderContainer& container, QWidget* context);

// What a refused change shows: the failure's message, or fallback when it has none of its own
// (empty, or only the REST client's stand-in for an answer without one).
QString rentalFailureText(const std::optional<ApiFailure>& failure, const QString& fallback);

// An attached image and PDF: an outlined add button for each while none is chosen, a chip with
// the file's name and a remove control once one is. Wraps onto a second line when narrow.
class AttachmentPicker : public QWidget {
public:
    using Action = std::function<void()>;

    AttachmentPicker(std::optional<QString> imagePath, std::optional<QString> filePath, Action pickImage,
                     Action pickFile, Action removeImage, Action removeFile, QWidget* parent = nullptr);
    ~AttachmentPicker() override;

    void setPaths(std::optional<QString> imagePath, std::optional<QString> filePath);
    void setEnabledActions(bool enabled);

    AppButton* addImageButton() const { return addImage_; }
    AppButton* addFileButton() const { return addFile_; }
    QWidget* imageChip() const { return imageChip_; }
    QWidget* fileChip() const { return fileChip_; }
    // The names as shown: cut with "…" beyond 220, the whole name in the tooltip.
    QLabel* imageName() const { return imageName_; }
    QLabel* fileName() const { return fileName_; }
    QToolButton* removeImageButton() const { return removeImage_; }
    QToolButton* removeFileButton() const { return removeFile_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::optional<QString> image_;
    std::optional<QString> file_;
    AppButton* addImage_ = nullptr;
    AppButton* addFile_ = nullptr;
    QWidget* imageChip_ = nullptr;
    QWidget* fileChip_ = nullptr;
    QLabel* imageName_ = nullptr;
    QLabel* fileName_ = nullptr;
    QToolButton* removeImage_ = nullptr;
    QToolButton* removeFile_ = nullptr;
};

// Cash, card or bank transfer as three segments, exactly one of them on. It shows the method it
// is given; choosing a segment hands its value to onChanged.
class PaymentMethodSelector : public QWidget {
public:
    using ChangeFn = std::function<void(const QString&)>;
    // "cash", "card", "bank_transfer", in the segments' order.
    static const QStringList methods;

    PaymentMethodSelector(QString method, ChangeFn onChanged, QWidget* parent = nullptr);
    ~PaymentMethodSelector() override;

    void setMethod(const QString& method);
    QString method() const { return method_; }
    const QList<AppButton*>& segments() const { return segments_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void retranslate();

    QString method_;
    ChangeFn onChanged_;
    QList<AppButton*> segments_;
};

// A day as "dd.MM.yyyy" beside a calendar icon; a click, Enter or Space runs onOpen (which
// decides the picker's bounds when it opens, and whether it opens at all).
class RentalDateField : public QFrame {
public:
    RentalDateField(QDate date, std::function<void()> onOpen, QWidget* parent = nullptr);

    void setDate(QDate date);
    QDate date() const { return date_; }
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate date_;
    std::function<void()> onOpen_;
    QLabel* text_ = nullptr;
};
