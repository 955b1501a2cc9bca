/*
 * Opens a table file, claims it without sharing, and copies its first 32 bytes. Edits stay in that
 * copy until write() puts all 32 bytes back at offset 0 and flushes.
 */
#include "toolkit/core/table_header.h"

#include <memory>

#include "storage/platform/engine_error.h"
#include "storage/platform/os_file.h"

namespace toolkit {

struct DirectTableHeader::File {
    storage::platform::OsFile os;
};

std::optional<DirectTableHeader> DirectTableHeader::open(const std::string& path) {
    try {
        // The shared pointer lets copies of the returned header use one OsFile.
        auto file = std::make_shared<File>();
        file->os = storage::platform::OsFile::openExisting(path, true);
        if (!file->os.tryClaimOpenMode(storage::platform::OpenShare::Exclusive)) {
            return std::nullopt;
        }
        DirectTableHeader header;
        // A file shorter than 32 bytes gives nothing, and so does an engine error raised while
        // opening or claiming it.
        if (file->os.readAt(0, header.header_, sizeof header.header_) != sizeof header.header_) {
            return std::nullopt;
        }
        header.file_ = std::move(file);
        return header;
    } catch (const storage::DbfError&) {
        return std::nullopt;
    }
}

// The offset is not checked, so it must be below 32.
void DirectTableHeader::setByte(std::size_t offset, std::uint8_t value) {
    header_[offset] = value;
}

void DirectTableHeader::write() {
    file_->os.writeAt(0, header_, sizeof header_);
    file_->os.flush();
}

}  // namespace toolkit
