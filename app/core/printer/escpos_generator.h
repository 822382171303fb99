#pragma once
// Our ESC/POS command generator: text lines in a style, rules, rows of columns, feeds, the
// printer's own QR code and cuts, for 58 mm (384 dots) and 80 mm (576 dots) paper. It keeps the
// last style it sent and sends only what changes. Every text is stripped of control characters
// before it is encoded, so outside text never becomes a command.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Bytes for the printer, or why they could not be made.
struct PrintBytes {
    QByteArray bytes;
    QString error;  // empty when the bytes are complete
    bool ok() const { return error.isEmpty(); }
};

// Code-table names to the numbers ESC t sends, as the common printer profile defines them.
class EscposProfile {
public:
    static const EscposProfile& defaultProfile();
    std::optional<int> codeTable(const QString& name) const;

private:
    QHash<QString, int> tables_;
};

enum class EscposAlign { left, center, right };
enum class EscposFont { a, b };
enum class EscposPaper { mm58, mm80 };
enum class EscposEncoding { cp866, latin1 };

struct EscposStyle {
    EscposAlign align = EscposAlign::left;
    bool bold = false;
    std::optional<EscposFont> font;  // none: the font stays as it is
    int width = 1;                   // character size factors, 1 to 8
    int height = 1;
    bool operator==(const EscposStyle&) const = default;
};

struct EscposColumn {
    QString text;
    int parts = 6;  // of 12
    EscposStyle style;
};

class EscposGenerator {
public:
    EscposGenerator(EscposPaper paper, EscposEncoding encoding,
                    const EscposProfile& profile = EscposProfile::defaultProfile());

    // From now on every text selects this table (ESC t); false when the profile has none.
    bool setGlobalCodeTable(const QString& name);
    int dots() const;
    // Characters a line of a font at normal width.
    int charsPerLine(EscposFont font) const;

    void text(const QString& text, const EscposStyle& style);
    // Sends only the style changes (before a picture).
    void setStyle(const EscposStyle& style) { applyStyle(style); }
    // A line of "-" as long as the current font allows.
    void rule();
    // Columns whose parts add up to 12; text beyond a column's room continues on the next rows.
    void row(const QList<EscposColumn>& columns);
    void feed(int lines);
    void emptyLines(int lines);
    void qrCode(const QString& data);
    void cut();
    void raw(const QByteArray& bytes);

    // The stream so far, or the first error met (a text the encoding cannot hold).
    PrintBytes result() const { return {bytes_, error_}; }

private:
    void applyStyle(const EscposStyle& style);
    void position(int dot);
    void textPrefix();
    QByteArray encode(const QString& text);

    EscposPaper paper_;
    EscposEncoding encoding_;
    const EscposProfile& profile_;
    std::optional<int> codeTable_;
    EscposStyle current_;
    EscposFont currentFont_ = EscposFont::a;
    QByteArray bytes_;
    QString error_;
};

namespace escpos {
// Gap in dots between the columns of a row and a right-aligned text and its column edge.
inline constexpr int columnGap = 5;
}  // namespace escpos
