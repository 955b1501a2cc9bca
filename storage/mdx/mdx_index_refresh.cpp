// Seeing what other processes did to an index file that this one keeps open.
//
// A process that holds an index open keeps in memory the file's tag table, each tag's
// header (root page, key layout) and a cursor path of node pages. Another process may
// meanwhile add keys (splitting pages), rebuild a tag, remove it and create it again, add
// another tag, rebuild the whole file after a pack, or rename a new file over this one.
// Before every seek and every step of a walk, refresh() asks the operating system for the
// file's stamp (one fstat: size, modification and change time, link count, identity):
//
//   stamp as last seen, and old enough to trust   nothing changed: go on (no read at all)
//   stamp moved, or last seen too recently         read the header area and every tag
//                                                  header again; tags found again by name,
//                                                  cursors put back on their entry
//   the name stands for another file now           open that file by name first
//
// Why the stamp is enough for every writer, ours and other dBase software alike: no
// writer has to bump a counter of ours. Every change of the tags or of a tree is a write
// to the file, and every write moves the file's modification time; a rebuild also cuts
// and regrows the file (its size), a rename over the file or a delete changes the change
// time and link count of the file we hold. What a stamp cannot show is a second write
// within the same step of the file system's clock (a tick here, up to two seconds on some
// shares): a stamp that was that recent when it was seen is therefore not trusted, and
// the next operation reads the headers again. On a share no stamp is trusted at all: the
// client caches attributes for seconds and the server moves write times late (once after
// the first write through a handle, then at its close), so every operation reads the
// headers again and the pages it needs (platform::FileStamp::mayMissNextWrite). A writer that is in
// the middle of its work while we read (other software does not take our index lock for a rebuild)
// can leave us a page that no longer belongs where the old pointer led: the node checks of the
// cursor (key bounds against the parent, counts, tree depth) then find it damaged, and the
// navigation reads the file again and retries instead of answering (MdxIndexSet).
#include <algorithm>

#include "storage/mdx/mdx_errors.h"
#include "storage/mdx/mdx_index.h"
#include "storage/platform/platform_errors.h"
#include "storage/text/letter_case.h"

namespace storage::mdx {

bool MdxFileStore::reopenIfRenamed() {
    const auto named = platform::identityOfPath(file_.path());
    if (!named || named->sameFile(file_.stamp())) {
        return false;  // the same file, or (for a moment) no file under the name at all
    }
    platform::OsFile now = platform::OsFile::openExisting(file_.path(), file_.readWrite());
    if (!now.tryClaimOpenMode(platform::OpenShare::Shared)) {
        throw DbfError(DbfErrorKind::LockConflict,
                       formatMessage(platform::kFileInUse, {file_.path()}),
                       fileContext(file_.path()));
    }
    file_ = std::move(now);
    return true;
}

void MdxIndex::lookedAt(const platform::FileStamp& stamp) {
    seen_ = stamp;
    seenTrusted_ = !stamp.mayMissNextWrite();
    lastLook_ = std::chrono::steady_clock::now();
}

bool MdxIndex::mayHaveChanged() const {
    return options_.shared && (!seenTrusted_ || store_->stamp() != seen_);
}

MdxIndex::Change MdxIndex::refresh(bool force) {
    if (!open_ || !options_.shared) {
        return Change::None;  // a file opened exclusively is ours alone
    }
    platform::FileStamp stamp = store_->stamp();
    if (!force && seenTrusted_ && stamp == seen_) {
        lastLook_ = std::chrono::steady_clock::now();
        return Change::None;
    }
    bool renamed = false;
    if (lockCount_ == 0 &&
        (stamp.links == 0 || stamp.changedNs != seen_.changedNs || !stamp.followsWrites)) {
        renamed = store_->reopenIfRenamed();  // a lock held would stay on the old file
        if (renamed) {
            ++replacements_;
            stamp = store_->stamp();
        }
    }
    // The stamp is taken before the reads: a write after it moves the next one.
    const Change change = reload();
    lookedAt(stamp);
    return renamed ? Change::Tags : change;
}

MdxIndex::Change MdxIndex::reload() {
    forgetPages();
    fileSize_ = store_->size();
    allocationCursor_ = static_cast<std::uint32_t>((fileSize_ + kBlockSize - 1) / kBlockSize);
    std::vector<MdxTagEntry> entries;
    if (fileSize_ > kBlockSize) {
        std::vector<std::uint8_t> first(kBlockSize);
        store_->readAt(0, first.data(), first.size());
        MdxFileHeader geometry = decodePageGeometry(first, fileName());
        std::vector<std::uint8_t> area(geometry.headerAreaSize(), 0);
        if (store_->readAt(0, area.data(), area.size()) != area.size()) {
            raiseCorrupt(fileName());
        }
        header_ = decodeFileHeader(area, fileName());
        area_ = std::move(area);
        entries = header_.tags;
    } else {
        header_.tags.clear();  // another process is making the file anew
    }
    bool tagsChanged = entries.size() != tags_.size();
    std::vector<std::unique_ptr<MdxTag>> now;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MdxTagEntry& entry = entries[i];
        auto kept = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) {
            return t && text::equalIgnoringCase(t->name(), entry.name);
        });
        if (kept == tags_.end()) {
            auto tag = std::make_unique<MdxTag>(*this, entry.name, entry.headerBlock);
            tag->readHeader();
            const auto lost = std::find_if(
                lostPlaces_.begin(), lostPlaces_.end(),
                [&](const auto& p) { return text::equalIgnoringCase(p.first, entry.name); });
            if (lost != lostPlaces_.end()) {
                tag->resumeAt(lost->second);
                lostPlaces_.erase(lost);
            }
            now.push_back(std::move(tag));
            tagsChanged = true;
            continue;
        }
        tagsChanged |= (*kept)->reload(entry.headerBlock);
        tagsChanged |= kept - tags_.begin() != static_cast<std::ptrdiff_t>(i);
        now.push_back(std::move(*kept));
    }
    for (const auto& gone : tags_) {
        if (gone) {
            lostPlaces_.emplace_back(gone->name(), gone->place());
        }
    }
    tags_ = std::move(now);
    return tagsChanged ? Change::Tags : Change::Pages;
}

}  // namespace storage::mdx
