#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

// The core speaks UTF-8 texts and the file system's own path bytes; Qt
// speaks QString.
namespace wavelory::qt {

inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

inline QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string ToPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace wavelory::qt
