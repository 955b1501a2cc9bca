// A record change that its writer did not finish (the process was killed between the
// record write and the last key write), found and put right by the next holder of the
// index-file lock.
//
// An append or a record write, under the index-file lock:
//   1. the note of the change, with the record's number, in the file's header area;
//   2. the record (and, for an append, the table's header);
//   3. the record's keys, tag by tag;
//   4. the note cleared.
// A writer that dies after 1 and before 4 leaves the note. Its lock went with it, so the
// next process (or the next open) that takes the lock and finds a note knows that no write
// is running: it reads the record as the table holds it now and walks every tag for the
// record's entries. An entry whose key the record does not give (the old key of a record
// rewritten, the key of an append cut back, a second entry) is removed; a live record
// without an entry of its key gets one. Then the note is cleared. The walk reads every leaf
// of every tag, which is acceptable for a case that only a killed writer causes; a repair
// that is itself interrupted leaves the note, and the next holder of the lock repairs again.
#include <vector>

#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"

namespace storage::mdx {

namespace {

void repairTagEntries(MdxTag& tag, std::uint32_t record, std::span<const std::uint8_t> image,
                      const std::string& file) {
    if (tag.header().hasFor) {
        raiseArgument(kUnsupportedForExpression, tag.header().forExpression, file);
    }
    tag.release();
    std::optional<KeyValue> wanted;
    if (!image.empty()) {
        wanted = tag.keyExpression().evaluate(image);
    }
    bool entered = false;
    std::vector<KeyValue> stray;
    for (std::uint32_t r = tag.goFirst(); r != 0; r = tag.goNext()) {
        if (r != record) {
            continue;
        }
        KeyValue key = tag.current()->key;
        if (wanted && !entered && compareKeys(key, *wanted, PrefixResult::Less, false) == 0) {
            entered = true;
        } else {
            stray.push_back(std::move(key));
        }
    }
    tag.release();
    for (const KeyValue& key : stray) {
        if (tag.seek(key, RecordCondition::ofRecord(record), PrefixResult::Less) ==
            SeekResult::Found) {
            tag.deleteCurrent();
        }
        tag.release();
    }
    // A deleted record goes without an entry, as in a build (an entry it already has stays).
    const bool live = !image.empty() && image[0] == ' ';
    if (wanted && live && !entered) {
        tag.insertKey({*wanted, record});
    }
    tag.release();
}

}  // namespace

void MdxIndex::noteChange(std::uint32_t record) {
    if (!store_->writable()) {
        return;
    }
    writeChangeNote(area_, record);
    store_->writeAt(kChangeNoteOffset, area_.data() + kChangeNoteOffset, kChangeNoteSize);
}

void MdxIndex::clearChangeNote() {
    if (!store_->writable() || !notedChange()) {
        return;
    }
    writeChangeNote(area_, std::nullopt);
    store_->writeAt(kChangeNoteOffset, area_.data() + kChangeNoteOffset, kChangeNoteSize);
}

void MdxIndex::repairRecord(std::uint32_t record, std::span<const std::uint8_t> image) {
    for (auto& tag : tags_) {
        repairTagEntries(*tag, record, image, fileName());
    }
    clearChangeNote();
}

}  // namespace storage::mdx
