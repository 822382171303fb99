#include "theme/fonts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace theme {
namespace {

struct State {
    QString uiFamily;
    QString iconFamily;
    double textScale = 1.0;
};

State& state() {
    static State s;
    return s;
}

// The weights the style sheet uses; the rest of the family is not worth the start-up time.
const QStringList& uiFontFiles() {
    static const QStringList files{u"Inter-Regular"_s, u"Inter-Medium"_s, u"Inter-SemiBold"_s, u"Inter-Bold"_s};
    return files;
}

QString findFile(const QStringList& dirs, const QString& stem) {
    for (const QString& dir : dirs) {
        for (const auto* ext : {".otf", ".ttf"}) {
            const QString path = QDir(dir).filePath(stem + QLatin1StringView(ext));
            if (QFileInfo::exists(path)) return path;
        }
    }
    return {};
}

QString addFont(const QString& path) {
    if (path.isEmpty()) return {};
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return {};
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

}  // namespace

QStringList defaultFontDirs() {
    QStringList dirs;
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        dirs << app + u"/assets/fonts"_s << app + u"/data/assets/fonts"_s << app + u"/../share/bexlora/fonts"_s;
    }
    dirs << u"/usr/share/fonts/opentype/inter"_s << u"/usr/share/fonts/truetype/inter"_s
         << u"/usr/share/fonts/truetype/material-design-icons-iconfont"_s;
    return dirs;
}

LoadedFonts loadFonts(const QStringList& dirs) {
    State& s = state();
    if (s.uiFamily.isEmpty()) {
        // All weights come from the folder that holds the regular face, so they match.
        const QString regular = findFile(dirs, uiFontFiles().first());
        if (!regular.isEmpty()) {
            const QString dir = QFileInfo(regular).absolutePath();
            for (const QString& stem : uiFontFiles()) {
                const QString family = addFont(findFile({dir}, stem));
                if (s.uiFamily.isEmpty()) s.uiFamily = family;
            }
        }
    }
    if (s.iconFamily.isEmpty()) s.iconFamily = addFont(findFile(dirs, u"MaterialIcons-Regular"_s));
    return {uiFontFamily(), s.iconFamily};
}

QString uiFontFamily() {
    const State& s = state();
    if (!s.uiFamily.isEmpty()) return s.uiFamily;
    return QGuiApplication::instance() ? QGuiApplication::font().family() : QString();
}

QString iconFontFamily() { return state().iconFamily; }
bool hasIconFont() { return !state().iconFamily.isEmpty(); }

double textScale() { return state().textScale; }
void setTextScale(double factor) { state().textScale = factor > 0 ? factor : 1.0; }

int scaledPixels(int pixelSize) { return std::max(1, int(std::lround(pixelSize * state().textScale))); }

QFont uiFont(int pixelSize, QFont::Weight weight) { return uiFontUnscaled(scaledPixels(pixelSize), weight); }

QFont uiFontUnscaled(int pixelSize, QFont::Weight weight) {
    const QString family = uiFontFamily();
    const auto make = [&] {
        QFont f(family);
        f.setPixelSize(pixelSize);
        f.setWeight(weight);
        return f;
    };
    // On the interface's thread one font object per family, size and weight, handed out as
    // copies: a copy shares the glyph look-ups already made, where a new font makes them again
    // at its first use (a list's first paint asks for a font per cell). Never destroyed: a font
    // must not outlive the font system, which goes before the program's statics.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return make();
    static auto* made = new std::map<std::tuple<QString, int, int>, QFont>;
    auto key = std::make_tuple(family, pixelSize, int(weight));
    auto it = made->find(key);
    if (it == made->end()) it = made->emplace(std::move(key), make()).first;
    return it->second;
}

QFont iconFont(int pixelSize) {
    QFont f = hasIconFont() ? QFont(iconFontFamily()) : QFont();
    f.setPixelSize(pixelSize);
    // The glyphs are addressed by code point; no kerning or fallback shaping is wanted.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

}  // namespace theme
