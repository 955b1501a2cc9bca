/*
 * Decides from a folder's file-system traits whether its shared tables may be written, and builds
 * the Windows-1251 texts that explain a refusal. checkFolderLocks and mayWriteTables both fetch
 * the traits and ask writesAllowedOn. The first shows its notice only once per folder in this
 * process, tracked by a static set; the second shows its refusal on every call. lockKeepingMount
 * and lockRemedy supply the parts both texts share.
 */
#include "toolkit/core/folder_locks.h"

#include <set>
#include <string_view>

#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {
namespace {

namespace fs = storage::platform;

bool isNfs(const fs::FileSystemTraits& traits) {
    // Only the type names "nfs" and "nfs4" count as NFS; for them the remedy adds the local_lock
    // hint.
    return traits.type == "nfs" || traits.type == "nfs4";
}

// Whether what keeps the locks is an option of the mount, which the administrator removes
// (rather than the kind of client itself).
bool isMountOption(std::string_view option) {
    // Any value of the local_lock option counts as a mount option here.
    return option == "nobrl" || option == "nolock" || option.starts_with("local_lock=");
}

// The file system of a folder as the settings give it (empty: the current folder).
fs::FileSystemTraits fileSystemOfFolder(const std::string& folder) {
    // An empty folder means the current folder, so the query is made for ".".
    return fs::fileSystemOf(folder.empty() ? std::string(".") : folder);
}

// The folders this process has told about.
std::set<std::string>& toldFolders() {
    static std::set<std::string> folders;
    return folders;
}

}  // namespace

bool writesAllowedOn(const fs::FileSystemTraits& traits) {
    // Either the traits report locks that reach the server, or the process-wide permission allows
    // writing without them.
    return traits.locksShared || fs::writesWithoutSharedLocksAllowed();
}

bool writesAllowedAt(const std::string& path) {
    return writesAllowedOn(fileSystemOfFolder(path));
}

std::string lockKeepingMount(const fs::FileSystemTraits& traits) {
    std::string text = traits.type;
    // For a cifs mount whose lock option is "nobrl", the text is "cifs, параметр nobrl"; any other
    // lock option is left out, leaving only the type.
    if (isMountOption(traits.lockOption)) {
        text += cp1251(", параметр ") + traits.lockOption;
    }
    return text;
}

std::string lockRemedy(const fs::FileSystemTraits& traits) {
    // Without a removable mount option, the remedy is to use another client rather than to change
    // the mount.
    if (!isMountOption(traits.lockOption)) {
        return cp1251(
            "Подключите папку клиентом, который передает блокировки серверу (для общей папки "
            "Windows или Samba - клиентом cifs ядра без параметра nobrl), или обратитесь к "
            "администратору.");
    }
    std::string text = cp1251("Уберите параметр ") + traits.lockOption +
                       cp1251(" из параметров подключения папки");
    // The mount point is added only when it is known.
    if (!traits.mountPoint.empty()) {
        // the system's own name of the folder: UTF-8 where it is not ASCII
        text += cp1251(" (точка подключения ") + storage::text::utf8ToCp1251(traits.mountPoint) +
                cp1251(", например в /etc/fstab)");
    }
    if (isNfs(traits)) {
        text += cp1251("; блокировки NFS должны передаваться серверу (local_lock=none)");
    }
    return text + cp1251(" или обратитесь к администратору.");
}

std::string locksNotSharedNotice(const std::string& folder, const fs::FileSystemTraits& traits) {
    // four paragraphs: what, why it matters, what still works, what to change
    return cp1251("Папка справочников ") + folder +
           cp1251(" подключена так, что блокировки файлов не доходят до файлового сервера (") +
           lockKeepingMount(traits) + ").\r\n\r\n" +
           cp1251(
               "Другие рабочие станции не видят блокировок этой, поэтому совместная работа с "
               "таблицами небезопасна: две станции могут записать одну таблицу одновременно, "
               "записи теряются, индексы перестают соответствовать таблицам.\r\n\r\n"
               "Программа работает с этой папкой только для чтения: просмотр и выбор записей "
               "доступны, загрузка справочника (NEW), построение индексов и переиндексация "
               "запрещены.\r\n\r\n") +
           lockRemedy(traits);
}

std::string writeRefusedText(const std::string& action, const std::string& folder,
                             const fs::FileSystemTraits& traits) {
    return cp1251("Операция не выполнена: ") + action + ".\r\n" +
           cp1251("Запись в папку справочников ") + folder +
           cp1251(" запрещена: блокировки файлов не доходят до файлового сервера (") +
           lockKeepingMount(traits) + cp1251("), совместная работа небезопасна.\r\n") +
           lockRemedy(traits);
}

bool checkFolderLocks(const std::string& folder) {
    const fs::FileSystemTraits traits = fileSystemOfFolder(folder);
    if (writesAllowedOn(traits)) {
        return true;
    }
    // insert reports whether the folder was new, so only the first failing check shows the notice;
    // later checks of that folder still return false, silently.
    if (toldFolders().insert(folder).second) {
        ui().showError(locksNotSharedNotice(folder, traits));
    }
    return false;
}

bool mayWriteTables(const std::string& folder, const std::string& action) {
    const fs::FileSystemTraits traits = fileSystemOfFolder(folder);
    if (writesAllowedOn(traits)) {
        return true;
    }
    ui().showError(writeRefusedText(action, folder, traits));
    return false;
}

}  // namespace toolkit
