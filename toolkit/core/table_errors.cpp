#include "toolkit/core/table_errors.h"

#include "toolkit/core/cp1251.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

const char* sentenceFor(storage::DbfErrorKind kind) {
    switch (kind) {
        case storage::DbfErrorKind::Corrupt:
            return "Файл поврежден: ";
        case storage::DbfErrorKind::Io:
            return "Ошибка чтения или записи файла: ";
        case storage::DbfErrorKind::NotFound:
            return "Не найдено: ";
        case storage::DbfErrorKind::LockConflict:
            return "Файл занят другой программой: ";
        case storage::DbfErrorKind::Access:
            return "Нет доступа к файлу: ";
        case storage::DbfErrorKind::Argument:
        case storage::DbfErrorKind::State:
            break;
    }
    return "Ошибка работы с таблицей: ";
}

}  // namespace

std::string engineErrorText(const storage::DbfError& error) {
    const storage::DbfErrorContext& context = error.context();
    std::string text = cp1251(sentenceFor(error.kind()));
    text += context.file.empty() ? std::string(error.what()) : context.file;
    text += "\r\n(";
    text += error.what();
    if (!context.detail.empty()) {
        text += "; " + context.detail;
    }
    text += ")";
    return text;
}

void showEngineError(const storage::DbfError& error) {
    ui().showError(engineErrorText(error));
}

}  // namespace toolkit
