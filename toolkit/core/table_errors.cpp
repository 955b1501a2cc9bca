#include "toolkit/core/table_errors.h"

#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

// A lock another process holds: a table, its index, or another file (a work file).
const char* busySentence(const std::string& file) {
    if (storage::platform::extensionIs(file, ".dbf")) {
        return "Таблица занята другой рабочей станцией или программой: ";
    }
    if (storage::platform::extensionIs(file, ".mdx")) {
        return "Индекс занят другой рабочей станцией или программой: ";
    }
    return "Файл занят другой рабочей станцией или программой: ";
}

const char* sentenceFor(const storage::DbfError& error) {
    switch (error.kind()) {
        case storage::DbfErrorKind::Corrupt:
            return "Файл поврежден: ";
        case storage::DbfErrorKind::Io:
            return "Ошибка чтения или записи файла: ";
        case storage::DbfErrorKind::NotFound:
            return "Не найдено: ";
        case storage::DbfErrorKind::LockConflict:
            return busySentence(error.context().file);
        case storage::DbfErrorKind::Access:
            return "Нет доступа к файлу: ";
        case storage::DbfErrorKind::LocksNotShared:
            return "Запись запрещена: блокировки файлов не доходят до файлового сервера, "
                   "совместная работа с таблицами небезопасна: ";
        case storage::DbfErrorKind::Argument:
        case storage::DbfErrorKind::State:
            break;
    }
    return "Ошибка работы с таблицей: ";
}

// What the user can do about it, on a line of its own; empty when there is nothing to say.
std::string adviceFor(const storage::DbfError& error) {
    switch (error.kind()) {
        case storage::DbfErrorKind::LockConflict:
            return cp1251("Повторите действие позже.");
        case storage::DbfErrorKind::LocksNotShared: {
            const storage::platform::FileSystemTraits traits =
                storage::platform::fileSystemOf(error.context().file);
            if (traits.locksShared) {  // the mount has changed since, or the file is unknown
                return cp1251("Обратитесь к администратору.");
            }
            return cp1251("Подключение: ") + lockKeepingMount(traits) + ".\r\n" +
                   lockRemedy(traits);
        }
        default:
            return {};
    }
}

}  // namespace

std::string engineErrorText(const storage::DbfError& error) {
    const storage::DbfErrorContext& context = error.context();
    std::string text = cp1251(sentenceFor(error));
    text += context.file.empty() ? std::string(error.what()) : context.file;
    const std::string advice = adviceFor(error);
    if (!advice.empty()) {
        text += "\r\n" + advice;
    }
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
