#include "ui/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace nimla::ui {

QString InstallFontSubstitutions()
{
    static const QString kCandidates[] = {
        u"WenQuanYi Zen Hei"_qs, u"Noto Sans CJK SC"_qs, u"Noto Serif CJK SC"_qs,
        u"WenQuanYi Micro Hei"_qs, u"AR PL UMing CN"_qs,
    };
    const QStringList installed = QFontDatabase::families();
    QString chosen;
    for (const QString& candidate : kCandidates)
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            chosen = candidate;
            break;
        }
    if (chosen.isEmpty())
        return chosen;
    // The station's two faces, by their Chinese names and by the Latin names
    // some systems list them under.
    for (const QString& face : {u"幼圆"_qs, u"宋体"_qs, u"YouYuan"_qs, u"SimSun"_qs})
        if (!installed.contains(face, Qt::CaseInsensitive))
            QFont::insertSubstitution(face, chosen);
    return chosen;
}

QString FaceFamily(const QString& face)
{
    return QFont::substitute(face);
}

}  // namespace nimla::ui
