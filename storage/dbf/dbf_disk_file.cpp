/*
 * DbfDiskFile keeps one open file of the engine together with its open-mode claim, its byte-range
 * lock and an optional read-only mapping. openFile and createFile claim the open mode before the
 * descriptor is stored and the object is added to DbfFileRegistry. closeFile and renameFile undo
 * this in the reverse order: unlock, leave the registry, drop the mapping, close. readMapped uses
 * sizeSeen_, refreshed by fileSize and fileStamp, and stretchesRead_ to choose between the mapping
 * and a read at an offset. Locks are counted, so nested calls on the same range need as many
 * unlocks.
 */
#include "storage/dbf/dbf_disk_file.h"

#include <algorithm>

#include "storage/dbf/dbf_file_registry.h"
#include "storage/dbf/dbf_lock_protocol.h"
#include "storage/platform/engine_error.h"
#include "storage/platform/file_names.h"
#include "storage/platform/file_system.h"
#include "storage/platform/platform_errors.h"
#include "storage/platform/this_process.h"

namespace storage {

using platform::LockKind;
using platform::OpenShare;
using platform::OsFile;

// Names starting with '/', holding a backslash, or holding ':' from the third character on are
// kept as they are, as are empty names. Any other name has the current folder put directly in
// front of it, with no separator added between them.
std::string DbfDiskFile::normalizeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        (name.size() > 2 && name.find(':', 2) != std::string::npos)) {
        return name;
    }
    const std::string folder = platform::currentFolder();
    return folder.empty() ? name : folder + name;
}

DbfDiskFile::DbfDiskFile(std::string name, bool shared, bool readWrite)
    : fileName_(normalizeName(name)), shared_(shared), readWrite_(readWrite) {
    // This is taken once, before any createFile, so it tells whether the file was there before
    // this object made it.
    existedAtStart_ = platform::exists(fileName_);
}

DbfDiskFile::~DbfDiskFile() {
    closeFile();
}

void DbfDiskFile::openFile() {
    closeFile();
    if (readWrite_) {
        platform::requireSharedLocks(fileName_);
    }
    OsFile file;
    if (!shared_ && !readWrite_) {
        // An exclusive claim is a write lock, which needs a descriptor open for writing;
        // a file we may not write is opened for reading and claimed as shared.
        try {
            file = OsFile::openExisting(fileName_, true);
        } catch (const DbfError& error) {
            // Only a missing file ends the open here. Any other refusal of the read-write open is
            // retried read-only, and that open is then claimed as shared.
            if (error.kind() == DbfErrorKind::NotFound) {
                throw;
            }
            file = OsFile::openExisting(fileName_, false);
        }
    } else {
        file = OsFile::openExisting(fileName_, readWrite_);
    }
    // A file opened read-only is never claimed exclusively, even when shared_ is false.
    const bool exclusive = !shared_ && file.readWrite();
    if (!file.tryClaimOpenMode(exclusive ? OpenShare::Exclusive : OpenShare::Shared)) {
        // another program holds the file in the other mode: a conflict, not a refusal of
        // this user's rights
        raiseFileError(DbfErrorKind::LockConflict, platform::kFileInUse, fileName_);
    }
    // file_ is set only after the claim succeeds, so on a conflict the object stays closed and is
    // not registered.
    file_ = std::move(file);
    DbfFileRegistry::add(this);
}

void DbfDiskFile::createFile() {
    closeFile();
    platform::requireSharedLocks(fileName_);
    OsFile file;
    if (platform::exists(fileName_)) {
        // Overwrite only a file nobody else has open.
        file = OsFile::openExisting(fileName_, true);
        // The exclusive claim comes before truncate, so a file that another program holds is never
        // emptied.
        if (!file.tryClaimOpenMode(OpenShare::Exclusive)) {
            raiseFileError(DbfErrorKind::LockConflict, platform::kCouldNotCreate, fileName_);
        }
        file.truncate(0);
    } else {
        file = OsFile::create(fileName_);
        if (!file.tryClaimOpenMode(OpenShare::Exclusive)) {
            raiseFileError(DbfErrorKind::LockConflict, platform::kCouldNotCreate, fileName_);
        }
    }
    if (shared_) {
        file.tryClaimOpenMode(OpenShare::Shared);  // converts our own claim, cannot fail
    }
    // A created file is always writable, whatever the constructor was given.
    readWrite_ = true;
    file_ = std::move(file);
    DbfFileRegistry::add(this);
}

void DbfDiskFile::closeFile() noexcept {
    if (!file_.isOpen()) {
        return;
    }
    // The unlock must come before the close, because unlock releases the range only while file_ is
    // still open.
    unlockAll();
    DbfFileRegistry::remove(this);
    dropMapping();
    file_.close();
}

void DbfDiskFile::dropMapping() noexcept {
    mapping_.unmap();
    sizeSeen_ = 0;
    mappingRefused_ = false;
    stretchesRead_.clear();
}

// The stretch index is offset >> 16. For example, offset 200000 is in stretch 3. Only the stretch
// of the starting offset is checked, and the first call for a stretch returns false.
bool DbfDiskFile::readBefore(std::uint64_t offset) {
    constexpr unsigned kStretchShift = 16;  // 64 KiB
    const auto stretch = static_cast<std::size_t>(offset >> kStretchShift);
    if (stretch >= stretchesRead_.size()) {
        stretchesRead_.resize(stretch + 1);
    }
    if (stretchesRead_[stretch]) {
        return true;
    }
    stretchesRead_[stretch] = true;
    return false;
}

std::uint64_t DbfDiskFile::fileSize() const {
    sizeSeen_ = file_.size();
    return sizeSeen_;
}

platform::FileStamp DbfDiskFile::fileStamp() const {
    const platform::FileStamp stamp = file_.stamp();
    sizeSeen_ = stamp.size;
    return stamp;
}

std::size_t DbfDiskFile::readBytes(std::uint64_t offset, void* buffer, std::size_t length) const {
    return file_.readAt(offset, buffer, length);
}

std::size_t DbfDiskFile::readMapped(std::uint64_t offset, void* buffer, std::size_t length) {
    const std::uint64_t end = offset + length;
    // When the mapping is refused, mapped reads stay off until dropMapping runs on close or
    // rename.
    if (end > sizeSeen_ || mappingRefused_ || !file_.mappingsCoherent()) {
        return readBytes(offset, buffer, length);  // past the size seen last: the file decides
    }
    if (!readBefore(offset)) {
        return readBytes(offset, buffer, length);
    }
    // The mapping is grown to sizeSeen_ only when the range reaches past what is mapped now.
    if (end > mapping_.length() && !mapping_.map(file_, sizeSeen_)) {
        mappingRefused_ = true;
        return readBytes(offset, buffer, length);
    }
    if (mapping_.copyOut(offset, buffer, length)) {
        // Past the end of a file cut shorter, the rest of its last page reads as zeros: a
        // range that ends in a zero byte may reach past such an end, so the file decides.
        if (length == 0 || static_cast<const char*>(buffer)[length - 1] != 0) {
            return length;
        }
        return readBytes(offset, buffer, length);
    }
    // Cut shorter by another program: nothing mapped is trusted until the next size check.
    mapping_.unmap();
    sizeSeen_ = 0;
    stretchesRead_.clear();
    return readBytes(offset, buffer, length);
}

void DbfDiskFile::writeBytes(std::uint64_t offset, const void* buffer, std::size_t length) {
    if (!readWrite_) {
        raiseFileError(DbfErrorKind::Io, platform::kWriteFailed, fileName_);
    }
    file_.writeAt(offset, buffer, length);
    written_ = true;
}

void DbfDiskFile::flushFile() {
    file_.flush();
    written_ = false;
}

void DbfDiskFile::truncateFile(std::uint64_t size) {
    requireFullAccess("Truncate");
    cutBackAppend(size);
}

// Unlike truncateFile, this does not require full access. Lowering sizeSeen_ keeps mapped reads
// below the new end.
void DbfDiskFile::cutBackAppend(std::uint64_t size) {
    mapping_.unmap();
    stretchesRead_.clear();
    sizeSeen_ = std::min(sizeSeen_, size);
    file_.truncate(size);
    written_ = true;
}

// The close here is checked and may throw. fileName_ changes only once the rename has succeeded,
// so a failed rename leaves the old name and a closed file.
void DbfDiskFile::renameFile(const std::string& newName) {
    const std::string target = normalizeName(newName);
    if (file_.isOpen()) {
        unlockAll();
        DbfFileRegistry::remove(this);
        dropMapping();
        file_.closeChecked();
    }
    platform::renameFile(fileName_, target);
    fileName_ = target;
}

// Only the first range is recorded. A nested lock must name that same range: lock(0,10) twice
// gives a count of 2, while lock(5,10) then returns false and changes nothing. An exclusive file
// just counts the calls.
bool DbfDiskFile::lock(std::uint64_t offset, std::uint64_t length) {
    if (!shared_) {
        if (lockCount_ == 0) {
            lockOffset_ = offset;
            lockLength_ = length;
        }
        ++lockCount_;
        return true;
    }
    if (lockCount_ == 0) {
        // A read-only descriptor can only take a read lock.
        if (!file_.tryLock(offset, length, readWrite_ ? LockKind::Write : LockKind::Read)) {
            return false;
        }
        lockOffset_ = offset;
        lockLength_ = length;
        lockCount_ = 1;
        return true;
    }
    if (offset == lockOffset_ && length == lockLength_) {
        ++lockCount_;
        return true;
    }
    return false;
}

bool DbfDiskFile::lockWholeFile() {
    return lock(0, kWholeFileLockLength);
}

void DbfDiskFile::unlock() {
    if (lockCount_ == 0) {
        return;
    }
    --lockCount_;
    // The operating system range is released only when the last nested lock goes.
    if (lockCount_ == 0 && shared_ && file_.isOpen()) {
        file_.unlock(lockOffset_, lockLength_);
    }
}

void DbfDiskFile::unlockAll() noexcept {
    if (lockCount_ > 0) {
        // Setting the count to 1 makes the single unlock release the range whatever depth was
        // held.
        lockCount_ = 1;
        try {
            unlock();
        } catch (const DbfError&) {
            lockCount_ = 0;  // closing the descriptor releases the range anyway
        }
    }
}

bool DbfDiskFile::hasFullAccess() const {
    // A shared file has full access only while it holds the whole-file lock, the range
    // lockWholeFile takes.
    return !shared_ || (lockCount_ > 0 && lockOffset_ == 0 && lockLength_ == kWholeFileLockLength);
}

bool DbfDiskFile::nameStandsForAnotherFile() const {
    const auto named = platform::identityOfPath(fileName_);
    return named && !named->sameFile(file_.stamp());  // none for a moment: not another
}

}  // namespace storage
