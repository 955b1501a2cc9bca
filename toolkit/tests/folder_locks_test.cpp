// What the programs tell and refuse where the directories folder's locks stay on this
// machine, and how engine errors read: the texts for each kind of mount, and the decision.

#include "toolkit/core/folder_locks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/recording_ui.h"
#include "toolkit/core/table_errors.h"
#include "toolkit/tests/temp_folder.h"

namespace toolkit {
namespace {

using storage::platform::FileSystemTraits;

// The texts under test come out in Windows-1251; converting them lets them be compared with this
// file's UTF-8 literals.
std::string utf8(const std::string& text) {
    return storage::text::cp1251ToUtf8(text);
}

// Traits of a mount whose locks stay on this machine, with the mount option or client that the
// texts name.
FileSystemTraits keepingLocks(const char* type, const char* mountPoint, const char* option) {
    FileSystemTraits traits;
    traits.type = type;
    traits.mountPoint = mountPoint;
    traits.locksShared = false;
    traits.lockOption = option;
    return traits;
}

// Each case checks two texts for one kind of mount: the notice that allows read-only use, and the
// refusal of one write operation.
TEST(FolderLocks, TheNoticeAndTheRefusalNameTheMountAndWhatToChange) {
    struct Case {
        const char* name;
        FileSystemTraits traits;
        const char* mount;   // UTF-8, as it appears in both texts
        const char* remedy;  // UTF-8, the line that says what to change
    };
    const Case cases[] = {
        {"SMB mounted with nobrl", keepingLocks("cifs", "/srv/справочники", "nobrl"),
         "(cifs, параметр nobrl)",
         "Уберите параметр nobrl из параметров подключения папки (точка подключения "
         "/srv/справочники, например в /etc/fstab) или обратитесь к администратору."},
        {"NFS mounted with local_lock=all", keepingLocks("nfs4", "/mnt/d", "local_lock=all"),
         "(nfs4, параметр local_lock=all)",
         "Уберите параметр local_lock=all из параметров подключения папки (точка подключения "
         "/mnt/d, например в /etc/fstab); блокировки NFS должны передаваться серверу "
         "(local_lock=none) или обратитесь к администратору."},
        {"NFS v3 without its lock manager", keepingLocks("nfs", "", "nolock"),
         "(nfs, параметр nolock)",
         "Уберите параметр nolock из параметров подключения папки; блокировки NFS должны "
         "передаваться серверу (local_lock=none) или обратитесь к администратору."},
        {"the user-space SMB client", keepingLocks("fuse.smbnetfs", "/home/u/smb", "smbnetfs"),
         "(fuse.smbnetfs)",
         "Подключите папку клиентом, который передает блокировки серверу (для общей папки "
         "Windows или Samba - клиентом cifs ядра без параметра nobrl), или обратитесь к "
         "администратору."},
    };
    // Given in Windows-1251, the folder must reappear, converted, at the start of each notice.
    const std::string folder = cp1251("/srv/справочники/");
    for (const Case& each : cases) {
        const std::string notice = utf8(locksNotSharedNotice(folder, each.traits));
        // rfind from position 0 can match only at the start, so a result of 0 means the notice
        // begins with this line.
        EXPECT_EQ(notice.rfind("Папка справочников /srv/справочники/ подключена так, что "
                               "блокировки файлов не доходят до файлового сервера " +
                                   std::string(each.mount) + ".\r\n",
                               0),
                  0u)
            << each.name << ": " << notice;
        EXPECT_NE(notice.find("совместная работа с таблицами небезопасна"), std::string::npos)
            << each.name;
        EXPECT_NE(notice.find("только для чтения: просмотр и выбор записей доступны"),
                  std::string::npos)
            << each.name;
        // The remedy is everything after the last line break, so it must be the notice's final
        // line with nothing after it; in the NFS v3 case the mount point is empty and its clause
        // is left out.
        EXPECT_EQ(notice.substr(notice.rfind("\r\n") + 2), each.remedy) << each.name;

        const std::string refusal =
            utf8(writeRefusedText(cp1251("переиндексация"), folder, each.traits));
        // The refusal has three lines: the operation passed in, the reason naming the folder and
        // the mount, and the same remedy as the notice.
        EXPECT_EQ(refusal,
                  "Операция не выполнена: переиндексация.\r\n"
                  "Запись в папку справочников /srv/справочники/ запрещена: блокировки "
                  "файлов не доходят до файлового сервера " +
                      std::string(each.mount) + ", совместная работа небезопасна.\r\n" +
                      each.remedy)
            << each.name;
    }
}

TEST(FolderLocks, WritesAreAllowedWhereLocksReachTheServerOrTheProcessIsAllowed) {
    // Only the type is set, and the test expects such traits to allow writes.
    FileSystemTraits shared;
    shared.type = "cifs";
    const FileSystemTraits local = keepingLocks("cifs", "/srv", "nobrl");
    EXPECT_TRUE(writesAllowedOn(shared));
    EXPECT_FALSE(writesAllowedOn(local));
    // A process-wide switch that lets writes through on a mount keeping its locks; it is turned
    // back off so later tests see the default.
    storage::platform::allowWritesWithoutSharedLocks(true);
    EXPECT_TRUE(writesAllowedOn(local)) << "a tool told that nobody else uses the folder";
    storage::platform::allowWritesWithoutSharedLocks(false);
    EXPECT_FALSE(writesAllowedOn(local));
}

TEST(FolderLocks, AFolderOfThisMachineIsCheckedWithoutAWord) {
    test_support::TempFolder temp;
    RecordingUi recorded;
    ScopedUi scoped(recorded);
    // A temporary folder on this machine's disk passes all three checks.
    EXPECT_TRUE(checkFolderLocks(temp.path() + "/"));
    EXPECT_TRUE(mayWriteTables(temp.path() + "/", cp1251("переиндексация")));
    EXPECT_TRUE(writesAllowedAt(temp.path() + "/T.DBF"));
    // gtest builds the streamed text only on failure, so front() is read only when some message
    // was recorded.
    EXPECT_TRUE(recorded.messages().empty()) << recorded.messages().front();
}

// Each error kind gives its own first line, and for lock conflicts the file's extension, in any
// letter case, picks table, index or plain file.
TEST(EngineErrorText, EachKindSaysWhatHappenedToWhichFileAndWhatToDo) {
    test_support::TempFolder temp;  // a disk of this machine: its locks reach everyone
    const std::string folder = temp.path() + "/";
    struct Case {
        storage::DbfErrorKind kind;
        std::string file;
        const char* expected;  // UTF-8; "FILE" stands for `file`
    };
    const Case cases[] = {
        {storage::DbfErrorKind::LockConflict, folder + "SVOGVR.DBF",
         "Таблица занята другой рабочей станцией или программой: FILE\r\n"
         "Повторите действие позже.\r\n(engine text; the detail)"},
        {storage::DbfErrorKind::LockConflict, folder + "svogvr.mdx",
         "Индекс занят другой рабочей станцией или программой: FILE\r\n"
         "Повторите действие позже.\r\n(engine text; the detail)"},
        {storage::DbfErrorKind::LockConflict, folder + "import.lck",
         "Файл занят другой рабочей станцией или программой: FILE\r\n"
         "Повторите действие позже.\r\n(engine text; the detail)"},
        // the mount was put right since: nothing left to name but the administrator
        {storage::DbfErrorKind::LocksNotShared, folder + "INN.DBF",
         "Запись запрещена: блокировки файлов не доходят до файлового сервера, совместная "
         "работа с таблицами небезопасна: FILE\r\nОбратитесь к администратору.\r\n"
         "(engine text; the detail)"},
        {storage::DbfErrorKind::Corrupt, folder + "INN.DBF",
         "Файл поврежден: FILE\r\nПроверьте таблицу командой \"dbftool check\" и восстановите "
         "её из резервной копии.\r\n(engine text; the detail)"},
        // the index of a sound table: built again
        {storage::DbfErrorKind::Corrupt, folder + "sound.mdx",
         "Файл поврежден: FILE\r\nПостройте индекс заново: \"Настройка\", \"Переиндексация\".\r\n"
         "(engine text; the detail)"},
        // the index of a table cut short points past its end: the table is named
        {storage::DbfErrorKind::Corrupt, folder + "cut.mdx",
         "Файл поврежден: FILE\r\nПроверьте таблицу командой \"dbftool check\" и восстановите "
         "её из резервной копии.\r\n(engine text; the detail)"},
    };
    // 10 records of 10 bytes after a header of 65: the sound table has them all
    std::string header(65, '\0');
    header[0] = 3;
    header[4] = 10;
    header[8] = 65;
    header[10] = 10;
    // 65 + 100 bytes, the header and all ten records, so an error in sound.mdx is answered by
    // rebuilding the index.
    std::ofstream(folder + "SOUND.DBF", std::ios::binary) << header << std::string(100, ' ');
    // Only 45 bytes follow the header, four and a half of the ten records it counts, so an error
    // in cut.mdx is reported through its table.
    std::ofstream(folder + "CUT.DBF", std::ios::binary) << header << std::string(45, ' ');
    for (const Case& each : cases) {
        storage::DbfErrorContext context;
        // The engine's own text and this detail end up together in parentheses on the last line.
        context.file = each.file;
        context.detail = "the detail";
        const storage::DbfError error(each.kind, "engine text", context);
        std::string expected = each.expected;
        const bool cut = each.file.ends_with("cut.mdx");
        // Each expected text holds FILE once; for cut.mdx it stands for the table CUT.DBF, written
        // in upper case above, not for the index.
        expected.replace(expected.find("FILE"), 4, cut ? folder + "CUT.DBF" : each.file);
        EXPECT_EQ(utf8(engineErrorText(error)), expected) << each.file;
    }
}

}  // namespace
}  // namespace toolkit
