#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one crossing between the system's Windows-1251 texts and Qt's strings.
namespace toolkit {

QString toQString(std::string_view cp1251Text);
// Characters without a Windows-1251 equivalent become "?".
std::string fromQString(const QString& text);

}  // namespace toolkit
