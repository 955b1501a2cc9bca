#include "toolkit/core/table_errors.h"

#include "storage/platform/file_path.h"
#include "storage/platform/file_system.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/folder_locks.h"
#include "toolkit/core/table_cut_short.h"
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

// The damaged table behind a damaged-file error: the file itself when it is a table, the
// table of an index when that table is cut short; nothing otherwise.
std::optional<std::string> damagedTable(const std::string& file) {
    if (storage::platform::extensionIs(file, ".dbf")) {
        return file;
    }
    if (storage::platform::extensionIs(file, ".mdx")) {
        if (const std::optional<std::string> table = tableOfIndex(file)) {
            if (tableCutShort(*table)) {
                return table;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string damagedFileText(const storage::DbfError& error) {
    if (error.kind() != storage::DbfErrorKind::Corrupt || error.context().file.empty()) {
        return {};
    }
    const std::string& file = error.context().file;
    if (const std::optional<std::string> table = damagedTable(file)) {
        return cp1251("Файл поврежден: ") + *table + "\r\n" +
               cp1251(
                   "Проверьте таблицу командой \"dbftool check\" и восстановите её из "
                   "резервной копии.");
    }
    if (storage::platform::extensionIs(file, ".mdx")) {
        return cp1251("Файл поврежден: ") + file + "\r\n" +
               cp1251("Постройте индекс заново: \"Настройка\", \"Переиндексация\".");
    }
    return cp1251("Файл поврежден: ") + file;
}

std::string engineErrorText(const storage::DbfError& error) {
    const storage::DbfErrorContext& context = error.context();
    if (const std::string damaged = damagedFileText(error); !damaged.empty()) {
        // the engine's own words stay for whoever looks into it
        std::string text = damaged + "\r\n(" + error.what();
        if (!context.detail.empty()) {
            text += "; " + context.detail;
        }
        return text + ")";
    }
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
