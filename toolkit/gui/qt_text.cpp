/*
 * Converts text between Windows-1251 and QString, with UTF-8 as the step in between in both
 * directions.
 */
#include "toolkit/gui/qt_text.h"

#include <QByteArray>

#include "storage/text/code_page.h"

namespace toolkit {

QString toQString(std::string_view cp1251Text) {
    const std::string utf8 = storage::text::cp1251ToUtf8(cp1251Text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return storage::text::utf8ToCp1251(std::string_view(utf8.constData(), utf8.size()));
}

}  // namespace toolkit
