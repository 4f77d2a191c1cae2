#pragma once
// The one road from the station's 8-bit GBK texts to the toolkit's Unicode and
// back. Never build a QString from a narrow literal any other way: under the
// GBK execution charset such a literal holds GBK bytes, not UTF-8.
#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

#include "platform/Gbk.h"

namespace nimla::ui {

inline QString fromGbk(std::string_view gbk)
{
    const std::string utf8 = platform::GbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString fromGbk(const char* gbk)
{
    return gbk != nullptr ? fromGbk(std::string_view(gbk)) : QString();
}

inline std::string toGbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return platform::Utf8ToGbk(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace nimla::ui
